// Slices model files the way the application does and writes the slice package,
// printing the time of every stage: loading, placing, the scene snapshot, the
// collection into tray coordinates, the contour stage, the layer stage, and the
// export with its own breakdown.
//
//   bench_slicecli [--printer TYPE] [--profile NAME] [--mini-tray] [--debug] --out FILE.tslr
//   MODEL... bench_slicecli --list
//
// The printer is a built-in one (default "KOVA"), the profile one of its profiles
// (default its first). Settings files go to a temporary home, not the user's. The
// libraries' debug lines are shown only with --debug.

#include "BenchExportWait.h"
#include "BenchProfiles.h"
#include "modelio/TrelModelLoader.h"
#include "printer/TrelPrinterBuildAreaProvider.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"
#include "slice/TrelExportSlice.h"
#include "slice/TrelSliceExportHelper.h"
#include "slice/TrelSliceJob.h"
#include "slice/TrelSliceSceneCollector.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

// Peak resident memory of the whole process so far, in MB: Linux reports ru_maxrss in kilobytes,
// so 512000 gives 500. It is a high-water mark that does not fall when memory is freed, so a later
// reading is at least as large as an earlier one.
double peakRssMb()
{
    struct rusage usage
    {
    };
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Looks for the first occurrence of the option and returns the word after it. An option given as
// the last word has no value and yields the fallback, as a missing option does.
QString stringArg(const QStringList &args, const char *name, const QString &fallback)
{
    const int at = int(args.indexOf(QLatin1String(name)));
    return (at >= 0 && at + 1 < args.size()) ? args.at(at + 1) : fallback;
}

// The arguments that are neither options nor option values.
QStringList modelPaths(const QStringList &args)
{
    QStringList paths;
    // Starts at 1 because the first argument is the program's own name.
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // These options take a value, and the extra step passes over it: "--out a.tslr b.stl"
        // yields only b.stl. A new option with a value has to be added here too, or its value
        // would be taken for a model path. Other words starting with "--" are dropped as plain
        // flags.
        if (a == QLatin1String("--printer") || a == QLatin1String("--profile")
            || a == QLatin1String("--out"))
            ++i;
        else if (!a.startsWith(QLatin1String("--")))
            paths << a;
    }
    return paths;
}

void listPrinters(const TrelPrinterPropertyManager &store)
{
    for (const QString &type :
         {QStringLiteral("KOVA"), QStringLiteral("KOVA D"), QStringLiteral("CREST 2 PLUS")}) {
        // A type the store lacks is passed over before its first property is asked for.
        if (!store.containsPrinterTypeInDefaultMemory(type))
            continue;
        const TrelPrinterProperty printer = store.getFirstPrinterPropertyFromDefaultMemory(type);
        std::printf("%s: %d x %d pixels of %g um, %d mm high\n", qPrintable(type),
                    printer.printerType.width, printer.printerType.height,
                    double(printer.printerType.pixel_size), printer.printerType.z);
        for (const Profile &profile : benchProfilesOf(store, type))
            std::printf("    %s\n", qPrintable(profile.name));
    }
}

// Reads the timer and restarts it, so successive calls split the run into adjoining stages.
// Whatever runs between two calls is charged to the later one; building the entry list, for
// instance, counts as placing.
double secondsOf(QElapsedTimer &timer)
{
    const double s = timer.nsecsElapsed() / 1e9;
    timer.restart();
    return s;
}

} // namespace

int main(int argc, char *argv[])
{
    // The directory has to outlive everything that uses the settings, and it is removed when main
    // returns. The variables are set before the application object and the property manager are
    // first created, so that paths looked up from them lead here.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Trel Dental"));
    QCoreApplication::setApplicationName(QStringLiteral("Trel Dental"));
    const QStringList args = app.arguments();
    const TrelPrinterPropertyManager *store = Singleton<TrelPrinterPropertyManager>::getInstance();
    // Handled before the other arguments are checked, so a listing needs neither an output file
    // nor a model.
    if (args.contains(QStringLiteral("--list"))) {
        listPrinters(*store);
        return 0;
    }

    const QString type = stringArg(args, "--printer", QStringLiteral("KOVA"));
    const QString out = stringArg(args, "--out", QString());
    const QStringList paths = modelPaths(args);
    // Exit code 2 stands for arguments that cannot be used, 1 for a stage that failed later.
    if (out.isEmpty() || paths.isEmpty()) {
        std::fprintf(stderr, "usage: bench_slicecli [--printer TYPE] [--profile NAME] "
                             "[--mini-tray] --out FILE.tslr MODEL...\n"
                             "       bench_slicecli --list\n");
        return 2;
    }
    if (!store->containsPrinterTypeInDefaultMemory(type)) {
        std::fprintf(stderr, "no built-in printer of type \"%s\"; --list shows them\n",
                     qPrintable(type));
        return 2;
    }
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(type);
    const TrelPrinterProperty printer = store->getFirstPrinterPropertyFromDefaultMemory(type);
    const QList<Profile> profiles = benchProfilesOf(*store, type);
    if (profiles.isEmpty()) {
        std::fprintf(stderr, "the printer \"%s\" has no profiles\n", qPrintable(type));
        return 2;
    }
    // The list was found non-empty just above, so taking its first profile as the default is
    // valid.
    const QString profileName = stringArg(args, "--profile", profiles.first().name);
    Profile profile;
    bool found = false;
    for (const Profile &p : profiles) {
        if (p.name == profileName) {
            profile = p;
            found = true;
            break;
        }
    }
    if (!found) {
        std::fprintf(stderr, "the printer \"%s\" has no profile \"%s\"; --list shows them\n",
                     qPrintable(type), qPrintable(profileName));
        return 2;
    }

    // Runs beside the stage timer and is not restarted, so the total also covers the work between
    // stages, but not the start-up and profile lookup above.
    QElapsedTimer total;
    total.start();
    QElapsedTimer timer;
    timer.start();

    // Loading, as the work-flow's loader does it, one record per path.
    TrelModelLoader loader;
    TrelModelLoader::ModelInfo loaded;
    // No context object is given, so the lambda runs in the thread that emits the signal. The
    // result is read as soon as loadModels returns, so the signal has to arrive before that.
    QObject::connect(&loader, &TrelModelLoader::loadModelFinished,
                     [&](const TrelModelLoader::ModelInfo &info, bool) { loaded = info; });
    loader.loadModels(paths, false);
    const double loadS = secondsOf(timer);
    TrelModelInstanceManager::EntryList entries;
    for (const TrelModelLoader::InstanceItem &item : loaded._instanceItems) {
        // An item without an instance is a model that failed to load. One such model ends the run,
        // so no times are printed for a partial set.
        if (!item._instance) {
            std::fprintf(stderr, "%s\n", qPrintable(item._message));
            return 1;
        }
        auto entry = TrelModelInstanceManager::EntryPtr::create();
        entry->instance = item._instance;
        entry->filePath = item._name;
        entries << entry;
    }

    // Placing: each model gets a free place on the tray.
    TrelPrinterBuildAreaProvider buildArea;
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    // The manager gets the provider before any entry is added, so that placing has it. It is given
    // a plain pointer; buildArea is declared first and is therefore destroyed after the manager.
    manager.setBuildAreaProvider(&buildArea);
    manager.addInstanceEntryList(entries, true);
    const double placeS = secondsOf(timer);

    // The worker's steps, timed one by one.
    TrelSliceJob job;
    job.profile = profile;
    job.printer = printer;
    job.miniTray.store(args.contains(QStringLiteral("--mini-tray")));
    // The same factor goes into the snapshot and the collection, so a change has to reach both
    // calls.
    const float zScale = profile.slice.offset_z;
    TrelSliceSnapshot snapshot = TrelSliceSceneCollector::takeSnapshot(manager, nullptr, zScale);
    const double snapshotS = secondsOf(timer);
    float top = 0.0f;
    TrelSliceScene scene = TrelSliceSceneCollector::collect(snapshot, zScale, &top);
    // Assigning an empty snapshot lets go of what the old one held before slicing begins. The time
    // this takes is counted as collection.
    snapshot = TrelSliceSnapshot();
    // The height written by collect is passed to the job before the contour stage starts.
    job.updateSliceHeight(top);
    const double collectS = secondsOf(timer);
    // Counted now because the scene is moved into the job below. Each triangle has three
    // half-edges, so 36 of them make 12 triangles. The loop falls into the contour stage's time,
    // as the timer was just restarted.
    qsizetype triangles = 0;
    for (const TrelSliceMeshItem &item : std::as_const(scene.modelItems))
        triangles += qsizetype(item.halfEdges->size() / 3);

    SliceInfo info;
    // Drops the directory and the last suffix only: "out/case.v2.tslr" becomes "case.v2".
    info.sliceName = QFileInfo(out).completeBaseName();
    double contourS = 0, layerS = 0;
    // The stages report failure by throwing a WorkStatus, and the layer stage follows the contour
    // stage on the same job. The scene is moved in, so it must not be read afterwards.
    try {
        job.spawnPreprocessLayers(std::move(scene), nullptr);
        contourS = secondsOf(timer);
        job.postprocessLayers(info, nullptr);
        layerS = secondsOf(timer);
    } catch (const TrelSliceJob::WorkStatus &status) {
        std::fprintf(stderr, "slicing failed with status %d\n", status.code);
        return 1;
    }
    // The exporter is given info, not the job, so these layers can go before the export allocates
    // its own memory. Clearing them does not lower the peak read next.
    job.modelLayers.clear();
    job.supportLayers.clear();
    const double rssSlice = peakRssMb();

    // Export; no 3D view here, so the preview is a plain picture.
    const int w = printer.printerType.width;
    const int h = printer.printerType.height;
    // The call made last acts first on a point: millimetres are scaled to pixels, then the tray's
    // centre is shifted to the picture's. With 50 um pixels and a width of 3840, x = 10 mm gives
    // 10 * 20 + 1920 = 2120.
    QTransform toPixels;
    toPixels.translate(w * 0.5, h * 0.5);
    toPixels.scale(1000.0 / printer.printerType.pixel_size,
                   1000.0 / printer.printerType.pixel_size);
    TrelExportSlice exporter;
    exporter.setSliceInfo(info);
    exporter.setPrinter(printer);
    exporter.setProfile(profile);
    exporter.setTransform(toPixels);
    QElapsedTimer exportTimer;
    double previewAtS = 0, writtenAtS = 0;
    // The handlers write to locals by reference and read exportTimer, so it is started just before
    // the export and the locals must live until the wait is over.
    QObject::connect(&exporter, &TrelExportSlice::savePreviewImage, [&](const QString &) {
        QImage preview(800, 500, QImage::Format_RGB32);
        preview.fill(Qt::darkGray);
        TrelSliceExportHelper::GetInstance()->SetImage(QStringLiteral("preview.png"), preview);
        previewAtS = exportTimer.nsecsElapsed() / 1e9;
    });
    QObject::connect(&exporter, &TrelExportSlice::compressFinished,
                     [&](const QString &) { writtenAtS = exportTimer.nsecsElapsed() / 1e9; });
    exportTimer.start();
    const bool ok = BenchExportWait::exportAndWait(exporter, out);
    const double exportS = exportTimer.nsecsElapsed() / 1e9;
    if (!ok) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(exporter.errorString()));
        return 1;
    }
    // Writing and committing come last, so taking them off the moment of writtenAtS gives the end
    // of the images: written at 10 s with 1.5 s of packing means 8.5 s.
    const double packS = (exporter.lastWriteNs() + exporter.lastCommitNs()) / 1e9;

    const TrelImageStageTimes &t = exporter.imageTimes();
    std::printf("printer %s (%d x %d, %g um), profile \"%s\", %.3f mm layers%s\n", qPrintable(type),
                w, h, double(printer.printerType.pixel_size), qPrintable(profile.name),
                profile.slice.thickness, job.miniTray.load() ? ", mini tray" : "");
    std::printf("%lld models, %lld triangles, %d layers, %.2f mm high, %.2f mL, %d s print time\n",
                static_cast<long long>(entries.size()), static_cast<long long>(triangles),
                info.layerCount, double(info.printHeight), double(info.volume), info.printTime);
    if (info.emptyLayerFound)
        std::printf("first empty layer at %.3f mm\n", info.emptyLayerHeight);
    std::printf("loading                     %8.3f s\n", loadS);
    std::printf("placing                     %8.3f s\n", placeS);
    std::printf("scene snapshot (GUI thread) %8.3f s\n", snapshotS);
    std::printf("collection into the tray    %8.3f s\n", collectS);
    std::printf("contour stage               %8.3f s\n", contourS);
    std::printf("layer stage                 %8.3f s\n", layerS);
    std::printf("export                      %8.3f s\n", exportS);
    // The preview is drawn while the image threads run, so it is no step of its own.
    std::printf("  G-code, job XML, images   %8.3f s (wall; the preview stored at %.3f s)\n",
                writtenAtS - packS, previewAtS);
    // These figures add up the threads' times and can exceed the wall time: eight threads busy for
    // 2 s each show 16 s.
    std::printf("  rasterising (all threads) %8.3f s CPU\n", t.rasterNs / 1e9);
    std::printf("  blurring (all threads)    %8.3f s CPU\n", t.blurNs / 1e9);
    std::printf("  PNG encoding (all threads)%8.3f s CPU\n", t.encodeNs / 1e9);
    std::printf("  writing and closing       %8.3f s\n", packS);
    std::printf("total                       %8.3f s\n", total.nsecsElapsed() / 1e9);
    // The package size counts 1e6 bytes to the MB, while the memory figures divide kilobytes by
    // 1024.
    std::printf("package %s, %.1f MB; peak RSS after slicing / export %.0f / %.0f MB\n",
                qPrintable(out), QFile(out).size() / 1e6, rssSlice, peakRssMb());
    return 0;
}
