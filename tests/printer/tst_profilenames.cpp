/*
 * Checks how the printer store proposes free names, compares two profiles and finds profiles and
 * manufacturers by name. The tests put user records straight into the store's map through a
 * derived class and then call the store's methods, so no user file has to be written first.
 * Functions ending in _data supply rows, and QtTest runs the function of the same base name once
 * per row. init() runs before each of these runs and replaces the shared store, so records added
 * for one row are gone in the next. The built-in cases rest on the printers and profiles the
 * program ships.
 */
#include "TrelProfileTestFiles.h"

#include <limits>

using namespace ProfileTest;

namespace {

// Must match one of KOVA's built-in profiles letter for letter and must be absent from CREST. Rows
// below rely on both facts.
const QString BuiltInName = QStringLiteral("tDental Model Stone_0.1_Thermoforming");

// A store whose user map the test fills directly.
class NamesStore : public TrelPrinterPropertyManager
{
public:
    // Adds one printer in memory. The type alone is the key, so printers that differ only in
    // serial number share it, and the tests need all of them to stay in the map side by side.
    void addUserPrinter(const QString &type, const QString &sn,
                        const QStringList &profiles = QStringList(),
                        const QStringList &companies = QStringList())
    {
        TrelPrinterProperty record;
        record.printerType.type = type;
        record.sn = sn;
        for (const QString &name : profiles)
            record.profiles.append(sampleProfile(name));
        for (const QString &name : companies) {
            Company company;
            company.name = name;
            // Looked up again in userMemberships, where it shows that the whole manufacturer
            // record is handed out and not just its name.
            company.modelType = QStringLiteral("Splint");
            record.companies.append(company);
        }
        m_userPrinterMap.insert(type, record);
    }
};

// Only the two speeds depart from the sample, so a row built from two of these is decided by the
// speed rules alone.
Profile withSpeeds(float speed, float speedBottom)
{
    Profile p = sampleProfile();
    p.slice.speed = speed;
    p.slice.speed_bottom = speedBottom;
    return p;
}

} // namespace

class tst_ProfileNames : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void newNames_data();
    void newNames();
    void newNamesLookOnlyAtTheirPrinter();

    void compareProfiles_data();
    void compareProfiles();
    void userMemberships();
    void builtInMembership();

private:
    std::unique_ptr<NamesStore> m_store;
};

void tst_ProfileNames::init()
{
    // Empties the settings folder before the store is made, so nothing an earlier run left there
    // can count as a taken name.
    QDir(TrelPrinterFile::settingsDirectory()).removeRecursively();
    m_store.reset(new NamesStore);
}

void tst_ProfileNames::newNames_data()
{
    // Chooses the method under test. It also decides what "taken" means: printer types for "type",
    // profile names for "profile", manufacturer names for "company".
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("proposal");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");

    // The typed parameters let a row pass braced lists and plain literals, which the stream
    // operator of a test row could not take directly.
    const auto row = [](const char *name, const char *kind, const QString &proposal,
                        const QStringList &taken, const QString &expected) {
        QTest::newRow(name) << QString(kind) << proposal << taken << expected;
    };
    row("profile free", "profile", "New Profile", {}, "New Profile");
    // "New Profile" is taken, then "New Profile_1" is taken too, so the search goes on to "New
    // Profile_2".
    row("profile taken twice", "profile", "New Profile", {"New Profile", "New Profile_1"},
        "New Profile_2");
    row("suffix raised", "profile", "Resin_3", {"Resin_3"}, "Resin_4");
    // Counting goes upwards from the proposal's own number. Resin_5 gives Resin_6, although
    // Resin_2 would be free.
    row("suffix raised, lower number free", "profile", "Resin_5", {"Resin_5", "Resin_1"},
        "Resin_6");
    // The suffix is read as the number 7 and written back as 8 without padding.
    row("leading zeros dropped", "profile", "Resin_007", {"Resin_007"}, "Resin_8");
    // Without digits the underscore is ordinary text, so "_1" is added after it and the name gets
    // two underscores.
    row("underscore without digits", "profile", "Resin_", {"Resin_"}, "Resin__1");
    row("digits only", "profile", "77", {"77"}, "77_1");
    row("digits after another sign", "profile", "R-3", {"R-3"}, "R-3_1");
    // 99999999999 does not fit in 32 bits and counts as 0, so the next number is 1. The row below
    // is the other side of that limit: 2147483647 still fits, and adding 1 must not overflow to a
    // negative number.
    row("suffix beyond 32 bits counts as 0", "profile", "R_99999999999", {"R_99999999999"}, "R_1");
    row("suffix at the top of 32 bits goes on", "profile", "R_2147483647", {"R_2147483647"},
        "R_2147483648");
    // U+0663 is a decimal digit in Unicode, so a digit test that goes by Unicode would take it for
    // a suffix. Here it stays text and "_1" is added.
    row("only ASCII digits are a suffix", "profile", QStringLiteral("R_\u0663"),
        {QStringLiteral("R_\u0663")}, QStringLiteral("R_\u0663_1"));
    row("case counts", "profile", "resin", {"Resin"}, "resin");
    // The user has no profile of this name; the built-in one blocks it. The name does not end in a
    // number, so "_1" is added instead of the 0.1 inside it being raised.
    row("built-in name taken", "profile", BuiltInName, {}, BuiltInName + "_1");
    row("empty profile proposal", "profile", "", {}, "");

    row("manufacturer taken", "company", "New Manufacturer", {"New Manufacturer"},
        "New Manufacturer_1");
    // Each raised name is checked again: Lab_9 leads to Lab_10, which is taken, and then to
    // Lab_11.
    row("manufacturer suffix raised past taken", "company", "Lab_9", {"Lab_9", "Lab_10"}, "Lab_11");
    row("built-in profile names are no manufacturers", "company", BuiltInName, {}, BuiltInName);
    row("empty manufacturer proposal", "company", "", {}, "");

    row("type taken", "type", "Printer", {"Printer"}, "Printer(1)");
    row("bracket raised", "type", "Printer(2)", {"Printer(2)"}, "Printer(3)");
    // The number in brackets is raised where it stands, and the text after it is kept.
    row("bracket inside", "type", "A(2)B", {"A(2)B"}, "A(3)B");
    row("bracket without digits", "type", "A(x)", {"A(x)"}, "A(x)(1)");
    row("leftmost bracket with digits", "type", "A(x)(2)", {"A(x)(2)"}, "A(x)(3)");
    // Only the first bracket with digits counts: A(1)B(2) becomes A(2)B(2), which is taken, then
    // A(3)B(2).
    row("first of two brackets", "type", "A(1)B(2)", {"A(1)B(2)", "A(2)B(2)"}, "A(3)B(2)");
    row("empty brackets", "type", "()", {"()"}, "()(1)");
    row("bracket beyond 32 bits counts as 0", "type", "K(99999999999)", {"K(99999999999)"}, "K(1)");
    // Unlike profile names, types are compared with the user's printers only, so the type of a
    // built-in printer is still free.
    row("built-in type not in the user map", "type", "KOVA", {}, "KOVA");
    row("empty type proposal", "type", "", {}, "");
}

void tst_ProfileNames::newNames()
{
    QFETCH(QString, kind);
    QFETCH(QString, proposal);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);

    if (kind == QLatin1String("type")) {
        for (const QString &type : taken)
            m_store->addUserPrinter(type, "sn-a");
        QCOMPARE(m_store->getNewValidPrinterName(proposal), expected);
    } else if (kind == QLatin1String("profile")) {
        m_store->addUserPrinter("KOVA", "sn-a", taken);
        QCOMPARE(m_store->getNewValidProfileName("KOVA", "sn-a", proposal), expected);
    } else {
        m_store->addUserPrinter("KOVA", "sn-a", {}, taken);
        QCOMPARE(m_store->getNewValidCompanyName("KOVA", "sn-a", proposal), expected);
    }
}

void tst_ProfileNames::newNamesLookOnlyAtTheirPrinter()
{
    // The first three records share either the type or the serial number with another, never both.
    // A lookup that ignored one of the two would answer "Q_1" or "R_1" instead of the unchanged
    // name.
    m_store->addUserPrinter("KOVA", "sn-a", {"P"}, {"Lab"});
    m_store->addUserPrinter("KOVA", "sn-b", {"Q"}, {"Other"});
    m_store->addUserPrinter("KOVA D", "sn-a", {"R"}, {"Third"});
    // An empty serial number is matched like any other, so this record is found when the caller
    // passes an empty one.
    m_store->addUserPrinter("KOVA", "", {"E"}, {"Empty"});

    QCOMPARE(m_store->getNewValidProfileName("KOVA", "sn-a", "P"), QStringLiteral("P_1"));
    QCOMPARE(m_store->getNewValidProfileName("KOVA", "sn-a", "Q"), QStringLiteral("Q"));
    QCOMPARE(m_store->getNewValidProfileName("KOVA", "sn-a", "R"), QStringLiteral("R"));
    QCOMPARE(m_store->getNewValidProfileName("KOVA", "", "E"), QStringLiteral("E_1"));
    QCOMPARE(m_store->getNewValidCompanyName("KOVA", "sn-a", "Other"), QStringLiteral("Other"));
    QCOMPARE(m_store->getNewValidCompanyName("KOVA", "", "Empty"), QStringLiteral("Empty_1"));
    // Built-in names count for the built-in type only.
    QCOMPARE(m_store->getNewValidProfileName("CREST", "sn-a", BuiltInName), BuiltInName);
    // Without a printer type the answer is an empty name, not the proposal.
    QCOMPARE(m_store->getNewValidProfileName("", "sn-a", "P"), QString());
    QCOMPARE(m_store->getNewValidCompanyName("", "sn-a", "Lab"), QString());
}

void tst_ProfileNames::compareProfiles_data()
{
    QTest::addColumn<Profile>("first");
    QTest::addColumn<Profile>("second");
    QTest::addColumn<bool>("equal");

    const Profile base = sampleProfile();
    // Works on a copy of the base, so each row departs from it only in what its own change sets.
    const auto changed = [&](const std::function<void(Profile &)> &change) {
        Profile p = base;
        change(p);
        return p;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();

    QTest::newRow("same values") << base << base << true;
    QTest::newRow("texts, resin and supports differ") << base << changed([](Profile &p) {
        p.name = "Other";
        p.material = "Other";
        p.modelType = "Splint";
        p.visiable = !p.visiable;
        p.resin.density = 2.0f;
        p.supports._Diameter = 3.0f;
    }) << true;
    QTest::newRow("cooldown_point differs")
        << base << changed([](Profile &p) { p.slice.cooldown_point = 99; }) << true;
    // A speed of 1500 acts as a wildcard in the second argument only. The next row swaps the same
    // two profiles and expects false, so the order of arguments matters to callers. The bottom
    // speed follows the same rule.
    QTest::newRow("second speed 1500 matches any")
        << withSpeeds(1000, 200) << withSpeeds(1500, 200) << true;
    QTest::newRow("first speed 1500 does not")
        << withSpeeds(1500, 200) << withSpeeds(1000, 200) << false;
    QTest::newRow("second bottom speed 1500 matches any")
        << withSpeeds(1500, 300) << withSpeeds(1500, 1500) << true;
    QTest::newRow("bottom speeds differ")
        << withSpeeds(1500, 1500) << withSpeeds(1500, 300) << false;
    QTest::newRow("thickness 0.1000001")
        << base << changed([](Profile &p) { p.slice.thickness = 0.1000001; }) << true;
    QTest::newRow("thickness 0.100002")
        << base << changed([](Profile &p) { p.slice.thickness = 0.100002; }) << false;
    // The float nearest to 1e-6 lies slightly below it, so this difference still passes, while
    // 2e-6 does not. Starting from 0 keeps rounding out of the subtraction.
    QTest::newRow("height apart by the float below 1e-6")
        << changed([](Profile &p) { p.slice.height = 0.0f; })
        << changed([](Profile &p) { p.slice.height = 1e-6f; }) << true;
    QTest::newRow("height 2e-6 apart")
        << changed([](Profile &p) { p.slice.height = 0.0f; })
        << changed([](Profile &p) { p.slice.height = 2e-6f; }) << false;
    QTest::newRow("nan height") << base << changed([&](Profile &p) { p.slice.height = nan; })
                                << false;
    // A comparison with NaN is false, so a profile holding one does not even equal a copy of
    // itself.
    QTest::newRow("nan scale factor on both sides")
        << changed([&](Profile &p) { p.slice.offset_x = nan; })
        << changed([&](Profile &p) { p.slice.offset_x = nan; }) << false;
    QTest::newRow("bottom shrink")
        << base << changed([](Profile &p) { p.slice.shrink_out_bottom = 0.31; }) << false;
    QTest::newRow("transition layers")
        << base << changed([](Profile &p) { p.slice.transition_layers = 6; }) << false;
    QTest::newRow("blur") << base << changed([](Profile &p) { p.slice.blur = 3; }) << false;
    QTest::newRow("blur switch") << base << changed([](Profile &p) { p.slice.check_blur = 1; })
                                 << false;
    QTest::newRow("led power") << base << changed([](Profile &p) { p.slice.led_power = 99; })
                               << false;
}

void tst_ProfileNames::compareProfiles()
{
    QFETCH(Profile, first);
    QFETCH(Profile, second);
    QFETCH(bool, equal);
    QCOMPARE(TrelPrinterPropertyManager::CompareProfiles(first, second), equal);
}

void tst_ProfileNames::userMemberships()
{
    m_store->addUserPrinter("KOVA", "sn-a", {"A"}, {"Lab"});
    m_store->addUserPrinter("KOVA", "sn-b", {"B"}, {"Other"});
    // A second printer of serial sn-a, listed first: the search passes it on.
    m_store->addUserPrinter("KOVA", "sn-a", {"A2"}, {"Lab 2"});

    Profile profile;
    profile.name = QStringLiteral("untouched");
    // Three near misses: the wrong case, a name held by another serial number and a type the store
    // does not have. None of them may touch the profile passed in, which the check of "untouched"
    // proves.
    QVERIFY(!m_store->containsProfileInUserMemory("KOVA", "sn-a", "a", profile));
    QVERIFY(!m_store->containsProfileInUserMemory("KOVA", "sn-a", "B", profile));
    QVERIFY(!m_store->containsProfileInUserMemory("KOVA D", "sn-a", "A", profile));
    QCOMPARE(profile.name, QStringLiteral("untouched"));
    QVERIFY(m_store->containsProfileInUserMemory("KOVA", "sn-a", "A", profile));
    QCOMPARE(profile.name, QStringLiteral("A"));
    // Comes from the sample profile and shows that the slice values are handed out along with the
    // name.
    QCOMPARE(profile.slice.exposure, 1200);

    Company company;
    company.name = QStringLiteral("untouched");
    QVERIFY(!m_store->containsCompanyInUserMemory("KOVA", "sn-a", "lab", company));
    QVERIFY(!m_store->containsCompanyInUserMemory("KOVA", "sn-a", "Other", company));
    QCOMPARE(company.name, QStringLiteral("untouched"));
    QVERIFY(m_store->containsCompanyInUserMemory("KOVA", "sn-a", "Lab", company));
    QCOMPARE(company.name, QStringLiteral("Lab"));
    QCOMPARE(company.modelType, QStringLiteral("Splint"));
}

void tst_ProfileNames::builtInMembership()
{
    // The built-in records carry no profiles; the built-in file answers, so a
    // built-in profile stays protected. The serial number takes no part.
    Profile found;
    found.name = QStringLiteral("untouched");
    // Profile name and printer type are both compared with case, and CREST does not answer for a
    // profile of KOVA. A failed lookup leaves the profile passed in as it was.
    QVERIFY(!m_store->containsProfileInDefaultMemory("KOVA", "sn", BuiltInName.toLower(), found));
    QVERIFY(!m_store->containsProfileInDefaultMemory("CREST", "sn", BuiltInName, found));
    QVERIFY(!m_store->containsProfileInDefaultMemory("kova", "sn", BuiltInName, found));
    QCOMPARE(found.name, QStringLiteral("untouched"));

    // An arbitrary serial number finds the profile, and the last check below finds another one
    // with an empty serial number.
    QVERIFY(m_store->containsProfileInDefaultMemory("KOVA", "any serial", BuiltInName, found));
    QCOMPARE(found.name, BuiltInName);
    QCOMPARE(found.material, QStringLiteral("tDental Model Stone"));
    QCOMPARE(found.logoPath, QStringLiteral("Stone.png"));
    QCOMPARE(found.slice.exposure, 1200);
    QCOMPARE(found.slice.shrink_out_bottom, 0.3);
    QVERIFY(m_store->containsProfileInDefaultMemory("CREST 2 PLUS", "", "tDental Tray_0.1", found));
}

TREL_TEST_GUILESS_MAIN(tst_ProfileNames)
#include "tst_profilenames.moc"
