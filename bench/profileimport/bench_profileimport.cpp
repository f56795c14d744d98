// The manufacturer import on a large file: bare profiles (a name and a layer
// thickness, as an outside tool may write them) merged as the Settings page
// merges a manufacturer file, for 500, 2,000 and the most a manufacturer file
// may hold, each into the same fresh user printer file. Prints per size the time
// and the growth of the user file per profile, and fails when the largest time
// per profile is more than twice the smallest (the import must stay linear in
// the file) or the growth per profile is not flat within the same factor.
//
// --start: fills the user file with the most profiles the import bounds let it
// hold, by imports of the largest files they accept, then times the next start
// (a new process constructing the store, as the window's first use does) and
// prints its wall time and peak memory against those of a start with the fresh
// user file. Full profiles meet the size bound first; "--start bare" fills with
// bare ones, which meet the count bound first.
//
// Runs in a temporary HOME. Usage: bench_profileimport [largest count] | --start [bare]

#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelProfileExchange.h"

#include "printer/TrelImportBounds.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

QByteArray bareManufacturerFile(int count, const QByteArray &prefix = "R")
{
    QByteArray xml = "<Printer><Company name=\"Bench\" ModelType=\"Scan to Model\"><Profiles>";
    for (int i = 0; i < count; ++i)
        xml += "<Profile name=\"" + prefix + QByteArray::number(i)
               + "\"><Slice thickness=\"0.1\"/></Profile>";
    return xml + "</Profiles></Company></Printer>";
}

// count profiles from number first on, each with the values of a real one.
QByteArray fullManufacturerFile(int first, int count)
{
    QByteArray xml = "<Printer><Company name=\"Bench\" ModelType=\"Scan to Model\"><Profiles>";
    for (int i = first; i < first + count; ++i)
        xml += "<Profile name=\"Resin " + QByteArray::number(i)
               + "_0.05_Thermoforming\" ModelType=\"Scan to Model,Orthodontic Model\" "
                 "logoPath=\"Stone.png\" Material=\"Model Resin Stone Grey "
               + QByteArray::number(i)
               + "\" Application=\"Thermoforming\">"
                 "<Slice thickness=\"0.050\" transition_layers=\"7\" bottom_layers=\"7\" "
                 "exposure=\"1200\" cooldown=\"500\" cooldown_point=\"0\" height=\"8.000\" "
                 "speed=\"1500.000\" exposure_bottom=\"9000\" cooldown_bottom=\"500\" "
                 "height_bottom=\"15.000\" speed_bottom=\"200.000\" anti_aliasing_level=\"0\" "
                 "anti_aliasing_grey_level=\"0\" blur=\"0\" check_blur=\"0\" shrink_in=\"0.000\" "
                 "shrink_out=\"-0.020\" shrink_in_bottom=\"0.000\" shrink_out_bottom=\"0.300\" "
                 "offset_x=\"1.003\" offset_y=\"1.003\" offset_z=\"1.006\" led_power=\"100\"/>"
                 "<Supports lift_height=\"5\" spacing=\"4.0\" diameter=\"1.0\" head_length=\"2.0\" "
                 "touchpoint_size=\"0.4\" head_type=\"Cone\" base_type=\"Full\" Connectior=\"1\" "
                 "Internal=\"0\"/></Profile>";
    return xml + "</Profiles></Company></Printer>";
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes) == bytes.size();
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The child of --start: one start of the store on the HOME it is given.
int startOnce()
{
    QElapsedTimer timer;
    timer.start();
    TrelPrinterPropertyManager store;
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QDomDocument doc;
    (void)TrelPrinterFile::readDocument(TrelPrinterFile::userPrinterFilePath(), doc);
    const int profiles = TrelImportBounds::profileCount(doc);
    std::printf("%.1f %ld %d\n", ms, peakKilobytes(), profiles);
    return 0;
}

struct Start
{
    double ms = 0.0;
    long peakKb = 0;
    int profiles = 0;
};

bool timeStart(const QString &home, Start &start)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start-once")});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return false;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 3)
        return false;
    start = {fields.at(0).toDouble(), fields.at(1).toLong(), fields.at(2).toInt()};
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--start-once") == 0) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Trel Dental"));
        QCoreApplication::setApplicationName(QStringLiteral("Trel Dental"));
        return startOnce();
    }
    const bool startMode = argc > 1 && std::strcmp(argv[1], "--start") == 0;
    // --start bare: bare profiles, so that the count bound is met before the size bound.
    const bool bare = startMode && argc > 2 && std::strcmp(argv[2], "bare") == 0;
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Trel Dental"));
    QCoreApplication::setApplicationName(QStringLiteral("Trel Dental"));
    const int largest = argc > 1 && !startMode ? std::max(1000, std::atoi(argv[1]))
                                               : TrelImportBounds::MaximumManufacturerProfiles;

    TrelPrinterPropertyManager store;
    // The built-in printers in the user file, as the Settings page puts them there.
    (void)store.ReadConfigurePrinters();
    const QString userFile = TrelPrinterFile::userPrinterFilePath();
    QFile original(userFile);
    if (!original.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no user printer file\n");
        return 2;
    }
    const QByteArray fresh = original.readAll();
    original.close();
    const TrelPrinterProperty printer
        = store.getFirstPrinterPropertyFromDefaultMemory(QStringLiteral("KOVA"));

    TrelManufacturerMerge how; // as the Settings page merges a file it was asked to
    how.present = TrelManufacturerMerge::Present::Merge;
    how.takeIndications = true;
    how.supportsOnlyWhereAbsent = true;
    how.nothingToMergeIsMerged = true;

    QTemporaryDir files;
    if (startMode) {
        Start fresh;
        if (!timeStart(home.path(), fresh)) {
            std::fprintf(stderr, "the start failed\n");
            return 2;
        }
        // Full profiles, as an export writes them, into the manufacturer the printer
        // holds (each copied with all its values); in ever smaller files until
        // the bounds refuse even one more profile.
        const QString seed = files.filePath(QStringLiteral("seed.mcfg"));
        if (!writeBytes(seed, bareManufacturerFile(1, "Seed")))
            return 2;
        (void)store.mergeManufacturerFile(seed, printer.printerType.type, printer.sn, how);
        int imports = 0;
        int batch = 2000;
        for (int next = 0; batch > 0; ++imports) {
            const QString path = files.filePath(QStringLiteral("fill%1.mcfg").arg(imports));
            const QByteArray xml = bare
                                       ? bareManufacturerFile(batch, "F" + QByteArray::number(next))
                                       : fullManufacturerFile(next, batch);
            if (!writeBytes(path, xml))
                return 2;
            if (store.mergeManufacturerFile(path, printer.printerType.type, printer.sn, how).kind
                == TrelImportResult::Merged)
                next += batch;
            else
                batch /= 4;
        }
        Start full;
        if (!timeStart(home.path(), full)) {
            std::fprintf(stderr, "the start failed\n");
            return 2;
        }
        std::printf("%-22s %10s %10s %10s %10s\n", "user file", "profiles", "MB", "start ms",
                    "peak MB");
        std::printf("%-22s %10d %10s %10.1f %10.1f\n", "fresh", fresh.profiles, "-", fresh.ms,
                    fresh.peakKb / 1024.0);
        std::printf("%-22s %10d %10.1f %10.1f %10.1f\n", "largest the bounds allow", full.profiles,
                    QFileInfo(userFile).size() / (1024.0 * 1024.0), full.ms, full.peakKb / 1024.0);
        std::printf("imports accepted: %d; ratio to the fresh start: time %.1f, peak %.1f (aim: "
                    "within 3 s and 500 MB)\n",
                    imports, full.ms / std::max(fresh.ms, 0.001),
                    double(full.peakKb) / std::max(fresh.peakKb, 1L));
        return full.ms <= 3000.0 && full.peakKb <= 500L * 1024 ? 0 : 1;
    }
    // First into a printer without the manufacturer (taken whole), then into one
    // that holds it already (each profile copied into its list).
    const QString seedPath = files.filePath(QStringLiteral("seed.mcfg"));
    if (!writeBytes(seedPath, bareManufacturerFile(1, "Seed")) || !writeBytes(userFile, fresh))
        return 2;
    TrelPrinterFile::forgetCached(userFile);
    (void)store.mergeManufacturerFile(seedPath, printer.printerType.type, printer.sn, how);
    QFile seeded(userFile);
    seeded.open(QIODevice::ReadOnly);
    const QByteArray withMaker = seeded.readAll();
    seeded.close();

    std::printf("%-26s %10s %10s %12s %12s %12s %14s\n", "manufacturer", "profiles", "file KB",
                "import ms", "us/profile", "growth KB", "bytes/profile");
    std::vector<double> perProfile, bytesPerProfile;
    bool allMerged = true;
    for (const bool present : {false, true}) {
        const QByteArray &base = present ? withMaker : fresh;
        for (int count : {500, 2000, TrelImportBounds::MaximumManufacturerProfiles}) {
            if (count > largest)
                break;
            const QString path = files.filePath(QStringLiteral("bench%1.mcfg").arg(count));
            const QByteArray exchange = bareManufacturerFile(count);
            if (!writeBytes(path, exchange) || !writeBytes(userFile, base)) {
                std::fprintf(stderr, "cannot write the files\n");
                return 2;
            }
            TrelPrinterFile::forgetCached(userFile);
            QElapsedTimer timer;
            timer.start();
            const TrelImportResult merged
                = store.mergeManufacturerFile(path, printer.printerType.type, printer.sn, how);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            allMerged = allMerged && merged.kind == TrelImportResult::Merged;
            const qint64 growth = QFileInfo(userFile).size() - base.size();
            perProfile.push_back(ms * 1000.0 / count);
            bytesPerProfile.push_back(double(growth) / count);
            std::printf("%-26s %10d %10.1f %12.1f %12.2f %12.1f %14.1f\n",
                        present ? "held: profiles copied" : "new: taken whole", count,
                        exchange.size() / 1024.0, ms, perProfile.back(), growth / 1024.0,
                        bytesPerProfile.back());
        }
    }
    if (!allMerged) {
        std::fprintf(stderr, "a merge failed\n");
        return 2;
    }
    const auto spread = [](const std::vector<double> &v, std::size_t from, std::size_t to) {
        const auto [low, high] = std::minmax_element(v.begin() + from, v.begin() + to);
        return *low > 0.0 ? *high / *low : 0.0;
    };
    const std::size_t half = perProfile.size() / 2;
    double timeSpread = 0.0;
    double sizeSpread = 0.0;
    for (const auto &[from, to] : {std::pair{std::size_t(0), half}, {half, perProfile.size()}}) {
        timeSpread = std::max(timeSpread, spread(perProfile, from, to));
        sizeSpread = std::max(sizeSpread, spread(bytesPerProfile, from, to));
    }
    std::printf("largest/smallest per profile, worse case: time %.2f, file growth %.2f (aim: "
                "within 2)\n",
                timeSpread, sizeSpread);
    return timeSpread <= 2.0 && sizeSpread <= 2.0 ? 0 : 1;
}
