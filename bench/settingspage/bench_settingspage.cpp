// The Settings page on a large user printer file: 10 printers of one type, each
// with 15 manufacturers of 40 profiles. Times a type click, an indication click,
// a profile click and a profile-list rebuild (each re-reads the user file) and
// fails when one takes longer than 300 ms. In the same run it times one parse of
// the user file (what every read cost before the store kept parsed files) and
// prints each step against it, with the machine's load and the memory the kept
// tree of the user file takes. Then it merges a manufacturer file of 200
// profiles and imports a profile file of 200 profiles through the page, each
// against one read and one atomic write of the user file, with the writes counted.
//
// Runs in a temporary HOME; offscreen unless QT_QPA_PLATFORM says otherwise.
// Usage: bench_settingspage [rounds]

#include "../BenchMemory.h"
#include "network/TrelDNSServiceDiscovery.h"
#include "network/TrelDnsSdBackend.h"
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelProfileExchange.h"
#include "scene/Singleton.h"
#include "scene/TrelDialogs.h"
#include "scene/TrelDirectory.h"
#include "settings/TrelPrintSetting.h"
#include "settings/TrelPrintSettingForm.h"

#include <QApplication>
#include <QDateTime>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Fills a user printer file in a temporary home, opens a TrelPrintSetting page on it and drives
// that page through its own widgets and slots while a stopwatch runs. NoBrowse reaches the page
// through makeDiscovery and finds no devices, and BenchDialogs later answers its dialogs, so
// neither the network nor a person can hold up a step. The order matters: environment first, then
// the seeded and enlarged file, the memory reading, the page, the clicks and last the exchange,
// which changes the file. The exit status is 0 within the limit, 1 over it and 2 when the setup
// fails.
class NoBrowse final : public TrelDnsSdBackend
{
public:
    int browse(const QString &, int, int, QList<BrowseReply> &) override { return Unknown; }
    int resolve(const QString &, const QString &, const QString &, int, ResolveReply &) override
    {
        return Unknown;
    }
    int lookupIPv4(const QString &, int, QString &) override { return Unknown; }
};

// The page calls this as a plain function pointer, so it can capture nothing. The discovery object
// takes ownership of the backend.
TrelDNSServiceDiscovery *makeDiscovery()
{
    return new TrelDNSServiceDiscovery(std::make_unique<NoBrowse>());
}

// 10 printers of type, 15 manufacturers each with 40 profiles copied from the
// type's first stored profile.
bool generateUserFile(const QString &path, const QString &type)
{
    QDomDocument doc;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly) || !doc.setContent(&in))
        return false;
    // The same path is opened for truncation further down, so the reader lets go of it first.
    in.close();
    QDomElement device;
    const QDomNodeList devices = doc.elementsByTagName(QStringLiteral("Device"));
    for (int i = 0; i < devices.size(); ++i) {
        // There is no break, so the last device of the type wins. Without a match device stays
        // null, and the check after the template lookup catches it.
        if (devices.at(i).toElement().attribute(QStringLiteral("type")) == type)
            device = devices.at(i).toElement();
    }
    const QDomElement templ = device.elementsByTagName(QStringLiteral("Profile")).at(0).toElement();
    if (device.isNull() || templ.isNull())
        return false;
    // This adds 10 * 15 * 40 = 6000 profiles, on top of whatever the device already held.
    for (int p = 0; p < 10; ++p) {
        QDomElement printer = doc.createElement(QStringLiteral("Printer"));
        // The printers share the loopback address and differ in serial number and alias.
        printer.setAttribute(QStringLiteral("ip"), QStringLiteral("127.0.0.1"));
        printer.setAttribute(QStringLiteral("sn"), QStringLiteral("BENCH%1").arg(p));
        printer.setAttribute(QStringLiteral("alias"), QStringLiteral("Bench %1").arg(p));
        for (int c = 0; c < 15; ++c) {
            QDomElement company = doc.createElement(QStringLiteral("Company"));
            company.setAttribute(QStringLiteral("name"), QStringLiteral("Maker %1").arg(c));
            company.setAttribute(QStringLiteral("ModelType"),
                                 QStringLiteral("Scan to Model,Orthodontic Model,Restorative Model,"
                                                "Diagnostic Model,Splint"));
            QDomElement profiles = doc.createElement(QStringLiteral("Profiles"));
            for (int r = 0; r < 40; ++r) {
                // A QDomElement is a handle to a shared node. Appending templ itself would move
                // that one node from list to list, so each entry needs a deep clone, which also
                // keeps the new attributes off the template.
                QDomElement profile = templ.cloneNode(true).toElement();
                profile.setAttribute(QStringLiteral("name"),
                                     QStringLiteral("Resin %1_%2").arg(c).arg(r));
                // Odd profiles carry two indications and even ones Splint, so each manufacturer
                // has 20 profiles of either kind and an indication can match a part of the list.
                profile.setAttribute(QStringLiteral("ModelType"),
                                     r % 2 ? QStringLiteral("Scan to Model,Orthodontic Model")
                                           : QStringLiteral("Splint"));
                profiles.appendChild(profile);
            }
            company.appendChild(profiles);
            printer.appendChild(company);
        }
        device.appendChild(printer);
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    out.write(doc.toByteArray(4));
    // A file the user has had for a while: the store trusts its time at once.
    return out.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                           QFileDevice::FileModificationTime);
}

// Answers the page's open-file dialog with the file given and every question with Yes.
class BenchDialogs final : public TrelDialogProvider
{
public:
    // Has to be set before the step that opens the dialog.
    QString openPath;
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return QString();
    }
    QStringList getOpenFileNames(QWidget *, const QString &, const QString &,
                                 const QString &) override
    {
        return {openPath};
    }
    QString getExistingDirectory(QWidget *, const QString &, const QString &) override
    {
        return QString();
    }
    // Answering at once keeps a modal question from blocking the run, which has nobody to close
    // it.
    int message(const TrelMessageRequest &) override { return TrelMessageYes; }
};

// An exchange file of count profiles named prefix 0 .. count-1, of the indication.
QByteArray benchExchangeFile(bool manufacturer, const QString &company, const QString &indication,
                             const QString &prefix, int count)
{
    // The strings go into the XML as they are, so they must be free of markup characters and of
    // %1-style markers, which the later arg calls would fill.
    QString profiles;
    for (int i = 0; i < count; ++i)
        profiles += QStringLiteral("<Profile name=\"%1 %2\" ModelType=\"%3\" Material=\"M\" "
                                   "Application=\"\" logoPath=\"\" visiable=\"1\">"
                                   "<Slice thickness=\"0.05\" exposure=\"2000\" "
                                   "bottom_layers=\"5\" led_power=\"90\"/></Profile>")
                        .arg(prefix)
                        .arg(i)
                        .arg(indication);
    // A manufacturer file wraps the profiles in a Company inside a Printer. A profile file has
    // Profiles as its root, and company is then ignored.
    const QString xml = manufacturer
                            ? QStringLiteral("<Printer><Company name=\"%1\" ModelType=\"%2\">"
                                             "<Profiles>%3</Profiles></Company></Printer>")
                                  .arg(company, indication, profiles)
                            : QStringLiteral("<Profiles>%1</Profiles>").arg(profiles);
    return xml.toUtf8();
}

// Takes a copy because it sorts. An even count gives the upper of the two middle values: 1, 2, 3,
// 4 yields 3. An empty list yields 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    // Declared before the application and the page, so the directory is removed after both are
    // gone.
    QTemporaryDir home;
    // The variables have to be in place before QApplication and the first path lookup, or the run
    // would work on the real user's settings.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Trel Dental"));
    QCoreApplication::setApplicationName(QStringLiteral("Trel Dental"));
    // Text that is not a number reads as 0 and is raised to one round, so the medians always have
    // a value.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // Must come before the first TrelPrintSetting, the seed below, so that the seed also runs
    // without browsing.
    TrelPrintSetting::setDiscoveryFactory(&makeDiscovery);

    const QString type = QStringLiteral("KOVA");
    {
        TrelPrintSetting seed; // makes the user file with the built-in printers
    }
    const QString userFile = CROSS_OS_GetDirectoryFromLocationTag(QStringLiteral("SETTING_DIR"))
                             + QStringLiteral("/PrinterConfig_v2.xml");
    if (!generateUserFile(userFile, type)) {
        std::fprintf(stderr, "cannot write the user printer file\n");
        return 2;
    }
    // The seed page ran while the file was still small. Dropping the shared manager keeps its
    // state from reaching the page under test.
    Singleton<TrelPrinterPropertyManager>::resetForTest();

    // The kept tree's memory: resident size before and after the first read.
    const long residentBefore = BenchMemory::resetPeak();
    (void)TrelPrinterFile::readShared(userFile, [](const QDomDocument &) {});
    // Hands freed heap pages back to the system, so that the resident size shows what is still
    // held and not the scratch memory of the parse.
    malloc_trim(0);
    const long keptKb = BenchMemory::procStatusKb("VmRSS:") - residentBefore;

    // Listening lets the system pick a free port. The number is read while the server is open,
    // since serverPort gives 0 after close. Once it is closed, a connection to that port on the
    // loopback address is refused at once and does not wait for a timeout.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const int closedPort = closed.serverPort();
    closed.close();

    TrelPrintSetting page;
    page.m_FtpPort = closedPort;
    Ui_TrelPrintSetting *ui = page.form();
    // Finds the row by its tooltip, which has to equal the type name; with no match row 0 is
    // taken.
    const int kova = [&] {
        for (int i = 0; i < ui->listWidget_printer_type->count(); ++i)
            if (ui->listWidget_printer_type->item(i)->toolTip() == type)
                return i;
        return 0;
    }();
    // setCurrentRow does not emit itemClicked, so the signal is sent by hand to reach the slots a
    // mouse click would. The row must exist, as item(row) is null otherwise.
    auto click = [](QListWidget *list, int row) {
        list->setCurrentRow(row);
        emit list->itemClicked(list->item(row));
    };
    auto time = [](const std::function<void()> &step) {
        QElapsedTimer timer;
        timer.start();
        step();
        return double(timer.nsecsElapsed()) / 1e6;
    };

    // The bytes are read once, before the clock, so the parse times leave out the disk.
    QFile source(userFile);
    source.open(QIODevice::ReadOnly);
    const QByteArray bytes = source.readAll();
    std::vector<double> parse;
    for (int r = 0; r < rounds; ++r) {
        parse.push_back(time([&] {
            QDomDocument doc;
            (void)TrelPrinterFile::parseDocument(bytes, userFile, doc);
        }));
    }

    // What a writer pays for its own tree while the user file is kept.
    std::vector<double> copy;
    for (int r = 0; r < rounds; ++r) {
        copy.push_back(time([&] {
            QDomDocument doc;
            (void)TrelPrinterFile::readDocument(userFile, doc);
        }));
    }

    std::vector<double> typeClick, indicationClick, profileClick, rebuild;
    // The steps run from the outer list to the inner one, as a user would go: printer type,
    // indication, then a profile, with the rebuild last. Each has its own series, so a slow one
    // shows by itself.
    for (int r = 0; r < rounds; ++r) {
        typeClick.push_back(time([&] { click(ui->listWidget_printer_type, kova); }));
        // Alternates between rows 0 and 7, so the selection changes from one round to the next.
        // With the default 5 rounds the last click lands on row 0.
        indicationClick.push_back(time([&] { click(ui->listWidget_model_type, r % 2 ? 7 : 0); }));
        profileClick.push_back(time([&] { click(ui->listWidget_profile, 3); }));
        rebuild.push_back(time([&] { page.updateProfilesInit(QString()); }));
        // No event loop runs here, so objects released with deleteLater would pile up over the
        // rounds. Delivering their deletion now, outside the timed steps, gives the next round a
        // fresh start.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("printers %lld, manufacturers %lld, profiles %lld\n",
                static_cast<long long>(page.m_currentPrinterList.size()),
                static_cast<long long>(page.mCurrentCompanys.size()),
                static_cast<long long>(page.mCurrentProfiles.size()));
    const struct
    {
        const char *name;
        double ms;
    } results[] = {{"type click", median(typeClick)},
                   {"indication click", median(indicationClick)},
                   {"profile click", median(profileClick)},
                   {"profile list rebuild", median(rebuild)}};
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    loadavg.open(QIODevice::ReadOnly);
    // The line read from the file keeps its own line break, so the format has none.
    std::printf("load %s", loadavg.readLine().constData());
    const double parseMs = median(parse);
    std::printf("user file %.1f MB, one parse %.1f ms, kept tree %.1f MB, a writer's copy of "
                "it %.1f ms\n",
                double(bytes.size()) / 1e6, parseMs, double(keptKb) / 1024.0, median(copy));
    bool within = true;
    for (const auto &result : results) {
        std::printf("%-22s median %8.1f ms  %5.2f x one parse\n", result.name, result.ms,
                    parseMs > 0.0 ? result.ms / parseMs : 0.0);
        // The limit applies to the median, so one slow round out of five does not fail the run;
        // exactly 300 ms still passes.
        within = within && result.ms <= 300.0;
    }
    std::printf("%s\n", within ? "all within 300 ms" : "over 300 ms");

    // The exchange, against one read and one atomic write of the user file.
    std::vector<double> readWrite;
    // Measured before the merge and the import, while the file has its generated size. These saves
    // may move the save counter too, which is why it is read afterwards.
    for (int r = 0; r < rounds; ++r) {
        readWrite.push_back(time([&] {
            QDomDocument doc;
            (void)TrelPrinterFile::readDocument(userFile, doc);
            (void)TrelPrinterFile::saveDocument(doc, userFile);
        }));
    }
    const double readWriteMs = median(readWrite);
    BenchDialogs dialogs;
    // Installed before the merge and the import, the steps that may ask something, and removed
    // after them because the provider is a local object.
    TrelDialogs::setProvider(&dialogs);
    QTemporaryDir exchangeDir;
    const QString mcfg = exchangeDir.filePath(QStringLiteral("bench.mcfg"));
    const QString tcfg = exchangeDir.filePath(QStringLiteral("bench.tcfg"));
    const auto writeBytes = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        // A short write counts as a failure too, so neither step can run on a truncated file.
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
               && file.write(bytes) == bytes.size();
    };
    // The manufacturer and the indication are those the clicks left selected, so the merge targets
    // the manufacturer the page is showing. The prefixes Merged and Imported differ from the
    // generated Resin names, so the new profiles do not clash with those.
    if (!writeBytes(mcfg, benchExchangeFile(true, page.m_Manufacturer, page.m_ModelTypeName,
                                            QStringLiteral("Merged"), 200))
        || !writeBytes(tcfg, benchExchangeFile(false, QString(), page.m_ModelTypeName,
                                               QStringLiteral("Imported"), 200))) {
        std::fprintf(stderr, "cannot write the exchange files\n");
        return 2;
    }
    // The counter keeps running, so the writes of a step are the difference between two readings;
    // it is read again before the import.
    int writesBefore = TrelPrinterFile::committedSaves();
    TrelImportResult merged;
    const double mergeMs = time([&] { merged = page.mergeManufacturerFile(mcfg, "import"); });
    const int mergeWrites = TrelPrinterFile::committedSaves() - writesBefore;
    dialogs.openPath = tcfg;
    writesBefore = TrelPrinterFile::committedSaves();
    // The slot is called by name through the meta-object system and gets its file from the dialog
    // provider, so openPath must already point to the profile file.
    const double importMs
        = time([&] { QMetaObject::invokeMethod(&page, "onItemClickedProfileImportSlot"); });
    const int importWrites = TrelPrinterFile::committedSaves() - writesBefore;
    TrelDialogs::setProvider(nullptr);
    std::printf("one read and atomic write %.1f ms\n", readWriteMs);
    std::printf("merge of 200 profiles   %8.1f ms  %5.2f x, %d write(s), %s (aim: within 3 x, "
                "one write)\n",
                mergeMs, readWriteMs > 0.0 ? mergeMs / readWriteMs : 0.0, mergeWrites,
                merged.ok() ? "merged" : qPrintable(merged.message));
    // The last ratio spreads the cost over the 200 profiles: with a base of 10 ms, an import of
    // 100 ms prints 10.00 x and 0.05 x per profile.
    std::printf("import of 200 profiles  %8.1f ms  %5.2f x, %d write(s), %.2f x per profile "
                "(aim: linear in the profiles)\n",
                importMs, readWriteMs > 0.0 ? importMs / readWriteMs : 0.0, importWrites,
                readWriteMs > 0.0 ? importMs / readWriteMs / 200.0 : 0.0);
    // The four page steps alone decide the status; the merge and import figures are printed for
    // reading and do not fail the run.
    return within ? 0 : 1;
}
