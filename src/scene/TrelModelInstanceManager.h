#pragma once

#include "scene/NameChangedListener.h"
#include "scene/OnBoundingBoxChangedListener.h"
#include "scene/OnSelectedListener.h"
#include "scene/RequestDrawCallBack.h"
#include "scene/SceneDirtyListener.h"
#include "scene/SelectedModelSupportChangedDelegate.h"
#include "scene/TrelModifyObservers.h"
#include "scene/TrelSceneSnapshot.h"
#include "scene/TrelUIDelegate.h"
#include "scenegraph/TrelBoundingBoxf.h"

#include <QList>
#include <QObject>
#include <QQuaternion>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector3D>

class QUndoCommand;
class QUndoStack;
class TrelBuildAreaProvider;
class TrelGroup;
class TrelModelInstance;
class TrelModelListDelegate;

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
    void setUndoRedoStack(QUndoStack *stack) { m_undoRedoStack = stack; }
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
    void findInstanceLocation(TrelModelInstance *instance,
                              const QList<QSharedPointer<TrelModelInstance>> &occupied) const;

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

public slots:
    // The support manager changed supports: boxes and panels follow.
    void onSupportChanged();

signals:
    void hasSelectedInstanceNow(bool hasSelected, bool second);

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
    QUndoStack *m_undoRedoStack = nullptr;
    QString m_sceneName;
    TrelModelListDelegate *m_modelManagerWid = nullptr;
    const TrelBuildAreaProvider *m_buildArea = nullptr;
};
