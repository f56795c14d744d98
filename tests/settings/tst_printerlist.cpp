// The Settings page's printer list: tiles, selection, menu, delete, edit, add by
// address, and printer search and refresh over a scripted discovery and a real
// FTP server on 127.0.0.1.

#include "TrelSettingsTestSupport.h"

#include "../network/TrelFtpTestServers.h"
#include "TrelScriptedDialogs.h"
#include "TrelTestFiles.h"
#include "TrelTestMain.h"

#include "network/ui/TrelPrinterNet.h"
#include "network/ui/TrelPrinterNetForm.h"
#include "settings/TrelPrintSettingForm.h"
#include "settings/TrelSettingsTiles.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <functional>
#include <memory>

using namespace SettingsTest;

namespace {

// This must match the spelling of the type attribute in the user file, since
// entriesNoListOffersAreTold() searches the XML for it, as well as the type the page reports.
const QString kKovaD = QStringLiteral("KOVA D");

// Starts from the built-in record of the type and overwrites what identifies one printer. Only the
// store changes: a page shows the printer after updatePrinterListUIAndFile(). A failed QVERIFY
// here leaves only this helper, so the calling test still runs on, already marked as failed.
void addPrinter(const QString &type, const QString &sn, const QString &alias, const QString &ip)
{
    TrelPrinterProperty record = store()->getFirstPrinterPropertyFromDefaultMemory(type);
    record.printerType.type = type;
    record.sn = sn;
    record.alias = alias;
    record.ip = ip;
    record.profiles.clear();
    record.companies.clear();
    QVERIFY(store()->addPrinter2UserProperty(record).ok());
}

// Serials in the order of the page's list, which is also the order of the tiles. The add tile has
// no record and so never appears here.
QStringList serials(const TrelPrintSetting &page)
{
    QStringList out;
    for (const TrelPrinterProperty &p : page.m_currentPrinterList)
        out.append(p.sn);
    return out;
}

// Reads the user printers again before the lookup, so a check is about what was stored and not
// about the page's own copy. A serial that is not stored gives a record with an empty sn, which
// deleteOnlyOnYes() uses as its sign of deletion.
TrelPrinterProperty storedPrinter(const QString &sn)
{
    store()->ReadUserPrinters();
    return store()->getPrinterPropertyFromUserMemory(kKovaD, sn);
}

// Leaves separators out, so positions in this list are not positions in menu->actions(): "Edit" is
// second here but is action 2 in the menu.
QStringList actionTexts(QMenu *menu)
{
    QStringList out;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            out.append(action->text());
    }
    return out;
}

// A port that refuses connections: a server's, closed again.
int closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    // The port has to be read before close(), because a server that no longer listens reports port
    // 0.
    const int port = server.serverPort();
    server.close();
    return port;
}

// Starts a browse of the page's discovery and lets its result arrive.
bool browse(TrelPrintSetting &page, const std::function<void()> &start)
{
    // The spy exists before start() runs, so a result that arrives inside the call is counted. In
    // that case wait() must not be reached, as it would wait for a second signal. Otherwise the
    // result has ten seconds to come.
    QSignalSpy done(page.printerSearch(), &TrelPrinterSearch::searchFinished);
    start();
    // The page's own slot is connected first, so the records are merged when the spy sees them.
    return !done.isEmpty() || done.wait(10000);
}

} // namespace

// Qt Test runs init() and cleanup() around every test function, and around every row of those with
// a _data() partner, so a test can rely on an empty fixture but not on anything an earlier one
// left.
class tst_PrinterList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void virtualPrinterAloneIsShownUntested();
    void tilesInReverseFileOrderWithTheAddTileLast();
    void selection();
    void menuEntries();
    void deleteOnlyOnYes_data();
    void deleteOnlyOnYes();
    void editHandsTheDialogThePrinter();
    void addTileOpensTheDialogInAddMode();
    void addByAddress_data();
    void addByAddress();
    void entriesNoListOffersAreTold();
    void searchAddsAFoundPrinter_data();
    void searchAddsAFoundPrinter();
    void searchAtTheStoredAddressWritesNothing();
    void searchAtANewAddressUpdates();
    void searchWithoutHostWarnsOnceAndWithoutAddressKeepsTheStored();
    void searchThatFindsNothingSaysSo();
    void probesUseThePortSetting();
    void refresh();
    void probeIsBounded();
    void reachabilityIsBounded();
    void tilesFollowTheReachabilityAnswer();
    void pageWithPrintersIsDrawn();

private:
    // Takes the answers a test queues and records the message boxes the page asks for. It is
    // declared before m_page, so it also outlives the page when the fixture is destroyed.
    std::unique_ptr<TrelScriptedDialogs> m_dialogs;
    // Held by the fixture and not by the test, so a QVERIFY that returns early still leaves the
    // page for cleanup(). References from pageOnKovaD() are valid until then or until the next
    // call of it.
    std::unique_ptr<TrelPrintSetting> m_page;

    TrelPrintSetting &pageOnKovaD();
};

// The factory is static and set once, before any page exists, so the pages built later search
// through FakeBackend and not on the real network.
void tst_PrinterList::initTestCase()
{
    TrelPrintSetting::setDiscoveryFactory(&FakeBackend::make);
}

// The store and the scripted discovery are shared state outside the fixture, so both are put back
// here. Without that, printers or instances from one row would show up in the next.
void tst_PrinterList::init()
{
    freshStore();
    FakeBackend::reset();
    m_dialogs = std::make_unique<TrelScriptedDialogs>();
}

void tst_PrinterList::cleanup()
{
    // The page goes first, so the scripted dialogs are still there while it is being torn down.
    m_page.reset();
    m_dialogs.reset();
}

// Builds the page and chooses the printer type as a user would. Tests that need a server set
// m_FtpPort after this call, since the port set here refuses connections.
TrelPrintSetting &tst_PrinterList::pageOnKovaD()
{
    m_page = std::make_unique<TrelPrintSetting>();
    // Set before the type is chosen, because showing a printer list can start reachability checks.
    // With the default port 21 these could reach an FTP server that happens to run on the machine.
    m_page->m_FtpPort = closedPort();
    m_page->m_ProbeTimeoutMs = 1500;
    QListWidget *types = m_page->form()->listWidget_printer_type;
    // setCurrentRow() does not emit itemClicked, so the click is emitted by hand. Row 2 is
    // expected to be kKovaD, and the check below catches a change in the order of the types.
    types->setCurrentRow(2);
    emit types->itemClicked(types->item(2));
    // On failure QCOMPARE executes a plain return, which does not compile in a function that
    // returns a reference. The lambda returns void and takes that return; the failure is recorded
    // and the page is still handed out.
    [&] { QCOMPARE(m_page->m_PrinterType, kKovaD); }();
    return *m_page;
}

void tst_PrinterList::virtualPrinterAloneIsShownUntested()
{
    TrelPrintSetting &page = pageOnKovaD();
    QListWidget *list = page.form()->listWidget_printer;
    // One tile for the virtual printer and one for adding.
    QCOMPARE(list->count(), 2);
    QCOMPARE(page.m_PrinterAlias, QStringLiteral("Virtual Printer"));
    auto *tile = qobject_cast<PrinterInfoWnd *>(list->itemWidget(list->item(0)));
    QVERIFY(tile);
    // A missing picture means that no connection state is shown at all. A real printer that cannot
    // be reached does have a picture, as the next test checks.
    QVERIFY(tile->wifi_state->pixmap().isNull());
    QVERIFY(qobject_cast<PrinterAddButton *>(list->itemWidget(list->item(1))));
    QCOMPARE(list->item(0)->sizeHint(), QSize(336, 126));
}

void tst_PrinterList::tilesInReverseFileOrderWithTheAddTileLast()
{
    TrelPrintSetting &page = pageOnKovaD();
    addPrinter(kKovaD, QStringLiteral("SN-FIRST"), QStringLiteral("First"),
               QStringLiteral("127.0.0.1"));
    // The page does not notice addPrinter() by itself; this call makes it read the list again.
    page.updatePrinterListUIAndFile(false);
    // A second printer hides the virtual one.
    QCOMPARE(serials(page), QStringList{QStringLiteral("SN-FIRST")});
    addPrinter(kKovaD, QStringLiteral("SN-SECOND"), QStringLiteral("Second"),
               QStringLiteral("127.0.0.1"));
    page.updatePrinterListUIAndFile(false);
    // The printer stored last comes first: the file holds SN-FIRST, SN-SECOND and the page shows
    // SN-SECOND, SN-FIRST, with the add tile following at row 2.
    QCOMPARE(serials(page), (QStringList{QStringLiteral("SN-SECOND"), QStringLiteral("SN-FIRST")}));
    QListWidget *list = page.form()->listWidget_printer;
    QCOMPARE(list->count(), 3);
    QVERIFY(qobject_cast<PrinterAddButton *>(list->itemWidget(list->item(2))));
    auto *tile = qobject_cast<PrinterInfoWnd *>(list->itemWidget(list->item(0)));
    QCOMPARE(tile->alias_val->text(), QStringLiteral("Second"));
    // Tested: nothing answers on the closed port.
    QVERIFY(!tile->wifi_state->pixmap().isNull());
}

void tst_PrinterList::selection()
{
    TrelPrintSetting &page = pageOnKovaD();
    addPrinter(kKovaD, QStringLiteral("SN-FIRST"), QStringLiteral("First"),
               QStringLiteral("127.0.0.1"));
    addPrinter(kKovaD, QStringLiteral("SN-SECOND"), QStringLiteral("Second"),
               QStringLiteral("127.0.0.2"));
    QListWidget *list = page.form()->listWidget_printer;

    // With true the page keeps the printer whose serial is in m_PrinterSN. SN-FIRST was stored
    // first, so it is found at row 1 of the reversed list, and index and address follow it.
    page.m_PrinterSN = QStringLiteral("SN-FIRST");
    page.updatePrinterListUIAndFile(true);
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(page.m_PrinterIndex, 1);
    QCOMPARE(page.m_PrinterIP, QStringLiteral("127.0.0.1"));

    // With false the earlier choice is dropped and row 0, the printer stored last, becomes
    // current.
    page.updatePrinterListUIAndFile(false);
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(page.m_PrinterSN, QStringLiteral("SN-SECOND"));
    QCOMPARE(page.m_SelectedPrinterProperty.sn, QStringLiteral("SN-SECOND"));

    // Created after the two updates, so the log holds only what the clicks below cause.
    SignalLog log(&page);
    list->setCurrentRow(1);
    emit list->itemClicked(list->item(1));
    QCOMPARE(page.m_PrinterSN, QStringLiteral("SN-FIRST"));
    QCOMPARE(log.valuesOf(QStringLiteral("sig_pinterChange")).first(), QStringLiteral("SN-FIRST"));

    // The add tile moves only the index.
    log.clear();
    // Two printers take rows 0 and 1, so row 2 is the add tile. The index then points past the
    // last printer while the serial still names the one chosen before; code that uses
    // m_PrinterIndex as a list index has to allow for that.
    list->setCurrentRow(2);
    emit list->itemClicked(list->item(2));
    QCOMPARE(page.m_PrinterIndex, 2);
    QCOMPARE(page.m_PrinterSN, QStringLiteral("SN-FIRST"));
    QVERIFY(!log.names.contains(QStringLiteral("sig_pinterChange")));
}

void tst_PrinterList::menuEntries()
{
    TrelPrintSetting &page = pageOnKovaD();
    // The menu is found by position, so the page is shown first to give the items their final
    // rectangles.
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QListWidget *list = page.form()->listWidget_printer;
    // The virtual printer gets no menu.
    QVERIFY(!page.createPrinterMenu(list->visualItemRect(list->item(0)).center()));

    addPrinter(kKovaD, QStringLiteral("SN-REAL"), QStringLiteral("Lab"),
               QStringLiteral("127.0.0.1"));
    page.updatePrinterListUIAndFile(false);
    // The caller owns the menu, here and in the other tests. For positions that offer none the
    // result is null.
    std::unique_ptr<QMenu> menu(
        page.createPrinterMenu(list->visualItemRect(list->item(0)).center()));
    QVERIFY(menu);
    QCOMPARE(actionTexts(menu.get()), (QStringList{QStringLiteral("Delete"), QStringLiteral("Edit"),
                                                   QStringLiteral("Refresh")}));
    // Three entries and two separators. Delete is therefore action 0, Edit action 2 and Refresh
    // action 4, and other tests trigger them by these numbers.
    QCOMPARE(menu->actions().size(), 5);
    // Row 1 is the add tile now. The point in the next check lies in the empty corner of the list,
    // where there is no item.
    QVERIFY(!page.createPrinterMenu(list->visualItemRect(list->item(1)).center()));
    QVERIFY(!page.createPrinterMenu(QPoint(list->width() - 3, list->height() - 3)));
}

void tst_PrinterList::deleteOnlyOnYes_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("yes") << int(TrelMessageYes) << true;
    QTest::newRow("no") << int(TrelMessageCancel) << false;
    // Closing the box is not consent: it has to leave the printer in place just as Cancel does.
    QTest::newRow("closed") << int(TrelMessageClosed) << false;
}

void tst_PrinterList::deleteOnlyOnYes()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    TrelPrintSetting &page = pageOnKovaD();
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    addPrinter(kKovaD, QStringLiteral("SN-A"), QStringLiteral("A"), QStringLiteral("127.0.0.1"));
    addPrinter(kKovaD, QStringLiteral("SN-B"), QStringLiteral("B"), QStringLiteral("127.0.0.1"));
    page.updatePrinterListUIAndFile(false);
    QListWidget *list = page.form()->listWidget_printer;
    // SN-A was stored first, so it is at row 1, while the update made SN-B at row 0 current.
    std::unique_ptr<QMenu> menu(
        page.createPrinterMenu(list->visualItemRect(list->item(1)).center()));
    QVERIFY(menu);
    // Asking for the menu already selects the printer under the pointer. Delete depends on this,
    // as it would otherwise act on SN-B.
    QCOMPARE(page.m_PrinterSN, QStringLiteral("SN-A"));
    // Queued before the trigger, because the box is asked and answered inside trigger().
    m_dialogs->messageAnswers.enqueue(answer);
    menu->actions().at(0)->trigger();
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().title, QStringLiteral("Choose"));
    QCOMPARE(m_dialogs->messages.first().text,
             QStringLiteral("Are you sure to delete this Target Device?"));
    // The store and the page are checked separately, as a printer could vanish from one and stay
    // in the other.
    QCOMPARE(storedPrinter(QStringLiteral("SN-A")).sn.isEmpty(), deleted);
    QCOMPARE(serials(page).contains(QStringLiteral("SN-A")), !deleted);
    if (deleted)
        QCOMPARE(page.m_PrinterSN, QStringLiteral("SN-B"));
}

void tst_PrinterList::editHandsTheDialogThePrinter()
{
    TrelPrintSetting &page = pageOnKovaD();
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Accepts connections but never sends an FTP greeting. That is enough for the reachability
    // check, which does not need to know who answers.
    QTcpServer listening;
    QVERIFY(listening.listen(QHostAddress::LocalHost));
    // Has to be set before the list is updated, since the update starts the check that the tile
    // waits for.
    page.m_FtpPort = listening.serverPort();
    addPrinter(kKovaD, QStringLiteral("SN-EDIT"), QStringLiteral("Lab 3"),
               QStringLiteral("127.0.0.1"));
    page.updatePrinterListUIAndFile(false);
    QListWidget *list = page.form()->listWidget_printer;
    auto *tile = qobject_cast<PrinterInfoWnd *>(list->itemWidget(list->item(0)));
    QTRY_VERIFY(tile->isConnectState());
    // Images of different formats may compare as unequal although they look the same, so the
    // file's picture is converted to the format of the shown one first.
    QCOMPARE(tile->wifi_state->pixmap().toImage(),
             QImage(QStringLiteral(":/image/wifi_link_yes.png"))
                 .convertToFormat(tile->wifi_state->pixmap().toImage().format()));

    std::unique_ptr<QMenu> menu(
        page.createPrinterMenu(list->visualItemRect(list->item(0)).center()));
    QVERIFY(menu);
    // Action 2 is Edit, as action 1 is a separator.
    menu->actions().at(2)->trigger();
    TrelPrinterNet *dialog = page.printerDialog();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->form()->le_MachineName->text(), QStringLiteral("Lab 3"));
    QCOMPARE(dialog->form()->le_sn->text(), QStringLiteral("SN-EDIT"));
    QCOMPARE(dialog->form()->le_ftpMachinesIP->text(), QStringLiteral("127.0.0.1"));
    // Reads the label anew at every call, so QTRY_VERIFY can repeat it until the dialog's picture
    // changes.
    const auto wifiIs = [dialog](const char *path) {
        const QImage shown = dialog->form()->label_wifi_pic->pixmap().toImage();
        return shown == QImage(QLatin1String(path)).convertToFormat(shown.format());
    };
    QTRY_VERIFY(wifiIs(":/image/wifi_link_yes.png"));

    // The dialog shows the last answer at once and the new one when it comes.
    dialog->hide();
    page.m_FtpPort = closedPort();
    emit list->itemDoubleClicked(list->item(0));
    QVERIFY(dialog->isVisible());
    QTRY_VERIFY(wifiIs(":/image/wifi_link_no.png"));
}

void tst_PrinterList::addTileOpensTheDialogInAddMode()
{
    TrelPrintSetting &page = pageOnKovaD();
    QListWidget *list = page.form()->listWidget_printer;
    // The add tile is looked up from the end, so this holds for any number of printers before it.
    auto *add = qobject_cast<PrinterAddButton *>(list->itemWidget(list->item(list->count() - 1)));
    QVERIFY(add);
    add->pushButton_add->click();
    QVERIFY(page.printerDialog()->isVisible());
    QVERIFY(page.printerDialog()->form()->le_sn->text().isEmpty());
}

// A token is split at its underscores into a type part, a serial and an alias. Only the first two
// underscores separate: REVID_A1B2_my_lab gives serial A1B2 and alias my_lab. Rows with an empty
// sn are those that must be refused, and addByAddress() branches on that.
void tst_PrinterList::addByAddress_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("sn");
    QTest::addColumn<QString>("alias");
    QTest::newRow("three parts") << "REVID_A1B2C3D4E5_Lab2"
                                 << "127.0.0.1"
                                 << "A1B2C3D4E5"
                                 << "Lab2";
    // Without a third part the whole token becomes the alias. A search treats the same case
    // differently, see searchAddsAFoundPrinter_data().
    QTest::newRow("two parts: the whole token") << "REVID_A1B2C3D4E5"
                                                << "127.0.0.1"
                                                << "A1B2C3D4E5"
                                                << "REVID_A1B2C3D4E5";
    QTest::newRow("alias with underscores") << "REVID_A1B2_my_lab"
                                            << "127.0.0.1"
                                            << "A1B2"
                                            << "my_lab";
    QTest::newRow("no underscore") << "REVIDA1B2"
                                   << "127.0.0.1"
                                   << ""
                                   << "";
    QTest::newRow("leading underscore") << "_A1B2_lab"
                                        << "127.0.0.1"
                                        << ""
                                        << "";
    // Serial and alias come from outside, so separators of paths must be refused in both. This row
    // has them in the serial, the next one in the alias.
    QTest::newRow("path in serial") << "REVID_..\\..\\x_lab"
                                    << "127.0.0.1"
                                    << ""
                                    << "";
    QTest::newRow("slash in alias") << "REVID_A1B2_lab/../x"
                                    << "127.0.0.1"
                                    << ""
                                    << "";
    QTest::newRow("control in alias") << QStringLiteral("REVID_A1B2_lab\x01") << "127.0.0.1"
                                      << ""
                                      << "";
    // A serial of 65 characters is refused, while the longest accepted one in this table has 10.
    // The exact limit is not pinned down here.
    QTest::newRow("long serial") << "REVID_" + QString(65, QLatin1Char('9')) + "_lab"
                                 << "127.0.0.1"
                                 << ""
                                 << "";
    // The token is well formed, so only the address can be the reason for the refusal: a host name
    // is not accepted in place of an IP address.
    QTest::newRow("host name address") << "REVID_A1B2_lab"
                                       << "printer.local"
                                       << ""
                                       << "";
    // KOVA S: a type this version has no profiles for; said, and nothing stored.
    QTest::newRow("type without profiles") << "VUDUV_S1_lab"
                                           << "127.0.0.1"
                                           << ""
                                           << "";
}

void tst_PrinterList::addByAddress()
{
    QFETCH(QString, token);
    QFETCH(QString, address);
    QFETCH(QString, sn);
    QFETCH(QString, alias);
    TrelPrintSetting &page = pageOnKovaD();
    // Taken after the page is built, so that only the add itself can account for a difference.
    const QByteArray before = userFileBytes();
    // Emits the dialog's signal directly, which exercises the page's handling without filling in
    // the form.
    emit page.printerDialog()->addPrinterWithPrinterInfo(token, address);
    // Refused input must leave the file identical byte for byte. It is refused without a message
    // box, except for the type without profiles, where the box names the type.
    if (sn.isEmpty()) {
        QCOMPARE(userFileBytes(), before);
        const bool unknownType = token.startsWith(QLatin1String("VUDUV"));
        QCOMPARE(m_dialogs->messages.size(), unknownType ? 1 : 0);
        if (unknownType)
            QVERIFY(m_dialogs->messages.first().text.contains(QLatin1String("KOVA S")));
        return;
    }
    // The first checks read the store, the later ones the page: a new printer has to be saved and
    // also become the current one.
    const TrelPrinterProperty stored = storedPrinter(sn);
    QCOMPARE(stored.sn, sn);
    QCOMPARE(stored.alias, alias);
    QCOMPARE(stored.ip, address);
    QCOMPARE(page.m_PrinterSN, sn);
    QCOMPARE(page.m_PrinterAlias, alias);
    // The new printer's own manufacturers and profiles are offered at once.
    QCOMPARE(page.m_Manufacturer, QStringLiteral("Trel"));
    QVERIFY(!page.getAllProfiles().isEmpty());
    // and it is the printer the page hands on to slicing and saving.
    QCOMPARE(page.m_currentPrinterProperty.sn, sn);
}

void tst_PrinterList::entriesNoListOffersAreTold()
{
    // A user file as an earlier version left it: a printer added without any
    // manufacturer, one of a type this version does not know, and a broken entry.
    QVERIFY(store()->ReadConfigurePrinters().ok());
    QDomDocument doc;
    {
        // The inner scope closes the file before the same path is written again below.
        QFile file(userFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(doc.setContent(&file));
    }
    QDomElement root = doc.documentElement();
    QDomElement kovaD = root.firstChildElement();
    while (kovaD.attribute(QStringLiteral("type")) != kKovaD)
        kovaD = kovaD.nextSiblingElement();
    const auto printer = [&doc](const QString &sn, const QString &alias) {
        QDomElement entry = doc.createElement(QStringLiteral("Printer"));
        // Without a serial the attribute is left out altogether rather than written empty, which
        // makes this the broken entry.
        if (!sn.isEmpty())
            entry.setAttribute(QStringLiteral("sn"), sn);
        entry.setAttribute(QStringLiteral("ip"), QStringLiteral("127.0.0.1"));
        entry.setAttribute(QStringLiteral("alias"), alias);
        return entry;
    };
    kovaD.appendChild(printer(QStringLiteral("SN-OLD"), QStringLiteral("Old")));
    kovaD.appendChild(printer(QString(), QStringLiteral("Nameless")));
    QDomElement kovaS = doc.createElement(QStringLiteral("Device"));
    kovaS.setAttribute(QStringLiteral("type"), QStringLiteral("KOVA S"));
    kovaS.appendChild(printer(QStringLiteral("SN-S"), QStringLiteral("Lab S")));
    root.appendChild(kovaS);
    // Written before the page is built, because the page reads the user printers while it is set
    // up.
    TrelTest::writeFile(userFile(), doc.toByteArray(4));

    TrelPrintSetting &page = pageOnKovaD();
    // Told once, after the page is built, in one box.
    QVERIFY(m_dialogs->messages.isEmpty());
    // The box comes only once the event loop runs, hence the retrying check after the one for no
    // messages.
    QTRY_COMPARE(m_dialogs->messages.size(), 1);
    const TrelMessageRequest &told = m_dialogs->messages.first();
    QCOMPARE(told.kind, TrelMessageRequest::Warning);
    QVERIFY(told.text.contains(QDir::toNativeSeparators(userFile())));
    QVERIFY(told.text.contains(QLatin1String("\"Lab S\" (serial number SN-S) is a KOVA S")));
    QVERIFY(told.text.contains(QLatin1String("entry at line")));
    // The printer without manufacturers can be repaired, so it must not be reported with the ones
    // that stay hidden.
    QVERIFY(!told.text.contains(QLatin1String("Old")));

    // The other printers are kept; the one without manufacturers now has the built-in
    // ones of its type and offers their profiles.
    QCOMPARE(serials(page), (QStringList{QStringLiteral("SN-OLD")}));
    QCOMPARE(page.m_Manufacturer, QStringLiteral("Trel"));
    QVERIFY(!page.getAllProfiles().isEmpty());
    // Entries that the page cannot show still stay in the file; reading it must not lose them.
    QVERIFY(userFileBytes().contains("Lab S"));
    QVERIFY(userFileBytes().contains("Nameless"));
}

void tst_PrinterList::searchAddsAFoundPrinter_data()
{
    QTest::addColumn<QString>("banner");
    QTest::addColumn<QString>("alias");
    QTest::newRow("three parts") << "REVID_A1B2C3D4E5_Lab2 ready"
                                 << "Lab2";
    // The serial A1B2C3D4E5 has ten characters and the alias keeps the first eight, A1B2C3D4. The
    // text after the space in the greeting belongs to neither.
    QTest::newRow("two parts: first eight of the serial") << "REVID_A1B2C3D4E5 ready"
                                                          << "A1B2C3D4";
}

void tst_PrinterList::searchAddsAFoundPrinter()
{
    QFETCH(QString, banner);
    QFETCH(QString, alias);
    TrelTest::PyFtpServer::Options options;
    options.banner = banner;
    TrelTest::PyFtpServer server(options);
    QVERIFY(server.start());
    TrelPrintSetting &page = pageOnKovaD();
    // Replaces the closed port from pageOnKovaD(), so the search can read the server's greeting.
    page.m_FtpPort = server.port();
    FakeBackend::nextInstances = {QStringLiteral("printer one")};
    FakeBackend::hosts.insert(QStringLiteral("printer one"),
                              {QStringLiteral("p1.local"), QStringLiteral("127.0.0.1")});
    QVERIFY(browse(page, [&] { page.form()->pushButton_Search_Printer->click(); }));
    const TrelPrinterProperty stored = storedPrinter(QStringLiteral("A1B2C3D4E5"));
    QCOMPARE(stored.alias, alias);
    QCOMPARE(stored.ip, QStringLiteral("127.0.0.1"));
    QCOMPARE(serials(page), QStringList{QStringLiteral("A1B2C3D4E5")});
    QVERIFY(m_dialogs->messages.isEmpty());
}

void tst_PrinterList::searchAtTheStoredAddressWritesNothing()
{
    TrelTest::PyFtpServer::Options options;
    // The greeting carries another alias than the stored one. If the page merged the record
    // although the address is the same, "Kept" would turn into "Other".
    options.banner = QStringLiteral("REVID_A1B2C3D4E5_Other ready");
    TrelTest::PyFtpServer server(options);
    QVERIFY(server.start());
    TrelPrintSetting &page = pageOnKovaD();
    addPrinter(kKovaD, QStringLiteral("A1B2C3D4E5"), QStringLiteral("Kept"),
               QStringLiteral("127.0.0.1"));
    page.m_FtpPort = server.port();
    FakeBackend::nextInstances = {QStringLiteral("printer one")};
    FakeBackend::hosts.insert(QStringLiteral("printer one"),
                              {QStringLiteral("p1.local"), QStringLiteral("127.0.0.1")});
    const QByteArray before = userFileBytes();
    QVERIFY(browse(page, [&] { page.form()->pushButton_Search_Printer->click(); }));
    QCOMPARE(userFileBytes(), before);
    QCOMPARE(storedPrinter(QStringLiteral("A1B2C3D4E5")).alias, QStringLiteral("Kept"));
}

void tst_PrinterList::searchAtANewAddressUpdates()
{
    TrelTest::PyFtpServer::Options options;
    options.banner = QStringLiteral("REVID_A1B2C3D4E5_Moved ready");
    TrelTest::PyFtpServer server(options);
    QVERIFY(server.start());
    TrelPrintSetting &page = pageOnKovaD();
    // Same serial but another address than the one discovered. This difference makes the page
    // write, and the alias from the greeting is then taken over too: "Old" becomes "Moved".
    addPrinter(kKovaD, QStringLiteral("A1B2C3D4E5"), QStringLiteral("Old"),
               QStringLiteral("127.0.0.9"));
    page.m_FtpPort = server.port();
    FakeBackend::nextInstances = {QStringLiteral("printer one")};
    FakeBackend::hosts.insert(QStringLiteral("printer one"),
                              {QStringLiteral("p1.local"), QStringLiteral("127.0.0.1")});
    QVERIFY(browse(page, [&] { page.form()->pushButton_Search_Printer->click(); }));
    const TrelPrinterProperty stored = storedPrinter(QStringLiteral("A1B2C3D4E5"));
    QCOMPARE(stored.ip, QStringLiteral("127.0.0.1"));
    QCOMPARE(stored.alias, QStringLiteral("Moved"));
}

void tst_PrinterList::searchWithoutHostWarnsOnceAndWithoutAddressKeepsTheStored()
{
    TrelTest::PyFtpServer::Options options;
    options.banner = QStringLiteral("REVID_A1B2C3D4E5_Lab2 ready");
    TrelTest::PyFtpServer server(options);
    QVERIFY(server.start());
    TrelPrintSetting &page = pageOnKovaD();
    addPrinter(kKovaD, QStringLiteral("A1B2C3D4E5"), QStringLiteral("Kept"),
               QStringLiteral("127.0.0.1"));
    page.m_FtpPort = server.port();
    // The first instance has no entry in hosts, and the second resolves to a host with an empty
    // address. Two useless results must still give a single warning.
    FakeBackend::nextInstances = {QStringLiteral("no host"), QStringLiteral("no address")};
    FakeBackend::hosts.insert(QStringLiteral("no address"),
                              {QStringLiteral("A1B2C3D4E5.local"), QString()});
    // Host names in this test contain the stored serial, yet an empty address must not replace the
    // stored 127.0.0.1.
    const QByteArray before = userFileBytes();
    QVERIFY(browse(page, [&] { page.form()->pushButton_Search_Printer->click(); }));
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().title, QStringLiteral("Warning"));
    QCOMPARE(m_dialogs->messages.first().text, QStringLiteral("No Printers Were Found."));
    QCOMPARE(userFileBytes(), before);
    QCOMPARE(storedPrinter(QStringLiteral("A1B2C3D4E5")).ip, QStringLiteral("127.0.0.1"));
}

void tst_PrinterList::searchThatFindsNothingSaysSo()
{
    TrelPrintSetting &page = pageOnKovaD();
    // The browse still finishes, but with no instances, so the message is the only visible result.
    FakeBackend::nextInstances = {};
    const QByteArray before = userFileBytes();
    QVERIFY(browse(page, [&] { page.form()->pushButton_Search_Printer->click(); }));
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().text, QStringLiteral("No Printers Were Found."));
    QCOMPARE(userFileBytes(), before);
}

void tst_PrinterList::probesUseThePortSetting()
{
    // The constructor reads the setting, so it is written before the page is built. It is removed
    // before the checks, so a failing one cannot leave it to later tests; the second page then
    // gets the default, 21.
    QSettings().setValue(QStringLiteral("Deployment/PrinterFtpPort"), 2121);
    const TrelPrintSetting page;
    QSettings().remove(QStringLiteral("Deployment/PrinterFtpPort"));
    QCOMPARE(page.m_FtpPort, 2121);
    QCOMPARE(TrelPrintSetting().m_FtpPort, 21);
}

void tst_PrinterList::refresh()
{
    TrelTest::PyFtpServer::Options options;
    options.banner = QStringLiteral("REVID_A1B2C3D4E5_Lab2 ready");
    TrelTest::PyFtpServer server(options);
    QVERIFY(server.start());
    TrelPrintSetting &page = pageOnKovaD();
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    addPrinter(kKovaD, QStringLiteral("OTHER"), QStringLiteral("Other"),
               QStringLiteral("127.0.0.3"));
    // Stored last, so it is at row 0 and becomes current after the update below.
    addPrinter(kKovaD, QStringLiteral("A1B2C3D4E5"), QStringLiteral("Lab2"),
               QStringLiteral("127.0.0.1"));
    page.m_FtpPort = server.port();
    page.updatePrinterListUIAndFile(false);
    QListWidget *list = page.form()->listWidget_printer;
    QCOMPARE(page.m_PrinterSN, QStringLiteral("A1B2C3D4E5"));
    FakeBackend::nextInstances = {QStringLiteral("printer one")};
    FakeBackend::hosts.insert(QStringLiteral("printer one"),
                              {QStringLiteral("p1.local"), QStringLiteral("127.0.0.1")});

    // At the stored address: nothing is written and nothing rebuilt.
    std::unique_ptr<QMenu> menu(
        page.createPrinterMenu(list->visualItemRect(list->item(0)).center()));
    QVERIFY(menu);
    // Created after the list was built, so a sig_currentPrinterList in it could only come from a
    // rebuild during the refresh.
    SignalLog log(&page);
    // Action 4 is Refresh. It notes the serial in m_RefreshSN, which the following steps build on.
    QVERIFY(browse(page, [&] { menu->actions().at(4)->trigger(); }));
    QCOMPARE(page.m_RefreshSN, QStringLiteral("A1B2C3D4E5"));
    QVERIFY(!log.names.contains(QStringLiteral("sig_currentPrinterList")));

    // Moved: the stored address follows, the printer stays current, and the
    // refresh mode stays until Search clears it.
    (void)store()->updatePrinterUserProperty(
        [] {
            TrelPrinterProperty p;
            p.printerType.type = kKovaD;
            p.sn = QStringLiteral("A1B2C3D4E5");
            p.ip = QStringLiteral("127.0.0.9");
            p.alias = QStringLiteral("Lab2");
            return p;
        }(),
        QStringLiteral("A1B2C3D4E5"));
    page.updatePrinterListUIAndFile(true);
    QCOMPARE(page.m_PrinterIP, QStringLiteral("127.0.0.9"));
    // Starts a search without the menu and without the Search button, so the refresh mode set
    // earlier is still in force.
    QVERIFY(browse(page, [&] { emit page.startSearchDNS(); }));
    QCOMPARE(storedPrinter(QStringLiteral("A1B2C3D4E5")).ip, QStringLiteral("127.0.0.1"));
    QCOMPARE(page.m_PrinterSN, QStringLiteral("A1B2C3D4E5"));
    QCOMPARE(page.m_PrinterIP, QStringLiteral("127.0.0.1"));
    QCOMPARE(page.m_RefreshSN, QStringLiteral("A1B2C3D4E5"));
    QVERIFY(browse(page, [&] { page.form()->pushButton_Search_Printer->click(); }));
    QVERIFY(page.m_RefreshSN.isEmpty());
}

void tst_PrinterList::probeIsBounded()
{
    TrelPrintSetting &page = pageOnKovaD();
    page.m_ProbeTimeoutMs = 500;
    // Accepts the connection and then says nothing, so only the timeout can end the probe. 500 ms
    // are allowed, and the check leaves room up to 3 s for a slow machine.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    page.m_FtpPort = silent.serverPort();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(page.getFtpHostName(QStringLiteral("127.0.0.1")).isEmpty());
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));

    // A refused connection and a host name give the same empty answer as silence, so callers need
    // only one test for "no printer".
    page.m_FtpPort = closedPort();
    QVERIFY(page.getFtpHostName(QStringLiteral("127.0.0.1")).isEmpty());
    QVERIFY(page.getFtpHostName(QStringLiteral("printer.local")).isEmpty());

    TrelTest::PyFtpServer::Options options;
    options.banner = QStringLiteral("REVID_A1B2C3D4E5_Lab2 ready");
    TrelTest::PyFtpServer server(options);
    QVERIFY(server.start());
    page.m_FtpPort = server.port();
    // The name is the greeting up to the first space; "ready" is dropped.
    QCOMPARE(page.getFtpHostName(QStringLiteral("127.0.0.1")),
             QStringLiteral("REVID_A1B2C3D4E5_Lab2"));
}

void tst_PrinterList::reachabilityIsBounded()
{
    TrelPrintSetting &page = pageOnKovaD();
    QSignalSpy answers(page.printerSearch(), &TrelPrinterSearch::reachabilityChecked);
    // Returns the oldest recorded answer for an address, waiting up to about ten seconds, or an
    // invalid QVariant if none came. As it searches from the start, the spy must be cleared before
    // an address is asked about again.
    const auto answerFor = [&](const QString &address) -> QVariant {
        for (int i = 0; i < 100; ++i) {
            for (const QList<QVariant> &answer : std::as_const(answers)) {
                if (answer.at(0).toString() == address)
                    return answer.at(1);
            }
            answers.wait(100);
        }
        return QVariant();
    };

    // The answer comes from the search's thread; the call itself never waits.
    QTcpServer listening;
    QVERIFY(listening.listen(QHostAddress::LocalHost));
    page.m_FtpPort = listening.serverPort();
    QElapsedTimer timer;
    timer.start();
    // A call returns the last known answer and starts a new check, so the first one is false even
    // though the server is listening.
    QVERIFY(!page.isCanConnectSaveIP(QStringLiteral("127.0.0.1"))); // nothing known yet
    // Its result is not looked at here; the address is asked about so that a check that fails runs
    // beside the one that succeeds.
    page.isCanConnectSaveIP(QStringLiteral("10.255.255.1"));
    QVERIFY(!page.isCanConnectSaveIP(QStringLiteral("printer.local")));
    QVERIFY(!page.isCanConnectSaveIP(QString()));
    QVERIFY2(timer.elapsed() < 100, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(answerFor(QStringLiteral("127.0.0.1")), QVariant(true));
    QVERIFY(page.isCanConnectSaveIP(QStringLiteral("127.0.0.1")));
    QCOMPARE(answerFor(QStringLiteral("10.255.255.1")), QVariant(false));
    QTRY_COMPARE(std::count_if(answers.cbegin(), answers.cend(),
                               [](const QList<QVariant> &a) {
                                   return a.at(0).toString() == QLatin1String("127.0.0.1");
                               }),
                 2);

    answers.clear();
    page.m_FtpPort = closedPort();
    // The returned value is ignored, since it can still be the true from the earlier port. Only
    // the new answer below counts.
    page.isCanConnectSaveIP(QStringLiteral("127.0.0.1"));
    QCOMPARE(answerFor(QStringLiteral("127.0.0.1")), QVariant(false));
    QVERIFY(!page.isCanConnectSaveIP(QStringLiteral("127.0.0.1")));
}

void tst_PrinterList::tilesFollowTheReachabilityAnswer()
{
    QTcpServer listening;
    QVERIFY(listening.listen(QHostAddress::LocalHost));
    TrelPrintSetting &page = pageOnKovaD();
    page.m_FtpPort = listening.serverPort();
    addPrinter(kKovaD, QStringLiteral("SN-UP"), QStringLiteral("Up"), QStringLiteral("127.0.0.1"));
    addPrinter(kKovaD, QStringLiteral("SN-DOWN"), QStringLiteral("Down"),
               QStringLiteral("192.0.2.1"));
    page.updatePrinterListUIAndFile(false);
    QListWidget *list = page.form()->listWidget_printer;
    // Relies on list rows and m_currentPrinterList having the same order. The tile is looked up
    // anew each time, so a rebuilt list does not leave a stale pointer.
    const auto stateOf = [&](const QString &sn) {
        for (int i = 0; i < page.m_currentPrinterList.size(); ++i) {
            if (page.m_currentPrinterList.at(i).sn == sn)
                return qobject_cast<PrinterInfoWnd *>(list->itemWidget(list->item(i)))
                    ->isConnectState();
        }
        return false;
    };
    QTRY_VERIFY(stateOf(QStringLiteral("SN-UP")));
    QVERIFY(!stateOf(QStringLiteral("SN-DOWN")));
}

void tst_PrinterList::pageWithPrintersIsDrawn()
{
    TrelPrintSetting &page = pageOnKovaD();
    addPrinter(kKovaD, QStringLiteral("SN-A"), QStringLiteral("Lab A"),
               QStringLiteral("127.0.0.1"));
    addPrinter(kKovaD, QStringLiteral("SN-B"), QStringLiteral("Lab B"),
               QStringLiteral("127.0.0.2"));
    page.updatePrinterListUIAndFile(false);
    page.resize(1030, 900);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QImage image = page.form()->widget_printers->grab().toImage();
    QVERIFY(!isBlank(image));
    // Saves a picture of the whole page to the path in this variable, for looking at by eye.
    // Without the variable nothing is written.
    if (qEnvironmentVariableIsSet("TREL_SETTINGS_SHOT"))
        page.grab().save(qEnvironmentVariable("TREL_SETTINGS_SHOT"));
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included here;
// without it the meta-object code would be missing at link time.
TREL_TEST_WIDGETS_MAIN(tst_PrinterList)
#include "tst_printerlist.moc"
