// Support generation stages on a tray of four synthetic dental arches (about 566k triangles
// each, four noise seeds, lifted 5 mm) and on a defective copy of one arch (0.2 % of the
// triangles dropped, 0.2 % flipped, 0.2 % repeated, 0.1 % nudged), welded as a loader would.
// Per arch it times each generation step (world points, overhang points and their thinning,
// the face sampling passes, chains, trees, feet, connections, pieces) and a batch of
// downward rays through the generation's culled probe mesh, and prints render and
// segment-test counts and the peak resident memory.
//
// Then whole runs of the generation worker, as the window starts them, on the four arches:
// one model after another (the earlier code's way) and several at once, with wall and CPU
// time, the peak memory above the start of each run and a digest of every support's chain
// nodes (kinds, ends, radii, base points), which must be the same both ways; a cancel in
// the middle of the run at once; the defective arch against a clean one alone; and, when
// prusa-slicer is installed, its SLA export of the same four arches with supports on and off,
// the difference being its support generation.
//
// Usage: xvfb-run -a bench_supportgen [rays per arch, default 2000] [--no-peer] [--whole]
// [--head] (--whole: the whole runs only; --head: a defective CAD head's runs only, with the
// points left without a support). Under Mesa's software renderer every context starts
// rasterizer threads of its own, one a core; on two cores they crowd the model threads and
// some runs at once go no faster than one model after another. LP_NUM_THREADS=0 has each
// context draw in its own thread.

#include "ArchMesh.h"
#include "BenchMemory.h"
#include "MeshDigest.h"
#include "SupportArchModel.h"

#include "render/TrelPickingFramebuffer.h"
#include "scene/TrelGenFaceArrayFunctor.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGenNormalFunctor.h"
#include "scenegraph/TrelGeneratePickColorFunctor.h"
#include "scenegraph/TrelParallel.h"
#include "scenegraph/TrelTopologyFunctor.h"
#include "scenegraph/TrelUnifyVertFunctor.h"
#include "scenegraph/TriangleFunctor.h"
#include "support/TrelCreateSupportStrategy.h"
#include "support/TrelCreateSupports.h"
#include "support/TrelProbeMesh.h"
#include "support/TrelRayProbe.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportProbeVisitors.h"
#include "support/TrelSupportTreeData.h"

#include <random>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A CAD head for the support runs: an egg-shaped closed surface 56 x 64 x 76 mm, its chin
// and the back of the skull overhanging, with the arch's defects applied and welded as a
// loader would.
TrelBench::ArchMesh makeHead(int rings = 180, int segments = 360)
{
    TrelBench::ArchMesh mesh;
    const double pi = 3.14159265358979323846;
    mesh.vertices.insert(mesh.vertices.end(), {0.0f, 0.0f, -38.0f});
    for (int r = 1; r < rings; ++r) {
        const double polar = pi * r / rings;
        // Wider above the middle, as a skull over a chin.
        const double widen = 1.0 - 0.12 * std::cos(polar);
        for (int k = 0; k < segments; ++k) {
            const double around = 2.0 * pi * k / segments;
            mesh.vertices.push_back(float(28.0 * widen * std::sin(polar) * std::cos(around)));
            mesh.vertices.push_back(float(32.0 * widen * std::sin(polar) * std::sin(around)));
            mesh.vertices.push_back(float(-38.0 * std::cos(polar)));
        }
    }
    mesh.vertices.insert(mesh.vertices.end(), {0.0f, 0.0f, 38.0f});
    const auto at
        = [segments](int r, int k) { return uint32_t(1 + (r - 1) * segments + k % segments); };
    const uint32_t top = uint32_t(mesh.vertices.size() / 3 - 1);
    for (int k = 0; k < segments; ++k) {
        mesh.triangles.insert(mesh.triangles.end(), {0u, at(1, k + 1), at(1, k)});
        for (int r = 1; r + 1 < rings; ++r) {
            mesh.triangles.insert(mesh.triangles.end(), {at(r, k), at(r, k + 1), at(r + 1, k + 1)});
            mesh.triangles.insert(mesh.triangles.end(), {at(r, k), at(r + 1, k + 1), at(r + 1, k)});
        }
        mesh.triangles.insert(mesh.triangles.end(), {top, at(rings - 1, k), at(rings - 1, k + 1)});
    }
    return mesh;
}

QSharedPointer<TrelModelData> welded(const std::vector<float> &soup);

QSharedPointer<TrelModelData> defectiveArch()
{
    return welded(TrelBench::defectiveSoup(TrelBench::makeDentalArch()));
}

QSharedPointer<TrelModelData> welded(const std::vector<float> &soup)
{
    auto raw = QSharedPointer<TrelModelData>::create();
    QList<QVector3D> corners;
    QList<unsigned int> order;
    for (size_t i = 0; i + 2 < soup.size(); i += 3) {
        order.append(unsigned(corners.size()));
        corners.append(QVector3D(soup[i], soup[i + 1], soup[i + 2]));
    }
    raw->setVertexArray(QSharedPointer<QList<QVector3D>>::create(corners));
    raw->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(order));
    QList<QVector3D> vertices;
    QList<unsigned int> indices;
    TriangleFunctor<TrelUnifyVertFunctor> weld;
    weld.TrelUnifyVertFunctor::vertices = &vertices;
    weld.TrelUnifyVertFunctor::indices = &indices;
    raw->accept(weld);
    weld.reset();
    return modelData(std::move(vertices), std::move(indices));
}

uint64_t addVector(uint64_t h, const QVector3D &v)
{
    const float xyz[3] = {v.x(), v.y(), v.z()};
    return TrelBench::hashBytes(h, xyz, sizeof xyz);
}

// A digest of one model's supports: every piece's chain node, its kind, ends, radii and a
// base's points, bit for bit, in the pieces' order.
uint64_t digestOfPieces(const QList<QSharedPointer<TrelSupportInstance>> &pieces)
{
    uint64_t h = TrelBench::digestSeed;
    for (const auto &piece : pieces) {
        const auto node = piece->treeRelation();
        if (!node)
            continue;
        const int type = int(node->type);
        const float radii[2] = {node->startRadius, node->endRadius};
        h = TrelBench::hashBytes(h, &type, sizeof type);
        h = addVector(addVector(h, node->startPoint), node->endPoint);
        h = TrelBench::hashBytes(h, radii, sizeof radii);
        for (const QVector3D &p : std::as_const(node->points))
            h = addVector(h, p);
    }
    return h;
}

int supportCount(const QList<QSharedPointer<TrelSupportInstance>> &pieces)
{
    int n = 0;
    for (const auto &piece : pieces) {
        const auto node = piece->treeRelation();
        n += node && node->type == TrelSupportTreeData::SUPPORT_TOUCH ? 1 : 0;
    }
    return n;
}

// The digests of the arches' supports made by the strategy's steps called one by one.
std::vector<uint64_t> &stepDigests()
{
    static std::vector<uint64_t> digests;
    return digests;
}

void runArch(const char *name, const QSharedPointer<TrelModelData> &mesh, const QVector3D &at,
             int rays)
{
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setPosition(at);
    const qint64 rendersBefore = TrelPickingFramebuffer::renderCount();

    TrelCreateSupportStrategy strategy;
    strategy.setCurrentModel(instance.data());
    auto t = std::chrono::steady_clock::now();
    strategy.getWorldPoints();
    const double world = seconds(t);
    t = std::chrono::steady_clock::now();
    strategy.generateLowestPoints();
    const double lowest = seconds(t);
    t = std::chrono::steady_clock::now();
    strategy.filterLowestPoints();
    const double thinning = seconds(t);
    const qsizetype accepted = strategy.touchPoints().size();
    t = std::chrono::steady_clock::now();
    strategy.generateFacePoints();
    const double sampling = seconds(t);
    const int passes = strategy.facePointCollector().passCount();
    const qsizetype facePoints = strategy.facePointCollector().touchPoints().size();
    t = std::chrono::steady_clock::now();
    strategy.generateSupportTreeDatas();
    const double chains = seconds(t);
    const int chainRays = strategy.rayProbe()->castCount();
    // The steps in the worker's order: trees only when asked for, connections by default.
    t = std::chrono::steady_clock::now();
    const bool trees = strategy.parameters().supportStyle == TrelSupportParam::SUPPORT_TREE;
    if (trees)
        strategy.makeTree();
    const double treeSeconds = seconds(t);
    const int treeTests = strategy.segmentProbe()->testCount();
    t = std::chrono::steady_clock::now();
    strategy.generateSupportFootTreeData();
    const double feet = seconds(t);
    const int footRays = strategy.rayProbe()->castCount() - chainRays;
    t = std::chrono::steady_clock::now();
    if (strategy.parameters().hasConn)
        strategy.generateSupportConnectionTreeData();
    const double connections = seconds(t);
    const int strutTests = strategy.segmentProbe()->testCount() - treeTests;
    int struts = 0;
    for (const auto &node : strategy.treeDataList())
        struts += node->type == TrelSupportTreeData::SUPPORT_CONNECTION ? 1 : 0;
    t = std::chrono::steady_clock::now();
    TrelGeneralSupportFactory1 factory;
    strategy.GenerateSupportsFromTreeData(&factory, true);
    const double pieces = seconds(t);
    int supports = 0;
    for (const auto &node : strategy.treeDataList())
        supports += node->type == TrelSupportTreeData::SUPPORT_TOUCH ? 1 : 0;
    stepDigests().push_back(digestOfPieces(*strategy.supportInstanceList()));

    // Built by the chain step's first ray: its time is in the chains'.
    TrelProbeMesh *probe = strategy.probeMesh();
    const TrelBoundingBoxf box = strategy.modelBounds();
    const float head = strategy.parameters().supportHeadLength;
    const float radius = strategy.parameters().supportBodyRadius;
    int hits = 0;
    long long drawn = 0;
    t = std::chrono::steady_clock::now();
    for (int i = 0; i < rays; ++i) {
        // Down from points spread over the arch's box, as the foot rays go.
        const float u = float(i % 50) / 49.0f, v = float(i / 50 % 40) / 39.0f;
        const QVector3D eye(box.xMin() + u * (box.xMax() - box.xMin()),
                            box.yMin() + v * (box.yMax() - box.yMin()), box.zMax() - head);
        TrelIntersectFaceVisitor ray;
        ray.setViewPort(1.8f * radius);
        ray.setTouchSize(2.0f * strategy.parameters().supportTouchPointRadius);
        ray.setProbeMesh(probe);
        ray.setTarget(&strategy.probeTarget());
        ray.setEyesAndDirectionAndLength(eye, QVector3D(0, 0, -1), eye.z());
        instance->accept(ray);
        hits += ray.isIntersection() ? 1 : 0;
        drawn += probe ? probe->lastDrawnCount() : 0;
    }
    const double raySeconds = seconds(t);
    const int faces = probe ? probe->faceCount() : 0;
    strategy.releaseGLResources();

    std::printf(
        "%-10s faces %7d  world %.3f s  overhangs %.3f s  thinning %.3f s (%lld kept)"
        "  face points %.3f s (%d pass, %lld points, %lld touch points)  chains %.3f s"
        " (%d rays, with the probe grid)\n           trees %s%.3f s (%d segment tests)"
        "  feet %.3f s (%d rays)  connections %.3f s (%d struts, %d segment tests)  pieces %.3f s "
        "(%d supports, %lld nodes, %lld pieces, digest %016llx)\n           downward rays %d in "
        "%.3f s"
        " = %.0f/s (%d hits, %.0f triangles a ray)  renders %lld  peak %.0f MB\n",
        name, faces, world, lowest, thinning, (long long)accepted, sampling, passes,
        (long long)facePoints, (long long)strategy.touchPoints().size(), chains, chainRays,
        trees ? "" : "(off) ", treeSeconds, treeTests, feet, footRays, connections, struts,
        strutTests, pieces, supports, (long long)strategy.treeDataList().size(),
        (long long)strategy.supportInstanceList()->size(), (unsigned long long)stepDigests().back(),
        rays, raySeconds, rays / std::max(raySeconds, 1e-9), hits,
        rays ? double(drawn) / rays : 0.0,
        (long long)(TrelPickingFramebuffer::renderCount() - rendersBefore), peakMb());
    std::fflush(stdout);
}

// The lowest-point thinning on many noisy minima, as a scan's underside gives.
class ThinningStrategy : public TrelCreateSupportStrategy
{
public:
    void run(int count)
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> xy(0.0f, 80.0f), z(5.0f, 12.0f);
        m_lowestPoints.clear();
        for (int i = 0; i < count; ++i)
            m_lowestPoints.append(QSharedPointer<TouchPoint>::create(
                QVector3D(xy(random), xy(random), z(random)), QVector3D(0, 0, -1)));
        const auto t = std::chrono::steady_clock::now();
        filterLowestPoints();
        std::printf("lowest-point thinning: %d minima in %.3f s, %lld kept\n", count, seconds(t),
                    (long long)m_touchPoints.size());
    }
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6
           + double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
}

struct WholeRun
{
    double wall = 0.0;
    double cpu = 0.0;
    double peakMb = 0.0;
    uint64_t digest = 0;
    std::vector<uint64_t> perModel;
    int models = 0; // handed over
    int supports = 0;
    int unsupported = 0; // points the run reported it could not support
    QString end;
    double cancelMs = -1.0; // from the cancel to the end, when cancelled
};

// One run of the worker in its thread on the models; cancelAfterMs >= 0 cancels then.
WholeRun runWhole(TrelCreateSupports &worker,
                  const QList<QSharedPointer<TrelModelInstance>> &models, int atOnce,
                  int cancelAfterMs = -1)
{
    WholeRun result;
    std::atomic<bool> ended{false};
    uint64_t h = TrelBench::digestSeed;
    QList<QMetaObject::Connection> links;
    // Direct: the worker's thread hands over one model at a time, in the list's order.
    links << QObject::connect(
        &worker, &TrelCreateSupports::sig_addInstanceSupport, &worker,
        [&](TrelModelInstance *, spTrelGroup, spSupportInstanceList pieces) {
            ++result.models;
            result.supports += supportCount(*pieces);
            result.perModel.push_back(digestOfPieces(*pieces));
            h = TrelBench::hashBytes(h, &result.perModel.back(), sizeof(uint64_t));
        },
        Qt::DirectConnection);
    links << QObject::connect(
        &worker, &TrelCreateSupports::sig_pointsUnsupported, &worker,
        [&](TrelModelInstance *, int count, const QList<QVector3D> &) {
            result.unsupported += count;
        },
        Qt::DirectConnection);
    const auto endAs = [&](const char *how) {
        result.end = QString::fromLatin1(how);
        ended.store(true);
    };
    links << QObject::connect(
        &worker, &TrelCreateSupports::sig_generateFinish, &worker, [&] { endAs("finished"); },
        Qt::DirectConnection);
    links << QObject::connect(
        &worker, &TrelCreateSupports::sig_cancelSupportTask, &worker, [&] { endAs("cancelled"); },
        Qt::DirectConnection);
    links << QObject::connect(
        &worker, &TrelCreateSupports::sig_generateFailed, &worker,
        [&](const QString &) { endAs("failed"); }, Qt::DirectConnection);

    worker.setInstances(models);
    worker.setModelsAtOnce(atOnce);
    const long base = BenchMemory::resetPeak();
    const double cpu = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QMetaObject::invokeMethod(&worker, &TrelCreateSupports::createSupport, Qt::QueuedConnection);
    QElapsedTimer sinceCancel;
    while (!ended.load()) {
        if (cancelAfterMs >= 0 && !sinceCancel.isValid() && wall.elapsed() >= cancelAfterMs) {
            worker.setTaskCanceled(true);
            sinceCancel.start();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    result.wall = double(wall.nsecsElapsed()) / 1e9;
    result.cpu = cpuSeconds() - cpu;
    result.peakMb = double(BenchMemory::peakKb() - base) / 1024.0;
    if (sinceCancel.isValid())
        result.cancelMs = double(sinceCancel.nsecsElapsed()) / 1e6;
    result.digest = h;
    for (const auto &link : std::as_const(links))
        QObject::disconnect(link);
    worker.setTaskCanceled(false);
    return result;
}

void printWhole(const char *what, const WholeRun &run)
{
    std::printf("%-34s wall %.3f s  cpu %.3f s  peak +%.0f MB  %d models, %d supports, %d "
                "points unsupported  digest %016llx  (%s)\n",
                what, run.wall, run.cpu, run.peakMb, run.models, run.supports, run.unsupported,
                (unsigned long long)run.digest, qPrintable(run.end));
    std::fflush(stdout);
}

// The models placed, as one binary STL each, for the peer.
bool writeModel(const QString &path, const QSharedPointer<TrelModelInstance> &instance,
                const QSharedPointer<TrelModelData> &mesh)
{
    std::vector<float> soup;
    const QList<QVector3D> &v = *mesh->getVertexArray();
    const QVector3D at = instance->getPosition();
    soup.reserve(std::size_t(mesh->getIndexArray()->size()) * 3);
    for (unsigned int i : *mesh->getIndexArray()) {
        const QVector3D p = v[qsizetype(i)] + at;
        soup.insert(soup.end(), {p.x(), p.y(), p.z()});
    }
    return TrelBench::writeBinaryStl(path.toStdString(), soup);
}

double peerSeconds(const QString &program, const QStringList &files, bool supports,
                   const QString &out)
{
    QStringList args{"--export-sla",
                     "--printer-technology",
                     "SLA",
                     supports ? "--supports-enable" : "--supports-enable=0",
                     "--pad-enable=0",
                     "-o",
                     out};
    args += files;
    QProcess peer;
    peer.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    peer.start(program, args);
    if (!peer.waitForFinished(600000) || peer.exitCode() != 0)
        return -1.0;
    return double(t.nsecsElapsed()) / 1e9;
}

// The generation worker in a thread of its own, as the window runs it, with a context
// sharing the bench's; its context goes in its thread at the end.
struct WorkerOnThread
{
    WorkerOnThread(QOpenGLContext &context, const QSurfaceFormat &format)
    {
        thread.start();
        worker.moveToThread(&thread);
        worker.setContext(TrelCreateSupports::shareContext(&context, &thread));
        worker.setOffscreenSurface(TrelCreateSupports::makeSurface(format));
    }
    ~WorkerOnThread()
    {
        worker.setContext({});
        QMetaObject::invokeMethod(
            &worker, [] {}, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    QThread thread;
    TrelCreateSupports worker;
};

// The defective head alone, three runs of the worker: its points left without a support
// are reported, and its wall time is the median.
void headRuns(QOpenGLContext &context, const QSurfaceFormat &format)
{
    const TrelBench::ArchMesh head = makeHead();
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(welded(TrelBench::defectiveSoup(head)));
    instance->setPosition(QVector3D(0, 0, 43)); // the chin 5 mm above the tray
    std::printf("defective head: %zu triangles\n", head.triangles.size() / 3);

    WorkerOnThread onThread(context, format);
    TrelCreateSupports &worker = onThread.worker;
    std::vector<double> walls;
    for (int run = 0; run < 3; ++run) {
        const WholeRun result = runWhole(worker, {instance}, 1);
        printWhole("the defective head", result);
        walls.push_back(result.wall);
    }
    std::sort(walls.begin(), walls.end());
    std::printf("the defective head: median wall %.3f s\n", walls[1]);
}

void wholeRuns(QOpenGLContext &context, const QSurfaceFormat &format, bool withPeer)
{
    const uint32_t seeds[4] = {7, 11, 13, 17};
    QList<QSharedPointer<TrelModelInstance>> arches;
    QList<QSharedPointer<TrelModelData>> meshes;
    for (int i = 0; i < 4; ++i) {
        meshes << cleanArch(seeds[i]);
        auto instance = QSharedPointer<TrelModelInstance>::create();
        instance->addChild(meshes.last());
        instance->setPosition(QVector3D(i % 2 ? 45.0f : -45.0f, i / 2 ? 40.0f : -40.0f, 5.0f));
        arches << instance;
    }
    auto defective = QSharedPointer<TrelModelInstance>::create();
    defective->addChild(defectiveArch());
    defective->setPosition(QVector3D(0, 0, 5)); // where the first part put it

    WorkerOnThread onThread(context, format);
    TrelCreateSupports &worker = onThread.worker;

    const int cores = TrelParallel::threadCount();
    std::printf("\nwhole runs of the worker, %d cores\n", cores);
    const WholeRun warm = runWhole(worker, {arches.first()}, 1);
    Q_UNUSED(warm);
    const WholeRun alone = runWhole(worker, arches, 1);
    printWhole("four arches, one after another", alone);
    const WholeRun together = runWhole(worker, arches, 0);
    printWhole("four arches, at once", together);
    std::printf("at once / one after another: wall %.2f  cpu %.2f  peak %.2f  same supports: %s\n",
                together.wall / alone.wall, together.cpu / alone.cpu,
                together.peakMb / std::max(alone.peakMb, 1.0),
                together.digest == alone.digest && together.models == alone.models ? "yes" : "NO");

    // The earlier code is the strategy's steps, which the first part called one by one.
    const std::vector<uint64_t> &steps = stepDigests();
    if (steps.size() >= 4) {
        const std::vector<uint64_t> first(steps.begin(), steps.begin() + 4);
        std::printf("the same supports as the steps called one by one: one after another %s, at "
                    "once %s\n",
                    alone.perModel == first ? "yes" : "NO",
                    together.perModel == first ? "yes" : "NO");
    }

    for (int after : {100, 250}) {
        const WholeRun cancelled = runWhole(worker, arches, 0, after);
        std::printf("cancel %d ms into the run at once: ended in %.0f ms (%s, %d models handed "
                    "over)\n",
                    after, cancelled.cancelMs, qPrintable(cancelled.end), cancelled.models);
    }

    const WholeRun clean = runWhole(worker, {arches.first()}, 1);
    const WholeRun broken = runWhole(worker, {defective}, 1);
    printWhole("one clean arch", clean);
    printWhole("the defective arch", broken);
    if (steps.size() >= 5)
        std::printf("the defective arch's supports as the steps called one by one: %s\n",
                    broken.perModel == std::vector<uint64_t>{steps[4]} ? "yes" : "NO");
    std::printf("defective / clean: wall %.2f  peak %.2f\n", broken.wall / clean.wall,
                broken.peakMb / std::max(clean.peakMb, 1.0));

    const QString peer = QStandardPaths::findExecutable(QStringLiteral("prusa-slicer"));
    if (withPeer && !peer.isEmpty()) {
        QTemporaryDir dir;
        QStringList files;
        for (int i = 0; i < 4; ++i) {
            files << dir.filePath(QString("arch%1.stl").arg(i + 1));
            writeModel(files.last(), arches[i], meshes[i]);
        }
        const double on = peerSeconds(peer, files, true, dir.filePath("on.sl1"));
        const double off = peerSeconds(peer, files, false, dir.filePath("off.sl1"));
        if (on > 0 && off > 0) {
            std::printf("prusa-slicer SLA export of the four arches: supports on %.2f s, off %.2f "
                        "s, its supports %.2f s\n",
                        on, off, on - off);
            std::printf("at once / prusa-slicer's supports: %.3f   one after another / "
                        "prusa-slicer's supports: %.3f\n",
                        together.wall / (on - off), alone.wall / (on - off));
        } else {
            std::printf("prusa-slicer failed\n");
        }
    }
    std::fflush(stdout);
    // The worker's context goes in its thread.
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    int rays = 2000;
    bool withPeer = true;
    bool stages = true;
    bool headOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-peer") == 0)
            withPeer = false;
        else if (std::strcmp(argv[i], "--whole") == 0)
            stages = false;
        else if (std::strcmp(argv[i], "--head") == 0)
            headOnly = true;
        else
            rays = std::atoi(argv[i]);
    }

    QSurfaceFormat format;
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create() || !context.makeCurrent(&surface)) {
        std::fprintf(stderr, "no OpenGL context (run under xvfb-run)\n");
        return 1;
    }
    std::printf("renderer: %s\n",
                reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER)));

    if (headOnly) {
        headRuns(context, format);
        context.doneCurrent();
        return 0;
    }
    if (!stages) {
        wholeRuns(context, format, withPeer);
        context.doneCurrent();
        return 0;
    }
    for (int count : {1000, 10000, 50000})
        ThinningStrategy().run(count);

    const auto start = std::chrono::steady_clock::now();
    const uint32_t seeds[4] = {7, 11, 13, 17};
    for (int i = 0; i < 4; ++i) {
        const auto built = std::chrono::steady_clock::now();
        auto mesh = cleanArch(seeds[i]);
        std::printf("arch %d built in %.2f s\n", i + 1, seconds(built));
        // Two by two on the tray, lifted 5 mm.
        const QVector3D at(i % 2 ? 45.0f : -45.0f, i / 2 ? 40.0f : -40.0f, 5.0f);
        runArch(qPrintable(QString("arch %1").arg(i + 1)), mesh, at, rays);
    }
    std::printf("four arches: %.2f s, peak %.0f MB\n", seconds(start), peakMb());

    const auto defectStart = std::chrono::steady_clock::now();
    auto defective = defectiveArch();
    std::printf("defective arch built in %.2f s\n", seconds(defectStart));
    runArch("defective", defective, QVector3D(0, 0, 5), rays);
    defective.reset();

    wholeRuns(context, format, withPeer);
    context.doneCurrent();
    return 0;
}
