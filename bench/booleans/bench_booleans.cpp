// The booleans of whole models against the bare corefinement, single-threaded, on two
// overlapping dental arches (the second turned 7 degrees about z and moved by (3, 2, 1.5)
// mm):
// - the selection union end to end through the worker (snapshots, conversions, operand
//   checks, the kernel and the check of its result, write-back into a model, the loader) as a ratio
//   to the bare corefinement of the same two surface meshes in the same run, the fastest of three
//   alternating rounds each (aim: at most 1.4);
// - A minus B through the kernel (boolDiffOfObject_cork) beside the corefinement
//   (boolDiffOfObject), both with a loader (aim: the kernel faster), and A minus B of the
//   dialog (diffTwoModel) end to end;
// - the faired hole fill of a tube's open end of 100, 1,000 and 5,000 border edges as a
//   ratio to the fill without fairing.
// Everything runs on the scene's thread, so no call waits for another thread.
//
// Usage: bench_booleans [along across]   (default 700 100, about 140k triangles an arch)

#include "ArchSceneMesh.h"

#include "meshlib/TrelMeshConversion.h"
#include "meshlib/TrelMeshOperations.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "modelio/TrelModelLoader.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"

#include <QGuiApplication>
#include <QUndoStack>

#include <algorithm>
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

// An open tube of k segments, radius 20 mm, height 10 mm: two border loops of k edges.
QSharedPointer<TrelModelData> tube(int k)
{
    QList<QVector3D> vertices;
    QList<unsigned int> indices;
    for (int ring = 0; ring < 2; ++ring)
        for (int i = 0; i < k; ++i) {
            const double a = 2 * M_PI * i / k;
            // The open end undulates, so that the fairing has a shape to follow.
            vertices << QVector3D(float(20 * std::cos(a)), float(20 * std::sin(a)),
                                  float(ring * (10 + 3 * std::sin(3 * a))));
        }
    for (int i = 0; i < k; ++i) {
        const unsigned a = unsigned(i), b = unsigned((i + 1) % k), c = a + unsigned(k),
                       d = b + unsigned(k);
        indices << a << b << d << a << d << c;
    }
    auto data = QSharedPointer<TrelModelData>::create();
    data->setVertexArray(QSharedPointer<QList<QVector3D>>::create(vertices));
    data->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(indices));
    return data;
}

double fillSeconds(const TrelModelData &data, bool fair, bool *closedOne)
{
    TrelSurfaceMesh mesh;
    if (!TrelModelDataToOffInternal(data, mesh).ok())
        return -1;
    const std::vector<TrelHalfedgeIndex> holes = trelBoundaryCycles(mesh);
    if (holes.empty())
        return -1;
    const auto start = Clock::now();
    *closedOne = trelFillHole(mesh, holes.front(), fair);
    return secondsSince(start);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int along = argc > 2 ? std::atoi(argv[1]) : 700;
    const int across = argc > 2 ? std::atoi(argv[2]) : 100;

    TrelBench::ArchMesh first = TrelBench::makeDentalArch(along, across);
    TrelBench::ArchMesh second = first;
    const double angle = 7.0 * M_PI / 180.0, c = std::cos(angle), s = std::sin(angle);
    for (std::size_t i = 0; i + 2 < second.vertices.size(); i += 3) {
        const double x = second.vertices[i], y = second.vertices[i + 1];
        second.vertices[i] = float(c * x - s * y + 3.0);
        second.vertices[i + 1] = float(s * x + c * y + 2.0);
        second.vertices[i + 2] = float(second.vertices[i + 2] + 1.5);
    }
    std::printf("arches: %zu + %zu triangles\n", first.triangles.size() / 3,
                second.triangles.size() / 3);

    QUndoStack stack;
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    manager->setUndoRedoStack(&stack);
    QList<TrelModelInstance *> models;
    for (const TrelBench::ArchMesh *arch : {&first, &second}) {
        auto instance = QSharedPointer<TrelModelInstance>::create();
        instance->addChild(TrelBench::sceneMeshOf(*arch, true));
        auto entry = TrelModelInstanceManager::EntryPtr::create();
        entry->instance = instance;
        manager->addInstanceEntryListWithoutLocation({entry});
        models << instance.data();
    }
    manager->selectInstances(models);

    TrelModelDataToOffFormat worker;
    worker.setModelInstanceManager(manager);

    // The bare corefinement of the same operands, converted beforehand.
    const QList<TrelModelDataToOffFormat::Source> sources = worker.takeSources(models);
    TrelSurfaceMesh a, b, bare;
    if (!TrelModelDataToOffInternal(*sources.at(0).mesh, a, sources.at(0).toWorld).ok()
        || !TrelModelDataToOffInternal(*sources.at(1).mesh, b, sources.at(1).toWorld).ok()) {
        std::printf("the arches could not be converted\n");
        return 1;
    }
    // The machine is shared: the bare and the end-to-end run alternate, and each side counts
    // its fastest round.
    constexpr int rounds = 3;
    double bareSeconds = 0, unionSeconds = 0;
    bool bareOk = true;
    int delivered = 0;
    QObject::connect(&worker, &TrelModelDataToOffFormat::BoolOperateModelFinished, &worker,
                     [&delivered](const TrelModelLoader::ModelInfo &, bool) { ++delivered; });
    for (int round = 0; round < rounds; ++round) {
        TrelSurfaceMesh bare;
        auto start = Clock::now();
        bareOk = trelCorefine(TrelBooleanOp::Union, a, b, bare, false).ok() && bareOk;
        const double bareRound = secondsSince(start);

        manager->selectInstances(models);
        start = Clock::now();
        worker.unionModel();
        const double unionRound = secondsSince(start);
        std::printf("round %d: union end to end %.3f s, bare corefinement %.3f s\n", round + 1,
                    unionRound, bareRound);
        bareSeconds = round == 0 ? bareRound : std::min(bareSeconds, bareRound);
        unionSeconds = round == 0 ? unionRound : std::min(unionSeconds, unionRound);
    }

    TrelSurfaceMesh checked;
    auto start = Clock::now();
    const bool checkedOk = trelCorefine(TrelBooleanOp::Union, a, b, checked, true).ok();
    std::printf("corefinement with the operand checks %.3f s (%s)\n", secondsSince(start),
                checkedOk ? "ok" : "FAILED");
    std::printf("selection union end to end %.3f s (%s), bare corefinement %.3f s (%s): "
                "ratio %.2f (aim <= 1.4)\n",
                unionSeconds, delivered == rounds ? "delivered" : "NOT delivered", bareSeconds,
                bareOk ? "ok" : "FAILED", bareSeconds > 0 ? unionSeconds / bareSeconds : 0.0);

    TrelModelLoader loader;
    int loaded = 0;
    QObject::connect(&loader, &TrelModelLoader::BoolOperateModelFinished, &loader,
                     [&loaded](const TrelModelLoader::ModelInfo &, bool) { ++loaded; });
    start = Clock::now();
    const bool kernelOk = worker.boolDiffOfObject_cork(models.at(0), {models.at(1)}, &loader);
    const double kernelSeconds = secondsSince(start);
    start = Clock::now();
    const bool cgalOk = worker.boolDiffOfObject(models.at(0), {models.at(1)}, &loader);
    const double cgalSeconds = secondsSince(start);
    std::printf("A - B: kernel %.3f s (%s), corefinement %.3f s (%s): kernel/corefinement "
                "%.2f (aim < 1)\n",
                kernelSeconds, kernelOk ? "ok" : "FAILED", cgalSeconds, cgalOk ? "ok" : "FAILED",
                cgalSeconds > 0 ? kernelSeconds / cgalSeconds : 0.0);

    // A minus B as the dialog asks for it, written back through the worker's delivery.
    delivered = 0;
    start = Clock::now();
    worker.diffTwoModel(models.at(0), models.at(1));
    std::printf("A - B of the dialog (diffTwoModel) %.3f s (%s)\n", secondsSince(start),
                delivered == 1 ? "delivered" : "NOT delivered");

    for (int k : {100, 1000, 5000}) {
        const QSharedPointer<TrelModelData> open = tube(k);
        bool plainClosed = false, fairClosed = false;
        const double plain = fillSeconds(*open, false, &plainClosed);
        const double faired = fillSeconds(*open, true, &fairClosed);
        std::printf("hole of %d edges: faired %.3f s (%s), plain %.3f s (%s): ratio %.1f\n", k,
                    faired, fairClosed ? "filled" : "open", plain, plainClosed ? "filled" : "open",
                    plain > 0 ? faired / plain : 0.0);
    }
    manager->removeAllInstanceEntryList();
    manager->setUndoRedoStack(nullptr);
    return 0;
}
