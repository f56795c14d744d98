#include "TrelTestFiles.h"
#include "TrelTestMain.h"
#include "network/ui/TrelMachineComboBox.h"
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "scene/Singleton.h"
#include "workflow/RightTools.h"
#include "workflow/RightToolsForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QPushButton>
#include <QSettings>

// The right-hand panel's print target and its own printer and profile rows, on the real
// printer store reading a user file in a private settings folder.
class tst_PrinterSelection : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void currentPrinterSetsTheTransform_data();
    void currentPrinterSetsTheTransform();
    void printerListStartsWithTheBuiltInPrinter();
    void editKeepsTheShownPrinter_data();
    void editKeepsTheShownPrinter();
    void printerFromTheSettings_data();
    void printerFromTheSettings();
    void addPrinterFromDescription_data();
    void addPrinterFromDescription();
    void deletePrinterBySerial();
    void manufacturerListsVisibleProfiles();
    void foldOuts();
    void specialEncoding_data();
    void specialEncoding();

private:
    QComboBox *types() const { return m_panel->form()->comboBox_deviceType; }
    QComboBox *printers() const { return m_panel->form()->comboBox_printers; }
    QStringList printerTexts() const
    {
        QStringList texts;
        for (int i = 0; i < printers()->count(); ++i)
            texts << printers()->itemText(i);
        return texts;
    }
    // The serial numbers of the user file's printers of the type.
    static QStringList storedSerials(const QString &type);

    std::unique_ptr<RightTools> m_panel;
};

void tst_PrinterSelection::init()
{
    const QString folder = TrelPrinterFile::settingsDirectory();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    TrelTest::writeFile(
        TrelPrinterFile::userPrinterFilePath(),
        TrelTest::readAll(TrelTest::dataPath(QStringLiteral("workflow/user_printers.xml"))));
    QSettings().remove(QStringLiteral("PrinterSetting"));
    m_panel = std::make_unique<RightTools>();
    m_panel->init();
    types()->addItems(
        {QStringLiteral("KOVA D"), QStringLiteral("CREST 2 PLUS"), QStringLiteral("KOVA")});
    types()->setCurrentText(QStringLiteral("KOVA D"));
}

void tst_PrinterSelection::cleanup()
{
    m_panel.reset();
}

QStringList tst_PrinterSelection::storedSerials(const QString &type)
{
    QDomDocument doc;
    if (!TrelPrinterFile::readDocument(TrelPrinterFile::userPrinterFilePath(), doc))
        return {};
    QStringList serials;
    for (QDomElement device = doc.documentElement().firstChildElement(QStringLiteral("Device"));
         !device.isNull(); device = device.nextSiblingElement(QStringLiteral("Device"))) {
        if (device.attribute(QStringLiteral("type")) != type)
            continue;
        for (QDomElement printer = device.firstChildElement(QStringLiteral("Printer"));
             !printer.isNull(); printer = printer.nextSiblingElement(QStringLiteral("Printer")))
            serials << printer.attribute(QStringLiteral("sn")) + QLatin1Char('/')
                           + printer.attribute(QStringLiteral("alias"));
    }
    return serials;
}

void tst_PrinterSelection::currentPrinterSetsTheTransform_data()
{
    QTest::addColumn<float>("pixelSize");
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QPointF>("centre");
    QTest::newRow("2560 x 1440 at 50 um") << 50.0f << false << true << QPointF(1280, 720);
    QTest::newRow("rotated") << 50.0f << true << true << QPointF(720, 1280);
    QTest::newRow("pixel size 0") << 0.0f << false << false << QPointF(0, 0);
    QTest::newRow("negative pixel size") << -1.0f << false << false << QPointF(0, 0);
}

void tst_PrinterSelection::currentPrinterSetsTheTransform()
{
    QFETCH(float, pixelSize);
    QFETCH(bool, rotated);
    QFETCH(bool, usable);
    QFETCH(QPointF, centre);
    TrelPrinterProperty printer;
    printer.printerType.type = QStringLiteral("KOVA");
    printer.printerType.width = 2560;
    printer.printerType.height = 1440;
    printer.printerType.pixel_size = pixelSize;
    printer.printerType.rotation = rotated;
    // A usable printer first, so that a bad one must clear what it left.
    TrelPrinterProperty good = printer;
    good.printerType.pixel_size = 50.0f;
    m_panel->onSetCurrentPrinterProperty(good);
    m_panel->onSetCurrentPrinterProperty(printer);
    QCOMPARE(m_panel->currentPrinterProperty().printerType.pixel_size, pixelSize);
    QCOMPARE(m_panel->hasImageTransform(), usable);
    QCOMPARE(m_panel->imageTransform().map(QPointF(0, 0)), centre);
    if (usable && !rotated)
        QCOMPARE(m_panel->imageTransform().map(QPointF(1, 0)), QPointF(1300, 720));
}

void tst_PrinterSelection::printerListStartsWithTheBuiltInPrinter()
{
    m_panel->updatePrinterListUIAndFile(false);
    const QList<TrelPrinterProperty> &listed = m_panel->printers();
    QCOMPARE(listed.size(), 3);
    QCOMPARE(listed.first().sn, QStringLiteral("trel3dkovavirtualprinter"));
    QStringList serials;
    for (const TrelPrinterProperty &printer : listed)
        serials << printer.sn;
    QCOMPARE(serials.removeDuplicates(), 0);
    QVERIFY(serials.contains(QStringLiteral("SN1")) && serials.contains(QStringLiteral("SN2")));
    QCOMPARE(printers()->count(), 3);
    QCOMPARE(printers()->itemData(0).toString(),
             QStringLiteral("REVID_trel3dkovavirtualprinter_Virtual Printer"));
    QCOMPARE(printers()->currentIndex(), 0);
    QVERIFY(printers()->isEnabled());

    // A type without user printers still offers its built-in one; no type offers none.
    types()->setCurrentText(QStringLiteral("CREST 2 PLUS"));
    m_panel->updatePrinterListUIAndFile(false);
    QCOMPARE(m_panel->printers().size(), 1);
    QCOMPARE(printerTexts(), QStringList({QStringLiteral("Virtual Printer")}));
    types()->clear();
    m_panel->updatePrinterListUIAndFile(false);
    QVERIFY(m_panel->printers().isEmpty());
    QCOMPARE(printers()->count(), 0);
}

void tst_PrinterSelection::editKeepsTheShownPrinter_data()
{
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QString>("current");
    QTest::newRow("still listed") << false << "Lab 2";
    QTest::newRow("gone: the first") << true << "Virtual Printer";
}

void tst_PrinterSelection::editKeepsTheShownPrinter()
{
    QFETCH(bool, removed);
    QFETCH(QString, current);
    m_panel->updatePrinterListUIAndFile(false);
    printers()->setCurrentText(QStringLiteral("Lab 2"));
    QCOMPARE(printers()->currentText(), QStringLiteral("Lab 2"));
    if (removed)
        QVERIFY(Singleton<TrelPrinterPropertyManager>::getInstance()->deleteDeviceFromUserProperty(
            QStringLiteral("KOVA D"), QStringLiteral("SN2")));
    m_panel->updatePrinterList(); // the printers dialog's end of an edit
    QCOMPARE(printers()->currentText(), current);
}

void tst_PrinterSelection::printerFromTheSettings_data()
{
    QTest::addColumn<QString>("stored"); // empty: no key
    QTest::addColumn<QString>("current");
    QTest::newRow("serial in another letter case") << "sn2"
                                                   << "Lab 2";
    QTest::newRow("no key: the first") << QString() << "Virtual Printer";
    QTest::newRow("unknown serial: the first") << "XYZ"
                                               << "Virtual Printer";
}

void tst_PrinterSelection::printerFromTheSettings()
{
    QFETCH(QString, stored);
    QFETCH(QString, current);
    if (!stored.isEmpty())
        QSettings().setValue(QStringLiteral("PrinterSetting/PrinterSN"), stored);
    m_panel->updatePrinterListUIAndFile(true);
    QCOMPARE(printers()->currentText(), current);
}

void tst_PrinterSelection::addPrinterFromDescription_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("storedType");
    QTest::addColumn<QString>("stored"); // serial/alias; empty: nothing stored
    QTest::newRow("C2PLUS under CREST 2 PLUS") << "CREST 2 PLUS"
                                               << "C2PLUS_ABC123_Lab"
                                               << "CREST 2 PLUS"
                                               << "ABC123/Lab";
    QTest::newRow("C2PLUS while KOVA D is shown") << "KOVA D"
                                                  << "C2PLUS_ABC123_Lab"
                                                  << "CREST 2 PLUS" << QString();
    QTest::newRow("no alias: eight of the serial") << "KOVA D"
                                                   << "REVID_0123456789"
                                                   << "KOVA D"
                                                   << "0123456789/01234567";
    QTest::newRow("no _") << "KOVA D"
                          << "REVID"
                          << "KOVA D" << QString();
    QTest::newRow("leading _") << "KOVA D"
                               << "_REVID_7_X"
                               << "KOVA D" << QString();
    QTest::newRow("no printer type shown, no type given")
        << QString() << "_7_X" << QString() << QString();
    QTest::newRow("unknown network name") << "NOVA"
                                          << "NOVA_77_X"
                                          << "NOVA" << QString();
}

void tst_PrinterSelection::addPrinterFromDescription()
{
    QFETCH(QString, type);
    QFETCH(QString, description);
    QFETCH(QString, storedType);
    QFETCH(QString, stored);
    if (type.isEmpty()) {
        types()->clear();
    } else {
        if (types()->findText(type) < 0)
            types()->addItem(type);
        types()->setCurrentText(type);
    }
    const QStringList before = storedSerials(storedType);
    m_panel->addPrinterWithPrinterInfo(description, QStringLiteral("192.168.1.20"));
    QStringList after = storedSerials(storedType);
    if (stored.isEmpty()) {
        QCOMPARE(after, before);
        return;
    }
    QCOMPARE(after.size(), before.size() + 1);
    QVERIFY2(after.contains(stored), qPrintable(after.join(QLatin1Char(','))));
    // The list is rebuilt and offers the new printer.
    const QString alias = stored.section(QLatin1Char('/'), 1);
    QVERIFY2(printerTexts().contains(alias), qPrintable(printerTexts().join(QLatin1Char(','))));
}

void tst_PrinterSelection::deletePrinterBySerial()
{
    m_panel->updatePrinterListUIAndFile(false);
    m_panel->deletePrinterBySN(QStringLiteral("NOSUCH"));
    QCOMPARE(storedSerials(QStringLiteral("KOVA D")).size(), 3);
    QCOMPARE(printers()->count(), 3);
    m_panel->deletePrinterBySN(QStringLiteral("SN1"));
    QVERIFY(!storedSerials(QStringLiteral("KOVA D")).contains(QStringLiteral("SN1/Lab 1")));
    QCOMPARE(printers()->count(), 2);
}

void tst_PrinterSelection::manufacturerListsVisibleProfiles()
{
    m_panel->updatePrinterListUIAndFile(false);
    printers()->setCurrentText(QStringLiteral("Lab 1"));
    Company trel;
    trel.name = QStringLiteral("Trel");
    m_panel->setCompanies({trel});
    Profile current;
    current.name = QStringLiteral("Trel Shown");
    m_panel->setProfile(current);
    QComboBox *companies = m_panel->form()->comboBox_company;
    companies->addItem(QStringLiteral("Trel"));
    m_panel->on_comboBox_company_currentTextChanged(QStringLiteral("Trel"));
    QCOMPARE(m_panel->currentCompany().name, QStringLiteral("Trel"));
    QStringList names;
    for (const Profile &profile : m_panel->profiles())
        names << profile.name;
    QCOMPARE(names, QStringList({"Trel Shown", "Trel Hidden"}));
    QComboBox *profiles = m_panel->form()->comboBox_profile;
    QCOMPARE(profiles->count(), 1);
    QCOMPARE(profiles->currentText(), QStringLiteral("Trel Shown"));

    // A name no manufacturer has keeps the one chosen before.
    m_panel->on_comboBox_company_currentTextChanged(QStringLiteral("Nobody"));
    QCOMPARE(m_panel->currentCompany().name, QStringLiteral("Trel"));
}

void tst_PrinterSelection::foldOuts()
{
    m_panel->show();
    m_panel->on_pushButton_profiles_clicked(true);
    QVERIFY(m_panel->form()->widget_profiles->isVisible());
    m_panel->on_pushButton_profiles_clicked(false);
    QVERIFY(!m_panel->form()->widget_profiles->isVisible());
    m_panel->on_pushButton_company_clicked(true);
    QVERIFY(m_panel->form()->widget_profiles->isVisible());
    m_panel->on_pushButton_printers_clicked(true);
    QVERIFY(m_panel->form()->widget_printers->isVisible());
    m_panel->on_pushButton_printers_clicked(false);
    QVERIFY(!m_panel->form()->widget_printers->isVisible());
}

void tst_PrinterSelection::specialEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("Chinese") << QStringLiteral("牙模 病例 123 上颌");
    QTest::newRow("ASCII") << QStringLiteral("case 42_upper.tslr");
}

void tst_PrinterSelection::specialEncoding()
{
    QFETCH(QString, text);
    QVERIFY2(!m_panel->_ToSpecialEncoding(QStringLiteral("a")).isEmpty(),
             "this platform has no gbk codec");
    const QString encoded = m_panel->_ToSpecialEncoding(text);
    for (QChar c : encoded)
        QVERIFY(c.unicode() < 256);
    QCOMPARE(m_panel->_FromSpecialEncoding(encoded), text);
    if (text.at(0).unicode() > 127)
        QCOMPARE(encoded.size(), 2 * 6 + 6); // two bytes per Chinese character
}

TREL_TEST_WIDGETS_MAIN(tst_PrinterSelection)
#include "tst_printerselection.moc"
