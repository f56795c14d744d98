// Welding and half-edge topology of a 1,000,000-triangle soup, as the model
// loader runs them: the reader's vertex array (three corners per triangle)
// walked through its index list.
//
// Counters: items_per_second is triangles per second; soup_MB the soup's
// vertex and index arrays; peak_MB (cold runs) the peak resident memory above
// what the process held before the walks, outputs included; peak_per_soup
// their ratio.

#include "scenegraph/TrelTopologyFunctor.h"
#include "scenegraph/TrelUnifyVertFunctor.h"
#include "scenegraph/TriangleFunctor.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>

#include <malloc.h>

#include <cmath>
#include <numeric>

namespace {

// A closed torus of rings x segments quads, two triangles each. Shared corners
// are computed from the same grid point, so they are bit-equal as in an STL file.
struct Soup
{
    QList<QVector3D> corners;
    QList<unsigned> indices;
    double megabytes() const
    {
        return double(corners.size() * sizeof(QVector3D) + indices.size() * sizeof(unsigned)) / 1e6;
    }
};

Soup torusSoup(int rings, int segments, bool shuffled)
{
    const double pi = 3.14159265358979323846;
    auto point = [&](int i, int j) {
        const double u = 2 * pi * (i % rings) / rings, v = 2 * pi * (j % segments) / segments;
        const double r = 20.0 + 6.0 * std::cos(v);
        return QVector3D(float(r * std::cos(u)), float(r * std::sin(u)), float(6.0 * std::sin(v)));
    };
    QList<int> order(rings * segments);
    std::iota(order.begin(), order.end(), 0);
    if (shuffled)
        std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
    Soup soup;
    soup.corners.reserve(qsizetype(order.size()) * 6);
    for (int q : order) {
        const int i = q / segments, j = q % segments;
        const QVector3D a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1),
                        d = point(i, j + 1);
        soup.corners << a << b << c << a << c << d;
    }
    soup.indices.resize(soup.corners.size());
    std::iota(soup.indices.begin(), soup.indices.end(), 0u);
    return soup;
}

const Soup &soup(bool shuffled)
{
    static const Soup ordered = torusSoup(1000, 500, false);
    static const Soup random = torusSoup(1000, 500, true);
    return shuffled ? random : ordered;
}

long procStatusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key(field);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Resets the peak resident size to the current one (Linux), after handing
// freed heap memory back so that it does not hide in the baseline.
void resetPeak()
{
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

class NullProgress : public TrelProgressHandler
{
public:
    NullProgress()
    {
        stage = 1;
        stageCount = 1;
    }
    void update(float fraction) override { benchmark::DoNotOptimize(fraction); }
    void setCloseBtnshow(bool) override {}
};

struct Mesh
{
    QList<QVector3D> vertices;
    QList<unsigned> indices;
    std::vector<HalfEdge> halfEdges;
    QMultiMap<unsigned, unsigned> overlap;
    bool closed = false;
};

void weld(const Soup &in, Mesh &mesh, TrelProgressHandler *progress)
{
    TriangleFunctor<TrelUnifyVertFunctor> welder;
    welder.progressHandler = progress;
    welder.TrelUnifyVertFunctor::vertices = &mesh.vertices;
    welder.indices = &mesh.indices;
    // As a loader would: the index count is known, and a closed mesh has about
    // half as many vertices as triangles.
    mesh.indices.reserve(in.indices.size());
    welder.faceSet.reserve(in.indices.size() / 3);
    welder.vertexMap.reserve(in.indices.size() / 6);
    welder.setVertexArray(unsigned(in.corners.size()), in.corners.constData());
    welder.drawElements(4, int(in.indices.size()), in.indices.constData());
    welder.reset();
}

void buildTopology(Mesh &mesh, TrelProgressHandler *progress)
{
    TriangleIndexFunctor<TrelTopologyFunctor> topology;
    topology.progressHandler = progress;
    topology.halfEdges = &mesh.halfEdges;
    topology.overlap = &mesh.overlap;
    mesh.halfEdges.reserve(size_t(mesh.indices.size()));
    topology.edgeMap.reserve(mesh.indices.size() / 2);
    topology.drawElements(4, int(mesh.indices.size()), mesh.indices.constData());
    mesh.closed = topology.completeClosedTest();
}

// Cold: every large block comes fresh from the system and is returned after
// use, so the time includes first-touch page faults and the peak is measured.
// Warm: freed memory stays in the process and is reused, which leaves the
// time of the walks themselves.
void setColdMemory(bool cold)
{
    mallopt(M_MMAP_THRESHOLD, cold ? 128 * 1024 : 1 << 30);
    mallopt(M_TRIM_THRESHOLD, cold ? 128 * 1024 : 1 << 30);
    malloc_trim(0);
}

enum Stages { WeldAndTopology, WeldOnly, TopologyOnly };

void run(benchmark::State &state, Stages stages)
{
    const Soup &in = soup(state.range(0) != 0);
    const bool cold = state.range(1) == 0;
    NullProgress progress;
    Mesh welded;
    if (stages == TopologyOnly)
        weld(in, welded, &progress);

    const auto once = [&](Mesh &mesh) {
        if (stages == TopologyOnly)
            mesh.indices = welded.indices;
        else
            weld(in, mesh, &progress);
        if (stages != WeldOnly)
            buildTopology(mesh, &progress);
    };
    setColdMemory(cold);
    if (!cold) {
        Mesh warmUp;
        once(warmUp);
    }
    long baseKb = 0, peakKb = 0;
    for (auto _ : state) {
        if (cold) {
            malloc_trim(0);
            resetPeak();
            baseKb = procStatusKb("VmRSS:");
        }
        Mesh mesh;
        once(mesh);
        if (cold)
            peakKb = procStatusKb("VmHWM:");
        if (stages == WeldAndTopology
            && (!mesh.closed || mesh.vertices.size() != 500000
                || mesh.indices.size() != in.indices.size()))
            state.SkipWithError("torus did not come out closed with 500,000 vertices");
        benchmark::DoNotOptimize(mesh.halfEdges.data());
        benchmark::DoNotOptimize(mesh.indices.data());
    }
    setColdMemory(false);

    state.SetItemsProcessed(state.iterations() * (in.indices.size() / 3));
    state.counters["soup_MB"] = in.megabytes();
    if (cold) {
        state.counters["peak_MB"] = double(peakKb - baseKb) / 1e3;
        state.counters["peak_per_soup"] = double(peakKb - baseKb) / 1e3 / in.megabytes();
    }
}

void BM_WeldAndTopology(benchmark::State &state)
{
    run(state, WeldAndTopology);
}

void BM_Weld(benchmark::State &state)
{
    run(state, WeldOnly);
}

void BM_Topology(benchmark::State &state)
{
    run(state, TopologyOnly);
}

// Touching fresh memory, for reading the cold figures on a given machine.
void BM_TouchFreshMemory(benchmark::State &state)
{
    setColdMemory(true);
    const size_t bytes = size_t(state.range(0)) << 20;
    for (auto _ : state) {
        std::vector<char> block(bytes);
        benchmark::DoNotOptimize(block.data());
    }
    setColdMemory(false);
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(bytes));
}

} // namespace

// Arguments: triangle order (0 as readers deliver them, 1 shuffled) and
// memory (0 cold, 1 warm).
BENCHMARK(BM_WeldAndTopology)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Weld)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Topology)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TouchFreshMemory)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
