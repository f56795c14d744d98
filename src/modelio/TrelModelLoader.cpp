#include "modelio/TrelModelLoader.h"

#include "modelio/TrelLoadingError.h"
#include "modelio/TrelMeshReaders.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/FacetTri.h"
#include "scene/Singleton.h"
#include "scene/TrelConstants.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelZVisitor.h"
#include "scene/TrelSceneQueryVisitors.h"
#include "scenegraph/TrelBigBuffer.h"
#include "scenegraph/TrelGenNormalFunctor.h"
#include "scenegraph/TrelGeneratePickColorFunctor.h"
#include "scenegraph/TrelHalfEdgeBuilder.h"
#include "scenegraph/TrelParallel.h"
#include "scenegraph/TrelProgressHandler.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <limits>
#include <new>
#include <utility>

namespace {

// The handler of one operation: the caller's, or a default one made for the call.
class ProgressScope
{
public:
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

qsizetype triangleCount(const TrelModelData &mesh)
{
    const QList<unsigned int> *indices = mesh.getIndexArray();
    return indices ? indices->size() / 3 : 0;
}

// The progress of one file loaded beside others: its three stages as a share of the
// file, kept for the loading thread to sum up. Written by the file's thread only.
class FileProgress : public TrelProgressHandler
{
public:
    FileProgress()
    {
        stage = 1;
        stageCount = 3;
    }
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

// Triangles of a list as a walk of GL_TRIANGLES takes them: a trailing group of one or
// two indices is none, and a walk counts corners in an int.
qsizetype walkedTriangles(const QList<unsigned int> &indices)
{
    return std::min<qsizetype>(indices.size(), std::numeric_limits<int>::max()) / 3;
}

// The per-triangle passes run over chunks of triangles on every core; each chunk
// writes only its own part of the outputs.
constexpr qsizetype chunkTriangles = qsizetype(1) << 15;

int chunksOf(qsizetype triangles)
{
    return int((triangles + chunkTriangles - 1) / chunkTriangles);
}

// A new array of n values: its pages asked for in huge pages first, which cost far less
// to fault in than small ones.
template<typename List>
void sizeFresh(List &list, qsizetype n)
{
    list.reserve(n);
    trelAdviseHugePages(std::as_const(list).data(), size_t(n) * sizeof(typename List::value_type));
    list.resize(n);
}

template<typename Body>
void eachChunk(qsizetype triangles, Body body)
{
    TrelParallel::forEach(chunksOf(triangles), [&](int chunk) {
        const qsizetype begin = qsizetype(chunk) * chunkTriangles;
        body(chunk, begin, std::min(triangles, begin + chunkTriangles));
    });
}

} // namespace

struct TrelModelLoader::FileResult
{
    InstanceItem item;
    TrelBoundingBoxf box; // the mesh's box, kept for lowering the group
    bool cancelled = false;
    bool noTriangles = false;
};

void TrelModelLoader::Passes::setCancelled(bool cancelled)
{
    unify.cancelRequested.store(cancelled);
    topologyCancelled.store(cancelled);
}

TrelModelLoader::TrelModelLoader(QObject *parent)
    : QObject(parent)
{
    m_caption = tr("Loading");
    // Readers are tried in this order: STL, OBJ, 3MF, AMF.
    m_readers = trelCreateMeshReaders();
    for (const auto &reader : m_readers)
        reader->setCancelFlag(&m_cancelFlag);
}

TrelModelLoader::~TrelModelLoader() = default;

void TrelModelLoader::registerMetaTypes()
{
    qRegisterMetaType<TrelModelLoader::ModelInfo>("TrelModelLoader::ModelInfo");
    qRegisterMetaType<TrelModelLoader::SceneInfo>("TrelModelLoader::SceneInfo");
}

void TrelModelLoader::cancel()
{
    m_cancelFlag.store(true);
    m_passes.setCancelled(true);
}

void TrelModelLoader::reset()
{
    m_cancelFlag.store(false);
    m_passes.setCancelled(false);
}

void TrelModelLoader::retranslateText()
{
    m_caption = tr("Loading");
}

BaseImporter *TrelModelLoader::readerFor(const QString &path) const
{
    for (const auto &reader : m_readers) {
        if (reader->canRead(path))
            return reader.get();
    }
    return nullptr;
}

TrelModelLoader::WeldedArrays TrelModelLoader::weld(const QList<QVector3D> &vertices,
                                                    const QList<unsigned int> &indices,
                                                    TrelProgressHandler *progress, Passes &passes)
{
    TriangleFunctor<TrelUnifyVertFunctor> &unify = passes.unify;
    WeldedArrays welded;
    welded.vertices = QSharedPointer<QList<QVector3D>>::create();
    welded.indices = QSharedPointer<QList<unsigned int>>::create();
    if (vertices.isEmpty() || indices.isEmpty())
        return welded;
    const qsizetype corners = indices.size();
    welded.indices->reserve(corners);
    trelAdviseHugePages(welded.indices->constData(), size_t(corners) * sizeof(unsigned int));
    unify.TrelUnifyVertFunctor::vertices = welded.vertices.data();
    unify.indices = welded.indices.data();
    const auto resetPass = [&unify] { unify.reset(); };
    try {
        TrelUnifyVertFunctor::SoupOptions options;
        options.cancel = &unify.cancelRequested;
        options.threads = passes.threads;
        if (progress)
            options.progress = [progress](float done) { progress->updateProgress(done); };
        unify.weldSoup(vertices.constData(), vertices.size(), indices.constData(), corners,
                       options);
    } catch (...) {
        resetPass();
        throw;
    }
    resetPass();
    welded.vertices->squeeze();
    welded.indices->squeeze();
    return welded;
}

void TrelModelLoader::mergeVertices(TrelModelData &mesh, TrelProgressHandler *progress,
                                    Passes &passes)
{
    if (!mesh.getVertexArray() || !mesh.getIndexArray())
        return;
    WeldedArrays welded = weld(*mesh.getVertexArray(), *mesh.getIndexArray(), progress, passes);
    mesh.setVertexArray(welded.vertices);
    mesh.setIndiceArray(welded.indices);
}

void TrelModelLoader::checkTriangles(TrelModelData &mesh)
{
    auto picked = QSharedPointer<QList<QVector2D>>::create();
    const QList<unsigned int> *given = mesh.getIndexArray();
    const qsizetype triangles = given ? walkedTriangles(*given) : 0;
    const unsigned int *in = given ? given->constData() : nullptr;
    const auto degenerate = [in](qsizetype k) {
        const unsigned int *t = in + 3 * k;
        return t[0] == t[1] || t[1] == t[2] || t[0] == t[2];
    };
    const TrelParallel::PassOptions everyCore;
    const std::vector<size_t> firstOf
        = TrelParallel::Pass(everyCore, nullptr)
              .starts(
                  chunksOf(triangles),
                  [&](int chunk) {
                      const qsizetype begin = qsizetype(chunk) * chunkTriangles;
                      size_t kept = 0;
                      for (qsizetype k = begin; k < std::min(triangles, begin + chunkTriangles);
                           ++k)
                          kept += degenerate(k) ? 0 : 1;
                      return kept;
                  },
                  0.0f, 1.0f);
    const qsizetype kept = qsizetype(firstOf.back());
    sizeFresh(*picked, 3 * kept);
    mesh.setPickedFaceArray(picked);
    if (given && kept == triangles && given->size() == 3 * triangles)
        return; // nothing to drop: the list stays as it is
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    sizeFresh(*indices, 3 * kept);
    unsigned int *out = indices->data();
    eachChunk(triangles, [&](int chunk, qsizetype begin, qsizetype end) {
        unsigned int *at = out + 3 * firstOf[size_t(chunk)];
        for (qsizetype k = begin; k < end; ++k) {
            if (degenerate(k))
                continue;
            std::copy(in + 3 * k, in + 3 * k + 3, at);
            at += 3;
        }
    });
    mesh.setIndiceArray(indices);
}

void TrelModelLoader::buildNormalsAndColors(TrelModelData &mesh)
{
    const QList<unsigned int> *indices = mesh.getIndexArray();
    const QList<QVector3D> *vertices = mesh.getVertexArray();
    const qsizetype triangles = indices && vertices ? walkedTriangles(*indices) : 0;
    auto normals = QSharedPointer<QList<QVector3D>>::create();
    auto colors = QSharedPointer<QList<QVector4D>>::create();
    sizeFresh(*normals, 3 * triangles);
    sizeFresh(*colors, 3 * triangles);
    if (triangles > 0) {
        const unsigned int *corner = indices->constData();
        const QVector3D *at = vertices->constData();
        QVector3D *normal = normals->data();
        QVector4D *color = colors->data();
        eachChunk(triangles, [&](int, qsizetype begin, qsizetype end) {
            for (qsizetype k = begin; k < end; ++k) {
                const unsigned int *t = corner + 3 * k;
                const QVector3D n = trelTriangleNormal(at[t[0]], at[t[1]], at[t[2]]);
                const QVector4D c = trelPickColor(quint32(k)); // ids wrap after 2^24
                std::fill_n(normal + 3 * k, 3, n);
                std::fill_n(color + 3 * k, 3, c);
            }
        });
    }
    mesh.setNormalArray(normals);
    mesh.setColorArray(colors);
}

bool TrelModelLoader::buildTopology(TrelModelData &mesh, TrelProgressHandler *progress,
                                    Passes &passes)
{
    auto halfEdges = QSharedPointer<std::vector<HalfEdge>>::create();
    auto overlap = QSharedPointer<QMultiMap<unsigned int, unsigned int>>::create();
    bool closed = true;
    if (const QList<unsigned int> *indices = mesh.getIndexArray()) {
        TrelHalfEdgeBuilder::Options options;
        options.cancel = &passes.topologyCancelled;
        options.threads = passes.threads;
        if (progress)
            options.progress = [progress](float done) { progress->updateProgress(done); };
        closed = TrelHalfEdgeBuilder::build(*indices, *halfEdges, overlap.data(), options);
    }
    mesh.setHalfEdgeArray(halfEdges);
    mesh.setOverlapTriangle(overlap);
    // An empty mesh has no open edge, yet it is no closed model.
    return closed && triangleCount(mesh) > 0;
}

void TrelModelLoader::buildFaces(TrelModelData &mesh)
{
    const qsizetype triangles = mesh.getIndexArray() ? walkedTriangles(*mesh.getIndexArray()) : 0;
    auto faces = QSharedPointer<std::vector<FacetTri>>::create();
    sizeFresh(*faces, triangles);
    FacetTri *face = faces->data();
    eachChunk(triangles, [&](int, qsizetype begin, qsizetype end) {
        for (qsizetype k = begin; k < end; ++k)
            face[k].firstHalfEdge = quint32(3 * k);
    });
    mesh.setFaceArray(faces);
}

QString TrelModelLoader::noTrianglesMessage(const QString &path)
{
    return trelLoadingError(
        path,
        QStringLiteral("  holds no triangles once degenerate and repeated ones are dropped."));
}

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

TrelModelLoader::FileResult TrelModelLoader::loadFile(const QString &path, bool keepCoordinates,
                                                      BaseImporter *reader, Passes &passes,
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
            reader->setProgressHandler(nullptr);
            if (read.isCanceled()) {
                result.cancelled = true;
                return;
            }
            if (!read.isLoaded()) {
                item._message = read.message;
                return;
            }
            item._loaded = true;

            progress->stage = stageBase + 2;
            auto mesh = QSharedPointer<TrelModelData>::create();
            mesh->setValueUnit(read.mesh.unit);
            mesh->setVertexArray(read.mesh.vertices);
            mesh->setIndiceArray(read.mesh.indices);
            read = TrelMeshReadResult(); // the mesh holds the soup until it is welded
            bool closed = false;
            if (!prepareReadMesh(
                    *mesh, keepCoordinates, progress, [&] { progress->stage = stageBase + 3; },
                    &closed, passes)) {
                result.noTriangles = true;
                item._loaded = false;
                item._message = noTrianglesMessage(path);
                qCritical().noquote() << item._message;
                return;
            }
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
        reader->setProgressHandler(nullptr);
        item = InstanceItem();
        item._name = path;
        item._message = outcome.message;
    }
    return result;
}

bool TrelModelLoader::loadSideBySide(const QStringList &paths, bool keepCoordinates,
                                     TrelProgressHandler *progress,
                                     std::vector<FileResult> &results)
{
    const int n = int(paths.size());
    // Made here, so that this thread can pass a cancel on to the passes of every file.
    std::vector<std::unique_ptr<Passes>> passes;
    std::vector<std::unique_ptr<FileProgress>> shares;
    const int filesAtOnce = std::min(n, TrelParallel::threadCount());
    for (int i = 0; i < n; ++i) {
        passes.push_back(std::make_unique<Passes>());
        passes.back()->threads
            = std::max(1, TrelParallel::threadCount() / std::max(1, filesAtOnce));
        shares.push_back(std::make_unique<FileProgress>());
    }
    std::atomic<bool> cancelled{false};
    const auto body = [&](int i) {
        Passes &own = *passes[size_t(i)];
        FileProgress &share = *shares[size_t(i)];
        FileResult &result = results[size_t(i)];
        if (m_cancelFlag.load()) {
            cancelled = true;
            share.finish();
            return;
        }
        // Readers keep state while they read, so each file has its own.
        std::unique_ptr<BaseImporter> reader;
        try {
            reader = trelCreateMeshReaderFor(paths.at(i));
        } catch (const std::bad_alloc &) {
            result.item._name = paths.at(i);
            result.item._message = trelLoadingError(
                paths.at(i), QStringLiteral("  is too large for the memory available."));
            share.finish();
            return;
        }
        if (reader)
            reader->setCancelFlag(&m_cancelFlag);
        result = loadFile(paths.at(i), keepCoordinates, reader.get(), own, &share, 0);
        if (result.cancelled)
            cancelled = true;
        share.finish();
    };
    float reported = 0.0f;
    const float stages = float(progress->stageCount);
    const auto report = [&](int) {
        if (m_cancelFlag.load()) {
            for (const std::unique_ptr<Passes> &p : passes)
                p->setCancelled(true);
            return;
        }
        float sum = 0.0f;
        for (const std::unique_ptr<FileProgress> &share : shares)
            sum += share->done();
        const float whole = std::min(1.0f, sum / float(n));
        if (whole - reported < 0.01f || whole >= 1.0f)
            return;
        reported = whole;
        const float at = whole * stages;
        progress->stage = std::clamp(int(at) + 1, 1, progress->stageCount);
        progress->updateProgress(at - float(progress->stage - 1));
    };
    TrelParallel::forEach(n, body, report, 0, 50);
    passes.clear();
    // What the files needed only while they were read and welded.
    TrelParallel::releaseFreeMemory();
    return !cancelled.load() && !m_cancelFlag.load();
}

void TrelModelLoader::loadModels(QStringList modelNames, bool keepOriCoord)
{
    reset();
    const int n = int(modelNames.size());
    ProgressScope progress(m_progressHandler, m_caption, 3 * n);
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
    if (progress->stageCount > 0) {
        progress->stage = progress->stageCount;
        progress->updateProgress(1.0f);
    }
    if (sideBySide && m_cancelFlag.load()) {
        emit taskCanceled();
        return;
    }
    emit loadModelFinished(info, keepOriCoord);
}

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
    read = TrelMeshReadResult();
    bool closed = false;
    try {
        if (!prepareReadMesh(*mesh, false, nullptr, {}, &closed, m_passes)) {
            failNoTriangles(path, nullptr);
            throw BaseImporter::ImportFailed;
        }
    } catch (PrimitiveIndexFunctor::ProcessStatus) {
        return {};
    }
    return mesh;
}

bool TrelModelLoader::prepareReadMesh(TrelModelData &mesh, bool keepCoordinates,
                                      TrelProgressHandler *progress,
                                      const std::function<void()> &topologyStarts, bool *closed,
                                      Passes &passes)
{
    mergeVertices(mesh, progress, passes);
    checkTriangles(mesh);
    if (triangleCount(mesh) == 0)
        return false;
    if (keepCoordinates)
        mesh.genBoundBox();
    else
        mesh.correctVertexArray();
    // Half-edges before the per-corner arrays: the builder's own arrays then come and go
    // while the mesh is still small, and the peak is the finished mesh.
    if (topologyStarts)
        topologyStarts();
    *closed = buildTopology(mesh, progress, passes);
    buildNormalsAndColors(mesh);
    buildFaces(mesh);
    return true;
}

TrelOutcome TrelModelLoader::runGuarded(const std::function<void()> &work,
                                        const std::function<QString(const QString &)> &describe)
{
    TrelOutcome outcome;
    try {
        work();
        outcome.status = TrelResultStatus::Ok;
        return outcome;
    } catch (PrimitiveFunctor::ProcessStatus) {
        outcome.status = TrelResultStatus::Cancelled;
        return outcome;
    } catch (PrimitiveIndexFunctor::ProcessStatus) {
        outcome.status = TrelResultStatus::Cancelled;
        return outcome;
    } catch (const std::bad_alloc &) {
        outcome.message = describe(QStringLiteral("  is too large for the memory available."));
    } catch (const std::exception &e) {
        outcome.message = describe(QStringLiteral("  ") + QString::fromLocal8Bit(e.what()));
    }
    qCritical().noquote() << outcome.message;
    return outcome;
}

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
    WeldedArrays welded;
    try {
        welded = weld(*read.mesh.vertices, *read.mesh.indices, nullptr, m_passes);
    } catch (PrimitiveFunctor::ProcessStatus) {
        emit taskCanceled();
        return false;
    }
    mesh->setValueUnit(read.mesh.unit);
    mesh->setVertexArray(welded.vertices);
    mesh->setIndiceArray(welded.indices);
    return true;
}

QString TrelModelLoader::meshOperationName(const QStringList &names, int count, int i)
{
    if (names.isEmpty())
        return QStringLiteral("untitled");
    if (count == 1)
        return names.first();
    if (names.size() == count)
        return names.at(i);
    // Two halves per name: jaw.stl gives jaw0.stl and jaw1.stl. Meshes beyond the names
    // take the last one.
    QString name = names.at(std::min<int>(i / 2, int(names.size()) - 1));
    const int fileStart = int(name.lastIndexOf(QLatin1Char('/'))) + 1;
    const int dot = int(name.indexOf(QLatin1Char('.'), fileStart));
    if (dot >= 0)
        name.insert(dot, QString::number(i % 2));
    return name;
}

bool TrelModelLoader::prepareWithoutMerge(TrelModelData &mesh)
{
    checkTriangles(mesh);
    mesh.correctVertexArray();
    const bool closed = buildTopology(mesh, nullptr, m_passes);
    buildNormalsAndColors(mesh);
    buildFaces(mesh);
    return closed;
}

QSharedPointer<TrelModelInstance>
TrelModelLoader::wrapForMeshOperation(const QSharedPointer<TrelModelData> &mesh,
                                      bool removeIntersectingFaces, bool *closed)
{
    *closed = prepareWithoutMerge(*mesh);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setValueUnit(QString::fromLatin1(Trel::Unit::Millimeter));
    instance->setNeedRepairTopoFlag(!*closed);
    instance->setrevmoveIntersectFaceFlag(removeIntersectingFaces);
    return instance;
}

void TrelModelLoader::ModelDataForBoolOperation(QList<QSharedPointer<TrelModelData>> meshes,
                                                QStringList names, bool removeIntersectingFaces)
{
    reset();
    ModelInfo info;
    try {
        for (int i = 0; i < meshes.size(); ++i) {
            InstanceItem item;
            item._name = meshOperationName(names, int(meshes.size()), i);
            item._loaded = true;
            if (meshes.at(i))
                item._instance
                    = wrapForMeshOperation(meshes.at(i), removeIntersectingFaces, &item._closed);
            else
                item._loaded = false;
            info._instanceItems.append(item);
        }
    } catch (PrimitiveIndexFunctor::ProcessStatus) {
        emit taskCanceled();
        return;
    }
    emit BoolOperateModelFinished(info, true);
}

QList<TrelModelInstance *> TrelModelLoader::AdjustModelDataForBoolOperation(
    QList<QSharedPointer<TrelModelData>> meshes, bool removeIntersectingFaces, QVector3D position,
    QStringList names, bool boolResult, QQuaternion attitude, QVector3D scale)
{
    const QString type = TrelPrinterTypeMgr::getInstance()->getPrinterType();
    const float halfWidth = Singleton<TrelPrinterPropertyManager>::getInstance()
                                ->getFirstPrinterPropertyFromDefaultMemory(type)
                                .computeBuildArea()
                                .x()
                            / 2.0f;
    reset();
    float runningX = position.x();
    float previousHalfWidth = 0.0f;
    float runningY = position.y();
    float rowDepth = 0.0f;
    ModelInfo info;
    QList<TrelModelInstance *> placed;
    try {
        for (int i = 0; i < meshes.size(); ++i) {
            if (!meshes.at(i))
                continue;
            InstanceItem item;
            item._name = meshOperationName(names, int(meshes.size()), i);
            if (item._name.isEmpty())
                item._name = QStringLiteral("test");
            item._loaded = true;
            auto instance
                = wrapForMeshOperation(meshes.at(i), removeIntersectingFaces, &item._closed);
            instance->setBoolResultFlag(boolResult);
            instance->setName(item._name);

            const TrelBoundingBoxf box = instance->getBoundingBox();
            const float width = box.valid() ? box.xMax() - box.xMin() : 0.0f;
            const float depth = box.valid() ? box.yMax() - box.yMin() : 0.0f;
            // Each model stands 20 mm beside the previous one: both half widths apart. Past
            // the tray's half width a new row starts at its left edge, 20 mm in front of the
            // deepest model of the row before, so that it meets none of them.
            if (!placed.isEmpty())
                runningX += previousHalfWidth + width / 2.0f + 20.0f;
            if (runningX > halfWidth) {
                runningX = width / 2.0f - halfWidth + 10.0f;
                runningY -= rowDepth + 20.0f;
                rowDepth = 0.0f;
            }
            instance->setPosition(QVector3D(runningX, runningY, position.z()));
            previousHalfWidth = width / 2.0f;
            rowDepth = std::max(rowDepth, depth);
            instance->setAttitude(attitude);
            instance->setScale(scale);
            TrelFloorInstanceVistor floor;
            instance->accept(floor);

            item._instance = instance;
            info._instanceItems.append(item);
            placed.append(instance.data());
        }
    } catch (PrimitiveIndexFunctor::ProcessStatus) {
        emit taskCanceled();
        return {};
    }
    emit BoolOperateModelFinished(info, true);
    return placed;
}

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
