#pragma once

#include "support/TrelConflictVisitor.h"

#include <QList>
#include <QSharedPointer>
#include <QVector3D>

class TrelSegmentProbe;

class TrelModelInstance;
class TrelSupportInstance;
class TrelSupportClickProbe;
struct TrelSupportTreeData;
struct TrelSupportStore;

// Struts made in editing: the partner body of a new tray-standing body and the zig-zag of
// struts between two bodies, each strut tested against the model by a rendered segment
// (or by a segment probe set here).
class TrelSupportStruts
{
public:
    TrelSupportStruts(TrelSupportStore &store, TrelSupportClickProbe &clickProbe);
    ~TrelSupportStruts();
    TrelSupportStruts(const TrelSupportStruts &) = delete;
    TrelSupportStruts &operator=(const TrelSupportStruts &) = delete;

    // A probe (not owned) answers the segment tests instead of a render.
    void setSegmentProbe(TrelSegmentProbe *probe) { m_segmentProbe = probe; }
    // The struts between a new tray-standing body and the nearest fitting body of the
    // model, linked into both bodies' connections; their pieces are the caller's.
    QList<QSharedPointer<TrelSupportTreeData>>
    generateSupportsConn(TrelModelInstance *instance, QSharedPointer<TrelSupportTreeData> body);
    // The zig-zag from p on first to q on second, swapping the bodies at every strut; p and
    // q are overwritten. Bodies closer than two radii get none.
    void generateSupportConnection(TrelModelInstance *instance, QVector3D &p, QVector3D &q,
                                   TrelSupportTreeData *first, TrelSupportTreeData *second,
                                   QList<QSharedPointer<TrelSupportTreeData>> &out);
    void generateSupportConnection(TrelModelInstance *instance, TrelSupportTreeData *first,
                                   TrelSupportTreeData *second,
                                   QList<QSharedPointer<TrelSupportTreeData>> &out);
    void calcIsInersectByTwoPts(TrelModelInstance *instance, QVector3D a, QVector3D b, float width,
                                bool &hit, TrelConflictVisitor::OBSERVATION_MODE mode);

private:
    TrelSupportStore &m_store;
    TrelSupportClickProbe &m_clickProbe;
    // Not owned; null renders the segments.
    TrelSegmentProbe *m_segmentProbe = nullptr;
};
