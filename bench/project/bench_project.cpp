// Saves a scene of two large meshes (three models) with supports as a project and opens
// it again through the model loader, printing times and sizes.
//
//   bench_project [TRIANGLES_PER_MESH] [SUPPORTS] [write]

#include "modelio/TrelModelLoader.h"
#include "modelio/TrelProjectSupports.h"
#include "modelio/TrelSceneExporter.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>

namespace {

// Builds sphere meshes and support chains in memory, hands them to TrelSceneExporter, then loads
// the saved file with TrelModelLoader and times both halves. Bridge sits on both paths: it gives
// out the chains stored for an instance when saving, and counts the nodes handed to it when
// loading. The load starts only after a successful write, and the bridge has to be installed
// globally before loadScene and taken out again before main ends.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// A closed, bumpy sphere of about the given number of triangles.
QSharedPointer<TrelModelData> sphere(int triangles, float radius)
{
    // The mesh gets 2 * segments * (rings - 1) triangles, so both counts lie near the square root
    // of half the request. For 1000000 that is 707 rings and 707 segments, hence 998284 triangles.
    // The lower bound of 4 keeps a tiny or zero request a closed solid of 24 triangles.
    const int rings = std::max(4, int(std::sqrt(triangles / 2.0)));
    const int segments = std::max(4, triangles / (2 * rings));
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    vertices->append({0, 0, radius});
    for (int r = 1; r < rings; ++r) {
        const double theta = M_PI * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double phi = 2 * M_PI * s / segments;
            // Seven whole waves around the axis let the bump meet itself where phi wraps, and
            // sin(5 * theta) is zero at both poles, so the surface runs smoothly into the pole
            // vertices. The height changes by at most 1 percent, 0.3 for a radius of 30.
            const double bump = radius * (1.0 + 0.01 * std::sin(7 * phi) * std::sin(5 * theta));
            vertices->append(QVector3D(float(bump * std::sin(theta) * std::cos(phi)),
                                       float(bump * std::sin(theta) * std::sin(phi)),
                                       float(bump * std::cos(theta))));
        }
    }
    vertices->append({0, 0, -radius});
    // Vertex 0 is the north pole and ring r starts at 1 + (r - 1) * segments. The modulo sends s +
    // 1 on the last segment back to the ring's first vertex, which closes the seam without
    // duplicate vertices.
    const auto at = [&](int r, int s) { return unsigned(1 + (r - 1) * segments + s % segments); };
    const unsigned south = unsigned(vertices->size() - 1);
    for (int s = 0; s < segments; ++s) {
        *indices << 0 << at(1, s) << at(1, s + 1);
        *indices << south << at(rings - 1, s + 1) << at(rings - 1, s);
    }
    for (int r = 1; r + 1 < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            *indices << at(r, s) << at(r + 1, s) << at(r + 1, s + 1);
            *indices << at(r, s) << at(r + 1, s + 1) << at(r, s + 1);
        }
    }
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(vertices);
    mesh->setIndiceArray(indices);
    return mesh;
}

// Hands out foot supports for writing and counts what comes back.
class Bridge : public TrelProjectSupportBridge
{
public:
    TrelSupportChains chainsOf(const TrelModelInstance &instance,
                               const TrelSupportList &) const override
    {
        // The key is the address, so an instance that was not inserted itself, even an equal copy,
        // gets empty chains.
        return chains.value(&instance);
    }
    Supports buildSupports(const QSharedPointer<TrelModelInstance> &,
                           const QList<TrelSupportChainNode> &nodes,
                           const std::atomic<bool> *) override
    {
        // Counts the nodes and returns no supports, so this bridge adds next to nothing to the
        // load time.
        nodesBuilt += nodes.size();
        return {};
    }
    QHash<const TrelModelInstance *, TrelSupportChains> chains;
    qsizetype nodesBuilt = 0;
};

TrelSupportChains footSupports(int count)
{
    using Node = TrelSupportChainNode;
    TrelSupportChains chains;
    for (int k = 0; k < count; ++k) {
        const QVector3D top(float(k % 50), float(k / 50), 10.0f);
        // Each support adds five nodes, so chain k starts at index 5 * k: the third holds nodes 10
        // to 14, stepping down from z = 10 to z = 5.
        const int at = int(chains.nodes.size());
        const int types[] = {Node::TOUCH, Node::HEAD, Node::JOINT, Node::BODY, Node::FOOT};
        for (int t = 0; t < 5; ++t) {
            Node n;
            n.type = types[t];
            n.startPoint = top - QVector3D(0, 0, float(t));
            n.endPoint = top - QVector3D(0, 0, float(t + 1));
            n.startRadius = n.endRadius = 0.3f;
            n.direction = {0, 0, t < 2 ? 1.0f : -1.0f};
            n.length = 1.0f;
            n.pieceIndex = at + t;
            // Neighbours are linked both ways, the node above through next and this one through
            // upper. The first node of a chain keeps its default upper and the last its default
            // next, so chains never join.
            if (t > 0) {
                chains.nodes[at + t - 1].next = at + t;
                n.upper = {at + t - 1};
            }
            chains.nodes.append(n);
            chains.pieceNodes.append(at + t);
        }
    }
    return chains;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int triangles = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int supports = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2000;
    QTemporaryDir dir;

    QElapsedTimer clock;
    clock.start();
    const auto big = sphere(triangles, 30.0f);
    const auto other = sphere(triangles, 20.0f);
    Bridge bridge;
    TrelDB::TrelSceneWriteInfo info;
    info._sceneName = dir.filePath("bench.tprj");
    int k = 0;
    // The first two instances share one mesh object, so three models rest on two meshes.
    for (const auto &mesh : {big, big, other}) {
        auto instance = QSharedPointer<TrelModelInstance>::create();
        instance->addChild(mesh);
        // The models stand at x = 0, 70 and 140. The large spheres reach at most 30.3 from their
        // centre, so they do not overlap.
        instance->setPosition({float(70 * k++), 0, 30});
        TrelDB::TrelModelInstanceWithSupports record;
        record._instance = instance;
        record._name = QStringLiteral("/bench/sphere.stl");
        record._supportInstanceList = QSharedPointer<TrelSupportList>::create();
        // The list holds one null entry; the chains themselves come from the bridge, whose
        // chainsOf ignores the list.
        record._supportInstanceList->append(QSharedPointer<TrelSupportInstance>());
        bridge.chains.insert(instance.data(), footSupports(supports));
        info._instanceList.append(record);
    }
    out() << "meshes: 2 x " << big->getIndexArray()->size() / 3 << " triangles, 3 models, "
          << supports << " supports each; built in " << clock.elapsed() << " ms\n";

    TrelSceneExporter exporter;
    exporter.setSupportBridge(&bridge);
    clock.restart();
    const TrelDB::TrelSceneWriteResult written = exporter.write(info, QStringLiteral("Saving"));
    const qint64 writeMs = clock.elapsed();
    if (!written.isWritten()) {
        out() << "write failed: " << written.message << "\n";
        return 1;
    }
    out() << "write: " << writeMs << " ms, " << QFileInfo(info._sceneName).size() / 1024
          << " KiB\n";

    // This is the third argument, so both numbers must be given before it, as in 200000 500 write.
    if (argc > 3 && QByteArray(argv[3]) == "write")
        return 0;
    TrelProjectSupportBridge::install(&bridge);
    TrelModelLoader loader;
    int models = 0;
    QObject::connect(&loader, &TrelModelLoader::loadSceneFinished,
                     [&](const TrelModelLoader::SceneInfo &scene) {
                         models = int(scene._instanceItems.size());
                     });
    clock.restart();
    // The count is read right after this call, so loadSceneFinished has to arrive before it
    // returns; otherwise models stays 0 and the run fails.
    loader.loadScene(info._sceneName);
    const qint64 readMs = clock.elapsed();
    TrelProjectSupportBridge::install(nullptr);
    out() << "open (read and prepare): " << readMs << " ms, " << models << " models, "
          << bridge.nodesBuilt << " support nodes\n";
    // A write under one millisecond counts as 1, which avoids a division by zero.
    out() << "open / write: "
          << QString::number(double(readMs) / double(std::max<qint64>(writeMs, 1)), 'f', 2) << "\n";
    return models == 3 ? 0 : 1;
}
