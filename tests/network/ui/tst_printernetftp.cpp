// The printer settings dialog against printers on 127.0.0.1: adding a printer by
// its address, removing it, and the printer's file lists.

#include "network/TrelPrinterFtp.h"
#include "network/ui/TrelPrinterNet.h"
#include "network/ui/TrelPrinterNetForm.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "scene/Singleton.h"
#include "scene/TrelConstants.h"
#include "scene/TrelDirectory.h"

#include "../TrelFtpTestServers.h"
#include "TrelScriptedDialogs.h"
#include "TrelTestFiles.h"
#include "TrelTestMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMutex>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace {

// Guards the log. A message handler runs on whichever thread logs, and the dialog talks to the
// printer on a thread of its own while the test reads here.
QMutex g_logMutex;
QStringList g_log;
bool g_passwordSeen = false;

// Stores each message and passes nothing on, so the debug output of a test is not printed.
void collect(QtMsgType, const QMessageLogContext &, const QString &text)
{
    QMutexLocker lock(&g_logMutex);
    g_log.append(text);
    // The flag is only ever raised. takeLog() empties the list but leaves the flag alone, so a
    // password logged early in a test is still noticed in cleanup().
    g_passwordSeen = g_passwordSeen || text.contains(QLatin1String("Test4Secret"));
}

// Hands over the lines and leaves an empty list under a single lock, so no line logged meanwhile
// is lost or returned twice.
QStringList takeLog()
{
    QMutexLocker lock(&g_logMutex);
    return std::exchange(g_log, {});
}

// Picks out the lines the client marked as sent, so "> DELE a.tslr" becomes "DELE a.tslr". The log
// is emptied on the way, replies included: a second call sees just what was sent after the first,
// so keep the result when several checks need it.
QStringList sentCommands()
{
    QStringList commands;
    for (const QString &line : takeLog()) {
        if (line.startsWith(QLatin1String("> ")))
            commands.append(line.mid(2).trimmed());
    }
    return commands;
}

// There is one stored account, and each call overwrites it. Starting a second server therefore
// points later exchanges at that one, and a test that needs another password must call this after
// startServer().
void useAccount(int port, const QString &password = QStringLiteral("Test4Secret"))
{
    QSettings settings;
    settings.setValue(QLatin1String(TrelPrinterFtpKey::Port), port);
    settings.setValue(QLatin1String(TrelPrinterFtpKey::Password), password);
}

// Reads the first column of the top-level rows in display order, so comparisons with it check the
// order as well.
QStringList rows(QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts.append(tree->topLevelItem(i)->text(0));
    return texts;
}

QString status(TrelPrinterNet &dialog)
{
    return dialog.form()->lb_ConnectStatus->text();
}

// Until the exchange under way (on the dialog's own thread) has shown its outcome.
bool settle(TrelPrinterNet &dialog)
{
    // Runs the event loop while waiting, which lets results from the other thread arrive. It is
    // true at once when no exchange is running and false after 15 seconds; showPrinter() and
    // connectTo() ignore that, leaving a timeout to the checks that follow them.
    return QTest::qWaitFor([&dialog] { return !dialog.isExchangeRunning(); }, 15000);
}

// The dialog in printer mode for the printer on 127.0.0.1, its lists read once.
void showPrinter(TrelPrinterNet &dialog)
{
    // The alias and address must be in place before the click: without an alias the refresh
    // reports "No printer found." and starts no exchange.
    dialog.SetUIStatus(QStringLiteral("Lab"));
    dialog.setAlias(QStringLiteral("Lab"));
    dialog.setIP(QStringLiteral("127.0.0.1"));
    QTest::mouseClick(dialog.form()->btn_RefreshFtpFileList, Qt::LeftButton);
    settle(dialog);
}

void connectTo(TrelPrinterNet &dialog, const QString &address)
{
    dialog.form()->le_ftpMachinesIP->setText(address);
    QTest::mouseClick(dialog.form()->btn_NewFtpMachine, Qt::LeftButton);
    settle(dialog);
}

} // namespace

// The tests share the stored account, the captured log and the printer property manager, so a test
// that talks to a server stores its port first. Slots run in the order of declaration, and the
// last one leaves a printer in the manager.
class tst_PrinterNetFtp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void addsIdentifiedPrinter();
    void typeMismatchAfterSignIn();
    void bareGreetingIsUnknownPrinter();
    void emptySerialTwice();
    void refusedLogin();
    void invalidAndSilentAddresses();
    void windowAnswersWhileAPrinterIsSilent_data();
    void windowAnswersWhileAPrinterIsSilent();
    void destroyingTheDialogStopsTheExchange();
    void removingAsksFirst_data();
    void removingAsksFirst();
    void splitFileLists();
    void singleFileList();
    void treesKeepOneCurrentRow();
    void deletesListedNames();
    void noAliasNoConnection();
    void overLongListingIsCut();
    void storedPrinterIsKnownAfterReload();

private:
    std::unique_ptr<TrelTest::PyFtpServer> startServer(const QString &banner,
                                                       bool printerListing = false);
    void fillPrinter(TrelTest::PyFtpServer &server);
};

// The sign-in and delete tests read the client's commands from its debug output. With the category
// switched off the log would stay empty, and checks that a command was not sent would pass without
// proving anything.
void tst_PrinterNetFtp::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("trel.network.ftp.debug=true"));
    qInstallMessageHandler(collect);
}

// Drops the lines logged before the test, so that sentCommands() starts from nothing.
void tst_PrinterNetFtp::init()
{
    takeLog();
}

// Runs after each test. Because the password flag is never lowered, one leak fails the test that
// caused it and those after it.
void tst_PrinterNetFtp::cleanup()
{
    // The password never reaches the debug output, nor any text of the dialog.
    QVERIFY(!g_passwordSeen);
    for (QWidget *dialog : QApplication::topLevelWidgets()) {
        for (QLabel *label : dialog->findChildren<QLabel *>())
            QVERIFY(!label->text().contains(QLatin1String("Test4Secret")));
    }
}

// The caller owns the server and has to keep it for as long as the dialog uses it. The result is
// null when the server does not start, which is why the tests verify it before going on; the
// account is stored only on success, since the port is known only then.
std::unique_ptr<TrelTest::PyFtpServer> tst_PrinterNetFtp::startServer(const QString &banner,
                                                                      bool printerListing)
{
    TrelTest::PyFtpServer::Options options;
    options.banner = banner;
    options.printerListing = printerListing;
    auto server = std::make_unique<TrelTest::PyFtpServer>(options);
    if (!server->start())
        return nullptr;
    useAccount(server->port());
    return server;
}

void tst_PrinterNetFtp::addsIdentifiedPrinter()
{
    auto server = startServer(QStringLiteral("REVID_A1B2C3_Lab"));
    QVERIFY(server);
    TrelPrinterNet dialog;
    // The type chosen in the dialog and the word in the greeting differ: "KOVA D" accepts a
    // printer that announces itself as "REVID". The printer is then listed under "KOVA D", as
    // checked below.
    dialog.setPrinterType(QStringLiteral("KOVA D"));
    QSignalSpy added(&dialog, &TrelPrinterNet::addPrinterWithPrinterInfo);
    connectTo(dialog, QStringLiteral("  127.0.0.1 ")); // blanks around the address are accepted
    QCOMPARE(status(dialog), QStringLiteral("Printer added successfully."));
    QCOMPARE(added.count(), 1);
    // The signal carries the greeting as received, while the address has lost its blanks. The
    // dialog itself splits the greeting at the underscores: A1B2C3 becomes the serial number and
    // Lab the alias.
    QCOMPARE(added.at(0),
             (QVariantList{QStringLiteral("REVID_A1B2C3_Lab"), QStringLiteral("127.0.0.1")}));
    QListWidget *list = dialog.form()->listWidget_machines;
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Lab"));
    // The row shows the alias but keeps the full greeting as its data.
    QCOMPARE(list->item(0)->data(Qt::UserRole).toString(), QStringLiteral("REVID_A1B2C3_Lab"));
    QCOMPARE(dialog.printerList().size(), 1);
    QCOMPARE(dialog.printerList().at(0).printerType.type, QStringLiteral("KOVA D"));
    QCOMPARE(dialog.printerList().at(0).sn, QStringLiteral("A1B2C3"));
    QCOMPARE(dialog.printerList().at(0).alias, QStringLiteral("Lab"));
    QCOMPARE(dialog.printerList().at(0).ip, QStringLiteral("127.0.0.1"));
    // The dialog shows who answered, as it shows a stored printer.
    QCOMPARE(dialog.form()->le_MachineName->text(), QStringLiteral("Lab"));
    QCOMPARE(dialog.form()->le_sn->text(), QStringLiteral("A1B2C3"));
    QCOMPARE(dialog.form()->le_ftpMachinesIP->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(dialog.form()->label_wifi_pic->pixmap().toImage(),
             QPixmap(QStringLiteral(":/image/wifi_link_yes.png")).toImage());
    QVERIFY(dialog.form()->btn_NewFtpMachine->isEnabled());
    // Kept in a variable because sentCommands() empties the log, and a second call would find no
    // "QUIT".
    const QStringList commands = sentCommands();
    QVERIFY(commands.contains(QStringLiteral("PASS ****")));
    QCOMPARE(commands.constLast(), QStringLiteral("QUIT"));
}

void tst_PrinterNetFtp::typeMismatchAfterSignIn()
{
    auto server = startServer(QStringLiteral("REVID_A1B2C3_Lab"));
    QVERIFY(server);
    TrelPrinterNet dialog;
    dialog.setPrinterType(QStringLiteral("KOVA")); // "REVID..." begins with nothing of "KOVA"
    QSignalSpy added(&dialog, &TrelPrinterNet::addPrinterWithPrinterInfo);
    connectTo(dialog, QStringLiteral("127.0.0.1"));
    QCOMPARE(status(dialog),
             QStringLiteral("The printer type is not match.\nPlease select other printer."));
    // Refused on the greeting alone, before the password is sent. This call also empties the log,
    // so the "PASS" looked for further down can only come from the second exchange.
    QVERIFY(!sentCommands().contains(QStringLiteral("PASS ****")));

    // A word that begins with the type's network name but names another model: the
    // sign-in happens first, then the model check refuses it.
    auto kovaH = startServer(QStringLiteral("KOVAH_SN7_Lab"));
    QVERIFY(kovaH);
    TrelPrinterNet second;
    second.setPrinterType(QStringLiteral("KOVA"));
    connectTo(second, QStringLiteral("127.0.0.1"));
    QCOMPARE(status(second),
             QStringLiteral("The printer type is not match.\nPlease select other printer."));
    QVERIFY(sentCommands().contains(QStringLiteral("PASS ****")));
    QCOMPARE(second.form()->listWidget_machines->count(), 0);
    QCOMPARE(added.count(), 0);
    QVERIFY(second.form()->btn_NewFtpMachine->isEnabled());
}

void tst_PrinterNetFtp::bareGreetingIsUnknownPrinter()
{
    TrelTest::ScriptedFtpServer server([](TrelTest::ScriptedFtpPeer &peer) {
        // The greeting is a bare reply code, with no text to take a type, serial number or alias
        // from.
        peer.send("220\r\n");
        peer.answerAll("230 in\r\n");
    });
    QVERIFY(server.begin());
    useAccount(server.port());
    TrelPrinterNet dialog;
    dialog.setPrinterType(QStringLiteral("Unknown"));
    QSignalSpy added(&dialog, &TrelPrinterNet::addPrinterWithPrinterInfo);
    connectTo(dialog, QStringLiteral("127.0.0.1"));
    QCOMPARE(added.count(), 1);
    // "Unknown_Printer" takes the place of the absent greeting text and passes the check for the
    // type "Unknown"; the list shows the part after the underscore.
    QCOMPARE(added.at(0).at(0).toString(), QStringLiteral("Unknown_Printer"));
    QCOMPARE(dialog.form()->listWidget_machines->item(0)->text(), QStringLiteral("Printer"));
}

void tst_PrinterNetFtp::emptySerialTwice()
{
    // The greeting ends at the underscore, so the serial number is empty and there is no alias.
    // The row then reads "printer" in small letters, unlike the "Printer" of a greeting without
    // text.
    auto server = startServer(QStringLiteral("KOVA_"));
    QVERIFY(server);
    TrelPrinterNet dialog;
    dialog.setPrinterType(QStringLiteral("KOVA"));
    QSignalSpy added(&dialog, &TrelPrinterNet::addPrinterWithPrinterInfo);
    connectTo(dialog, QStringLiteral("127.0.0.1"));
    QCOMPARE(status(dialog), QStringLiteral("Printer added successfully."));
    QCOMPARE(dialog.form()->listWidget_machines->item(0)->text(), QStringLiteral("printer"));
    connectTo(dialog, QStringLiteral("127.0.0.1"));
    // An empty serial number still identifies a printer: the second attempt matches the first, and
    // the message ends right after "sn:".
    QCOMPARE(status(dialog), QStringLiteral("The printer has exist. \n sn:"));
    QCOMPARE(dialog.form()->listWidget_machines->count(), 1);
    // The signal is sent for a known printer too, so whoever receives it must cope with the same
    // printer twice.
    QCOMPARE(added.count(), 2);
    QVERIFY(dialog.form()->btn_NewFtpMachine->isEnabled());
}

void tst_PrinterNetFtp::refusedLogin()
{
    auto server = startServer(QStringLiteral("REVID_A1B2C3_Lab"));
    QVERIFY(server);
    // This has to follow startServer(), which stores the right password along with the port.
    useAccount(server->port(), QStringLiteral("wrong"));
    TrelPrinterNet dialog;
    dialog.setPrinterType(QStringLiteral("KOVA D"));
    connectTo(dialog, QStringLiteral("127.0.0.1"));
    // A refusal names the account, not the network.
    QCOMPARE(status(dialog),
             QStringLiteral("The printer did not accept the sign-in: the user name or password of "
                            "the printer account is wrong.\nCheck the printer account in the "
                            "settings and try again."));
    QCOMPARE(dialog.form()->listWidget_machines->count(), 0);
    // A refused printer must not be shown as if it had been identified, although its greeting did
    // name it.
    QVERIFY(dialog.form()->le_MachineName->text().isEmpty());
    // The file lists of a known printer say the same.
    showPrinter(dialog);
    QVERIFY(status(dialog).startsWith(QLatin1String("The printer did not accept the sign-in")));
    QVERIFY(dialog.form()->btn_NewFtpMachine->isEnabled());
}

void tst_PrinterNetFtp::invalidAndSilentAddresses()
{
    TrelPrinterNet dialog;
    dialog.setPrinterType(QStringLiteral("KOVA D"));
    // No server is needed for this part, since the address fails before a printer matters.
    connectTo(dialog, QStringLiteral("127.0.0.300"));
    QCOMPARE(status(dialog), QStringLiteral("The IP address is invalid."));
    QVERIFY(dialog.form()->btn_NewFtpMachine->isEnabled());

    // A printer that accepts and never greets holds the window only for the bound.
    TrelTest::ScriptedFtpServer silent(
        [](TrelTest::ScriptedFtpPeer &peer) { peer.stayQuiet(4000); });
    QVERIFY(silent.begin());
    useAccount(silent.port());
    TrelPrinterNet second;
    second.setPrinterType(QStringLiteral("KOVA D"));
    TrelFtpTimeouts timeouts;
    // The server does accept the connection, so the 300 ms must bound the wait for the greeting as
    // well. It stays quiet for 4000 ms; finishing in under 2000 ms shows that the client gave up
    // by itself.
    timeouts.connectMs = 300;
    second.setTimeouts(timeouts);
    QElapsedTimer timer;
    timer.start();
    connectTo(second, QStringLiteral("127.0.0.1"));
    QVERIFY(timer.elapsed() < 2000);
    QCOMPARE(
        status(second),
        QStringLiteral(
            "Failed to connect the printer.\nPlease check IP Address or your printer's network."));
    QVERIFY(second.form()->btn_NewFtpMachine->isEnabled());
}

void tst_PrinterNetFtp::windowAnswersWhileAPrinterIsSilent_data()
{
    QTest::addColumn<bool>("listing"); // the slice lists, else "Connect"
    QTest::newRow("connect") << false;
    QTest::newRow("slice lists") << true;
}

void tst_PrinterNetFtp::windowAnswersWhileAPrinterIsSilent()
{
    QFETCH(bool, listing);
    TrelTest::ScriptedFtpServer silent(
        [](TrelTest::ScriptedFtpPeer &peer) { peer.stayQuiet(4000); });
    QVERIFY(silent.begin());
    useAccount(silent.port());
    TrelPrinterNet dialog;
    dialog.setPrinterType(QStringLiteral("KOVA D"));
    TrelFtpTimeouts timeouts;
    timeouts.connectMs = 800;
    dialog.setTimeouts(timeouts);
    int ticks = 0;
    // Ticks only while the GUI thread runs its event loop. At 20 ms over a wait of 800 ms about 40
    // ticks are possible; asking for 10 leaves room for a slow machine, while a blocked thread
    // would give next to none.
    QTimer beat;
    connect(&beat, &QTimer::timeout, this, [&ticks] { ++ticks; });
    beat.start(20);

    QElapsedTimer timer;
    timer.start();
    if (listing) {
        // showPrinter() and connectTo() would wait for the outcome, and the time of the click
        // alone could not be measured, so their steps are repeated here without the wait.
        dialog.SetUIStatus(QStringLiteral("Lab"));
        dialog.setAlias(QStringLiteral("Lab"));
        dialog.setIP(QStringLiteral("127.0.0.1"));
        QTest::mouseClick(dialog.form()->btn_RefreshFtpFileList, Qt::LeftButton);
    } else {
        dialog.form()->le_ftpMachinesIP->setText(QStringLiteral("127.0.0.1"));
        QTest::mouseClick(dialog.form()->btn_NewFtpMachine, Qt::LeftButton);
    }
    // The click returns at once; the wait for the greeting is elsewhere.
    QVERIFY2(timer.elapsed() < 300, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(dialog.isExchangeRunning());
    // A second request while the first waits is dropped, not queued.
    QTest::mouseClick(dialog.form()->btn_RefreshFtpFileList, Qt::LeftButton);
    QVERIFY(settle(dialog));
    // The server was really reached, so the failure comes from its silence and not from a refused
    // connection.
    QVERIFY(silent.connected());
    // The GUI thread kept turning while the printer said nothing.
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    // The text must belong to the first request. In the "connect" row the dropped click asked for
    // the slice lists, which would have reported something else.
    QCOMPARE(status(dialog),
             listing ? QStringLiteral("Failed to login the selected printer.\nPlease check your "
                                      "printer and network.")
                     : QStringLiteral("Failed to connect the printer.\nPlease check IP Address or "
                                      "your printer's network."));
    QVERIFY(dialog.form()->btn_NewFtpMachine->isEnabled());
}

void tst_PrinterNetFtp::destroyingTheDialogStopsTheExchange()
{
    TrelTest::ScriptedFtpServer silent(
        [](TrelTest::ScriptedFtpPeer &peer) { peer.stayQuiet(10000); });
    QVERIFY(silent.begin());
    useAccount(silent.port());
    auto dialog = std::make_unique<TrelPrinterNet>();
    dialog->setPrinterType(QStringLiteral("KOVA D"));
    // Only the destructor can end this exchange soon.
    TrelFtpTimeouts timeouts;
    // The client would wait for 60 seconds and the server stays quiet for 10, so destruction
    // within one second means the exchange was broken off rather than waited out.
    timeouts.connectMs = 60000;
    dialog->setTimeouts(timeouts);
    dialog->form()->le_ftpMachinesIP->setText(QStringLiteral("127.0.0.1"));
    QSignalSpy added(dialog.get(), &TrelPrinterNet::addPrinterWithPrinterInfo);
    QTest::mouseClick(dialog->form()->btn_NewFtpMachine, Qt::LeftButton);
    // Waits until the server has the connection, and a little longer, so that the dialog is
    // destroyed in the middle of the wait for the greeting and not before the exchange has begun.
    QTRY_VERIFY(silent.connected());
    QTest::qWait(100);
    QVERIFY(dialog->isExchangeRunning());
    QElapsedTimer timer;
    timer.start();
    dialog.reset();
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    // Delivers whatever the ended exchange may have left in the event queue; none of it may reach
    // the destroyed dialog or send the signal.
    QCoreApplication::processEvents();
    QCOMPARE(added.count(), 0);
}

void tst_PrinterNetFtp::removingAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("removed");
    // The number is what the message box returns: 1 confirms, while 2 and 0 both leave the printer
    // alone.
    QTest::newRow("OK") << 1 << true;
    QTest::newRow("Cancel") << 2 << false;
    QTest::newRow("box closed") << 0 << false;
}

void tst_PrinterNetFtp::removingAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, removed);
    auto server = startServer(QStringLiteral("REVID_A1B2C3_Lab"));
    QVERIFY(server);
    TrelScriptedDialogs dialogs;
    TrelPrinterNet dialog;
    dialog.setPrinterType(QStringLiteral("KOVA D"));
    connectTo(dialog, QStringLiteral("127.0.0.1"));
    QListWidget *list = dialog.form()->listWidget_machines;
    list->setCurrentRow(0);
    QSignalSpy deleted(&dialog, &TrelPrinterNet::deletePrinterBySN);
    // The answer must be queued first, because the slot asks and acts before invokeMethod()
    // returns.
    dialogs.messageAnswers.enqueue(answer);
    QMetaObject::invokeMethod(&dialog, "on_btn_DeleteSelectedMachine_clicked");
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.at(0).title, QStringLiteral("Confirm"));
    QCOMPARE(dialogs.messages.at(0).text,
             QStringLiteral("Are you sure you want to delete this printer ?"));
    QCOMPARE(deleted.count(), removed ? 1 : 0);
    QCOMPARE(list->count(), removed ? 0 : 1);
    // The visible list and the dialog's own list have to agree, whichever way the question was
    // answered.
    QCOMPARE(dialog.printerList().isEmpty(), removed);
    if (removed)
        QCOMPARE(deleted.at(0).at(0).toString(), QStringLiteral("A1B2C3"));
}

// Leaves two files and an empty "Printed" folder. Whether a test then puts a file into that folder
// decides which view it gets: the two trees or the single list.
void tst_PrinterNetFtp::fillPrinter(TrelTest::PyFtpServer &server)
{
    TrelTest::writeFile(server.path("a.tslr"), "a");
    TrelTest::writeFile(server.path("b.tslr"), "b");
    QDir(server.root()).mkdir(QStringLiteral("Printed"));
}

void tst_PrinterNetFtp::splitFileLists()
{
    auto server = startServer(QStringLiteral("REVID_A1B2C3_Lab"), true);
    QVERIFY(server);
    fillPrinter(*server);
    QDir(server->root()).mkdir(QStringLiteral("Printed_old"));
    TrelTest::writeFile(server->path("Printed/done.tslr"), "d");
    TrelPrinterNet dialog;
    showPrinter(dialog);
    Ui_TrelPrinterNetEditForm *ui = dialog.form();
    // The file in "Printed" brings up the two trees. Names containing "/Printed" go to the
    // right-hand one, apart from the folder entry itself; a.tslr and b.tslr have no such part and
    // stay unprinted.
    QCOMPARE(rows(ui->Unprinted),
             (QStringList{QStringLiteral("a.tslr"), QStringLiteral("b.tslr")}));
    // The folder entry "/Printed" goes nowhere; "/Printed_old" names "/Printed" too.
    QCOMPARE(rows(ui->Printed),
             (QStringList{QStringLiteral("/Printed_old"), QStringLiteral("/Printed/done.tslr")}));
    QCOMPARE(rows(ui->fileList), QStringList());
    QVERIFY(ui->Unprinted->isVisibleTo(&dialog) && ui->Printed_text->isVisibleTo(&dialog));
    QCOMPARE(status(dialog), QString());
    QVERIFY(ui->btnDelFtpFile->isEnabled());
    const QString settings
        = CROSS_OS_GetDirectoryFromLocationTag(QLatin1String(Trel::LocationTag::Setting));
    // One file holds the listing of the "Printed" folder, the other the top-level listing followed
    // by that same listing. Comparing whole contents also catches lines left over from an earlier
    // refresh.
    QCOMPARE(TrelTest::readAll(settings + QStringLiteral("/Ftpfilelist.txt")),
             QByteArray("/Printed/done.tslr\n"));
    QCOMPARE(TrelTest::readAll(settings + QStringLiteral("/FtpfilelistUnprinted.txt")),
             QByteArray("/Printed\n/Printed_old\na.tslr\nb.tslr\n/Printed/done.tslr\n"));
}

void tst_PrinterNetFtp::singleFileList()
{
    auto server = startServer(QStringLiteral("REVID_A1B2C3_Lab"), true);
    QVERIFY(server);
    fillPrinter(*server);
    TrelPrinterNet dialog;
    showPrinter(dialog);
    Ui_TrelPrinterNetEditForm *ui = dialog.form();
    // With nothing in "Printed" there is no split: the single list shows the folder entry as a row
    // of its own, and its first row becomes current.
    QCOMPARE(rows(ui->fileList), (QStringList{QStringLiteral("/Printed"), QStringLiteral("a.tslr"),
                                              QStringLiteral("b.tslr")}));
    QCOMPARE(ui->fileList->currentItem(), ui->fileList->topLevelItem(0));
    QVERIFY(!ui->Unprinted->isVisibleTo(&dialog) && !ui->Printed_text->isVisibleTo(&dialog));

    // An empty printer.
    QFile::remove(server->path("a.tslr"));
    QFile::remove(server->path("b.tslr"));
    // The folder has to go as well, since its entry alone would still count as a row. rmdir()
    // works here because the folder is empty.
    QDir(server->root()).rmdir(QStringLiteral("Printed"));
    QTest::mouseClick(ui->btn_RefreshFtpFileList, Qt::LeftButton);
    QVERIFY(settle(dialog));
    QCOMPARE(status(dialog), QStringLiteral("No slice file Found."));
    QVERIFY(!ui->btnDelFtpFile->isEnabled());
}

void tst_PrinterNetFtp::treesKeepOneCurrentRow()
{
    auto server = startServer(QStringLiteral("REVID_A1B2C3_Lab"), true);
    QVERIFY(server);
    fillPrinter(*server);
    TrelTest::writeFile(server->path("Printed/done.tslr"), "d");
    TrelPrinterNet dialog;
    // The dialog must be on screen, because the clicks below need rows that have been laid out.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    showPrinter(dialog);
    QTreeWidget *unprinted = dialog.form()->Unprinted;
    QTreeWidget *printed = dialog.form()->Printed;
    // visualItemRect() gives viewport coordinates, so the click goes to the viewport and not to
    // the tree around it.
    auto click = [](QTreeWidget *tree, int row) {
        const QRect rect = tree->visualItemRect(tree->topLevelItem(row));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    };
    click(printed, 0);
    QVERIFY(printed->currentItem());
    click(unprinted, 1);
    QCOMPARE(unprinted->currentItem(), unprinted->topLevelItem(1));
    // Making a row current in one tree clears the other, so the delete button never has two
    // candidates.
    QCOMPARE(printed->currentItem(), nullptr);
    click(printed, 0);
    QCOMPARE(unprinted->currentItem(), nullptr);
}

void tst_PrinterNetFtp::deletesListedNames()
{
    auto server = startServer(QStringLiteral("REVID_A1B2C3_Lab"), true);
    QVERIFY(server);
    fillPrinter(*server);
    TrelTest::writeFile(server->path("Printed/done.tslr"), "d");
    TrelScriptedDialogs dialogs;
    TrelPrinterNet dialog;
    showPrinter(dialog);
    Ui_TrelPrinterNetEditForm *ui = dialog.form();
    ui->Unprinted->setCurrentItem(ui->Unprinted->topLevelItem(0));
    // Clears the commands of the first refresh, so the log covers the deletion alone.
    takeLog();
    dialogs.messageAnswers.enqueue(1);
    QTest::mouseClick(ui->btnDelFtpFile, Qt::LeftButton);
    QVERIFY(settle(dialog));
    QVERIFY(sentCommands().contains(QStringLiteral("DELE a.tslr")));
    QVERIFY(!QFile::exists(server->path("a.tslr")));
    // One settle() covers both the deletion and the new listing, so the dialog must count as busy
    // until the refresh is done.
    QCOMPARE(rows(ui->Unprinted), QStringList{QStringLiteral("b.tslr")}); // refreshed

    // A printed entry, when no other tree has a current row.
    ui->Unprinted->setCurrentItem(nullptr);
    ui->Printed->setCurrentItem(ui->Printed->topLevelItem(0));
    dialogs.messageAnswers.enqueue(1);
    QTest::mouseClick(ui->btnDelFtpFile, Qt::LeftButton);
    QVERIFY(settle(dialog));
    QVERIFY(!QFile::exists(server->path("Printed/done.tslr")));

    // Asked and declined: nothing is sent.
    ui->fileList->setCurrentItem(ui->fileList->topLevelItem(0));
    takeLog();
    // No answer is queued this time, and the dialog takes that as a refusal. The earlier deletion
    // emptied "Printed", so the lists are back in the single tree.
    QTest::mouseClick(ui->btnDelFtpFile, Qt::LeftButton);
    QVERIFY(!dialog.isExchangeRunning());
    // One question for each of the three deletions, including the declined one.
    QCOMPARE(dialogs.messages.size(), 3);
    QVERIFY(sentCommands().filter(QStringLiteral("DELE")).isEmpty());
    QVERIFY(QFile::exists(server->path("b.tslr")));
}

void tst_PrinterNetFtp::noAliasNoConnection()
{
    // A real listener stands at the stored port, so a connection attempt would be seen. The
    // address is filled in, which leaves the alias as the only thing lacking.
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    useAccount(listener.serverPort());
    TrelPrinterNet dialog;
    dialog.SetUIStatus(QString());
    dialog.setIP(QStringLiteral("127.0.0.1"));
    QTest::mouseClick(dialog.form()->btn_RefreshFtpFileList, Qt::LeftButton);
    QVERIFY(!dialog.isExchangeRunning());
    QCOMPARE(status(dialog), QStringLiteral("No printer found."));
    QVERIFY(!listener.waitForNewConnection(100));
}

void tst_PrinterNetFtp::overLongListingIsCut()
{
    QByteArray printed;
    // Each line is 23 bytes long, so the loop stops after 13357 lines, at 307211 bytes, just past
    // 300 KB.
    for (int i = 0; printed.size() < 300 * 1024; ++i)
        printed += "/Printed/p" + QByteArray::number(i).rightJustified(6, '0') + ".tslr\r\n";
    const int printedLines = printed.count('\n');
    TrelTest::ScriptedFtpServer server([printed](TrelTest::ScriptedFtpPeer &peer) {
        peer.send("220 REVID_A1B2C3_Lab\r\n");
        for (;;) {
            const QByteArray command = peer.readCommand();
            // An empty command ends the script just as "QUIT" does; otherwise the loop would go on
            // answering a client that sends nothing.
            if (command.isEmpty() || command == "QUIT") {
                peer.send("221 bye\r\n");
                return;
            }
            if (command.startsWith("USER")) {
                peer.send("331 password\r\n");
            } else if (command.startsWith("PASS") || command.startsWith("TYPE")) {
                peer.send("200 ok\r\n");
            } else if (command == "PASV") {
                // The data port is opened here, and the reply tells the client where it is; the
                // "NLST" that follows picks up that connection.
                peer.send(peer.listenData());
            } else if (command.startsWith("NLST")) {
                QTcpSocket *data = peer.acceptData();
                peer.send("150 here\r\n");
                // The long listing is sent for the "Printed" folder alone; the top level has one
                // file, which must come through whole.
                data->write(command == "NLST /Printed/" ? printed : QByteArray("a.tslr\r\n"));
                data->waitForBytesWritten(3000);
                data->disconnectFromHost();
                // Closing the data connection is what marks the end of a listing in FTP, so it has
                // to be finished before "226" is sent. The wait is skipped when the socket has
                // already closed, as there would be nothing to wait for.
                if (data->state() != QAbstractSocket::UnconnectedState)
                    data->waitForDisconnected(3000);
                delete data;
                peer.send("226 done\r\n");
            } else {
                peer.send("502 no\r\n");
            }
        }
    });
    QVERIFY(server.begin());
    useAccount(server.port());
    TrelPrinterNet dialog;
    showPrinter(dialog);
    QCOMPARE(status(dialog),
             QStringLiteral("The printer's slice list is too long; only its beginning is shown."));
    const int shown = dialog.form()->Printed->topLevelItemCount();
    // The exact limit is left open: the list must be cut somewhere above 1000 rows and below the
    // 13357 that were sent.
    QVERIFY2(shown > 1000 && shown < printedLines, qPrintable(QString::number(shown)));
    QCOMPARE(rows(dialog.form()->Unprinted), QStringList{QStringLiteral("a.tslr")});
    // A cut can fall in the middle of a name, such as "/Printed/p0012". That fragment must not
    // become a row, so the last one shown still has its ending.
    QVERIFY(
        dialog.form()->Printed->topLevelItem(shown - 1)->text(0).endsWith(QLatin1String(".tslr")));
}

void tst_PrinterNetFtp::storedPrinterIsKnownAfterReload()
{
    TrelPrinterProperty stored;
    stored.printerType.type = QStringLiteral("KOVA D");
    stored.sn = QStringLiteral("A1B2C3");
    stored.alias = QStringLiteral("Lab");
    stored.ip = QStringLiteral("127.0.0.1");
    // Stored through the manager, behind the dialog's back; a dialog learns of it only through
    // updatePrinterList().
    const TrelResult<TrelPrinterAdded> added
        = Singleton<TrelPrinterPropertyManager>::getInstance()->addPrinter2UserProperty(stored);
    QVERIFY(added.ok());
    QCOMPARE(added.value, TrelPrinterAdded::Added);
    auto server = startServer(QStringLiteral("REVID_A1B2C3_Lab"));
    QVERIFY(server);
    TrelPrinterNet dialog;
    dialog.setPrinterType(QStringLiteral("KOVA D"));
    connectTo(dialog, QStringLiteral("127.0.0.1")); // not added through this dialog: not known yet
    QCOMPARE(status(dialog), QStringLiteral("Printer added successfully."));
    dialog.updatePrinterList();
    // Still one entry, although the dialog had already added the same serial number itself.
    QCOMPARE(dialog.printerList().size(), 1);
    QCOMPARE(dialog.printerList().at(0).sn, QStringLiteral("A1B2C3"));
    // Emptied so that the name and serial number checked at the end must come from the next
    // exchange, which fills them in for a known printer as well.
    dialog.setAlias(QString());
    dialog.setSN(QString());
    connectTo(dialog, QStringLiteral("127.0.0.1"));
    QCOMPARE(status(dialog), QStringLiteral("The printer has exist. \n sn:A1B2C3"));
    QCOMPARE(dialog.form()->le_MachineName->text(), QStringLiteral("Lab"));
    QCOMPARE(dialog.form()->le_sn->text(), QStringLiteral("A1B2C3"));
}

TREL_TEST_WIDGETS_MAIN(tst_PrinterNetFtp)
#include "tst_printernetftp.moc"
