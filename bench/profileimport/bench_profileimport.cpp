// The manufacturer import on a large file: bare profiles (a name and nothing
// else, as an outside tool may write them) merged as the Settings page merges a
// manufacturer file, for 1,000, 10,000 and 40,000 profiles, each into the same
// fresh user printer file. Prints per size the time and the growth of the user
// file per profile, and fails when the largest time per profile is more than
// twice the smallest (the import must stay linear in the file) or the growth
// per profile is not flat within the same factor.
//
// Runs in a temporary HOME. Usage: bench_profileimport [largest count]

#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelProfileExchange.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray bareManufacturerFile(int count, const QByteArray &prefix = "R")
{
    QByteArray xml = "<Printer><Company name=\"Bench\" ModelType=\"Scan to Model\"><Profiles>";
    for (int i = 0; i < count; ++i)
        xml += "<Profile name=\"" + prefix + QByteArray::number(i) + "\"/>";
    return xml + "</Profiles></Company></Printer>";
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Trel Dental"));
    QCoreApplication::setApplicationName(QStringLiteral("Trel Dental"));
    const int largest = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 40000;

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
        for (int count : {1000, 10000, 40000}) {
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
