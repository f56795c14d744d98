// The split of a placed dental arch at mid-height into both parts (keep mask 3) as the split
// tool runs it: the world copy, the conversion, two closed clips and the hand-over of both
// parts as scene meshes. In the same run the reference: one closed clip of the same surface
// mesh, copied before the clock starts. The split converts once and clips a copy for its
// second part, so it should stay within 2.5 times the one clip. Wall time, best of three.
//
// Usage: bench_split [along across]      (default: 1400 200, about 566k triangles)

#include "ArchSceneMesh.h"

#include "meshlib/TrelMeshClip.h"
#include "meshlib/TrelMeshConversion.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

// setup runs untimed before every run; the best of three runs.
double best(const std::function<void()> &setup, const std::function<void()> &run)
{
    double seconds = 1e30;
    for (int k = 0; k < 3; ++k) {
        setup();
        const auto t0 = Clock::now();
        run();
        seconds = std::min(seconds, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int along = argc > 2 ? std::atoi(argv[1]) : 1400;
    const int across = argc > 2 ? std::atoi(argv[2]) : 200;
    const QSharedPointer<TrelModelData> mesh
        = TrelBench::sceneMeshOf(TrelBench::makeDentalArch(along, across));
    TrelModelInstance instance;
    instance.addChild(mesh);
    instance.setPosition(QVector3D(12, -5, 0));
    const TrelBoundingBoxf box = [&] {
        TrelBoundingBoxf b;
        for (const QVector3D &v : *mesh->getVertexArray())
            b.expandBy(v);
        return b;
    }();
    const float midZ = (box.zMin() + box.zMax()) / 2;
    std::printf("arch of %lld triangles, %.1f mm high, cut at z %.2f\n",
                static_cast<long long>(mesh->getIndexArray()->size() / 3),
                double(box.zMax() - box.zMin()), double(midZ));

    TrelModelDataToOffFormat worker;
    qsizetype partTriangles = 0;
    QVector3D normal;
    QVector3D point;
    const double split = best(
        [&] {
            normal = QVector3D(0, 0, 1);
            point = QVector3D(0, 0, midZ);
        },
        [&] {
            const QList<QSharedPointer<TrelModelData>> parts
                = worker.QieFen1(normal, point, &instance, 3);
            partTriangles = 0;
            for (const auto &part : parts)
                partTriangles += part->getIndexArray()->size() / 3;
            if (parts.size() != 2)
                std::fprintf(stderr, "the split gave %lld parts\n",
                             static_cast<long long>(parts.size()));
        });

    Mesh source;
    if (!TrelModelDataToOffInternal(*mesh, source).ok()) {
        std::fprintf(stderr, "the arch did not convert\n");
        return 1;
    }
    Mesh clipped;
    const double clip = best([&] { clipped = source.copy(); },
                             [&] {
                                 if (!trelClipByPlane(clipped, 0, 0, 1, -double(midZ), true).ok())
                                     std::fprintf(stderr, "the reference clip failed\n");
                             });
    std::printf("split with keep mask 3: %.3f s (%lld triangles in both parts)\n", split,
                static_cast<long long>(partTriangles));
    std::printf("one closed clip of the surface mesh: %.3f s\n", clip);
    const double ratio = clip > 0 ? split / clip : 0.0;
    std::printf("ratio %.2f; aim at most 2.5: %s\n", ratio, ratio <= 2.5 ? "holds" : "missed");
    return 0;
}
