#pragma once

#include "modelio/TrelSupportMeshSource.h"
#include "scene/SelectedModelSupportChangedDelegate.h"
#include "scene/TrelModifyObservers.h"
#include "scene/TrelOperationMode.h"
#include "scene/TrelSupportInternalOperations.h"
#include "support/TrelConflictVisitor.h"
#include "support/TrelSupportAdder.h"
#include "support/TrelSupportApply.h"
#include "support/TrelSupportClickProbe.h"
#include "support/TrelSupportDragSession.h"
#include "support/TrelSupportDrawReplay.h"
#include "support/TrelSupportDrawSession.h"
#include "support/TrelSupportEditing.h"
#include "support/TrelSupportEndShape.h"
#include "support/TrelSupportFollow.h"
#include "support/TrelSupportListener.h"
#include "support/TrelSupportLook.h"
#include "support/TrelSupportSizes.h"
#include "support/TrelSupportStore.h"
#include "support/TrelSupportStruts.h"
#include "support/TrelSupportTilt.h"

#include <QMatrix4x4>
#include <QObject>
#include <QPoint>
#include <QQuaternion>
#include <QSharedPointer>
#include <QString>
#include <QVector3D>

#include <memory>

class QOpenGLContext;
class DrawnSupportStepCommand;
class QUndoCommand;
class QUndoStack;
class RequestDrawCallBack;
class TrelGroup;
class TrelProbeMesh;
class TrelRayProbe;
class TrelSceneNode;
class TrelStateSet;
class TrelUIDelegate;
class Uniform;
struct TrelHeadTiltRecord;
struct TrelSupportSetState;
struct TrelSupportTreeData;

// The names under which generated supports cross threads in queued signals.
using spTrelGroup = QSharedPointer<TrelGroup>;
using spSupportInstanceList = QSharedPointer<TrelSupportList>;

// The owner of every support in the scene. Per model it keeps the support group (a group
// node under the scene's container node holding the model's pieces) and the list of the
// pieces; pieces that stand on no model are kept apart. It receives generated supports
// and records each run as one undo step, colours the supports for the operation mode,
// and moves, turns, mirrors and copies them with their models. Everything runs on the GUI
// thread.
//
// Groups, lists and pieces are shared with the scene graph and with the undo commands,
// which keep them alive after they leave the maps. The container node, undo stack, redraw
// callback and UI delegates are not owned. Without a container node or an undo stack
// nothing is attached (a warning is logged).
//
// The ownership, registration, generation hand-over and queries are its own; every other
// operation keeps its name here and forwards to an object the manager owns (the look, the
// sizes, following the model, the tilt, the edit state, the one-click add, the struts,
// selection and deletion, the end re-shaping, the drawn supports' replays). An edit drag
// and a drawing each run in a session made at the gesture's first step and dropped at its
// end.
class TrelSupportManager : public QObject,
                           public SelectedModelSupportChangedDelegate,
                           public ISupportModifyObserver,
                           public TrelSupportInternalOperations,
                           public TrelSupportMeshSource,
                           private TrelSupportListener
{
    Q_OBJECT

public:
    // The application's manager: made on the first call, its supports released when the
    // application is about to quit (before the OpenGL context and the application go).
    static TrelSupportManager *getInstance();

    // Tests make their own.
    TrelSupportManager();
    ~TrelSupportManager() override;
    TrelSupportManager(const TrelSupportManager &) = delete;
    TrelSupportManager &operator=(const TrelSupportManager &) = delete;

    // Registration by the neighbours above (view, central widget).
    void setSupportContainerNode(const QSharedPointer<TrelSceneNode> &node);
    QSharedPointer<TrelSceneNode> supportContainerNode() const
    {
        return m_store.supportContainerNode;
    }
    void setUndoRedoStack(QUndoStack *stack) { m_store.undoRedoStack = stack; }
    void addUIDelegate(TrelUIDelegate *delegate);
    void removeUIDelegate(TrelUIDelegate *delegate);
    void setRequestDrawCallBack(RequestDrawCallBack *callback)
    {
        m_store.requestDrawCallBack = callback;
    }
    // Stores the mode (0 is never stored: the view's own mode 0 is 2 here), recolours and
    // asks for a redraw.
    void setCurrentOperationMode(int mode);
    int currentOperationMode() const { return m_look.mode(); }
    void onShiftKeyStatusChanged(bool pressed) { m_endShape.setShiftKeyPressed(pressed); }
    bool isShiftKeyPressed() const { return m_endShape.shiftKeyPressed(); }
    void setMatrix(const QMatrix4x4 &matrix) { m_matrix = matrix; }
    QMatrix4x4 matrix() const { return m_matrix; }
    void setScreenPosition(const QPoint &position) { m_screenPosition = position; }
    bool getSupportGrowVertical() const { return m_supportGrowVertical; }
    void setSupportGrowVertical(bool vertical) { m_supportGrowVertical = vertical; }
    TrelSupportInstance *getMagneticSupportInstance() const { return drawing().magnetic; }
    QVector3D getFacingScreenNormal() const;

    // Drops every support (at exit, before the OpenGL context goes).
    void releaseSupports();

    // Queries.
    TrelSupportListMap getAllSupports() const { return m_store.supportPieces; }
    TrelSupportGroupMap getAllSupportGroups() const { return m_store.supportGroups; }
    TrelSupportGroupMap selectedSupportGroups() const { return m_selectedSupportGroups; }
    QSharedPointer<TrelSupportList> detachedSupports() const { return m_store.detachedSupports; }
    // The model's own list, or a new empty one; never null.
    QSharedPointer<TrelSupportList> getSupportsByInstance(TrelModelInstance *instance) const;
    // True when the model has at least one support piece (an empty group does not count).
    bool checkInstanceSupports(TrelModelInstance *instance) const;
    // Pending results of the running generation.
    TrelSupportGroupMap generatedGroups() const { return m_generatedGroups; }

    // SelectedModelSupportChangedDelegate
    void onSelectedChanged(QList<TrelModelInstance *> instances) override;
    void onSelectedMoving(TrelModelInstance *instance, QVector3D delta) override;
    void onSelectedBeginRotate(TrelModelInstance *instance, const QQuaternion &rotation) override;
    void onSelectedBeginScale(TrelModelInstance *instance) override;
    void onAddSupportToTheInstance(TrelModelInstance *instance, QSharedPointer<TrelGroup> &group,
                                   QSharedPointer<TrelSupportList> &pieces) override;
    void onRemoveSupportFromInstance(TrelModelInstance *instance) override;
    void onRemoveSupportsFromInstance(QList<TrelModelInstance *> instances) override;
    void onRemoveSupportsDetached() override;
    void onGetInstanceSupportInfo(TrelModelInstance *instance, QSharedPointer<TrelGroup> &group,
                                  QSharedPointer<TrelSupportList> &pieces) override;
    TrelBoundingBoxf onGetSelectedBoundingBox() override;
    TrelBoundingBoxf onGetAllBoundingBox() override;
    void onMirrorSupports(TrelModelInstance *instance,
                          const QSharedPointer<TrelSupportList> &pieces, int axis,
                          float plane) override;
    void onCopySupportsToInstance(TrelModelInstance *copy,
                                  const QSharedPointer<TrelSupportList> &pieces,
                                  const QVector3D &offset, const QSharedPointer<TrelGroup> &group,
                                  const QSharedPointer<TrelSupportList> &copies) override;

    // TrelSupportInternalOperations: whole groups.
    void internalAddSupportByInstance(TrelSupportGroupMap groups,
                                      TrelSupportListMap pieces) override;
    void internalRemoveSupportGroupsList(TrelSupportGroupMap groups,
                                         TrelSupportListMap pieces) override;
    // Selection, sizes and deletion, called by their undo commands.
    void onInternalSelectedSupport(TrelModelInstance *instance,
                                   QSharedPointer<TrelSupportList> &pieces) override;
    void onInternalResetAndClearSelectedSupport() override;
    void onInternalBoxSeleteSupport(TrelSupportListMap selection) override;
    void onInternalChangedSupportTouchPoint(TrelSupportValueMap values) override;
    void onInternalChangedHeadLength(TrelSupportValueMap values) override;
    void onInternalChangedSupportBodyRadius(TrelSupportValueMap values) override;
    void onInternalChangedSupportTouchHeadRate(TrelSupportValueMap values) override;
    void onInternalEditAddSupports(TrelSupportGroupMap groups, TrelSupportListMap pieces) override;
    void onInternalEditRemoveSupports(TrelSupportGroupMap groups,
                                      TrelSupportListMap pieces) override;
    void onInternalEditKeyDeleteSupports(const DeleteSupportInfo &info) override;
    void onInternalEditKeyAddSupports(const DeleteSupportInfo &info) override;
    void onInternalRedoRecoverDragSupport(EditDragCommandInfo &info) override;
    void onInternalUndoRecoverDragSupport(EditDragCommandInfo &info) override;
    void onInternalRedoCustomDragSingle(TrelSupportListMap pieces) override;
    void onInternalUndoCustomDragSingle(TrelSupportListMap pieces) override;
    void onInternalRedoCustomDragSingle(QSharedPointer<TrelSupportList> pieces) override;
    void onInternalUndoCustomDragSingle(QSharedPointer<TrelSupportList> pieces) override;
    void
    onInternalRedoCustomDragAttachSupport(const CustomDragAttachSupportCommandInfo &info) override;
    void
    onInternalUndoCustomDragAttachSupport(const CustomDragAttachSupportCommandInfo &info) override;
    void onInternalRedoCustomDetachModelSupport(QSharedPointer<TrelSupportList> pieces) override;
    void onInternalUndoCustomDetachModelSupport(QSharedPointer<TrelSupportList> pieces) override;
    void onInternalRedoCustomDragConnection(const CustomDragConnectionCommandInfo &info) override;
    void onInternalUndoCustomDragConnection(const CustomDragConnectionCommandInfo &info) override;

    // TrelSupportMeshSource: the model's pieces in list order, each placed on the tray.
    QList<TrelExportMesh> supportMeshesOf(const TrelModelInstance *instance) const override;

    // Selection by the 3D view while supports are edited. A click selects the whole
    // support of the piece (one per model); a band selects every whole support it shows.
    // Each completed selection is one undo step.
    void onSelectedSupport(TrelSupportInstance *piece);
    bool hasSelectedThisSupport(const TrelSupportInstance *piece) const;
    void beginBoxSelecteSupports();
    void boxSelectingSupports(const QList<TrelSupportInstance *> &pieces);
    void endBoxSelecteSupports();
    void onInternalDeselectSupport();
    TrelSupportListMap selectedSupports() const { return m_store.selectedSupports; }
    // The whole tree of node: down to the end of its chain, then everything above.
    void findAllNextAndPresSupports(QSharedPointer<TrelSupportTreeData> &node,
                                    TrelSupportList &out) const;

    // ISupportModifyObserver: sizes of the selected supports. A touch-size or head-length
    // change opened by no begin is one undo step; a body-radius edit is one step from its
    // first change to its end.
    void beginEditTouchPointSize() override;
    void editTouchPointSizeChanging(float radius) override;
    void endEditTouchPointSize() override;
    void beginEditSupportHeadLength() override;
    void editSupportHeadLengthChanging(float length) override;
    void endEditSupportHeadLength() override;
    void beginEditSupportBodyRadius() override;
    void editSupportBodyRadiusChanging(float radius) override;
    void endEditSupportBodyRadius() override;
    void editSupportTouchAndHeadRate(float unused, float rate) override;

    // The pieces of hand-made chain nodes, in the group (not yet in the scene), indexed after
    // the model's pieces; touch points and head starts take the current parameters. The
    // second form leaves model and index to the caller.
    QSharedPointer<TrelSupportList>
    generateSupportInstance(TrelModelInstance *instance, QSharedPointer<TrelGroup> &group,
                            QList<QSharedPointer<TrelSupportTreeData>> &nodes);
    QSharedPointer<TrelSupportList>
    generateSupportInstance(QSharedPointer<TrelGroup> &group,
                            QList<QSharedPointer<TrelSupportTreeData>> &nodes);

    // ISupportModifyObserver: the edit state. Start and apply empty the selection; apply
    // also rebuilds every base and shows every piece unselected.
    void startEditSupport() override;
    void applyEditSupport() override;
    void endEditSupport() override;
    void changeEditMode(QString mode) override;
    void editCustomerGenerateChanged() override;
    // Removes and remakes the base under every model's supports for the current base style,
    // the feet with it, as one undo step that gives back the bases and feet it replaced;
    // nothing at all (no step, no sig_supportChanged) when every base is already the one
    // the style and feet make.
    void generateAllSupportsBase();
    // The extent of every base outline on the tray; (9999, 9999, 0) to (-9999, -9999,
    // foot height) without bases.
    void getFullTrayRect(QVector3D &minPoint, QVector3D &maxPoint) const;

    // Delete: the selected pieces leave the scene with the struts of removed bodies, as
    // one undo step. The selection keeps naming them.
    void onDeletedSelectedSupportInstance();

    // Struts of hand-placed supports. The segment test renders with the context current at
    // the call unless a probe is set (not owned; null restores the render).
    void setSegmentProbe(TrelSegmentProbe *probe) { m_struts.setSegmentProbe(probe); }
    // The struts between a new tray-standing body and the nearest fitting body of the
    // model, linked into both bodies' connections; their pieces are the caller's.
    QList<QSharedPointer<TrelSupportTreeData>>
    generateSupportsConn(TrelModelInstance *instance, QSharedPointer<TrelSupportTreeData> body);
    // Edit drags: the struts of the dragged bodies (filled when the drag begins) and, after
    // removeConnection, the same struts keyed by the bodies at their other ends.
    TrelSupportConnectionMap &dragConnections() { return drag().connections(); }
    TrelSupportConnectionMap &dragOtherConnections() { return drag().otherConnections(); }
    void removeConnection();
    void deleteSupportConnectionWhenBeginDrag(TrelSupportConnectionMap &one,
                                              TrelSupportConnectionMap &another);
    void recoverSupportConnectionWhenEndDrag(TrelSupportConnectionMap &one,
                                             TrelSupportConnectionMap &another);
    // Unlinks every strut of the node and takes the struts out of the scene and of the
    // model's list, so that they are neither saved nor sliced.
    void onRemoveBodySupportConntions(QSharedPointer<TrelSupportTreeData> body);

    // One click in Manual adds one support at point, its outward normal direction tilted to
    // at least 30 degrees below the horizontal (handed back): a little support, a head to the
    // tray, a support on a tilted foot (with struts when connections are on) or one landing
    // on the model, as one undo step. The rays render in a context sharing viewContext's,
    // made current on an offscreen surface for the call; a ray probe set here (not owned)
    // answers instead and needs no context.
    void setRayProbe(TrelRayProbe *probe) { m_adder.setRayProbe(probe); }
    void onAddSupport(TrelModelInstance *instance, QVector3D &point, QVector3D &direction,
                      QOpenGLContext *viewContext);

    // Edit drags of one support end, by the 3D view: the grab of a pressed piece, the moves
    // over the grabbed support's own model (false where the position is refused; normal is
    // corrected in place) or off every model, and the release, which records one undo step
    // (a support whose lower end is dropped beyond the tray is deleted instead). The
    // "Advanced" style releases through onEndSelectedSupportCustormerMode, the "Normal" one
    // through endEditSupport.
    void onBeginSelectedSupportInEditMode(TrelSupportInstance *piece);
    bool modifySelectedSupports_DraggingOnModel(TrelModelInstance *model, QVector3D point,
                                                QVector3D &normal);
    void modifySelectedFootSupports_DraggingOnTray(QVector3D point, bool onTray);
    void onEndSelectedSupportCustormerMode(QVector3D position, QVector3D normal, bool overModel,
                                           QVector3D trayPoint);
    void endEditSupport(const QVector3D &position, const QVector3D &normal, bool overModel,
                        const QVector3D &trayPoint);
    // While a drag runs: the pieces moving with the grabbed end, and the pieces of the end
    // the support had before it changed its kind (null until one is given up).
    TrelSupportListMap tempSelection() const { return m_store.tempSelection; }
    // The running edit drag's session, made by its first step; null between drags.
    TrelSupportDragSession &drag();
    TrelSupportDragSession *runningDrag() const { return m_drag.get(); }
    QSharedPointer<TrelSupportList> hiddenEndPieces() const
    {
        return m_drag ? m_drag->hiddenEndPieces() : QSharedPointer<TrelSupportList>();
    }

    // A chain re-shaped when one end moves: the touch point on the model (point and normal
    // come back as applied), the internal touch point on the model, the foot on the tray.
    void editOnUpdateTouchPosOnModel(TrelSupportTreeData *touch, QVector3D &point,
                                     QVector3D &normal);

    // Drawing supports with the mouse (Advanced style), by the 3D view: a start on a model's
    // underside, on the empty tray (Alt) or on a support's body; moves over the tray; the
    // release, which keeps the drawing as one undo step or throws it away; Esc. Commands
    // that landings make while the button is held run at once and are gathered into that
    // one step, so a drawing thrown away leaves the undo stack as it was.
    void onDragingStart_GenSup_fromModel(TrelModelInstance *model, QVector3D point,
                                         QVector3D normal);
    void onDragingStart_GenSup_fromTray(QVector3D point, TrelSupportInstance *unused);
    void onDragingStart_GenSup_fromSupport(TrelSupportInstance *piece, QVector3D point);
    void onDragingStart_Select_fromTray();
    void onCancelDragingGenerateSupport();
    bool isGeneratingSupportByMouse() const
    {
        return m_draw ? m_draw->generatingSupportByMouse() : m_generatingSupportByMouse;
    }
    // A move over a model: a support drawn from that model follows its surface, lands on it
    // or snaps onto another support's body; one drawn up from the tray only grows; a branch
    // lands on the model or snaps onto any other piece. Each landing is gathered into the
    // drawing's one step.
    void onDraging_GenSup_OnModel(TrelModelInstance *instance, QVector3D point, QVector3D normal,
                                  TrelSupportInstance *piece, QVector3D supportPoint);
    void onDraging_GenSup_OnTray(QVector3D trayPoint, bool onTrayPlane,
                                 TrelSupportInstance *hovered, QVector3D hoveredPoint);
    void onUpdateFootPositionOnModel_dragging(TrelSupportTreeData *foot, QVector3D point,
                                              QVector3D normal);
    void onDragingEnd_GenSup_OnModel(TrelModelInstance *model);
    void onDragingEnd_GenSup_OnTray(QVector3D trayPoint, bool onTrayPlane);
    void onDragingEnd_GenSup_onSupport(TrelSupportInstance *piece, QVector3D point);
    void onEndNoDragMouse();
    TrelSupportListMap drawnFromModel() const { return drawing().fromModel; }
    QSharedPointer<TrelSupportList> drawnFromTray() const { return drawing().fromTray; }
    QSharedPointer<TrelSupportList> drawnFromSupport() const { return drawing().fromSupport; }

    // The arrow keys tilt every selected head by 5 degrees about its touch point; the head,
    // joint and body follow and the struts of the body below leave. Presses on one selection
    // in a row are one undo step.
    using Direction = TrelSupportTilt::Direction;
    static constexpr Direction Up = TrelSupportTilt::Up;
    static constexpr Direction Down = TrelSupportTilt::Down;
    static constexpr Direction Left = TrelSupportTilt::Left;
    static constexpr Direction Right = TrelSupportTilt::Right;
    void onHeadToLeft();
    void onHeadToUp();
    void onHeadToRigth();
    void onHeadToDown();
    static void getRotateAxis(Direction d, QVector3D &axis, QVector3D v)
    {
        TrelSupportTilt::getRotateAxis(d, axis, v);
    }

    // Following the model (one piece and its chain node).
    // Mirrors the node and its piece in the plane x = c (y = c).
    void updateSupportInstanceByX(const QSharedPointer<TrelSupportTreeData> &node, float c);

    // Colours (the look, below).
    void onUpdateSupportColorByOperateMode(int mode)
    {
        m_look.onUpdateSupportColorByOperateMode(mode, m_generatedGroups, m_selectedSupportGroups);
    }
    QSharedPointer<TrelStateSet> generalSelectedStateSet() const
    {
        return m_look.generalSelectedStateSet();
    }
    QSharedPointer<TrelStateSet> generalUnselectStateSet() const
    {
        return m_look.generalUnselectStateSet();
    }
    QSharedPointer<TrelStateSet> editSelectedStateSet() const
    {
        return m_look.editSelectedStateSet();
    }
    QSharedPointer<TrelStateSet> editUnselectStateSet() const
    {
        return m_look.editUnselectStateSet();
    }
    QSharedPointer<TrelStateSet> editSelectedTransparentStateSet() const
    {
        return m_look.editSelectedTransparentStateSet();
    }
    QSharedPointer<TrelStateSet> editUnselectTransparentStateSet() const
    {
        return m_look.editUnselectTransparentStateSet();
    }
    QSharedPointer<TrelStateSet> editUnselectOverrideStateSet() const
    {
        return m_look.editUnselectOverrideStateSet();
    }

signals:
    void sig_startGenerateSupport();
    void sig_supportChanged();
    void sig_supportEditModeChanged(QString mode);

public slots:
    void onAddSupportsToInstance(TrelModelInstance *instance, spTrelGroup supports,
                                 spSupportInstanceList instList);
    void onGenerateSupportCommand();
    void onGenerateSupportFinish();
    void onCancelSupportTask();
    // A failed run ends like a cancelled one; the central widget shows the message.
    void onGenerateSupportFailed();

private:
    void dropPendingGeneration();
    // The running drag ends with its session; a session that finished within a call is
    // dropped after it.
    void finishDrag();
    void dropFinishedDrag();
    // The drawing's session, made by its first step, and its state; without a session,
    // reads see an empty drawing. A session that ended within a call is dropped after it.
    TrelSupportDrawSession &draw();
    const TrelSupportDrawState &drawing() const;
    void dropEndedDrawing();

    // TrelSupportListener: what the parts tell, passed on as the signals.
    TrelSupportListener &listener() { return *this; }
    void supportsChanged() override { emit sig_supportChanged(); }
    void editModeChanged(const QString &mode) override { emit sig_supportEditModeChanged(mode); }
    void selectedSizes(float touchRadius, float headLength, float bodyRadius, float rate) override;

    // The running edit drag as the end re-shaping sees it; the first piece an end gives up
    // while no drag runs makes one.
    class RunningDrag final : public TrelSupportEndDrag
    {
    public:
        explicit RunningDrag(TrelSupportManager &manager)
            : m_manager(manager)
        {}
        void fileDragPiece(TrelModelInstance *instance,
                           const QSharedPointer<TrelSupportInstance> &piece) override;
        void hideDragPiece(TrelModelInstance *instance,
                           const QSharedPointer<TrelSupportInstance> &piece, bool keep) override;
        QSharedPointer<TrelSupportList> hiddenEndPieces() const override
        {
            return m_manager.hiddenEndPieces();
        }

    private:
        TrelSupportManager &m_manager;
    };

    // The parts share the store by reference; each is handed the parts it works with and
    // tells what changed through the listener, never reaching the manager. Declared first,
    // the store is destroyed last; the sessions go first, in the destructor.
    TrelSupportStore m_store;
    TrelSupportLook m_look{m_store};
    TrelSupportClickProbe m_clickProbe;
    // Null between drags.
    std::unique_ptr<TrelSupportDragSession> m_drag;
    // Null between drawings.
    std::unique_ptr<TrelSupportDrawSession> m_draw;
    RunningDrag m_runningDrag{*this};
    TrelSupportEditing m_editing{m_store, m_look, listener(), *this};
    TrelSupportSizes m_sizes{m_store, listener(), *this};
    TrelSupportStruts m_struts{m_store, m_clickProbe};
    TrelSupportApply m_apply{m_store, m_look, listener()};
    TrelSupportAdder m_adder{m_store, m_clickProbe, m_struts, m_apply, *this};
    TrelSupportTilt m_tilt{m_store, listener(), m_sizes, m_editing};
    TrelSupportFollow m_follow{m_store};
    TrelSupportEndShape m_endShape{m_store, m_look, listener(), m_editing, m_runningDrag};
    TrelSupportDrawReplay m_drawReplay{m_store, m_look, listener(), m_editing, m_draw};

    // Received from the generation worker during the current run, not yet attached.
    TrelSupportGroupMap m_generatedGroups;
    TrelSupportListMap m_generatedPieces;
    // The groups of the selected models that have supports.
    TrelSupportGroupMap m_selectedSupportGroups;
    // Not owned.
    QList<TrelUIDelegate *> m_uiDelegates;
    bool m_supportGrowVertical = false;
    // What the last drawing left when it ended; a running drawing answers for itself.
    bool m_generatingSupportByMouse = false;
    // The last drag position in window coordinates and the view's projection into them,
    // handed to each step of a drawing.
    QPoint m_screenPosition;
    QMatrix4x4 m_matrix;
};
