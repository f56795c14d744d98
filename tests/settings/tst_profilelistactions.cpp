// The profile editor's list actions, which the window hides and the slots
// still run: New, Delete of the clicked item, Import by what the store made of
// the file, Export, the rename in the list, Show/Hide, and the save question
// before New and Import.

#include "TrelProfileTestFiles.h"
#include "TrelSettingsTestSupport.h"

#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"

#include "printer/TrelProfileExchange.h"
#include "settings/TrelProfileEditForm.h"
#include "settings/TrelProfileEditFormUi.h"

#include <QAbstractItemDelegate>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace SettingsTest;
using namespace ProfileFiles;

namespace {

// Serial number that newForAVirtualPrinterAddsNoDevice puts in place of sn-a in the user file; the
// other tests run with kSn.
const QString kVirtualSn = QStringLiteral("trel3dkovavirtualprinter");

// The profiles of the test manufacturer as the file holds them, all indications.
QList<Profile> listedProfiles(const QString &sn = kSn)
{
    // The read comes before the lookup so that a comparison after a click sees what the action
    // left in the file, not just what the store already held.
    store()->ReadUserProfiles(kType, sn, QString(), kCompany);
    return store()->getPrinterPropertyFromUserMemoryNew(kType, sn, QString(), kCompany).profiles;
}

QStringList listedNames(const QString &sn = kSn)
{
    QStringList names;
    for (const Profile &profile : listedProfiles(sn))
        names.append(profile.name);
    return names;
}

// Takes the first profile with that name. With no match it returns a default Profile instead of
// failing, so a check on one of its fields then compares default values. Check the names first
// where absence matters.
Profile listedProfile(const QString &name)
{
    for (const Profile &profile : listedProfiles()) {
        if (profile.name == name)
            return profile;
    }
    return Profile();
}

// Exact, case-sensitive match on the item text. Gives the first matching row, or -1 when no item
// carries the text.
int itemRow(QListWidget *list, const QString &text)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == text)
            return i;
    }
    return -1;
}

// Every write announcement of the editor, in order.
struct ListActionLog
{
    // The editor is both sender and context, so the connections end with it. The lambdas hold the
    // address of this log: it must not be copied or moved, and the editor must announce nothing
    // once the log has gone out of scope.
    explicit ListActionLog(TrelProfileEditForm *editor)
    {
        QObject::connect(editor, &TrelProfileEditForm::editProfileFinished, editor,
                         [this](const QString &name) { entries << name; });
        // The prefix keeps both signals apart in one ordered list. An empty name from this signal
        // is logged as "New:", which is what importOfAManufacturerFile expects.
        QObject::connect(editor, &TrelProfileEditForm::editProfileFinishedNew, editor,
                         [this](const QString &name) { entries << QStringLiteral("New:") + name; });
    }
    QStringList entries;
};

} // namespace

// Each test writes a user file, opens the editor on one of its profiles and triggers an action
// through a button, a signal or the list's own item editor. It then compares up to four views of
// the result: the announcements in ListActionLog, the list items, the profiles read back from the
// store, and the messages recorded by the scripted dialogs. Answers and file names have to be
// queued before the action, because the dialogs are asked while it runs.
class tst_ProfileListActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newProfiles();
    void newForAVirtualPrinterAddsNoDevice();
    void deleting_data();
    void deleting();
    void aRefusedDeleteChangesNothing();
    void saveQuestionBeforeNewAndImport_data();
    void saveQuestionBeforeNewAndImport();
    void exportAndImportProfiles();
    void importLeavesOutBadProfiles();
    void importOfAManufacturerFile_data();
    void importOfAManufacturerFile();
    void importFailures();
    void listRename_data();
    void listRename();
    void showHide();

private:
    // Declared before m_editor, so that the dialogs outlive the editor on destruction too, in the
    // same order as in cleanup().
    std::unique_ptr<TrelScriptedDialogs> m_dialogs;
    std::unique_ptr<TrelProfileEditForm> m_editor;
    // One directory for the whole run, so files stay from test to test. Each test writes its own
    // file names, and the data rows of importOfAManufacturerFile write maker.mcfg anew.
    QTemporaryDir m_dir;

    TrelProfileEditForm &open(const QString &name, const QString &sn = kSn);
    QString path(const QString &fileName) const { return m_dir.filePath(fileName); }
};

// Qt Test calls this before each test function and again before each data row, so no row sees
// profiles that an earlier one stored.
void tst_ProfileListActions::init()
{
    freshStore();
    m_dialogs = std::make_unique<TrelScriptedDialogs>();
}

void tst_ProfileListActions::cleanup()
{
    // The editor goes first, while the scripted dialogs are still in place for it.
    m_editor.reset();
    m_dialogs.reset();
    // The result is ignored on purpose: remove() just returns false when the test left no such
    // file.
    QFile::remove(downloadedFile());
}

// The editor is held by m_editor, not by the test function. A failing QCOMPARE returns early from
// the test, and cleanup() still destroys the editor. The reference is valid until then.
TrelProfileEditForm &tst_ProfileListActions::open(const QString &name, const QString &sn)
{
    return openEditor(m_editor, name, kType, sn);
}

void tst_ProfileListActions::newProfiles()
{
    installFiles(profileXml(QStringLiteral("Mine")));
    TrelProfileEditForm &e = open(QStringLiteral("Mine"));
    Ui_TrelProfileEditForm *f = e.form();
    ListActionLog log(&e);
    // The first click finds "New Profile" free. The second finds it taken and has to move on to
    // "New Profile_1". No value was edited in between, so neither click may bring up the save
    // question.
    f->btn_new->click();
    f->btn_new->click();
    QCOMPARE(log.entries,
             QStringList({QStringLiteral("New Profile"), QStringLiteral("New Profile_1")}));
    QCOMPARE(itemTexts(f->listWidget_profiles),
             QStringList({QStringLiteral("Mine"), QStringLiteral("New Profile"),
                          QStringLiteral("New Profile_1")}));
    QCOMPARE(listedNames(), itemTexts(f->listWidget_profiles));
    QCOMPARE(e.curProfile.name, QStringLiteral("New Profile_1"));
    QCOMPARE(f->listWidget_profiles->currentItem()->text(), QStringLiteral("New Profile_1"));
    // Current and selected are separate states in a QListWidget, and showHide() relies on an
    // opening that sets only one of them. New has to set both.
    QVERIFY(f->listWidget_profiles->currentItem()->isSelected());
    // Made from the type's first built-in profile, in the indication it was made in.
    const Profile made = listedProfile(QStringLiteral("New Profile"));
    QVERIFY(made.modelType.contains(kIndication));
    QVERIFY(made.visiable);
    Profile first;
    // Fills its second argument and reports whether it found a profile, so the exposure below is
    // compared only after a successful lookup.
    QVERIFY(store()->getFirstProfileInDefault(kType, first));
    QCOMPARE(made.slice.exposure, first.slice.exposure);
    QVERIFY(m_dialogs->messages.isEmpty());
}

void tst_ProfileListActions::newForAVirtualPrinterAddsNoDevice()
{
    // installFiles() is not used here because the serial number has to be changed in the bytes
    // before they are written. The order matters: init() has already set up a store, so the file
    // is written first, then the singleton is reset, and store() is called afterwards.
    QSettings().clear();
    writeFile(userFile(), printerFile(QStringLiteral("9"), profileXml(QStringLiteral("Mine")))
                              .replace("sn-a", kVirtualSn.toUtf8()));
    Singleton<TrelPrinterPropertyManager>::resetForTest();
    store();
    // The trailing blank in the pattern keeps the enclosing "<Devices>" element out of the count.
    // The count is taken after store() and before New, so it measures what opening and New add.
    const int devices = userFileBytes().count("<Device ");
    TrelProfileEditForm &e = open(QStringLiteral("Mine"), kVirtualSn);
    e.form()->btn_new->click();
    QCOMPARE(userFileBytes().count("<Device "), devices);
    QCOMPARE(listedNames(kVirtualSn),
             QStringList({QStringLiteral("Mine"), QStringLiteral("New Profile")}));
    QCOMPARE(e.curProfile.name, QStringLiteral("New Profile"));
}

void tst_ProfileListActions::deleting_data()
{
    QTest::addColumn<QStringList>("profiles");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QStringList>("left");
    // Stored next to "Mine" in its row, so the refusal there cannot come from the rule that one
    // profile has to remain.
    const QString builtIn = QStringLiteral("tDental Model Stone_0.1");
    QTest::newRow("the only one")
        << QStringList({QStringLiteral("Mine")}) << QStringLiteral("Mine")
        << QStringLiteral("The profile cannot be deleted. At least one profile is required.")
        << QStringList({QStringLiteral("Mine")});
    QTest::newRow("built-in") << QStringList({QStringLiteral("Mine"), builtIn}) << builtIn
                              << QStringLiteral("The default profile cannot be deleted!")
                              << QStringList({QStringLiteral("Mine"), builtIn});
    QTest::newRow("one of three") << QStringList(
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
                                  << QStringLiteral("B") << QString()
                                  << QStringList({QStringLiteral("A"), QStringLiteral("C")});
    // Deletes the item at the end, so the profile shown next has to be one before it: with C gone,
    // B is shown.
    QTest::newRow("the last of three")
        << QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
        << QStringLiteral("C") << QString()
        << QStringList({QStringLiteral("A"), QStringLiteral("B")});
    // Nothing shown, nothing clicked: Delete is bound to no item.
    QTest::newRow("nothing shown")
        << QStringList({QStringLiteral("A"), QStringLiteral("B")}) << QStringLiteral("Z")
        << QString() << QStringList({QStringLiteral("A"), QStringLiteral("B")});
}

void tst_ProfileListActions::deleting()
{
    QFETCH(QStringList, profiles);
    QFETCH(QString, shown);
    QFETCH(QString, warning);
    QFETCH(QStringList, left);
    QString xml;
    // The profiles are joined in the order of the row, and the list and the store are both
    // expected to keep that order, which lets "left" be compared as a plain sequence.
    for (const QString &name : profiles)
        xml += profileXml(name);
    installFiles(xml);
    TrelProfileEditForm &e = open(shown);
    Ui_TrelProfileEditForm *f = e.form();
    ListActionLog log(&e);
    // Changed values are dropped without a question.
    f->lightPower->setValue(12);
    // Emits the signal itself instead of calling click(), which does nothing on a disabled button.
    // This way the slot runs whatever state the button is in.
    emit f->btn_remove->pressed();

    QCOMPARE(listedNames(), left);
    QCOMPARE(itemTexts(f->listWidget_profiles), left);
    // A row with an empty warning requires complete silence: a successful delete asks and tells
    // nothing, and neither does a Delete with no item bound to it.
    QCOMPARE(m_dialogs->messages.size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty()) {
        QCOMPARE(m_dialogs->messages.first().title, QStringLiteral("Warning"));
        QCOMPARE(m_dialogs->messages.first().text, warning);
    }
    // Equal sizes mean that nothing was to be deleted, as in the rows for the only profile, the
    // built-in one and nothing shown. The checks below apply only after a real delete.
    if (left.size() == profiles.size()) {
        QVERIFY(log.entries.isEmpty());
        return;
    }
    QCOMPARE(log.entries, QStringList({shown}));
    // After a delete the editor moves to the last remaining profile, not to a neighbour. Deleting
    // B from A, B, C shows C; deleting C shows B.
    QCOMPARE(e.curProfile.name, left.last());
    QCOMPARE(f->listWidget_profiles->selectedItems().size(), 1);
    QCOMPARE(f->listWidget_profiles->selectedItems().first()->text(), left.last());
    // 90 is the stored light power of the profile now shown. The 12 typed before the delete must
    // not carry over to it.
    QCOMPARE(f->lightPower->value(), 90);
    // The profile the dialog was opened for is gone: its later writes address the shown one.
    QCOMPARE(e.m_profileName, left.last());

    // Delete now acts on the shown item.
    emit f->btn_remove->pressed();
    // Both rows that get here leave two profiles, so one more may go. From A, C the shown C is
    // deleted and A remains.
    QCOMPARE(listedNames(), QStringList({left.first()}));
}

void tst_ProfileListActions::aRefusedDeleteChangesNothing()
{
    installFiles(profileXml(QStringLiteral("A")) + profileXml(QStringLiteral("B")));
    TrelProfileEditForm &e = open(QStringLiteral("B"));
    ListActionLog log(&e);
    // The file is cut short only after the editor has opened, so the list is already filled and
    // the failure arises in the delete itself. There are two profiles, so the rule about the last
    // one does not apply.
    writeFile(userFile(), QByteArray("<Devices><Device"));
    emit e.form()->btn_remove->pressed();
    QVERIFY(log.entries.isEmpty());
    QCOMPARE(itemTexts(e.form()->listWidget_profiles),
             QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(m_dialogs->messages.first().text.contains(QStringLiteral("PrinterConfig_v2.xml")),
             qPrintable(m_dialogs->messages.first().text));
}

// Only Save writes the changed values. Cancel and closing the question both drop them, and neither
// stops the action: New still adds its profile and Import still opens the file dialog.
void tst_ProfileListActions::saveQuestionBeforeNewAndImport_data()
{
    QTest::addColumn<bool>("import");
    QTest::addColumn<int>("answer");
    QTest::newRow("New, Save") << false << int(TrelMessageYes);
    QTest::newRow("New, Cancel") << false << int(TrelMessageCancel);
    QTest::newRow("Import, Save") << true << int(TrelMessageYes);
    QTest::newRow("Import, closed") << true << int(TrelMessageClosed);
}

void tst_ProfileListActions::saveQuestionBeforeNewAndImport()
{
    QFETCH(bool, import);
    QFETCH(int, answer);
    installFiles(profileXml(QStringLiteral("Mine")) + profileXml(QStringLiteral("Other")));
    TrelProfileEditForm &e = open(QStringLiteral("Mine"));
    Ui_TrelProfileEditForm *f = e.form();
    ListActionLog log(&e);
    // The shown profile's own item never asks; it shows the stored values again.
    f->lightPower->setValue(43);
    // Clicking the shown item drops the 43 and brings back the stored 90. The value therefore has
    // to be changed again below, or New and Import would find nothing to ask about.
    clickRow(f->listWidget_profiles, 0);
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(f->lightPower->value(), 90);
    f->lightPower->setValue(44);

    // Queued before the click, since the question is asked and answered while click() runs.
    m_dialogs->messageAnswers.enqueue(answer);
    if (import)
        f->btn_import->click(); // the file dialog is then cancelled
    else
        f->btn_new->click();
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().title, QStringLiteral("Confirm"));
    QCOMPARE(m_dialogs->messages.first().text, QStringLiteral("Do you want to save the changes?"));
    const bool saved = answer == TrelMessageYes;
    // The question writes the values under the shown name, the one announced.
    const QString storedName = QStringLiteral("Mine");
    // Saved, the file holds the 44 typed last; otherwise it keeps the 90 it was installed with.
    QCOMPARE(listedProfile(storedName).slice.led_power, saved ? 44 : 90);
    QStringList expected;
    if (saved)
        expected << storedName;
    if (!import)
        expected << QStringLiteral("New Profile");
    // The save is announced before the action it precedes. "New, Save" logs Mine, then New
    // Profile; "New, Cancel" logs New Profile alone; "Import, closed" logs nothing.
    QCOMPARE(log.entries, expected);
    // An entry in openDialogs shows that Import went on to choosing a file after the question,
    // whichever way it was answered.
    if (import)
        QCOMPARE(m_dialogs->openDialogs.last().filter, QStringLiteral("Config file (*.tcfg)"));
}

void tst_ProfileListActions::exportAndImportProfiles()
{
    // 77 differs from the 90 that profileXml gives by default, so a value read back from the
    // export can only belong to this profile.
    installFiles(profileXml(QStringLiteral("Mine"), QStringLiteral("led_power=77"))
                 + profileXml(QStringLiteral("Other")));
    // The supports are stored by a call of their own, apart from the slice values. Changing two of
    // them shows that the export collects both parts into one file.
    SupportsParameter supports = TrelPrinterPropertyManager::getSupports(kIndication);
    supports._Spacing = 2.5f;
    supports._HeadType = QStringLiteral("Cone");
    QVERIFY(store()->updateSupportsInUserProperty(kType, kSn, kCompany, QStringLiteral("Mine"),
                                                  supports));
    TrelProfileEditForm &e = open(QStringLiteral("Mine"));
    Ui_TrelProfileEditForm *f = e.form();
    ListActionLog log(&e);

    // A cancelled dialog, then nothing selected: nothing is written.
    f->btn_export->click();
    // No file name was queued, so the dialog counts as cancelled, yet its request is still
    // recorded and can be checked.
    QCOMPARE(m_dialogs->saveDialogs.last().caption, QStringLiteral("Save"));
    QCOMPARE(m_dialogs->saveDialogs.last().filter, QStringLiteral("Config file (*.tcfg)"));
    f->listWidget_profiles->clearSelection();
    // A name is offered here so that an export made without a selection would leave a none.tcfg
    // behind.
    m_dialogs->saveFileNames.enqueue(path(QStringLiteral("none")));
    f->btn_export->click();
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("none.tcfg"))));

    clickRow(f->listWidget_profiles, 0);
    // The name is given without an extension; the export has to add ".tcfg" itself.
    m_dialogs->saveFileNames.enqueue(path(QStringLiteral("mine")));
    f->btn_export->click();
    const QString exported = path(QStringLiteral("mine.tcfg"));
    QVERIFY(QFileInfo::exists(exported));
    QVERIFY(log.entries.isEmpty());
    QList<Profile> read;
    // Reads the file through the store, apart from the editor, to check its content before the
    // Import button is tried. The later names begin with Mine_1, which holds only if this read
    // stores nothing.
    QVERIFY(store()->importProfile(exported, read, kType, kSn, kCompany, QString(), QString()));
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first().name, QStringLiteral("Mine"));
    QCOMPARE(read.first().slice.led_power, 77);
    QCOMPARE(read.first().supports._Spacing, 2.5f);
    QCOMPARE(read.first().supports._HeadType, QStringLiteral("Cone"));

    // Imported twice: free names, centred items, the last one shown.
    m_dialogs->openFileNames.enqueue({exported});
    // The file's own name "Mine" is taken, so the first import is stored as Mine_1. The second
    // finds that taken as well and becomes Mine_2.
    f->btn_import->click();
    m_dialogs->openFileNames.enqueue({exported});
    f->btn_import->click();
    QCOMPARE(log.entries, QStringList({QStringLiteral("Mine_1"), QStringLiteral("Mine_2")}));
    QCOMPARE(itemTexts(f->listWidget_profiles),
             QStringList({QStringLiteral("Mine"), QStringLiteral("Other"), QStringLiteral("Mine_1"),
                          QStringLiteral("Mine_2")}));
    QCOMPARE(listedNames(), itemTexts(f->listWidget_profiles));
    QCOMPARE(f->listWidget_profiles->item(3)->textAlignment(),
             int(Qt::AlignHCenter | Qt::AlignAbsolute));
    QCOMPARE(e.curProfile.name, QStringLiteral("Mine_2"));
    QCOMPARE(listedProfile(QStringLiteral("Mine_2")).slice.led_power, 77);
    QVERIFY(m_dialogs->messages.isEmpty());
}

void tst_ProfileListActions::importLeavesOutBadProfiles()
{
    installFiles(profileXml(QStringLiteral("Mine")));
    TrelProfileEditForm &e = open(QStringLiteral("Mine"));
    ListActionLog log(&e);
    // Both profiles start as copies of a stored one, so the name is the only thing that can make
    // one of them unfit for import.
    Profile good = listedProfile(QStringLiteral("Mine"));
    Profile nameless = good;
    good.name = QStringLiteral("Good");
    nameless.name = QStringLiteral("NAMELESS");
    SupportsParameter supports;
    const QString mixed = path(QStringLiteral("mixed.tcfg"));
    QVERIFY(store()->exportProfile(mixed, {good, nameless}, supports));
    QFile file(mixed);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The quotes are part of the pattern, so exactly the whole attribute value is emptied and the
    // rest of the exported file stays valid.
    const QByteArray bytes = file.readAll().replace("\"NAMELESS\"", "\"\"");
    file.close();
    writeFile(mixed, bytes);
    const QString onlyBad = path(QStringLiteral("bad.tcfg"));
    // Empties the remaining name too, which leaves a file with two profiles and not one that can
    // be imported.
    writeFile(onlyBad, QByteArray(bytes).replace("\"Good\"", "\"\""));

    m_dialogs->openFileNames.enqueue({mixed});
    e.form()->btn_import->click();
    // One bad profile does not stop the rest: Good is stored and announced, and the message
    // reports the one left out.
    QCOMPARE(log.entries, QStringList({QStringLiteral("Good")}));
    QCOMPARE(listedNames(), QStringList({QStringLiteral("Mine"), QStringLiteral("Good")}));
    QCOMPARE(m_dialogs->messages.size(), 1);
    // The count, then a line naming what was refused and where.
    QVERIFY2(m_dialogs->messages.first()
                 .text.section(QLatin1Char('\n'), 0, 0)
                 .endsWith(QStringLiteral(": 1")),
             qPrintable(m_dialogs->messages.first().text));
    QVERIFY(m_dialogs->messages.first().text.contains(QLatin1Char('\n')));

    // Taken after the first import, so it already contains Good. The second import must not change
    // a byte of it.
    const QByteArray before = userFileBytes();
    m_dialogs->openFileNames.enqueue({onlyBad});
    e.form()->btn_import->click();
    QCOMPARE(log.entries.size(), 1);
    QCOMPARE(userFileBytes(), before);
    QCOMPARE(m_dialogs->messages.size(), 2);
    QVERIFY2(m_dialogs->messages.last().text.startsWith(
                 QStringLiteral("The file holds no profile that can be imported.")),
             qPrintable(m_dialogs->messages.last().text));
    // Both profiles are counted, and the line break after the count shows that the details follow
    // here as well.
    QVERIFY2(m_dialogs->messages.last().text.contains(QStringLiteral(": 2\n")),
             qPrintable(m_dialogs->messages.last().text));
}

void tst_ProfileListActions::importOfAManufacturerFile_data()
{
    QTest::addColumn<QString>("maker");
    QTest::addColumn<bool>("clashing");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("storedPower"); // of "Other" afterwards; 0: nothing written
    // The count is 2 because the file carries both installed names, Mine and Other.
    const QString clash = QStringLiteral("The destination has 2 files with the same names");
    QTest::newRow("clashes, Replace") << kCompany << true << int(TrelMessageYes) << clash << 44;
    QTest::newRow("clashes, Skip") << kCompany << true << int(TrelMessageCancel) << clash << 90;
    // Closing the question differs from Skip. Skip finishes the import with the stored profiles
    // kept, so Other stays at 90 and the import is announced; closing gives up the whole import.
    QTest::newRow("clashes, closed") << kCompany << true << int(TrelMessageClosed) << clash << 0;
    // An answer of -1 stands for a row without a question; nothing is queued for it.
    QTest::newRow("own, no clashes") << kCompany << false << -1 << QString() << 90;
    const QString other = QStringLiteral("The imported profile's Manufacturer is Acme. Are you "
                                         "sure you want to import it and switch to Acme?");
    // The imported profiles go to Acme. Other is looked up under the test manufacturer, where it
    // keeps 90 although the file says 44.
    QTest::newRow("another, Save")
        << QStringLiteral("Acme") << true << int(TrelMessageYes) << other << 90;
    QTest::newRow("another, closed")
        << QStringLiteral("Acme") << true << int(TrelMessageClosed) << other << 0;
}

void tst_ProfileListActions::importOfAManufacturerFile()
{
    QFETCH(QString, maker);
    QFETCH(bool, clashing);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(int, storedPower);
    installFiles(profileXml(QStringLiteral("Mine")) + profileXml(QStringLiteral("Other")));
    TrelProfileEditForm &e = open(QStringLiteral("Mine"));
    Ui_TrelProfileEditForm *f = e.form();
    ListActionLog log(&e);

    QList<Profile> profiles = listedProfiles();
    // These are copies, so the store keeps 90 while the file gets 44. That difference tells a
    // replaced profile from a kept one.
    for (Profile &profile : profiles) {
        profile.slice.led_power = 44;
        if (!clashing)
            profile.name += QStringLiteral(" new");
    }
    const QString file = path(QStringLiteral("maker.mcfg"));
    QVERIFY(store()->exportManufacturer(file, maker, kIndication, profiles));
    const QByteArray before = userFileBytes();
    // Queued only for rows that expect a question, so that no unused answer is left waiting.
    if (answer >= 0)
        m_dialogs->messageAnswers.enqueue(answer);
    m_dialogs->openFileNames.enqueue({file});
    f->btn_import->click();

    QCOMPARE(m_dialogs->messages.size(), question.isEmpty() ? 0 : 1);
    if (!question.isEmpty()) {
        const TrelMessageRequest &asked = m_dialogs->messages.first();
        QCOMPARE(asked.text, question);
        QCOMPARE(asked.title, maker == kCompany ? QStringLiteral("Replace or Skip Files")
                                                : QStringLiteral("Confirm"));
        QCOMPARE(asked.yesText,
                 maker == kCompany ? QStringLiteral("Replace") : QStringLiteral("Save"));
        QCOMPARE(asked.cancelText,
                 maker == kCompany ? QStringLiteral("Skip") : QStringLiteral("Cancel"));
    }
    // For rows that abandon the import, the file must be byte for byte the same and nothing may be
    // announced.
    if (storedPower == 0) {
        QCOMPARE(userFileBytes(), before);
        QVERIFY(log.entries.isEmpty());
        return;
    }
    // A manufacturer import is announced once for the whole file, through the other signal and
    // with an empty name, not once per profile.
    QCOMPARE(log.entries, QStringList({QStringLiteral("New:")}));
    QCOMPARE(listedProfile(QStringLiteral("Other")).slice.led_power, storedPower);
    if (maker == kCompany && !clashing) {
        // Without clashes nothing is replaced; the imported profiles follow the existing ones in
        // the order of the file.
        QCOMPARE(listedNames(),
                 QStringList({QStringLiteral("Mine"), QStringLiteral("Other"),
                              QStringLiteral("Mine new"), QStringLiteral("Other new")}));
    }
    if (maker != kCompany) {
        Company added;
        // Reads the printers again, so that the lookup of the new manufacturer rests on what was
        // written.
        store()->ReadUserPrinters();
        QVERIFY(store()->containsCompanyInUserMemory(kType, kSn, maker, added));
    }
    // The list is rebuilt from the store and shows the profile it was opened for.
    QCOMPARE(itemTexts(f->listWidget_profiles), [] {
        QStringList names;
        // listedProfiles() covers all indications while the list shows one, so the expected names
        // are filtered before the comparison.
        for (const Profile &p : listedProfiles())
            if (p.modelType.contains(kIndication))
                names << p.name;
        return names;
    }());
    QCOMPARE(e.curProfile.name, QStringLiteral("Mine"));

    // A second import of another manufacturer the printer now has is told, not announced.
    if (maker != kCompany) {
        // Yes is queued so that the import cannot end merely because the switch to Acme was
        // declined.
        m_dialogs->messageAnswers.enqueue(TrelMessageYes);
        m_dialogs->openFileNames.enqueue({file});
        f->btn_import->click();
        QCOMPARE(log.entries.size(), 1);
        QCOMPARE(m_dialogs->messages.last().text,
                 QStringLiteral("The Manufacturer Acme already exists; nothing was imported."));
    }
}

void tst_ProfileListActions::importFailures()
{
    installFiles(profileXml(QStringLiteral("Mine")));
    TrelProfileEditForm &e = open(QStringLiteral("Mine"));
    ListActionLog log(&e);
    // One snapshot serves both failures, as neither may touch the user file.
    const QByteArray before = userFileBytes();
    const QString broken = path(QStringLiteral("broken.tcfg"));
    writeFile(broken, QByteArray("<Profiles><Profile"));
    m_dialogs->openFileNames.enqueue({broken});
    e.form()->btn_import->click();
    // This path is never written, so opening the file fails, whereas broken.tcfg opens and then
    // fails as XML. Each message has to name its own file.
    const QString missing = path(QStringLiteral("missing.tcfg"));
    m_dialogs->openFileNames.enqueue({missing});
    e.form()->btn_import->click();

    QVERIFY(log.entries.isEmpty());
    QCOMPARE(userFileBytes(), before);
    QCOMPARE(m_dialogs->messages.size(), 2);
    QVERIFY2(m_dialogs->messages.at(0).text.contains(QStringLiteral("broken.tcfg")),
             qPrintable(m_dialogs->messages.at(0).text));
    QVERIFY2(m_dialogs->messages.at(1).text.contains(QStringLiteral("missing.tcfg")),
             qPrintable(m_dialogs->messages.at(1).text));
    QCOMPARE(itemTexts(e.form()->listWidget_profiles), QStringList({QStringLiteral("Mine")}));
}

void tst_ProfileListActions::listRename_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEditKey");
    QTest::addColumn<QString>("stored"); // empty: refused or unchanged
    QTest::addColumn<bool>("warned");
    // Blanks around the typed text are cut before it is compared. " Other  " becomes the item's
    // own name, which is no change and deserves no warning, while "   " becomes empty and is
    // refused.
    QTest::newRow("unchanged with blanks")
        << QStringLiteral(" Other  ") << false << QString() << false;
    QTest::newRow("empty") << QStringLiteral("   ") << false << QString() << true;
    QTest::newRow("this indication") << QStringLiteral("Mine") << false << QString() << true;
    // The name is refused although its profile belongs to an indication the list does not show:
    // names have to be free across all indications of the manufacturer.
    QTest::newRow("another indication") << QStringLiteral("Ortho") << false << QString() << true;
    QTest::newRow("several indications") << QStringLiteral("Multi") << false << QString() << true;
    QTest::newRow("free") << QStringLiteral(" Fresh ") << false << QStringLiteral("Fresh") << false;
    QTest::newRow("free, by the edit key")
        << QStringLiteral("Fresh") << true << QStringLiteral("Fresh") << false;
}

void tst_ProfileListActions::listRename()
{
    QFETCH(QString, typed);
    QFETCH(bool, byEditKey);
    QFETCH(QString, stored);
    QFETCH(bool, warned);
    installFiles(renameTargets());
    TrelProfileEditForm &e = open(QStringLiteral("Mine"));
    QListWidget *list = e.form()->listWidget_profiles;
    ListActionLog log(&e);
    const QByteArray before = userFileBytes();
    const int row = itemRow(list, QStringLiteral("Other"));
    // Makes Other the shown profile first, so that a successful rename also has to update
    // curProfile.
    clickRow(list, row);
    QListWidgetItem *item = list->item(row);
    // A mouse rename begins with this signal and the edit key sends none. Skipping it in one row
    // shows that the rename does not depend on it.
    if (!byEditKey)
        emit list->itemDoubleClicked(item);
    list->editItem(item);
    // Item views create their editors as children of the viewport. editItem() opens none for an
    // item that is not editable, and the check below then ends the test.
    auto *editor = list->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits and closes through a posted call

    QCOMPARE(m_dialogs->messages.size(), warned ? 1 : 0);
    if (warned)
        QCOMPARE(m_dialogs->messages.first().text,
                 QStringLiteral("The profile name is not valid."));
    // A refused name must not stay visible: the item returns to Other, and the file and the log
    // are untouched.
    if (stored.isEmpty()) {
        QCOMPARE(list->item(row)->text(), QStringLiteral("Other"));
        QCOMPARE(userFileBytes(), before);
        QVERIFY(log.entries.isEmpty());
        return;
    }
    QCOMPARE(log.entries, QStringList({stored}));
    QCOMPARE(list->item(row)->text(), stored);
    QCOMPARE(e.curProfile.name, stored);
    QVERIFY(listedNames().contains(stored));
    QVERIFY(!listedNames().contains(QStringLiteral("Other")));
    // The next action on the item addresses the stored name.
    emit e.form()->btn_remove->pressed();
    QVERIFY(!listedNames().contains(stored));
}

void tst_ProfileListActions::showHide()
{
    // The second profile is there to show that hiding changes just the one clicked.
    installFiles(profileXml(QStringLiteral("Mine")) + profileXml(QStringLiteral("Other")));
    TrelProfileEditForm &e = open(QStringLiteral("Mine"));
    Ui_TrelProfileEditForm *f = e.form();
    QListWidget *list = f->listWidget_profiles;
    ListActionLog log(&e);
    const QByteArray before = userFileBytes();

    // The opening selects the profile but makes no item current.
    QVERIFY(!list->currentItem());
    // With no current item the button has no profile to act on, so it has to end up unchecked and
    // labelled Hide, as for a visible profile.
    f->btn_ShowHide->click();
    QVERIFY(!f->btn_ShowHide->isChecked());
    QCOMPARE(f->btn_ShowHide->text(), QStringLiteral("Hide"));
    QCOMPARE(userFileBytes(), before);
    QVERIFY(log.entries.isEmpty());

    clickRow(list, 0);
    // The key identifies the icon's content, so a change of icon can be detected without knowing
    // which images are used.
    const qint64 shownKey = list->item(0)->icon().cacheKey();
    f->btn_ShowHide->click();
    // The label names what the next click does, not the present state: a hidden profile offers
    // Show.
    QCOMPARE(f->btn_ShowHide->text(), QStringLiteral("Show"));
    QVERIFY(!listedProfile(QStringLiteral("Mine")).visiable);
    QVERIFY(listedProfile(QStringLiteral("Other")).visiable);
    // The editor's own copy has to follow the stored flag, or the two would disagree until the
    // profile is loaded again.
    QVERIFY(!e.curProfile.visiable);
    QVERIFY(list->item(0)->icon().cacheKey() != shownKey);
    f->btn_ShowHide->click();
    QCOMPARE(f->btn_ShowHide->text(), QStringLiteral("Hide"));
    QVERIFY(listedProfile(QStringLiteral("Mine")).visiable);
    QVERIFY(e.curProfile.visiable);
    // Hiding and showing each count as a write, so each is announced under the profile's name.
    QCOMPARE(log.entries, QStringList({QStringLiteral("Mine"), QStringLiteral("Mine")}));
    QVERIFY(m_dialogs->messages.isEmpty());

    // A write the store cannot make leaves the button and the item as they were.
    writeFile(userFile(), QByteArray("<Devices><Device"));
    f->btn_ShowHide->click();
    QVERIFY(!f->btn_ShowHide->isChecked());
    QCOMPARE(f->btn_ShowHide->text(), QStringLiteral("Hide"));
    // Still the two entries from the successful clicks; the failed one brings a message in place
    // of an announcement.
    QCOMPARE(log.entries.size(), 2);
    QCOMPARE(m_dialogs->messages.size(), 1);
}

// The class with Q_OBJECT is declared in this source file, so the generated moc file has to be
// included below it.
TREL_TEST_WIDGETS_MAIN(tst_ProfileListActions)
#include "tst_profilelistactions.moc"
