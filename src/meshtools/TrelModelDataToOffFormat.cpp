/*
 * Frames the mesh worker's jobs: it copies what a job needs out of the scene, lets the job be
 * stopped from another thread, and brings the finished meshes back as new models. A job takes its
 * snapshots through a call served by the scene's thread, computes on those copies, then passes its
 * meshes on for delivery, which announces them by signal instead of touching the scene itself.
 * Atomic flags tie the parts together: one records a cancel, one a shut-down, one combines both
 * for the chain steps, and one ends the waits for the scene's thread.
 */
#include "meshtools/TrelModelDataToOffFormat.h"
#include "modelio/TrelMeshResults.h"

#include "boolean/CorkBridge.h"
#include "meshlib/TrelMeshConversion.h"
#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelSceneHandOff.h"
#include "scenegraph/TrelProgressHandler.h"

#include <QDebug>
#include <QThread>
#include <QTimer>

// The frame: construction, captions, cancel, the conversions, snapshots and results.

namespace {

// A copy of the mesh whose lists share the model's data until either side writes: the
// scene may go on changing its model while the job reads the copy.
QSharedPointer<TrelModelData> snapshotOf(TrelModelData &data)
{
    // Copying a QList shares its storage and only a later write detaches it, so this costs little
    // even for a large mesh. An array the model lacks is left unset in the copy.
    auto copy = QSharedPointer<TrelModelData>::create();
    if (const QList<QVector3D> *v = data.getVertexArray())
        copy->setVertexArray(QSharedPointer<QList<QVector3D>>::create(*v));
    if (const QList<unsigned int> *i = data.getIndexArray())
        copy->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(*i));
    if (const QList<QVector2D> *p = data.getPickedFaceArray())
        copy->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(*p));
    if (const QList<QVector3D> *n = data.getNormalArray())
        copy->setNormalArray(QSharedPointer<QList<QVector3D>>::create(*n));
    copy->setBoundBox(data.getBoundBox());
    return copy;
}

} // namespace

TrelModelDataToOffFormat::TrelModelDataToOffFormat()
    : quitTimer(new QTimer(this))
    , progressHandler(new TrelDefaltProgressHandler)
    , meshConvert(new corkAndTrelMeshConvert)
{
    // Comes before any job can emit: a queued signal stores copies of its arguments, which Qt can
    // do only for types it knows.
    registerMetaTypes();
    connect(quitTimer, &QTimer::timeout, this, &TrelModelDataToOffFormat::onQuitWorkThread);
    scanBorderPoints.clear();
    retranslateUi();
}

TrelModelDataToOffFormat::~TrelModelDataToOffFormat()
{
    // The timer is also a child of this object. Deleting it here takes it off the parent's child
    // list, so QObject's destructor does not delete it a second time.
    delete quitTimer;
    quitTimer = nullptr;
    delete progressHandler;
    progressHandler = nullptr;
    delete meshConvert;
    meshConvert = nullptr;
}

void TrelModelDataToOffFormat::registerMetaTypes()
{
    trelRegisterModelInfoTypes();
    qRegisterMetaType<TrelModelInstance *>("TrelModelInstance*");
    qRegisterMetaType<QList<TrelModelInstance *>>("QList<TrelModelInstance*>");
    qRegisterMetaType<QList<bool>>("QList<bool>");
    qRegisterMetaType<QList<QVector3D>>("QList<QVector3D>");
}

// The manager is borrowed, not owned. With null, the snapshot calls fall back to the process-wide
// manager.
void TrelModelDataToOffFormat::setModelInstanceManager(TrelModelInstanceManager *manager)
{
    modelInstanceManager = manager;
}

void TrelModelDataToOffFormat::cancel()
{
    // Two flags, because they are lowered differently: cancelFlag holds the request alone, while
    // chainStop also stands for a shut-down.
    cancelFlag = true;
    chainStop = true;
}

void TrelModelDataToOffFormat::clearCancel()
{
    cancelFlag = false;
    // Takes the shut-down's value instead of plain false, so a chain that starts while the worker
    // is shutting down remains stopped.
    chainStop = shutdownFlag.load();
}

void TrelModelDataToOffFormat::stopForShutdown()
{
    // The flags go up before the scene calls end, so a job released from its wait already finds
    // the stop raised when it goes on.
    shutdownFlag = true;
    chainStop = true;
    endSceneCalls();
}

void TrelModelDataToOffFormat::endSceneCalls()
{
    sceneCallsEnded = true;
}

// Must be called from a thread other than the helper's own, since a blocking queued call to the
// current thread would deadlock.
void TrelModelDataToOffFormat::bringHelperHome(QObject *helper, QThread *home)
{
    QThread *own = helper->thread();
    // Without a running thread nobody would take the blocking call below, and it would wait
    // forever.
    if (own == home || !own || !own->isRunning())
        return;
    // The run under way stops early, so that the shut-down need not wait for it; the helper
    // works as before once it is home.
    stopForShutdown();
    // moveToThread has to run on the thread the object lives in, hence the queued lambda. Blocking
    // until it is done keeps the flags below from being lowered while a run is still under way.
    QMetaObject::invokeMethod(
        helper, [helper, home] { helper->moveToThread(home); }, Qt::BlockingQueuedConnection);
    // chainStop stays raised here; clearCancel lowers it when the next chain begins.
    shutdownFlag = false;
    resumeSceneCalls();
}

void TrelModelDataToOffFormat::retranslateUi()
{
    splittingText = tr("Splitting...");
    diggingHoleText = tr("Digging Hole...");
    addingLabelText = tr("Adding Label...");
    addingBaseText = tr("Adding Base...");
    repairingText = tr("Repairing...");
}

void TrelModelDataToOffFormat::onQuitWorkThread()
{
    // A QTimer repeats unless told otherwise, so stopping it first gives one quitWorkThread for
    // each start.
    quitTimer->stop();
    // The worker's own handler has no stage count: nothing reaches the bar.
    progressHandler->updateProgress(5);
    emit quitWorkThread();
}

// ---- conversions -------------------------------------------------------------------

TrelOutcome TrelModelDataToOffFormat::TrelModelDataToOffInternal(TrelModelData *data, Mesh &mesh)
{
    if (!data) {
        // Emptied so that a caller reusing a mesh does not carry on with its former contents.
        mesh.clear();
        return trelCgalInvalidInput();
    }
    // The leading :: is needed: inside the class the plain name finds the member overloads, which
    // hide the free function.
    return ::TrelModelDataToOffInternal(*data, mesh);
}

TrelOutcome TrelModelDataToOffFormat::TrelModelDataToOffInternal(TrelModelData *data, Mesh &mesh,
                                                                 const QMatrix4x4 &matrix)
{
    if (!data) {
        mesh.clear();
        return trelCgalInvalidInput();
    }
    return ::TrelModelDataToOffInternal(*data, mesh, matrix);
}

void TrelModelDataToOffFormat::offToModelData(const Mesh &mesh, TrelModelData *data)
{
    if (data)
        ::offToModelData(mesh, *data);
}

// ---- snapshots and results ---------------------------------------------------------

QList<TrelModelDataToOffFormat::Source>
TrelModelDataToOffFormat::sourcesOf(TrelModelInstanceManager *manager,
                                    const QList<TrelModelInstance *> &instances)
{
    // The result has one source per instance, in the same order, so callers can match them by
    // index.
    QList<Source> sources;
    for (TrelModelInstance *instance : instances) {
        Source source;
        const TrelModelInstanceManager::EntryPtr entry
            = instance ? manager->getEntryByInstance(instance) : nullptr;
        TrelGetModelDataVisitor visitor;
        // The pointer may belong to a model that has since been removed, so it is followed only
        // once the manager has returned a live entry for it.
        if (entry && entry->instance)
            instance->accept(visitor);
        if (visitor.modelData()) {
            source.instance = entry->instance;
            source.mesh = snapshotOf(*visitor.modelData());
            instance->computeLocalToWorldMatrix(source.toWorld);
            source.position = instance->getPosition();
            source.attitude = instance->getAttitude();
            source.scale = instance->getScale();
            source.mirror = instance->getMirrorFlag();
            source.needRepair = instance->getNeedRepairTopoFlag();
            source.removeIntersectingFaces = instance->getrevmoveIntersectFaceFlag();
            source.labeled = instance->getBoolResultFlag();
            source.entryPath = entry->filePath;
            source.name = instance->getName();
            source.valid = true;
        }
        // Appended even when nothing was read: three models with the second one gone give valid,
        // invalid, valid.
        sources << source;
    }
    return sources;
}

QSharedPointer<TrelModelInstance>
TrelModelDataToOffFormat::standInFor(const TrelModelInstance &instance)
{
    // The repair, label and face-removal flags are not carried over; the copy has a new instance's
    // defaults for them.
    auto copy = QSharedPointer<TrelModelInstance>::create();
    copy->setPosition(instance.getPosition());
    copy->setAttitude(instance.getAttitude());
    copy->setScale(instance.getScale());
    copy->setMirrorFlag(instance.getMirrorFlag());
    copy->setName(instance.getName());
    TrelGetModelDataVisitor visitor;
    // accept is not const, hence the cast; the visitor is used only to find the mesh, which is
    // then copied.
    const_cast<TrelModelInstance &>(instance).accept(visitor);
    if (TrelModelData *mesh = visitor.modelData())
        copy->addChild(snapshotOf(*mesh));
    return copy;
}

QList<TrelModelDataToOffFormat::Source>
TrelModelDataToOffFormat::takeSources(const QList<TrelModelInstance *> &instances) const
{
    TrelModelInstanceManager *manager
        = modelInstanceManager ? modelInstanceManager : TrelModelInstanceManager::getInstance();
    // The list is captured by value because the lambda may run on another thread. The flag's
    // address lets endSceneCalls break off a wait already begun.
    TrelResult<QList<Source>> taken = trelTakeFromSceneThread<QList<Source>>(
        manager, [manager, instances] { return sourcesOf(manager, instances); }, &sceneCallsEnded);
    if (!taken.ok())
        return QList<Source>(instances.size());
    return std::move(taken.value);
}

QList<TrelModelDataToOffFormat::Source> TrelModelDataToOffFormat::takeSelectedSources() const
{
    TrelModelInstanceManager *manager
        = modelInstanceManager ? modelInstanceManager : TrelModelInstanceManager::getInstance();
    // The selection is read inside the call, on the scene's thread, together with its snapshots. A
    // failed call gives an empty list, which looks the same as an empty selection.
    TrelResult<QList<Source>> taken = trelTakeFromSceneThread<QList<Source>>(
        manager, [manager] { return sourcesOf(manager, manager->getSelectedInstance()); },
        &sceneCallsEnded);
    return taken.ok() ? std::move(taken.value) : QList<Source>();
}

QList<TrelModelInstance *> TrelModelDataToOffFormat::deliverResults(
    const QList<QSharedPointer<TrelModelData>> &meshes, const Placement &placement,
    const QList<TrelModelInstance *> &replaced,
    const std::function<void(const QList<TrelModelInstance *> &)> &beforeAnnounce)
{
    TrelMeshPreparation::Passes passes;
    TrelResult<TrelModelInfo> made;
    if (placement.inPlace) {
        // Only the names and the face-removal flag apply on this path; position, attitude, scale
        // and the label flag are not used.
        made = trelMeshResultsInPlace(meshes, placement.names, placement.removeIntersectingFaces,
                                      passes);
    } else {
        TrelMeshResultPlacement where;
        where.position = placement.position;
        where.attitude = placement.attitude;
        where.scale = placement.scale;
        where.boolResult = placement.labeled;
        where.removeIntersectingFaces = placement.removeIntersectingFaces;
        where.keepFirstHeight = placement.keepFirstHeight;
        made = trelPlaceMeshResults(meshes, placement.names, where, passes);
        // A cancelled preparation is an expected end and is not logged as an error.
        if (!made.ok() && !made.cancelled())
            qCritical().noquote() << made.message;
    }
    const bool recorded = made.ok();
    const TrelModelInfo &record = made.value;
    // Plain pointers, which do not keep the models alive; the record's items hold them.
    QList<TrelModelInstance *> created;
    for (const TrelInstanceItem &item : std::as_const(record._instanceItems))
        if (item._instance)
            created << item._instance.data();
    // Checked only now: a shut-down that comes while the result is prepared must still
    // leave the scene alone.
    if (!recorded || shutdownFlag.load())
        return {};
    // With nothing to replace, the record goes out even if it holds no instance. With models to
    // replace, an empty result emits nothing and the old models stay.
    if (replaced.isEmpty()) {
        emit BoolOperateModelFinished(record, true);
    } else if (!created.isEmpty()) {
        // The sources go only with a result that stands in for them.
        if (beforeAnnounce)
            beforeAnnounce(created);
        emit BoolOperateModelReplacing(record, replaced);
    }
    return created;
}

#include "moc_TrelModelDataToOffFormat.cpp"
