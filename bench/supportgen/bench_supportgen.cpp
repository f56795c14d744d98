// Support generation stages on a tray of four synthetic dental arches (about 566k triangles
// each, four noise seeds, lifted 5 mm) and on a defective copy of one arch (0.2 % of the
// triangles dropped, 0.2 % flipped, 0.2 % repeated, 0.1 % nudged), welded as a loader would.
// Per arch it times each generation step (world points, overhang points and their thinning,
// the face sampling passes, chains, trees, feet, connections, pieces) and a batch of
// downward rays through the generation's culled probe mesh, and prints render and
// segment-test counts and the peak resident memory.
//
// Usage: xvfb-run -a bench_supportgen [rays per arch, default 2000]

#include "ArchMesh.h"
#include "SupportArchModel.h"

#include "render/TrelPickingFramebuffer.h"
#include "scene/TrelGenFaceArrayFunctor.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGenNormalFunctor.h"
#include "scenegraph/TrelGeneratePickColorFunctor.h"
#include "scenegraph/TrelTopologyFunctor.h"
#include "scenegraph/TrelUnifyVertFunctor.h"
#include "scenegraph/TriangleFunctor.h"
#include "support/TrelCreateSupportStrategy.h"
#include "support/TrelProbeMesh.h"
#include "support/TrelRayProbe.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportProbeVisitors.h"
#include "support/TrelSupportTreeData.h"

#include <random>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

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

QSharedPointer<TrelModelData> defectiveArch()
{
    const std::vector<float> soup = TrelBench::defectiveSoup(TrelBench::makeDentalArch());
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
        "(%d supports, %lld nodes, %lld pieces)\n           downward rays %d in %.3f s"
        " = %.0f/s (%d hits, %.0f triangles a ray)  renders %lld  peak %.0f MB\n",
        name, faces, world, lowest, thinning, (long long)accepted, sampling, passes,
        (long long)facePoints, (long long)strategy.touchPoints().size(), chains, chainRays,
        trees ? "" : "(off) ", treeSeconds, treeTests, feet, footRays, connections, struts,
        strutTests, pieces, supports, (long long)strategy.treeDataList().size(),
        (long long)strategy.supportInstanceList()->size(), rays, raySeconds,
        rays / std::max(raySeconds, 1e-9), hits, rays ? double(drawn) / rays : 0.0,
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

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const int rays = argc > 1 ? std::atoi(argv[1]) : 2000;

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
    context.doneCurrent();
    return 0;
}
