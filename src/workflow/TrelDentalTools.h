#pragma once

#include "scene/TrelInstancePointer.h"

#include <QMap>
#include <QMatrix4x4>
#include <QObject>
#include <QQuaternion>
#include <QVector3D>

#include <utility>

class TrelFrame;
class TrelModelInstance;
class TrelWiringRecord;

// The dental panels of the frame: the arrangement panel with its engine on the main worker
// thread, and the inlay and editor panels. The central widget owns it and reaches it
// through dentalTools().
class TrelDentalTools : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("scene/TrelModelInstance.h")

public:
    // The frame's parts the dental panels use are asked of the frame as they are needed.
    explicit TrelDentalTools(TrelFrame &frame);

    // The engine, its rows and the arrangement panel's rows (group B).
    void makeDentalPanel();
    void makeInlayAndEditorPanels();
    QQuaternion getDentalModelRotate() const;
    void rotMatrixToQuternion(QQuaternion &q, QMatrix4x4 &m);

public slots:
    // A click into the view in mode 12: the engine gets a fresh context sharing the view's.
    void onArragementCobtextConstruced();
    // The engine's orientation is applied: the supports of every model removed and the
    // poses set, one undo step. Models deleted meanwhile are skipped.
    void onDentalPosturesReady(
        const QMap<TrelModelInstance *, std::pair<QVector3D, QQuaternion>> &postures);
    // When the panel asks for a dental job: copies of the scene for it.
    void handOverDentalSnapshot();

signals:
    void clickDentalComposition();

private:
    TrelFrame &m_frame;
    TrelWiringRecord &m_wiring;
};
