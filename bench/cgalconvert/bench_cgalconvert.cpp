// Scene mesh -> CGAL surface mesh (with the soup repair) -> scene mesh for a closed torus of
// 1,000,000 triangles and 500,000 vertices: the first and last step of every CGAL mesh
// operation (repair, booleans, cuts).
//
// Counters: peak_MB the peak resident memory above the start of the run (input mesh
// excluded, output included).

#include "BenchMemory.h"
#include "meshlib/TrelMeshConversion.h"
#include "scene/TrelModelData.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

TrelModelData &torus()
{
    static TrelModelData mesh = [] {
        const int rings = 1000, segments = 500;
        const double pi = 3.14159265358979323846;
        auto v = QSharedPointer<QList<QVector3D>>::create();
        auto i = QSharedPointer<QList<unsigned int>>::create();
        for (int a = 0; a < rings; ++a)
            for (int b = 0; b < segments; ++b) {
                const double u = 2 * pi * a / rings, w = 2 * pi * b / segments;
                const double r = 20.0 + 6.0 * std::cos(w);
                *v << QVector3D(float(r * std::cos(u)), float(r * std::sin(u)),
                                float(6.0 * std::sin(w)));
            }
        const auto at
            = [&](int a, int b) { return unsigned((a % rings) * segments + b % segments); };
        for (int a = 0; a < rings; ++a)
            for (int b = 0; b < segments; ++b)
                *i << at(a, b) << at(a + 1, b) << at(a + 1, b + 1) << at(a, b) << at(a + 1, b + 1)
                   << at(a, b + 1);
        TrelModelData m;
        m.setVertexArray(v);
        m.setIndiceArray(i);
        return m;
    }();
    return mesh;
}

void convertOnce(TrelModelData &in, benchmark::State &state)
{
    TrelSurfaceMesh surface;
    if (!TrelModelDataToOffInternal(in, surface).ok() || surface.numberOfFaces() != 1000000)
        state.SkipWithError("torus did not convert");
    TrelModelData out;
    offToModelData(surface, out);
    benchmark::DoNotOptimize(out.getIndexArray()->data());
}

void roundTrip(benchmark::State &state)
{
    TrelModelData &in = torus();
    for (auto _ : state)
        convertOnce(in, state);
    // One more run, untimed, for the peak: resetting it costs more than the run.
    const long base = BenchMemory::resetPeak();
    convertOnce(in, state);
    state.counters["peak_MB"] = double(BenchMemory::peakKb() - base) / 1e3;
    state.SetItemsProcessed(state.iterations() * 1000000);
}

void toSurfaceOnly(benchmark::State &state)
{
    TrelModelData &in = torus();
    for (auto _ : state) {
        TrelSurfaceMesh surface;
        if (!TrelModelDataToOffInternal(in, surface).ok())
            state.SkipWithError("torus did not convert");
        benchmark::DoNotOptimize(&surface);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}

} // namespace

BENCHMARK(roundTrip)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(toSurfaceOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
