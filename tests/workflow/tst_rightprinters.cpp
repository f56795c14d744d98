#include "../network/TrelDnsSdTableBackend.h"
#include "../network/TrelFtpTestServers.h"
#include "TrelTestFiles.h"
#include "TrelTestMain.h"

#include "network/TrelDNSServiceDiscovery.h"
#include "network/TrelDnsSdBackend.h"
#include "network/TrelPrinterSearch.h"
#include "network/ui/TrelMachineComboBox.h"
#include "network/ui/TrelPrinterNet.h"
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "scene/Singleton.h"
#include "scene/TrelConstants.h"
#include "workflow/RightTools.h"
#include "workflow/RightToolsForm.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHash>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

#include <memory>

namespace {

TrelPrinterPropertyManager *store()
{
    return Singleton<TrelPrinterPropertyManager>::getInstance();
}

// A user printer file: a KOVA D printer REVID_SN7_Lab with two manufacturers.
const char kUserFile[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Devices sign="1">
    <Device type="KOVA D" width="3890" height="2200" z="180" pixel_size="34.400" rotation="false">
        <Printer ip="10.0.0.7" sn="SN7" alias="Lab">
            <Company name="Trel" ModelType="Splint">
                <Profiles>
                    <Profile name="Stone" visiable="1"><Slice thickness="0.1"/></Profile>
                    <Profile name="Hidden" visiable="0"><Slice thickness="0.07"/></Profile>
                    <Profile name="stone" visiable="1"><Slice thickness="0.05"/></Profile>
                </Profiles>
            </Company>
            <Company name="Acme" ModelType="Splint">
                <Profiles>
                    <Profile name="Acme 1" visiable="1"><Slice thickness="0.03"/></Profile>
                </Profiles>
            </Company>
            <Company name="" ModelType="Splint"/>
        </Printer>
    </Device>
    <Device type="KOVA" width="3840" height="2400" z="180" pixel_size="50.000" rotation="false"/>
    <Device type="CREST 2 PLUS" width="3840" height="2400" z="200" pixel_size="50.000" rotation="false"/>
</Devices>
)";

} // namespace

// The right-hand panel's printers: the greeting probe, the printers found on the
// network and recorded in the user's file, the printers box, the stored selection,
// and the profiles and manufacturers of the chosen printer.
class tst_RightPrinters : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void greeting_data();
    void greeting();
    void refusingGreetingIsNoIdentity();
    void addressesThatAreNotProbed_data();
    void addressesThatAreNotProbed();
    void foundPrintersAreRecorded_data();
    void foundPrintersAreRecorded();
    void listedPrinterIsNotPassedAgain_data();
    void listedPrinterIsNotPassedAgain();
    void printersBoxEntries_data();
    void printersBoxEntries();
    void savedSelection();

    void profilesOfThePrinter();
    void unknownProfileKeepsTheCurrentOne();
    void twoFieldEntryGivesEmptyLists();
    void manufacturers();

private:
    std::unique_ptr<RightTools> makePanel(const QString &type);
    // Runs one search with the backend and waits for its end to be handled.
    void search(RightTools &panel, std::unique_ptr<TrelTest::DnsSdTableBackend> backend);
    void selectPrinter(RightTools &panel, const QString &token);

    std::unique_ptr<QWidget> m_view;
};

void tst_RightPrinters::init()
{
    m_view = std::make_unique<QWidget>();
    TrelTest::writeFile(TrelPrinterFile::userPrinterFilePath(), kUserFile);
    store()->ReadUserPrinters();
}

void tst_RightPrinters::cleanup()
{
    m_view.reset();
}

std::unique_ptr<RightTools> tst_RightPrinters::makePanel(const QString &type)
{
    auto panel = std::make_unique<RightTools>(m_view.get());
    panel->init();
    if (!type.isEmpty())
        panel->form()->comboBox_deviceType->addItem(type);
    return panel;
}

void tst_RightPrinters::search(RightTools &panel,
                               std::unique_ptr<TrelTest::DnsSdTableBackend> backend)
{
    panel.setDiscoveryBackend(std::move(backend));
    QSignalSpy finished(panel.printerSearch(), &TrelPrinterSearch::searchFinished);
    panel.onSearchPrinters();
    QVERIFY(finished.wait(10000));
    // The end reaches the panel queued; the dialog it opens shows that it was handled.
    QTRY_VERIFY(panel.printerNet()->isVisible());
    panel.printerNet()->hide();
}

void tst_RightPrinters::selectPrinter(RightTools &panel, const QString &token)
{
    panel.form()->comboBox_printers->addItem(token.section(QLatin1Char('_'), 2), token);
    panel.form()->comboBox_printers->setCurrentIndex(panel.form()->comboBox_printers->count() - 1);
}

void tst_RightPrinters::greeting_data()
{
    QTest::addColumn<QString>("banner");
    QTest::addColumn<QString>("token");
    QTest::newRow("220 REVID_SN1 ready") << "REVID_SN1 ready"
                                         << "REVID_SN1";
    QTest::newRow("one word") << ""
                              << "";
}

void tst_RightPrinters::greeting()
{
    QFETCH(QString, banner);
    QFETCH(QString, token);
    if (TrelTest::PyFtpServer::python().isEmpty())
        QSKIP("no python3 for the FTP server");
    TrelTest::PyFtpServer::Options options;
    options.banner = banner;
    TrelTest::PyFtpServer server(options);
    QVERIFY(server.start());
    auto panel = makePanel(QString());
    panel->setFtpPort(server.port());
    QCOMPARE(panel->getFtpHostName(QStringLiteral("127.0.0.1")), token);
}

void tst_RightPrinters::refusingGreetingIsNoIdentity()
{
    TrelTest::ScriptedFtpServer server([](TrelTest::ScriptedFtpPeer &peer) {
        peer.send("421 REVID_SN1 busy\r\n");
        peer.answerAll("421 busy\r\n");
    });
    const quint16 port = server.begin();
    QVERIFY(port > 0);
    auto panel = makePanel(QString());
    panel->setFtpPort(port);
    QCOMPARE(panel->getFtpHostName(QStringLiteral("127.0.0.1")), QString());
}

void tst_RightPrinters::addressesThatAreNotProbed_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("256") << "192.168.1.256";
    QTest::newRow("three parts") << "10.0.0";
    QTest::newRow("name") << "localhost";
}

void tst_RightPrinters::addressesThatAreNotProbed()
{
    QFETCH(QString, address);
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::Any, 0));
    auto panel = makePanel(QString());
    panel->setFtpPort(listener.serverPort());
    QCOMPARE(panel->getFtpHostName(address), QString());
    QVERIFY(!listener.waitForNewConnection(100));
}

void tst_RightPrinters::foundPrintersAreRecorded_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("alias");
    QTest::newRow("REVID_SN0001_Lab2") << "REVID_SN0001_Lab2"
                                       << "KOVA D"
                                       << "SN0001"
                                       << "Lab2";
    QTest::newRow("REVID_SN0001") << "REVID_SN0001"
                                  << "KOVA D"
                                  << "SN0001"
                                  << "SN0001";
    QTest::newRow("REVID_ABCDEFGHIJ") << "REVID_ABCDEFGHIJ"
                                      << "KOVA D"
                                      << "ABCDEFGHIJ"
                                      << "ABCDEFGH";
    QTest::newRow("REVID_SN1_Lab_A") << "REVID_SN1_Lab_A"
                                     << "KOVA D"
                                     << "SN1"
                                     << "Lab_A";
    QTest::newRow("C2PLUS_7_Shop") << "C2PLUS_7_Shop"
                                   << "CREST 2 PLUS"
                                   << "7"
                                   << "Shop";
    QTest::newRow("no underscore") << "REVIDSN1"
                                   << ""
                                   << ""
                                   << "";
    QTest::newRow("leading underscore") << "_SN1_Lab"
                                        << ""
                                        << ""
                                        << "";
    QTest::newRow("no serial") << "REVID_"
                               << ""
                               << ""
                               << "";
}

void tst_RightPrinters::foundPrintersAreRecorded()
{
    QFETCH(QString, token);
    QFETCH(QString, type);
    QFETCH(QString, serial);
    QFETCH(QString, alias);
    if (TrelTest::PyFtpServer::python().isEmpty())
        QSKIP("no python3 for the FTP server");
    TrelTest::PyFtpServer::Options options;
    options.banner = token + QStringLiteral(" ready");
    TrelTest::PyFtpServer server(options);
    QVERIFY(server.start());
    auto panel = makePanel(QStringLiteral("KOVA D"));
    panel->setFtpPort(server.port());
    auto backend = std::make_unique<TrelTest::DnsSdTableBackend>();
    backend->instances = {QStringLiteral("printer one")};
    backend->hosts.insert(QStringLiteral("printer one"), QStringLiteral("printer.local."));
    backend->addresses.insert(QStringLiteral("printer.local."), QStringLiteral("127.0.0.1"));
    const QByteArray before = TrelTest::readAll(TrelPrinterFile::userPrinterFilePath());
    search(*panel, std::move(backend));
    QVERIFY(panel->form()->pushButton_editmachine->isEnabled());

    if (type.isEmpty()) {
        QCOMPARE(TrelTest::readAll(TrelPrinterFile::userPrinterFilePath()), before);
        return;
    }
    store()->ReadUserPrinters();
    const TrelPrinterProperty found = store()->getPrinterPropertyFromUserMemory(type, serial);
    QCOMPARE(found.sn, serial);
    QCOMPARE(found.alias, alias);
    QCOMPARE(found.ip, QStringLiteral("127.0.0.1"));
    QCOMPARE(found.printerType.width,
             store()->getFirstPrinterPropertyFromDefaultMemory(type).printerType.width);
}

void tst_RightPrinters::listedPrinterIsNotPassedAgain_data()
{
    QTest::addColumn<QString>("listedAddress");
    QTest::addColumn<QString>("alias");
    QTest::newRow("same serial and address") << "127.0.0.1"
                                             << "Lab";
    QTest::newRow("new address") << "10.0.0.7"
                                 << "Renamed";
}

void tst_RightPrinters::listedPrinterIsNotPassedAgain()
{
    // The only KOVA D printer is SN7, which announces itself with a new alias.
    QFETCH(QString, listedAddress);
    QFETCH(QString, alias);
    if (TrelTest::PyFtpServer::python().isEmpty())
        QSKIP("no python3 for the FTP server");
    TrelTest::writeFile(TrelPrinterFile::userPrinterFilePath(),
                        QByteArray(kUserFile).replace("10.0.0.7", listedAddress.toLatin1()));
    TrelTest::PyFtpServer::Options options;
    options.banner = QStringLiteral("REVID_SN7_Renamed ready");
    TrelTest::PyFtpServer server(options);
    QVERIFY(server.start());
    auto panel = makePanel(QStringLiteral("KOVA D"));
    panel->setFtpPort(server.port());
    auto backend = std::make_unique<TrelTest::DnsSdTableBackend>();
    backend->instances = {QStringLiteral("again")};
    backend->hosts.insert(QStringLiteral("again"), QStringLiteral("kova.local."));
    backend->addresses.insert(QStringLiteral("kova.local."), QStringLiteral("127.0.0.1"));
    search(*panel, std::move(backend));
    store()->ReadUserPrinters();
    const TrelPrinterProperty listed = store()->getPrinterPropertyFromUserMemory(
        QStringLiteral("KOVA D"), QStringLiteral("SN7"));
    QCOMPARE(listed.alias, alias);
    QCOMPARE(listed.ip, QStringLiteral("127.0.0.1"));
}

void tst_RightPrinters::printersBoxEntries_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("shown");
    QTest::newRow("C2PLUS under CREST 2 PLUS") << "CREST 2 PLUS"
                                               << "C2PLUS_7_Shop"
                                               << "Shop";
    QTest::newRow("C2PLUS under KOVA") << "KOVA"
                                       << "C2PLUS_7_Shop" << QString();
    QTest::newRow("C2PLUS under crest 2 plus") << "crest 2 plus"
                                               << "C2PLUS_7_Shop" << QString();
    QTest::newRow("alias with _") << "KOVA D"
                                  << "REVID_SN1_Lab_A"
                                  << "LabA";
    QTest::newRow("two fields") << "KOVA D"
                                << "REVID_SN1"
                                << "";
    QTest::newRow("unmapped name") << "MY PRINTER"
                                   << "MY PRINTER_9_Own"
                                   << "Own";
}

void tst_RightPrinters::printersBoxEntries()
{
    QFETCH(QString, type);
    QFETCH(QString, token);
    QFETCH(QString, shown);
    auto panel = makePanel(type);
    QVERIFY(panel->AddPrinter2comboBox_printers(token));
    QComboBox *box = panel->form()->comboBox_printers;
    QCOMPARE(box->count(), shown.isNull() ? 0 : 1);
    if (!shown.isNull()) {
        QCOMPARE(box->itemText(0), shown);
        QCOMPARE(box->itemData(0).toString(), token);
    }
}

void tst_RightPrinters::savedSelection()
{
    auto panel = makePanel(QStringLiteral("KOVA D"));
    selectPrinter(*panel, QStringLiteral("REVID_SN7_Lab"));
    panel->form()->comboBox_profile->addItem(QStringLiteral("Stone"));
    panel->savePrinterRegistry();
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("PrinterSetting/PrinterType")).toString(),
             QStringLiteral("KOVA D"));
    QCOMPARE(settings.value(QStringLiteral("PrinterSetting/ProfileName")).toString(),
             QStringLiteral("Stone"));
    QCOMPARE(settings.value(QStringLiteral("PrinterSetting/PrinterSN")).toString(),
             QStringLiteral("SN7"));

    // An entry of two fields names no serial number.
    selectPrinter(*panel, QStringLiteral("REVID_SN7"));
    panel->savePrinterRegistry();
    QCOMPARE(settings.value(QStringLiteral("PrinterSetting/PrinterSN")).toString(), QString());
}

void tst_RightPrinters::profilesOfThePrinter()
{
    auto panel = makePanel(QStringLiteral("KOVA D"));
    selectPrinter(*panel, QStringLiteral("REVID_SN7_Lab"));
    panel->form()->comboBox_company->addItem(QStringLiteral("Trel"));
    QSignalSpy printers(panel.get(), &RightTools::updatePrinterProperty);
    panel->updateProfiles(QStringLiteral("stone"));
    QComboBox *box = panel->form()->comboBox_profile;
    // The hidden profile is not offered; names differ by letter case.
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(0), QStringLiteral("Stone"));
    QCOMPARE(box->itemText(1), QStringLiteral("stone"));
    QCOMPARE(panel->currentProfile().name, QStringLiteral("stone"));
    QCOMPARE(panel->currentProfile().slice.thickness, 0.05);
    QCOMPARE(box->currentText(), QStringLiteral("stone"));

    // A refill keeps the shown profile.
    panel->updateProfiles(QString());
    QCOMPARE(box->currentText(), QStringLiteral("stone"));
    QCOMPARE(panel->currentProfile().name, QStringLiteral("stone"));

    // The hidden one is still there to be made current by name; the box stays on the
    // first entry, which it shows already.
    panel->updateProfiles(QStringLiteral("Stone"));
    panel->updateProfiles(QStringLiteral("Hidden"));
    QCOMPARE(panel->currentProfile().name, QStringLiteral("Hidden"));
    QCOMPARE(box->currentIndex(), 0);

    QVERIFY(!printers.isEmpty());
    const auto record = printers.last().first().value<TrelPrinterProperty>();
    QCOMPARE(record.sn, QStringLiteral("SN7"));
    QCOMPARE(record.alias, QStringLiteral("Lab"));
    QCOMPARE(record.ip, QString());
    QCOMPARE(record.printerType.type, QStringLiteral("KOVA D"));
    QCOMPARE(record.printerType.width, 3890);
}

void tst_RightPrinters::unknownProfileKeepsTheCurrentOne()
{
    auto panel = makePanel(QStringLiteral("KOVA D"));
    selectPrinter(*panel, QStringLiteral("REVID_SN7_Lab"));
    panel->form()->comboBox_company->addItem(QStringLiteral("Trel"));
    panel->updateProfiles(QStringLiteral("stone"));
    panel->form()->pushButton_saveSlice->setEnabled(true);
    panel->form()->pushButton_send_slice->setEnabled(true);
    panel->updateProfiles(QStringLiteral("No Such"));
    QCOMPARE(panel->form()->comboBox_profile->currentText(), QStringLiteral("stone"));
    QCOMPARE(panel->currentProfile().name, QStringLiteral("stone"));
    QCOMPARE(panel->currentProfile().slice.thickness, 0.05);
    QVERIFY(!panel->form()->pushButton_saveSlice->isEnabled());
    QVERIFY(!panel->form()->pushButton_send_slice->isEnabled());
}

void tst_RightPrinters::twoFieldEntryGivesEmptyLists()
{
    auto panel = makePanel(QStringLiteral("KOVA D"));
    selectPrinter(*panel, QStringLiteral("REVID_SN7"));
    panel->form()->comboBox_company->addItem(QStringLiteral("Trel"));
    panel->updateProfiles(QStringLiteral("Stone"));
    QCOMPARE(panel->form()->comboBox_profile->count(), 0);
    panel->updateCompanys(0);
    QCOMPARE(panel->form()->comboBox_company->count(), 0);
}

void tst_RightPrinters::manufacturers()
{
    auto panel = makePanel(QStringLiteral("KOVA D"));
    selectPrinter(*panel, QStringLiteral("REVID_SN7_Lab"));
    QComboBox *box = panel->form()->comboBox_company;
    box->addItem(QStringLiteral("Acme"));
    panel->form()->comboBox_profile->addItem(QStringLiteral("Stone"));
    panel->updateCompanys(0);
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->itemText(0), QStringLiteral("Trel"));
    QCOMPARE(box->itemText(1), QStringLiteral("Acme"));
    QCOMPARE(box->itemText(2), QString());
    QCOMPARE(box->currentText(), QStringLiteral("Acme"));

    // A manufacturer without a name is listed, but brings no remembered name back.
    box->setCurrentIndex(2);
    panel->updateCompanys(0);
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->currentIndex(), 0);
}

TREL_TEST_WIDGETS_MAIN(tst_RightPrinters)
#include "tst_rightprinters.moc"
