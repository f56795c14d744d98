// The profile editor's writes: Save under the material-thickness name with its
// signals, the name the store raises, refusals of the store, and the Settings
// page as the receiver.

#include "TrelProfileTestFiles.h"
#include "TrelSettingsTestSupport.h"

#include "TrelScriptedDialogs.h"
#include "TrelTestFiles.h"
#include "TrelTestMain.h"

#include "settings/TrelPrintSetting.h"
#include "settings/TrelPrintSettingForm.h"
#include "settings/TrelProfileEditForm.h"
#include "settings/TrelProfileEditFormUi.h"

#include "printer/TrelPrinterFile.h"
#include "printer/TrelProfileExchange.h"

#include <QCheckBox>
#include <QDir>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace SettingsTest;
using namespace ProfileFiles;

namespace {

// The stored profile of the name under the test printer, re-read from the file.
Profile storedProfileNamed(const QString &name, bool *found = nullptr)
{
    // The file is read again before each lookup. Without this the answer could come from the
    // store's memory, and a save that had not reached the file would still look right.
    store()->ReadUserProfiles(kType, kSn, kIndication, kCompany);
    const TrelPrinterProperty printer
        = store()->getPrinterPropertyFromUserMemoryNew(kType, kSn, kIndication, kCompany);
    for (const Profile &profile : printer.profiles) {
        if (profile.name == name) {
            if (found)
                *found = true;
            return profile;
        }
    }
    // The flag is written on a miss as well as on a hit, so a caller can use one variable for
    // several lookups in a row. On a miss the returned profile is a default one, so its values
    // mean nothing without the flag.
    if (found)
        *found = false;
    return Profile();
}

// Together with a lookup by name the count tells a replaced profile from an added one: after a
// save under a new name it must be the same as before.
int storedProfileCount()
{
    store()->ReadUserProfiles(kType, kSn, kIndication, kCompany);
    return store()
        ->getPrinterPropertyFromUserMemoryNew(kType, kSn, kIndication, kCompany)
        .profiles.size();
}

// The names of the editor's write signals, with the name or profile they carry.
struct WriteLog
{
    // Both signals feed one list, which keeps their order relative to each other; two separate
    // spies would lose it. The lambdas hold the log's address, so it must not be copied or moved
    // while they are connected.
    explicit WriteLog(TrelProfileEditForm *editor)
    {
        QObject::connect(editor, &TrelProfileEditForm::editProfileFinished, editor,
                         [this](const QString &name) {
                             entries << QStringLiteral("editProfileFinished(%1)").arg(name);
                         });
        QObject::connect(editor, &TrelProfileEditForm::sig_SaveProfile, editor,
                         [this](const Profile &profile) {
                             entries << QStringLiteral("sig_SaveProfile(%1)").arg(profile.name);
                             saved = profile;
                         });
    }
    QStringList entries;
    // This is the profile of the latest sig_SaveProfile, and a default one as long as none was
    // sent.
    Profile saved;
};

} // namespace

// A failed check leaves the test function at once, but cleanup still runs. The windows, the
// dialogs and the files they left are therefore held or named where cleanup can reach them.
class tst_ProfileActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void secondsToStoredMs_data();
    void secondsToStoredMs();
    void saveStoresTheDerivedName_data();
    void saveStoresTheDerivedName();
    void saveKeepsTheShownProfilesOwnValues();
    void aTakenDerivedNameIsRaised_data();
    void aTakenDerivedNameIsRaised();
    void aRefusedSaveIsNotAnnounced();
    void savedFromTheSettingsPage();
    void nameField_data();
    void nameField();
    void logo_data();
    void logo();
    void laterWritesFollowTheStoredName();
    void hostileTextThroughTheEditor_data();
    void hostileTextThroughTheEditor();
    void builtInProfileOffersNoSave();
    void fullDiskDuringSaveKeepsTheFile();

private:
    std::unique_ptr<TrelScriptedDialogs> m_dialogs;
    std::unique_ptr<TrelProfileEditForm> m_editor;
    std::unique_ptr<TrelPrintSetting> m_page;

    // The returned reference points to the editor held by m_editor, so it is valid until cleanup
    // resets that pointer.
    TrelProfileEditForm &open(const QString &name);
};

void tst_ProfileActions::init()
{
    freshStore();
    // The scripted dialogs are in place before an editor or a page opens, so that a message raised
    // during opening is recorded too.
    m_dialogs = std::make_unique<TrelScriptedDialogs>();
}

void tst_ProfileActions::cleanup()
{
    // The windows go first and the scripted dialogs last, so a window that still asks something
    // while it closes finds them.
    m_page.reset();
    m_editor.reset();
    m_dialogs.reset();
    // The downloaded file and the copied logos are not owned by any test object. A logo left
    // behind would change later results: a different picture with the same file name would then be
    // stored as logo_1.png, not logo.png.
    QFile::remove(downloadedFile());
    QDir(settingsDir() + QStringLiteral("/profile")).removeRecursively();
}

TrelProfileEditForm &tst_ProfileActions::open(const QString &name)
{
    return openEditor(m_editor, name);
}

void tst_ProfileActions::secondsToStoredMs_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("ms");
    QTest::newRow("whole") << 2.5 << 2500;
    // 0.0004 s is 0.4 ms, which does not reach a whole millisecond and is stored as 0.
    QTest::newRow("below a millisecond") << 0.0004 << 0;
    QTest::newRow("zero") << 0.0 << 0;
    // 1.234 has no exact binary form, yet the result must be 1234 and not a neighbour such as
    // 1233.
    QTest::newRow("three decimals") << 1.234 << 1234;
    QTest::newRow("burn-in") << 99.0 << 99000;
}

void tst_ProfileActions::secondsToStoredMs()
{
    QFETCH(double, seconds);
    QFETCH(int, ms);
    QCOMPARE(TrelProfileEditForm::secondsToStoredMs(seconds), ms);
}

// The name is made of material, thickness and application, joined by underscores: A, 0.05 and B
// give A_0.05_B. An empty application adds no underscore, and the blur box has no part in the
// name.
void tst_ProfileActions::saveStoresTheDerivedName_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<bool>("blur");
    QTest::addColumn<QString>("name");
    QTest::newRow("no application") << QString() << true << QStringLiteral("A_0.05");
    QTest::newRow("application") << QStringLiteral("B") << true << QStringLiteral("A_0.05_B");
    QTest::newRow("blur unchecked") << QStringLiteral("B") << false << QStringLiteral("A_0.05_B");
}

void tst_ProfileActions::saveStoresTheDerivedName()
{
    QFETCH(QString, application);
    QFETCH(bool, blur);
    QFETCH(QString, name);
    // The second profile is there to be left alone, so the count after the save can show that
    // nothing was added or lost.
    installFiles(profileXml(QStringLiteral("Mine")) + profileXml(QStringLiteral("Other")));
    TrelProfileEditForm &e = open(QStringLiteral("Mine"));
    Ui_TrelProfileEditForm *f = e.form();
    WriteLog log(&e);
    f->Material->setText(QStringLiteral("A"));
    f->Application->setText(application);
    f->thickness->setValue(0.05);
    f->topExposureTime->setValue(2.5);
    f->bottomExposureTime->setValue(31);
    f->checkBox_blur->setChecked(blur);
    // A click on a disabled button does nothing, so the state is checked first. Otherwise a Save
    // that was not offered would only show up as missing signals.
    QVERIFY(f->btn_save->isEnabled());
    QTest::mouseClick(f->btn_save, Qt::LeftButton);

    // The finished name comes first and the whole profile second. Both already carry the new name
    // and not Mine.
    QCOMPARE(log.entries, QStringList({QStringLiteral("editProfileFinished(%1)").arg(name),
                                       QStringLiteral("sig_SaveProfile(%1)").arg(name)}));
    // After a successful save there is nothing left to write, so the button is off again. A
    // refused save leaves it on.
    QVERIFY(!f->btn_save->isEnabled());
    QVERIFY(m_dialogs->messages.isEmpty());
    bool found = false;
    const Profile stored = storedProfileNamed(name, &found);
    QVERIFY(found);
    // The old name must be gone while the count stays at two: a save under a new name renames the
    // entry and does not add a copy.
    storedProfileNamed(QStringLiteral("Mine"), &found);
    QVERIFY(!found);
    QCOMPARE(storedProfileCount(), 2);
    QCOMPARE(stored.material, QStringLiteral("A"));
    QCOMPARE(stored.application, application);
    // The fields hold seconds and the store milliseconds: 2.5 becomes 2500 and 31 becomes 31000.
    QCOMPARE(stored.slice.exposure, 2500);
    QCOMPARE(stored.slice.exposure_bottom, 31000);
    QCOMPARE(stored.slice.check_blur, blur ? 1 : 0);
    // Unchecking the box stores 0 for the value as well as for the flag. The 3 is not entered by
    // this test, so with the box checked the save has to keep it.
    QCOMPARE(stored.slice.blur, blur ? 3 : 0);
    QCOMPARE(e.curProfile.name, name);
    QCOMPARE(e.m_profileName, name);
    // The list follows the store: the item of the shown profile bears the stored name.
    QCOMPARE(f->listWidget_profiles->item(0)->text(), name);
}

void tst_ProfileActions::saveKeepsTheShownProfilesOwnValues()
{
    installFiles(profileXml(QStringLiteral("Mine"),
                            QStringLiteral("ModelType=Scan_to_Model,Splint logoPath=mine.png")));
    TrelProfileEditForm &e = open(QStringLiteral("Mine"));
    WriteLog log(&e);
    // Only the material is changed, so everything else in the saved profile has to come from the
    // one shown. The 0.05 in the new name is the thickness it already had.
    e.form()->Material->setText(QStringLiteral("A"));
    QTest::mouseClick(e.form()->btn_save, Qt::LeftButton);
    QCOMPARE(log.saved.name, QStringLiteral("A_0.05"));
    // The file writes the blanks inside an indication as underscores. They come back as blanks,
    // while the comma still separates the two names.
    QCOMPARE(log.saved.modelType, QStringLiteral("Scan to Model,Splint"));
    QCOMPARE(log.saved.logoPath, QStringLiteral("mine.png"));
    QCOMPARE(log.saved.slice.led_power, 90);
    QCOMPARE(e.curProfile.modelType, log.saved.modelType);
    QVERIFY(log.saved.visiable);
}

// A name that is in use gets a number at its end, so A_0.05 becomes A_0.05_1. The second row does
// the same with the name of a built-in profile.
void tst_ProfileActions::aTakenDerivedNameIsRaised_data()
{
    QTest::addColumn<QString>("material");
    QTest::addColumn<double>("thickness");
    QTest::addColumn<QString>("raised");
    QTest::newRow("another profile") << QStringLiteral("A") << 0.05 << QStringLiteral("A_0.05_1");
    QTest::newRow("built-in") << QStringLiteral("tDental Model Stone") << 0.1
                              << QStringLiteral("tDental Model Stone_0.1_1");
}

void tst_ProfileActions::aTakenDerivedNameIsRaised()
{
    QFETCH(QString, material);
    QFETCH(double, thickness);
    QFETCH(QString, raised);
    // QString::number writes 0.05 and 0.1 without trailing zeros, the same form as in the derived
    // name. The second profile therefore sits exactly on the name that the save will ask for.
    const QString taken = material + QLatin1Char('_') + QString::number(thickness);
    installFiles(profileXml(QStringLiteral("Mine")) + profileXml(taken));
    TrelProfileEditForm &e = open(QStringLiteral("Mine"));
    Ui_TrelProfileEditForm *f = e.form();
    WriteLog log(&e);
    f->Material->setText(material);
    f->thickness->setValue(thickness);
    QTest::mouseClick(f->btn_save, Qt::LeftButton);
    // The signals carry the name the store gave, not the one the editor derived. A receiver that
    // looked for the derived name would find the other profile.
    QCOMPARE(log.entries, QStringList({QStringLiteral("editProfileFinished(%1)").arg(raised),
                                       QStringLiteral("sig_SaveProfile(%1)").arg(raised)}));
    QCOMPARE(e.curProfile.name, raised);
    // The profile that had the name first must be untouched, which its light power of 90 shows.
    bool found = false;
    QCOMPARE(storedProfileNamed(taken, &found).slice.led_power, 90);
    QVERIFY(found);

    // The next write addresses the stored name, not the one first shown.
    f->lightPower->setValue(44);
    QTest::mouseClick(f->btn_save, Qt::LeftButton);
    // Each save adds two entries, so the second save's first entry is at index 2.
    QCOMPARE(log.entries.size(), 4);
    QCOMPARE(log.entries.at(2), QStringLiteral("editProfileFinished(%1)").arg(raised));
    QCOMPARE(storedProfileNamed(raised, &found).slice.led_power, 44);
    QVERIFY(found);
    QCOMPARE(storedProfileNamed(taken).slice.led_power, 90);
    // Still two profiles: the second save went into the raised entry and made no third.
    QCOMPARE(storedProfileCount(), 2);
}

void tst_ProfileActions::aRefusedSaveIsNotAnnounced()
{
    installFiles(profileXml(QStringLiteral("Mine")));
    TrelProfileEditForm &e = open(QStringLiteral("Mine"));
    Ui_TrelProfileEditForm *f = e.form();
    WriteLog log(&e);
    // Another program took the profile out of the file since the dialog opened.
    writeFile(userFile(), printerFile(QStringLiteral("9"), profileXml(QStringLiteral("Else"))));
    // The editor still shows Mine, but the store cannot find it in the file any more, so the save
    // has no entry to replace.
    f->Material->setText(QStringLiteral("A"));
    QTest::mouseClick(f->btn_save, Qt::LeftButton);
    // A refusal must leave the editor as it was: no signal, the old name in the list and in
    // curProfile, and Save still on so that it can be tried again.
    QVERIFY(log.entries.isEmpty());
    QVERIFY(f->btn_save->isEnabled());
    QCOMPARE(f->listWidget_profiles->item(0)->text(), QStringLiteral("Mine"));
    QCOMPARE(e.curProfile.name, QStringLiteral("Mine"));
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().title, QStringLiteral("Warning"));
    QVERIFY(!m_dialogs->messages.first().text.isEmpty());

    // An unreadable file: the store's reason names it.
    writeFile(userFile(), QByteArray("<Devices><Device"));
    // The button was left on by the first refusal, so a second press needs no new edit. The file
    // now breaks off inside an element and is not well-formed XML.
    QTest::mouseClick(f->btn_save, Qt::LeftButton);
    QVERIFY(log.entries.isEmpty());
    QCOMPARE(m_dialogs->messages.size(), 2);
    QVERIFY2(m_dialogs->messages.last().text.contains(QStringLiteral("PrinterConfig_v2.xml")),
             qPrintable(m_dialogs->messages.last().text));
}

void tst_ProfileActions::savedFromTheSettingsPage()
{
    installFiles(profileXml(QStringLiteral("Plain")) + profileXml(QStringLiteral("Other")));
    // The target is written before the page is built, because the page restores it at start-up. It
    // has to match the printer and indication of the installed file, or the list would not show
    // these profiles.
    QSettings settings;
    settings.setValue(QStringLiteral("PrinterSetting/PrinterType"), kType);
    settings.setValue(QStringLiteral("PrinterSetting/PrinterSN"), kSn);
    settings.setValue(QStringLiteral("PrinterSetting/ModelType"), kIndication);
    settings.setValue(QStringLiteral("PrinterSetting/Manufacturer"), kCompany);
    settings.setValue(QStringLiteral("PrinterSetting/ProfileName"), QStringLiteral("Plain"));
    m_page = std::make_unique<TrelPrintSetting>();
    TrelPrintSetting &p = *m_page;
    QListWidget *list = p.form()->listWidget_profile;
    TrelProfileEditForm *editor = p.profileEditor();
    // Emitting the list's signal takes the way of a double click without needing a position on the
    // screen. The page answers it by showing its own editor.
    emit list->itemDoubleClicked(list->item(0));
    QVERIFY(editor->isVisible());
    // The log starts after the editor has opened, so it holds just what the save causes.
    SignalLog page(&p);

    editor->form()->topExposureTime->setValue(3.5);
    editor->form()->Material->setText(QStringLiteral("A"));
    editor->form()->Application->setText(QStringLiteral("B"));
    QTest::mouseClick(editor->form()->btn_save, Qt::LeftButton);
    QCOMPARE(p.m_ProfileName, QStringLiteral("A_0.05_B"));
    // The page must have announced the new name at all, and it must be the last one announced. The
    // first check also makes sure that the list is not empty when last() is called.
    QVERIFY(
        page.valuesOf(QStringLiteral("sig_proFileChange")).contains(QStringLiteral("A_0.05_B")));
    QCOMPARE(page.valuesOf(QStringLiteral("sig_proFileChange")).last(), QStringLiteral("A_0.05_B"));
    QVERIFY(rowOfTooltip(list, QStringLiteral("A_0.05_B")) >= 0);
    // A negative row means not found: the rebuilt list shows the new name and no longer the old
    // one.
    QVERIFY(rowOfTooltip(list, QStringLiteral("Plain")) < 0);
    editor->hide();
}

// An empty stored column means that nothing may be written and the field goes back to Mine. A name
// counts as taken even if its profile belongs to another indication. Blanks at the ends are cut
// first, so "  Mine " is no change and gives no warning.
void tst_ProfileActions::nameField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("warned");
    QTest::newRow("unchanged with blanks") << QStringLiteral("  Mine ") << QString() << false;
    QTest::newRow("empty") << QStringLiteral("  ") << QString() << true;
    QTest::newRow("this indication") << QStringLiteral("Other") << QString() << true;
    QTest::newRow("another indication") << QStringLiteral("Ortho") << QString() << true;
    QTest::newRow("several indications") << QStringLiteral("Multi") << QString() << true;
    QTest::newRow("free") << QStringLiteral(" Fresh ") << QStringLiteral("Fresh") << false;
}

void tst_ProfileActions::nameField()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, warned);
    installFiles(renameTargets());
    TrelProfileEditForm &e = open(QStringLiteral("Mine"));
    WriteLog log(&e);
    // The raw bytes are kept, so that even a rewrite with the same profiles but another layout
    // would count as a write.
    const QByteArray before = userFileBytes();
    e.form()->profile_name->setText(typed);
    // setText does not send editingFinished, so the end of the input is signalled by hand.
    emit e.form()->profile_name->editingFinished();
    QCOMPARE(m_dialogs->messages.size(), warned ? 1 : 0);
    if (warned)
        QCOMPARE(m_dialogs->messages.first().text,
                 QStringLiteral("The profile name is not valid."));
    // The unchanged name and the refused ones end here. Apart from the warning they look the same:
    // old text in the field, same file, no signal.
    if (stored.isEmpty()) {
        QCOMPARE(e.form()->profile_name->text(), QStringLiteral("Mine"));
        QCOMPARE(userFileBytes(), before);
        QVERIFY(log.entries.isEmpty());
        return;
    }
    bool found = false;
    storedProfileNamed(stored, &found);
    QVERIFY(found);
    // A rename sends only the finished name. sig_SaveProfile belongs to the Save button.
    QCOMPARE(log.entries, QStringList({QStringLiteral("editProfileFinished(%1)").arg(stored)}));
    QCOMPARE(e.m_profileName, stored);
    QCOMPARE(e.form()->listWidget_profiles->item(0)->text(), stored);
}

// A picture 100 wide is shown as it is, and one of 200 x 100 is brought to 64 x 64 without keeping
// its proportions. An unreadable file gives an empty pixmap of size 0 x 0.
void tst_ProfileActions::logo_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("100 wide") << QSize(100, 40) << true << QSize(100, 40);
    QTest::newRow("200 x 100") << QSize(200, 100) << true << QSize(64, 64);
    QTest::newRow("unreadable") << QSize(10, 10) << false << QSize(0, 0);
}

void tst_ProfileActions::logo()
{
    QFETCH(QSize, picture);
    QFETCH(bool, readable);
    QFETCH(QSize, shown);
    installFiles(profileXml(QStringLiteral("Mine")));
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("logo.png"));
    if (readable) {
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(source));
    } else {
        writeFile(source, QByteArray("not a picture"));
    }
    TrelProfileEditForm &e = open(QStringLiteral("Mine"));
    WriteLog log(&e);
    // The answer is queued before the click, because the file dialog is asked while the click is
    // being handled.
    m_dialogs->openFileNames.enqueue({source});
    QTest::mouseClick(e.form()->logoPath, Qt::LeftButton);
    QCOMPARE(m_dialogs->openDialogs.last().filter,
             QStringLiteral("Config file (*.jpg *.png *.jpeg)"));
    QCOMPARE(e.form()->logoPath_new->pixmap().size(), shown);
    // The file is copied to the profile folder even if it cannot be shown, and the profile stores
    // its bare name without a folder.
    QVERIFY(QFileInfo::exists(settingsDir() + QStringLiteral("/profile/logo.png")));
    QCOMPARE(storedProfileNamed(QStringLiteral("Mine")).logoPath, QStringLiteral("logo.png"));
    QCOMPARE(log.entries, QStringList({QStringLiteral("editProfileFinished(Mine)")}));

    // Another picture under the same file name is kept apart from the first.
    QImage other(100, 20, QImage::Format_RGB32);
    other.fill(Qt::blue);
    QVERIFY(other.save(source));
    m_dialogs->openFileNames.enqueue({source});
    QTest::mouseClick(e.form()->logoPath, Qt::LeftButton);
    QCOMPARE(storedProfileNamed(QStringLiteral("Mine")).logoPath, QStringLiteral("logo_1.png"));
    // At 100 wide the picture is shown unscaled, so this pixel has the plain fill colour. Blue
    // proves that the new copy is shown and not the first one.
    QCOMPARE(e.form()->logoPath_new->pixmap().toImage().pixelColor(5, 5), QColor(Qt::blue));
    // The same picture again reuses its copy.
    m_dialogs->openFileNames.enqueue({source});
    QTest::mouseClick(e.form()->logoPath, Qt::LeftButton);
    QCOMPARE(storedProfileNamed(QStringLiteral("Mine")).logoPath, QStringLiteral("logo_1.png"));
    QVERIFY(!QFileInfo::exists(settingsDir() + QStringLiteral("/profile/logo_2.png")));

    // A cancelled file dialog changes nothing.
    QTest::mouseClick(e.form()->logoPath, Qt::LeftButton);
    // Three accepted choices made three entries, including the one that reused a copy. For the
    // last click no answer was queued, which the scripted dialog treats as cancelled.
    QCOMPARE(log.entries.size(), 3);
}

// The profile goes from Mine to A_0.05, First and Second, with a logo set in between. Each write
// has to address the name left by the one before it; with an older name the store would not find
// the entry.
void tst_ProfileActions::laterWritesFollowTheStoredName()
{
    installFiles(profileXml(QStringLiteral("Mine")));
    TrelProfileEditForm &e = open(QStringLiteral("Mine"));
    e.form()->Material->setText(QStringLiteral("A"));
    QTest::mouseClick(e.form()->btn_save, Qt::LeftButton);
    QCOMPARE(e.m_profileName, QStringLiteral("A_0.05"));

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("mark.png"));
    QImage image(100, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(source));
    m_dialogs->openFileNames.enqueue({source});
    QTest::mouseClick(e.form()->logoPath, Qt::LeftButton);
    QCOMPARE(storedProfileNamed(QStringLiteral("A_0.05")).logoPath, QStringLiteral("mark.png"));

    e.form()->profile_name->setText(QStringLiteral("First"));
    emit e.form()->profile_name->editingFinished();
    e.form()->profile_name->setText(QStringLiteral("Second"));
    emit e.form()->profile_name->editingFinished();
    bool found = false;
    const Profile stored = storedProfileNamed(QStringLiteral("Second"), &found);
    QVERIFY(found);
    // The logo was set two renames ago and must have moved along with the entry, which is still
    // the only one.
    QCOMPARE(stored.logoPath, QStringLiteral("mark.png"));
    QCOMPARE(storedProfileCount(), 1);
    QVERIFY(m_dialogs->messages.isEmpty());
}

// XML 1.0 allows neither these control characters nor U+FFFF nor half of a surrogate pair, so
// those rows are refused. The last two are unusual but valid text and must be stored unchanged.
void tst_ProfileActions::hostileTextThroughTheEditor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    QTest::newRow("U+0001") << QString(QChar(0x1)) + QStringLiteral("x") << true;
    QTest::newRow("U+000B") << QStringLiteral("a") + QChar(0xB) + QStringLiteral("b") << true;
    QTest::newRow("U+FFFF") << QStringLiteral("x") + QChar(0xFFFF) << true;
    QTest::newRow("lone surrogate") << QStringLiteral("x") + QChar(0xDC00) << true;
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('m')) << false;
    QTest::newRow("../x") << QStringLiteral("../x") << false;
}

void tst_ProfileActions::hostileTextThroughTheEditor()
{
    QFETCH(QString, text);
    QFETCH(bool, refused);
    // The file is parsed anew at each call. It must stay readable after every step, whether the
    // text was refused or stored.
    const auto readable = [] {
        QDomDocument doc;
        return bool(TrelPrinterFile::readDocument(userFile(), doc));
    };
    installFiles(profileXml(QStringLiteral("Mine")) + profileXml(QStringLiteral("Other")));
    TrelProfileEditForm &e = open(QStringLiteral("Mine"));
    Ui_TrelProfileEditForm *f = e.form();

    // Typed or pasted: the field refuses what the files cannot hold.
    f->Material->clear();
    // insert() takes the way of typed or pasted text and meets the field's refusal. setText()
    // further down does not, which is why the save needs a check of its own.
    f->Material->insert(text);
    QCOMPARE(f->Material->text(), refused ? QString() : text);

    // Set past the field (as a program would): Save says why and writes nothing.
    const QByteArray before = TrelTest::readAll(userFile());
    f->Material->setText(text);
    f->thickness->setValue(0.05);
    QTest::mouseClick(f->btn_save, Qt::LeftButton);
    QVERIFY(readable());
    const QString derived = text + QStringLiteral("_0.05");
    if (refused) {
        QCOMPARE(m_dialogs->messages.size(), 1);
        QVERIFY2(m_dialogs->messages.first().text.contains(QLatin1String("cannot hold")),
                 qPrintable(m_dialogs->messages.first().text));
        // The message alone is not enough: the file must be the same byte for byte.
        QCOMPARE(TrelTest::readAll(userFile()), before);
    } else {
        QVERIFY(m_dialogs->messages.isEmpty());
        bool found = false;
        QCOMPARE(storedProfileNamed(derived, &found).material, text);
        QVERIFY(found);
    }

    // Renamed in the list: refused with the name message, or stored as typed.
    m_dialogs->messages.clear();
    // After a refused save the list still shows Mine. Otherwise the item already bears the derived
    // name, for example ../x_0.05.
    const QString shown = refused ? QStringLiteral("Mine") : derived;
    QListWidgetItem *item = nullptr;
    for (int i = 0; i < f->listWidget_profiles->count(); ++i) {
        if (f->listWidget_profiles->item(i)->text() == shown)
            item = f->listWidget_profiles->item(i);
    }
    QVERIFY(item);
    // Refused rows try the bad text itself as the name. The others append R, so ../x_0.05 is to
    // become ../xR, a name that is not yet in the file.
    const QString renamed = refused ? text : text + QStringLiteral("R");
    f->listWidget_profiles->setCurrentItem(item);
    // The slots are called by name through the meta-object, in the order a user would cause them:
    // a double click begins the edit, the text changes, then the edit ends.
    QMetaObject::invokeMethod(&e, "on_listWidget_profiles_itemDoubleClicked",
                              Q_ARG(QListWidgetItem *, item));
    item->setText(renamed);
    QMetaObject::invokeMethod(&e, "editFinishSlot");
    QVERIFY(readable());
    bool found = false;
    storedProfileNamed(renamed, &found);
    QCOMPARE(found, !refused);
    QCOMPARE(m_dialogs->messages.size(), refused ? 1 : 0);
    // The refused rows end here, since no profile bears such a name that could be exported.
    if (refused)
        return;

    // Exported: the proposed file name stays in the folder, and the file reads back equal.
    const QString exported = settingsDir() + QStringLiteral("/hostile.tcfg");
    m_dialogs->saveFileNames.enqueue(exported);
    // The item is selected again after the rename. The file holds two profiles, and just this one
    // is expected back from the export.
    f->listWidget_profiles->setCurrentItem(item);
    item->setSelected(true);
    QMetaObject::invokeMethod(&e, "on_btn_export_clicked");
    // A name such as ../xR must not lead the proposed path out of its folder, although the profile
    // itself keeps the name.
    QVERIFY(!m_dialogs->saveDialogs.last().dir.contains(QLatin1String("../")));
    QList<Profile> back;
    QVERIFY(store()->importProfile(exported, back, kType, kSn, kCompany, QString(), QString()));
    QCOMPARE(back.size(), 1);
    QCOMPARE(back.first().name, renamed);
    QCOMPARE(back.first().material, text);
}

void tst_ProfileActions::builtInProfileOffersNoSave()
{
    // Typing in Material or Application of the maker's profile once offered a
    // Save that replaced it under the new name.
    const QString builtIn = QStringLiteral("tDental Model Stone_0.1");
    installFiles(profileXml(QStringLiteral("Mine")) + profileXml(builtIn));
    TrelProfileEditForm &e = openEditor(m_editor, builtIn);
    Ui_TrelProfileEditForm *f = e.form();
    QCOMPARE(e.curProfile.name, builtIn);
    QVERIFY(f->Material->isReadOnly());
    QVERIFY(f->Application->isReadOnly());
    // Moving the cursor sends cursorPositionChanged even in a read-only field. That must not be
    // taken for an edit and turn Save on.
    f->Material->setCursorPosition(0);
    f->Material->setCursorPosition(2);
    f->Application->setCursorPosition(1);
    QVERIFY(!f->btn_save->isEnabled());

    // Whoever presses it, the store keeps the built-in entry as it is.
    const QByteArray before = TrelTest::readAll(userFile());
    f->Material->setText(QStringLiteral("tDental Model StoneX"));
    // The slot is called by name, so the save is attempted whatever the state of the button.
    // setText() works on a read-only field too, so there is a new name to refuse.
    QMetaObject::invokeMethod(&e, "on_btn_save_clicked");
    QCOMPARE(TrelTest::readAll(userFile()), before);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY(m_dialogs->messages.first().text.contains(QLatin1String("built-in")));
    bool found = false;
    storedProfileNamed(builtIn, &found);
    QVERIFY(found);

    // A user profile's fields stay editable.
    openEditor(m_editor, QStringLiteral("Mine"));
    // The lock has to be set anew for each profile shown. Having shown a built-in one must not
    // leave the fields closed for the next.
    QVERIFY(!f->Material->isReadOnly());
}

void tst_ProfileActions::fullDiskDuringSaveKeepsTheFile()
{
    installFiles(profileXml(QStringLiteral("Mine")));
    TrelProfileEditForm &e = open(QStringLiteral("Mine"));
    Ui_TrelProfileEditForm *f = e.form();
    const QByteArray before = TrelTest::readAll(userFile());
    f->Material->setText(QStringLiteral("A"));
    {
        // The limit is half the size of the present file, but at least 64 bytes: with 3000 bytes
        // it is 1500. Writing the whole file then fails part of the way through.
        TrelTest::FileSizeLimit full(qMax<rlim_t>(64, rlim_t(before.size() / 2)));
        // Where the limit cannot be set, the save would simply succeed and the checks below would
        // fail without reason, so the test is skipped.
        if (!full.isActive())
            QSKIP("the file size limit cannot be set here");
        QTest::mouseClick(f->btn_save, Qt::LeftButton);
    }
    // The file is read after the block, outside the limit. The failed write must have left the old
    // content whole, not a shortened file.
    QCOMPARE(TrelTest::readAll(userFile()), before);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(m_dialogs->messages.first().text.contains(QLatin1String("PrinterConfig_v2.xml")),
             qPrintable(m_dialogs->messages.first().text));
    // The editor stays on the profile as stored, so another try still addresses Mine.
    QCOMPARE(e.curProfile.name, QStringLiteral("Mine"));
}

TREL_TEST_WIDGETS_MAIN(tst_ProfileActions)
#include "tst_profileactions.moc"
