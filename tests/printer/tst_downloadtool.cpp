/*
 * Runs TrelDownloadTool against an HTTP server on the loopback interface and checks what ends up
 * on disk: a good reply replaces the saved copy, while the failures and the cancellation tried
 * here leave it untouched. A transfer test sets up routes on m_server, builds a tool with an
 * address and a target folder, and usually hands it to runToEnd(), which turns the event loop
 * until the tool stops and reports the signals it saw. init() clears the server and makes a new
 * folder before each test function and data row. The last test covers the whole road, from the
 * address in the settings to the merge into the user file.
 */
#include "printer/TrelDownloadTool.h"
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "scene/TrelConstants.h"
#include "scene/TrelXmlLimits.h"

#include "TrelLoopbackHttpServer.h"
#include "TrelProfileTestFiles.h"
#include "TrelTestMain.h"
#include "TrelUserTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>

using namespace ProfileTest;

namespace {

// The last part of this path is also the name the saved file gets, which is why the target paths
// below repeat it without the slash.
const QString FilePath = QStringLiteral("/PrinterConfigREVID_new_v2.xml");
// Differs from what printerFile() returns, so comparing bytes shows whether the saved file was
// replaced.
const QByteArray OldCopy = "<?xml version=\"1.0\"?>\n<Devices version=\"1\"/>\n";

// Enough to pass printerFileProblem(): a Devices root holding a Device with a type. The version
// marks which reply was saved, 2 for the direct address and 3 for the redirect target.
QByteArray printerFile(const QByteArray &version = "2")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Devices version=\"" + version
           + "\">\n    <Device type=\"KOVA\" width=\"3840\" height=\"2400\" z=\"180\" "
             "pixel_size=\"50\"/>\n</Devices>\n";
}

// What one run of the tool signalled. In an entry of progress, index 1 is the total size and index
// 2 the fraction done.
struct Run
{
    // Number of success signals: 1 for a finished download, 0 for a failure, -1 if the tool was
    // still running at the time limit.
    int finished = 0;
    QList<QList<QVariant>> progress;
};

// Starts the tool and waits until it is done, by success or failure.
Run runToEnd(TrelDownloadTool &tool)
{
    // The spies are connected before the start, so that signals sent early in the run are counted
    // as well.
    QSignalSpy finished(&tool, &TrelDownloadTool::sigDownloadFinished);
    QSignalSpy progress(&tool, &TrelDownloadTool::sigProgress);
    tool.startDownload();
    QElapsedTimer clock;
    clock.start();
    // qWait() runs the event loop, which the transfer needs to move forward. The limit of 10
    // seconds keeps a hung transfer from blocking the whole test program.
    while (tool.isRunning() && clock.elapsed() < 10000)
        QTest::qWait(10);
    // A late second signal would show up here.
    QCoreApplication::processEvents();
    Run run;
    // Without the -1, a tool that hangs would report 0 and look like the clean failure that
    // failuresKeepTheOldCopy() expects.
    run.finished = tool.isRunning() ? -1 : int(finished.count());
    for (const QList<QVariant> &args : progress)
        run.progress.append(args);
    return run;
}

QStringList filesIn(const QString &folder)
{
    // Hidden files are listed too, so a leftover temporary file with a leading dot does not go
    // unnoticed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class tst_DownloadTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void downloads_data();
    void downloads();
    void failuresKeepTheOldCopy_data();
    void failuresKeepTheOldCopy();
    void cancelKeepsTheOldCopy();
    void redirectRules_data();
    void redirectRules();
    void fileNameAndFolder();
    void nothingStartsWithoutAddressOrFolder();
    void printerFileAddressFromSettings();
    void downloadedNewerFileMergesOnce();

private:
    // One server for the whole run. It is cleared before each test because tests look at the
    // requests it has recorded.
    std::unique_ptr<TrelLoopbackHttpServer> m_server;
    // Replacing the pointer in init() destroys the previous QTemporaryDir, which deletes that
    // folder and its contents.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void tst_DownloadTool::initTestCase()
{
    m_server = std::make_unique<TrelLoopbackHttpServer>();
    QVERIFY(m_server->isListening());
}

void tst_DownloadTool::init()
{
    m_server->clear();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void tst_DownloadTool::cleanupTestCase()
{
    m_server->stop();
    m_server.reset();
}

void tst_DownloadTool::downloads_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<bool>("redirected");
    QTest::addColumn<bool>("sizeKnown");

    QTest::newRow("printer file") << HttpReply::ok(printerFile()) << false << true;
    // In two parts, so that progress is reported before the end.
    HttpReply noLength = HttpReply::ok(printerFile());
    // With no length announced, the tool cannot know the total, and progress has to be reported as
    // -1. resumeAfterMs lets the rest follow; cancelKeepsTheOldCopy() leaves it unset to keep the
    // reply stalled.
    noLength.sendLength = false;
    noLength.stallAfter = 40;
    noLength.resumeAfterMs = 300;
    QTest::newRow("no length") << noLength << false << false;
    QTest::newRow("redirect on the same server")
        << HttpReply::redirect("/moved/file.xml") << true << true;
}

void tst_DownloadTool::downloads()
{
    QFETCH(HttpReply, reply);
    QFETCH(bool, redirected);
    QFETCH(bool, sizeKnown);
    // The redirect target is routed for every row, but only the redirected one should reach it.
    // Its version 3 then proves that the redirect was followed.
    m_server->route(FilePath, reply);
    m_server->route(QStringLiteral("/moved/file.xml"), HttpReply::ok(printerFile("3")));
    writeFile(m_folder->filePath(QStringLiteral("PrinterConfigREVID_new_v2.xml")), OldCopy);

    TrelDownloadTool tool(m_server->url(FilePath), m_folder->path());
    // The check is optional. Without it the tool saves a body of another kind as well, as
    // fileNameAndFolder() does with the text "plain".
    tool.setBodyCheck(&TrelDownloadTool::printerFileProblem);
    const Run run = runToEnd(tool);

    QCOMPARE(run.finished, 1);
    QVERIFY2(tool.errorString().isEmpty(), qPrintable(tool.errorString()));
    // Saved under the name of the address asked for, whatever the redirect.
    QCOMPARE(filesIn(m_folder->path()),
             QStringList{QStringLiteral("PrinterConfigREVID_new_v2.xml")});
    QCOMPARE(readAll(tool.filePath()), redirected ? printerFile("3") : printerFile());
    // Within 0..1 while the size is known, -1 while it is not; never NaN or infinite.
    QVERIFY(!run.progress.isEmpty());
    // The sizes arrive as QVariant, so they are converted before comparing. A total of 0 or less
    // counts as unknown, and the fraction must then be exactly -1.
    for (const QList<QVariant> &args : run.progress) {
        const double progress = args.at(2).toDouble();
        const qint64 total = args.at(1).toLongLong();
        QVERIFY(std::isfinite(progress));
        if (total > 0)
            QVERIFY(progress >= 0.0 && progress <= 1.0);
        else
            QCOMPARE(progress, -1.0);
    }
    if (!sizeKnown)
        QCOMPARE(run.progress.first().at(1).toLongLong(), qint64(-1));
}

void tst_DownloadTool::failuresKeepTheOldCopy_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<QString>("reason");

    // This is the tool's own default limit, not the absence of one. The small bodies in these rows
    // stay below it, so another reason has to cause the failure.
    const qint64 noCap = TrelDownloadTool::DefaultMaximumSize;
    HttpReply notFound;
    notFound.status = 404;
    notFound.reason = "Not Found";
    notFound.body = "<html>gone</html>";
    QTest::newRow("404") << notFound << noCap << QStringLiteral("Download failed");
    HttpReply serverError = notFound;
    serverError.status = 500;
    serverError.reason = "Internal Server Error";
    QTest::newRow("500") << serverError << noCap << QStringLiteral("Download failed");
    QTest::newRow("html page with status 200")
        << HttpReply::ok("<!DOCTYPE html>\n<html><body>Sign in to the network</body></html>")
        << noCap << QStringLiteral("root element \"html\"");
    QTest::newRow("other root") << HttpReply::ok("<?xml version=\"1.0\"?><Profiles/>") << noCap
                                << QStringLiteral("root element \"Profiles\"");
    QTest::newRow("plain text") << HttpReply::ok("not xml at all") << noCap
                                << QStringLiteral("not the expected file");
    QTest::newRow("empty body") << HttpReply::ok("") << noCap
                                << QStringLiteral("not the expected file");
    // The first 90 bytes end inside the Device start tag, after its type. Root and type are
    // already right at that point, so only the unfinished XML can cause the refusal.
    QTest::newRow("truncated xml") << HttpReply::ok(printerFile().left(90)) << noCap
                                   << QStringLiteral("not the expected file");
    QTest::newRow("malformed xml") << HttpReply::ok("<Devices><Device type=\"KOVA\"></Devices>")
                                   << noCap << QStringLiteral(":1:");
    // Well-formed with the right root, but more deeply nested than the store reads.
    QByteArray deep = "<?xml version=\"1.0\"?><Devices version=\"2\"><Device type=\"KOVA\">";
    // maximumDepth nested Printer elements inside Devices and Device make maximumDepth + 2 levels,
    // which is over the limit.
    for (int level = 0; level < TrelXmlLimits::maximumDepth; ++level)
        deep += "<Printer>";
    for (int level = 0; level < TrelXmlLimits::maximumDepth; ++level)
        deep += "</Printer>";
    deep += "</Device></Devices>";
    QTest::newRow("nested past the depth limit")
        << HttpReply::ok(deep) << noCap << QStringLiteral("not the expected file");
    // A Device without a type does not count, and neither does another element next to it. At
    // least one typed Device is needed.
    QTest::newRow("no printer type in it")
        << HttpReply::ok("<?xml version=\"1.0\"?><Devices version=\"2\"><Note/><Device/></Devices>")
        << noCap << QStringLiteral("no \"Device\" element with a type");
    HttpReply shortBody = HttpReply::ok(printerFile());
    // The server promises 500 bytes more than it sends, so the connection ends before the
    // announced length is reached.
    shortBody.announcedLength = printerFile().size() + 500;
    QTest::newRow("connection closed early") << shortBody << noCap << QString();
    // The body is longer than 64 bytes and its length is announced, so the tool can refuse it by
    // the header. The row with an unannounced size expects a different wording, because there only
    // the received bytes can reveal the excess.
    QTest::newRow("announced size over the cap")
        << HttpReply::ok(printerFile()) << qint64(64) << QStringLiteral("more than the 64");
    HttpReply unannounced = HttpReply::ok(printerFile());
    unannounced.sendLength = false;
    QTest::newRow("unannounced size over the cap")
        << unannounced << qint64(64) << QStringLiteral("larger than the 64");
    // The test routes /loop back to the first address, so the two send the tool to and fro until
    // the redirect limit ends it.
    QTest::newRow("redirect loop")
        << HttpReply::redirect("/loop") << noCap << QStringLiteral("more than 5 redirects");
    // Qt itself refuses these before asking; either way nothing is read.
    QTest::newRow("redirect to a local file")
        << HttpReply::redirect("file:///etc/passwd") << noCap << QStringLiteral("Download failed");
    QTest::newRow("redirect to ftp") << HttpReply::redirect("ftp://127.0.0.1/x.xml") << noCap
                                     << QStringLiteral("Download failed");
    QTest::newRow("redirect without target")
        << HttpReply::redirect("") << noCap << QStringLiteral("Download failed");
    // The same server under another name: a good file waits there, and is not fetched.
    QTest::newRow("redirect to another host") << HttpReply::redirect(
        "http://localhost:" + QByteArray::number(QUrl(m_server->url(QString())).port())
        + "/moved/file.xml") << noCap << QStringLiteral("redirect");
}

void tst_DownloadTool::failuresKeepTheOldCopy()
{
    QFETCH(HttpReply, reply);
    QFETCH(qint64, cap);
    QFETCH(QString, reason);
    m_server->route(FilePath, reply);
    // The other half of a redirect loop.
    m_server->route(QStringLiteral("/loop"), HttpReply::redirect(m_server->urlBytes(FilePath)));
    m_server->route(QStringLiteral("/moved/file.xml"), HttpReply::ok(printerFile("3")));
    const QString target = m_folder->filePath(QStringLiteral("PrinterConfigREVID_new_v2.xml"));
    writeFile(target, OldCopy);

    TrelDownloadTool tool(m_server->url(FilePath), m_folder->path());
    tool.setBodyCheck(&TrelDownloadTool::printerFileProblem);
    tool.setMaximumSize(cap);
    const Run run = runToEnd(tool);

    // 0 means that the tool stopped by itself without success; a timeout would give -1 and fail
    // here.
    QCOMPARE(run.finished, 0);
    QVERIFY(!tool.errorString().isEmpty());
    // A row without a particular reason passes a null string, which is contained in any text. For
    // that row the check that an error is present does the work.
    QVERIFY2(tool.errorString().contains(reason, Qt::CaseInsensitive),
             qPrintable(tool.errorString()));
    QCOMPARE(readAll(target), OldCopy);
    // No temporary file is left behind.
    QCOMPARE(filesIn(m_folder->path()),
             QStringList{QStringLiteral("PrinterConfigREVID_new_v2.xml")});
    // Nothing is fetched from a host the redirect named.
    QVERIFY(!m_server->requests.contains(QStringLiteral("/moved/file.xml")));
    // A loop ends: the first request, the redirects followed and the one under way.
    QVERIFY(m_server->requests.size() <= TrelDownloadTool::MaximumRedirects + 2);
}

void tst_DownloadTool::cancelKeepsTheOldCopy()
{
    // resumeAfterMs is not set, so the reply stays unfinished after its beginning and the tool is
    // sure to be still at work when it is cancelled.
    HttpReply stalled = HttpReply::ok(printerFile());
    stalled.stallAfter = 20;
    m_server->route(FilePath, stalled);
    const QString target = m_folder->filePath(QStringLiteral("PrinterConfigREVID_new_v2.xml"));
    writeFile(target, OldCopy);

    TrelDownloadTool tool(m_server->url(FilePath), m_folder->path());
    QSignalSpy finished(&tool, &TrelDownloadTool::sigDownloadFinished);
    tool.startDownload();
    // The reply has begun and then stalls.
    QTRY_COMPARE(m_server->requests.size(), 1);
    // The count above only says that the request reached the server. The pause gives the first
    // bytes time to arrive, so that the cancellation hits a transfer under way.
    QTest::qWait(200);
    QVERIFY(tool.isRunning());
    tool.cancelDownload();
    // The tool may need the event loop to wind down after the call, so the test waits instead of
    // checking at once.
    QTRY_VERIFY(!tool.isRunning());
    QCoreApplication::processEvents();

    // Cancelling is not success: no finished signal is sent, and the error text says what
    // happened.
    QCOMPARE(finished.count(), 0);
    QVERIFY(tool.errorString().contains(QStringLiteral("cancelled")));
    QCOMPARE(readAll(target), OldCopy);
    QCOMPARE(filesIn(m_folder->path()),
             QStringList{QStringLiteral("PrinterConfigREVID_new_v2.xml")});
}

void tst_DownloadTool::redirectRules_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("followed");

    QTest::newRow("same origin, other path") << "https://a.example/f.xml"
                                             << "https://a.example/moved/g.xml" << true;
    // Host names compare without regard to case, and 443 is the default port of https, so both
    // addresses have the same origin.
    QTest::newRow("default port spelled out") << "https://a.example/f.xml"
                                              << "https://A.EXAMPLE:443/g.xml" << true;
    QTest::newRow("http on its own port") << "http://127.0.0.1:8080/f.xml"
                                          << "http://127.0.0.1:8080/g.xml" << true;
    QTest::newRow("https to http") << "https://a.example/f.xml"
                                   << "http://a.example/f.xml" << false;
    // The move to https is refused just like the move away from it, since the scheme is part of
    // the origin.
    QTest::newRow("http to https") << "http://a.example/f.xml"
                                   << "https://a.example/f.xml" << false;
    QTest::newRow("other host") << "https://a.example/f.xml"
                                << "https://b.example/f.xml" << false;
    // The same host on port 8081 instead of 8080 is another origin, even though scheme and path
    // agree.
    QTest::newRow("other port") << "http://127.0.0.1:8080/f.xml"
                                << "http://127.0.0.1:8081/f.xml" << false;
    QTest::newRow("https to file") << "https://a.example/f.xml"
                                   << "file:///etc/passwd" << false;
    QTest::newRow("http to ftp") << "http://a.example/f.xml"
                                 << "ftp://a.example/f.xml" << false;
    QTest::newRow("http to data") << "http://a.example/f.xml"
                                  << "data:text/plain,x" << false;
}

void tst_DownloadTool::redirectRules()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, followed);
    // redirectRefusal() is static and works on the two addresses alone, so no server is needed. It
    // returns an empty text for an allowed redirect and a reason otherwise.
    const QString refusal = TrelDownloadTool::redirectRefusal(QUrl(from), QUrl(to));
    QCOMPARE(refusal.isEmpty(), followed);
}

void tst_DownloadTool::fileNameAndFolder()
{
    // These tools get no body check, so a plain text reply is enough here.
    m_server->route(QStringLiteral("/files/"), HttpReply::ok("plain"));
    m_server->route(QStringLiteral("/files/..%2F..%2Fescaped.xml"), HttpReply::ok("plain"));

    // No file name in the address: "tmp".
    TrelDownloadTool plain(m_server->url(QStringLiteral("/files/")), m_folder->path());
    QCOMPARE(runToEnd(plain).finished, 1);
    QCOMPARE(plain.filePath(), m_folder->filePath(QStringLiteral("tmp")));
    QCOMPARE(readAll(plain.filePath()), QByteArray("plain"));

    // A name decoded from "%2F" cannot lead out of the folder.
    const QString inner = m_folder->filePath(QStringLiteral("a/b"));
    // The target folder lies two levels below m_folder, so following "../../" literally would
    // place the file directly in m_folder, which is where the last check looks. The folder does
    // not exist yet; the tool has to create it.
    TrelDownloadTool escaping(m_server->url(QStringLiteral("/files/..%2F..%2Fescaped.xml")), inner);
    QCOMPARE(runToEnd(escaping).finished, 1);
    QCOMPARE(escaping.filePath(), inner + QStringLiteral("/escaped.xml"));
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("escaped.xml"))));

    // No folder: "tmp" under the application folder, created.
    const QString appTmp = QCoreApplication::applicationDirPath() + QStringLiteral("/tmp");
    // Removed beforehand, so that a folder left by an earlier run cannot pass for one the tool has
    // created.
    QDir(appTmp).removeRecursively();
    TrelDownloadTool noFolder(m_server->url(QStringLiteral("/files/")), QString());
    QCOMPARE(runToEnd(noFolder).finished, 1);
    // Both defaults apply together: the folder is called "tmp", and so is the file, as this
    // address has no file name either.
    QCOMPARE(noFolder.filePath(), appTmp + QStringLiteral("/tmp"));
    QVERIFY(QFile::exists(appTmp + QStringLiteral("/tmp")));
    QDir(appTmp).removeRecursively();
}

void tst_DownloadTool::nothingStartsWithoutAddressOrFolder()
{
    TrelDownloadTool noAddress(QString(), m_folder->path());
    noAddress.startDownload();
    QVERIFY(!noAddress.isRunning());
    QVERIFY(noAddress.errorString().startsWith(QStringLiteral("Invalid URL")));

    // The folder is a plain file: nothing can be written, so nothing is asked.
    m_server->route(FilePath, HttpReply::ok(printerFile()));
    // A plain file stands where the tool expects a folder, so creating a file below it must fail.
    const QString blocker = m_folder->filePath(QStringLiteral("blocker"));
    writeFile(blocker, "x");
    TrelDownloadTool blocked(m_server->url(FilePath), blocker);
    blocked.startDownload();
    QVERIFY(!blocked.isRunning());
    QVERIFY(blocked.errorString().startsWith(QStringLiteral("Unable to save the file")));
    // Handles pending events first, so that a request sent by mistake has a chance to reach the
    // server before its list is checked.
    QCoreApplication::processEvents();
    QVERIFY(m_server->requests.isEmpty());
}

void tst_DownloadTool::printerFileAddressFromSettings()
{
    QSettings settings;
    // The key is removed first, so a value left in the settings cannot influence the check for a
    // missing address.
    settings.remove(QLatin1String(Trel::SettingsKey::PrinterStorageAddress));
    QCOMPARE(TrelDownloadTool::printerFileAddress(), QString());
    // The caller owns the tool, hence the unique_ptr. Without an address the tool is still
    // created; it only declines to start.
    std::unique_ptr<TrelDownloadTool> idle(TrelDownloadTool::createPrinterFileTool());
    idle->startDownload();
    QVERIFY(!idle->isRunning());

    // The blanks around the value must be trimmed, and its closing slash must not be doubled when
    // the file name is added.
    settings.setValue(QLatin1String(Trel::SettingsKey::PrinterStorageAddress),
                      QStringLiteral(" https://storage.example.com/ "));
    QCOMPARE(TrelDownloadTool::printerFileAddress(),
             QStringLiteral("https://storage.example.com/PrinterConfigREVID_new_v2.xml"));
    settings.remove(QLatin1String(Trel::SettingsKey::PrinterStorageAddress));
}

// The road of a run: the file is fetched into the settings folder and merged
// into the user file; a second run with the same file changes nothing.
void tst_DownloadTool::downloadedNewerFileMergesOnce()
{
    std::unique_ptr<TrelPrinterPropertyManager> store;
    // The pointer is still null here; installUserFile() fills it as well as putting the user file
    // in place.
    installUserFile(store, QStringLiteral("server_user.xml"));
    m_server->route(
        FilePath,
        HttpReply::ok(readAll(TrelTest::dataPath(QStringLiteral("printer/server_download.xml")))));
    // Only the base address is stored. The tool adds the file name itself, which has to lead to
    // the route set up above.
    QSettings().setValue(QLatin1String(Trel::SettingsKey::PrinterStorageAddress),
                         m_server->url(QString()));

    int runs = 0;
    bool merged = false;
    // The handler runs while runToEnd() turns the event loop, so merged is up to date when the
    // lambda returns. It reads the download from disk, which means the file must be completely
    // saved before sigDownloadFinished is sent.
    const auto fetchAndMerge = [&] {
        std::unique_ptr<TrelDownloadTool> tool(TrelDownloadTool::createPrinterFileTool());
        connect(tool.get(), &TrelDownloadTool::sigDownloadFinished, this,
                [&] { merged = store->ReadServerPrinters().ok(); });
        runs = runToEnd(*tool).finished;
        return tool->filePath();
    };

    QCOMPARE(fetchAndMerge(), TrelPrinterFile::settingsDirectory()
                                  + QStringLiteral("/PrinterConfigREVID_new_v2.xml"));
    QCOMPARE(runs, 1);
    QVERIFY(merged);
    // Takes the first Device without looking at its type, so this check depends on the order of
    // devices in the user fixture.
    const QDomElement kova = liveRoot().firstChildElement(QStringLiteral("Device"));
    // Both printers of the device must have received the new manufacturer, and their first
    // manufacturer the new profile.
    for (int printer = 0; printer < 2; ++printer) {
        const QDomElement own = nth(kova, printer, QStringLiteral("Printer"));
        QVERIFY(names(own).contains(QStringLiteral("Brand")));
        QVERIFY(names(nth(own, 0).firstChildElement(QStringLiteral("Profiles")))
                    .contains(QStringLiteral("New Stone")));
    }
    QCOMPARE(liveRoot().attribute(QStringLiteral("version")), QStringLiteral("10"));

    const FileState before = FileState::of(userFile());
    fetchAndMerge();
    // The second run downloads again and succeeds; only the merge is declined, because version 10
    // is not newer than 10. merged was true before, so finding it false also shows that the
    // handler ran again.
    QCOMPARE(runs, 1);
    QVERIFY(!merged);
    QVERIFY(FileState::of(userFile()) == before);
    QSettings().remove(QLatin1String(Trel::SettingsKey::PrinterStorageAddress));
}

TREL_TEST_GUILESS_MAIN(tst_DownloadTool)
#include "tst_downloadtool.moc"
