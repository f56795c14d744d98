// A full tray from model files to package, the way the application slices it: four
// synthetic dental arches (about 566k triangles each) written as binary STL, loaded,
// placed on a 2 x 2 grid without overlap, sliced and exported. Prints per stage the wall
// and CPU time, CPU time over wall time, the peak memory and the page faults; then, in the
// same run, PNG-encodes the finished layers alone on the export's image threads (the
// encoding floor: as many as the cores this process may use) and
// prints the ratio of the whole to it. A digest of the decoded layers and the G-code shows
// that the output did not change (--expect fails the run on another one).
//
//   bench_slicetray [--arches 1..4] [--printer TYPE] [--profile NAME] [--expect DIGEST]
//                   [--keep PACKAGE] [--compare PACKAGE] [--debug]
//
// --keep copies the package out; --compare prints how far the layers lie from those of a
// package kept so by another build.
//
// The default is a KOVA printer with its 0.05 mm model profile; run so, the bench checks
// the digest against the one that slicing gave on one core with five image threads.
//   bench_slicetray --load-vs-admesh     loading one arch STL against admesh's repair
//   bench_slicetray --write-arch PATH    writes that arch, for profiling --load-only PATH
//   bench_slicetray --write-tray DIR     writes the tray's four arches as DIR/arch1.stl ...
//
// Settings files go to a temporary home, not the user's.

#include "ArchMesh.h"
#include "BenchMemory.h"
#include "BenchProfiles.h"

#include "modelio/TrelModelLoader.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelParallel.h"
#include "slice/TrelExportSlice.h"
#include "slice/TrelPngEncoder.h"
#include "slice/TrelSliceExportHelper.h"
#include "slice/TrelSliceJob.h"
#include "slice/TrelSlicePackage.h"
#include "slice/TrelSliceSceneCollector.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr char kDefaultTrayDigest[] = "1ae7b2a893b6a9dba96c78d2a00c1bfdaf4a6e84";

// A field of /proc/self/status in MB: "VmHWM:" the peak, "VmRSS:" what is held now.
double statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key(field);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

double peakMb()
{
    return statusMb("VmHWM:");
}

// Pages the process has had the kernel map for it, each a fault (and on fresh memory a
// page to clear): the stages' share of kernel time follows them.
long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

QString stringArg(const QStringList &args, const char *name, const QString &fallback)
{
    const int at = int(args.indexOf(QLatin1String(name)));
    return (at >= 0 && at + 1 < args.size()) ? args.at(at + 1) : fallback;
}

// Wall and CPU time of one stage at a time.
class StageClock
{
public:
    StageClock()
    {
        m_wall.start();
        m_cpu = BenchMemory::processCpuSeconds();
        m_faults = minorFaults();
    }
    void print(const char *stage)
    {
        const double wall = m_wall.nsecsElapsed() / 1e9;
        const double cpu = BenchMemory::processCpuSeconds() - m_cpu;
        const double stagePeak = peakMb();
        m_peak = std::max(m_peak, stagePeak);
        std::printf("%-28s %7.3f s wall %7.3f s CPU  (%4.1f cores), peak %5.0f MB, held %5.0f MB, "
                    "%6.1fk page faults\n",
                    stage, wall, cpu, wall > 0 ? cpu / wall : 0.0, stagePeak, statusMb("VmRSS:"),
                    double(minorFaults() - m_faults) / 1000.0);
        // The next stage's peak alone: the kernel starts the high-water mark again here.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        m_wall.restart();
        m_cpu = BenchMemory::processCpuSeconds();
        m_faults = minorFaults();
    }

    // The highest peak of the stages printed so far.
    double peak() const { return std::max(m_peak, peakMb()); }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
    double m_peak = 0;
    long m_faults = 0;
};

// Decodes every layer of the package into a digest, and encodes the decoded layers again
// alone on as many threads as the export's images had, timing only the encoding.
struct Floor
{
    QByteArray digest;
    double encodeCpu = 0;  // summed over threads
    double encodeWall = 0; // the summed time over the threads used
    int threads = 0;
    qint64 bytes = 0;
    bool ok = true;
};

Floor encodingFloor(const TrelSlicePackage::Content &content)
{
    Floor floor;
    const int layers = int(content.images.size());
    std::vector<QByteArray> digests(size_t(std::max(0, layers)));
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    // The export's own image threads, on the cores this process may use: the machine's
    // other cores are no part of the job's floor.
    floor.threads = TrelExportSlice::workerCount(layers);
    std::vector<double> spent(size_t(floor.threads), 0.0);
    std::atomic<qint64> bytes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < floor.threads; ++t) {
        threads.emplace_back([&, t] {
            for (int k = next++; k < layers; k = next++) {
                const QByteArray &png = content.images.at(k).png;
                std::vector<unsigned char> pixels;
                int w = 0, h = 0;
                if (!TrelPngEncoder::decodeGray8(reinterpret_cast<const uchar *>(png.constData()),
                                                 size_t(png.size()), &pixels, &w, &h)
                         .ok()) {
                    ok = false;
                    continue;
                }
                digests[size_t(k)] = QCryptographicHash::hash(
                    QByteArrayView(reinterpret_cast<const char *>(pixels.data()),
                                   qsizetype(pixels.size())),
                    QCryptographicHash::Sha1);
                const double start = threadCpuSeconds();
                const std::vector<unsigned char> again
                    = TrelPngEncoder::encodeGray8(pixels.data(), w, h, w).value;
                spent[size_t(t)] += threadCpuSeconds() - start;
                if (again.empty())
                    ok = false;
                bytes += qint64(again.size());
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCryptographicHash all(QCryptographicHash::Sha1);
    for (const QByteArray &d : digests)
        all.addData(d);
    all.addData(content.gcodeText.toUtf8());
    floor.digest = all.result().toHex();
    for (int t = 0; t < floor.threads; ++t)
        floor.encodeCpu += spent[size_t(t)];
    floor.bytes = bytes;
    floor.encodeWall = floor.encodeCpu / floor.threads;
    floor.ok = ok;
    return floor;
}

// Layer by layer against the package of another run: the pixels that differ, the largest
// difference, those that differ off the other run's outlines (a pixel whose eight neighbours
// there all have its value: an outline moved by more than a pixel) and how many of them lie
// more than three pixels from one.
bool compareLayers(const TrelSlicePackage::Content &content, const QString &otherPath)
{
    QFile file(otherPath);
    TrelSlicePackage::Content other;
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(otherPath));
        return false;
    }
    const TrelOutcome read = TrelSlicePackage::decodeSlicePackage(file.readAll(), &other);
    if (!read.ok()) {
        std::fprintf(stderr, "cannot read %s %s\n", qPrintable(otherPath),
                     qPrintable(read.message));
        return false;
    }
    other.images.removeIf([](const TrelSlicePackage::Content::Image &i) { return i.id == 0; });
    if (other.images.size() != content.images.size()) {
        std::printf("compared: %lld layers against %lld\n", qlonglong(content.images.size()),
                    qlonglong(other.images.size()));
        return true;
    }
    long long differing = 0, offOutline = 0, farFromOutline = 0, lit = 0, litOther = 0;
    int largest = 0, layersDiffering = 0;
    for (qsizetype k = 0; k < content.images.size(); ++k) {
        std::vector<unsigned char> a, b;
        int w = 0, h = 0, wb = 0, hb = 0;
        const QByteArray &pa = content.images.at(k).png;
        const QByteArray &pb = other.images.at(k).png;
        if (!TrelPngEncoder::decodeGray8(reinterpret_cast<const uchar *>(pa.constData()),
                                         size_t(pa.size()), &a, &w, &h)
            || !TrelPngEncoder::decodeGray8(reinterpret_cast<const uchar *>(pb.constData()),
                                            size_t(pb.size()), &b, &wb, &hb)
            || w != wb || h != hb)
            return false;
        long long here = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t i = size_t(y) * size_t(w) + size_t(x);
                lit += a[i];
                litOther += b[i];
                if (a[i] == b[i])
                    continue;
                ++here;
                largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
                bool uniform = true;
                for (int dy = -1; dy <= 1 && uniform; ++dy)
                    for (int dx = -1; dx <= 1 && uniform; ++dx) {
                        const int nx = std::clamp(x + dx, 0, w - 1);
                        const int ny = std::clamp(y + dy, 0, h - 1);
                        uniform = b[size_t(ny) * size_t(w) + size_t(nx)] == b[i];
                    }
                offOutline += uniform ? 1 : 0;
                if (!uniform)
                    continue;
                // How far: none in the 7 x 7 pixels round it, more than three pixels away.
                bool far = true;
                for (int dy = -3; dy <= 3 && far; ++dy)
                    for (int dx = -3; dx <= 3 && far; ++dx) {
                        const int nx = std::clamp(x + dx, 0, w - 1);
                        const int ny = std::clamp(y + dy, 0, h - 1);
                        far = b[size_t(ny) * size_t(w) + size_t(nx)] == b[i];
                    }
                farFromOutline += far ? 1 : 0;
            }
        }
        differing += here;
        layersDiffering += here > 0 ? 1 : 0;
    }
    std::printf("compared with %s: %d of %lld layers differ, %lld pixels (%.4f %% of the lit "
                "ones), at most %d grey levels, %lld off an outline, %lld of them more than three "
                "pixels; exposure %+.4f %%\n",
                qPrintable(otherPath), layersDiffering, qlonglong(content.images.size()), differing,
                litOther > 0 ? 100.0 * double(differing) * 255.0 / double(litOther) : 0.0, largest,
                offOutline, farFromOutline,
                litOther > 0 ? 100.0 * (double(lit) - double(litOther)) / double(litOther) : 0.0);
    return true;
}

int sliceTray(const QStringList &args)
{
    const int arches = std::clamp(stringArg(args, "--arches", QStringLiteral("4")).toInt(), 1, 4);
    const QString type = stringArg(args, "--printer", QStringLiteral("KOVA"));
    const bool defaults = !args.contains(QStringLiteral("--arches"))
                          && !args.contains(QStringLiteral("--printer"))
                          && !args.contains(QStringLiteral("--profile"));
    const QString expect
        = stringArg(args, "--expect", defaults ? QLatin1String(kDefaultTrayDigest) : QString());
    const TrelPrinterPropertyManager *store = Singleton<TrelPrinterPropertyManager>::getInstance();
    if (!store->containsPrinterTypeInDefaultMemory(type)) {
        std::fprintf(stderr, "no built-in printer of type \"%s\"\n", qPrintable(type));
        return 2;
    }
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(type);
    const TrelPrinterProperty printer = store->getFirstPrinterPropertyFromDefaultMemory(type);
    const QList<Profile> profiles = benchProfilesOf(*store, type);
    if (profiles.isEmpty())
        return 2;
    const QString profileName
        = stringArg(args, "--profile", QStringLiteral("tDental Model Stone_0.05"));
    const auto chosen = std::find_if(profiles.cbegin(), profiles.cend(),
                                     [&](const Profile &p) { return p.name == profileName; });
    if (chosen == profiles.cend()) {
        std::fprintf(stderr, "no profile \"%s\"\n", qPrintable(profileName));
        return 2;
    }
    const Profile profile = *chosen;

    // The model files, made before anything is timed; different noise per arch.
    QTemporaryDir work;
    QStringList paths;
    float extentX = 0, extentY = 0;
    for (int k = 0; k < arches; ++k) {
        const TrelBench::ArchMesh arch = TrelBench::makeDentalArch(1400, 200, uint32_t(7 + k));
        float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        for (size_t v = 0; v + 2 < arch.vertices.size(); v += 3) {
            for (int a = 0; a < 2; ++a) {
                lo[a] = std::min(lo[a], arch.vertices[v + size_t(a)]);
                hi[a] = std::max(hi[a], arch.vertices[v + size_t(a)]);
            }
        }
        extentX = std::max(extentX, hi[0] - lo[0]);
        extentY = std::max(extentY, hi[1] - lo[1]);
        const QString path = work.filePath(QStringLiteral("arch%1.stl").arg(k + 1));
        if (!TrelBench::writeBinaryStl(path.toStdString(), TrelBench::soup(arch)))
            return 1;
        paths << path;
    }

    const double peakBefore = peakMb();
    QElapsedTimer total;
    total.start();
    const double cpuStart = BenchMemory::processCpuSeconds();
    StageClock clock;

    TrelModelLoader loader;
    TrelModelLoader::ModelInfo loaded;
    QObject::connect(&loader, &TrelModelLoader::loadModelFinished,
                     [&](const TrelModelLoader::ModelInfo &info, bool) { loaded = info; });
    loader.loadModels(paths, false);
    clock.print("loading");

    // A 2 x 2 grid around the tray centre, 3 mm between neighbours.
    const float pitchX = extentX + 3.0f, pitchY = extentY + 3.0f;
    TrelModelInstanceManager::EntryList entries;
    for (int k = 0; k < int(loaded._instanceItems.size()); ++k) {
        const TrelModelLoader::InstanceItem &item = loaded._instanceItems.at(k);
        if (!item._instance) {
            std::fprintf(stderr, "%s\n", qPrintable(item._message));
            return 1;
        }
        const QVector3D at = item._instance->getPosition();
        const float x = arches == 1 ? 0.0f : ((k % 2) - 0.5f) * pitchX;
        const float y = arches <= 2 ? 0.0f : ((k / 2) - 0.5f) * pitchY;
        item._instance->setPosition(QVector3D(at.x() + x, at.y() + y, at.z()));
        auto entry = TrelModelInstanceManager::EntryPtr::create();
        entry->instance = item._instance;
        entry->filePath = item._name;
        entries << entry;
    }
    loaded = TrelModelLoader::ModelInfo();
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    manager.addInstanceEntryListWithoutLocation(entries);
    entries.clear();
    clock.print("placing");

    TrelSliceJob job;
    job.profile = profile;
    job.printer = printer;
    const float zScale = profile.slice.offset_z;
    TrelSliceSnapshot snapshot = TrelSliceSceneCollector::takeSnapshot(manager, nullptr, zScale);
    clock.print("scene snapshot");
    float top = 0.0f;
    TrelSliceScene scene = TrelSliceSceneCollector::collect(snapshot, zScale, &top);
    snapshot = TrelSliceSnapshot();
    job.updateSliceHeight(top);
    qsizetype triangles = 0;
    for (const TrelSliceMeshItem &item : std::as_const(scene.modelItems))
        triangles += qsizetype(item.halfEdges->size() / 3);
    clock.print("collection");

    SliceInfo info;
    info.sliceName = QStringLiteral("tray");
    try {
        // Moved in, as the job takes it: each mesh's copies go once it is cut.
        job.spawnPreprocessLayers(std::move(scene), nullptr);
        TrelParallel::releaseFreeMemory();
        clock.print("contour stage");
        job.postprocessLayers(info, nullptr);
        clock.print("layer stage");
    } catch (const TrelSliceJob::WorkStatus &status) {
        std::fprintf(stderr, "slicing failed with status %d\n", status.code);
        return 1;
    }
    // As the slicing worker does once the job is done.
    job.modelLayers.clear();
    job.supportLayers.clear();
    TrelParallel::releaseFreeMemory();

    const int w = printer.printerType.width;
    const int h = printer.printerType.height;
    QTransform toPixels;
    toPixels.translate(w * 0.5, h * 0.5);
    toPixels.scale(1000.0 / printer.printerType.pixel_size,
                   1000.0 / printer.printerType.pixel_size);
    TrelExportSlice exporter;
    exporter.setSliceInfo(info);
    exporter.setPrinter(printer);
    exporter.setProfile(profile);
    exporter.setTransform(toPixels);
    QObject::connect(&exporter, &TrelExportSlice::savePreviewImage, [](const QString &) {
        QImage preview(800, 500, QImage::Format_RGB32);
        preview.fill(Qt::darkGray);
        TrelSliceExportHelper::GetInstance()->SetImage(QStringLiteral("preview.png"), preview);
    });
    // Waits in the event loop, not in a polling loop that would cost a core.
    QEventLoop wait;
    bool ok = false;
    QObject::connect(&exporter, &TrelExportSlice::exportSuccessful, &wait, [&] {
        ok = true;
        wait.quit();
    });
    QObject::connect(&exporter, &TrelExportSlice::exportFailed, &wait, &QEventLoop::quit);
    QObject::connect(&exporter, &TrelExportSlice::exportSliceCanceled, &wait, &QEventLoop::quit);
    const QString out = work.filePath(QStringLiteral("tray.tslr"));
    QMetaObject::invokeMethod(
        &exporter, [&] { exporter.startExport(out); }, Qt::QueuedConnection);
    wait.exec();
    if (!ok) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(exporter.errorString()));
        return 1;
    }
    clock.print("export");
    const double wall = total.nsecsElapsed() / 1e9;
    const double cpu = BenchMemory::processCpuSeconds() - cpuStart;
    const double peak = clock.peak();
    const TrelImageStageTimes &t = exporter.imageTimes();

    std::printf("printer %s (%d x %d, %g um), profile \"%s\", %.3f mm layers\n", qPrintable(type),
                w, h, double(printer.printerType.pixel_size), qPrintable(profile.name),
                profile.slice.thickness);
    std::printf("%d arches, %lld triangles, %d layers, %.2f mL\n", arches,
                static_cast<long long>(triangles), info.layerCount, double(info.volume));
    std::printf(
        "  rasterising %.3f s, blurring %.3f s, PNG encoding %.3f s CPU over the image threads\n",
        t.rasterNs / 1e9, t.blurNs / 1e9, t.encodeNs / 1e9);
    std::printf("  packing after the last image %.3f s, closing the file %.3f s\n",
                exporter.lastWriteNs() / 1e9, exporter.lastCommitNs() / 1e9);
    std::printf("total %.3f s wall, %.3f s CPU (%.1f cores of %d it may use); peak memory %.0f MB "
                "(%.0f MB before loading)\n",
                wall, cpu, cpu / wall, TrelParallel::threadCount(), peak, peakBefore);

    QFile package(out);
    if (!package.open(QIODevice::ReadOnly))
        return 1;
    TrelSlicePackage::Content content;
    const TrelOutcome decoded = TrelSlicePackage::decodeSlicePackage(package.readAll(), &content);
    if (!decoded.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(decoded.message));
        return 1;
    }
    package.close();
    const QString keep = stringArg(args, "--keep", QString());
    if (!keep.isEmpty() && (QFile::exists(keep) ? !QFile::remove(keep) : false))
        return 1;
    if (!keep.isEmpty() && !QFile::copy(out, keep))
        return 1;
    content.images.removeIf([](const TrelSlicePackage::Content::Image &i) { return i.id == 0; });
    const QString compare = stringArg(args, "--compare", QString());
    if (!compare.isEmpty() && !compareLayers(content, compare))
        return 1;
    const Floor floor = encodingFloor(content);
    if (!floor.ok)
        return 1;
    std::printf("encoding floor: %d layers in %.3f s CPU, %.3f s on %d threads, %.1f MB; the tray "
                "took %.2fx of it\n",
                int(content.images.size()), floor.encodeCpu, floor.encodeWall, floor.threads,
                floor.bytes / 1e6, floor.encodeWall > 0 ? wall / floor.encodeWall : 0.0);
    std::printf("package %.1f MB, digest of layers and G-code %s\n", package.size() / 1e6,
                floor.digest.constData());
    if (!expect.isEmpty() && expect.toLatin1() != floor.digest) {
        std::fprintf(stderr, "digest differs from the expected %s\n", qPrintable(expect));
        return 1;
    }
    return 0;
}

// Loads one file with welding and topology, as the application's loader does.
int loadOnly(const QString &path)
{
    TrelModelLoader loader;
    bool ok = false;
    QObject::connect(&loader, &TrelModelLoader::loadModelFinished,
                     [&](const TrelModelLoader::ModelInfo &info, bool) {
                         ok = !info._instanceItems.isEmpty()
                              && info._instanceItems.first()._instance;
                     });
    loader.loadModels({path}, false);
    return ok ? 0 : 1;
}

struct ChildRun
{
    bool ok = false;
    double seconds = 0;
    double peakMb = 0;
};

ChildRun runChild(const QStringList &args)
{
    ChildRun run;
    std::vector<QByteArray> bytes;
    for (const QString &arg : args)
        bytes.push_back(arg.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    // The child must not write out what this process has buffered.
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout))
            _exit(126);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.peakMb = double(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

int loadAgainstAdmesh(const QString &self)
{
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("arch.stl"));
    const TrelBench::ArchMesh arch = TrelBench::makeDentalArch();
    if (!TrelBench::writeBinaryStl(path.toStdString(), TrelBench::soup(arch)))
        return 1;
    std::printf("one arch, %zu triangles, binary STL\n", arch.triangles.size() / 3);
    // Each twice, the better run counts, so that the file cache treats both alike.
    ChildRun ours, theirs;
    for (int round = 0; round < 2; ++round) {
        const ChildRun a = runChild({self, QStringLiteral("--load-only"), path});
        const ChildRun b = runChild({QStringLiteral("admesh"), path});
        if (!a.ok) {
            std::fprintf(stderr, "loading failed\n");
            return 1;
        }
        if (round == 0 || a.seconds < ours.seconds)
            ours = a;
        if (b.ok && (round == 0 || b.seconds < theirs.seconds))
            theirs = b;
    }
    std::printf("loading with welding and topology %7.3f s %6.0f MB\n", ours.seconds, ours.peakMb);
    if (!theirs.ok) {
        std::printf("admesh is not installed; no comparison\n");
        return 0;
    }
    std::printf("admesh's repair                   %7.3f s %6.0f MB\n", theirs.seconds,
                theirs.peakMb);
    std::printf("ratio                             %7.2fx  %5.2fx\n", ours.seconds / theirs.seconds,
                ours.peakMb / theirs.peakMb);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Trel Dental"));
    QCoreApplication::setApplicationName(QStringLiteral("Trel Dental"));
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--load-only")))
        return loadOnly(stringArg(args, "--load-only", QString()));
    if (args.contains(QStringLiteral("--write-arch"))) {
        const QString path = stringArg(args, "--write-arch", QString());
        return !path.isEmpty()
                       && TrelBench::writeBinaryStl(path.toStdString(),
                                                    TrelBench::soup(TrelBench::makeDentalArch()))
                   ? 0
                   : 1;
    }
    if (args.contains(QStringLiteral("--write-tray"))) {
        // The tray's four arches as archK.stl in the folder, for timing their loading alone.
        const QString folder = stringArg(args, "--write-tray", QString());
        for (int k = 0; k < 4; ++k) {
            const QString path = folder + QStringLiteral("/arch%1.stl").arg(k + 1);
            if (folder.isEmpty()
                || !TrelBench::writeBinaryStl(
                    path.toStdString(),
                    TrelBench::soup(TrelBench::makeDentalArch(1400, 200, uint32_t(7 + k)))))
                return 1;
        }
        return 0;
    }
    if (args.contains(QStringLiteral("--load-vs-admesh")))
        return loadAgainstAdmesh(QCoreApplication::applicationFilePath());
    return sliceTray(args);
}
