// Both repair jobs on the shared defective dental arch (about 566k triangles with dropped,
// flipped, doubled and moved triangles), loaded through the model loader as a file would
// be: the half-edge repair step by step, and the polygon-soup repair stage by stage. Reports
// wall time per step, the peak resident memory of each job and what is left open, and the
// repair mark's crossing search on the repaired mesh.
//
// Usage: bench_meshrepair [along across]      (default: 1400 200)
//
// Whole-process modes, for timing one job from outside next to admesh on the same file:
//   bench_meshrepair --write-defective FILE | --write-clean FILE   the arch as a binary STL
//   bench_meshrepair --write-holey FILE an open 2000 by 1000 grid with a million holes of
//                                      one triangle each, for the bad-input bound
//   bench_meshrepair --load-steps FILE the loading road step by step
//   bench_meshrepair --halfedge FILE   load, then the Repair command on the selected model
//   bench_meshrepair --soup FILE       load, then the repair of loaded models (polygon soup)
//   bench_meshrepair --cancel FILE     load, then the Repair command on a worker thread,
//                                      cancelled after 0, 10, 20 ... ms: how long each cancel
//                                      takes to end the job, and how the job ended
// Each prints a digest of the resulting arrays, so that two builds can be checked for the
// same triangles. bench_modelload FILE loads alone, in a program that links no more than
// the loader.

#include "ArchMesh.h"
#include "MeshDigest.h"

#include "meshfix/TrelHalfEdgeRepair.h"
#include "meshfix/TrelModelRepair.h"
#include "meshlib/TrelMeshFinish.h"
#include "meshlib/TrelSoupRepair.h"
#include "modelio/TrelMeshReaders.h"
#include "modelio/TrelModelLoader.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

long rssKb(const char *field)
{
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long value = 0;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, n) == 0)
            value = std::atol(line + n);
    std::fclose(status);
    return value;
}

void resetPeak()
{
    malloc_trim(0);
    if (FILE *refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

QSharedPointer<TrelModelData> copyOf(const TrelModelData &mesh)
{
    auto copy = QSharedPointer<TrelModelData>::create();
    copy->setVertexArray(QSharedPointer<QList<QVector3D>>::create(*mesh.getVertexArray()));
    copy->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(*mesh.getIndexArray()));
    copy->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(*mesh.getPickedFaceArray()));
    TrelMeshPreparation::rebuildArrays(*copy);
    return copy;
}

void halfEdgeJob(const TrelModelData &loaded)
{
    const auto mesh = copyOf(loaded);
    std::printf("\nhalf-edge repair: %lld triangles, %d open half-edges\n",
                (long long)(mesh->getIndexArray()->size() / 3), TrelBench::openHalfEdges(*mesh));
    resetPeak();
    const long base = rssKb("VmRSS:");
    TrelHalfEdgeRepair repair;
    struct Step
    {
        const char *name;
        std::function<void()> run;
    };
    const std::vector<Step> steps{
        {"check input", [&] { (void)repair.setMesh(*mesh); }},
        {"split into parts", [&] { repair.SplitMesh2Parts(); }},
        {"duplicate triangles", [&] { repair.RemoveDoubleTri(); }},
        {"flipped triangles", [&] { repair.FixFlippedTri(); }},
        {"open edges", [&] { repair.CheckNoPair(); }},
        {"weld nearby", [&] { repair.CheckNearby(); }},
        {"drop triangles", [&] { repair.dropTriangles(); }},
        {"find holes", [&] { repair.identifyHoles(); }},
        {"fill holes", [&] { repair.trianglulateHoles(); }},
        {"rebuild topology", [&] { repair.rebuildTopology(); }},
    };
    double total = 0;
    for (const Step &step : steps) {
        const auto t0 = Clock::now();
        const qsizetype holesBefore = repair.holes.size();
        step.run();
        const double s = seconds(t0, Clock::now());
        total += s;
        std::printf("  %-20s %8.3f s  rss %4.0f MB  peak %4.0f MB", step.name, s,
                    double(rssKb("VmRSS:") - base) / 1024.0,
                    double(rssKb("VmHWM:") - base) / 1024.0);
        if (step.name == std::string("open edges")) {
            qsizetype open = 0;
            for (const auto &list : repair.openEdges)
                open += list.size();
            std::printf("   %lld open half-edges in %lld parts", (long long)open,
                        (long long)repair.openEdges.size());
        }
        if (step.name == std::string("find holes"))
            std::printf("   %lld holes", (long long)(repair.holes.size() - holesBefore));
        std::printf("\n");
    }
    std::printf("  %-20s %8.3f s   peak %.0f MB above the input, %lld triangles, %d open "
                "half-edges, %d holes over the cap\n",
                "total", total, double(rssKb("VmHWM:") - base) / 1024.0,
                (long long)(mesh->getIndexArray()->size() / 3), TrelBench::openHalfEdges(*mesh),
                repair.holesLeftOpen);
    // The "Needs Repair" mark's search for crossing triangles over the whole repaired mesh,
    // against the repair it follows.
    const auto t0 = Clock::now();
    const TrelCrossingSearch crossings = trelFindCrossings(*mesh);
    const double search = seconds(t0, Clock::now());
    std::printf("  %-20s %8.3f s   %d crossing pairs, %.1f %% of the repair\n", "mark's search",
                search, crossings.pairs, total > 0 ? 100.0 * search / total : 0.0);
}

void soupJob(const TrelModelData &loaded)
{
    const auto mesh = copyOf(loaded);
    std::printf("\npolygon-soup repair\n");
    resetPeak();
    const long base = rssKb("VmRSS:");
    const char *names[] = {"read soup", "repair and orient", "hole rims",
                           "-",         "fill, write soup",  "last stage, arrays"};
    const float ends[] = {0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 1.0f};
    std::vector<Clock::time_point> marks{Clock::now()};
    size_t next = 0;
    TrelSoupRepairOptions options;
    options.progress = [&](float f) {
        while (next < 6 && f >= ends[next]) {
            marks.push_back(Clock::now());
            ++next;
        }
    };
    const TrelSoupRepairResult result = trelRepairSoup(*mesh, options);
    for (size_t k = 0; k + 1 < marks.size(); ++k)
        std::printf("  %-20s %8.3f s\n", names[k], seconds(marks[k], marks[k + 1]));
    std::printf("  %-20s %8.3f s   peak %.0f MB above the input, %lld triangles, closed %s, "
                "%d holes, %d left open\n",
                "total", seconds(marks.front(), marks.back()),
                double(rssKb("VmHWM:") - base) / 1024.0,
                (long long)(mesh->getIndexArray()->size() / 3), result.closed ? "yes" : "no",
                result.holes, result.holesLeftOpen);
}

// The loading road step by step, each step's wall time.
int loadSteps(const QString &path)
{
    auto t = Clock::now();
    const auto lap = [&t](const char *name) {
        const auto now = Clock::now();
        std::printf("  %-20s %8.3f s   rss %6.0f MB\n", name, seconds(t, now),
                    double(rssKb("VmRSS:")) / 1024.0);
        t = now;
    };
    const std::unique_ptr<BaseImporter> reader = trelCreateMeshReaderFor(path);
    if (!reader)
        return 1;
    TrelMeshReadResult read = reader->read(path);
    if (!read.isLoaded())
        return 1;
    lap("read");
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(read.mesh.vertices);
    mesh->setIndiceArray(read.mesh.indices);
    read = TrelMeshReadResult();
    TrelMeshPreparation::Passes passes;
    TrelMeshPreparation::weld(*mesh, nullptr, passes);
    lap("weld");
    TrelMeshPreparation::dropDegenerate(*mesh);
    lap("drop degenerate");
    mesh->correctVertexArray();
    lap("placement");
    (void)TrelMeshPreparation::topology(*mesh, nullptr, passes);
    lap("topology");
    TrelMeshPreparation::normals(*mesh);
    lap("normals");
    TrelMeshPreparation::colors(*mesh);
    lap("colours");
    TrelMeshPreparation::faces(*mesh);
    lap("faces");
    std::printf("  peak %.0f MB\n", double(rssKb("VmHWM:")) / 1024.0);
    return 0;
}

// The Repair command on a worker thread, as the window runs it, cancelled part-way: each
// round starts from the loaded model, so every cancel meets the same job at a later point.
int cancelPartWay(TrelModelInstance &loadedInstance, const QString &path)
{
    auto *loadedMesh = dynamic_cast<TrelModelData *>(loadedInstance.getChild(0).data());
    if (!loadedMesh)
        return 1;
    // The job's whole time first, uncancelled, to know how far the delays must reach.
    double whole = 0;
    double worst = 0;
    for (int delayMs = -1;; delayMs += delayMs < 0 ? 1 : 10) {
        TrelModelInstanceManager scene(QSharedPointer<TrelGroup>::create());
        scene.setUndoRedoStack(TrelModelInstanceManager::createUndoStack(&scene));
        auto instance = QSharedPointer<TrelModelInstance>::create();
        instance->addChild(copyOf(*loadedMesh));
        auto entry = TrelModelInstanceManager::EntryPtr::create();
        entry->instance = instance;
        entry->filePath = path;
        scene.addInstanceEntryListWithoutLocation({entry});
        scene.selectInstances(scene.getAllInstances());
        TrelModelRepair command;
        command.setInstanceManager(&scene);
        QThread worker;
        command.moveToThread(&worker);
        worker.start();
        bool ended = false;
        QObject::connect(&command, &TrelModelRepair::repairFinish, &scene, [&] { ended = true; });
        const auto t0 = Clock::now();
        command.repairRequested(); // as the window asks: a cancel from now on counts
        QMetaObject::invokeMethod(&command, &TrelModelRepair::repair, Qt::QueuedConnection);
        Clock::time_point cancelledAt{};
        bool cancelledFirst = false; // the cancel came while the job ran
        if (delayMs >= 0) {
            while (!ended && seconds(t0, Clock::now()) * 1000.0 < delayMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            cancelledFirst = !ended;
            cancelledAt = Clock::now();
            command.cancel();
        }
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const auto t1 = Clock::now();
        worker.quit();
        worker.wait();
        if (delayMs < 0) {
            whole = seconds(t0, t1);
            std::printf("uncancelled: %.3f s, %s\n", whole,
                        command.lastMessages().isEmpty()
                            ? "repaired"
                            : qPrintable(command.lastMessages().first()));
            continue;
        }
        const double latency = seconds(cancelledAt, t1);
        if (cancelledFirst)
            worst = std::max(worst, latency);
        std::printf("cancel at %4d ms: ended %.3f s later%s\n", delayMs, latency,
                    cancelledFirst ? "" : " (the job had ended)");
        if (!cancelledFirst)
            break;
    }
    std::printf("longest wait for a cancel: %.3f s\n", worst);
    return 0;
}

int wholeProcess(const std::string &mode, const QString &path)
{
    if (mode == "--load-steps")
        return loadSteps(path);
    if (mode == "--write-holey") {
        // Every other square loses one of its two triangles: each hole is that triangle,
        // bordered by three neighbours.
        std::vector<float> soup;
        const int along = 2000, across = 1000;
        soup.reserve(std::size_t(along) * across * 9 * 2);
        const auto corner = [&soup](int x, int y) {
            soup.insert(soup.end(), {0.1f * float(x), 0.1f * float(y), 0.0f});
        };
        for (int y = 0; y < across; ++y)
            for (int x = 0; x < along; ++x) {
                if ((x + y) % 2) {
                    corner(x, y);
                    corner(x + 1, y);
                    corner(x + 1, y + 1);
                }
                corner(x, y);
                corner(x + 1, y + 1);
                corner(x, y + 1);
            }
        return TrelBench::writeBinaryStl(path.toStdString(), soup) ? 0 : 1;
    }
    if (mode == "--write-defective" || mode == "--write-clean") {
        const TrelBench::ArchMesh arch = TrelBench::makeDentalArch();
        return TrelBench::writeBinaryStl(path.toStdString(), mode == "--write-clean"
                                                                 ? TrelBench::soup(arch)
                                                                 : TrelBench::defectiveSoup(arch))
                   ? 0
                   : 1;
    }
    // Loaded as the work-flow loads a file: the scene's model with its placement and faces.
    TrelModelLoader loader;
    TrelModelLoader::ModelInfo info;
    QObject::connect(&loader, &TrelModelLoader::loadModelFinished, &loader,
                     [&](const TrelModelLoader::ModelInfo &result, bool) { info = result; });
    loader.loadModels({path}, false);
    const TrelModelLoader::InstanceItem item = info._instanceItems.value(0);
    auto *mesh = item._instance ? dynamic_cast<TrelModelData *>(item._instance->getChild(0).data())
                                : nullptr;
    if (!item._loaded || !mesh) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(path));
        return 1;
    }
    if (mode == "--halfedge") {
        // The Repair command on the selected model of a scene, on this thread.
        TrelModelInstanceManager scene(QSharedPointer<TrelGroup>::create());
        scene.setUndoRedoStack(TrelModelInstanceManager::createUndoStack(&scene));
        auto entry = TrelModelInstanceManager::EntryPtr::create();
        entry->instance = item._instance;
        entry->filePath = path;
        scene.addInstanceEntryListWithoutLocation({entry});
        scene.selectInstances(scene.getAllInstances());
        TrelModelRepair command;
        command.setInstanceManager(&scene);
        bool finished = false;
        QObject::connect(&command, &TrelModelRepair::repairFinish, [&] { finished = true; });
        const auto start = Clock::now();
        command.repair();
        const double repairSeconds = seconds(start, Clock::now());
        auto *repaired = dynamic_cast<TrelModelData *>(item._instance->getChild(0).data());
        if (!finished || !repaired)
            return 1;
        for (const QString &line : command.lastMessages())
            std::printf("%s\n", qPrintable(line));
        // The mark's search over the whole repaired mesh (which the repair runs once on a
        // mesh this large), against the whole command.
        const auto searchStart = Clock::now();
        const TrelCrossingSearch crossings = trelFindCrossings(*repaired);
        const double searchSeconds = seconds(searchStart, Clock::now());
        std::printf("repair %.3f s, the mark's crossing search %.3f s (%.1f %%), %d crossing "
                    "pairs\n",
                    repairSeconds, searchSeconds, 100.0 * searchSeconds / repairSeconds,
                    crossings.pairs);
        TrelBench::printDigest(item._instance->getNeedRepairTopoFlag() ? "half-edge repair (open)"
                                                                       : "half-edge repair",
                               *repaired);
        return 0;
    }
    if (mode == "--cancel")
        return cancelPartWay(*item._instance, path);
    if (mode == "--soup") {
        // The repair of loaded models, on the loader's record.
        TrelModelRepair command;
        TrelModelRepair::ModelInfo record;
        QObject::connect(&command, &TrelModelRepair::repairFinished,
                         [&](const TrelModelRepair::ModelInfo &done) { record = done; });
        TrelModelRepair::ModelInfo given;
        given._instanceItems = info._instanceItems;
        command.setModelInstance(given);
        command.CGALrepair();
        if (record._instanceItems.isEmpty())
            return 1;
        for (const QString &line : command.lastMessages())
            std::printf("%s\n", qPrintable(line));
        TrelBench::printDigest(record._instanceItems.first()._closed ? "soup repair (closed)"
                                                                     : "soup repair (open)",
                               *mesh);
        return 0;
    }
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strncmp(argv[1], "--", 2) == 0)
        return wholeProcess(argv[1], QString::fromLocal8Bit(argv[2]));
    const int along = argc > 2 ? std::atoi(argv[1]) : 1400;
    const int across = argc > 2 ? std::atoi(argv[2]) : 200;
    const TrelBench::ArchMesh arch = TrelBench::makeDentalArch(along, across);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("arch.stl"));
    if (!TrelBench::writeBinaryStl(path.toStdString(), TrelBench::defectiveSoup(arch))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    TrelModelLoader loader;
    const auto t0 = Clock::now();
    const QSharedPointer<TrelModelData> loaded = loader.GetModelFromFile(path);
    if (!loaded) {
        std::fprintf(stderr, "cannot load the arch\n");
        return 1;
    }
    std::printf("defective arch loaded in %.3f s\n", seconds(t0, Clock::now()));
    halfEdgeJob(*loaded);
    soupJob(*loaded);
    return 0;
}
