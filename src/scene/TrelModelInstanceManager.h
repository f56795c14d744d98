#pragma once

#include "scene/NameChangedListener.h"
#include "scene/OnBoundingBoxChangedListener.h"
#include "scene/OnSelectedListener.h"
#include "scene/RequestDrawCallBack.h"
#include "scene/SceneDirtyListener.h"
#include "scene/SelectedModelSupportChangedDelegate.h"
#include "scene/TrelInstanceLocation.h"
#include "scene/TrelModelEditCommands.h"
#include "scene/TrelModifyObservers.h"
#include "scene/TrelSceneSnapshot.h"
#include "scene/TrelUIDelegate.h"
#include "scenegraph/TrelBoundingBoxf.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QQuaternion>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>

#include <utility>

class QUndoCommand;
class QUndoStack;
class TrelBuildAreaProvider;
class TrelGroup;
class TrelModelInstance;
class TrelMeshToolHooks;
class TrelModelListDelegate;
class TrelWorldView;

// The one list of models placed on the build tray, with the selection, the hidden models,
// the boxes the view follows and the names derived from the scene.
//
// Every public change pushes a command onto the undo stack; the command's redo and undo
// call the internal* operations, which change the lists and the scene graph and then tell
// the panels, the model list, the support delegate and the listeners, synchronously and
// in registration order. GUI thread only: nothing here is locked. A worker that reads the
// scene (the slicer) takes a snapshot on the GUI thread first (takeSceneSnapshot).
//
// Ownership: the lists hold the entries (shared with the commands); listeners, delegates,
// the model list, the build-area provider and the undo stack are borrowed.
class TrelModelInstanceManager : public QObject,
                                 public IMoveModifyObserver,
                                 public IRotateModifyObserver,
                                 public IScaleModifyObserver,
                                 public ISupportModifyObserver
{
    Q_OBJECT

public:
    using OnSelectedListener = ::OnSelectedListener;
    using RequestDrawCallBack = ::RequestDrawCallBack;
    using OnBoundingBoxChangedListener = ::OnBoundingBoxChangedListener;
    using SceneDirtyListener = ::SceneDirtyListener;
    using NameChangedListener = ::NameChangedListener;
    using SelectedModelSupportChangedDelegate = ::SelectedModelSupportChangedDelegate;

    // One placed model. Entries are shared by the lists, the commands and callers and
    // compared by identity.
    struct InstanceEntry
    {
        QSharedPointer<TrelModelInstance> instance;
        QString filePath;
        // The model's supports while the entry is out of the scene (removed or hidden).
        QSharedPointer<TrelGroup> supportGroup;
        QSharedPointer<TrelSupportList> supportList;
        QVector3D position{0.0f, 0.0f, 0.0f};
        QQuaternion attitude;
        QVector3D scale{1.0f, 1.0f, 1.0f};
        bool selected = false;
    };
    using EntryPtr = QSharedPointer<InstanceEntry>;
    using EntryList = QList<EntryPtr>;

    // Mirror axes, the model's mirror bits.
    enum MirrorAxis { MIRROR_X = 1, MIRROR_Y = 2, MIRROR_Z = 4 };
    // Every change is one step; the oldest falls off beyond this many.
    static constexpr int UndoLimit = 8;

    TrelModelInstanceManager();
    explicit TrelModelInstanceManager(const QSharedPointer<TrelGroup> &container);
    ~TrelModelInstanceManager() override;

    static TrelModelInstanceManager *getInstance();

    // The scene's undo stack: limit UndoLimit, no merging (the commands keep id -1).
    static QUndoStack *createUndoStack(QObject *parent);

    // Wiring; plain stores, nothing is notified.
    void setInstanceContainerNode(const QSharedPointer<TrelGroup> &container);
    QSharedPointer<TrelGroup> getInstanceContainerNode() const { return m_instanceContainerNode; }
    // A new stack (or none) ends an open model edit, whose step belonged to the old one.
    void setUndoRedoStack(QUndoStack *stack)
    {
        m_undoRedoStack = stack;
        m_modelEditDepth = 0;
        m_modelEditBefore.clear();
    }
    QUndoStack *getUndoRedoStack() const { return m_undoRedoStack; }
    void setModelManagerWid(TrelModelListDelegate *modelList) { m_modelManagerWid = modelList; }
    void setSelectedModelChangedDelegate(SelectedModelSupportChangedDelegate *d)
    {
        m_selectedModelChangedDelegate = d;
    }
    void setRequestDrawCallBack(RequestDrawCallBack *callBack) { m_requestDrawCallBack = callBack; }
    void setOnSelectedListener(OnSelectedListener *listener) { m_onSelectedListener = listener; }
    void setTitleNameListener(NameChangedListener *listener) { m_titleNameListener = listener; }
    void setBuildAreaProvider(const TrelBuildAreaProvider *provider) { m_buildArea = provider; }
    // Stores the project path and rebuilds both names.
    void setSceneName(const QString &sceneName);
    QString getSceneName() const { return m_sceneName; }

    // Registration: a pointer already listed (or null) is not added again; unregistering
    // removes it, or does nothing.
    void registerUIDelegate(TrelUIDelegate *d);
    void unregisterUIDelegate(TrelUIDelegate *d);
    void registerAllBoundingBoxChangedListener(OnBoundingBoxChangedListener *l);
    void unregisterAllBoundingBoxChangedListener(OnBoundingBoxChangedListener *l);
    void registerSelectedBoundingBoxChangedListener(OnBoundingBoxChangedListener *l);
    void unregisterSelectedBoundingBoxChangedListener(OnBoundingBoxChangedListener *l);
    void registerSceneDirtyListener(SceneDirtyListener *l);
    void unRegisterSceneDirtyListener(SceneDirtyListener *l);
    void registerSliceNameListener(NameChangedListener *l);
    void unRegisterSliceNameListener(NameChangedListener *l);

    // Queries; none changes the scene.
    const EntryList &getAllInstanceEntryList() const { return m_entryList; }
    const EntryList &getSelectedEntryList() const { return m_selectedEntryList; }
    const EntryList &getHiddenEntryList() const { return m_hiddenEntryList; }
    const EntryList &getShowEntryList() const { return m_showEntryList; }
    // Every model, hidden ones included, in the order of adding.
    QList<TrelModelInstance *> getAllInstances() const;
    // The shown models, in the order of adding.
    QList<QSharedPointer<TrelModelInstance>> getAllInstance() const;
    // The selected models in the order of adding (not of selection).
    QList<TrelModelInstance *> getSelectedInstance() const;
    bool hasInstance() const;
    bool hasInstance(const QSharedPointer<TrelModelInstance> &instance) const;
    bool hasSelectedInstance() const;
    EntryPtr getEntryByInstance(TrelModelInstance *instance) const;
    QString getInstanceNameByInstance(TrelModelInstance *instance) const;
    // The same entries as sets, by identity.
    static bool isInstanceEntryListEqual(const EntryList &a, const EntryList &b);
    // Computed on each call from the models alone (no supports).
    TrelBoundingBoxf getSelectedInstancesBoundingBox() const;
    TrelBoundingBoxf getAllInstancesBoundingBox() const;

    // The cached boxes, as last recomputed.
    TrelBoundingBoxf getSelectedBoundingBox() const { return m_selectedBoundingBox; }
    TrelBoundingBoxf getSelectedModelsBoundingBox() const { return m_selectedModelsBoundingBox; }
    TrelBoundingBoxf getAllBoundingBox() const { return m_allBoundingBox; }
    float getScaleValue() const { return m_scaleValue; }

    // What a worker thread may read of the scene: the shown models' meshes with their
    // matrices, taken now on the GUI thread. Later edits and undos do not reach it.
    TrelSceneSnapshot takeSceneSnapshot() const;

    // Names.
    void spawnViewerShowName();
    void spawnSliceFileName();
    // The builders behind them; the paths are visited in the given order.
    static QString buildViewerShowName(const QString &sceneName, const QStringList &paths);
    static QString buildSliceFileName(const QString &sceneName, const QStringList &paths);

    // Boxes and panel notices.
    void updateSelectBoundingBox();
    void updateAllBoundingBox();
    void updateForSelectInstance();
    void updateUIForMove();
    void updateUIForRotate();
    void updateUIForScale(float scale);

    // Free place on the tray for a new model, away from the occupied ones; sets its
    // position (see TrelInstanceLocation.h).
    // How many shown models do not lie wholly on the tray (in x and y); 0 without a tray.
    int instancesOffTray() const;
    // The names (file base names) of the shown models that lie wholly off the tray and of
    // those that lie partly off it, in scene order; empty without a tray.
    void namesOffTray(QStringList &wholly, QStringList &partly) const;
    // Whether the shown selected models' lowest points stand at different heights.
    bool selectedLiftsDiffer() const;

    TrelInstanceLocation::Outcome
    findInstanceLocation(TrelModelInstance *instance,
                         const QList<QSharedPointer<TrelModelInstance>> &occupied) const;
    // The path a copy of the model from path is named by: "name (2).stl", the first
    // number whose name is not among taken (base names); a copy of "name (2)" counts on
    // from "name".
    static QString copyPathFor(const QString &path, const QStringList &taken);
    // Free places for several new models at once (loaded together, copies, the parts of a
    // split), each away from occupied and from the ones placed before it. Where the
    // one-by-one search leaves one without room, the batch is laid out again row by row
    // from a corner of the tray and moved as a whole towards the centre. Whatever still
    // has no place, is larger than the tray or taller than the printer is said once, in
    // one message. Returns whether every model found a free place.
    bool locateInstances(const QList<QSharedPointer<TrelModelInstance>> &models,
                         QList<QSharedPointer<TrelModelInstance>> occupied) const;

    // Adding. Each call is one undo step that adds the models and selects exactly them.
    // Null entries, entries without a model and entries already listed are left out; with
    // nothing left nothing is pushed.
    void addInstanceEntryList(const EntryList &entries, bool locate);
    void addInstanceEntry(const EntryPtr &entry);
    void addInstanceEntry(const QSharedPointer<TrelModelInstance> &instance);
    void addInstanceEntryListWithoutLocation(const EntryList &entries);
    // Replaces the selected models by the new ones in place; one undo step.
    void addInstanceEntryListWithoutLocationAndDeleteOrigin(const EntryList &entries);

    // Removing; one undo step each, nothing pushed when nothing is removed.
    void removeInstanceEntry(const EntryPtr &entry);
    void removeInstanceEntry(const QSharedPointer<TrelModelInstance> &instance);
    void removeInstanceEntryList(const EntryList &entries);
    void removeInstanceEntryList(const QList<QSharedPointer<TrelModelInstance>> &instances);
    void removeinstanceList(const QList<TrelModelInstance *> &instances);
    // Remove at once, bypassing the undo stack.
    void removeinstanceList2(const QList<TrelModelInstance *> &instances);
    void removeInstanceEntryList2(const EntryList &entries);
    // The text-label models ("letter", "3dfont_modle").
    void removeFontInstanceEntryList();
    void removeSelectedInstanceEntryList();
    void removeAllInstanceEntryList();

    // Selecting; nothing is pushed when the selection would not change.
    void selectInstanceWithClear(TrelModelInstance *instance);
    void deselectAllInstances();
    void appendSelectInstance(TrelModelInstance *instance);
    void selectInstances(const QList<TrelModelInstance *> &instances);
    void selectAllInstances();
    void deSelectInstance(const QSharedPointer<TrelModelInstance> &instance);
    void deselectInstances(const QList<TrelModelInstance *> &instances);

    // Showing, hiding, mirroring; nothing is pushed when nothing would change.
    void showInstances(const QList<TrelModelInstance *> &instances);
    void hideInstances(const QList<TrelModelInstance *> &instances);
    // Mirrors the selection, whatever the list holds (as mirror(int)).
    void mirrorInstances(const QList<TrelModelInstance *> &instances, int axis);
    void mirror(int axis) override;

    // Called by the commands only; they change the scene and notify, and push nothing.
    void internalAddInstanceList(const EntryList &entries);
    void internalRemoveInstanceList(const EntryList &entries);
    void internalSelectInstanceList(const EntryList &entries);
    void internalDeselectInstanceList(const EntryList &entries);
    // Shows the entries (out of the hidden list, back under the container) and hides
    // them (into the hidden list, out of the container).
    void internalShowInstanceList(const EntryList &entries);
    void internalHideInstanceList(const EntryList &entries);
    // A z mirror drops the models' supports; when the maps are given they receive the
    // dropped groups and pieces so that an undo can hand them back.
    void internalMirrorInstanceList(const EntryList &entries, int axis,
                                    TrelSupportGroupMap *droppedGroups = nullptr,
                                    TrelSupportListMap *droppedLists = nullptr);
    // Hands supports dropped by a z mirror back to their models.
    void internalRestoreSupports(const TrelSupportGroupMap &groups,
                                 const TrelSupportListMap &lists);
    // Reflects the model's supports with it (axes 1 and 2).
    void mirrorSupportByModel(TrelModelInstance *instance, int axis);

    // Gestures of the 3D view (TrelModelInstanceManagerTransform.cpp). A gesture is a
    // begin, any number of steps and an end; the end pushes one command when a step ran.
    // Gestures and panel edits act on the shown models of the selection: a hidden model's
    // supports are parked and could not follow it.
    void onBeginMoving();
    // Offset in tray millimetres; heights never change. A step outside a gesture (the
    // view's arrow keys) is a gesture of its own, one undo step.
    void onMoving(const QVector2D &offset);
    void onEndMoving();
    void onBeginRotating();
    // rotation: the whole turn since the begin. Supports turn with the models only while
    // supportsFollow (the ring about z); otherwise they are dropped at the first step.
    void onRotating(const QQuaternion &rotation, bool supportsFollow);
    void onEndRotating();
    void onBeginScaling();
    // factor: this step's increment; a step with a factor that is not positive and finite
    // on every axis is ignored. Scaling drops the supports.
    void onScaling(const QVector3D &factor);
    void onEndScaling();
    // Rubber band: the selection follows the band without commands; the end pushes one
    // selection step when the band changed the selection.
    void onBeginSelecting();
    void onSelecting(const QList<TrelModelInstance *> &instances);
    void onEndSelecting();

    // Panel edits, one undo step each; nothing is pushed when nothing would change (an
    // empty selection, a zero move, an identity turn, a ratio of 1 without a unit switch)
    // or the input is unusable (not finite, a zero extent or scale to divide by, a ratio
    // that is not positive).
    void updateMove(const MoveCommand &command) override;
    void updateModelHeight(const float &height) override;
    void updateRotate(const RotateCommand &command) override;
    void resetRotate() override;
    // Turns one listed model by rotation (after its attitude); its supports are dropped.
    void rotateInstance(TrelModelInstance *instance, const QQuaternion &rotation);
    // Moves vertices of the model's mesh against a scene direction by their offsets
    // (vertex index to distance; see TrelModelModifyVisitor). No undo step.
    void modifyInstanceData(TrelModelInstance *instance, QVector4D direction,
                            QMap<int, float> offsets);
    void updateScale(const ScaleCommand &command) override;
    void resetScale() override;

    // Placement (TrelModelInstanceManagerPlacement.cpp). The copies get meshes of their
    // own and copies of the supports, on free places; one undo step that selects them.
    void duplicate() override;
    // Copies every selected model rounds times as one step: the copies are placed
    // together, so that one message covers a tray without room for them.
    void duplicate(int rounds);
    // Lays each selected model on the tray by its own lowest point; the supports of the
    // models it lowers are dropped (undo brings them back).
    void floor() override;
    // Applies the automatic arrangement: one step, or none when nothing changes. Models
    // the manager does not list, and placements that are not numbers, are left out.
    void updateArrange(QMap<TrelModelInstance *, std::pair<QVector3D, QQuaternion>> &placements);

    // Support hooks of the transform commands (TrelModelInstanceManagerSupport.cpp). With
    // no support delegate the support work is skipped and the rest still runs.
    void internalMoveSupportByInstance(TrelModelInstance *instance, const QVector3D &delta);
    void internalMoveSupportByInstance(TrelModelInstance *instance, const QVector3D &delta,
                                       const QSharedPointer<TrelGroup> &group,
                                       QSharedPointer<TrelSupportList> pieces);
    void internalRotateSupportByInstance(TrelModelInstance *instance, const QQuaternion &rotation);
    void internalRemoveMoveSupportByInstance(TrelModelInstance *instance);
    void internalAddMoveSupportByInstance(TrelModelInstance *instance,
                                          const QSharedPointer<TrelGroup> &group,
                                          QSharedPointer<TrelSupportList> pieces);

    // Removing supports; the support manager pushes the steps.
    void removeSupportGroupsFromAllInstances();
    void removeSupportGroupsFromSelectedInstances();
    void removeSupportGroupsFromFixInstances(const QList<TrelModelInstance *> &instances);
    void removeDetachSupport();
    // The supports of every model and the free-standing ones, as one undo step.
    void onRemoveAllSupports() override;
    void onRemoveAllSupportsOnSelectedModel() override;

    // An edit of these models in place, one undo step with whatever is pushed until its end:
    // the begin records their meshes, places and repair marks, the end records them again
    // and pushes the step, or leaves no step when nothing changed (a failed or refused tool
    // job). Begins nest; models named by an inner begin join the open edit. While an edit
    // is open, undo and redo are refused, so that neither can interleave with a write-back.
    void beginModelEdit(const QList<TrelModelInstance *> &instances);
    void endModelEdit();
    bool isModelEditOpen() const { return m_modelEditDepth > 0; }
    // The stack's undo and redo, refused (false) while a model edit is open.
    bool undo();
    bool redo();
    // Called by TrelModelEditCommand.
    void internalRestoreModels(const QList<TrelModelEditState> &states);

    // Undo macros of the boolean and hollowing tools; an end without a begin does nothing.
    void beginBoolOperation();
    void endBoolOperation();
    // For a result that keeps the source's outer surface (a hollowed shell with its base
    // closed): moves the result to stand where the source stands and gives it copies of
    // the source's supports, in group and pieces, for its entry. False, and nothing
    // moved, when the source has no supports or either model no box.
    bool carrySupportsTo(TrelModelInstance *source, TrelModelInstance *result,
                         QSharedPointer<TrelGroup> &group,
                         QSharedPointer<TrelSupportList> &pieces) const;
    // For a result that already stands where the source stands (a label or a hole made in
    // it): copies of the source's supports, in group and pieces, for the result's entry.
    // False when the source has none.
    bool copySupportsTo(TrelModelInstance *source, TrelModelInstance *result,
                        QSharedPointer<TrelGroup> &group,
                        QSharedPointer<TrelSupportList> &pieces) const;
    void beginHollow();
    void endHollow();
    void pushBoolOperationCommand(const QSharedPointer<TrelModelInstance> &,
                                  const QSharedPointer<TrelModelInstance> &)
    {}

    // The tool entry points, passed on to the installed hooks (borrowed; null uninstalls).
    // Without hooks, or given a null model, each returns at once and changes nothing.
    void setMeshToolHooks(TrelMeshToolHooks *hooks) { m_meshToolHooks = hooks; }
    TrelMeshToolHooks *meshToolHooks() const { return m_meshToolHooks; }
    void onSpliting();
    void onSpliting(TrelModelInstance *instance);
    void onTriangulateRefineAndFairHole(TrelModelInstance *instance, float a, float b,
                                        TrelWorldView *view);
    void onBoolDiffing(TrelModelInstance *target, TrelWorldView *view,
                       const QList<TrelModelInstance *> &tools);
    void onBoolUnioning(TrelModelInstance *target, TrelWorldView *view,
                        const QList<TrelModelInstance *> &tools);
    void onBoolOperating(TrelModelInstance *instance, TrelWorldView *view);

public slots:
    // The support manager changed supports: boxes and panels follow.
    void onSupportChanged();

signals:
    void hasSelectedInstanceNow(bool hasSelected, bool second);
    // Meshes, places or repair marks of these models were put back by an undo or a redo.
    void modelsRestored(const QList<TrelModelInstance *> &instances);

private:
    EntryList entriesHolding(const QList<TrelModelInstance *> &instances) const;
    // Valid entries of the list whose model no listed entry holds yet, each once.
    EntryList newEntries(const EntryList &entries) const;
    // The entries of the list that are listed, each once.
    EntryList listedEntries(const EntryList &entries) const;
    void prepareForAdding(const EntryList &entries, bool locate);
    void pushAddAndSelect(const EntryList &entries);
    void pushSelection(const EntryList &newSelection);
    void pushCommand(QUndoCommand *command);
    void beginMacro();
    void endMacro();

    void parkSupports(const EntryPtr &entry);
    void restoreSupports(const EntryPtr &entry);
    void notifySelectedChanged();
    void notifySceneDirty();
    void requestDraw();
    void recomputeAllBoundingBox();
    void notifyAllBoxListeners();
    void notifyHaveModel();
    void notifyNotHaveModel();
    bool isInContainer(TrelModelInstance *instance) const;
    QStringList distinctPaths() const;
    QVector3D selectedModelsBottomCentre() const;
    void notifySelectionSize();

    // The selected entries that are in the scene.
    EntryList transformTargets() const;
    void supportInfoOf(TrelModelInstance *instance, QSharedPointer<TrelGroup> &group,
                       QSharedPointer<TrelSupportList> &pieces) const;
    void clearGestureSnapshots();
    // Shortens a tray-plane offset so that the selection with its supports stays on the
    // build-area rectangle.
    QVector2D constrainToBuildArea(const QVector2D &offset) const;
    void moveTargetsBy(const EntryList &targets, const QVector2D &offset);
    // One rotate step for the targets, turned to these attitudes (one per target); none
    // when no attitude changes.
    void pushRotation(const EntryList &targets, const QList<QQuaternion> &attitudes,
                      bool supportsFollow);
    void beginToolMacro(const QString &text);
    void endToolMacro();
    // Each listed model's support group and piece count, to tell whether supports changed.
    QList<QPair<TrelGroup *, qsizetype>> supportSignature() const;

    EntryList m_entryList;
    EntryList m_selectedEntryList;
    EntryList m_showEntryList;
    EntryList m_hiddenEntryList;
    QList<TrelUIDelegate *> m_uiDelegates;
    OnSelectedListener *m_onSelectedListener = nullptr;
    QList<OnBoundingBoxChangedListener *> m_allBoundingBoxChangedListeners;
    QList<OnBoundingBoxChangedListener *> m_selectedBoundingBoxChangedListeners;
    QList<SceneDirtyListener *> m_sceneDirtyListeners;
    SelectedModelSupportChangedDelegate *m_selectedModelChangedDelegate = nullptr;
    RequestDrawCallBack *m_requestDrawCallBack = nullptr;
    NameChangedListener *m_titleNameListener = nullptr;
    QList<NameChangedListener *> m_sliceNameListeners;
    QSharedPointer<TrelGroup> m_instanceContainerNode;
    TrelBoundingBoxf m_selectedBoundingBox;
    TrelBoundingBoxf m_selectedModelsBoundingBox;
    TrelBoundingBoxf m_allBoundingBox;
    float m_scaleValue = -1.0f;
    // Gesture snapshots: the selection when the last gesture began.
    QMap<TrelModelInstance *, QVector3D> m_beginPositions;
    QMap<TrelModelInstance *, QQuaternion> m_beginAttitudes;
    QMap<TrelModelInstance *, QVector3D> m_beginScales;
    TrelSupportGroupMap m_beginSupportGroups;
    TrelSupportListMap m_beginSupportLists;
    EntryList m_savedSelection;
    float m_beginScaleValue = -1.0f;
    bool m_moved = false;
    bool m_rotated = false;
    bool m_scaled = false;
    bool m_supportsDroppedInRotation = false;
    enum class Gesture { None, Moving, Rotating, Scaling };
    Gesture m_gesture = Gesture::None;
    bool m_selecting = false;
    bool m_bandSelected = false;
    int m_toolMacroDepth = 0;
    int m_modelEditDepth = 0;
    QList<TrelModelEditState> m_modelEditBefore;
    EntryList m_modelEditEntries;
    EntryList m_modelEditSelection;
    QList<QPair<TrelGroup *, qsizetype>> m_modelEditSupports;
    QUndoStack *m_undoRedoStack = nullptr;
    QString m_sceneName;
    TrelModelListDelegate *m_modelManagerWid = nullptr;
    const TrelBuildAreaProvider *m_buildArea = nullptr;
    TrelMeshToolHooks *m_meshToolHooks = nullptr;
};
