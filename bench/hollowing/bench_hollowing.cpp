// Hollowing of the shared dental arch (about 566k triangles, closed) at 2 and 3 mm walls,
// stage by stage as the worker runs them: the world-space mesh, repair with shared vertices,
// voxelising (all parts and their union), redistance, extraction, simplification, the
// write-back into a scene mesh. Reports wall time per stage, peak resident memory, the TBB
// threads available and the inner offset error on the arch's flat floor.
//
// Then the worker's road as the window takes it (snapshot, job, soup repair of the shell,
// its preparation and adoption), with the shell's volume and digest. With --peer: the job
// against PrusaSlicer's hollowing stage at the same settings, in turns, as a ratio.
//
// With --defective the arch is the defective soup, welded and prepared as the loader
// leaves it; --loaded does the same with the clean arch, the run to set against it.
//
// With --job only the worker's job runs, once: its time, the shell's volume, digest and the
// peak memory, for timing whole processes.
//
// At the same quality the peer's stage shrinks with the wall much faster than the job (one
// run on 8 cores: 2.23 s at 1 mm and 0.56 s at 3 mm, the job 2.12 and 1.13 s), so its grid
// seems to coarsen with the wall; --peer-quality Q runs the peer at quality Q instead, to set
// the job beside it at a like number of voxels.
//
// Usage: bench_hollowing [--peer [--peer-quality Q] | --job] [--defective | --loaded]
//        [wall mm ...]
//        (default walls: 2 3)

// TBB before Qt: Qt's "emit" keyword would rewrite a TBB member.
#include <tbb/task_arena.h>

#include "ArchMesh.h"
#include "MeshDigest.h"

#include "meshfix/Hollowing.h"
#include "meshfix/TrelHollowJob.h"
#include "meshlib/TrelSoupRepair.h"
#include "meshlib/TriangleMesh.h"
#include "modelio/TrelMeshResults.h"
#include "modelio/TrelModelLoader.h"

#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMatrix4x4>
#include <QProcess>
#include <QTemporaryDir>
#include <QUndoStack>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A soup as the loader leaves it: welded and prepared (holes and all), with every array a
// loaded model carries.
void fillLoadedSceneMesh(TrelModelData &model, const std::vector<float> &soup)
{
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    for (size_t i = 0; i + 2 < soup.size(); i += 3) {
        indices->append(unsigned(vertices->size()));
        vertices->append(QVector3D(soup[i], soup[i + 1], soup[i + 2]));
    }
    model.setVertexArray(vertices);
    model.setIndiceArray(indices);
    TrelMeshPreparation::Options options;
    options.placement = TrelMeshPreparation::Placement::KeepCoordinates;
    TrelMeshPreparation::Passes passes;
    if (!TrelMeshPreparation::prepare(model, options, passes).ok())
        std::fprintf(stderr, "the arch could not be prepared\n");
}

void fillSceneMesh(TrelModelData &model, const TrelBench::ArchMesh &arch)
{
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    auto picked = QSharedPointer<QList<QVector2D>>::create();
    for (size_t i = 0; i < arch.vertices.size(); i += 3)
        vertices->append(QVector3D(arch.vertices[i], arch.vertices[i + 1], arch.vertices[i + 2]));
    for (uint32_t v : arch.triangles)
        indices->append(v);
    picked->resize(vertices->size());
    model.setVertexArray(vertices);
    model.setIndiceArray(indices);
    model.setPickedFaceArray(picked);
}

void run(const TrelModelData &source, double wall)
{
    TrelModelData &model = const_cast<TrelModelData &>(source);
    std::printf("\nwall %.1f mm\n", wall);
    const auto t0 = Clock::now();
    Slic3r::TriangleMesh mesh(model, QMatrix4x4());
    const auto t1 = Clock::now();
    mesh.require_shared_vertices();
    const auto t2 = Clock::now();

    Slic3r::sla::HollowingConfig config;
    config.wall_thickness = wall;
    config.quality = 0.1;
    config.closing_offset = 0.1;
    std::vector<Clock::time_point> marks;
    Slic3r::sla::JobController ctl;
    ctl.statuscb = [&marks](unsigned, const std::string &) { marks.push_back(Clock::now()); };
    const Slic3r::sla::InteriorPtr interior = Slic3r::sla::generate_interior(mesh, config, ctl);
    const auto t3 = Clock::now();
    const size_t innerFaces = interior ? interior->mesh.indices.size() : 0;
    const bool hollowed = interior && Slic3r::sla::hollow_mesh(mesh, *interior, 1);
    const auto t4 = Clock::now();
    TrelModelData target;
    if (hollowed)
        mesh.WriteStlDataToTrelModelData(model, target, QMatrix4x4());
    const auto t5 = Clock::now();

    std::printf("  mesh from the scene       %7.3f s\n", seconds(t0, t1));
    std::printf("  repair, shared vertices   %7.3f s\n", seconds(t1, t2));
    if (marks.size() == 4) {
        std::printf("  voxelise parts + union    %7.3f s\n", seconds(marks[0], marks[1]));
        std::printf("  redistance                %7.3f s\n", seconds(marks[1], marks[2]));
        std::printf("  extraction                %7.3f s\n", seconds(marks[2], marks[3]));
        std::printf("  simplify + compact        %7.3f s  (%zu inner triangles)\n",
                    seconds(marks[3], t3), innerFaces);
    }
    std::printf("  inner mesh repair         %7.3f s\n", seconds(t3, t4));
    std::printf(
        "  write-back                %7.3f s  (%lld vertices)\n", seconds(t4, t5),
        static_cast<long long>(target.getVertexArray() ? target.getVertexArray()->size() : 0));
    std::printf("  steps 1 to 6              %7.3f s\n", seconds(t0, t5));
    std::printf("  peak resident             %7.1f MB\n", peakMb());

    if (!hollowed)
        return;
    // The arch stands on a flat floor at z = 0, so the cavity's floor should lie the wall
    // thickness higher: the vertices within a third of the wall of that height are the floor.
    double worst = 0, sum = 0;
    int samples = 0;
    for (const stl_vertex &v : mesh.its.vertices) {
        const double error = double(v.z()) - wall;
        if (std::abs(error) > wall / 3)
            continue;
        worst = std::max(worst, std::abs(error));
        sum += std::abs(error);
        ++samples;
    }
    if (samples)
        std::printf("  inner floor offset error: mean %.3f mm, worst %.3f mm (%d vertices; voxel "
                    "%.3f mm)\n",
                    sum / samples, worst, samples, 1 / 3.95);
}

double shellVolume(const TrelModelData &shell)
{
    double volume = 0;
    const QList<QVector3D> &v = *shell.getVertexArray();
    const QList<unsigned int> &f = *shell.getIndexArray();
    for (qsizetype k = 0; k + 2 < f.size(); k += 3)
        volume += double(QVector3D::dotProduct(v[f[k]],
                                               QVector3D::crossProduct(v[f[k + 1]], v[f[k + 2]])))
                  / 6.0;
    return volume;
}

// The worker's road as the window takes it, step by step on this thread: the snapshot, the
// job, the soup repair of the shell, its preparation as an instance, and its adoption by
// the scene in place of the source.
void workerPath(const TrelModelData &source, double wall)
{
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    manager.setUndoRedoStack(TrelModelInstanceManager::createUndoStack(&manager));
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(*source.getVertexArray()));
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(*source.getIndexArray()));
    mesh->setPickedFaceArray(
        QSharedPointer<QList<QVector2D>>::create(*source.getPickedFaceArray()));
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = instance;
    entry->filePath = QStringLiteral("/arch.stl");
    manager.addInstanceEntryListWithoutLocation({entry});

    std::printf("\nwall %.1f mm, the worker's road\n", wall);
    const auto t0 = Clock::now();
    QMatrix4x4 toWorld;
    instance->computeLocalToWorldMatrix(toWorld);
    const TrelHollowRequest request = makeHollowRequest(*mesh, toWorld, toWorld.inverted(), wall);
    const auto t1 = Clock::now();
    const TrelHollowResult result = hollowModel(request);
    const auto t2 = Clock::now();
    if (!result.ok()) {
        std::printf("  failed: %s\n", qPrintable(result.message));
        return;
    }
    // As the worker repairs it: the placement prepares the shell next.
    TrelSoupRepairOptions repairOptions;
    repairOptions.preparedNext = true;
    const TrelSoupRepairResult repaired = trelRepairSoup(*result.value, repairOptions);
    const bool closed = repaired.ok() && repaired.closed;
    const auto t3 = Clock::now();
    TrelMeshResultPlacement placement;
    placement.removeIntersectingFaces = closed;
    TrelMeshPreparation::Passes passes;
    const TrelResult<TrelModelLoader::ModelInfo> placed
        = trelPlaceMeshResults({result.value}, {entry->filePath}, placement, passes);
    const auto t4 = Clock::now();
    manager.beginBoolOperation();
    TrelModelInstanceManager::EntryList entries;
    for (const TrelModelLoader::InstanceItem &item : placed.value._instanceItems) {
        auto made = TrelModelInstanceManager::EntryPtr::create();
        made->instance = item._instance;
        made->filePath = item._name;
        entries << made;
    }
    manager.addInstanceEntryList(entries, false);
    manager.removeinstanceList({instance.data()});
    manager.endBoolOperation();
    const auto t5 = Clock::now();
    std::printf("  snapshot                  %7.3f s\n", seconds(t0, t1));
    std::printf("  job                       %7.3f s\n", seconds(t1, t2));
    std::printf("  soup repair               %7.3f s  (closed: %d)\n", seconds(t2, t3), closed);
    std::printf("  preparation, placing      %7.3f s\n", seconds(t3, t4));
    std::printf("  adoption                  %7.3f s\n", seconds(t4, t5));
    std::printf("  whole road                %7.3f s\n", seconds(t0, t5));
    if (!placed.value._instanceItems.isEmpty()) {
        const TrelModelData &shell = *result.value;
        std::printf("  shell volume %.3f mm3\n", shellVolume(shell));
        TrelBench::printDigest("hollow", shell);
    }
}

// PrusaSlicer's hollowing stage at the worker's settings (quality 0.1 unless another is
// given, closing distance 0.1 mm), in seconds from its own log: from the start of the
// hollowing step to the drilling step that follows it. Negative when it could not be run or
// read.
double peerStage(const QString &stl, double wall, double quality)
{
    QTemporaryDir out;
    QProcess peer;
    peer.setProcessChannelMode(QProcess::MergedChannels);
    peer.start(QStringLiteral("prusa-slicer"),
               {QStringLiteral("--export-sla"), QStringLiteral("--printer-technology"),
                QStringLiteral("SLA"), QStringLiteral("--no-supports-enable"),
                QStringLiteral("--no-pad-enable"), QStringLiteral("--hollowing-enable"),
                QStringLiteral("--hollowing-min-thickness"), QString::number(wall),
                QStringLiteral("--hollowing-quality"), QString::number(quality),
                QStringLiteral("--hollowing-closing-distance"), QStringLiteral("0.1"),
                QStringLiteral("--dont-arrange"), QStringLiteral("--loglevel"), QStringLiteral("3"),
                QStringLiteral("-o"), out.filePath(QStringLiteral("a.sl1")), stl});
    if (!peer.waitForFinished(300000))
        return -1;
    const QString log = QString::fromLocal8Bit(peer.readAll());
    auto stamp = [&log](const QString &text) {
        const qsizetype at = log.indexOf(text);
        const qsizetype open = at < 0 ? -1 : log.lastIndexOf(QLatin1Char('['), at);
        const qsizetype day = open < 0 ? -1 : log.lastIndexOf(QLatin1Char('\n'), open) + 1;
        if (day < 0 || log.at(day) != QLatin1Char('['))
            return QDateTime();
        return QDateTime::fromString(log.mid(day + 1, 23),
                                     QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    };
    const QDateTime start = stamp(QStringLiteral("Performing hollowing step"));
    const QDateTime end = stamp(QStringLiteral("Drilling holes into model"));
    return start.isValid() && end.isValid() ? double(start.msecsTo(end)) / 1000.0 : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// The job against the peer's stage, in turns, medians of the rounds.
int againstPeer(const TrelBench::ArchMesh &arch, const TrelModelData &model, double wall,
                double peerQuality, int rounds)
{
    QTemporaryDir dir;
    const QString stl = dir.filePath(QStringLiteral("arch.stl"));
    if (!TrelBench::writeBinaryStl(stl.toStdString(), TrelBench::soup(arch))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(stl));
        return 1;
    }
    std::vector<double> ours, peers;
    for (int k = 0; k < rounds; ++k) {
        const double peer = peerStage(stl, wall, peerQuality);
        if (peer <= 0) {
            std::fprintf(stderr, "PrusaSlicer's hollowing stage could not be read\n");
            return 1;
        }
        peers.push_back(peer);
        const auto t0 = Clock::now();
        const TrelHollowResult result
            = hollowModel(makeHollowRequest(model, QMatrix4x4(), QMatrix4x4(), wall));
        ours.push_back(seconds(t0, Clock::now()));
        if (!result.ok())
            return 1;
    }
    std::printf("wall %.1f mm: the hollow job %.3f s, PrusaSlicer's hollowing stage (quality "
                "%.3g) %.3f s, ratio %.2f (medians of %d rounds)\n",
                wall, median(ours), peerQuality, median(peers), median(ours) / median(peers),
                rounds);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<double> walls;
    bool peer = false;
    bool defective = false;
    bool jobOnly = false;
    bool loaded = false;
    double peerQuality = 0.1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--peer") == 0)
            peer = true;
        else if (std::strcmp(argv[i], "--peer-quality") == 0 && i + 1 < argc)
            peerQuality = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--job") == 0)
            jobOnly = true;
        else if (std::strcmp(argv[i], "--defective") == 0)
            defective = true;
        else if (std::strcmp(argv[i], "--loaded") == 0)
            loaded = true;
        else
            walls.push_back(std::atof(argv[i]));
    }
    if (walls.empty())
        walls = {2.0, 3.0};
    const TrelBench::ArchMesh arch = TrelBench::makeDentalArch();
    TrelModelData model;
    if (defective)
        fillLoadedSceneMesh(model, TrelBench::defectiveSoup(arch));
    else if (loaded)
        fillLoadedSceneMesh(model, TrelBench::soup(arch));
    else
        fillSceneMesh(model, arch);
    std::printf("arch%s: %lld triangles, TBB threads: %d\n", defective ? " (defective)" : "",
                static_cast<long long>(model.getIndexArray()->size() / 3),
                tbb::this_task_arena::max_concurrency());
    if (jobOnly) {
        for (double wall : walls) {
            const auto t0 = Clock::now();
            const TrelHollowResult result
                = hollowModel(makeHollowRequest(model, QMatrix4x4(), QMatrix4x4(), wall));
            const double s = seconds(t0, Clock::now());
            if (!result.ok())
                return 1;
            std::printf("wall %.1f mm: the hollow job %.3f s, shell volume %.3f mm3, %lld "
                        "triangles, peak resident %.1f MB\n",
                        wall, s, shellVolume(*result.value),
                        static_cast<long long>(result.value->getIndexArray()->size() / 3),
                        peakMb());
            // The job's shell has no half-edges yet: the digest covers its vertices and faces.
            std::printf("hollow job: digest %016llx\n",
                        static_cast<unsigned long long>(TrelBench::digestOf(*result.value)));
        }
        return 0;
    }
    if (peer) {
        for (double wall : walls)
            if (againstPeer(arch, model, wall, peerQuality, 3) != 0)
                return 1;
        return 0;
    }
    for (double wall : walls)
        run(model, wall);
    for (double wall : walls)
        workerPath(model, wall);
    return 0;
}
