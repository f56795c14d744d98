// "Manufacturer Settings": listing, New, the rename and its refusals, Delete
// and its refusal, Import of manufacturer files, Close, the form's look, and
// the Settings page as an owner.

#include "TrelProfileTestFiles.h"
#include "TrelSettingsTestSupport.h"

#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"

#include "settings/TrelCompanyEditForm.h"
#include "settings/TrelPrintSetting.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace SettingsTest;
using namespace ProfileFiles;

namespace {

// The test printer with the given manufacturers (one plain profile each) and
// a second printer of the type whose only manufacturer is "Far Lab".
QByteArray makersFile(const QStringList &makers)
{
    // Names go into the XML unescaped, so they must hold no quotes, ampersands or angle brackets.
    // Each profile is named after its maker: "Trel" gets "Trel stone".
    QString companies;
    for (const QString &name : makers)
        companies += QStringLiteral("<Company name=\"%1\" ModelType=\"Scan to Model\">"
                                    "<Profiles>%2</Profiles></Company>\n")
                         .arg(name, profileXml(name + QStringLiteral(" stone")));
    // The three-argument arg() replaces its markers in one pass, so a percent sign and digit
    // inside companies would not be taken for a marker.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<Devices sign=\"1\" version=\"9\">\n"
                          "<Device type=\"%1\" width=\"3840\" height=\"2400\" z=\"180\" "
                          "pixel_size=\"50.000\" rotation=\"false\">\n"
                          "<Printer ip=\"10.0.0.2\" sn=\"%2\" alias=\"Lab A\">\n%3</Printer>\n"
                          "<Printer ip=\"10.0.0.3\" sn=\"sn-far\" alias=\"Lab B\">\n"
                          "<Company name=\"Far Lab\" ModelType=\"Scan to Model\"/></Printer>\n"
                          "</Device>\n</Devices>\n")
        .arg(kType, kSn, companies)
        .toUtf8();
}

// The file is written before the reset so that the new store finds it. An editor may already be
// open: deleteDownToOne calls this a second time with its form still alive.
void installMakers(const QStringList &makers)
{
    QSettings().clear();
    writeFile(userFile(), makersFile(makers));
    Singleton<TrelPrinterPropertyManager>::resetForTest();
    Singleton<TrelPrinterTypeMgr>::resetForTest();
    Singleton<TrelPrinterPropertyManager>::getInstance();
}

// The manufacturers of the test printer as the file holds them.
QStringList storedMakers(const QString &sn = kSn)
{
    // Reads the file again, so the answer is what was saved and not what the store still had in
    // memory. The store's memory is refreshed as a side effect, which matters between two steps of
    // a test.
    store()->ReadUserPrinters();
    QStringList names;
    for (const Company &c : store()->getPrinterPropertyFromUserMemory(kType, sn).companies)
        names << c.name;
    return names;
}

void clickMaker(QListWidget *list, const QString &name)
{
    // Does nothing when no row matches, so a wrong name shows up in the checks that follow.
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == name)
            clickRow(list, i);
    }
}

const char *const kInvalidMaker = "The Manufacturer name is not valid.";

} // namespace

class tst_CompanyEditForm : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each test function, and around each row of
    // rename, so no row sees another's file or editor.
    void init();
    void cleanup();

    void formAndLook();
    void listingSelectsTheOpenersManufacturer();
    void newTwice();
    void rename_data();
    void rename();
    void aTrimmedRenameIsTheStoredName();
    void deleteDownToOne();
    void nothingToDeleteBeforeAClick();
    void import();
    void closeHides();
    void ownedByTheSettingsPage();

private:
    // Takes the place of message boxes and file dialogs: messages and openDialogs record what was
    // shown, and openFileNames queues the answers to come.
    std::unique_ptr<TrelScriptedDialogs> m_dialogs;
    std::unique_ptr<TrelCompanyEditForm> m_editor;

    // The form is made on first use and then reused, so a reference from an earlier call stays
    // valid within one test.
    TrelCompanyEditForm &open(const QString &company);
};

void tst_CompanyEditForm::init()
{
    freshStore();
    m_dialogs = std::make_unique<TrelScriptedDialogs>();
}

void tst_CompanyEditForm::cleanup()
{
    // The editor goes first, while the scripted dialogs are still in place for it.
    m_editor.reset();
    m_dialogs.reset();
}

TrelCompanyEditForm &tst_CompanyEditForm::open(const QString &company)
{
    if (!m_editor)
        m_editor = std::make_unique<TrelCompanyEditForm>();
    // updateContents works from these three fields, so they are set before it runs. Type and
    // serial number pick the printer, and the company picks the row to select. The form is not
    // shown.
    m_editor->m_printerType = kType;
    m_editor->m_sn = kSn;
    m_editor->m_company = company;
    m_editor->updateContents();
    return *m_editor;
}

void tst_CompanyEditForm::formAndLook()
{
    installMakers({QStringLiteral("Trel"), QStringLiteral("Voco")});
    TrelCompanyEditForm &e = open(QStringLiteral("Trel"));
    Ui_TrelCompanyEditForm *f = e.form();
    QCOMPARE(e.size(), QSize(315, 633));
    QCOMPARE(e.windowTitle(), QStringLiteral("Profile Settings"));
    QVERIFY(e.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(e.windowModality(), Qt::ApplicationModal);
    QCOMPARE(f->CompanySettings->text(), QStringLiteral("Manufacturer Settings"));
    QCOMPARE(f->listWidget_companys->geometry(), QRect(10, 60, 321, 521));
    QCOMPARE(f->listWidget_companys->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(f->btn_close->geometry(), QRect(290, 20, 16, 16));
    QCOMPARE(f->btn_new->geometry(), QRect(20, 590, 75, 32));
    QCOMPARE(f->btn_remove->text(), QStringLiteral("Delete"));
    QCOMPARE(f->btn_import->geometry(), QRect(220, 590, 75, 32));
    // The list runs right to left, where plain AlignLeft would be mirrored to the right edge;
    // AlignAbsolute keeps the text at the left.
    QCOMPARE(f->listWidget_companys->item(0)->textAlignment(),
             int(Qt::AlignLeft | Qt::AlignAbsolute));
    QVERIFY(f->listWidget_companys->item(0)->flags() & Qt::ItemIsEditable);
    e.show();
    // Waits until the window is on screen; the next check then fails a form that painted one flat
    // colour.
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    QVERIFY(!isBlank(e.grab().toImage()));
    e.hide();
}

void tst_CompanyEditForm::listingSelectsTheOpenersManufacturer()
{
    installMakers({QStringLiteral("Trel"), QStringLiteral("Voco"), QStringLiteral("Detax")});
    // The editor is made here and not by open, because updateContents already emits
    // editCompanyFinished and the spy must be listening by then.
    m_editor = std::make_unique<TrelCompanyEditForm>();
    QSignalSpy finished(m_editor.get(), &TrelCompanyEditForm::editCompanyFinished);
    TrelCompanyEditForm &e = open(QStringLiteral("Voco"));
    QListWidget *list = e.form()->listWidget_companys;
    QCOMPARE(itemTexts(list), QStringList({"Trel", "Voco", "Detax"}));
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(finished.size(), 1);
    // The signal carries the row: "Voco" is second, so 1.
    QCOMPARE(finished.first().first().toInt(), 1);
    clickRow(list, 2);
    QCOMPARE(finished.last().first().toInt(), 2);

    // A printer type without user printers lists nothing.
    m_editor->m_printerType = QStringLiteral("NOT BUILT IN");
    m_editor->updateContents();
    QCOMPARE(list->count(), 0);
}

void tst_CompanyEditForm::newTwice()
{
    installMakers({QStringLiteral("Trel")});
    TrelCompanyEditForm &e = open(QStringLiteral("Trel"));
    QListWidget *list = e.form()->listWidget_companys;
    QSignalSpy finished(&e, &TrelCompanyEditForm::editCompanyFinished);
    QTest::mouseClick(e.form()->btn_new, Qt::LeftButton);
    QTest::mouseClick(e.form()->btn_new, Qt::LeftButton);
    // The second click finds the plain name taken and adds a suffix.
    QCOMPARE(storedMakers(), QStringList({"Trel", "New Manufacturer", "New Manufacturer_1"}));
    QCOMPARE(itemTexts(list), storedMakers());
    QCOMPARE(list->currentItem()->text(), QStringLiteral("New Manufacturer_1"));
    // One emission for each click; the spy was attached after open, so the one from listing is not
    // counted.
    QCOMPARE(finished.size(), 2);
    QCOMPARE(finished.last().first().toInt(), 2);
    const QList<Company> companies
        = store()->getPrinterPropertyFromUserMemory(kType, kSn).companies;
    // A new manufacturer starts with 15 model types in one comma-separated string.
    QCOMPARE(companies.last().modelType.split(QLatin1Char(',')).size(), 15);
    // The delete target stays the clicked manufacturer.
    QTest::mousePress(e.form()->btn_remove, Qt::LeftButton);
    QTest::mouseRelease(e.form()->btn_remove, Qt::LeftButton);
    // "Trel" is gone although "New Manufacturer_1" was the current row: adding an entry selects it
    // but does not make it the one Delete acts on.
    QCOMPARE(storedMakers(), QStringList({"New Manufacturer", "New Manufacturer_1"}));
}

void tst_CompanyEditForm::rename_data()
{
    QTest::addColumn<QString>("typed");
    // Empty when nothing may be stored, which covers refused names and a name unchanged after
    // trimming; the warned column tells the two apart.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("warned");
    QTest::newRow("unchanged with blanks") << QStringLiteral("  Voco ") << QString() << false;
    QTest::newRow("empty") << QStringLiteral("   ") << QString() << true;
    QTest::newRow("another manufacturer") << QStringLiteral("Trel") << QString() << true;
    QTest::newRow("led by a digit") << QStringLiteral("2nd") << QString() << true;
    // The superscript two and the roman twelve below are numbers in Unicode but not decimal
    // digits, so a check for decimal digits alone would let them through.
    QTest::newRow("led by a superscript") << QStringLiteral("²x") << QString() << true;
    QTest::newRow("led by a roman numeral") << QStringLiteral("Ⅻ lab") << QString() << true;
    QTest::newRow("digit second") << QStringLiteral("a2") << QStringLiteral("a2") << false;
    // Names have to be unique within one printer, not across printers.
    QTest::newRow("only another printer has it")
        << QStringLiteral("Far Lab") << QStringLiteral("Far Lab") << false;
    // Characters the printer file cannot hold, or no name should.
    QTest::newRow("U+0001") << QStringLiteral("Lab") + QChar(0x1) << QString() << true;
    // XML 1.0 excludes U+0001 and U+FFFF even as character references, so a file holding them
    // would not be well formed.
    QTest::newRow("U+FFFF") << QStringLiteral("Lab") + QChar(0xFFFF) << QString() << true;
    // 0xD801 is the first half of a surrogate pair; without its second half it is no character and
    // has no valid UTF-8 form.
    QTest::newRow("lone surrogate") << QStringLiteral("Lab") + QChar(0xD801) << QString() << true;
    // Dots and a slash are ordinary characters in a name, which is stored as typed.
    QTest::newRow("../x") << QStringLiteral("../x") << QStringLiteral("../x") << false;
}

void tst_CompanyEditForm::rename()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, warned);
    installMakers({QStringLiteral("Trel"), QStringLiteral("Voco")});
    TrelCompanyEditForm &e = open(QStringLiteral("Voco"));
    QListWidget *list = e.form()->listWidget_companys;
    // Kept as bytes, so even a rewrite with the same manufacturers in another layout would be
    // noticed.
    const QByteArray before = userFileBytes();
    QSignalSpy finished(&e, &TrelCompanyEditForm::editCompanyFinished);
    // Plays an edit in the list: the double click announces it, setText stands for the typing and
    // editFinishSlot for the end of the edit. "Voco" is row 1.
    emit list->itemDoubleClicked(list->item(1));
    list->item(1)->setText(typed);
    e.editFinishSlot();

    QCOMPARE(m_dialogs->messages.size(), warned ? 1 : 0);
    if (warned)
        QCOMPARE(m_dialogs->messages.first().text, QLatin1String(kInvalidMaker));
    if (stored.isEmpty()) {
        // With nothing to store, the typed text must be taken back from the row.
        QCOMPARE(list->item(1)->text(), QStringLiteral("Voco"));
        QCOMPARE(userFileBytes(), before);
        QCOMPARE(finished.size(), 0);
    } else {
        QCOMPARE(storedMakers(), QStringList({"Trel", stored}));
        QCOMPARE(itemTexts(list), storedMakers());
        // The form's own company follows the rename; the old name would point later steps at a
        // manufacturer that is gone.
        QCOMPARE(e.m_company, stored);
        QCOMPARE(finished.size(), 1);
        // The second printer of the same type keeps its entry, also in the row that types its very
        // name.
        QCOMPARE(storedMakers(QStringLiteral("sn-far")), QStringList({"Far Lab"}));
    }
}

void tst_CompanyEditForm::aTrimmedRenameIsTheStoredName()
{
    installMakers({QStringLiteral("Trel"), QStringLiteral("Voco")});
    TrelCompanyEditForm &e = open(QStringLiteral("Trel"));
    QListWidget *list = e.form()->listWidget_companys;
    emit list->itemDoubleClicked(list->item(1));
    list->item(1)->setText(QStringLiteral(" Acme "));
    e.editFinishSlot();
    QCOMPARE(storedMakers(), QStringList({"Trel", "Acme"}));
    // The blanks are dropped in the row as in the file; a row that kept them would not match the
    // stored name.
    QCOMPARE(list->item(1)->text(), QStringLiteral("Acme"));

    // An edit opened by the edit key (no double click) renames as well.
    list->setCurrentRow(1);
    list->item(1)->setText(QStringLiteral("Acme Two"));
    e.editFinishSlot();
    QCOMPARE(storedMakers(), QStringList({"Trel", "Acme Two"}));

    // Deleting the entry now shows that the form works with the new name and not with the one it
    // was listed under.
    clickMaker(list, QStringLiteral("Acme Two"));
    QTest::mousePress(e.form()->btn_remove, Qt::LeftButton);
    QTest::mouseRelease(e.form()->btn_remove, Qt::LeftButton);
    QCOMPARE(storedMakers(), QStringList({"Trel"}));
    QCOMPARE(itemTexts(list), QStringList({"Trel"}));
    QVERIFY(m_dialogs->messages.isEmpty());
}

void tst_CompanyEditForm::deleteDownToOne()
{
    installMakers({QStringLiteral("Trel"), QStringLiteral("Voco")});
    TrelCompanyEditForm &e = open(QStringLiteral("Trel"));
    QListWidget *list = e.form()->listWidget_companys;
    QSignalSpy finished(&e, &TrelCompanyEditForm::editCompanyFinished);
    // A press deletes, without a question.
    QTest::mousePress(e.form()->btn_remove, Qt::LeftButton);
    // Checked between press and release: the entry is gone before the button comes up.
    QCOMPARE(storedMakers(), QStringList({"Voco"}));
    QTest::mouseRelease(e.form()->btn_remove, Qt::LeftButton);
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(itemTexts(list), QStringList({"Voco"}));
    QCOMPARE(list->currentRow(), 0);
    // One press and release accounts for both emissions.
    QCOMPARE(finished.size(), 2);
    QTest::mouseClick(e.form()->btn_remove, Qt::LeftButton);
    // The last manufacturer stays, and a message takes the place of the delete.
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().text,
             QStringLiteral(
                 "The Manufacturer cannot be deleted. At least one Manufacturer is required."));
    QCOMPARE(storedMakers(), QStringList({"Voco"}));

    // A manufacturer the file no longer holds: the store's refusal is shown and
    // the list keeps what the file holds.
    installMakers({QStringLiteral("Trel"), QStringLiteral("Voco")});
    open(QStringLiteral("Trel"));
    // The file changes without a reset of the store, so the form still lists "Trel", which the
    // file has lost.
    writeFile(userFile(), makersFile({QStringLiteral("Voco"), QStringLiteral("Detax")}));
    QTest::mouseClick(e.form()->btn_remove, Qt::LeftButton);
    QCOMPARE(m_dialogs->messages.size(), 2);
    QCOMPARE(m_dialogs->messages.last().title, QStringLiteral("Warning"));
    // The failed delete does not bring in the new file: "Trel" is still shown and "Detax" is not.
    QCOMPARE(itemTexts(list), QStringList({"Trel", "Voco"}));
}

void tst_CompanyEditForm::nothingToDeleteBeforeAClick()
{
    installMakers({QStringLiteral("Trel"), QStringLiteral("Voco")});
    // No row matches this company, so none is selected and Delete has no target.
    TrelCompanyEditForm &e = open(QStringLiteral("Elsewhere"));
    QListWidget *list = e.form()->listWidget_companys;
    QVERIFY(list->selectedItems().isEmpty());
    const QByteArray before = userFileBytes();
    QTest::mouseClick(e.form()->btn_remove, Qt::LeftButton);
    QCOMPARE(userFileBytes(), before);
    QVERIFY(m_dialogs->messages.isEmpty());
    clickRow(list, 1);
    QTest::mouseClick(e.form()->btn_remove, Qt::LeftButton);
    QCOMPARE(storedMakers(), QStringList({"Trel"}));
}

void tst_CompanyEditForm::import()
{
    installMakers({QStringLiteral("Trel")});
    QTemporaryDir dir;
    const QString profiles = dir.filePath(QStringLiteral("profiles.tcfg"));
    const QString present = dir.filePath(QStringLiteral("trel.mcfg"));
    const QString fresh = dir.filePath(QStringLiteral("fresh.mcfg"));
    Profile profile;
    profile.name = QStringLiteral("Fresh stone");
    profile.material = QStringLiteral("Fresh");
    profile.modelType = kIndication;
    profile.slice.thickness = 0.05;
    profile.slice.exposure = 2000;
    profile.slice.led_power = 80;
    profile.slice.offset_x = profile.slice.offset_y = profile.slice.offset_z = 1;
    SupportsParameter supports;
    // The exports build three inputs: a file with profiles but no manufacturer, one whose
    // manufacturer the printer already has, and one with a new name.
    QVERIFY(store()->exportProfile(profiles, {profile}, supports));
    QVERIFY(store()->exportManufacturer(present, QStringLiteral("Trel"), kIndication, {profile}));
    QVERIFY(store()->exportManufacturer(fresh, QStringLiteral("Fresh"), kIndication, {profile}));

    TrelCompanyEditForm &e = open(QStringLiteral("Trel"));
    QListWidget *list = e.form()->listWidget_companys;
    QSignalSpy finished(&e, &TrelCompanyEditForm::editCompanyFinished);

    // Cancelled: nothing asked of the store.
    QTest::mouseClick(e.form()->btn_import, Qt::LeftButton);
    // With no name queued, the scripted dialog answers as if it had been cancelled.
    QCOMPARE(m_dialogs->openDialogs.size(), 1);
    QCOMPARE(m_dialogs->openDialogs.first().caption, QStringLiteral("Open"));
    QCOMPARE(m_dialogs->openDialogs.first().filter, QStringLiteral("Config file (*.mcfg)"));
    QVERIFY(m_dialogs->messages.isEmpty());

    // One queued answer serves one import. The dialog's filter does not stop it, so the .tcfg file
    // reaches the import and is refused there.
    m_dialogs->openFileNames.enqueue({profiles});
    QTest::mouseClick(e.form()->btn_import, Qt::LeftButton);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY(m_dialogs->messages.last().text.startsWith(
        QStringLiteral("The imported profile does not contain any manufacturer")));

    m_dialogs->openFileNames.enqueue({present});
    QTest::mouseClick(e.form()->btn_import, Qt::LeftButton);
    QCOMPARE(m_dialogs->messages.size(), 2);
    QVERIFY(m_dialogs->messages.last().text.contains(QStringLiteral("Trel")));
    QCOMPARE(storedMakers(), QStringList({"Trel"}));
    QCOMPARE(finished.size(), 0);

    m_dialogs->openFileNames.enqueue({fresh});
    QTest::mouseClick(e.form()->btn_import, Qt::LeftButton);
    // Still 2: a successful import shows no message.
    QCOMPARE(m_dialogs->messages.size(), 2);
    QCOMPARE(storedMakers(), QStringList({"Trel", "Fresh"}));
    QCOMPARE(itemTexts(list), storedMakers());
    // The import adds a row at the end but keeps the opener's manufacturer selected, so the signal
    // reports row 0.
    QCOMPARE(list->currentItem()->text(), QStringLiteral("Trel"));
    QCOMPARE(finished.last().first().toInt(), 0);
}

void tst_CompanyEditForm::closeHides()
{
    installMakers({QStringLiteral("Trel")});
    TrelCompanyEditForm &e = open(QStringLiteral("Trel"));
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    QTest::mouseClick(e.form()->btn_close, Qt::LeftButton);
    QVERIFY(!e.isVisible());
    // Closing hides the form without destroying it or emptying its list.
    QCOMPARE(e.form()->listWidget_companys->count(), 1);
}

void tst_CompanyEditForm::ownedByTheSettingsPage()
{
    installMakers({QStringLiteral("Trel")});
    TrelPrintSetting page;
    TrelCompanyEditForm *editor = page.companyEditor();
    QVERIFY(editor);
    // The editor is a window of its own, not a child drawn inside the page.
    QVERIFY(!editor->parentWidget());
    QVERIFY(editor->isHidden());
    // Attached after the page is built, so signals from its construction are not recorded.
    SignalLog log(&page);
    // The page re-reads its profiles and announces the current one.
    emit editor->editProfileFinishedNew(QString());
    QCOMPARE(log.valuesOf(QStringLiteral("sig_proFileChange")).size(), 1);
    log.clear();
    // Retranslating the page has to reach the separate form too.
    page.retranslateUi();
    QCOMPARE(editor->form()->CompanySettings->text(), QStringLiteral("Manufacturer Settings"));
}

TREL_TEST_WIDGETS_MAIN(tst_CompanyEditForm)
#include "tst_companyeditform.moc"
