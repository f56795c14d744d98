// The base plate of a supported model: outline (buildSubface) and slab (buildRaftFace)
// from N feet spread over the tray like generated supports (about one foot per 4 mm²),
// under the Linear, Triangular and Full styles. Every drag step of a supported model
// rebuilds its base, so 1000 feet should take well under a frame.
//
// Counters: feet; peak_MB the peak resident memory above the start of the run; digest, 32
// bits of a hash of the mesh, the same before and after a change that keeps the result.

#include "BenchMemory.h"
#include "MeshDigest.h"
#include "support/TrelSupportBaseBuilder.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

QList<QVector3D> feet(int n)
{
    QRandomGenerator rng(42);
    const double side = std::sqrt(4.0 * n);
    QList<QVector3D> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out << QVector3D(float(rng.bounded(side)), float(rng.bounded(side)), 0.0f);
    return out;
}

// 32 bits of a digest of the slab's vertices and indices, so that a faster builder can be
// shown to give the same mesh (a counter holds it exactly).
quint32 digestOf(const QList<QVector3D> &vertices, const QList<unsigned int> &indices)
{
    uint64_t h = TrelBench::hashBytes(TrelBench::digestSeed, vertices.constData(),
                                      std::size_t(vertices.size()) * sizeof(QVector3D));
    h = TrelBench::hashBytes(h, indices.constData(),
                             std::size_t(indices.size()) * sizeof(unsigned int));
    return quint32(h ^ (h >> 32));
}

qsizetype buildOnce(const QList<QVector3D> &points, TrelSupportParam::BaseStyle style,
                    quint32 *digest = nullptr, int *parts = nullptr, int *largest = nullptr)
{
    TrelSupportBaseBuilder builder;
    builder.setPoints(points);
    builder.setBaseType(style);
    builder.setThickness(1.001f);
    builder.setRadius(0.3f);
    const auto outline = builder.buildSubface(style);
    if (parts)
        *parts = int(outline.size());
    if (largest) {
        *largest = 0;
        for (const auto &part : outline) {
            int n = 0;
            for (const auto &contour : part)
                n += int(contour.size());
            *largest = std::max(*largest, n);
        }
    }
    QSharedPointer<QList<QVector3D>> vertices;
    QSharedPointer<QList<unsigned int>> indices;
    builder.buildRaftFace(outline, style, vertices, indices);
    benchmark::DoNotOptimize(indices->data());
    if (digest)
        *digest = digestOf(*vertices, *indices);
    return indices->size() / 3;
}

void raft(benchmark::State &state)
{
    const int n = int(state.range(0));
    const auto style = TrelSupportParam::BaseStyle(state.range(1));
    const QList<QVector3D> points = feet(n);
    qsizetype triangles = 0;
    for (auto _ : state)
        triangles = buildOnce(points, style);
    // One more run, untimed, for the peak: resetting it costs more than the run.
    const long base = BenchMemory::resetPeak();
    quint32 digest = 0;
    int parts = 0, largest = 0;
    buildOnce(points, style, &digest, &parts, &largest);
    const long peak = BenchMemory::peakKb();
    state.counters["digest"] = double(digest);
    state.counters["feet"] = n;
    state.counters["parts"] = parts;
    state.counters["largest_part_points"] = largest;
    state.counters["triangles"] = double(triangles);
    state.counters["peak_MB"] = double(peak - base) / 1e3;
}

} // namespace

BENCHMARK(raft)
    ->ArgNames({"feet", "style"})
    ->ArgsProduct({{200, 1000, 2000, 10000}, {2, 3, 4}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
