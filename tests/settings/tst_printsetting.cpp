// The Settings page: start-up and restore of the print target, the type and
// indication lists, the calls from outside and the discovery thread's end.

#include "TrelSettingsTestSupport.h"

#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"

#include "settings/TrelPrintSettingForm.h"
#include "settings/TrelSettingsTiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

using namespace SettingsTest;

namespace {

// The names come from the page's own tile list, not from the list widget, so a test can hold the
// two against each other. The order is that of m_printerTypeWnds, and std::as_const keeps the
// range loop from detaching a shared Qt container.
QStringList typeTileNames(TrelPrintSetting &page)
{
    QStringList names;
    for (const PrinterTypeInfoWnd *tile : std::as_const(page.m_printerTypeWnds))
        names.append(tile->m_name);
    return names;
}

} // namespace

// Qt Test runs init and cleanup around every test function and around every data row, so a test
// starts on a fresh store with its own scripted dialogs. The pages are built inside the tests,
// because a page takes its state from the settings when it starts.
class tst_PrintSetting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartShowsAndSavesTheFirstChoices();
    void savedTargetIsRestored();
    void savedTypeThatIsNotBuiltInFallsBack();
    void garbageSettingsReadAsEmpty();
    void typeClickRebuildsAndAnnouncesInOrder();
    void typeChangeKeepsTheIndication();
    void indications_data();
    void indications();
    void indicationTooltipsHoldTheFullName();
    void typeWithoutIndications();
    void getModelTypeWithoutIndication();
    void rightClickOnTypeAndIndicationRunsTheClick();
    void announcementsInOrder();
    void syncStoresTheProfileUnderTheCurrentPrinter();
    void destroyingDuringABrowseIsBounded();
    void pageIsDrawn();

private:
    TrelScriptedDialogs *m_dialogs = nullptr;
};

void tst_PrintSetting::initTestCase()
{
    // The factory belongs to the class, not to one page, so it is set once before the first page
    // is built. The fake's own state is reset per test in init.
    TrelPrintSetting::setDiscoveryFactory(&FakeBackend::make);
}

void tst_PrintSetting::init()
{
    // The store is emptied before a test builds its page. Otherwise the page would start from the
    // target that the test before it saved.
    freshStore();
    FakeBackend::reset();
    m_dialogs = new TrelScriptedDialogs;
}

void tst_PrintSetting::cleanup()
{
    delete m_dialogs;
    m_dialogs = nullptr;
}

void tst_PrintSetting::firstStartShowsAndSavesTheFirstChoices()
{
    // InitLater::Yes leaves the start-up to the explicit init() call, so the log is connected in
    // time. Signals sent from within the constructor would be gone before a listener could exist.
    TrelPrintSetting page(nullptr, TrelPrintSetting::InitLater::Yes);
    SignalLog log(&page);
    page.init();

    // This order fixes the row numbers used by the other tests: 0 is CREST 2 PLUS, 1 is KOVA and 2
    // is KOVA D.
    QCOMPARE(typeTileNames(page), (QStringList{QStringLiteral("CREST 2 PLUS"),
                                               QStringLiteral("KOVA"), QStringLiteral("KOVA D")}));
    QCOMPARE(page.form()->listWidget_printer_type->currentRow(), 0);
    QCOMPARE(page.m_PrinterType, QStringLiteral("CREST 2 PLUS"));
    QCOMPARE(page.m_ModelTypeName, QStringLiteral("Scan to Model"));
    QCOMPARE(page.m_WorkFlowType, 0);

    // Nothing is saved yet, so the first announcement carries an empty name and the second the
    // indication that was chosen for it. The size check comes first because at(1) needs two
    // entries.
    const QStringList remembered = log.valuesOf(QStringLiteral("sig_printModelType"));
    QVERIFY(remembered.size() >= 2);
    QCOMPARE(remembered.first(), QString());
    QCOMPARE(remembered.at(1), QStringLiteral("Scan to Model"));
    // The indication is announced at least twice during start-up, but the work flow exactly once.
    // Comparing the whole list catches a second announcement even if it carried the same number.
    QCOMPARE(log.valuesOf(QStringLiteral("sig_workFlowType")), QStringList{QStringLiteral("0")});
    // Without a saved indication the next rebuild starts at the first one again.
    QVERIFY(page.m_registryModelType.isEmpty());

    // QSettings objects of one process that use the same location see each other's writes at once,
    // so the values can be read here without a sync().
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("PrinterSetting/PrinterType")).toString(),
             page.m_PrinterType);
    QCOMPARE(settings.value(QStringLiteral("PrinterSetting/ModelType")).toString(),
             page.m_ModelTypeName);
    QCOMPARE(settings.value(QStringLiteral("PrinterSetting/PrinterSN")).toString(),
             page.m_PrinterSN);
    QCOMPARE(settings.value(QStringLiteral("PrinterSetting/Manufacturer")).toString(),
             page.m_Manufacturer);
    QCOMPARE(settings.value(QStringLiteral("PrinterSetting/ProfileName")).toString(),
             page.m_ProfileName);
    // The comparisons above would also hold if the setting and the field were both empty. These
    // checks rule that out for the serial number, the manufacturer and the profile.
    QVERIFY(!page.m_PrinterSN.isEmpty());
    QVERIFY(!page.m_Manufacturer.isEmpty());
    QVERIFY(!page.m_ProfileName.isEmpty());
    QCOMPARE(page.mCurrentProfile.name, page.m_ProfileName);

    // The application's printer type is the page's, not the default one.
    QCOMPARE(TrelPrinterTypeMgr::getInstance()->getPrinterType(), page.m_PrinterType);
}

void tst_PrintSetting::savedTargetIsRestored()
{
    {
        // The inner block destroys the first page before the second one is built, so the second
        // can take the target from nothing but what was saved.
        TrelPrintSetting page;
        clickRow(page.form()->listWidget_printer_type, 2); // KOVA D
        QListWidget *indications = page.form()->listWidget_model_type;
        // The row is looked up by tooltip because the tile's label may be shortened, while the
        // tooltip holds the full name.
        clickRow(indications, rowOfTooltip(indications, QStringLiteral("Splint")));
        QCOMPARE(page.m_PrinterType, QStringLiteral("KOVA D"));
        QCOMPARE(page.m_ModelTypeName, QStringLiteral("Splint"));
    }
    TrelPrintSetting page;
    QCOMPARE(page.m_PrinterType, QStringLiteral("KOVA D"));
    QCOMPARE(page.form()->listWidget_printer_type->currentRow(), 2);
    QCOMPARE(page.m_ModelTypeName, QStringLiteral("Splint"));
    // 7 is the work flow of Splint, as in the table of indications_data. The number is not among
    // the settings checked at first start; it has to follow from the restored name.
    QCOMPARE(page.m_WorkFlowType, 7);
    QCOMPARE(page.m_registryModelType, QStringLiteral("Splint"));
    QCOMPARE(TrelPrinterTypeMgr::getInstance()->getPrinterType(), QStringLiteral("KOVA D"));
}

void tst_PrintSetting::savedTypeThatIsNotBuiltInFallsBack()
{
    QSettings().setValue(QStringLiteral("PrinterSetting/PrinterType"), QStringLiteral("KOVA H"));
    TrelPrintSetting page;
    QCOMPARE(page.form()->listWidget_printer_type->currentRow(), 0);
    QCOMPARE(page.m_PrinterType, QStringLiteral("CREST 2 PLUS"));
    QCOMPARE(TrelPrinterTypeMgr::getInstance()->getPrinterType(), QStringLiteral("CREST 2 PLUS"));
    // The replacement is written back as well, so the unknown name is gone from the settings and
    // the next start finds a type that exists.
    QCOMPARE(QSettings().value(QStringLiteral("PrinterSetting/PrinterType")).toString(),
             QStringLiteral("CREST 2 PLUS"));
}

void tst_PrintSetting::garbageSettingsReadAsEmpty()
{
    QSettings settings;
    // QVariant has no string form for a list of two entries, so toString() on this key gives an
    // empty string. The other two keys hold proper strings that match no indication and no
    // profile.
    settings.setValue(QStringLiteral("PrinterSetting/PrinterType"), QVariantList{1, 2});
    settings.setValue(QStringLiteral("PrinterSetting/ModelType"),
                      QStringLiteral("No Such Indication"));
    settings.setValue(QStringLiteral("PrinterSetting/ProfileName"), QStringLiteral("gone"));
    settings.sync();
    TrelPrintSetting page;
    QCOMPARE(page.m_PrinterType, QStringLiteral("CREST 2 PLUS"));
    QCOMPARE(page.m_ModelTypeName, QStringLiteral("Scan to Model"));
    QVERIFY(!page.mCurrentProfile.name.isEmpty());
    // The unknown profile name ends at the first profile of the page's list. The check before it
    // makes sure that the two names are not equal merely by being empty.
    QCOMPARE(page.mCurrentProfile.name, page.mCurrentProfiles.first().name);
}

void tst_PrintSetting::typeClickRebuildsAndAnnouncesInOrder()
{
    TrelPrintSetting page;
    SignalLog log(&page);
    // Row 0 is current already, so the current row does not change here. The rebuild has to come
    // from the click itself.
    clickRow(page.form()->listWidget_printer_type, 0); // the current type
    const QStringList &n = log.names;
    QVERIFY(!n.isEmpty());
    // The printer list's announcement, then the manufacturer and profile rebuilds,
    // then the click's own tail.
    QCOMPARE(n.first(), QStringLiteral("sig_currentPrinterList"));
    QVERIFY(n.contains(QStringLiteral("sig_profileState")));
    // The last three names are the tail: in a log of ten entries, those at 7, 8 and 9. What comes
    // before may vary in length without breaking the test.
    QCOMPARE(n.mid(n.size() - 3),
             (QStringList{QStringLiteral("sig_printModelType"), QStringLiteral("sig_pinterChange"),
                          QStringLiteral("sig_upDatePrinterSettingInfo")}));
    // sig_printModelType may also be sent earlier, during the rebuilds. Comparing the first
    // profile state with the last indication announcement therefore pins the order of the click's
    // own tail.
    QVERIFY(n.indexOf(QStringLiteral("sig_profileState"))
            < n.lastIndexOf(QStringLiteral("sig_printModelType")));
    QCOMPARE(TrelPrinterTypeMgr::getInstance()->getPrinterType(), QStringLiteral("CREST 2 PLUS"));
}

void tst_PrintSetting::typeChangeKeepsTheIndication()
{
    TrelPrintSetting page;
    QListWidget *indications = page.form()->listWidget_model_type;
    const int row = rowOfTooltip(indications, QStringLiteral("Restorative Model"));
    clickRow(indications, row);
    clickRow(page.form()->listWidget_printer_type, 1); // KOVA
    QCOMPARE(page.m_PrinterType, QStringLiteral("KOVA"));
    QCOMPARE(page.m_ModelTypeName, QStringLiteral("Restorative Model"));
    // The row was looked up under the first type, so this also expects KOVA to list the indication
    // in the same place, among the same number of entries.
    QCOMPARE(indications->currentRow(), row);
    QCOMPARE(indications->count(), 15);
    QCOMPARE(TrelPrinterTypeMgr::getInstance()->getPrinterType(), QStringLiteral("KOVA"));
}

// workFlow is the number sent with sig_workFlowType, mini the value sent with sig_miniPlatForm.
// The work flow is not simply the row: Splint is row 7 with number 7, but Other is row 14 with
// number 20.
void tst_PrintSetting::indications_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("workFlow");
    QTest::addColumn<int>("mini");
    QTest::newRow("scan to model") << "Scan to Model" << 0 << 0;
    QTest::newRow("splint") << "Splint" << 7 << 0;
    QTest::newRow("other") << "Other" << 20 << 0;
    QTest::newRow("temporary C&B") << "Temporary C&B" << 11 << 1;
    QTest::newRow("permanent C&B") << "Permanent C&B" << 12 << 1;
    QTest::newRow("denture base") << "Denture Base" << 13 << 0;
}

void tst_PrintSetting::indications()
{
    QFETCH(QString, name);
    QFETCH(int, workFlow);
    QFETCH(int, mini);
    TrelPrintSetting page;
    SignalLog log(&page);
    QListWidget *list = page.form()->listWidget_model_type;
    const int row = rowOfTooltip(list, name);
    // rowOfTooltip gives a negative row when no item has the tooltip, so a missing indication
    // stops the test here and not at the click.
    QVERIFY(row >= 0);
    // On a fresh store Scan to Model is current already, so that data row clicks the current tile
    // and still expects its announcements.
    clickRow(list, row);
    QCOMPARE(page.m_ModelTypeName, name);
    QCOMPARE(page.m_ModelTypeIndex, row);
    QCOMPARE(page.getModelType(), workFlow);
    // The log keeps values as text, hence the conversion. The list with one entry also demands
    // that one click announces the work flow once.
    QCOMPARE(log.valuesOf(QStringLiteral("sig_workFlowType")),
             QStringList{QString::number(workFlow)});
    QCOMPARE(log.valuesOf(QStringLiteral("sig_miniPlatForm")), QStringList{QString::number(mini)});
    QCOMPARE(log.names.last(), QStringLiteral("sig_miniPlatForm"));
    QCOMPARE(QSettings().value(QStringLiteral("PrinterSetting/ModelType")).toString(), name);
}

void tst_PrintSetting::indicationTooltipsHoldTheFullName()
{
    TrelPrintSetting page;
    QListWidget *list = page.form()->listWidget_model_type;
    QCOMPARE(list->count(), 15);
    const QStringList expected{"Scan to Model",
                               "Orthodontic Model",
                               "Restorative Model",
                               "Diagnostic Model",
                               "Direct Aligner",
                               "Indirect Bonding Tray",
                               "Surgical Guide",
                               "Splint",
                               "Dental Casting",
                               "Gingiva Mask",
                               "Custom Tray",
                               "Temporary C&B",
                               "Permanent C&B",
                               "Denture Base",
                               "Other"};
    for (int i = 0; i < list->count(); ++i)
        QCOMPARE(list->item(i)->toolTip(), expected.at(i));
    // Item 5 is Indirect Bonding Tray with 21 characters. Its label shows the first 15, "Indirect
    // Bondin", and three dots. The cast gives null for a missing or different widget, so it is
    // checked before use.
    auto *tile = qobject_cast<ModelTypeWnd *>(list->itemWidget(list->item(5)));
    QVERIFY(tile);
    QCOMPARE(tile->name->text(), QStringLiteral("Indirect Bondin..."));
    for (int i = 0; i < page.form()->listWidget_printer_type->count(); ++i)
        QCOMPARE(page.form()->listWidget_printer_type->item(i)->toolTip(),
                 typeTileNames(page).at(i));
}

void tst_PrintSetting::typeWithoutIndications()
{
    TrelPrintSetting page;
    SignalLog log(&page);
    // No tile bears this name, so a click cannot select it. The field is set directly and the
    // rebuild called by hand.
    page.m_PrinterType = QStringLiteral("NO SUCH TYPE");
    page.updateModelTypeInit();
    QCOMPARE(page.form()->listWidget_model_type->count(), 0);
    QVERIFY(page.m_ModelTypeName.isEmpty());
    // 100 is the work flow number for no indication. It is announced like any other, so a receiver
    // does not keep the number of the indication shown before.
    QCOMPARE(page.m_WorkFlowType, 100);
    QCOMPARE(log.valuesOf(QStringLiteral("sig_workFlowType")), QStringList{QStringLiteral("100")});
    QCOMPARE(log.valuesOf(QStringLiteral("sig_miniPlatForm")), QStringList{QStringLiteral("0")});
}

void tst_PrintSetting::getModelTypeWithoutIndication()
{
    TrelPrintSetting page;
    page.m_ModelTypeName.clear();
    // getModelType is more than a getter: without an indication it also writes 100 to
    // m_WorkFlowType. The 5 is an out-of-date number which must not survive the call.
    page.m_WorkFlowType = 5;
    QCOMPARE(page.getModelType(), 100);
    QCOMPARE(page.m_WorkFlowType, 100);
}

void tst_PrintSetting::rightClickOnTypeAndIndicationRunsTheClick()
{
    TrelPrintSetting page;
    // The page is shown first because the slots are given positions taken from visualItemRect, and
    // those need a list that has been laid out.
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    SignalLog log(&page);
    QListWidget *types = page.form()->listWidget_printer_type;
    // The row is made current before the slot is called, as a press on the tile would do. The slot
    // then gets the middle of that tile.
    types->setCurrentRow(2);
    page.onPrinterTypeRightClicked(types->visualItemRect(types->item(2)).center());
    QCOMPARE(page.m_PrinterType, QStringLiteral("KOVA D"));
    QCOMPARE(log.names.last(), QStringLiteral("sig_upDatePrinterSettingInfo"));

    log.clear();
    QListWidget *indications = page.form()->listWidget_model_type;
    indications->setCurrentRow(7);
    page.onModelTypeRightClicked(indications->visualItemRect(indications->item(7)).center());
    QCOMPARE(page.m_ModelTypeName, QStringLiteral("Splint"));
    QCOMPARE(log.valuesOf(QStringLiteral("sig_workFlowType")), QStringList{QStringLiteral("7")});

    // Where no tile lies nothing happens.
    log.clear();
    // Two pixels inside the lower right corner of the list no tile is expected, so the slot has to
    // return without sending a signal.
    page.onModelTypeRightClicked(QPoint(indications->width() - 2, indications->height() - 2));
    QVERIFY(log.names.isEmpty());
    // An open context menu would be the active popup, so null shows that none of the right clicks
    // left one behind.
    QVERIFY(QApplication::activePopupWidget() == nullptr);
}

void tst_PrintSetting::announcementsInOrder()
{
    TrelPrintSetting page;
    SignalLog log(&page);
    page.setDefultPrinters();
    QCOMPARE(log.names, (QStringList{QStringLiteral("sig_currentPrinterList"),
                                     QStringLiteral("sig_pinterChange"),
                                     QStringLiteral("sig_upDatePrinterSettingInfo"),
                                     QStringLiteral("sig_proFileChange")}));
    // names and values run in parallel, so values.at(1) belongs to sig_pinterChange and
    // values.at(3) to sig_proFileChange.
    QCOMPARE(log.values.at(1), page.m_PrinterSN);
    QCOMPARE(log.values.at(3), page.mCurrentProfile.name);

    log.clear();
    page.updateExportRazoParamData();
    QCOMPARE(
        log.names,
        (QStringList{QStringLiteral("updatePrinterProperty"), QStringLiteral("updateProfile"),
                     QStringLiteral("updateModelTypeName"), QStringLiteral("updateManufacturer")}));
    QCOMPARE(log.values.at(1), page.mCurrentProfile.name);
    QCOMPARE(log.values.at(2), page.m_ModelTypeName);
    QCOMPARE(log.values.at(3), page.m_Manufacturer);

    log.clear();
    page.upDatePrinterSettingInfo();
    QCOMPARE(log.names, QStringList{QStringLiteral("sig_upDatePrinterSettingInfo")});
}

void tst_PrintSetting::syncStoresTheProfileUnderTheCurrentPrinter()
{
    TrelPrintSetting page;
    const QString manufacturer = page.m_Manufacturer;
    // The profile is a copy, so the changes below do not touch the page's current profile. The
    // page can get the new name and thickness only through syncPrinterInfo.
    Profile profile = page.mCurrentProfile;
    profile.name = QStringLiteral("From the project");
    profile.slice.thickness = 0.075;
    SignalLog log(&page);
    page.syncPrinterInfo(QStringLiteral("KOVA"), QStringLiteral("another-serial"),
                         QStringLiteral("Orthodontic Model"), manufacturer, profile);
    QCOMPARE(page.m_PrinterType, QStringLiteral("KOVA"));
    QCOMPARE(page.m_ModelTypeName, QStringLiteral("Orthodontic Model"));
    QCOMPARE(page.m_Manufacturer, manufacturer);
    QCOMPARE(page.m_ProfileName, QStringLiteral("From the project"));
    QCOMPARE(page.mCurrentProfile.slice.thickness, 0.075);
    Profile stored;
    QVERIFY(store()->containsProfileInUserMemory(QStringLiteral("KOVA"), page.m_PrinterSN,
                                                 QStringLiteral("From the project"), stored));
    // The serial number that came with the call is not taken over. The page keeps a number of its
    // own for KOVA, and the lookup above finds the profile under that one.
    QVERIFY(page.m_PrinterSN != QStringLiteral("another-serial"));
    QCOMPARE(TrelPrinterTypeMgr::getInstance()->getPrinterType(), QStringLiteral("KOVA"));
}

void tst_PrintSetting::destroyingDuringABrowseIsBounded()
{
    // The semaphore starts with no permits and this test releases none, so a browse that waits on
    // it cannot end that way. It is declared ahead of the page and outlives it.
    QSemaphore hold;
    FakeBackend::hold = &hold;
    auto *page = new TrelPrintSetting;
    emit page->startSearchDNS();
    // Waiting for the fake to report its entry makes sure that the browse is under way. Without it
    // the page could be deleted before the thread had begun, and the test would prove nothing.
    QVERIFY(FakeBackend::entered.tryAcquire(1, 5000));
    QElapsedTimer timer;
    timer.start();
    // The browse is stopped: the page goes with its thread, within a fraction of a second.
    delete page;
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    // hold is a static pointer to a local semaphore, so it is cleared before the function returns
    // and the semaphore goes.
    FakeBackend::hold = nullptr;
}

void tst_PrintSetting::pageIsDrawn()
{
    TrelPrintSetting page;
    page.resize(1030, 900);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QImage image = page.grab().toImage();
    QVERIFY(!isBlank(image));
    // With TREL_SETTINGS_SHOT set to a file path, the picture is also written there for a look by
    // eye. QImage takes the format from the file's suffix.
    if (qEnvironmentVariableIsSet("TREL_SETTINGS_SHOT"))
        image.save(qEnvironmentVariable("TREL_SETTINGS_SHOT"));
}

TREL_TEST_WIDGETS_MAIN(tst_PrintSetting)
#include "tst_printsetting.moc"
