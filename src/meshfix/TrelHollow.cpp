/*
 * Turns a model of the scene into a hollow shell: what the work needs is copied on the scene's
 * thread, hollowModel runs on the calling thread, and the shell goes back into the scene as a new
 * instance. The instance requests mark their start with startRequest, take a Source, pass it to
 * hollowOne and let placeResult announce the new model. Signals then ask for the removal of the
 * source model and hand the shell to the next step. The requests share m_cancel and m_requested,
 * so a caller announces a request with hollowRequested before queuing it, and a cancel that comes
 * after that still counts.
 */
#include "meshfix/TrelHollow.h"

#include "meshfix/Hollowing.h"
#include "meshfix/TrelHollowJob.h"
#include "meshfix/TrelMeshfixLog.h"
#include "meshlib/TrelSoupRepair.h"
#include "meshlib/TriangleMesh.h"
#include "modelio/TrelMeshResults.h"

#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelSceneHandOff.h"
#include "scenegraph/TrelProgressHandler.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSharedPointer>

#include <exception>
#include <memory>
#include <new>

// What the worker needs of one model, copied on the scene's thread.
struct trelHollow::Source
{
    QSharedPointer<TrelModelInstance> instance; // keeps the source alive for its identity
    // Its thickness is 0 when taken; hollowOne sets the real one on its own copy.
    TrelHollowRequest request;
    QVector3D position;
    QQuaternion attitude;
    QVector3D scale{1, 1, 1};
    QString name;
    // Stays false when the instance is unknown to the manager or has no mesh, and for the bare
    // sources of a multiple selection, of which only the count is read.
    bool valid = false;
};

// Each step's time in milliseconds, for finding where a request spends it (debug level).
Q_LOGGING_CATEGORY(lcHollow, "trel.hollow", QtInfoMsg)

namespace {

// The bar's stages are eighths; the job's own reports arrive as eighths too.
class EighthsProgress
{
public:
    EighthsProgress()
        : m_handler(std::make_unique<TrelDefaltProgressHandler>())
    {
        m_handler->info = QCoreApplication::translate("trelHollow", "Hollowing model");
        m_handler->stage = 1;
        m_handler->stageCount = 8;
        // The bar's cancel reaches the worker's cancel, which every step of the job obeys.
        m_handler->setCloseBtnshow(true);
    }
    // Takes 0 to 8: a report of 2 sets the bar to 0.25, and 8 fills it.
    void report(int eighths) { m_handler->update(float(eighths) / 8.0f); }
    TrelProgressHandler *handler() const { return m_handler.get(); }

private:
    std::unique_ptr<TrelDefaltProgressHandler> m_handler;
};

// The text is looked up before a caller fills in its %1, so a translation has to keep that marker.
QString errorText(const char *text)
{
    return QCoreApplication::translate("trelHollow", text);
}

} // namespace

trelHollow::trelHollow(QObject *parent)
    : QObject(parent)
{
    // Queued connections can carry only types the meta-object system knows, so they are registered
    // before a signal of this object can be emitted.
    registerMetaTypes();
}

trelHollow::~trelHollow() = default;

trelHollow *trelHollow::getInstance()
{
    // Built at the first call, in a way that is safe between threads, and kept until the program
    // ends. As a QObject it belongs to the thread of that first caller unless it is moved.
    static trelHollow worker;
    return &worker;
}

void trelHollow::registerMetaTypes()
{
    trelRegisterModelInfoTypes();
    qRegisterMetaType<TrelModelInstance *>("TrelModelInstance*");
    qRegisterMetaType<QList<TrelModelInstance *>>("QList<TrelModelInstance*>");
    qRegisterMetaType<QList<bool>>("QList<bool>");
    qRegisterMetaType<QList<QVector3D>>("QList<QVector3D>");
}

TrelModelInstanceManager *trelHollow::manager() const
{
    return m_manager ? m_manager : TrelModelInstanceManager::getInstance();
}

trelHollow::Source trelHollow::takeInstance(TrelModelInstance *ins, bool nameFromEntry) const
{
    // Called on the manager's thread.
    Source source;
    // The instance may have left the scene since the request was made, so the pointer is only
    // looked up here and is not dereferenced until the manager has confirmed it.
    const TrelModelInstanceManager::EntryPtr entry = manager()->getEntryByInstance(ins);
    if (!entry || !entry->instance)
        return source;
    TrelGetModelDataVisitor visitor;
    ins->accept(visitor);
    if (!visitor.modelData())
        return source;
    QMatrix4x4 toWorld;
    ins->computeLocalToWorldMatrix(toWorld);
    source.instance = entry->instance;
    source.request = makeHollowRequest(*visitor.modelData(), toWorld, toWorld.inverted(), 0);
    source.position = ins->getPosition();
    source.attitude = ins->getAttitude();
    source.scale = ins->getScale();
    source.name = nameFromEntry ? entry->filePath : ins->getName();
    // Set last, so that each early return above hands back an invalid source.
    source.valid = true;
    return source;
}

void trelHollow::cancel()
{
    // Only raises the flag: the running job ends when it next polls it, so work may still go on
    // after this returns. The flag stays up until a later request lowers it.
    m_cancel.store(true);
}

void trelHollow::hollowRequested()
{
    // The flag is lowered before the request is marked. The other way round, a worker could start
    // between the two stores, and a cancel sent just then would be wiped out.
    m_cancel.store(false);
    m_requested.store(true);
}

// The exchange uses up the mark, so one hollowRequested covers one start. After hollowRequested,
// cancel, start, the flag is still up and the request ends cancelled; after cancel, start with no
// mark, the flag is lowered and the request runs.
void trelHollow::startRequest()
{
    // A cancel left from before this request is forgotten: when it was asked for, or here
    // for a caller that did not say so. One that came later counts.
    if (!m_requested.exchange(false))
        m_cancel.store(false);
}

// The selection and the meshes are read in one go on the scene's thread, so they belong to the
// same state of the scene. The cancel flag goes along so that the wait for that thread can end
// early.
TrelResult<QList<trelHollow::Source>> trelHollow::takeSelection() const
{
    TrelModelInstanceManager *scene = manager();
    return trelTakeFromSceneThread<QList<Source>>(
        scene,
        [this, scene] {
            QList<Source> sources;
            const QList<TrelModelInstance *> selected = scene->getSelectedInstance();
            // Two or more are refused without copying a mesh.
            if (selected.size() > 1) {
                for (TrelModelInstance *ins : selected) {
                    Source source;
                    source.instance = scene->getEntryByInstance(ins)->instance;
                    sources << source;
                }
                return sources;
            }
            for (TrelModelInstance *ins : selected)
                sources << takeInstance(ins, true);
            return sources;
        },
        &m_cancel);
}

// A take that failed comes back as an invalid source; hollowOne then reads m_cancel to tell a
// cancel from a model that is gone.
trelHollow::Source trelHollow::takeOne(TrelModelInstance *ins, bool nameFromEntry) const
{
    const TrelResult<Source> taken = trelTakeFromSceneThread<Source>(
        manager(), [this, ins, nameFromEntry] { return takeInstance(ins, nameFromEntry); },
        &m_cancel);
    return taken.ok() ? taken.value : Source();
}

trelHollow::Outcome trelHollow::hollowOne(const Source &source, double thickness,
                                          TrelProgressHandler *handler, bool repair)
{
    auto report = [handler](int eighths) { handler->update(float(eighths) / 8.0f); };
    // A cancel while the model was being taken is no failure.
    if (!source.valid && m_cancel.load())
        return Outcome::cancellation();
    if (!source.valid)
        return Outcome::failure(errorText("The model is no longer in the scene."));
    // Exceptions become failure outcomes here, so the callers still reach the signals that end
    // their request.
    try {
        QElapsedTimer clock;
        clock.start();
        // The source is shared and constant, so the thickness is written to a copy.
        TrelHollowRequest request = source.request;
        request.thickness = thickness;
        const TrelHollowResult result = hollowModel(request, report, &m_cancel);
        // The restart returns the time of the step just done and begins the next one. With debug
        // output off its argument is not evaluated, which matters to nothing but these log lines.
        qCDebug(lcHollow) << "job" << clock.restart() << "ms";
        if (result.cancelled())
            return Outcome::cancellation();
        if (!result.ok())
            return Outcome::failure(result.message);
        // A shell that the repair leaves closed may have its intersecting faces removed.
        bool closed = false;
        if (repair) {
            TrelSoupRepairOptions options;
            options.cancel = &m_cancel;
            // The placement prepares the shell whatever the repair leaves.
            options.preparedNext = true;
            // Repairs the shell in place: the same mesh is placed below. A failed repair is only
            // logged, and the shell is then placed with closed left false.
            const TrelSoupRepairResult repaired = trelRepairSoup(*result.value, options);
            qCDebug(lcHollow) << "soup repair" << clock.restart() << "ms";
            if (repaired.cancelled())
                return Outcome::cancellation();
            if (!repaired.ok())
                qWarning().noquote() << "trelHollow: the shell's repair:" << repaired.message;
            closed = repaired.ok() && repaired.closed;
        }
        // The last moment a cancel leaves the scene as it was.
        if (trelCancelRequested(&m_cancel))
            return Outcome::cancellation();
        const TrelResult<QList<TrelModelInstance *>> placed = placeResult(
            result.value, closed, source.position, source.name, source.attitude, source.scale);
        qCDebug(lcHollow) << "preparation" << clock.restart() << "ms";
        // The caller reports the last eighth after its own signals.
        report(7);
        // An empty list counts as failure, so a successful outcome holds at least one instance and
        // unionHollow can take the first without a check.
        if (placed.value.isEmpty())
            return Outcome::failure(placed.message.isEmpty()
                                        ? errorText("The hollowed model could not be loaded.")
                                        : placed.message);
        return Outcome::success(placed.value);
    } catch (const std::bad_alloc &) {
        // Caught ahead of std::exception, its base class, which would otherwise take it and lose
        // the clearer message.
        return Outcome::failure(errorText("Not enough memory to hollow this model."));
    } catch (const std::exception &e) {
        return Outcome::failure(
            errorText("Hollowing failed: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return Outcome::failure(errorText("Hollowing failed."));
    }
}

// Also used by openvbd_Boolen. The new model is announced before this returns, hence before a
// caller asks for the source's removal.
TrelResult<QList<TrelModelInstance *>>
trelHollow::placeResult(const QSharedPointer<TrelModelData> &mesh, bool removeIntersectingFaces,
                        const QVector3D &position, const QString &name, const QQuaternion &attitude,
                        const QVector3D &scale)
{
    TrelMeshResultPlacement placement;
    placement.position = position;
    placement.attitude = attitude;
    placement.scale = scale;
    placement.removeIntersectingFaces = removeIntersectingFaces;
    // Nothing cancels the preparation of a shell once it is made.
    TrelMeshPreparation::Passes passes;
    const TrelResult<TrelModelInfo> placed
        = trelPlaceMeshResults({mesh}, {name}, placement, passes);
    if (!placed.ok()) {
        qWarning().noquote() << "trelHollow:" << placed.message;
        return TrelResult<QList<TrelModelInstance *>>::failure(placed.message);
    }
    // Plain pointers, which keep no instance alive.
    QList<TrelModelInstance *> created;
    for (const TrelInstanceItem &item : placed.value._instanceItems)
        created << item._instance.data();
    emit BoolOperateModelFinished(placed.value, true);
    return TrelResult<QList<TrelModelInstance *>>::success(created);
}

// Each path through here emits sig_hollowFinished once, also when the take was cancelled or
// several models were selected. The source's removal is asked for only after its shell is in the
// scene.
void trelHollow::start_hollow(double thickness, bool keepbottom)
{
    startRequest();
    QElapsedTimer clock;
    clock.start();
    const TrelResult<QList<Source>> taken = takeSelection();
    qCDebug(lcHollow) << "snapshot" << clock.elapsed() << "ms";
    if (!taken.ok()) {
        // Cancelled while waiting for the scene (as at shutdown): the request ends unserved.
        emit sig_hollowFinished();
        return;
    }
    const QList<Source> &sources = taken.value;
    if (sources.size() > 1) {
        emit sig_hollowFailed();
        emit sig_hollowFinished();
        return;
    }
    QList<TrelModelInstance *> processed;
    QList<TrelModelInstance *> created;
    // Starts as a success, so an empty selection is no error: the signals below then carry empty
    // lists.
    Outcome outcome = Outcome::success({});
    {
        // The inner block ends the bar's life before the removal and split signals are emitted.
        EighthsProgress progress;
        if (sources.size() == 1) {
            outcome = hollowOne(sources.first(), thickness, progress.handler(), true);
            created = outcome.value;
            if (outcome.ok())
                processed << sources.first().instance.data();
        }
        if (outcome.failed())
            emit sig_hollowError(outcome.message);
        emit sig_hollowFinished();
        progress.report(8);
    }
    // A refused model stays where it is, and so does one whose hollow was cancelled.
    if (!outcome.ok())
        return;
    emit sig_DeleteSelectInstances(processed);
    if (!keepbottom) {
        qCDebug(lcTrelMeshfix) << "returnInstances:" << created.size();
        emit sig_Splite(created, float(thickness));
    }
}

// First link of a chain steered by checklist: entry 1 leads to sig_unionDighole, otherwise entry 2
// to sig_unionSplite. With {true, true, true} the holes come first and the list travels along;
// with {true, false, true} the split follows directly. value() gives false past the end, so a
// short list simply ends the chain. When a next link follows, sig_hollowFinished is not emitted
// here.
void trelHollow::unionHollow(TrelModelInstance *ins, QList<bool> checklist, float thickness,
                             float diam, QList<QVector3D> list)
{
    startRequest();
    const Source source = takeOne(ins, false);
    Outcome outcome;
    {
        EighthsProgress progress;
        outcome = hollowOne(source, double(thickness), progress.handler());
        progress.report(8);
    }
    if (!outcome.ok()) {
        // The chain ends here; the model is left as it was.
        if (outcome.failed())
            emit sig_hollowError(outcome.message);
        emit sig_hollowFinished();
        return;
    }
    emit sig_DeleteSelectInstances({source.instance.data()});
    TrelModelInstance *next = outcome.value.first();
    if (checklist.value(1))
        emit sig_unionDighole(next, checklist, thickness, diam, list);
    else if (checklist.value(2))
        emit sig_unionSplite(next, checklist, thickness, diam, list);
    else
        emit sig_hollowFinished();
}

// The end is signalled whatever the outcome, but the source's removal is asked for only on
// success, so a failed or cancelled hollow leaves it in place.
void trelHollow::hollowIns(TrelModelInstance *ins, double thickness)
{
    startRequest();
    const Source source = takeOne(ins, true);
    Outcome outcome;
    {
        EighthsProgress progress;
        outcome = hollowOne(source, thickness, progress.handler());
        if (outcome.failed())
            emit sig_hollowError(outcome.message);
        emit sig_hollowFinished();
        progress.report(8);
    }
    if (outcome.ok())
        emit sig_DeleteSelectInstances({source.instance.data()});
}

// Works on the caller's mesh and matrices directly, without the scene, the request flags or
// signals; a failure shows only in the debug log.
void trelHollow::hollowIns(TrelModelData *mesh, const QMatrix4x4 &toWorld,
                           const QMatrix4x4 &toLocal, double thickness)
{
    if (!mesh)
        return;
    TrelDefaltProgressHandler handler;
    handler.info = QCoreApplication::translate("trelHollow", "Hollowing model");
    handler.stage = 1;
    handler.stageCount = 5;
    // The result is not kept: nothing asks for it.
    const TrelHollowResult result
        = hollowModel(makeHollowRequest(*mesh, toWorld, toLocal, thickness),
                      [&handler](int step) { handler.update(float(step) / 5.0f); });
    if (!result.ok())
        qCDebug(lcTrelMeshfix) << "hollowIns:" << result.message;
}

// Combines a and b by op and places the result under the name and position of ins, which itself
// stays in the scene. A failed placement or a standard exception is reported through
// sig_hollowError, and the finish signal follows in both cases.
void trelHollow::openvbd_Boolen(TrelModelInstance *ins, TrelModelData *a, TrelModelData *b, int op)
{
    if (!ins || !a || !b)
        return;
    struct Placement
    {
        QString name;
        QVector3D position;
    };
    startRequest();
    TrelModelInstanceManager *scene = manager();
    const TrelResult<Placement> taken = trelTakeFromSceneThread<Placement>(
        scene,
        [scene, ins] {
            Placement placement;
            if (const auto entry = scene->getEntryByInstance(ins))
                placement.name = entry->filePath;
            placement.position = ins->getPosition();
            return placement;
        },
        &m_cancel);
    if (!taken.ok()) {
        emit sig_hollowFinished();
        return;
    }
    const QString &name = taken.value.name;
    const QVector3D &position = taken.value.position;
    EighthsProgress progress;
    try {
        const QMatrix4x4 identity;
        // Both meshes go in and come out with the identity matrix, so they must already share one
        // coordinate frame.
        Slic3r::TriangleMesh meshA(*a, identity);
        Slic3r::TriangleMesh meshB(*b, identity);
        progress.report(2);
        Slic3r::TriangleMesh combined;
        Slic3r::sla::boolen_mesh(combined, meshA, meshB, op);
        progress.report(4);
        auto target = QSharedPointer<TrelModelData>::create();
        combined.WriteStlDataToTrelModelData(*target, identity);
        progress.report(5);
        // The quaternion's scalar part comes first, so this is no rotation; with unit scale, only
        // the position of ins is applied to the result.
        const auto placed = placeResult(target, false, position, name, QQuaternion(1, 0, 0, 0),
                                        QVector3D(1, 1, 1));
        if (!placed.ok())
            emit sig_hollowError(placed.message);
        progress.report(7);
    } catch (const std::exception &e) {
        emit sig_hollowError(
            errorText("Hollowing failed: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    emit sig_hollowFinished();
    progress.report(8);
}

#include "moc_TrelHollow.cpp"
