#include "slice/TrelSliceJob.h"

#include "scenegraph/TrelParallel.h"
#include "scenegraph/TrelProgressHandler.h"
#include "scenegraph/TrelResult.h"
#include "slice/TrelPolygonArea.h"
#include "slice/TrelSliceLog.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTransform>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

// The stages' times, for the slicing road's bench.

namespace {

constexpr float kEmptyLayerArea = 1.1920928955078125e-07f;
// More cells than this per axis means the scene's bounds are not a real scene.
constexpr double kMaxInfillCells = 4096.0;

double l1DistanceOfVectors(const QVector2D &a, const QVector2D &b)
{
    return std::abs(double(a.x()) - double(b.x())) + std::abs(double(a.y()) - double(b.y()));
}

// Truncates towards zero into an int; 0 for a time that is not a finite, non-negative number.
int secondsOf(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0.0)
        return 0;
    if (seconds >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(seconds);
}

// Lift time of the KOVA formula by q = floor(speed / 100).
double kovaLiftTime(int q)
{
    static const double table[] = {0.7578, 0.752, 0.749, 0.745, 0.74379, 0.74, 0.736, 0.734,
                                   0.732,  0.73,  0.73,  0.726, 0.723,   0.72, 0.717};
    return q >= 1 && q <= 15 ? table[q - 1] : 0.0;
}

// Half-edges per chunk when a mesh's half-edges are sorted into buckets side by side.
constexpr size_t kBucketChunk = size_t(1) << 16;
// Below this many half-edges a mesh is cut on one thread, beside the other small ones.
constexpr size_t kSmallMeshHalfEdges = kBucketChunk;

// The walk's marks, one bit per half-edge: every thread that cuts holds an array of them
// for the mesh, which as bytes came to a fifth of the stage's own memory on 15 cores.
class EdgeMarks
{
public:
    explicit EdgeMarks(std::vector<uint64_t> &words)
        : m_words(words)
    {}
    // Room for `edges` marks, all clear.
    void fit(size_t edges)
    {
        const size_t words = (edges + 63) / 64;
        if (m_words.size() < words)
            m_words.assign(words, 0);
    }
    bool operator[](uint32_t d) const { return (m_words[d >> 6] >> (d & 63)) & 1u; }
    void set(uint32_t d) { m_words[d >> 6] |= uint64_t(1) << (d & 63); }
    void clear(uint32_t d) { m_words[d >> 6] &= ~(uint64_t(1) << (d & 63)); }

private:
    std::vector<uint64_t> &m_words;
};

// Cuts the triangles of one mesh at one height, walking the half-edges. The marks of the
// walk are its own (one bit per half-edge, all clear between planes), so that several
// planes of one mesh are cut at once.
class PlaneCutter
{
public:
    PlaneCutter(const std::vector<HalfEdge> &halfEdges, EdgeMarks &marks,
                const QList<QVector3D> &vertices, float height, bool reversed,
                TrelContourLayer &pieces, std::vector<uint32_t> &marked)
        : m_edges(halfEdges)
        , m_marks(marks)
        , m_vertices(vertices)
        , m_h(height)
        , m_reversed(reversed)
        , m_pieces(pieces)
        , m_marked(marked)
    {}

    void start(uint32_t d);

private:
    uint32_t next(uint32_t d) const { return m_edges[d].next; }
    uint32_t startOf(uint32_t d) const { return m_edges[next(next(d))].vertex; }
    uint32_t endOf(uint32_t d) const { return m_edges[d].vertex; }
    float z(uint32_t vertex) const { return m_vertices.at(vertex).z(); }
    QVector2D point(uint32_t vertex) const
    {
        const QVector3D &v = m_vertices.at(vertex);
        return QVector2D(v.x(), v.y());
    }
    // Where the segment from u to w meets the plane, in single precision.
    QVector2D crossing(uint32_t u, uint32_t w) const
    {
        const QVector3D &a = m_vertices.at(u);
        const QVector3D &b = m_vertices.at(w);
        const float f = (m_h - a.z()) / (b.z() - a.z());
        return QVector2D(a.x() + f * (b.x() - a.x()), a.y() + f * (b.y() - a.y()));
    }
    // Growing a piece at both ends leaves spare room in it; a whole layer's pieces
    // stay until the layer is filtered.
    void keep(TrelContourPiece line)
    {
        line.squeeze();
        m_pieces.append(std::move(line));
    }
    void mark(uint32_t d)
    {
        if (!m_marks[d]) {
            m_marks.set(d);
            m_marked.push_back(d);
        }
    }
    void markOpposite(uint32_t d)
    {
        if (m_edges[d].mirror >= 0)
            mark(uint32_t(m_edges[d].mirror));
    }
    void markTriangle(uint32_t d)
    {
        mark(d);
        mark(next(d));
        mark(next(next(d)));
    }
    // Continues a piece that ends on the edge opposite to `through`, or keeps it as it is.
    void continueOver(uint32_t through, const TrelContourPiece &line, bool down)
    {
        const qint32 o = m_edges[through].mirror;
        if (o < 0 || m_marks[uint32_t(o)]) {
            m_pieces.append(line);
            return;
        }
        mark(uint32_t(o));
        chain(uint32_t(o), line, down);
    }
    void chain(uint32_t s, TrelContourPiece line, bool down);

    const std::vector<HalfEdge> &m_edges;
    EdgeMarks &m_marks;
    const QList<QVector3D> &m_vertices;
    const float m_h;
    const bool m_reversed;
    TrelContourLayer &m_pieces;
    std::vector<uint32_t> &m_marked;
};

void PlaneCutter::start(uint32_t d)
{
    const uint32_t s = startOf(d);
    const uint32_t e = endOf(d);
    const uint32_t t = endOf(next(d));
    const float zS = z(s), zE = z(e), zT = z(t), h = m_h;
    const bool rev = m_reversed;

    if (zS != zE) {
        if (zS != h && zE != h) {
            if (zE < h && h < zS) {
                mark(d);
                chain(d, TrelContourPiece({crossing(s, e)}), true);
            } else if (zS < h && h < zE) {
                mark(d);
                chain(d, TrelContourPiece({crossing(s, e)}), false);
            }
        } else if (zE == h) {
            if (zT == h) {
                return;
            } else if (zS > h && zT < h) {
                markTriangle(d);
                // Reversed, the piece grows at its front, so the crossing goes first.
                continueOver(next(next(d)),
                             rev ? TrelContourPiece({crossing(s, t), point(e)})
                                 : TrelContourPiece({point(e), crossing(s, t)}),
                             true);
            } else if (zS < h && zT > h) {
                markTriangle(d);
                continueOver(next(next(d)),
                             rev ? TrelContourPiece({point(e), crossing(s, t)})
                                 : TrelContourPiece({crossing(s, t), point(e)}),
                             false);
            } else {
                mark(d);
                mark(next(d));
            }
        } else { // zS == h
            if (zT == h) {
                return;
            } else if (zE > h && zT < h) {
                markTriangle(d);
                continueOver(next(d),
                             rev ? TrelContourPiece({point(s), crossing(t, e)})
                                 : TrelContourPiece({crossing(t, e), point(s)}),
                             false);
            } else if (zE < h && zT > h) {
                markTriangle(d);
                continueOver(next(d),
                             rev ? TrelContourPiece({crossing(t, e), point(s)})
                                 : TrelContourPiece({point(s), crossing(t, e)}),
                             true);
            } else {
                mark(d);
                mark(next(next(d)));
            }
        }
    } else if (zS == h) {
        if (zT > h) {
            markTriangle(d);
            markOpposite(d);
            m_pieces.append(rev ? TrelContourPiece({point(e), point(s)})
                                : TrelContourPiece({point(s), point(e)}));
        } else if (zT < h) {
            markOpposite(d);
            markTriangle(d);
            m_pieces.append(rev ? TrelContourPiece({point(s), point(e)})
                                : TrelContourPiece({point(e), point(s)}));
        } else {
            markOpposite(d);
            mark(d);
        }
    }
}

// Follows the contour from triangle to triangle over shared edges until it closes,
// meets an open border or reaches a vertex lying on the plane.
void PlaneCutter::chain(uint32_t s, TrelContourPiece line, bool down)
{
    const bool atBack = down != m_reversed;
    const auto add = [&](const QVector2D &p) {
        if (atBack)
            line.append(p);
        else
            line.prepend(p);
    };
    uint32_t c = s;
    bool going = true;
    while (going) {
        going = false;
        const uint32_t candidates[2] = {next(c), next(next(c))};
        // The walk goes on in the triangle opposite one of them, mostly elsewhere in
        // memory: both are asked for before the crossing edge is known, which hides part
        // of the wait for the one that is.
        for (uint32_t w : candidates) {
            const qint32 o = m_edges[w].mirror;
            if (o >= 0)
                __builtin_prefetch(&m_edges[uint32_t(o)]);
        }
        for (uint32_t w : candidates) {
            if (m_marks[w])
                continue;
            const uint32_t high = down ? endOf(w) : startOf(w);
            const uint32_t low = down ? startOf(w) : endOf(w);
            const float zHigh = z(high), zLow = z(low);
            if (zHigh > m_h && m_h > zLow) {
                const qint32 o = m_edges[w].mirror;
                const QVector2D x = crossing(high, low);
                if (l1DistanceOfVectors(x, atBack ? line.last() : line.first()) >= 1e-5)
                    add(x);
                mark(w);
                if (o < 0)
                    break;
                mark(uint32_t(o));
                if (uint32_t(o) == s)
                    break;
                c = uint32_t(o);
                going = true;
                break;
            }
            if (zHigh == m_h && m_h > zLow) {
                add(point(high));
                markTriangle(w);
                break;
            }
            if (zLow == m_h && m_h < zHigh) {
                add(point(low));
                markTriangle(w);
                break;
            }
        }
    }
    if (line.size() >= 2)
        keep(std::move(line));
    else
        m_marks.clear(s);
}

QPainterPath pathOfLayer(const TrelContourLayer &pieces)
{
    QPainterPath path;
    for (const QPolygonF &piece : TrelSliceJob::toPolygons(pieces))
        path.addPolygon(piece);
    return path;
}

} // namespace

void TrelSliceJob::updateSliceHeight(float sceneTop)
{
    const float top = sceneTop * profile.slice.offset_z;
    const int z = printer.printerType.z;
    sliceHeight = top > float(z) ? double(z) : double(top);
}

void TrelSliceJob::checkParameters() const
{
    const double t = profile.slice.thickness;
    const float zScale = profile.slice.offset_z;
    if (!(std::isfinite(t) && t > 0.0) || !(std::isfinite(zScale) && zScale > 0.0f))
        throw WorkStatus{CannotSlice};
}

std::vector<float> TrelSliceJob::layerPlanes() const
{
    checkParameters();
    const double t = profile.slice.thickness;
    std::vector<float> planes;
    if (!(sliceHeight > 0.5 * t))
        return planes;
    // Counted first: a thickness too small to raise the running height would never end.
    if (sliceHeight / t > double(maxLayerCount) + 1.0)
        throw WorkStatus{CannotSlice};
    for (double z = 0.5 * t; z < sliceHeight; z += t) {
        if (planes.size() >= size_t(maxLayerCount))
            throw WorkStatus{CannotSlice};
        planes.push_back(float(z));
    }
    return planes;
}

void TrelSliceJob::run(TrelSliceScene scene, SliceInfo &info, TrelProgressHandler *handler,
                       const QString &preprocessCaption, const QString &slicingCaption)
{
    info.emptyLayerFound = false;
    info.emptyLayerHeight = 0.0;
    info.layerCount = 0;
    info.layers.clear();
    if (handler)
        handler->info = preprocessCaption;
    QElapsedTimer clock;
    clock.start();
    spawnPreprocessLayers(std::move(scene), handler);
    // The cutting threads' buckets, before the layers are filtered.
    TrelParallel::releaseFreeMemory();
    qCDebug(lcTrelSlice) << "contour stage (\"Preprocessing\")" << clock.restart() << "ms";
    if (handler) {
        handler->info = slicingCaption;
        handler->stage = 1;
        handler->stageCount = 1;
    }
    // A result without its layers would be taken for a finished job.
    trelThrowIfCancelled(&canceled, WorkStatus{Canceled});
    postprocessLayers(info, handler);
    qCDebug(lcTrelSlice) << "layer stage (\"Slicing\")" << clock.restart() << "ms";
}

void TrelSliceJob::spawnPreprocessLayers(const TrelSliceScene &scene, TrelProgressHandler *handler)
{
    // A copy shares the caller's arrays, which therefore stay.
    TrelSliceScene shared = scene;
    spawnPreprocessLayers(std::move(shared), handler);
}

void TrelSliceJob::spawnPreprocessLayers(TrelSliceScene &&scene, TrelProgressHandler *handler)
{
    modelLayers.clear();
    supportLayers.clear();
    if (scene.modelItems.isEmpty())
        throw WorkStatus{NoModel};
    const std::vector<float> planes = layerPlanes();
    const int models = int(scene.modelItems.size());
    const int items = models + int(scene.supportItems.size());
    const auto itemAt = [&](int i) -> const TrelSliceMeshItem & {
        return i < models ? scene.modelItems.at(i) : scene.supportItems.at(i - models);
    };
    // The meshes' checks and the models' bounds in chunks side by side: the pass over a
    // tray's arches, a mesh to a thread, left half the cores idle.
    struct Check
    {
        int item;
        size_t begin;
        size_t end;
        bool bounds; // vertices [begin, end) of a model, else half-edges
    };
    std::vector<Check> checks;
    for (int i = 0; i < items; ++i) {
        const TrelSliceMeshItem &item = itemAt(i);
        if (!item.halfEdges || !item.worldVertices)
            throw WorkStatus{CannotSlice};
        const size_t edges = item.halfEdges->size();
        checks.push_back({i, 0, std::min(edges, kBucketChunk), false});
        for (size_t begin = kBucketChunk; begin < edges; begin += kBucketChunk)
            checks.push_back({i, begin, std::min(edges, begin + kBucketChunk), false});
        if (i >= models)
            continue;
        const size_t vertices = size_t(item.worldVertices->size());
        for (size_t begin = 0; begin < vertices; begin += kBucketChunk)
            checks.push_back({i, begin, std::min(vertices, begin + kBucketChunk), true});
    }
    std::atomic<bool> consistent{true};
    std::vector<std::array<double, 4>> bounds(checks.size(), {qInf(), qInf(), -qInf(), -qInf()});
    TrelParallel::forEach(int(checks.size()), [&](int c) {
        const Check &check = checks[size_t(c)];
        const TrelSliceMeshItem &item = itemAt(check.item);
        if (!check.bounds) {
            if (!item.isConsistent(check.begin, check.end))
                consistent = false;
            return;
        }
        // Kept here and stored once: the checks' bounds share cache lines.
        std::array<double, 4> box = {qInf(), qInf(), -qInf(), -qInf()};
        const QVector3D *vertices = item.worldVertices->constData();
        for (size_t k = check.begin; k < check.end; ++k) {
            const QVector3D &v = vertices[k];
            if (!std::isfinite(v.x()) || !std::isfinite(v.y()))
                continue;
            box[0] = std::min(box[0], double(v.x()));
            box[2] = std::max(box[2], double(v.x()));
            box[1] = std::min(box[1], double(v.y()));
            box[3] = std::max(box[3], double(v.y()));
        }
        bounds[size_t(c)] = box;
    });
    if (!consistent)
        throw WorkStatus{CannotSlice};

    double minX = qInf(), minY = qInf(), maxX = -qInf(), maxY = -qInf();
    for (const std::array<double, 4> &box : bounds) {
        minX = std::min(minX, box[0]);
        minY = std::min(minY, box[1]);
        maxX = std::max(maxX, box[2]);
        maxY = std::max(maxY, box[3]);
    }
    m_sceneBounds = minX <= maxX ? QRectF(QPointF(minX, minY), QPointF(maxX, maxY)) : QRectF();

    if (handler) {
        handler->stageCount = scene.supportItems.isEmpty() ? 1 : 2;
        handler->stage = 1;
    }
    modelLayers = cutItems(scene.modelItems, planes, handler, true);

    const int supports = int(scene.supportItems.size());
    qCDebug(lcTrelSlice) << "supportInfoList:" << supports;
    if (supports > 0) {
        if (handler) {
            handler->stage = 2;
            handler->updateProgress(0.0f);
        }
        supportLayers = cutItems(scene.supportItems, planes, handler, false);
    }
}

// One mesh while it is cut: its buckets live from its first chunk until its last run.
struct TrelSliceJob::MeshCut
{
    TrelSliceMeshItem *item = nullptr;
    bool reversed = false;
    std::vector<PlaneBuckets> buckets;
    std::vector<TrelContourLayer> cut;
    int runs = 0;
    std::atomic<int> chunksLeft{0};
    std::atomic<int> runsLeft{0};
    // The first plane that no run has taken yet.
    std::atomic<size_t> nextPlane{0};
};

// The large meshes side by side on every core, the small ones (support pieces) side by side,
// each on one thread: a mesh cut on every core starts its threads twice, which for thousands
// of pieces cost more than their cutting. A mesh's arrays are let go once it is cut.
QList<QList<TrelContourLayer>> TrelSliceJob::cutItems(QList<TrelSliceMeshItem> &items,
                                                      const std::vector<float> &planes,
                                                      TrelProgressHandler *handler, bool models)
{
    const int count = int(items.size());
    // Detached here, so that the threads below only write their own items.
    TrelSliceMeshItem *const data = items.data();
    std::vector<QList<TrelContourLayer>> cut(static_cast<size_t>(std::max(count, 0)));
    const auto release = [](TrelSliceMeshItem &item) {
        item.worldVertices.reset();
        item.ownedHalfEdges.reset();
        item.halfEdges = nullptr;
    };
    std::vector<int> small;
    for (int i = 0; i < count; ++i) {
        if (data[i].halfEdges && data[i].halfEdges->size() < kSmallMeshHalfEdges)
            small.push_back(i);
    }
    // A single small mesh tells its progress as a large one does.
    if (small.size() < 2)
        small.clear();
    const int large = count - int(small.size());
    if (large > 0) {
        std::vector<MeshCut> meshes(static_cast<size_t>(large));
        std::vector<int> index;
        for (int i = 0; i < count; ++i) {
            if (std::binary_search(small.begin(), small.end(), i))
                continue;
            meshes[index.size()].item = &data[i];
            meshes[index.size()].reversed = models && data[i].reversed;
            index.push_back(i);
        }
        // Each mesh's layers are taken on the thread that cut its last run, while the
        // others still cut: taken one after the other at the end, the first layers' outlines
        // of a tray's arches kept the other cores waiting for milliseconds.
        cutMeshes(meshes, planes, handler, 0.0f, float(large) / float(count), 0,
                  [&](MeshCut &mesh) {
                      release(*mesh.item);
                      cut[size_t(index[size_t(&mesh - meshes.data())])] = takeLayers(mesh);
                  });
    }
    if (!small.empty()) {
        float lastReported = 0.0f;
        TrelParallel::forEach(
            int(small.size()),
            [&](int s) {
                const int i = small[size_t(s)];
                std::vector<MeshCut> one(1);
                one[0].item = &data[i];
                one[0].reversed = models && data[i].reversed;
                cutMeshes(one, planes, nullptr, 0.0f, 0.0f, 1, [](MeshCut &) {});
                release(data[i]);
                cut[size_t(i)] = takeLayers(one[0]);
            },
            [&](int done) {
                if (!handler || canceled.load())
                    return;
                const float p = float(large + done) / float(count);
                if (p > lastReported + 0.01f && p < 1.0f) {
                    handler->updateProgress(p);
                    lastReported = p;
                }
            });
    }
    QList<QList<TrelContourLayer>> layers;
    layers.reserve(count);
    for (QList<TrelContourLayer> &layer : cut)
        layers.append(std::move(layer));
    return layers;
}

QList<TrelContourLayer> TrelSliceJob::takeLayers(MeshCut &mesh)
{
    const size_t n = mesh.cut.size();
    QList<TrelContourLayer> out;
    out.reserve(qsizetype(n));
    for (TrelContourLayer &layer : mesh.cut)
        out.append(std::move(layer));
    mesh.cut.clear();
    if (n >= 3) {
        // The first layers take the largest of their three outlines, so that a
        // model standing on a small foot holds to the tray.
        const float a0 = ComputePolygonArea(pathOfLayer(out.at(0)));
        const float a1 = ComputePolygonArea(pathOfLayer(out.at(1)));
        const float a2 = ComputePolygonArea(pathOfLayer(out.at(2)));
        int chosen = 0;
        if (a1 >= a0 && a1 >= a2)
            chosen = 1;
        else if (a2 >= a0 && a2 >= a1)
            chosen = 2;
        const TrelContourLayer base = out.at(chosen);
        out[0] = out[1] = out[2] = base;
    }
    return out;
}

void TrelSliceJob::cutMeshes(std::vector<MeshCut> &meshes, const std::vector<float> &planes,
                             TrelProgressHandler *handler, float from, float to, int threads,
                             const std::function<void(MeshCut &)> &cutDone)
{
    const size_t n = planes.size();
    const int loopThreads = threads > 0 ? threads : TrelParallel::threadCount();
    // One loop for all meshes, in the order: the chunks of the first two meshes, the runs of
    // the first, the chunks of the third, the runs of the second, and so on. The buckets of
    // the next mesh are thus sorted while this one is cut, no core waits at the end of a
    // mesh, and at most two meshes' buckets are held at once.
    struct Step
    {
        int mesh;
        int part; // a chunk, or a run of planes when cutting
        bool cutting;
    };
    std::vector<Step> steps;
    const auto addChunks = [&](int m) {
        MeshCut &mesh = meshes[size_t(m)];
        const size_t edges = mesh.item->halfEdges->size();
        const int chunks = int(std::max<size_t>(1, (edges + kBucketChunk - 1) / kBucketChunk));
        mesh.buckets.resize(size_t(chunks));
        mesh.chunksLeft.store(chunks);
        for (int c = 0; c < chunks; ++c)
            steps.push_back({m, c, false});
    };
    const auto addRuns = [&](int m) {
        MeshCut &mesh = meshes[size_t(m)];
        mesh.cut.resize(n);
        mesh.runs = int(std::min<size_t>(n, size_t(2 * TrelParallel::threadCount())));
        mesh.runsLeft.store(mesh.runs);
        for (int r = 0; r < mesh.runs; ++r)
            steps.push_back({m, r, true});
    };
    const int count = int(meshes.size());
    for (int m = 0; m < count; ++m) {
        if (m == 0)
            addChunks(0);
        if (m + 1 < count)
            addChunks(m + 1);
        addRuns(m);
    }

    // A run waits for the chunks of its mesh that other threads are still sorting. Those
    // were handed out before it, so each is running already and the wait is at most one
    // chunk's sorting: yielding is cheaper than a lock that every step would take.
    std::atomic<bool> failed{false};
    const auto waitForBuckets = [&](MeshCut &mesh) {
        while (mesh.chunksLeft.load(std::memory_order_acquire) > 0) {
            if (failed.load())
                return false;
            trelThrowIfCancelled(&canceled, WorkStatus{Canceled});
            std::this_thread::yield();
        }
        return true;
    };
    // A failed chunk leaves its count above 0: the runs of its mesh then return uncut.
    const auto chunkSorted = [&](MeshCut &mesh, bool ok) {
        if (!ok)
            failed = true;
        else
            mesh.chunksLeft.fetch_sub(1, std::memory_order_acq_rel);
    };

    // The walk's marks: the marks are all clear again after each plane, so a run takes over
    // the array of a run that has ended: an array per thread, not per run, each of whose
    // pages the kernel would first have to clear.
    std::vector<std::vector<uint64_t>> markArrays(size_t(std::max(loopThreads, 1)));
    std::unique_ptr<std::atomic<bool>[]> inUse(new std::atomic<bool>[markArrays.size()]);
    for (size_t k = 0; k < markArrays.size(); ++k)
        inUse[k].store(false);

    const auto cutRun = [&](MeshCut &mesh) {
        const std::vector<HalfEdge> &halfEdges = *mesh.item->halfEdges;
        const QList<QVector3D> &vertices = *mesh.item->worldVertices;
        // At most loopThreads runs at once, so a free array is always found.
        size_t own = 0;
        for (bool expected = false;
             !inUse[own].compare_exchange_strong(expected, true, std::memory_order_acquire);
             expected = false)
            own = (own + 1) % markArrays.size();
        EdgeMarks marks(markArrays[own]);
        std::vector<uint32_t> marked;
        // Hands the array back clear, also when a cancel ends the run inside a plane.
        struct Release
        {
            std::atomic<bool> &flag;
            EdgeMarks &marks;
            std::vector<uint32_t> &marked;
            ~Release()
            {
                for (uint32_t d : marked)
                    marks.clear(d);
                flag.store(false, std::memory_order_release);
            }
        } release{inUse[own], marks, marked};
        marks.fit(halfEdges.size());
        // The planes are taken in runs that shrink as fewer are left: the first are as long
        // as fixed shares of the planes would be (neighbouring planes meet the same
        // triangles, still in cache), the last mesh's last ones single planes. With fixed
        // shares most cores waited at the stage's end for the few that drew the costliest.
        const size_t share = 2 * size_t(std::max(loopThreads, 1));
        // The next run [first, last) of planes, false once none is left.
        const auto take = [&](size_t &first, size_t &last) {
            first = mesh.nextPlane.load(std::memory_order_relaxed);
            while (first < n) {
                last = std::min(n, first + std::max<size_t>(1, (n - first) / share));
                if (mesh.nextPlane.compare_exchange_weak(first, last, std::memory_order_relaxed))
                    return true;
            }
            return false;
        };
        size_t first = 0, last = 0;
        while (take(first, last))
            for (size_t k = first; k < last; ++k) {
                trelThrowIfCancelled(&canceled, WorkStatus{Canceled});
                PlaneCutter cutter(halfEdges, marks, vertices, planes[k], mesh.reversed,
                                   mesh.cut[k], marked);
                for (const PlaneBuckets &chunk : mesh.buckets) {
                    if (k >= chunk.planes())
                        continue;
                    for (uint32_t at = chunk.starts[k]; at < chunk.starts[k + 1]; ++at) {
                        const uint32_t d = chunk.edges[at];
                        if (!marks[d])
                            cutter.start(d);
                    }
                }
                // Every mark of this plane is cleared, also on half-edges outside the bucket.
                for (uint32_t d : marked)
                    marks.clear(d);
                marked.clear();
            }
    };

    float lastReported = from;
    const auto report = [&](int done) {
        if (!handler || canceled.load() || steps.empty())
            return;
        const float p = from + (to - from) * float(done) / float(steps.size());
        if (p > lastReported + 0.01f && p < 1.0f) {
            handler->updateProgress(p);
            lastReported = p;
        }
    };
    // The start is told: the steps of a small mesh may all end before the first report.
    if (handler && !canceled.load() && from < 1.0f)
        handler->updateProgress(from);
    TrelParallel::forEach(
        int(steps.size()),
        [&](int s) {
            const Step step = steps[size_t(s)];
            MeshCut &mesh = meshes[size_t(step.mesh)];
            if (!step.cutting) {
                const size_t edges = mesh.item->halfEdges->size();
                const size_t begin = size_t(step.part) * kBucketChunk;
                try {
                    bucketHalfEdges(mesh.buckets[size_t(step.part)], *mesh.item->halfEdges,
                                    *mesh.item->worldVertices, planes, begin,
                                    std::min(edges, begin + kBucketChunk));
                } catch (...) {
                    chunkSorted(mesh, false);
                    throw;
                }
                chunkSorted(mesh, true);
                return;
            }
            // A chunk that failed ends the loop with its own exception.
            if (!waitForBuckets(mesh))
                return;
            cutRun(mesh);
            if (mesh.runsLeft.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                mesh.buckets.clear();
                mesh.buckets.shrink_to_fit();
                cutDone(mesh);
            }
        },
        report, loopThreads);
}

void TrelSliceJob::bucketHalfEdges(PlaneBuckets &buckets, const std::vector<HalfEdge> &halfEdges,
                                   const QList<QVector3D> &vertices,
                                   const std::vector<float> &planes, size_t begin, size_t end) const
{
    const size_t n = planes.size();
    // Counted first and then filled, each plane's list sized once: growing a list per
    // plane and chunk took more time than finding the planes.
    std::vector<uint32_t> &starts = buckets.starts;
    starts.assign(n + 1, 0);
    buckets.edges.clear();
    // The planes [first, last) of each half-edge, found once for both passes.
    std::vector<uint32_t> firstPlane(end - begin, 0);
    std::vector<uint32_t> lastPlane(end - begin, 0);
    uint32_t *const counts = starts.data();
    const float t = n >= 2 ? planes[1] - planes[0] : float(profile.slice.thickness);
    const double td = double(t);
    for (size_t i = begin; i < end; ++i) {
        trelThrowIfCancelled(&canceled, WorkStatus{Canceled});
        if (n == 0)
            continue;
        const HalfEdge &e = halfEdges[i];
        const float zE = vertices.at(e.vertex).z();
        const float zT = vertices.at(halfEdges[e.next].vertex).z();
        const float zS = vertices.at(halfEdges[halfEdges[e.next].next].vertex).z();
        if (zE == zS && zS == zT)
            continue;
        if (!std::isfinite(zE) || !std::isfinite(zS))
            continue;
        const float zMax = std::max(zE, zS);
        const float zMin = std::min(zE, zS);
        if (0.5f * t > zMax)
            continue;
        // Clamped in double before the conversion, so that no height can overflow it.
        const double first
            = std::clamp(std::trunc((double(zMin) + 0.5 * td - 1e-5) / td), 0.0, double(n - 1));
        const double last
            = std::clamp(std::trunc((double(zMax) + 0.5 * td + 1e-5) / td), 0.0, double(n));
        firstPlane[i - begin] = uint32_t(first);
        lastPlane[i - begin] = uint32_t(last);
        for (size_t b = size_t(first); b < size_t(last); ++b)
            ++counts[b + 1];
    }
    for (size_t k = 0; k < n; ++k)
        starts[k + 1] += starts[k];
    buckets.edges.resize(starts[n]);
    std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
    // Through plain pointers, read into locals: written through the vectors, every store
    // into a bucket made the compiler read the half-edge's planes and the bucket's end
    // again.
    uint32_t *const edges = buckets.edges.data();
    uint32_t *const ends = next.data();
    const uint32_t *const firsts = firstPlane.data();
    const uint32_t *const lasts = lastPlane.data();
    for (size_t i = begin; i < end; ++i) {
        const uint32_t from = firsts[i - begin], to = lasts[i - begin];
        for (uint32_t b = from; b < to; ++b)
            edges[ends[b]++] = uint32_t(i);
    }
}

QSize TrelSliceJob::screenSize() const
{
    if (!miniTray.load())
        return QSize(printer.printerType.width, printer.printerType.height);
    if (printer.printerType.type == QLatin1String("KOVA"))
        return QSize(1500, 1300);
    return QSize(2180, 1890);
}

void TrelSliceJob::postprocessLayers(SliceInfo &info, TrelProgressHandler *handler)
{
    checkParameters();
    info.printTime = 0;
    info.volume = 0.0f;
    info.layers.clear();

    const SliceParameter &slice = profile.slice;
    const QSize screen = screenSize();
    layerFilter.pixelSize = double(printer.printerType.pixel_size);
    layerFilter.screenWidth = screen.width();
    layerFilter.screenHeight = screen.height();
    layerFilter.shrinkIn = float(slice.shrink_in);
    layerFilter.shrinkOut = float(slice.shrink_out);
    layerFilter.shrinkInBottom = float(slice.shrink_in_bottom);
    layerFilter.shrinkOutBottom = float(slice.shrink_out_bottom);
    layerFilter.bottomLayers = slice.bottom_layers;
    layerFilter.transitionLayers = slice.transition_layers;
    layerFilter.scaleTransform = QTransform::fromScale(slice.offset_x, slice.offset_y);
    const QPainterPath infillPath = generateInfillMesh(1.8f, 2, 0);

    // The heights as the running sum gives them, so that every layer is cut where it
    // always was.
    const double t = slice.thickness;
    std::vector<double> heights;
    for (double z = 0.5 * t; sliceHeight > z; z += t) {
        if (heights.size() >= size_t(maxLayerCount))
            throw WorkStatus{CannotSlice};
        heights.push_back(z);
    }
    trelThrowIfCancelled(&canceled, WorkStatus{Canceled});

    // Each layer depends on its own pieces alone, so the layers are filtered side by
    // side, each with its own copy of the filter; the sums that run over the layers
    // follow in layer order.
    const int n = int(heights.size());
    std::vector<QList<QPolygonF>> filtered(static_cast<size_t>(n));
    std::vector<double> areas(static_cast<size_t>(n), 0.0);
    const TrelLayerFilter configured = layerFilter;
    const auto filterOne = [&](int k) {
        trelThrowIfCancelled(&canceled, WorkStatus{Canceled});
        const double z = heights[size_t(k)];
        TrelLayerFilter filter = configured;
        filter.layerZ = z;
        filter.totalArea = 0.0;
        filter.supportPass = false;
        QList<QPolygonF> layer;
        // An empty piece list filters to nothing and adds no area, so it is not filtered.
        for (const QList<TrelContourLayer> &item : std::as_const(modelLayers)) {
            if (k < item.size() && !item.at(k).isEmpty())
                layer
                    += filter.filterLayer(toPolygons(item.at(k)), true, z, 2, 2, 0, infillPath, k);
        }
        const double modelArea = filter.totalArea;
        filter.totalArea = 0.0;
        filter.supportPass = true;
        for (const QList<TrelContourLayer> &item : std::as_const(supportLayers)) {
            if (k < item.size() && !item.at(k).isEmpty())
                layer
                    += filter.filterLayer(toPolygons(item.at(k)), true, z, 2, 2, 0, infillPath, k);
        }
        areas[size_t(k)] = modelArea + filter.totalArea;
        filtered[size_t(k)] = std::move(layer);
    };
    float lastReported = 0.0f;
    const auto reportDone = [&](int done) {
        if (!handler)
            return;
        const float p = float(double(done) / double(n));
        if (p > lastReported + 0.01f && done < n) {
            handler->updateProgress(p);
            lastReported = p;
        }
    };
    // The costliest layers first, judged by their points: handed out from the bottom up,
    // a few heavy layers at the end kept one core busy while the others waited.
    std::vector<qsizetype> points(static_cast<size_t>(n), 0);
    for (const QList<QList<TrelContourLayer>> *items : {&modelLayers, &supportLayers}) {
        for (const QList<TrelContourLayer> &item : *items) {
            for (int k = 0; k < n && k < item.size(); ++k)
                for (const TrelContourPiece &piece : item.at(k))
                    points[size_t(k)] += piece.size();
        }
    }
    std::vector<int> order(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        order[size_t(k)] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return points[size_t(a)] > points[size_t(b)]; });
    if (handler)
        handler->updateProgress(0.0f);
    TrelParallel::forEach(
        n, [&](int i) { filterOne(order[size_t(i)]); }, reportDone);
    // A cancel that came while the last layers were filtered still ends the job.
    trelThrowIfCancelled(&canceled, WorkStatus{Canceled});

    // The last plane can lie a few micrometres under the top of the scene and
    // cut less than half a pixel, which lights no pixel at half-coverage
    // thresholding: the printer would expose a blank layer. Such layers at the
    // top are left out, unless no layer lights anything (that stays reported
    // as an empty first layer).
    const double pixelMm = double(printer.printerType.pixel_size) * 0.001;
    const double unlitArea = std::max(double(kEmptyLayerArea), 0.5 * pixelMm * pixelMm);
    int kept = n;
    while (kept > 0 && areas[size_t(kept - 1)] < unlitArea)
        --kept;
    if (kept == 0)
        kept = n;
    info.layers.reserve(kept);
    for (int k = 0; k < kept; ++k) {
        const double z = heights[size_t(k)];
        const double area = areas[size_t(k)];
        info.volume = float(double(info.volume) + area * t);
        if (sliceHeight >= z + t && k + 1 < kept && area < kEmptyLayerArea
            && !info.emptyLayerFound) {
            info.emptyLayerFound = true;
            info.emptyLayerHeight = z;
        }
        info.layers.append(std::move(filtered[size_t(k)]));
    }
    if (handler && n > 0)
        handler->updateProgress(1.0f);

    info.printTime = estimatePrintTime(slice, printer.printerType.type, kept);
    info.layerCount = kept;
    info.volume = info.volume / 1000.0f;
    info.printHeight = float(sliceHeight);
}

double TrelSliceJob::liftSpeed(float riseHeight, float motorSpeed)
{
    const double h = riseHeight;
    const double s = motorSpeed;
    if (h > 11)
        return 0.4414 + 0.02727 * s;
    if (h > 8)
        return 0.4626 + 0.02555 * s;
    if (h > 4)
        return 0.5403 + 0.02088 * s;
    if (h > 1)
        return 0.4474 + 0.00895 * h * std::log(2.0 * s);
    return 0.4474 + 0.00895 * s;
}

int TrelSliceJob::estimatePrintTime(const SliceParameter &slice, const QString &printerType,
                                    int layerCount)
{
    const int n = layerCount;
    const int b = slice.bottom_layers;
    const double exposure = (double(slice.exposure) + slice.cooldown) * 0.001;
    const double exposureBottom = (double(slice.exposure_bottom) + slice.cooldown_bottom) * 0.001;

    if (printerType.startsWith(QLatin1String("KOVA"))) {
        const double qf = std::floor(double(slice.speed) * 0.01);
        // Below 100 mm/min the lift term is infinite: no estimate.
        if (!(qf >= 1.0 && qf <= 1e6))
            return 0;
        const int q = int(qf);
        const double c = 1.143 * std::pow(double(q), -0.982);
        const double a = c * slice.height + kovaLiftTime(q);
        const double aBottom = c * slice.height_bottom + kovaLiftTime(q);
        if (n < b)
            return secondsOf(n * (aBottom + exposureBottom));
        const float layerTime = float(a + exposure);
        const float bottomTime = float(aBottom + exposureBottom);
        return secondsOf(double(float(n - b) * layerTime + float(b) * bottomTime) + 47.5);
    }

    if (n < b)
        return secondsOf(
            n * (exposureBottom + 2.0 * slice.height_bottom / slice.speed_bottom * 60.0));
    const double k1 = liftSpeed(slice.height, slice.speed);
    const double k2 = liftSpeed(slice.height_bottom, slice.speed_bottom);
    const float layerTime = float(2.0 * slice.height / k1 + exposure);
    const float bottomTime = float(2.0 * slice.height_bottom / k2 + exposureBottom);
    return secondsOf(double(float(n - b) * layerTime + float(b) * bottomTime));
}

QPainterPath TrelSliceJob::generateInfillMesh(float wallWidth, int density, int type) const
{
    QPainterPath path;
    if (density == 0 || density == 10 || type < 0 || type > 2 || !m_sceneBounds.isValid())
        return path;
    double pitch = 25.0 / std::abs(density);
    if (type == 1)
        pitch *= 0.67;
    else if (type == 2)
        pitch *= 0.45;
    const double columns = std::ceil(m_sceneBounds.width() / pitch) + 4;
    const double rows = std::ceil(m_sceneBounds.height() / pitch) + 4;
    if (!(columns <= kMaxInfillCells && rows <= kMaxInfillCells))
        return path;
    const double x0 = m_sceneBounds.left() - 2 * pitch;
    const double y0 = m_sceneBounds.top() - 2 * pitch;
    // Each cell keeps half a wall to every neighbour.
    const double half = std::max(0.0, (pitch - double(wallWidth)) * 0.5);
    constexpr double sixth = 3.14159265358979323846 / 3.0;
    for (int r = 0; r < int(rows); ++r) {
        for (int c = 0; c < int(columns); ++c) {
            const QPointF m(x0 + (c + 0.5) * pitch, y0 + (r + 0.5) * pitch);
            if (type == 0) {
                path.addPolygon(QPolygonF({m + QPointF(-half, -half), m + QPointF(half, -half),
                                           m + QPointF(0, half), m + QPointF(-half, -half)}));
                const QPointF d = m + QPointF(pitch * 0.5, 0);
                path.addPolygon(QPolygonF({d + QPointF(-half, half), d + QPointF(0, -half),
                                           d + QPointF(half, half), d + QPointF(-half, half)}));
            } else if (type == 1) {
                path.addPolygon(
                    QPolygonF({m + QPointF(half, 0), m + QPointF(0, half), m + QPointF(-half, 0),
                               m + QPointF(0, -half), m + QPointF(half, 0)}));
            } else {
                QPolygonF hexagon;
                for (int i = 0; i <= 6; ++i)
                    hexagon << m
                                   + QPointF(half * std::cos(sixth * (i % 6)),
                                             half * std::sin(sixth * (i % 6)));
                path.addPolygon(hexagon);
            }
        }
    }
    return path;
}

QPointF TrelSliceJob::transformToScreen(const QPointF &point, int factor) const
{
    const double p = printer.printerType.pixel_size;
    if (!(p > 0.0))
        return QPointF();
    const double w = printer.printerType.width;
    const double h = printer.printerType.height;
    return factor * 1000.0 / p * (point + QPointF(w * p * 0.001 * 0.5, h * p * 0.001 * 0.5));
}

QList<QPolygonF> TrelSliceJob::toPolygons(const TrelContourLayer &pieces)
{
    QList<QPolygonF> polygons;
    polygons.reserve(pieces.size());
    for (const TrelContourPiece &piece : pieces) {
        QPolygonF polygon;
        polygon.reserve(piece.size());
        for (const QVector2D &p : piece)
            polygon.append(QPointF(double(p.x()), double(p.y())));
        polygons.append(std::move(polygon));
    }
    return polygons;
}

QByteArray TrelSliceJob::serializePolygonList(const QList<QPolygonF> &polygons)
{
    const auto appendMicrometres = [](QByteArray &bytes, double value) {
        const double v = std::floor(value * 1000.0);
        qint32 units = 0;
        if (!(v > double(std::numeric_limits<qint32>::min())))
            units = std::numeric_limits<qint32>::min();
        else if (v >= double(std::numeric_limits<qint32>::max()))
            units = std::numeric_limits<qint32>::max();
        else
            units = qint32(v);
        const quint32 u = quint32(units);
        const char be[4] = {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
        bytes.append(be, 4);
    };
    QByteArray bytes;
    const QTransform stretch = QTransform::fromScale(1.1, 1.0);
    for (const QPolygonF &polygon : polygons) {
        bytes.append("\xEF\xFF\xFF\xFF", 4);
        for (const QPointF &p : polygon) {
            const QPointF q = stretch.map(p);
            appendMicrometres(bytes, q.x());
            appendMicrometres(bytes, q.y());
        }
    }
    return bytes;
}

void TrelSliceJob::serializeLayerParameter(const QList<QPolygonF> &polygons, const SliceParameter &)
{
    QByteArray bytes("\x1A\xFF\xFF\xFF", 4);
    bytes += serializePolygonList(polygons);
    bytes.append("\xEE\xFF\xFF\xFF", 4);
}
