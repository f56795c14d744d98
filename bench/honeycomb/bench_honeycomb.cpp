// The honeycomb base under a synthetic dental arch of about 300k triangles, end to end
// through the worker (outline, prism, resource meshes, conversions, the four booleans, the
// soundness checks and the write-back), as a ratio to the same four corefinements on the same
// surface meshes, converted beforehand, in the same run (aim: at most 1.3). The machine is
// shared: the two alternate for three rounds, the bare one first, and each side counts its
// fastest round. The worker's mesh is checked to bound a volume, with the volume of the bare
// union beside it, and its pieces are counted (one: every socket joined to the plate).
//
// Usage: bench_honeycomb [along across]   (default 1000 150)

#include "ArchSceneMesh.h"

#include "meshlib/TrelMeshConversion.h"
#include "meshlib/TrelMeshOperations.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "modelio/TrelModelLoader.h"
#include "scene/TrelMeshShells.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelBoundingBoxf.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QMatrix4x4 moved(float x, float y, float z)
{
    QMatrix4x4 m;
    m.translate(x, y, z);
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int along = argc > 2 ? std::atoi(argv[1]) : 1000;
    const int across = argc > 2 ? std::atoi(argv[2]) : 150;
    const TrelBench::ArchMesh arch = TrelBench::makeDentalArch(along, across);
    std::printf("arch: %zu triangles\n", arch.triangles.size() / 3);

    auto instance = QSharedPointer<TrelModelInstance>::create();
    QSharedPointer<TrelModelData> model = TrelBench::sceneMeshOf(arch);
    instance->addChild(model);
    TrelModelDataToOffFormat worker;

    // The same operands as surface meshes, placed as the worker places them.
    TrelModelLoader loader;
    QSharedPointer<TrelModelData> lattice, blocks, cutters;
    try {
        lattice = loader.GetModelFromFile(QStringLiteral(":/Resources/Hexagonal_mesh.STL"));
        blocks = loader.GetModelFromFile(QStringLiteral(":/Resources/three_cube.STL"));
        cutters = loader.GetModelFromFile(QStringLiteral(":/Resources/three_cube2.stl"));
    } catch (...) {
    }
    if (!lattice || !blocks || !cutters) {
        std::printf("the resource meshes could not be read\n");
        return 1;
    }
    const TrelModelDataToOffFormat::CounterGeometry prism
        = worker.getCounterGeometry(worker.plateOutline(instance.data(), 2), 1.99f);
    QList<unsigned int> plateIndices;
    for (const auto &t : prism.triangles)
        plateIndices << t[0] << t[1] << t[2];
    TrelModelData plate;
    plate.setVertexArray(QSharedPointer<QList<QVector3D>>::create(prism.vertices));
    plate.setIndiceArray(QSharedPointer<QList<unsigned int>>::create(plateIndices));
    const TrelBoundingBoxf box = instance->getBoundingBox();
    const QVector3D c = box.center();
    TrelBoundingBoxf blockBox;
    for (const QVector3D &v : *blocks->getVertexArray())
        blockBox.expandBy(v);
    const float ys
        = c.y() - ((box.yMax() - box.yMin()) - (blockBox.yMax() - blockBox.yMin())) / 2 + 1.5f;
    QMatrix4x4 latticeMatrix = moved(c.x(), c.y(), 1.99f / 2);
    latticeMatrix.scale(1, 1, 1.99f);
    TrelSurfaceMesh modelMesh, plateMesh, latticeMesh, cutterMesh, blockMesh;
    QMatrix4x4 toWorld;
    instance->computeLocalToWorldMatrix(toWorld);
    if (!TrelModelDataToOffInternal(*model, modelMesh, toWorld).ok()
        || !TrelModelDataToOffInternal(plate, plateMesh, QMatrix4x4()).ok()
        || !TrelModelDataToOffInternal(*lattice, latticeMesh, latticeMatrix).ok()
        || !TrelModelDataToOffInternal(*cutters, cutterMesh, moved(c.x(), ys, -1.51f)).ok()
        || !TrelModelDataToOffInternal(*blocks, blockMesh, moved(c.x(), ys, 2.51f)).ok()) {
        std::printf("the operands could not be converted\n");
        return 1;
    }
    // The plate's mid-height on the tray, as the worker leaves it.
    TrelSurfaceMesh lowered;
    plate.genBoundBox();
    if (!TrelModelDataToOffInternal(plate, lowered, moved(0, 0, -1.99f / 2)).ok())
        return 1;

    double bareSeconds = 0, workerSeconds = 0;
    bool bareOk = true, workerOk = true;
    double bareVolume = 0;
    QList<QSharedPointer<TrelModelData>> based;
    constexpr int rounds = 3;
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        TrelSurfaceMesh windowed, latticed, base, united;
        bareOk
            = trelCorefine(TrelBooleanOp::Difference, lowered, cutterMesh, windowed, false).ok()
              && trelCorefine(TrelBooleanOp::Intersection, windowed, latticeMesh, latticed, false)
                     .ok()
              && trelCorefine(TrelBooleanOp::Union, latticed, blockMesh, base, false).ok()
              && trelCorefine(TrelBooleanOp::Union, modelMesh, base, united, false).ok() && bareOk;
        const double bareRound = secondsSince(start);
        bareVolume = trelVolume(united);

        start = Clock::now();
        based = worker.createHexagonalInstace2(instance.data(), 1.99f, 1, 1);
        const double workerRound = secondsSince(start);
        workerOk = based.size() == 1 && workerOk;
        std::printf("round %d: worker %.3f s, the four corefinements alone %.3f s\n", round + 1,
                    workerRound, bareRound);
        bareSeconds = round == 0 ? bareRound : std::min(bareSeconds, bareRound);
        workerSeconds = round == 0 ? workerRound : std::min(workerSeconds, workerRound);
    }

    bool sound = false;
    double workerVolume = 0;
    int pieces = 0;
    if (workerOk) {
        pieces = trelShellCount(*based.first()->getIndexArray(),
                                based.first()->getVertexArray()->size());
        TrelSurfaceMesh result;
        if (TrelModelDataToOffInternal(*based.first(), result).ok()) {
            sound = trelBoundsVolume(result);
            workerVolume = trelVolume(result);
        }
    }
    std::printf("worker: %s, %lld triangles, %s, volume %.3f mm3 (bare union %.3f mm3)\n",
                workerOk ? "ok" : "FAILED",
                workerOk ? (long long)(based.first()->getIndexArray()->size() / 3) : 0LL,
                sound ? "bounds a volume" : "NOT a sound solid", workerVolume, bareVolume);
    // Every socket joined to the plate: one piece, nothing left loose.
    std::printf("worker: %d piece(s)\n", pieces);
    std::printf("worker %.3f s, the four corefinements alone %.3f s (%s)\n", workerSeconds,
                bareSeconds, bareOk ? "ok" : "FAILED");
    std::printf("worker / bare: %.2f (aim: at most 1.3)\n",
                bareSeconds > 0 ? workerSeconds / bareSeconds : 0.0);
    return workerOk && bareOk && sound && pieces == 1 ? 0 : 1;
}
