#pragma once

#include "scene/SelectedModelSupportChangedDelegate.h"

#include <QList>
#include <QMatrix4x4>
#include <QPair>
#include <QPoint>
#include <QSharedPointer>
#include <QVector3D>

class DrawnSupportStepCommand;
class QUndoCommand;
class TrelModelInstance;
class TrelSupportInstance;
class TrelSupportApply;
class TrelSupportEndShape;
class TrelSupportInternalOperations;
class TrelSupportListener;
class TrelSupportLook;
struct TrelSupportStore;
struct TrelSupportTreeData;

// What one drawing holds, from its start to the release that keeps it or throws it away.
// The undo replays the drawing's landings run read it while the drawing lasts.
struct TrelSupportDrawState
{
    TrelSupportDrawState() = default;
    // An unrecorded step goes with the drawing.
    ~TrelSupportDrawState();
    TrelSupportDrawState(const TrelSupportDrawState &) = delete;
    TrelSupportDrawState &operator=(const TrelSupportDrawState &) = delete;

    // The drawn pieces: of at most one of the three starts.
    TrelSupportListMap fromModel;
    QSharedPointer<TrelSupportList> fromTray;
    QSharedPointer<TrelSupportList> fromSupport;
    // The support a branch is drawn from.
    QSharedPointer<TrelSupportTreeData> startNode;
    // The support the drawing last snapped onto; not owned.
    TrelSupportInstance *magnetic = nullptr;
    // The one undo step the drawing becomes: what its landings ran, pushed at the release.
    DrawnSupportStepCommand *step = nullptr;
    // Free-standing supports the drawing took into its model as it snapped onto them, with
    // the model; given back unless the kept drawing rests on them.
    QList<QPair<QSharedPointer<TrelSupportTreeData>, TrelModelInstance *>> adopted;
};

// One support drawn with the mouse (Advanced style), by the 3D view: a start on a model's
// underside, on the empty tray (Alt) or on a support's body; the moves over a model and
// over the tray; the release, which keeps the drawing as one undo step or throws it away;
// Esc. Commands that landings make while the button is held run at once and are gathered
// into that one step, so a drawing thrown away leaves the undo stack as it was. The manager
// makes it at the drawing's first step and drops it when the drawing has ended, so that
// nothing of one drawing is read by the next or by the other gestures.
class TrelSupportDrawSession
{
public:
    TrelSupportDrawSession(TrelSupportStore &store, TrelSupportLook &look,
                           TrelSupportListener &listener, TrelSupportInternalOperations &operations,
                           TrelSupportApply &pieceMaker, TrelSupportEndShape &endShape,
                           bool generating);
    ~TrelSupportDrawSession();
    TrelSupportDrawSession(const TrelSupportDrawSession &) = delete;
    TrelSupportDrawSession &operator=(const TrelSupportDrawSession &) = delete;

    // The starts (on a model, on the tray, on a support's body, or a band from the tray)
    // and Esc.
    void startFromModel(TrelModelInstance *model, QVector3D point, QVector3D normal);
    void startFromTray(QVector3D point, TrelSupportInstance *unused);
    void startFromSupport(TrelSupportInstance *piece, QVector3D point);
    void startSelectFromTray();
    void cancel();
    // The screen position met with the plane through point that faces the viewer, its
    // height scaled to the view's tilt (finite also when looking straight down).
    QVector3D computeLineAndPlaneIntersection(QVector3D point);
    void onDraging_GenSup_OnTray(QVector3D trayPoint, bool onTrayPlane,
                                 TrelSupportInstance *hovered, QVector3D hoveredPoint);
    void onAddFootOnModel_draggingGen(TrelSupportTreeData *body, QVector3D trayPoint);
    void onUpdateChangeIntTouchToFoot_draggingGen(TrelSupportTreeData *node, QVector3D trayPoint);
    void onUpdateFootPositionOnModel_dragging(TrelSupportTreeData *foot, QVector3D point,
                                              QVector3D normal);
    void onAddInternalTouchPointOnModel(TrelSupportTreeData *body, QVector3D point,
                                        QVector3D normal);
    void onAddTouchPointOnModel(QSharedPointer<TrelSupportTreeData> node, QVector3D point,
                                QVector3D normal);
    void dropDrawnPieces();
    void onDragingEnd_GenSup_OnModel(TrelModelInstance *model);
    void onDragingEnd_GenSup_OnTray(QVector3D trayPoint, bool onTrayPlane);
    void onDragingEnd_GenSup_onSupport(TrelSupportInstance *piece, QVector3D point);
    void onEndNoDragMouse();
    // A move over a model: a support drawn from that model follows its surface, lands on it
    // or snaps onto another support's body; one drawn up from the tray only grows; a branch
    // lands on the model or snaps onto any other piece. Each landing is gathered into the
    // drawing's one step.
    void onDraging_GenSup_OnModel(TrelModelInstance *instance, QVector3D point, QVector3D normal,
                                  TrelSupportInstance *piece, QVector3D supportPoint);

    const TrelSupportDrawState &state() const { return m_state; }
    // A support drawn with the mouse exists; it outlives the drawing that ended, and goes
    // when the scene's supports do or an edit drag grabs a support.
    bool generatingSupportByMouse() const { return m_generating; }
    void stopGenerating() { m_generating = false; }
    // The last mouse position in window coordinates and the view's projection into them,
    // as the view reported them before the step.
    void setView(const QMatrix4x4 &matrix, const QPoint &screenPosition)
    {
        m_matrix = matrix;
        m_screenPosition = screenPosition;
    }
    // Ended, kept or thrown away: the manager drops the session.
    bool ended() const { return m_cleared; }

private:
    // The drawing's state for a step that writes it: a drawing that ended within the call
    // and starts again lives on.
    TrelSupportDrawState &draw()
    {
        m_cleared = false;
        return m_state;
    }
    const TrelSupportDrawState &drawing() const { return m_state; }
    void showDrawn(const QSharedPointer<TrelSupportList> &pieces);
    void clearDrawing();
    QUndoCommand *drawStep();
    void runInDrawStep(QUndoCommand *command);
    void keepDrawStep();
    void discardDrawing();
    void revertAdoptions(const QSharedPointer<TrelSupportTreeData> &kept);
    void adoptInto(TrelModelInstance *model, const QSharedPointer<TrelSupportTreeData> &node,
                   bool remember);
    void removeDrawnPiece(const QSharedPointer<TrelSupportList> &drawn, TrelModelInstance *model,
                          const QSharedPointer<TrelSupportTreeData> &node);
    QSharedPointer<TrelSupportTreeData>
    trimToBody(const QSharedPointer<TrelSupportList> &drawn, TrelModelInstance *model,
               const QSharedPointer<TrelSupportTreeData> &lowest);
    bool followWithoutFoot(const QSharedPointer<TrelSupportList> &drawn, TrelModelInstance *model,
                           const QSharedPointer<TrelSupportTreeData> &lowest,
                           const QVector3D &trayPoint, bool onTrayPlane, bool little);
    void followLittle(TrelSupportTreeData &little, const QVector3D &target);
    void drawOverTrayFromModel(QVector3D trayPoint, bool onTrayPlane, TrelSupportInstance *hovered,
                               QVector3D hoveredPoint);
    void drawOverTrayFromTray();
    void drawOverTrayBranch(QVector3D trayPoint, bool onTrayPlane, TrelSupportInstance *hovered,
                            QVector3D hoveredPoint);
    void footUnderBranch(const QSharedPointer<TrelSupportTreeData> &body, TrelModelInstance *model,
                         const QVector3D &trayPoint);
    bool isDrawnPiece(const TrelSupportInstance *piece) const;
    QSharedPointer<TrelSupportList> currentDrawnList() const;
    bool endsOnMagnet() const;
    void endOnSnappedSupport();
    void drawOverModelFromModel(TrelModelInstance *model, QVector3D point, QVector3D normal,
                                TrelSupportInstance *support, QVector3D supportPoint);
    void drawOverModelBranch(TrelModelInstance *model, QVector3D point, QVector3D normal,
                             TrelSupportInstance *support, QVector3D supportPoint);
    void followLittleOnModel(TrelSupportTreeData &little, const QVector3D &target,
                             TrelModelInstance *model);
    void landBranch(TrelModelInstance *model, const QSharedPointer<TrelSupportTreeData> &lowest,
                    const QVector3D &point, const QVector3D &normal);

    TrelSupportStore &m_store;
    TrelSupportLook &m_look;
    TrelSupportListener &m_listener;
    TrelSupportInternalOperations &m_operations;
    TrelSupportApply &m_pieceMaker;
    TrelSupportEndShape &m_endShape;
    TrelSupportDrawState m_state;
    bool m_generating = false;
    QMatrix4x4 m_matrix;
    QPoint m_screenPosition;
    bool m_cleared = false;
};
