// The main window's side of the update check: the silent first answer, the latest-version
// box, the new-version dialog's place, and which download addresses are ever opened.

#include "../network/TrelTlsTestServer.h"
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"

#include "modelio/TrelSceneInfoManager.h"
#include "network/TrelSoftUpdate.h"
#include "network/ui/upGradeInfo.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "shell/TrelMainWindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

// Stands in for the system's browser by recording the addresses it is given. QDesktopServices
// finds the method by its name, so open() has to stay a slot.
class UpdateNoticeBrowser : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

const QString updateNoticeLatest = QStringLiteral(
    "TREL Dental Version:2.5.1.9 is already the latest version, no need to update.");

// Runs the event loop until the current check is finished, or gives up after ten seconds and
// returns false. It says nothing about the outcome, which may just as well be a failed connection.
bool checkEnds(TrelMainWindow &window)
{
    return QTest::qWaitFor([&window] { return window.softUpdate()->isFinished(); }, 10000);
}

} // namespace

class tst_UpdateNotice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void firstEmptyAnswerIsSilent();
    void noNetworkThenChecks();
    void noAddressNoCheck();
    void askingWithoutServiceIsTold();
    void hostileAnswerShownPlainAndBounded_data();
    void hostileAnswerShownPlainAndBounded();
    void emptyTitleKeepsHeadline();
    void dialogCentredOverWindow_data();
    void dialogCentredOverWindow();
    void downloadAddresses_data();
    void downloadAddresses();

private:
    // Builds the window the way a start without files does. Settings a test relies on must be
    // written before this call, since the first update check already goes out while the window is
    // being set up.
    void makeWindow();

    std::unique_ptr<TrelTest::TlsTestServer> m_server;
    std::unique_ptr<TrelMainWindow> m_window;
    std::unique_ptr<TrelScriptedDialogs> m_dialogs;
    // Lives as long as the test object, because the URL handlers are registered once for the whole
    // run. The server, window and dialogs are made afresh for each test or row.
    UpdateNoticeBrowser m_browser;
};

void tst_UpdateNotice::initTestCase()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("VERSION:2.5.1.9"));
    TrelPrinterTypeMgr::createAtStartUp();
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
    // These are the schemes used in the rows of downloadAddresses(). With a handler for each, an
    // address that is opened by mistake shows up in the record instead of starting a real program.
    for (const char *scheme : {"https", "http", "file", "myapp"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_browser, "open");
}

void tst_UpdateNotice::cleanupTestCase()
{
    // The handlers point at m_browser, so they are removed before it is destroyed.
    for (const char *scheme : {"https", "http", "file", "myapp"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void tst_UpdateNotice::init()
{
    // An update address left by an earlier test would make the window send a check, and the cases
    // without a service depend on there being none.
    QSettings().clear();
    m_dialogs = std::make_unique<TrelScriptedDialogs>();
    m_server = std::make_unique<TrelTest::TlsTestServer>();
    QVERIFY2(m_server->isListening(), qPrintable(m_server->error()));
    // The checker is made and asked inside init, so its trust comes from the default.
    QSslConfiguration::setDefaultConfiguration(m_server->clientConfiguration());
    m_browser.opened.clear();
}

void tst_UpdateNotice::cleanup()
{
    // The window goes first, while the scripted dialogs and the server it may still use exist. The
    // scene manager is reset after it, so the next window starts with a fresh one.
    m_window.reset();
    Singleton<TrelSceneInfoManager>::resetForTest();
    m_dialogs.reset();
    m_server.reset();
}

void tst_UpdateNotice::makeWindow()
{
    m_window = std::make_unique<TrelMainWindow>();
    // Without a frame, x() and y() are the corner of the area that width() and height() measure,
    // which the centring test counts on.
    m_window->setWindowFlags(Qt::FramelessWindowHint);
    m_window->setMinimumSize(1024, 768);
    m_window->init();
    // 1 is the flag that TrelStartUp::executeFlagFor() gives for an empty argument list.
    m_window->setExecuteFlag(1);
}

void tst_UpdateNotice::firstEmptyAnswerIsSilent()
{
    // An answer with code 404 stands for "nothing newer" here.
    m_server->body = R"({"code":404})";
    QSettings().setValue(QStringLiteral("Deployment/UpdateServiceAddress"),
                         m_server->url(QString()));
    makeWindow();
    QVERIFY(checkEnds(*m_window));
    // Leaves time for a box that comes up late; without the wait, its absence would prove little.
    QTest::qWait(50);
    QCOMPARE(m_server->requests.size(), 1);
    QVERIFY(m_dialogs->messages.isEmpty());

    // The same answer to a second check does bring up the box, so it is the first one alone that
    // stays quiet.
    m_window->checkUpdate();
    QVERIFY(checkEnds(*m_window));
    QTRY_COMPARE(m_dialogs->messages.size(), 1);
    const TrelMessageRequest box = m_dialogs->messages.first();
    QCOMPARE(box.kind, TrelMessageRequest::Info);
    QCOMPARE(box.title, QStringLiteral("Info"));
    QCOMPARE(box.text, updateNoticeLatest);
    QCOMPARE(box.yesText, QStringLiteral("OK"));
    QCOMPARE(m_server->requests.size(), 2);
    QVERIFY(m_server->requests.at(1).body.endsWith("&version=2.5.1.9&region=&language=english"));
}

void tst_UpdateNotice::noNetworkThenChecks()
{
    // Listening on port 0 makes the system pick a free port. Once the listener is closed,
    // connections to that port are refused, which plays the part of a missing network.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    QSettings().setValue(QStringLiteral("Deployment/UpdateServiceAddress"),
                         QStringLiteral("https://127.0.0.1:%1").arg(port));
    makeWindow();
    QVERIFY(checkEnds(*m_window));
    // Two checks fail in a row and neither shows a box.
    m_window->checkUpdate();
    QVERIFY(checkEnds(*m_window));
    QTest::qWait(50);
    QVERIFY(m_dialogs->messages.isEmpty());

    m_server->body = R"({"code":404})";
    m_window->softUpdate()->setEndpoint(
        QUrl(m_server->url(QStringLiteral("/v1/upper-software/upgrade"))));
    // This is the third check but the first to get an answer, and it is silent. The silence is
    // thus used up by an answer and not by a failed attempt, and only the check after it reports.
    m_window->checkUpdate();
    QVERIFY(checkEnds(*m_window));
    QTest::qWait(50);
    QVERIFY(m_dialogs->messages.isEmpty());
    m_window->checkUpdate();
    QVERIFY(checkEnds(*m_window));
    QTRY_COMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().text, updateNoticeLatest);
}

void tst_UpdateNotice::noAddressNoCheck()
{
    makeWindow();
    // A check without a configured address ends before it starts and says nothing. The test server
    // runs all the same, so that a stray request could be noticed.
    m_window->checkUpdate();
    QVERIFY(!m_window->softUpdate()->isRunning());
    QTest::qWait(50);
    QVERIFY(m_server->requests.isEmpty());
    QVERIFY(m_dialogs->messages.isEmpty());
}

void tst_UpdateNotice::askingWithoutServiceIsTold()
{
    makeWindow();
    auto *entry = m_window->findChild<QAction *>(QStringLiteral("actionCheckForUpdates"));
    QVERIFY(entry);
    // Triggering the menu entry runs its handler before returning, so the box can be checked
    // without waiting. Unlike a plain checkUpdate(), the user's own request gets an answer.
    entry->trigger();
    QVERIFY(!m_window->softUpdate()->isRunning());
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().kind, TrelMessageRequest::Info);
    QCOMPARE(m_dialogs->messages.first().text, QStringLiteral("No update service is set up."));
    QVERIFY(m_server->requests.isEmpty());
}

void tst_UpdateNotice::emptyTitleKeepsHeadline()
{
    // The title and version are empty while the address and notes are present, so a dialog is
    // still due and has to fall back on its own headline and question.
    m_server->body
        = R"({"code":200,"data":{"url":"https://example.com/Trel.dmg","title":"","version":"","msg":"notes"}})";
    QSettings().setValue(QStringLiteral("Deployment/UpdateServiceAddress"),
                         m_server->url(QString()));
    makeWindow();
    m_window->show();
    QVERIFY(checkEnds(*m_window));
    upGradeInfo *dialog = m_window->upgradeDialog();
    QTRY_VERIFY(dialog->isVisible());
    // The notice must not block the main window.
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->form()->title_label->text(), QStringLiteral("New Version Available"));
    QCOMPARE(dialog->form()->label->text(),
             QStringLiteral("A newer version is available. Would you like you update now?"));
    QVERIFY(m_dialogs->messages.isEmpty());
}

void tst_UpdateNotice::hostileAnswerShownPlainAndBounded_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("msg");
    // If the notes were read as rich text, the image could make the program read from a device
    // that has no end.
    QTest::newRow("images of a device and a local file") << "<img src=/etc/passwd>"
                                                         << "<img src=/dev/zero><b>notes</b>";
    // 900 * 1024 = 921600 characters without a space, which gives the text layout no place to
    // break a line.
    QTest::newRow("900 KB of one word") << "Trel 9" << QString(900 * 1024, QLatin1Char('w'));
}

// What a server answers reaches the dialog as plain text, cut to its bounds, without
// reading a file or holding the window.
void tst_UpdateNotice::hostileAnswerShownPlainAndBounded()
{
    QFETCH(QString, title);
    QFETCH(QString, msg);
    // The title also serves as the version, so one value reaches both labels that are compared
    // below.
    QJsonObject data{{QStringLiteral("url"), QStringLiteral("https://example.com/Trel.dmg")},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("version"), title},
                     {QStringLiteral("msg"), msg}};
    m_server->body
        = QJsonDocument(QJsonObject{{QStringLiteral("code"), 200}, {QStringLiteral("data"), data}})
              .toJson(QJsonDocument::Compact);
    QSettings().setValue(QStringLiteral("Deployment/UpdateServiceAddress"),
                         m_server->url(QString()));
    makeWindow();
    m_window->show();
    QElapsedTimer clock;
    clock.start();
    upGradeInfo *dialog = m_window->upgradeDialog();
    // The wait allows more time than the limit checked below, so a slow dialog fails with the
    // measured time in the message.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 10000);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    // A label left on automatic format would take a title with tags for rich text.
    QCOMPARE(dialog->form()->title_label->textFormat(), Qt::PlainText);
    QCOMPARE(dialog->form()->title_label->text(), title);
    QCOMPARE(dialog->form()->label->text(), title);
    const QString notes = dialog->form()->textEdit->toPlainText();
    // The notes begin with the server's text, cut at the limit. The 200 characters of slack in the
    // next check leave room for a short addition after the cut.
    QVERIFY(notes.startsWith(msg.left(upGradeInfo::MaximumNotesLength)));
    QVERIFY(notes.size() <= upGradeInfo::MaximumNotesLength + 200);
    // Text that was kept plain has its "<" escaped in the HTML form, so a literal "<img" would
    // mean that an image had been created.
    QVERIFY(!dialog->form()->textEdit->toHtml().contains(QLatin1String("<img")));
}

void tst_UpdateNotice::dialogCentredOverWindow_data()
{
    QTest::addColumn<QRect>("place");
    QTest::newRow("top left") << QRect(0, 0, 1024, 768);
    // Uneven differences test the rounding: (1101 - 552) / 2 = 274 and (799 - 479) / 2 = 160, so
    // the dialog belongs at (37 + 274, 21 + 160) = (311, 181). The places must not be smaller than
    // the minimum size of 1024 by 768 set in makeWindow().
    QTest::newRow("odd size, moved") << QRect(37, 21, 1101, 799);
}

void tst_UpdateNotice::dialogCentredOverWindow()
{
    QFETCH(QRect, place);
    makeWindow();
    m_window->setGeometry(place);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Hands over the release data directly, without a server, and the dialog has to be visible
    // when the call returns.
    m_window->updateAppWithReleaseNote(QStringLiteral("https://example.com/a.dmg"),
                                       QStringLiteral("Trel 2.6"), QStringLiteral("2.6.0"),
                                       QStringLiteral("notes"));
    upGradeInfo *dialog = m_window->upgradeDialog();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->pos(), QPoint(m_window->x() + (m_window->width() - 552) / 2,
                                   m_window->y() + (m_window->height() - 479) / 2));
    QCOMPARE(dialog->form()->title_label->text(), QStringLiteral("Trel 2.6"));
}

void tst_UpdateNotice::downloadAddresses_data()
{
    QTest::addColumn<QString>("url");
    // The number of the button pressed: 1 is Yes and 3 is No.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https, Yes") << "https://example.com/dl/TrelDental_2.6.0.dmg" << 1 << true;
    QTest::newRow("https, No") << "https://example.com/dl/TrelDental_2.6.0.dmg" << 3 << false;
    // Shows that https and a Yes are not enough: the form of the file name counts too.
    QTest::newRow("underscore after the dot")
        << "https://example.com/dl/Trel.Dental_26" << 1 << false;
    // The remaining rows answer Yes as well, so it is the scheme that keeps the address from being
    // opened.
    QTest::newRow("local program") << "file:///bin/sh" << 1 << false;
    QTest::newRow("custom scheme") << "myapp://x" << 1 << false;
    QTest::newRow("plain http") << "http://example.com/TrelDental.dmg" << 1 << false;
}

void tst_UpdateNotice::downloadAddresses()
{
    QFETCH(QString, url);
    QFETCH(int, answer);
    QFETCH(bool, opens);
    makeWindow();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Queued before the call, because updateApp() asks its question and uses the answer before it
    // returns.
    m_dialogs->messageAnswers.enqueue(answer);
    m_window->updateApp(url, QStringLiteral("2.6.0"));
    QCOMPARE(m_dialogs->messages.size(), 1);
    const TrelMessageRequest question = m_dialogs->messages.first();
    QCOMPARE(question.kind, TrelMessageRequest::Choise);
    QCOMPARE(question.title, QStringLiteral("Update Available"));
    QCOMPARE(question.text,
             QStringLiteral("A new version of TREL Dental(v 2.6.0) is available! \nWould you like "
                            "to updrade now ?"));
    QCOMPARE(m_browser.opened, opens ? QList<QUrl>{QUrl(url)} : QList<QUrl>());
    // The window is gone once the download has been opened, and stays when the user declines or
    // the address is refused.
    QCOMPARE(m_window->isVisible(), !opens);
}

TREL_TEST_WIDGETS_MAIN(tst_UpdateNotice)
#include "tst_updatenotice_gl.moc"
