// The mesh-processing worker's conversions and write-back on the shared dental arch, next to
// the loader's own preparation of the same mesh: both conversions into a surface mesh,
// offToModelData back, and meshTomodleReTopology (the write-back with its rebuilt arrays).
// Each step runs on the full arch and on one of a quarter of its triangles, so that a step
// growing faster than the triangles shows as a ratio well above 4. Reports wall time (the
// best of three runs) and the peak resident memory above what the process held before the
// step (the step's outputs included).
//
// Usage: bench_meshtools [along across]      (default: 1400 200; the quarter halves both)

#include "ArchSceneMesh.h"
#include "BenchMemory.h"

#include "meshlib/TrelMeshConversion.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Figure
{
    double seconds = 0;
    double peakMb = 0;
};

// setup runs untimed before every run; run is the step. The peak is that of the last run.
Figure measure(const std::function<void()> &setup, const std::function<void()> &run)
{
    Figure f{1e30, 0};
    for (int k = 0; k < 3; ++k) {
        setup();
        const long base = BenchMemory::resetPeak();
        const auto t0 = Clock::now();
        run();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        f.seconds = std::min(f.seconds, s);
        f.peakMb = double(BenchMemory::peakKb() - base) / 1024.0;
    }
    return f;
}

struct Row
{
    const char *name;
    Figure full, quarter;
};

std::vector<Figure> runSteps(const TrelBench::ArchMesh &arch, long long *triangles)
{
    TrelModelDataToOffFormat worker;
    const QSharedPointer<TrelModelData> source = TrelBench::sceneMeshOf(arch);
    *triangles = source->getIndexArray()->size() / 3;
    QMatrix4x4 matrix;
    matrix.translate(3, -2, 1);
    matrix.rotate(30, 0, 0, 1);

    std::vector<Figure> figures;
    QSharedPointer<TrelModelData> target;
    auto freshCopy = [&] {
        target = QSharedPointer<TrelModelData>::create();
        target->setVertexArray(QSharedPointer<QList<QVector3D>>::create(*source->getVertexArray()));
        target->setIndiceArray(
            QSharedPointer<QList<unsigned int>>::create(*source->getIndexArray()));
        target->setPickedFaceArray(
            QSharedPointer<QList<QVector2D>>::create(*source->getPickedFaceArray()));
    };
    auto prepare = [&](bool weld) {
        TrelMeshPreparation::Options options;
        options.weld = weld;
        TrelMeshPreparation::Passes passes;
        if (!TrelMeshPreparation::prepare(*target, options, passes).ok())
            std::fprintf(stderr, "the preparation failed\n");
    };
    // The loader's preparation of a file (welded) and of a mesh tool's result (not welded).
    figures.push_back(measure(freshCopy, [&] { prepare(true); }));
    figures.push_back(measure(freshCopy, [&] { prepare(false); }));

    Mesh mesh;
    figures.push_back(measure([&] { mesh = Mesh(); },
                              [&] {
                                  if (!worker.TrelModelDataToOffInternal(source.data(), mesh).ok())
                                      std::fprintf(stderr, "the arch did not convert\n");
                              }));
    figures.push_back(
        measure([&] { mesh = Mesh(); },
                [&] {
                    if (!worker.TrelModelDataToOffInternal(source.data(), mesh, matrix).ok())
                        std::fprintf(stderr, "the arch did not convert with the matrix\n");
                }));
    QSharedPointer<TrelModelData> back;
    figures.push_back(measure([&] { back = QSharedPointer<TrelModelData>::create(); },
                              [&] { worker.offToModelData(mesh, back.data()); }));
    // The write-back into a prepared model, as the tools rewrite one in the scene.
    Mesh moved;
    figures.push_back(measure(
        [&] {
            freshCopy();
            prepare(false);
            moved = mesh.copy();
        },
        [&] {
            worker.meshTomodleReTopology(target.data(), std::move(moved), QMatrix4x4(), false);
        }));
    // Its parts: the mapped mesh rebuilt from its soup, and the arrays rebuilt in place.
    figures.push_back(measure([&] { moved = Mesh(); },
                              [&] {
                                  if (!trelMappedSurfaceMesh(mesh, QMatrix4x4(), moved).ok())
                                      std::fprintf(stderr, "the mapped mesh was refused\n");
                              }));
    figures.push_back(measure(
        [&] {
            freshCopy();
            prepare(false);
        },
        [&] { TrelMeshPreparation::rebuildArraysInPlace(*target); }));
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int along = argc > 2 ? std::atoi(argv[1]) : 1400;
    const int across = argc > 2 ? std::atoi(argv[2]) : 200;
    long long fullTriangles = 0, quarterTriangles = 0;
    const std::vector<Figure> quarter
        = runSteps(TrelBench::makeDentalArch(along / 2, across / 2), &quarterTriangles);
    const std::vector<Figure> full
        = runSteps(TrelBench::makeDentalArch(along, across), &fullTriangles);
    const char *names[] = {"loader preparation (welded)",
                           "loader preparation (tool result)",
                           "to surface mesh",
                           "to surface mesh with matrix",
                           "offToModelData",
                           "write-back with rebuild",
                           "  its mapped mesh from the soup",
                           "  its arrays rebuilt in place"};
    std::printf("arch of %lld triangles (quarter: %lld)\n", fullTriangles, quarterTriangles);
    std::printf("  %-34s %9s %9s %9s %9s\n", "step", "time s", "peak MB", "quarter s", "ratio");
    static_assert(sizeof names / sizeof *names == 8);
    for (size_t k = 0; k < full.size() && k < 8; ++k)
        std::printf("  %-34s %9.3f %9.0f %9.3f %9.2f\n", names[k], full[k].seconds, full[k].peakMb,
                    quarter[k].seconds,
                    quarter[k].seconds > 0 ? full[k].seconds / quarter[k].seconds : 0.0);
    std::printf("write-back / loader preparation: %.2f (welded), %.2f (tool result); aim 1.2\n",
                full[5].seconds / full[0].seconds, full[5].seconds / full[1].seconds);
    return 0;
}
