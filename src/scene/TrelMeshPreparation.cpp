#include "scene/TrelMeshPreparation.h"

#include "scene/FacetTri.h"
#include "scene/TrelModelData.h"
#include "scenegraph/PrimitiveFunctor.h"
#include "scenegraph/TrelBigBuffer.h"
#include "scenegraph/TrelFreshList.h"
#include "scenegraph/TrelGenNormalFunctor.h"
#include "scenegraph/TrelGeneratePickColorFunctor.h"
#include "scenegraph/TrelHalfEdgeBuilder.h"
#include "scenegraph/TrelParallel.h"
#include "scenegraph/TrelProgressHandler.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <utility>

namespace TrelMeshPreparation {

namespace {

// Triangles of a list as a walk of GL_TRIANGLES takes them: a trailing group of one or
// two indices is none, and a walk counts corners in an int.
qsizetype walkedTriangles(const QList<unsigned int> &indices)
{
    return std::min<qsizetype>(indices.size(), std::numeric_limits<int>::max()) / 3;
}

qsizetype triangleCount(const TrelModelData &mesh)
{
    const QList<unsigned int> *indices = mesh.getIndexArray();
    return indices ? walkedTriangles(*indices) : 0;
}

constexpr qsizetype chunkTriangles = qsizetype(1) << 15;

int chunksOf(qsizetype triangles)
{
    return int((triangles + chunkTriangles - 1) / chunkTriangles);
}

// A new array of n values: its pages asked for in huge pages first, which cost far less
// to fault in than small ones.
void sizeFresh(std::vector<FacetTri> &list, qsizetype n)
{
    list.reserve(size_t(n));
    trelAdviseHugePages(list.data(), size_t(n) * sizeof(FacetTri));
    list.resize(size_t(n));
}

// The same for a list that the pass then writes in full on every core: left unwritten,
// its pages touched side by side, so that the kernel clears them on every core rather
// than on this one or one huge page at a time.
template<typename T>
void sizeFresh(QList<T> &list, qsizetype n)
{
    list = trelFreshListTouched<T>(n);
}

template<typename Body>
void eachChunk(qsizetype triangles, Body body)
{
    TrelParallel::forEach(chunksOf(triangles), [&](int chunk) {
        const qsizetype begin = qsizetype(chunk) * chunkTriangles;
        body(chunk, begin, std::min(triangles, begin + chunkTriangles));
    });
}

// The triangles the per-corner passes may read: none without vertices, so that no pass
// reads past an empty vertex list.
qsizetype readableTriangles(const TrelModelData &mesh)
{
    const QList<QVector3D> *vertices = mesh.getVertexArray();
    return vertices && !vertices->isEmpty() ? triangleCount(mesh) : 0;
}

std::function<void(float)> progressOf(TrelProgressHandler *progress)
{
    if (!progress)
        return {};
    return [progress](float done) { progress->updateProgress(done); };
}

} // namespace

Welded weld(const QList<QVector3D> &vertices, const QList<unsigned int> *indices,
            TrelProgressHandler *progress, Passes &passes)
{
    Welded welded;
    welded.vertices = QSharedPointer<QList<QVector3D>>::create();
    welded.indices = QSharedPointer<QList<unsigned int>>::create();
    const qsizetype corners = indices ? indices->size() : vertices.size();
    if (vertices.isEmpty() || corners == 0)
        return welded;
    TriangleFunctor<TrelUnifyVertFunctor> &unify = passes.unify;
    welded.indices->reserve(corners);
    trelAdviseHugePages(welded.indices->constData(), size_t(corners) * sizeof(unsigned int));
    unify.TrelUnifyVertFunctor::vertices = welded.vertices.data();
    unify.indices = welded.indices.data();
    try {
        TrelUnifyVertFunctor::SoupOptions options;
        options.cancel = passes.cancelFlag();
        options.threads = passes.threads;
        options.progress = progressOf(progress);
        unify.weldSoup(vertices.constData(), vertices.size(),
                       indices ? indices->constData() : nullptr, corners, options);
    } catch (...) {
        unify.reset();
        throw;
    }
    unify.reset();
    // A list is copied to give back its unused room only when that room is worth a copy:
    // the few triangles and points a weld drops would cost a copy of the whole list, each
    // page of it a fresh one.
    const auto giveBackRoom = [](auto &list) {
        if (list.capacity() - list.size() > list.size() / 16)
            list.squeeze();
    };
    giveBackRoom(*welded.vertices);
    giveBackRoom(*welded.indices);
    return welded;
}

Welded weld(const QList<QVector3D> &vertices, const QList<unsigned int> &indices,
            TrelProgressHandler *progress, Passes &passes)
{
    return weld(vertices, &indices, progress, passes);
}

namespace {

void weldMesh(TrelModelData &mesh, bool soupWithoutIndices, TrelProgressHandler *progress,
              Passes &passes)
{
    const QList<unsigned int> *indices = mesh.getIndexArray();
    if (!mesh.getVertexArray() || (!indices && !soupWithoutIndices))
        return;
    Welded welded = weld(*mesh.getVertexArray(), indices, progress, passes);
    mesh.setVertexArray(welded.vertices);
    mesh.setIndiceArray(welded.indices);
}

} // namespace

void weld(TrelModelData &mesh, TrelProgressHandler *progress, Passes &passes)
{
    weldMesh(mesh, false, progress, passes);
}

void dropDegenerate(TrelModelData &mesh)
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
    // Nothing picked: (0, 0) is all zero bits, and the pages of the zeros stay unwritten
    // until a triangle is picked (drawing only reads them), neither cleared nor held.
    *picked = trelFreshList<QVector2D>(3 * kept);
    trelZeroLazily(picked->data(), size_t(3 * kept) * sizeof(QVector2D));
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

namespace {

// The passes' bodies, each filling a given array anew (emptied first, so that nothing of
// what it held before survives): the fresh arrays of the passes and the mesh's own arrays
// of the in-place rebuild take the same road.
bool fillTopology(const TrelModelData &mesh, std::vector<HalfEdge> &halfEdges,
                  QMultiMap<unsigned int, unsigned int> *overlap, TrelProgressHandler *progress,
                  Passes &passes)
{
    if (overlap)
        overlap->clear(); // the builder adds to the map
    const QList<unsigned int> *indices = mesh.getIndexArray();
    if (!indices) {
        halfEdges.clear();
        return true;
    }
    TrelHalfEdgeBuilder::Options options;
    options.cancel = passes.cancelFlag();
    options.threads = passes.threads;
    options.progress = progressOf(progress);
    return TrelHalfEdgeBuilder::build(*indices, halfEdges, overlap, options);
}

enum class KeepStorage { No, Yes };

// KeepStorage::Yes: the list already holds one value per corner in storage of its own,
// each of which the pass writes.
void fillNormals(const TrelModelData &mesh, QList<QVector3D> &list,
                 KeepStorage keep = KeepStorage::No)
{
    const qsizetype triangles = readableTriangles(mesh);
    if (keep == KeepStorage::No) {
        list.clear();
        sizeFresh(list, 3 * triangles);
    }
    if (triangles == 0)
        return;
    const unsigned int *corner = mesh.getIndexArray()->constData();
    const QList<QVector3D> &vertices = *mesh.getVertexArray();
    const QVector3D *at = vertices.constData();
    const auto vertexCount = unsigned(vertices.size());
    QVector3D *normal = list.data();
    eachChunk(triangles, [&](int, qsizetype begin, qsizetype end) {
        for (qsizetype k = begin; k < end; ++k) {
            const unsigned int *t = corner + 3 * k;
            // A corner past the vertices reads nothing and gets the zero normal.
            if (t[0] >= vertexCount || t[1] >= vertexCount || t[2] >= vertexCount)
                std::fill_n(normal + 3 * k, 3, QVector3D(0, 0, 0));
            else
                std::fill_n(normal + 3 * k, 3, trelTriangleNormal(at[t[0]], at[t[1]], at[t[2]]));
        }
    });
}

// The pick colours of every mesh: the same for all of them, so each mesh's list is the start
// of one table that they share (a list written to is copied first, as any shared list is).
// A mesh's own list was tens of megabytes of fresh pages per model, each cleared by the
// kernel before the fill wrote it. Written up to its size; beyond, its room holds no list's
// values, so the table grows there in place while lists share its start.
struct PickColorTable
{
    std::mutex lock;
    QArrayDataPointer<QVector4D> colors;

    static PickColorTable &instance()
    {
        // Never destroyed: meshes may outlive the statics.
        static PickColorTable *const table = new PickColorTable;
        return *table;
    }
};

QList<QVector4D> sharedPickColors(qsizetype triangles)
{
    const qsizetype corners = 3 * triangles;
    if (corners <= 0)
        return QList<QVector4D>();
    PickColorTable &shared = PickColorTable::instance();
    std::lock_guard<std::mutex> guard(shared.lock);
    QArrayDataPointer<QVector4D> &table = shared.colors;
    if (table.size < corners) {
        if (table.constAllocatedCapacity() - table.freeSpaceAtBegin() < corners) {
            // Room for twice as many: pages not yet written cost no memory.
            auto storage = QTypedArrayData<QVector4D>::allocate(2 * corners);
            if (!storage.first)
                throw std::bad_alloc();
            table = QArrayDataPointer<QVector4D>(storage, 0);
        }
        const qsizetype from = table.size / 3;
        QVector4D *color = table.data();
        trelAdviseHugePages(color + 3 * from, size_t(corners - 3 * from) * sizeof(QVector4D));
        eachChunk(triangles - from, [&](int, qsizetype begin, qsizetype end) {
            for (qsizetype k = from + begin; k < from + end; ++k)
                std::fill_n(color + 3 * k, 3, trelPickColor(quint32(k))); // ids wrap after 2^24
        });
        table.size = corners;
    }
    QArrayDataPointer<QVector4D> start(table);
    start.size = corners;
    return QList<QVector4D>(std::move(start));
}

void fillColors(const TrelModelData &mesh, QList<QVector4D> &list)
{
    list = sharedPickColors(readableTriangles(mesh));
}

void fillFaces(const TrelModelData &mesh, std::vector<FacetTri> &list)
{
    const qsizetype triangles = triangleCount(mesh);
    list.clear();
    sizeFresh(list, triangles);
    FacetTri *face = list.data();
    eachChunk(triangles, [&](int, qsizetype begin, qsizetype end) {
        for (qsizetype k = begin; k < end; ++k)
            face[k].firstHalfEdge = quint32(3 * k);
    });
}

} // namespace

bool topology(TrelModelData &mesh, TrelProgressHandler *progress, Passes &passes)
{
    auto halfEdges = QSharedPointer<std::vector<HalfEdge>>::create();
    auto overlap = QSharedPointer<QMultiMap<unsigned int, unsigned int>>::create();
    const bool closed = fillTopology(mesh, *halfEdges, overlap.data(), progress, passes);
    mesh.setHalfEdgeArray(halfEdges);
    mesh.setOverlapTriangle(overlap);
    return closed;
}

bool topology(TrelModelData &mesh)
{
    Passes passes;
    return topology(mesh, nullptr, passes);
}

void normals(TrelModelData &mesh)
{
    auto list = QSharedPointer<QList<QVector3D>>::create();
    fillNormals(mesh, *list);
    mesh.setNormalArray(list);
}

namespace {

// The normals written over a list of one point per corner that nothing else holds: the
// soup a file was read into has exactly that length when no triangle was dropped, and its
// pages are the process's already, where a fresh list's pages are cleared by the kernel
// on their first write (much of a load's time where memory is busy).
void normalsOver(TrelModelData &mesh, QList<QVector3D> &&soup)
{
    if (!soup.isDetached() || soup.size() != 3 * readableTriangles(mesh)) {
        soup = QList<QVector3D>(); // gone before a fresh list is made
        normals(mesh);
        return;
    }
    auto list = QSharedPointer<QList<QVector3D>>::create(std::move(soup));
    fillNormals(mesh, *list, KeepStorage::Yes);
    mesh.setNormalArray(list);
}

} // namespace

void colors(TrelModelData &mesh)
{
    auto list = QSharedPointer<QList<QVector4D>>::create();
    fillColors(mesh, *list);
    mesh.setColorArray(list);
}

void releaseUnusedPickColors()
{
    PickColorTable &shared = PickColorTable::instance();
    std::lock_guard<std::mutex> guard(shared.lock);
    if (shared.colors.d_ptr() && !shared.colors.isShared())
        shared.colors = QArrayDataPointer<QVector4D>();
}

qsizetype sharedPickColorCorners()
{
    PickColorTable &shared = PickColorTable::instance();
    std::lock_guard<std::mutex> guard(shared.lock);
    return shared.colors.size;
}

void faces(TrelModelData &mesh)
{
    auto list = QSharedPointer<std::vector<FacetTri>>::create();
    fillFaces(mesh, *list);
    mesh.setFaceArray(list);
}

bool rebuildArrays(TrelModelData &mesh)
{
    normals(mesh);
    colors(mesh);
    const bool closed = topology(mesh);
    faces(mesh);
    return closed;
}

bool rebuildArraysInPlace(TrelModelData &mesh)
{
    if (QList<QVector3D> *list = mesh.getNormalArray())
        fillNormals(mesh, *list);
    else
        normals(mesh);
    if (QList<QVector4D> *list = mesh.getColorArray())
        fillColors(mesh, *list);
    else
        colors(mesh);
    bool closed = false;
    if (std::vector<HalfEdge> *halfEdges = mesh.getHalfEdgeArray()) {
        Passes passes;
        closed = fillTopology(mesh, *halfEdges, mesh.getOverlapTriangle(), nullptr, passes);
    } else {
        closed = topology(mesh);
    }
    if (const QSharedPointer<std::vector<FacetTri>> list = mesh.getFaceArray2())
        fillFaces(mesh, *list);
    else
        faces(mesh);
    return closed;
}

bool hasOpenEdge(const TrelModelData &mesh)
{
    const std::vector<HalfEdge> *halfEdges = mesh.getHalfEdgeArray();
    return halfEdges && std::any_of(halfEdges->begin(), halfEdges->end(), [](const HalfEdge &e) {
               return e.mirror < 0;
           });
}

TrelOutcome guarded(const std::function<void()> &work)
{
    TrelOutcome outcome;
    try {
        work();
        outcome.status = TrelResultStatus::Ok;
    } catch (PrimitiveFunctor::ProcessStatus) {
        outcome.status = TrelResultStatus::Cancelled;
    } catch (PrimitiveIndexFunctor::ProcessStatus) {
        outcome.status = TrelResultStatus::Cancelled;
    } catch (const std::bad_alloc &) {
        outcome.message = QStringLiteral("  is too large for the memory available.");
    } catch (const std::exception &e) {
        outcome.message = QStringLiteral("  ") + QString::fromLocal8Bit(e.what());
    }
    return outcome;
}

Prepared prepare(TrelModelData &mesh, const Options &options, Passes &passes)
{
    Prepared prepared;
    bool closed = false;
    const TrelOutcome outcome = guarded([&] {
        // The corners as read, shared (not copied) while the weld replaces them.
        QList<QVector3D> soup;
        if (options.weld) {
            if (const QList<QVector3D> *read = mesh.getVertexArray())
                soup = *read;
            weldMesh(mesh, options.soupWithoutIndices, options.progress, passes);
        }
        dropDegenerate(mesh);
        if (soup.size() != 3 * readableTriangles(mesh))
            soup = QList<QVector3D>(); // triangles went: no use for the normals
        if (options.placement == Placement::KeepCoordinates)
            mesh.genBoundBox();
        else
            mesh.correctVertexArray();
        // Half-edges before the per-corner arrays: the builder's own arrays then come and
        // go while the mesh is still small, and the peak is the finished mesh.
        if (options.topologyStarts)
            options.topologyStarts();
        closed = topology(mesh, options.progress, passes);
        normalsOver(mesh, std::move(soup));
        colors(mesh);
        faces(mesh);
    });
    prepared.status = outcome.status;
    prepared.message = outcome.message;
    if (prepared.ok()) {
        prepared.triangles = triangleCount(mesh);
        // An empty mesh has no open edge, yet it is no closed model.
        prepared.closed = closed && prepared.triangles > 0;
    }
    return prepared;
}

} // namespace TrelMeshPreparation
