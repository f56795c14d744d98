/*
 * Loads mesh files into instances, one after the other or on several threads, and passes the
 * outcome on through signals. For each file loadFile reads a triangle soup, has it welded and
 * checked by the preparation, and wraps it in an instance; loadModels then gathers the results in
 * path order and emits a single signal. The sequential route shares m_readers and m_passes,
 * whereas files loaded side by side each get a reader, passes and progress of their own.
 * Cancelling works through m_cancelFlag, which the readers are given, and the passes' own cancel
 * state.
 */
#include "modelio/TrelModelLoader.h"

#include "modelio/TrelLoadingError.h"
#include "modelio/TrelMeshReaders.h"
#include "modelio/TrelMeshResults.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelZVisitor.h"
#include "scene/TrelSceneQueryVisitors.h"
#include "scenegraph/PrimitiveFunctor.h"
#include "scenegraph/TrelParallel.h"
#include "scenegraph/TrelProgressHandler.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <new>

namespace {

// The handler of one operation: the caller's, or a default one made for the call.
class ProgressScope
{
public:
    // A given handler is borrowed and must outlive the scope; its caption and stage fields are
    // overwritten. Without one, m_own holds the default, so the pointer handed out is never null.
    ProgressScope(TrelProgressHandler *given, const QString &caption, int stageCount)
    {
        if (!given) {
            m_own = std::make_unique<TrelDefaltProgressHandler>();
            given = m_own.get();
        }
        m_handler = given;
        m_handler->info = caption;
        m_handler->stageCount = stageCount;
        m_handler->stage = 1;
    }

    TrelProgressHandler *operator->() const { return m_handler; }
    TrelProgressHandler *get() const { return m_handler; }

private:
    std::unique_ptr<TrelDefaltProgressHandler> m_own;
    TrelProgressHandler *m_handler = nullptr;
};

// The progress of one file loaded beside others: its three stages as a share of the
// file, kept for the loading thread to sum up. Written by the file's thread only.
class FileProgress : public TrelProgressHandler
{
public:
    FileProgress()
    {
        // Must match the three stages loadFile steps through with a stageBase of 0.
        stage = 1;
        stageCount = 3;
    }
    // Progress never goes back: after 0.5 a report of 0.3 is ignored, and anything above 1 is
    // stored as 1. The separate load and store are enough because a single thread writes.
    void update(float fraction) override
    {
        if (fraction > m_done.load())
            m_done.store(std::min(fraction, 1.0f));
    }
    void setCloseBtnshow(bool) override {}
    void finish() { m_done.store(1.0f); }
    float done() const { return m_done.load(); }

private:
    std::atomic<float> m_done{0.0f};
};

} // namespace

// What loadFile hands back instead of touching the loader, as it may run on several threads at
// once. cancelled makes the whole load be dropped; noTriangles tells loadModels to copy the
// message into m_lastError.
struct TrelModelLoader::FileResult
{
    InstanceItem item;
    TrelBoundingBoxf box; // the mesh's box, kept for lowering the group
    bool cancelled = false;
    bool noTriangles = false;
};

TrelModelLoader::TrelModelLoader(QObject *parent)
    : QObject(parent)
{
    m_caption = tr("Loading");
    // Readers are tried in this order: STL, OBJ, 3MF, AMF.
    m_readers = trelCreateMeshReaders();
    // Every read here is welded at once, so a soup needs no index list.
    for (const auto &reader : m_readers) {
        // The readers get the address of the flag, not its value, so a later cancel() need not
        // visit them.
        reader->setCancelFlag(&m_cancelFlag);
        reader->setSoupWithoutIndices(true);
    }
}

TrelModelLoader::~TrelModelLoader() = default;

void TrelModelLoader::registerMetaTypes()
{
    trelRegisterModelInfoTypes();
}

// The flag is for the readers and m_passes for the preparation of the sequential route. Files
// loaded side by side have their own passes, which loadSideBySide cancels once it sees the flag.
void TrelModelLoader::cancel()
{
    m_cancelFlag.store(true);
    m_passes.cancel();
}

// Called at the start of an operation, so a cancel given before that start is forgotten.
void TrelModelLoader::reset()
{
    m_cancelFlag.store(false);
    m_passes.reset();
}

void TrelModelLoader::retranslateText()
{
    m_caption = tr("Loading");
}

// The reader stays owned by m_readers and is shared by successive calls, so it must not serve two
// files at once. Null means that no reader accepts the path.
BaseImporter *TrelModelLoader::readerFor(const QString &path) const
{
    for (const auto &reader : m_readers) {
        if (reader->canRead(path))
            return reader.get();
    }
    return nullptr;
}

QString TrelModelLoader::noTrianglesMessage(const QString &path)
{
    return trelLoadingError(
        path,
        QStringLiteral("  holds no triangles once degenerate and repeated ones are dropped."));
}

// Returns false in every case. item may be null when there is no record to mark and m_lastError is
// enough.
bool TrelModelLoader::failNoTriangles(const QString &path, InstanceItem *item)
{
    m_lastError = noTrianglesMessage(path);
    qCritical().noquote() << m_lastError;
    if (item) {
        item->_loaded = false;
        item->_closed = false;
        item->_message = m_lastError;
    }
    return false;
}

// Loads one file without changing the loader; errors and cancels come back in the result. Calls
// may overlap as long as each has its own reader, passes and progress, and progress must not be
// null. stageBase is the number of stages before this file: the second of several files gets 3 and
// reports stages 4, 5 and 6.
TrelModelLoader::FileResult TrelModelLoader::loadFile(const QString &path, bool keepCoordinates,
                                                      BaseImporter *reader,
                                                      TrelMeshPreparation::Passes &passes,
                                                      TrelProgressHandler *progress,
                                                      int stageBase) const
{
    FileResult result;
    InstanceItem &item = result.item;
    item._name = path;
    if (!reader) {
        item._message
            = trelLoadingError(path, QStringLiteral("  is not a model file of a known type."));
        qCritical().noquote() << item._message;
        return result;
    }
    const TrelOutcome outcome = runGuarded(
        [&] {
            progress->stage = stageBase + 1;
            reader->setProgressHandler(progress);
            TrelMeshReadResult read = reader->read(path);
            // A reader from m_readers outlives this load, while the handler may belong to a
            // ProgressScope that ends with it, so the pointer must not stay behind.
            reader->setProgressHandler(nullptr);
            if (read.isCanceled()) {
                result.cancelled = true;
                return;
            }
            if (!read.isLoaded()) {
                item._message = read.message;
                return;
            }
            // Set as soon as the file is read, so each later failure has to take it back. The
            // cancel exits need not, as the caller then drops the results.
            item._loaded = true;

            progress->stage = stageBase + 2;
            auto mesh = QSharedPointer<TrelModelData>::create();
            mesh->setValueUnit(read.mesh.unit);
            mesh->setVertexArray(read.mesh.vertices);
            mesh->setIndiceArray(read.mesh.indices);
            read = TrelMeshReadResult(); // the mesh holds the soup until it is welded
            TrelMeshPreparation::Options options;
            // Goes with setSoupWithoutIndices(true) on the reader: the index list may be left out,
            // and the preparation has to know that.
            options.soupWithoutIndices = true;
            options.placement = keepCoordinates ? TrelMeshPreparation::Placement::KeepCoordinates
                                                : TrelMeshPreparation::Placement::Recentre;
            options.progress = progress;
            options.topologyStarts = [&] { progress->stage = stageBase + 3; };
            const TrelMeshPreparation::Prepared prepared
                = TrelMeshPreparation::prepare(*mesh, options, passes);
            if (prepared.cancelled()) {
                result.cancelled = true;
                return;
            }
            if (prepared.failed()) {
                item._loaded = false;
                item._message = trelLoadingError(path, prepared.message);
                qCritical().noquote() << item._message;
                return;
            }
            if (prepared.triangles == 0) {
                result.noTriangles = true;
                item._loaded = false;
                item._message = noTrianglesMessage(path);
                qCritical().noquote() << item._message;
                return;
            }
            const bool closed = prepared.closed;
            // Only files that keep their coordinates are lowered as a group and need the box
            // later; the others are put on the tray one by one below.
            if (keepCoordinates)
                result.box = mesh->getBoundBox();

            auto instance = QSharedPointer<TrelModelInstance>::create();
            instance->addChild(mesh);
            instance->setValueUnit(mesh->getValueUnit());
            if (!keepCoordinates) {
                TrelFloorInstanceVistor floor;
                instance->accept(floor);
            }
            item._instance = instance;
            item._closed = closed;
        },
        [&path](const QString &what) { return trelLoadingError(path, what); });
    if (outcome.cancelled())
        result.cancelled = true;
    if (outcome.failed()) {
        // The work may have broken off inside read, before the handler was taken back.
        reader->setProgressHandler(nullptr);
        // The record starts afresh because _loaded may already be true from before the failure.
        item = InstanceItem();
        item._name = path;
        item._message = outcome.message;
    }
    return result;
}

// Fills results, which must already hold one entry per path, and returns false when the load was
// cancelled. The body for file i touches only entry i of passes, shares and results, so these need
// no lock.
bool TrelModelLoader::loadSideBySide(const QStringList &paths, bool keepCoordinates,
                                     TrelProgressHandler *progress,
                                     std::vector<FileResult> &results)
{
    const int n = int(paths.size());
    // Made here, so that this thread can pass a cancel on to the passes of every file.
    std::vector<std::unique_ptr<TrelMeshPreparation::Passes>> passes;
    std::vector<std::unique_ptr<FileProgress>> shares;
    const int filesAtOnce = std::min(n, TrelParallel::threadCount());
    for (int i = 0; i < n; ++i) {
        passes.push_back(std::make_unique<TrelMeshPreparation::Passes>());
        // The threads are divided among the files running at once: with 8 threads, 3 files get 2
        // each, and 12 files, of which 8 run at once, get 1 each.
        passes.back()->threads
            = std::max(1, TrelParallel::threadCount() / std::max(1, filesAtOnce));
        shares.push_back(std::make_unique<FileProgress>());
    }
    std::atomic<bool> cancelled{false};
    const auto body = [&](int i) {
        TrelMeshPreparation::Passes &own = *passes[size_t(i)];
        FileProgress &share = *shares[size_t(i)];
        FileResult &result = results[size_t(i)];
        // After a cancel, files not yet begun are skipped without being opened.
        if (m_cancelFlag.load()) {
            cancelled = true;
            share.finish();
            return;
        }
        // Readers keep state while they read, so each file has its own.
        std::unique_ptr<BaseImporter> reader;
        // Making the readers lies outside the guarded work of loadFile, so running out of memory
        // here is turned into this file's error on the spot and the other files go on.
        try {
            reader = trelCreateMeshReaderFor(paths.at(i));
        } catch (const std::bad_alloc &) {
            result.item._name = paths.at(i);
            result.item._message = trelLoadingError(
                paths.at(i), QStringLiteral("  is too large for the memory available."));
            share.finish();
            return;
        }
        if (reader) {
            reader->setCancelFlag(&m_cancelFlag);
            reader->setThreads(own.threads);
            reader->setSoupWithoutIndices(true);
        }
        result = loadFile(paths.at(i), keepCoordinates, reader.get(), own, &share, 0);
        if (result.cancelled)
            cancelled = true;
        share.finish();
    };
    float reported = 0.0f;
    const float stages = float(progress->stageCount);
    const auto report = [&](int) {
        // The passes do not watch the flag themselves, so the cancel is handed to those of every
        // file, running or not.
        if (m_cancelFlag.load()) {
            for (const std::unique_ptr<TrelMeshPreparation::Passes> &p : passes)
                p->cancel();
            return;
        }
        float sum = 0.0f;
        for (const std::unique_ptr<FileProgress> &share : shares)
            sum += share->done();
        const float whole = std::min(1.0f, sum / float(n));
        // Steps below one hundredth are not reported, and the full value is left to loadModels,
        // which reports it once the results are gathered.
        if (whole - reported < 0.01f || whole >= 1.0f)
            return;
        reported = whole;
        // Turns the share of all files into a stage and a fraction of it: 4 files have 12 stages,
        // so a sum of 1.5 gives 0.375 of the whole, or 4.5 stages, shown as stage 5 at 0.5.
        const float at = whole * stages;
        progress->stage = std::clamp(int(at) + 1, 1, progress->stageCount);
        progress->updateProgress(at - float(progress->stage - 1));
    };
    TrelParallel::forEach(n, body, report, 0, 50);
    // Freed first, so that the memory held by the passes can be given back by the next call.
    passes.clear();
    // What the files needed only while they were read and welded.
    TrelParallel::releaseFreeMemory();
    // The flag is read once more, for a cancel that came after the last file had looked at it.
    return !cancelled.load() && !m_cancelFlag.load();
}

// Ends in exactly one signal, taskCanceled or loadModelFinished. Files that failed do not stop the
// others: their records are delivered too, with _loaded false and a message.
void TrelModelLoader::loadModels(QStringList modelNames, bool keepOriCoord)
{
    reset();
    const int n = int(modelNames.size());
    ProgressScope progress(m_progressHandler, m_caption, 3 * n);
    // Given its full size here, so that the threads write into entries that never move.
    std::vector<FileResult> results(static_cast<size_t>(n));

    const bool sideBySide = n > 1 && TrelParallel::threadCount() > 1;
    if (sideBySide) {
        if (!loadSideBySide(modelNames, keepOriCoord, progress.get(), results)) {
            emit taskCanceled();
            return;
        }
        // In path order, as if loaded one after the other.
        for (const FileResult &result : results) {
            if (result.noTriangles)
                m_lastError = result.item._message;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            const QString &path = modelNames.at(i);
            results[size_t(i)]
                = loadFile(path, keepOriCoord, readerFor(path), m_passes, progress.get(), 3 * i);
            // A cancel drops the files already loaded as well.
            if (results[size_t(i)].cancelled) {
                emit taskCanceled();
                return;
            }
            if (results[size_t(i)].noTriangles)
                m_lastError = results[size_t(i)].item._message;
        }
    }

    ModelInfo info;
    TrelBoundingBoxf unionBox;
    // The box spans all loaded models: with heights 5 to 10 and 8 to 12, the visitor gets 5 to 12
    // for both, so the files keep their position to each other.
    for (const FileResult &result : results) {
        if (keepOriCoord && result.item._instance && result.box.valid())
            unionBox.expandBy(result.box);
        info._instanceItems.append(result.item);
    }
    if (keepOriCoord) {
        TrelModelZVisitor lower;
        lower.boundingBox = unionBox;
        for (const InstanceItem &item : info._instanceItems) {
            if (item._instance)
                item._instance->accept(lower);
        }
    }
    // Without any paths stageCount is 0 and there is no stage to complete.
    if (progress->stageCount > 0) {
        progress->stage = progress->stageCount;
        progress->updateProgress(1.0f);
    }
    // Catches a cancel that arrived after loadSideBySide had returned.
    if (sideBySide && m_cancelFlag.load()) {
        emit taskCanceled();
        return;
    }
    emit loadModelFinished(info, keepOriCoord);
}

// Returns null when no reader accepts the path or the preparation is cancelled. A read that fails
// or is cancelled, a failed preparation and a mesh without triangles throw instead, with the
// reason in m_lastError. Callers have to handle both.
QSharedPointer<TrelModelData> TrelModelLoader::GetModelFromFile(const QString &path)
{
    reset();
    BaseImporter *reader = readerFor(path);
    if (!reader)
        return {};
    reader->setProgressHandler(nullptr);
    TrelMeshReadResult read = reader->read(path);
    if (!read.isLoaded()) {
        m_lastError = read.message;
        throw read.isCanceled() ? BaseImporter::ImportCanceled : BaseImporter::ImportFailed;
    }
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setValueUnit(read.mesh.unit);
    mesh->setVertexArray(read.mesh.vertices);
    mesh->setIndiceArray(read.mesh.indices);
    // Lets go of the arrays here, so that this function does not hold on to the soup while the
    // mesh is welded.
    read = TrelMeshReadResult();
    TrelMeshPreparation::Options options;
    options.soupWithoutIndices = true;
    const TrelMeshPreparation::Prepared prepared
        = TrelMeshPreparation::prepare(*mesh, options, m_passes);
    if (prepared.cancelled())
        return {};
    if (prepared.failed()) {
        m_lastError = trelLoadingError(path, prepared.message);
        qCritical().noquote() << m_lastError;
        throw BaseImporter::ImportFailed;
    }
    if (prepared.triangles == 0) {
        failNoTriangles(path, nullptr);
        throw BaseImporter::ImportFailed;
    }
    return mesh;
}

// Runs work through the guard and returns its outcome. Only a failure has its text reworded by
// describe, which adds the file, and logged; a cancel passes through unchanged.
TrelOutcome TrelModelLoader::runGuarded(const std::function<void()> &work,
                                        const std::function<QString(const QString &)> &describe)
{
    TrelOutcome outcome = TrelMeshPreparation::guarded(work);
    if (outcome.failed()) {
        outcome.message = describe(outcome.message);
        qCritical().noquote() << outcome.message;
    }
    return outcome;
}

// Reads and welds only, without the full preparation, so an empty result is not reported as an
// error. mesh is written after the weld has succeeded and is otherwise left as it was. An unknown
// file type or a null mesh returns false without setting m_lastError.
bool TrelModelLoader::loadOneModel(QString &path, TrelModelData *mesh)
{
    reset();
    BaseImporter *reader = readerFor(path);
    if (!reader || !mesh)
        return false;
    reader->setProgressHandler(nullptr);
    TrelMeshReadResult read = reader->read(path);
    if (!read.isLoaded()) {
        m_lastError = read.message;
        return false;
    }
    TrelMeshPreparation::Welded welded;
    try {
        welded = TrelMeshPreparation::weld(*read.mesh.vertices, read.mesh.indices.data(), nullptr,
                                           m_passes);
    } catch (PrimitiveFunctor::ProcessStatus) {
        // Here a cancelled weld arrives as a thrown status, not as an outcome.
        emit taskCanceled();
        return false;
    }
    mesh->setValueUnit(read.mesh.unit);
    mesh->setVertexArray(welded.vertices);
    mesh->setIndiceArray(welded.indices);
    return true;
}

// i must be below count. One mesh takes the first name, and equal numbers of names and meshes pair
// up by index. Otherwise names are shared out in twos: 3 meshes with the names a and b become "a
// part 1", "a part 2" and "b part 1".
QString TrelModelLoader::meshOperationName(const QStringList &names, int count, int i)
{
    if (names.isEmpty())
        return QStringLiteral("untitled");
    if (count == 1)
        return names.first();
    if (names.size() == count)
        return names.at(i);
    // Two parts per name: jaw.stl gives "jaw part 1.stl" and "jaw part 2.stl", names that
    // the model list shows as parts of jaw (a digit run into the name read as another
    // model: arch_s2 gave arch_s20). Meshes beyond the names take the last one.
    QString name = names.at(std::min<int>(i / 2, int(names.size()) - 1));
    const int fileStart = int(name.lastIndexOf(QLatin1Char('/'))) + 1;
    int dot = int(name.lastIndexOf(QLatin1Char('.')));
    // A dot counts as the start of an extension only after the first character of the file name.
    // In /a.b/jaw the dot is at 2 and the file name starts at 5, so the suffix goes to the end;
    // the same holds for .jaw and for a name without a dot.
    if (dot <= fileStart)
        dot = int(name.size());
    name.insert(dot, QStringLiteral(" part %1").arg(i % 2 + 1));
    return name;
}

void TrelModelLoader::ModelDataForBoolOperation(QList<QSharedPointer<TrelModelData>> meshes,
                                                QStringList names, bool removeIntersectingFaces)
{
    reset();
    const TrelResult<ModelInfo> made
        = trelMeshResultsInPlace(meshes, names, removeIntersectingFaces, m_passes);
    // The only outcome besides success: a mesh that cannot be prepared is marked in its own
    // record, which the signal still delivers.
    if (made.cancelled()) {
        emit taskCanceled();
        return;
    }
    emit BoolOperateModelFinished(made.value, true);
}

QList<TrelModelInstance *> TrelModelLoader::AdjustModelDataForBoolOperation(
    QList<QSharedPointer<TrelModelData>> meshes, bool removeIntersectingFaces, QVector3D position,
    QStringList names, bool boolResult, QQuaternion attitude, QVector3D scale)
{
    reset();
    // keepFirstHeight stays false, so every model is stood on the tray, the first included.
    TrelMeshResultPlacement placement;
    placement.position = position;
    placement.attitude = attitude;
    placement.scale = scale;
    placement.boolResult = boolResult;
    placement.removeIntersectingFaces = removeIntersectingFaces;
    const TrelResult<ModelInfo> placed = trelPlaceMeshResults(meshes, names, placement, m_passes);
    if (placed.cancelled()) {
        emit taskCanceled();
        return {};
    }
    if (!placed.ok()) {
        m_lastError = placed.message;
        qCritical().noquote() << m_lastError;
        return {};
    }
    // These plain pointers do not keep the instances alive; the shared pointers in the emitted
    // records do. None is null, as only placed meshes get a record.
    QList<TrelModelInstance *> instances;
    for (const InstanceItem &item : placed.value._instanceItems)
        instances.append(item._instance.data());
    // Emitted before the return, so directly connected slots run before the caller has the list.
    emit BoolOperateModelFinished(placed.value, true);
    return instances;
}

// Sends an existing instance down the same path as a loaded file. Nothing is read or prepared, so
// the record is simply marked closed and loaded, and a pending cancel is left as it is.
void TrelModelLoader::LoadInstance(QSharedPointer<TrelModelInstance> instance)
{
    InstanceItem item;
    item._instance = instance;
    item._name = QStringLiteral("untitled");
    item._closed = true;
    item._loaded = true;
    ModelInfo info;
    info._instanceItems.append(item);
    emit loadModelFinished(info, false);
}

#include "moc_TrelModelLoader.cpp"
