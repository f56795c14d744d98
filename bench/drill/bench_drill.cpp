// Hole drilling on a dental arch, single-threaded, with 1, 5 and 20 cylinder marks of
// 3 x 4 mm on its crowns (the middle of every crown, then a second mark beside the middle
// of six of them):
// - Apply end to end (digHoleWithUnionModel: the model's world copy, the marks united by
//   the kernel, the kernel difference, the hand-over of the result to the scene);
// - the kernel difference alone (corkblooenDigHole) on the same body and united cutter;
// - the corefinement (boolOperationOfTowObject) on the same body and united cutter.
// Each with its time and peak resident memory; the kernel runs with their intersection
// search attempts and the questions left to the exact tier. Aim: the kernel run within 1.5
// times the corefinement.
//
// Usage: bench_drill [along across]   (default 700 100, about 140k triangles)

#include "ArchMesh.h"
#include "BenchMemory.h"

#include "boolean/KernelStats.h"
#include "meshtools/TrelBoolOperationHelper.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"

#include <QGuiApplication>
#include <QUndoStack>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QSharedPointer<TrelModelData> modelOf(const QList<QVector3D> &vertices,
                                      const QList<unsigned int> &indices)
{
    auto data = QSharedPointer<TrelModelData>::create();
    data->setVertexArray(QSharedPointer<QList<QVector3D>>::create(vertices));
    data->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(indices));
    data->setPickedFaceArray(
        QSharedPointer<QList<QVector2D>>::create(indices.size(), QVector2D(0, 0)));
    return data;
}

QSharedPointer<TrelModelData> archModel(const TrelBench::ArchMesh &arch)
{
    QList<QVector3D> vertices;
    for (std::size_t i = 0; i + 2 < arch.vertices.size(); i += 3)
        vertices << QVector3D(arch.vertices[i], arch.vertices[i + 1], arch.vertices[i + 2]);
    auto data
        = modelOf(vertices, QList<unsigned int>(arch.triangles.begin(), arch.triangles.end()));
    TrelMeshPreparation::rebuildArrays(*data);
    return data;
}

// A point of the arch's top grid: row i along the arch, column j across it (the arch
// builder adds each row's top points, then its two floor corners).
QVector3D topPoint(const TrelBench::ArchMesh &arch, int across, int i, int j)
{
    const std::size_t v = std::size_t(i) * std::size_t(across + 2) + std::size_t(j);
    return QVector3D(arch.vertices[3 * v], arch.vertices[3 * v + 1], arch.vertices[3 * v + 2]);
}

// The marks on the crowns: the middle of crown k (of fourteen) and, for the extra six, a
// point beside it across the arch.
QList<QVector3D> crownPoints(const TrelBench::ArchMesh &arch, int along, int across, int count)
{
    QList<QVector3D> points;
    auto at = [&](int crown, double t) {
        const int i = int(std::lround((crown + 0.5) / 14.0 * (along - 1)));
        const int j = int(std::lround((t + 1) / 2 * (across - 1)));
        points << topPoint(arch, across, i, j);
    };
    if (count == 1) {
        at(7, 0);
    } else if (count == 5) {
        for (int crown : {1, 4, 7, 10, 13})
            at(crown, 0);
    } else {
        for (int crown = 0; crown < 14; ++crown)
            at(crown, 0);
        for (int crown : {0, 2, 5, 8, 11, 13})
            at(crown, 0.7);
    }
    return points;
}

struct Run
{
    bool ok = false;
    double seconds = 0;
    long peakKb = 0;
    trelbool::KernelStats stats;
};

void print(const char *name, const Run &run, bool kernel)
{
    std::printf("  %-28s %8.3f s  peak %7ld MB  %s", name, run.seconds, run.peakKb / 1024,
                run.ok ? "ok" : "FAILED");
    if (kernel)
        std::printf("  attempts %d, exact tier %d of %d predicate calls", run.stats.attempts,
                    run.stats.exactCount, run.stats.predicateCalls);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int along = argc > 2 ? std::atoi(argv[1]) : 700;
    const int across = argc > 2 ? std::atoi(argv[2]) : 100;
    const TrelBench::ArchMesh arch = TrelBench::makeDentalArch(along, across);
    std::printf("arch: %zu triangles\n", arch.triangles.size() / 3);

    QUndoStack stack;
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    manager->setUndoRedoStack(&stack);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(archModel(arch));
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = instance;
    manager->addInstanceEntryListWithoutLocation({entry});
    manager->selectInstances({instance.data()});

    // The helper stays on this thread: Apply runs to its end inside the call.
    TrelBoolOperationHelper *helper = TrelBoolOperationHelper::GetInstance();
    helper->setModelInstanceManager(manager);
    helper->setPreviewContainer(QSharedPointer<TrelGroup>::create());
    int handedOver = 0;
    QObject::connect(helper, &TrelBoolOperationHelper::BoolOperateModelReplacing, helper,
                     [&handedOver] { ++handedOver; });
    TrelModelDataToOffFormat worker;
    worker.setModelInstanceManager(manager);

    for (int count : {1, 5, 20}) {
        const QList<QVector3D> points = crownPoints(arch, along, across, count);
        auto mark = [&] {
            helper->removeAllChildren();
            for (const QVector3D &p : points) {
                helper->setPickPoint(p);
                helper->setPickNormal(QVector3D(0, 0, 1));
                helper->replaceCutter();
                helper->onLabelDigHolePos(instance.data());
            }
        };
        std::printf("%d mark%s\n", count, count == 1 ? "" : "s");

        mark();
        Run apply;
        BenchMemory::resetPeak();
        handedOver = 0;
        auto start = Clock::now();
        helper->digHoleWithUnionModel(instance.data());
        apply.seconds = secondsSince(start);
        apply.peakKb = BenchMemory::peakKb();
        apply.stats = trelbool::lastKernelStats();
        apply.ok = handedOver == 1;
        print("Apply end to end", apply, true);

        mark();
        const QSharedPointer<TrelModelData> united
            = TrelBoolOperationHelper::unitedCutter(helper->markWorldMeshes());
        helper->removeAllChildren();
        const TrelBoolOperationHelper::WorldMesh world
            = TrelBoolOperationHelper::worldMeshOfInstance(instance.data());
        if (!united) {
            std::printf("  no cutter\n");
            continue;
        }

        Run kernel;
        {
            QSharedPointer<TrelModelData> body = modelOf(world.vertices, world.indices);
            QList<QSharedPointer<TrelModelData>> results;
            BenchMemory::resetPeak();
            start = Clock::now();
            kernel.ok = worker.corkblooenDigHole(*body, *united, results, false);
            kernel.seconds = secondsSince(start);
            kernel.peakKb = BenchMemory::peakKb();
            kernel.stats = trelbool::lastKernelStats();
        }
        print("kernel difference", kernel, true);

        Run cgal;
        {
            QSharedPointer<TrelModelData> body = modelOf(world.vertices, world.indices);
            QList<QSharedPointer<TrelModelData>> results;
            BenchMemory::resetPeak();
            start = Clock::now();
            cgal.ok = worker.boolOperationOfTowObject(*body, *united, results, false);
            cgal.seconds = secondsSince(start);
            cgal.peakKb = BenchMemory::peakKb();
        }
        print("corefinement", cgal, false);
        if (cgal.seconds > 0)
            std::printf("  kernel / corefinement %.2f, Apply / corefinement %.2f (aim <= 1.5)\n",
                        kernel.seconds / cgal.seconds, apply.seconds / cgal.seconds);
    }
    helper->removeAllChildren();
    manager->removeAllInstanceEntryList();
    manager->setUndoRedoStack(nullptr);
    return 0;
}
