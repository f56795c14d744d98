#pragma once

#include "scene/SelectedModelSupportChangedDelegate.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVector3D>

class TrelModelInstance;
class TrelSupportListener;
class TrelSupportLook;
struct TrelSupportSetState;
struct TrelSupportStore;
struct TrelSupportTreeData;

// The support edit state the Supports panel drives (start, apply, end, the edit style),
// the supports added and removed by hand, the pieces built from hand-made chain nodes, and
// the bases rebuilt under every model's supports with their undo.
class TrelSupportApply
{
public:
    TrelSupportApply(TrelSupportStore &store, TrelSupportLook &look, TrelSupportListener &listener);
    ~TrelSupportApply();
    TrelSupportApply(const TrelSupportApply &) = delete;
    TrelSupportApply &operator=(const TrelSupportApply &) = delete;

    void onInternalEditAddSupports(TrelSupportGroupMap groups, TrelSupportListMap pieces);
    void onInternalEditRemoveSupports(TrelSupportGroupMap groups, TrelSupportListMap pieces);
    // The pieces of hand-made chain nodes, in the group (not yet in the scene), indexed after
    // the model's pieces; touch points and head starts take the current parameters. The
    // second form leaves model and index to the caller.
    QSharedPointer<TrelSupportList> makePieces(TrelModelInstance *instance,
                                               QSharedPointer<TrelGroup> &group,
                                               QList<QSharedPointer<TrelSupportTreeData>> &nodes);
    QSharedPointer<TrelSupportList> makePieces(QSharedPointer<TrelGroup> &group,
                                               QList<QSharedPointer<TrelSupportTreeData>> &nodes);
    // ISupportModifyObserver: the edit state. Start and apply empty the selection; apply
    // also rebuilds every base and shows every piece unselected.
    void startEditSupport();
    void applyEditSupport();
    void endEditSupport();
    void changeEditMode(QString mode);
    void editCustomerGenerateChanged();
    void changeSupportState(bool inEdit);
    // Removes and remakes the base under every model's supports for the current base style,
    // the feet with it, as one undo step that gives back the bases and feet it replaced;
    // nothing at all (no step, no sig_supportChanged) when every base is already the one
    // the style and feet make.
    void generateAllSupportsBase();
    // Called by the rebuild's undo command: the models' pieces and feet as recorded.
    void internalRestoreSupportSets(const QList<TrelSupportSetState> &states);
    // The extent of every base outline on the tray; (9999, 9999, 0) to (-9999, -9999,
    // foot height) without bases.
    void getFullTrayRect(QVector3D &minPoint, QVector3D &maxPoint) const;

private:
    void rebuildAllBases();
    QList<TrelSupportSetState> supportSetStates() const;

    TrelSupportStore &m_store;
    TrelSupportLook &m_look;
    TrelSupportListener &m_listener;
};
