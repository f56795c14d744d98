// The scan-to-model job on synthetic open scans of about 200k, 500k and 1M triangles: an
// arch-like dome open below with a ragged lower edge and small holes in its flank, cut 3 mm
// up and walled down to a 6 mm base, on the worker's own thread from the request to its
// finish. In the same run the reference: the minimal CGAL pipeline on the same surface mesh
// (the clip at the cut, then one hole fill per border cycle), converted before the clock
// starts. Prints time (the best of three runs) and peak resident memory of both and whether
// the job stays within twice the reference's time.
//
// Usage: bench_scanbase [scale ...]     (triangles in thousands, default: 200 500 1000)

#include "BenchMemory.h"

#include "meshlib/TrelMeshBorders.h"
#include "meshlib/TrelMeshConversion.h"
#include "meshlib/TrelMeshOperations.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QUndoStack>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// rings x around quads, two triangles each; the lowest ring ragged, a hole every 97th quad
// of every 40th ring.
QSharedPointer<TrelModelData> openScan(int triangles)
{
    const int around = std::max(64, int(std::sqrt(triangles * 0.8)));
    const int rings = std::max(8, triangles / (2 * around));
    QList<QVector3D> vertices{QVector3D(0, 0, 10)};
    vertices.reserve(1 + rings * around);
    for (int i = 1; i <= rings; ++i) {
        const double theta = M_PI * 100.0 / 180.0 * i / rings;
        for (int j = 0; j < around; ++j) {
            const double phi = 2 * M_PI * j / around;
            double z = 10 * std::cos(theta);
            if (i == rings)
                z += 0.6 * std::sin(5 * phi) + 0.3 * ((j % 3) - 1);
            vertices << QVector3D(float(26 * std::sin(theta) * std::cos(phi)),
                                  float(16 * std::sin(theta) * std::sin(phi)), float(z));
        }
    }
    const auto at = [around](int i, int j) { return unsigned(1 + (i - 1) * around + j % around); };
    QList<unsigned int> indices;
    indices.reserve(qsizetype(6) * rings * around);
    for (int j = 0; j < around; ++j)
        indices << 0 << at(1, j) << at(1, j + 1);
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < around; ++j) {
            if (i % 40 == 20 && j % 97 == 13 && i + 2 < rings)
                continue;
            indices << at(i, j) << at(i + 1, j) << at(i + 1, j + 1);
            indices << at(i, j) << at(i + 1, j + 1) << at(i, j + 1);
        }
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(std::move(vertices)));
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(std::move(indices)));
    TrelMeshPreparation::rebuildArrays(*mesh);
    return mesh;
}

struct Figure
{
    double seconds = 0;
    double peakMb = 0;
    bool ok = false;
};

Figure job(TrelModelDataToOffFormat *worker, const QSharedPointer<TrelModelData> &mesh)
{
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    manager->addInstanceEntry(instance);
    Figure f;
    QEventLoop loop;
    const auto finished = QObject::connect(
        worker, &TrelModelDataToOffFormat::reapairScanDentalModelFinsh, &loop, [&](bool ok) {
            f.ok = ok;
            loop.quit();
        });
    const auto refused = QObject::connect(
        worker, &TrelModelDataToOffFormat::cannotReapairScanDentalModel, &loop, [&] {
            f.ok = false;
            loop.quit();
        });
    const long base = BenchMemory::resetPeak();
    const auto t0 = Clock::now();
    QMetaObject::invokeMethod(worker, "repairScanModelAndFairHole", Qt::QueuedConnection,
                              Q_ARG(TrelModelInstance *, instance.data()), Q_ARG(float, 3.0f),
                              Q_ARG(float, 6.0f), Q_ARG(QVector3D, QVector3D(0, 0, -1)),
                              Q_ARG(QVector3D, QVector3D(0, 0, 0)));
    loop.exec();
    f.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    f.peakMb = double(BenchMemory::peakKb() - base) / 1024.0;
    QObject::disconnect(finished);
    QObject::disconnect(refused);
    manager->removeAllInstanceEntryList();
    return f;
}

Figure reference(const QSharedPointer<TrelModelData> &mesh)
{
    Figure f;
    TrelSurfaceMesh surface;
    if (!TrelModelDataToOffInternal(*mesh, surface).ok())
        return f;
    const long base = BenchMemory::resetPeak();
    const auto t0 = Clock::now();
    // Keeps z above 3, as the job's cut does.
    f.ok = trelClipByPlane(surface, 0, 0, -1, 3).ok();
    for (TrelHalfedgeIndex h : trelBoundaryCycles(surface))
        f.ok = trelTriangulateHole(surface, h) && f.ok;
    f.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    f.peakMb = double(BenchMemory::peakKb() - base) / 1024.0;
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]) * 1000);
    if (sizes.empty())
        sizes = {200000, 500000, 1000000};
    TrelModelDataToOffFormat::registerMetaTypes();
    QUndoStack stack;
    TrelModelInstanceManager::getInstance()->setUndoRedoStack(&stack);
    QThread thread;
    auto *worker = new TrelModelDataToOffFormat;
    worker->setModelInstanceManager(TrelModelInstanceManager::getInstance());
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();

    std::printf("%10s %10s %10s %12s %12s %7s\n", "triangles", "job s", "job MB", "reference s",
                "reference MB", "ratio");
    bool holds = true;
    for (int size : sizes) {
        const QSharedPointer<TrelModelData> mesh = openScan(size);
        const long long triangles = mesh->getIndexArray()->size() / 3;
        // The best of three runs of each, taken in turn, so that a busy moment of a shared
        // machine does not decide the ratio.
        Figure ref, run;
        for (int k = 0; k < 3; ++k) {
            const Figure r = reference(mesh);
            const Figure j = job(worker, mesh);
            if (k == 0 || r.seconds < ref.seconds)
                ref = r;
            if (k == 0 || j.seconds < run.seconds)
                run = j;
        }
        const double ratio = ref.seconds > 0 ? run.seconds / ref.seconds : 0.0;
        holds = holds && ratio <= 2.0;
        std::printf("%10lld %10.3f %10.0f %12.3f %12.0f %7.2f%s%s\n", triangles, run.seconds,
                    run.peakMb, ref.seconds, ref.peakMb, ratio, run.ok ? "" : " (job failed)",
                    ref.ok ? "" : " (reference failed)");
    }
    std::printf("aim (the job within 2 x the reference): %s\n", holds ? "holds" : "missed");
    thread.quit();
    thread.wait();
    TrelModelInstanceManager::getInstance()->setUndoRedoStack(nullptr);
    return 0;
}
