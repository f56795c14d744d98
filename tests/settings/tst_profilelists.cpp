// The Settings page's manufacturer and profile lists: membership, selection
// hints, click and announce orders, deleting, the add tiles, the in-place rename,
// logos and opening the profile editor.

#include "TrelSettingsTestSupport.h"

#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"

#include "settings/TrelPrintSettingForm.h"
#include "settings/TrelProfileEditForm.h"
#include "settings/TrelSettingsTiles.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <memory>

using namespace SettingsTest;

namespace {

// Gives a null document when the user file can't be opened. companies() then finds no Printer in
// it and returns an empty list, so a missing file shows up in a test as missing names and not as a
// crash.
QDomDocument readUserFile()
{
    QDomDocument doc;
    QFile file(userFile());
    if (file.open(QIODevice::ReadOnly))
        doc.setContent(&file);
    return doc;
}

// Replaces the whole user file with doc, so anything stored after doc was read is lost. Tests
// therefore read, edit and write in one go, before adding more to the store. The QFile closes on
// return, which puts the full text on disk before the next read.
void writeUserFile(const QDomDocument &doc)
{
    QFile file(userFile());
    // QVERIFY returns from this helper only. If the open fails, the failure is recorded but the
    // calling test runs on with the old file.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(doc.toByteArray(4));
}

// Every Company element of the printer sn.
QList<QDomElement> companies(QDomDocument &doc, const QString &sn)
{
    // The elements returned are handles on the nodes of doc, not copies of them. Calling
    // setAttribute on one changes doc itself, which is why callers can loop over them by value and
    // then pass doc to writeUserFile(). The order is that of the file.
    QList<QDomElement> out;
    const QDomNodeList printers = doc.elementsByTagName(QStringLiteral("Printer"));
    for (int i = 0; i < printers.size(); ++i) {
        const QDomElement printer = printers.at(i).toElement();
        if (printer.attribute(QStringLiteral("sn")) != sn)
            continue;
        for (QDomElement c = printer.firstChildElement(QStringLiteral("Company")); !c.isNull();
             c = c.nextSiblingElement(QStringLiteral("Company")))
            out.append(c);
    }
    return out;
}

// Reads the file again on every call, so the names are what is stored now, in file order and for
// every indication. tileNames() on mCurrentCompanys gives only what the page lists for the
// indication selected.
QStringList companyNames(const QString &sn)
{
    QDomDocument doc = readUserFile();
    QStringList out;
    for (const QDomElement &c : companies(doc, sn))
        out.append(c.attribute(QStringLiteral("name")));
    return out;
}

// Takes the names from the page's data list and not from the list widget, so the add tile at the
// end of the widget is not among them.
QStringList tileNames(const QList<Company> &list)
{
    QStringList out;
    for (const Company &c : list)
        out.append(c.name);
    return out;
}

QStringList tileNames(const QList<Profile> &list)
{
    QStringList out;
    for (const Profile &p : list)
        out.append(p.name);
    return out;
}

} // namespace

// Each test gets a fresh store and a fresh set of scripted dialogs from init(), builds its page
// with page(), and then drives it through list clicks, slots and update calls. Results are checked
// in the page's members, the widgets, the logged signals, QSettings and the user file.
class tst_ProfileLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void manufacturerHints_data();
    void manufacturerHints();
    void profileHints_data();
    void profileHints();
    void aNumericProfileNameIsFoundByName();
    void savedProfileThatIsGoneFallsBackToTheFirst();
    void membershipAndSortOrder();
    void indicationWithoutManufacturers();
    void profileClickAnnouncesInOrder();
    void manufacturerClickMakesItsFirstProfileCurrent();
    void clickBesideTheAddButtons();
    void deletingManufacturers();
    void deletingAManufacturerAsksFirst_data();
    void deletingAManufacturerAsksFirst();
    void deletingProfiles();
    void addingManufacturers();
    void addingProfiles();
    void supportValuesByIndication_data();
    void supportValuesByIndication();
    void rename();
    void logos();
    void editorIsOpenedWithTheTarget();
    void menus();
    void pageWithManufacturersAndProfilesIsDrawn();

private:
    // Records the messages shown and answers them from a queue, so a test has to enqueue its
    // answer before it triggers the question.
    std::unique_ptr<TrelScriptedDialogs> m_dialogs;
    // Held as a member so that cleanup() destroys the page even when a failed check leaves the
    // test early. A further call of page() replaces it, and references from the earlier call are
    // then dangling.
    std::unique_ptr<TrelPrintSetting> m_page;

    // A page whose current printer has the manufacturers given (Trel removed
    // unless named), each serving every indication, with profiles per manufacturer.
    TrelPrintSetting &page(const QStringList &manufacturers,
                           const QHash<QString, QStringList> &profiles = {});
    void addProfile(const QString &company, const QString &name,
                    const QString &indication = QStringLiteral("Scan to Model"),
                    const QString &logo = QString());
};

void tst_ProfileLists::initTestCase()
{
    // The factory belongs to the class and not to one page, so it is set once, before the first
    // page is constructed.
    TrelPrintSetting::setDiscoveryFactory(&FakeBackend::make);
}

void tst_ProfileLists::init()
{
    // Runs before every test function and also before every data row, so no row sees manufacturers
    // or profiles left by the row before it. Within one test the store is kept, even across
    // several calls of page().
    freshStore();
    m_dialogs = std::make_unique<TrelScriptedDialogs>();
}

void tst_ProfileLists::cleanup()
{
    // The page goes first, so the scripted dialogs are still there while it is torn down.
    m_page.reset();
    m_dialogs.reset();
}

// Needs m_page, whose printer the profile is stored under. It changes the store only: the page
// lists the profile after the next update call.
void tst_ProfileLists::addProfile(const QString &company, const QString &name,
                                  const QString &indication, const QString &logo)
{
    Profile profile;
    // The printer type's first default profile supplies the values that are not set below.
    store()->getFirstProfileInDefault(m_page->m_PrinterType, profile);
    profile.name = name;
    // The material differs from the name so that logos() can tell which of the two a tile shows in
    // place of a picture.
    profile.material = name + QStringLiteral(" resin");
    profile.logoPath = logo;
    profile.modelType = indication;
    // membershipAndSortOrder() expects this value as the tile title 0.050 mm, and
    // savedProfileThatIsGoneFallsBackToTheFirst() expects it in the loaded profile. Change it
    // together with them.
    profile.slice.thickness = 0.05;
    const QString stored = store()
                               ->addProfile2UserProperty(m_page->m_SelectedPrinterProperty, profile,
                                                         m_page->m_PrinterType, m_page->m_PrinterSN,
                                                         company, indication)
                               .value;
    // The store reports the name it used. A different one would make the later lookups by name
    // miss the profile.
    QCOMPARE(stored, name);
}

TrelPrintSetting &tst_ProfileLists::page(const QStringList &manufacturers,
                                         const QHash<QString, QStringList> &profiles)
{
    // The page is constructed while the store still lacks the manufacturers wanted, because its
    // printer type and serial number are needed to add them. The two update calls at the end bring
    // its lists up to date.
    m_page = std::make_unique<TrelPrintSetting>();
    TrelPrintSetting &p = *m_page;
    for (const QString &name : manufacturers) {
        // Trel is not added here, since a fresh store is taken to hold it already. A test that has
        // removed it by an earlier page() call can't get it back by naming it.
        if (name == QLatin1String("Trel"))
            continue;
        Company company;
        company.name = name;
        (void)store()->addCompany2UserProperty(p.m_PrinterType, p.m_PrinterSN, company, QString());
    }
    // Comes after the additions, so the printer keeps at least one manufacturer as long as the
    // list names one.
    if (!manufacturers.contains(QStringLiteral("Trel")))
        (void)store()->deleteCompanyFromUserProperty(p.m_PrinterType, p.m_PrinterSN, QString(),
                                                     QStringLiteral("Trel"));
    // QHash has no fixed order, so the manufacturers may be served in any sequence. The profiles
    // of one manufacturer are added in the order listed, which lets a test pass them unsorted.
    for (auto it = profiles.cbegin(); it != profiles.cend(); ++it) {
        for (const QString &name : it.value())
            addProfile(it.key(), name);
    }
    // Manufacturers come first because the profile list is that of the current manufacturer. The
    // empty hints make the first entry of each list current.
    p.updateCompanys(QString());
    p.updateProfilesInit(QString());
    return p;
}

void tst_ProfileLists::manufacturerHints_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("row");
    QTest::newRow("name") << "B"
                          << "B" << 1;
    QTest::newRow("number") << "2"
                            << "B" << 1;
    QTest::newRow("unknown name") << "X"
                                  << "A" << 0;
    QTest::newRow("empty") << ""
                           << "A" << 0;
    // Hint 9 would be row 8, and three manufacturers have no such row. No tile is selected, yet
    // the manufacturer that was current, A, stays so.
    QTest::newRow("number beyond") << "9"
                                   << "A" << -1;
}

// A hint is a name or a number counted from one: 2 means row 1, which is B. An unknown or empty
// name falls back to row 0, while a number past the end selects nothing.
void tst_ProfileLists::manufacturerHints()
{
    QFETCH(QString, hint);
    QFETCH(QString, current);
    QFETCH(int, row);
    TrelPrintSetting &p = page({"A", "B", "C"});
    QCOMPARE(tileNames(p.mCurrentCompanys), (QStringList{"A", "B", "C"}));
    // Clears the selection that page() left on row 0. Without this, a hint that should select A
    // would pass even if updateCompanys() selected nothing.
    p.form()->listWidget_Manufacturer->setCurrentRow(-1);
    p.updateCompanys(hint);
    QCOMPARE(p.m_Manufacturer, current);
    QCOMPARE(p.form()->listWidget_Manufacturer->currentRow(), row);
    QCOMPARE(QSettings().value(QStringLiteral("PrinterSetting/Manufacturer")).toString(), current);
}

void tst_ProfileLists::profileHints_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("row");
    QTest::newRow("name") << "B"
                          << "B" << 1;
    QTest::newRow("number") << "2"
                            << "B" << 1;
    QTest::newRow("unknown name: the first") << "X"
                                             << "A" << 0;
    QTest::newRow("empty") << ""
                           << "A" << 0;
    QTest::newRow("number beyond: no tile, the current one stays") << "9"
                                                                   << "C" << -1;
}

// Profile hints follow the same rules as manufacturer hints. In addition updateProfile is
// announced exactly once per call, even when the hint matches no tile.
void tst_ProfileLists::profileHints()
{
    QFETCH(QString, hint);
    QFETCH(QString, current);
    QFETCH(int, row);
    // Added as C, A, B and expected as A, B, C, so the order seen comes from sorting and not from
    // the order of storing.
    TrelPrintSetting &p = page({"M"}, {{"M", {"C", "A", "B"}}});
    QCOMPARE(tileNames(p.mCurrentProfiles), (QStringList{"A", "B", "C"}));
    // Makes the last profile current first. With A current, falling back to the first profile and
    // keeping the current one would look the same; with C they differ, as the rows for X and 9
    // show.
    p.updateProfilesInit(QStringLiteral("C"));
    p.form()->listWidget_profile->setCurrentRow(-1);
    SignalLog log(&p);
    p.updateProfilesInit(hint);
    QCOMPARE(p.m_ProfileName, current);
    QCOMPARE(p.mCurrentProfile.name, current);
    QCOMPARE(p.form()->listWidget_profile->currentRow(), row);
    QCOMPARE(log.valuesOf(QStringLiteral("updateProfile")), QStringList{current});
    QCOMPARE(QSettings().value(QStringLiteral("PrinterSetting/ProfileName")).toString(), current);
}

// A name wins over a position. The profile called 3 sorts to row 0, whereas 3 read as a number
// would be row 2, the profile B.
void tst_ProfileLists::aNumericProfileNameIsFoundByName()
{
    TrelPrintSetting &p = page({"M"}, {{"M", {"A", "B", "3"}}});
    QCOMPARE(tileNames(p.mCurrentProfiles), (QStringList{"3", "A", "B"}));
    p.updateProfilesInit(QStringLiteral("3"));
    QCOMPARE(p.m_ProfileName, QStringLiteral("3"));
    QCOMPARE(p.form()->listWidget_profile->currentRow(), 0);
}

void tst_ProfileLists::savedProfileThatIsGoneFallsBackToTheFirst()
{
    {
        TrelPrintSetting &p = page({"M"}, {{"M", {"A", "B"}}});
        p.updateProfilesInit(QStringLiteral("B"));
        (void)store()->deleteProfileFromUserProperty(
            p.m_PrinterType, p.m_PrinterSN, QStringLiteral("B"), QString(), QStringLiteral("M"));
        // The first page has to be gone before the second is made, so that the second starts from
        // the saved settings alone, as after a restart.
        m_page.reset();
    }
    TrelPrintSetting restarted;
    QCOMPARE(restarted.m_Manufacturer, QStringLiteral("M"));
    QCOMPARE(restarted.m_ProfileName, QStringLiteral("A"));
    QCOMPARE(restarted.mCurrentProfile.name, QStringLiteral("A"));
    // Shows that the values of A were loaded too, and not just its name.
    QCOMPARE(restarted.mCurrentProfile.slice.thickness, 0.05);
}

void tst_ProfileLists::membershipAndSortOrder()
{
    TrelPrintSetting &p = page({"Both", "Other"});
    QDomDocument doc = readUserFile();
    // ModelType is a comma-separated list of the indications a manufacturer serves. Both is cut
    // down to two of them, while Other keeps serving all and so acts as the control in the loop
    // below.
    for (QDomElement c : companies(doc, p.m_PrinterSN)) {
        if (c.attribute(QStringLiteral("name")) == QLatin1String("Both"))
            c.setAttribute(QStringLiteral("ModelType"),
                           QStringLiteral("Scan to Model,Orthodontic Model"));
    }
    // Has to come before the profiles are added: doc was read earlier, and writing it later would
    // wipe them out.
    writeUserFile(doc);
    addProfile(QStringLiteral("Both"), QStringLiteral("alpha"));
    addProfile(QStringLiteral("Both"), QStringLiteral("Zeta"));

    QListWidget *indications = p.form()->listWidget_model_type;
    for (const QString &indication :
         {QStringLiteral("Scan to Model"), QStringLiteral("Orthodontic Model"),
          QStringLiteral("Splint")}) {
        clickRow(indications, rowOfTooltip(indications, indication));
        const bool member = indication != QLatin1String("Splint");
        QCOMPARE(tileNames(p.mCurrentCompanys).contains(QStringLiteral("Both")), member);
        QVERIFY(tileNames(p.mCurrentCompanys).contains(QStringLiteral("Other")));
    }
    // The loop ends on Splint, where Both is not listed, so an indication it serves must be
    // selected again before it can be made current.
    clickRow(indications, rowOfTooltip(indications, QStringLiteral("Scan to Model")));
    p.updateCompanys(QStringLiteral("Both"));
    p.updateProfilesInit(QString());
    // The sort is case-sensitive: capital Z has a lower character code than small a, so Zeta comes
    // before alpha although it was added second.
    QCOMPARE(tileNames(p.mCurrentProfiles), (QStringList{"Zeta", "alpha"}));
    QListWidget *profiles = p.form()->listWidget_profile;
    auto *tile = qobject_cast<ProfileInfoWnd *>(profiles->itemWidget(profiles->item(0)));
    QVERIFY(tile);
    QCOMPARE(tile->title->text(), QStringLiteral("0.050 mm"));
    QCOMPARE(tile->m_manufacturer, QStringLiteral("Both"));
    QCOMPARE(profiles->item(0)->toolTip(), QStringLiteral("Zeta"));
}

// When no manufacturer serves the indication, each list holds only its add tile. The manufacturer
// name is kept, the profile name is emptied, and sig_profileState announces false once.
void tst_ProfileLists::indicationWithoutManufacturers()
{
    TrelPrintSetting &p = page({"Only"}, {{"Only", {"P"}}});
    QDomDocument doc = readUserFile();
    for (QDomElement c : companies(doc, p.m_PrinterSN))
        c.setAttribute(QStringLiteral("ModelType"), QStringLiteral("Scan to Model"));
    writeUserFile(doc);
    SignalLog log(&p);
    QListWidget *indications = p.form()->listWidget_model_type;
    clickRow(indications, rowOfTooltip(indications, QStringLiteral("Splint")));
    QCOMPARE(p.form()->listWidget_Manufacturer->count(), 1);
    QVERIFY(qobject_cast<ManufacturerAddButton *>(
        p.form()->listWidget_Manufacturer->itemWidget(p.form()->listWidget_Manufacturer->item(0))));
    QCOMPARE(p.m_Manufacturer, QStringLiteral("Only"));
    QCOMPARE(log.valuesOf(QStringLiteral("sig_profileState")),
             QStringList{QStringLiteral("false")});
    QVERIFY(p.m_ProfileName.isEmpty());
    QCOMPARE(p.form()->listWidget_profile->count(), 1);
}

void tst_ProfileLists::profileClickAnnouncesInOrder()
{
    TrelPrintSetting &p = page({"M"}, {{"M", {"P1", "P2"}}});
    SignalLog log(&p);
    clickRow(p.form()->listWidget_profile, 1);
    // Positions count from zero: 3 is the first sig_proFileChange, 4 is sig_PrinterInfo and 7 is
    // the second sig_proFileChange. The list is compared whole, so an extra, missing or moved
    // signal fails here before the positions are used.
    QCOMPARE(log.names, (QStringList{"sig_currentPrinterList", "sig_pinterChange",
                                     "sig_upDatePrinterSettingInfo", "sig_proFileChange",
                                     "sig_PrinterInfo", "updatePrinterProperty", "updateProfile",
                                     "sig_proFileChange", "sig_upDatePrinterSettingInfo"}));
    // The refresh announces the profile current so far, the click the new one.
    QCOMPARE(log.values.at(3), QStringLiteral("P1"));
    QCOMPARE(log.values.at(4), QStringLiteral("P2"));
    QCOMPARE(log.values.at(7), QStringLiteral("P2"));
    QCOMPARE(p.m_ProfileIndex, 1);
    QCOMPARE(QSettings().value(QStringLiteral("PrinterSetting/ProfileName")).toString(),
             QStringLiteral("P2"));
}

void tst_ProfileLists::manufacturerClickMakesItsFirstProfileCurrent()
{
    // The profiles of B are stored as B2, B1, so the B1 expected below is the first in sort order
    // and not the first one added.
    TrelPrintSetting &p = page({"A", "B"}, {{"A", {"A1", "A2"}}, {"B", {"B2", "B1"}}});
    QCOMPARE(p.m_Manufacturer, QStringLiteral("A"));
    clickRow(p.form()->listWidget_Manufacturer, 1);
    QCOMPARE(p.m_Manufacturer, QStringLiteral("B"));
    QCOMPARE(p.m_ProfileName, QStringLiteral("B1"));
    QCOMPARE(QSettings().value(QStringLiteral("PrinterSetting/Manufacturer")).toString(),
             QStringLiteral("B"));
}

// Clicks the row of an add tile without pressing its button. Nothing is added and the current
// names stay, but the two lists differ: the profile list announces its current profile again, the
// manufacturer list emits nothing.
void tst_ProfileLists::clickBesideTheAddButtons()
{
    TrelPrintSetting &p = page({"A", "B"}, {{"A", {"A1", "A2"}}});
    clickRow(p.form()->listWidget_profile, 1);
    SignalLog log(&p);
    clickRow(p.form()->listWidget_profile, 2); // the add tile
    QCOMPARE(p.m_ProfileName, QStringLiteral("A2"));
    QCOMPARE(log.valuesOf(QStringLiteral("sig_proFileChange")),
             (QStringList{QStringLiteral("A2"), QStringLiteral("A2")}));

    log.clear();
    clickRow(p.form()->listWidget_Manufacturer, 2);
    // The index follows the click even onto the add tile. With two manufacturers it is now 2, one
    // past the end of mCurrentCompanys, so it must be checked before it is used there.
    QCOMPARE(p.m_ManufacturerIndex, 2);
    QCOMPARE(p.m_Manufacturer, QStringLiteral("A"));
    QVERIFY(log.names.isEmpty());
}

// The checks run in a fixed order: the last manufacturer is refused, then the default one, and
// only then comes the question. The three pages share one store, so each starts from what the one
// before it left.
void tst_ProfileLists::deletingManufacturers()
{
    {
        // One manufacturer: refused before the default-manufacturer rule.
        TrelPrintSetting &p = page({"Trel"});
        // Invoked by name through the meta-object. No answer is queued, because a refusal only
        // informs.
        QVERIFY(QMetaObject::invokeMethod(&p, "onItemClickedManufacturerDelSlot"));
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages.first().text,
                 QStringLiteral(
                     "The Manufacturer cannot be deleted. At least one Manufacturer is required."));
    }
    // Emptied between the steps because the checks look at the first message and at the number of
    // messages.
    m_dialogs->messages.clear();
    {
        TrelPrintSetting &p = page({"Trel", "A"});
        p.updateCompanys(QStringLiteral("Trel"));
        QVERIFY(QMetaObject::invokeMethod(&p, "onItemClickedManufacturerDelSlot"));
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages.first().text,
                 QStringLiteral("Unable to delete default manufacturer"));
        QVERIFY(companyNames(p.m_PrinterSN).contains(QStringLiteral("Trel")));
    }
    m_dialogs->messages.clear();
    TrelPrintSetting &p = page({"A", "B", "C", "D"}, {{"B", {"B1"}}});
    // C is row 2 of A, B, C, D. After the deletion the row before it becomes current, which is B,
    // and its first profile B1 with it.
    p.updateCompanys(QStringLiteral("C"));
    m_dialogs->messageAnswers.enqueue(TrelMessageYes);
    QVERIFY(QMetaObject::invokeMethod(&p, "onItemClickedManufacturerDelSlot"));
    QCOMPARE(m_dialogs->messages.first().text,
             QStringLiteral("Are you sure to delete this Material Manufacturer?"));
    QCOMPARE(tileNames(p.mCurrentCompanys), (QStringList{"A", "B", "D"}));
    QCOMPARE(p.m_Manufacturer, QStringLiteral("B"));
    QCOMPARE(p.m_ProfileName, QStringLiteral("B1"));
    QCOMPARE(companyNames(p.m_PrinterSN), (QStringList{"A", "B", "D"}));
    // Row 0 deleted: the new first one is current.
    p.updateCompanys(QStringLiteral("A"));
    m_dialogs->messageAnswers.enqueue(TrelMessageYes);
    QVERIFY(QMetaObject::invokeMethod(&p, "onItemClickedManufacturerDelSlot"));
    QCOMPARE(p.m_Manufacturer, QStringLiteral("B"));
}

void tst_ProfileLists::deletingAManufacturerAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("no") << int(TrelMessageCancel);
    QTest::newRow("closed") << int(TrelMessageClosed);
}

// Any answer but yes must leave everything as it was, for manufacturers and profiles alike.
// Comparing the file's bytes also catches a rewrite that keeps the same names.
void tst_ProfileLists::deletingAManufacturerAsksFirst()
{
    QFETCH(int, answer);
    TrelPrintSetting &p = page({"A", "B"}, {{"A", {"P1", "P2"}}});
    const QByteArray before = userFileBytes();
    m_dialogs->messageAnswers.enqueue(answer);
    QVERIFY(QMetaObject::invokeMethod(&p, "onItemClickedManufacturerDelSlot"));
    // One answer is used up per question, so the second deletion needs its own.
    m_dialogs->messageAnswers.enqueue(answer);
    QVERIFY(QMetaObject::invokeMethod(&p, "onItemClickedProfileDelSlot"));
    QCOMPARE(m_dialogs->messages.size(), 2);
    QCOMPARE(userFileBytes(), before);
    QCOMPARE(p.mCurrentCompanys.size(), 2);
    QCOMPARE(p.mCurrentProfiles.size(), 2);
}

void tst_ProfileLists::deletingProfiles()
{
    TrelPrintSetting &p = page({"M"}, {{"M", {"P1", "P2", "P3"}}});
    // P2 is row 1, so the row before it, P1, becomes current. Deleting P1 at row 0 then leaves the
    // new first one, P3, current.
    p.updateProfilesInit(QStringLiteral("P2"));
    m_dialogs->messageAnswers.enqueue(TrelMessageYes);
    QVERIFY(QMetaObject::invokeMethod(&p, "onItemClickedProfileDelSlot"));
    QCOMPARE(m_dialogs->messages.last().text,
             QStringLiteral("Are you sure to delete this profile?"));
    QCOMPARE(tileNames(p.mCurrentProfiles), (QStringList{"P1", "P3"}));
    QCOMPARE(p.m_ProfileName, QStringLiteral("P1"));

    m_dialogs->messageAnswers.enqueue(TrelMessageYes);
    QVERIFY(QMetaObject::invokeMethod(&p, "onItemClickedProfileDelSlot"));
    QCOMPARE(tileNames(p.mCurrentProfiles), QStringList{"P3"});
    QCOMPARE(p.m_ProfileName, QStringLiteral("P3"));

    m_dialogs->messages.clear();
    // The last profile is refused without a question, so no answer is queued here.
    QVERIFY(QMetaObject::invokeMethod(&p, "onItemClickedProfileDelSlot"));
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().text,
             QStringLiteral("The profile cannot be deleted. At least one profile is required."));
    QCOMPARE(tileNames(p.mCurrentProfiles), QStringList{"P3"});
}

void tst_ProfileLists::addingManufacturers()
{
    TrelPrintSetting &p = page({"A"}, {{"A", {"P1"}}});
    QListWidget *list = p.form()->listWidget_Manufacturer;
    for (const QString &expected :
         {QStringLiteral("New Manufacturer"), QStringLiteral("New Manufacturer_1")}) {
        // A new log per pass, so the single sig_profileState expected belongs to this click alone.
        SignalLog log(&p);
        // The add tile is the last item and is looked up again in each pass, because adding
        // rebuilds the list and its tiles.
        auto *add = qobject_cast<ManufacturerAddButton *>(
            list->itemWidget(list->item(list->count() - 1)));
        QVERIFY(add);
        add->pushButton_add->click();
        QCOMPARE(p.m_Manufacturer, expected);
        // The new manufacturer sits just before the add tile. After the first pass the list has A,
        // the new one and the add tile, so the row is 3 - 2 = 1.
        QCOMPARE(list->currentRow(), list->count() - 2);
        QCOMPARE(log.valuesOf(QStringLiteral("sig_profileState")),
                 QStringList{QStringLiteral("false")});
        QVERIFY(p.mCurrentProfiles.isEmpty());
        // The old tiles go after the event that rebuilt their list.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCOMPARE(tileNames(p.mCurrentCompanys),
             (QStringList{"A", "New Manufacturer", "New Manufacturer_1"}));
}

void tst_ProfileLists::addingProfiles()
{
    TrelPrintSetting &p = page({"M"}, {{"M", {"New Profile"}}});
    TrelProfileEditForm &editor = *p.profileEditor();
    QListWidget *indications = p.form()->listWidget_model_type;
    // The existing New Profile belongs to Scan to Model and is not listed here. The new one is
    // still called New Profile_1, so names are unique per manufacturer across indications and not
    // only within the visible list.
    clickRow(indications, rowOfTooltip(indications, QStringLiteral("Diagnostic Model")));
    QListWidget *list = p.form()->listWidget_profile;
    auto *add = qobject_cast<ProfileAddButton *>(list->itemWidget(list->item(list->count() - 1)));
    QVERIFY(add);
    add->pushButton_add->click();
    QCOMPARE(p.m_ProfileName, QStringLiteral("New Profile_1"));
    QCOMPARE(tileNames(p.mCurrentProfiles), QStringList{"New Profile_1"});
    QVERIFY(editor.isVisible());
    QCOMPARE(editor.m_profileName, QStringLiteral("New Profile_1"));
    QCOMPARE(editor.curProfile.name, QStringLiteral("New Profile_1"));
    QCOMPARE(editor.m_modelType, QStringLiteral("Diagnostic Model"));
    // Read back from the store, which shows that the support values for the indication were saved
    // with the new profile and not just shown in the editor.
    const SupportsParameter supports = store()->getSupportsInUserProperty(
        p.m_PrinterType, p.m_PrinterSN, QStringLiteral("M"), QStringLiteral("New Profile_1"));
    QCOMPARE(supports._LiftHeight, 0.0f);
    QCOMPARE(supports._Spacing, 3.0f);
    QCOMPARE(supports._BaseType, QStringLiteral("Full"));
    QCOMPARE(p.mCurrentProfile.slice.offset_x, 1.0f);
    QCOMPARE(p.mCurrentProfile.slice.shrink_in, 0.0);
    editor.hide();
}

void tst_ProfileLists::supportValuesByIndication_data()
{
    QTest::addColumn<QString>("indication");
    QTest::addColumn<float>("lift");
    QTest::addColumn<float>("spacing");
    QTest::addColumn<float>("touchPoint");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("base");
    // The values need the f suffix: the type streamed in must be that of the column, and a plain
    // 4.0 would be a double.
    QTest::newRow("temporary C&B") << "Temporary C&B" << 4.0f << 3.0f << 0.8f << "100%"
                                   << "Full";
    QTest::newRow("indirect bonding") << "Indirect Bonding Tray" << 0.0f << 3.0f << 0.8f << "100%"
                                      << "Full";
    QTest::newRow("dental casting") << "Dental Casting" << 4.0f << 2.5f << 0.5f << "50%"
                                    << "Full";
    QTest::newRow("custom tray") << "Custom Tray" << 4.0f << 4.0f << 0.7f << "100%"
                                 << "Full";
    QTest::newRow("direct aligner") << "Direct Aligner" << 4.0f << 4.0f << 0.3f << "100%"
                                    << "Full";
    QTest::newRow("gingiva mask") << "Gingiva Mask" << 4.0f << 4.0f << 0.5f << "100%"
                                  << "Full";
    QTest::newRow("splint") << "Splint" << 4.0f << 4.0f << 0.5f << "100%"
                            << "Full";
    // The match is case-sensitive. In lower case the name falls through to the same values as
    // Other, and only the base type, Point instead of Full, tells the two apart.
    QTest::newRow("lower-case splint") << "splint" << 4.0f << 4.0f << 0.5f << "100%"
                                       << "Point";
    QTest::newRow("other") << "Other" << 4.0f << 4.0f << 0.5f << "100%"
                           << "Point";
}

// supportsForIndication() is static, so neither a page nor stored profiles are needed.
void tst_ProfileLists::supportValuesByIndication()
{
    QFETCH(QString, indication);
    QFETCH(float, lift);
    QFETCH(float, spacing);
    QFETCH(float, touchPoint);
    QFETCH(QString, head);
    QFETCH(QString, base);
    const SupportsParameter s = ProfileAddButton::supportsForIndication(indication);
    QCOMPARE(s._LiftHeight, lift);
    QCOMPARE(s._Spacing, spacing);
    QCOMPARE(s._TouchPointSize, touchPoint);
    QCOMPARE(s._HeadType, head);
    QCOMPARE(s._BaseType, base);
}

void tst_ProfileLists::rename()
{
    TrelPrintSetting &p = page({"A", "B", "C"}, {{"A", {"P1"}}});
    // B serves only another indication: its name is still taken.
    QDomDocument doc = readUserFile();
    for (QDomElement c : companies(doc, p.m_PrinterSN)) {
        if (c.attribute(QStringLiteral("name")) == QLatin1String("B"))
            c.setAttribute(QStringLiteral("ModelType"), QStringLiteral("Splint"));
    }
    writeUserFile(doc);
    // Makes the page read the edited file again. B disappears from the list, which leaves A at row
    // 0 and C at row 1.
    p.updateCompanys(QStringLiteral("A"));
    QCOMPARE(tileNames(p.mCurrentCompanys), (QStringList{"A", "C"}));
    QListWidget *list = p.form()->listWidget_Manufacturer;
    auto tileAt = [list](int row) {
        return qobject_cast<ManufacturerInfoWnd *>(list->itemWidget(list->item(row)));
    };

    const QByteArray before = userFileBytes();
    // Trimmed, this is the name the tile already has, so it counts as no change: the text is
    // tidied up and nothing is written.
    tileAt(0)->lineEdit->setText(QStringLiteral("  A  "));
    emit tileAt(0)->lineEdit->editingFinished();
    QCOMPARE(tileAt(0)->lineEdit->text(), QStringLiteral("A"));
    QCOMPARE(userFileBytes(), before);

    // The duplicate check covers all manufacturers of the printer, including B, which the user
    // can't see under this indication. The edit is undone in the tile.
    tileAt(0)->lineEdit->setText(QStringLiteral("B"));
    emit tileAt(0)->lineEdit->editingFinished();
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().text,
             QStringLiteral("Manufacturers cannot have duplicate names."));
    QCOMPARE(tileAt(0)->lineEdit->text(), QStringLiteral("A"));
    QCOMPARE(userFileBytes(), before);

    p.updateCompanys(QStringLiteral("C"));
    tileAt(1)->lineEdit->setText(QStringLiteral("   "));
    emit tileAt(1)->lineEdit->editingFinished();
    QCOMPARE(userFileBytes(), before);
    // A blank name writes nothing, but it does move the selection: C was current before the edit,
    // and now the first manufacturer is.
    QCOMPARE(p.m_Manufacturer, QStringLiteral("A"));

    // Kept in a variable because the rename rebuilds the list, after which tileAt(1) would give a
    // different tile. The old one lives until its deferred deletion is delivered below, so the
    // pointer must not be used after that.
    ManufacturerInfoWnd *renamed = tileAt(1);
    renamed->lineEdit->setText(QStringLiteral(" Resins Ltd "));
    emit renamed->lineEdit->editingFinished();
    // A second end of editing on the old tile changes nothing more.
    emit renamed->lineEdit->editingFinished();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(p.m_Manufacturer, QStringLiteral("Resins Ltd"));
    // The new name is trimmed and takes the place of C in the file. The single message counted
    // below is still the one about the duplicate.
    QCOMPARE(companyNames(p.m_PrinterSN), (QStringList{"A", "B", "Resins Ltd"}));
    QCOMPARE(m_dialogs->messages.size(), 1);
}

void tst_ProfileLists::logos()
{
    TrelPrintSetting &p = page({"M"});
    const QString folder = settingsDir() + QStringLiteral("/profile");
    QDir().mkpath(folder);
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(folder + QStringLiteral("/mine.png")));
    // The names start with a digit so that sorting keeps them in this order, which makes the
    // profile numbered 1 row 0, and so on.
    addProfile(QStringLiteral("M"), QStringLiteral("1 user logo"), QStringLiteral("Scan to Model"),
               QStringLiteral("mine.png"));
    addProfile(QStringLiteral("M"), QStringLiteral("2 built-in logo"),
               QStringLiteral("Scan to Model"), QStringLiteral("White.png"));
    addProfile(QStringLiteral("M"), QStringLiteral("3 missing logo"),
               QStringLiteral("Scan to Model"), QStringLiteral("nowhere.png"));
    addProfile(QStringLiteral("M"), QStringLiteral("4 no logo"));
    // A path is reduced to its file name: the one inside the logo folder is shown.
    addProfile(QStringLiteral("M"), QStringLiteral("5 path"), QStringLiteral("Scan to Model"),
               QStringLiteral("../../mine.png"));
    p.updateProfilesInit(QString());
    QListWidget *list = p.form()->listWidget_profile;
    auto tileAt = [list](int row) {
        return qobject_cast<ProfileInfoWnd *>(list->itemWidget(list->item(row)));
    };
    // The point (50, 30) lies outside the 20 by 20 source picture, so red there also shows that
    // the logo was scaled up to the tile.
    QCOMPARE(tileAt(0)->img_path->pixmap().toImage().pixelColor(50, 30), QColor(Qt::red));
    QVERIFY(!tileAt(1)->img_path->pixmap().isNull());
    QVERIFY(tileAt(1)->img_path->pixmap().toImage().pixelColor(50, 30) != QColor(Qt::red));
    QVERIFY(tileAt(2)->img_path->pixmap().isNull());
    // Without a usable picture the tile shows the material, which addProfile() set to the name
    // plus the word resin.
    QCOMPARE(tileAt(2)->img_path->text(), QStringLiteral("3 missing logo resin"));
    QCOMPARE(tileAt(3)->img_path->text(), QStringLiteral("4 no logo resin"));
    QCOMPARE(tileAt(4)->img_path->pixmap().toImage().pixelColor(50, 30), QColor(Qt::red));
}

void tst_ProfileLists::editorIsOpenedWithTheTarget()
{
    TrelPrintSetting &p = page({"M"}, {{"M", {"P1"}}});
    TrelProfileEditForm &editor = *p.profileEditor();
    QVERIFY(!editor.isVisible());
    // Having no parent makes the editor a window of its own, so its modality has to be set
    // explicitly.
    QVERIFY(!editor.parentWidget());
    // Emits the list's own signal, so the page need not be shown and no mouse position is
    // involved.
    emit p.form()->listWidget_profile->itemDoubleClicked(p.form()->listWidget_profile->item(0));
    QCOMPARE(editor.m_profileName, QStringLiteral("P1"));
    QCOMPARE(editor.m_printerType, p.m_PrinterType);
    QCOMPARE(editor.m_printerSn, p.m_PrinterSN);
    QCOMPARE(editor.m_modelType, p.m_ModelTypeName);
    QCOMPARE(editor.m_company, QStringLiteral("M"));
    QCOMPARE(editor.windowModality(), Qt::ApplicationModal);
    QVERIFY(editor.isVisible());
    // updateContents built the editor's list and showed the page's profile.
    QCOMPARE(editor.curProfile.name, QStringLiteral("P1"));
    QCOMPARE(editor.m_profileList.size(), 1);

    // The editor's save reaches the rest of the system as the current profile.
    SignalLog log(&p);
    Profile saved = p.mCurrentProfile;
    saved.name = QStringLiteral("saved");
    emit editor.sig_SaveProfile(saved);
    QCOMPARE(log.valuesOf(QStringLiteral("sig_proFileChange")),
             QStringList{QStringLiteral("saved")});
    // A write announced by the editor rebuilds the page's list on that name.
    log.clear();
    emit editor.editProfileFinished(QStringLiteral("P1"));
    QVERIFY(log.valuesOf(QStringLiteral("sig_proFileChange")).contains(QStringLiteral("P1")));
    editor.hide();
}

void tst_ProfileLists::menus()
{
    TrelPrintSetting &p = page({"A", "B"}, {{"A", {"P1", "P2"}}});
    // The menus are built from a position in the list, so the page is shown first to give the
    // items their final places.
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QListWidget *manufacturers = p.form()->listWidget_Manufacturer;
    // The caller owns the menu returned. Building it also makes the row under the position
    // current, here B, and over the add tile there is no menu but a null pointer.
    std::unique_ptr<QMenu> menu(
        p.createManufacturerMenu(manufacturers->visualItemRect(manufacturers->item(1)).center()));
    QVERIFY(menu);
    QCOMPARE(p.m_Manufacturer, QStringLiteral("B"));
    QStringList texts;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    QCOMPARE(texts,
             (QStringList{"Delete", "Export Selected Indication", "Export All Indications"}));
    QVERIFY(
        !p.createManufacturerMenu(manufacturers->visualItemRect(manufacturers->item(2)).center()));

    // The menu made B current, and B has no profiles, so A has to be selected again for the second
    // half.
    p.updateCompanys(QStringLiteral("A"));
    p.updateProfilesInit(QString());
    QListWidget *profiles = p.form()->listWidget_profile;
    menu.reset(p.createProfileMenu(profiles->visualItemRect(profiles->item(1)).center()));
    QVERIFY(menu);
    QCOMPARE(p.m_ProfileName, QStringLiteral("P2"));
    texts.clear();
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    QCOMPARE(texts, (QStringList{"Copy", "Delete", "Edit", "Export", "Copy To"}));
    // Five entries with text and four separators. Counted with the separators, Edit is at position
    // 4, after Copy, Delete and two separators.
    QCOMPARE(menu->actions().size(), 9);
    // Edit opens the editor on the profile under the cursor.
    QAction *edit = menu->actions().at(4);
    QCOMPARE(edit->text(), QStringLiteral("Edit"));
    QVERIFY(edit->isEnabled());
    edit->trigger();
    QVERIFY(p.profileEditor()->isVisible());
    QCOMPARE(p.profileEditor()->curProfile.name, QStringLiteral("P2"));
    // The editor is application-modal and would otherwise stay open over the page.
    p.profileEditor()->hide();
    QVERIFY(!p.createProfileMenu(profiles->visualItemRect(profiles->item(2)).center()));
}

void tst_ProfileLists::pageWithManufacturersAndProfilesIsDrawn()
{
    TrelPrintSetting &p = page({"Trel", "Voco", "Other"}, {{"Trel", {"P1", "P2"}}});
    p.updateCompanys(QStringLiteral("Trel"));
    p.updateProfilesInit(QString());
    p.resize(1030, 900);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QVERIFY(!isBlank(p.form()->widget_manufacturer->grab().toImage()));
    QVERIFY(!isBlank(p.form()->widget_profile->grab().toImage()));
    // The picture is saved only when the variable is set, and its value is the file to write. The
    // checks above run either way.
    if (qEnvironmentVariableIsSet("TREL_SETTINGS_SHOT")) {
        p.form()->scrollAreaPrintSetting->ensureWidgetVisible(p.form()->widget_profile);
        p.grab().save(qEnvironmentVariable("TREL_SETTINGS_SHOT"));
    }
}

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included after
// it, as the next line does.
TREL_TEST_WIDGETS_MAIN(tst_ProfileLists)
#include "tst_profilelists.moc"
