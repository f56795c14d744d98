#include "TrelProfileTestFiles.h"

#include <functional>
#include <limits>

using namespace ProfileTest;

namespace {

// The store's older numbers for a comparison: -1 for a failure, else the value's own.
int storeMatch(const TrelResult<TrelStoredMatch> &result)
{
    return result.ok() ? int(result.value) : -1;
}

const float NaN = std::numeric_limits<float>::quiet_NaN();

QDomElement storedProfile(int index)
{
    return nth(profileList(0), index);
}

// Sets one slice value of p by its attribute name.
void setValue(Profile &p, const QString &field, double value)
{
    SliceParameter &s = p.slice;
    if (field == "thickness")
        s.thickness = value;
    else if (field == "offset_x")
        s.offset_x = float(value);
    else if (field == "offset_y")
        s.offset_y = float(value);
    else if (field == "offset_z")
        s.offset_z = float(value);
    else if (field == "shrink_in_bottom")
        s.shrink_in_bottom = value;
    else if (field == "shrink_out_bottom")
        s.shrink_out_bottom = value;
    else if (field == "exposure")
        s.exposure = int(value);
    else if (field == "blur")
        s.blur = int(value);
    else if (field == "cooldown_point")
        s.cooldown_point = int(value);
    else
        QFAIL(qPrintable("no such field in the test: " + field));
}

} // namespace

class tst_ProfileValues : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void saveEditedProfile();
    void saveKeepsNamesApart();
    void saveMissingLevelsDoNotWrite_data();
    void saveMissingLevelsDoNotWrite();

    void upsertCreatesWhatIsMissing();
    void upsertKeepsOneManufacturer();
    void upsertUpdatesTheSlice();
    void upsertValueRules_data();
    void upsertValueRules();
    void upsertMissingLevelsDoNotWrite();

    void compare_data();
    void compare();

private:
    std::unique_ptr<TrelPrinterPropertyManager> m_store;
};

void tst_ProfileValues::init()
{
    installUserFile(m_store, QStringLiteral("profile_values.xml"));
}

void tst_ProfileValues::saveEditedProfile()
{
    // Save names the profile by material and thickness before the call.
    Profile edited = named("M_0.05");
    edited.material = QStringLiteral("M");
    edited.slice.thickness = 0.05;
    edited.slice.exposure = 950;
    edited.slice.blur = 1;
    QCOMPARE(m_store->updateProfileInUserProperty("KOVA", "sn-a", "A", edited, "Trel").value,
             QStringLiteral("M_0.05"));

    const QDomElement a = storedProfile(0);
    QCOMPARE(a.attribute("name"), QStringLiteral("M_0.05"));
    QCOMPARE(a.attribute("Material"), QStringLiteral("M"));
    QCOMPARE(a.attribute("Application"), QString(""));
    // Indications, logo, visibility, Supports and Resin stay as they were.
    QCOMPARE(a.attribute("ModelType"), QStringLiteral("Splint"));
    QCOMPARE(a.attribute("logoPath"), QStringLiteral("a.png"));
    QCOMPARE(a.attribute("visiable"), QStringLiteral("0"));
    QCOMPARE(a.firstChildElement("Supports").attributes().size(), 2);
    QCOMPARE(a.firstChildElement("Resin").attribute("currency"), QStringLiteral("EUR"));
    // Values the Slice has are replaced; of the missing ones only three are added.
    const QDomElement slice = a.firstChildElement("Slice");
    QCOMPARE(slice.attributes().size(), 5);
    QCOMPARE(slice.attribute("thickness"), QStringLiteral("0.050"));
    QCOMPARE(slice.attribute("exposure"), QStringLiteral("950"));
    QCOMPARE(slice.attribute("shrink_in_bottom"), QStringLiteral("0.250"));
    QCOMPARE(slice.attribute("shrink_out_bottom"), QStringLiteral("0.300"));
    QCOMPARE(slice.attribute("offset_z"), QStringLiteral("1.006"));
    QVERIFY(!slice.hasAttribute("led_power"));

    // A rename through the same call keeps the typed name.
    edited.name = QStringLiteral("Typed name");
    QCOMPARE(m_store->updateProfileInUserProperty("KOVA", "sn-a", "M_0.05", edited, "Trel").value,
             QStringLiteral("Typed name"));
    QCOMPARE(storedProfile(0).attribute("name"), QStringLiteral("Typed name"));

    // Every Slice of the profile is written; a profile without one gets one, and
    // the attributes it lacks stay missing.
    edited.name = QStringLiteral("Two");
    QCOMPARE(m_store->updateProfileInUserProperty("KOVA", "sn-a", "Two", edited, "Trel").value,
             QStringLiteral("Two"));
    const QDomElement two = storedProfile(1);
    QVERIFY(!two.hasAttribute("Application"));
    QCOMPARE(nth(two, 0, "Slice").attribute("thickness"), QStringLiteral("0.050"));
    QCOMPARE(nth(two, 1, "Slice").attribute("thickness"), QStringLiteral("0.050"));
    edited.name = QStringLiteral("Bare");
    QCOMPARE(m_store->updateProfileInUserProperty("KOVA", "sn-a", "Bare", edited, "Trel").value,
             QStringLiteral("Bare"));
    const QDomElement bare = storedProfile(2);
    QVERIFY(!bare.hasAttribute("Material"));
    QCOMPARE(bare.firstChildElement("Slice").attributes().size(), 24);
    QCOMPARE(bare.firstChildElement("Slice").attribute("blur"), QStringLiteral("3"));
}

void tst_ProfileValues::saveKeepsNamesApart()
{
    // "Two" edited into the name of "P": it takes the next free name instead of
    // hiding behind "P".
    Profile edited = named("P");
    QCOMPARE(m_store->updateProfileInUserProperty("KOVA", "sn-a", "Two", edited, "Trel").value,
             QStringLiteral("P_1"));
    QCOMPARE(names(profileList(0)), QStringList({"A", "P_1", "Bare", "P"}));
    // The profile's own name is not in its way; a second save changes nothing.
    const FileState before = FileState::of(userFile());
    QCOMPARE(m_store->updateProfileInUserProperty("KOVA", "sn-a", "P", edited, "Trel").value,
             QStringLiteral("P"));
    QVERIFY(FileState::of(userFile()) == before);
}

void tst_ProfileValues::saveMissingLevelsDoNotWrite_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sn");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("company");

    QTest::newRow("empty name") << "KOVA"
                                << "sn-a"
                                << "A"
                                << ""
                                << "Trel";
    QTest::newRow("no Device") << "CREST"
                               << "sn-a"
                               << "A"
                               << "X"
                               << "Trel";
    QTest::newRow("no Printer") << "KOVA"
                                << "sn-x"
                                << "A"
                                << "X"
                                << "Trel";
    QTest::newRow("no manufacturer") << "KOVA"
                                     << "sn-a"
                                     << "A"
                                     << "X"
                                     << "Nobody";
    QTest::newRow("no profile") << "KOVA"
                                << "sn-a"
                                << "Missing"
                                << "X"
                                << "Trel";
    QTest::newRow("name in another case") << "KOVA"
                                          << "sn-a"
                                          << "a"
                                          << "X"
                                          << "Trel";
    QTest::newRow("empty list") << "KOVA"
                                << "sn-a"
                                << "A"
                                << "X"
                                << "M";
}

void tst_ProfileValues::saveMissingLevelsDoNotWrite()
{
    QFETCH(QString, type);
    QFETCH(QString, sn);
    QFETCH(QString, storedName);
    QFETCH(QString, newName);
    QFETCH(QString, company);
    const FileState before = FileState::of(userFile());

    QCOMPARE(
        m_store->updateProfileInUserProperty(type, sn, storedName, named(newName), company).value,
        QString());
    QVERIFY(FileState::of(userFile()) == before);
}

void tst_ProfileValues::upsertCreatesWhatIsMissing()
{
    TrelPrinterProperty front = labA();
    front.sn = QStringLiteral("sn-new");
    front.ip = QStringLiteral("10.0.0.9");
    front.alias = QStringLiteral("Front");
    // The second form does not create a printer.
    const FileState before = FileState::of(userFile());
    QVERIFY(!m_store->updateProfileUserProperty_v2("KOVA", "sn-new", named("N"), "Lab", "Splint"));
    QVERIFY(FileState::of(userFile()) == before);

    QVERIFY(m_store->updateProfileUserProperty(front, named("N"), "Lab", "Splint"));
    const QDomElement printer = root().firstChildElement().lastChildElement();
    QCOMPARE(printer.attribute("sn"), QStringLiteral("sn-new"));
    QCOMPARE(printer.attribute("ip"), QStringLiteral("10.0.0.9"));
    QCOMPARE(printer.attribute("alias"), QStringLiteral("Front"));
    const QDomElement company = printer.firstChildElement();
    QCOMPARE(company.tagName(), QStringLiteral("Company"));
    QCOMPARE(company.attribute("name"), QStringLiteral("Lab"));
    QCOMPARE(company.attribute("ModelType"), QStringLiteral("Splint"));
    const QDomElement profile = company.firstChildElement("Profiles").firstChildElement();
    QCOMPARE(profile.attribute("name"), QStringLiteral("N"));
    QCOMPARE(profile.attribute("ModelType"), QStringLiteral("Splint"));
    QCOMPARE(profile.attribute("visiable"), QStringLiteral("1"));
    QVERIFY(!profile.hasAttribute("Material"));
    QCOMPARE(profile.firstChildElement("Slice").attributes().size(), 24);
    QCOMPARE(childCount(profile), 1);

    // The second form names the profile's own material, logo and indications.
    QVERIFY(m_store->updateProfileUserProperty_v2("KOVA", "sn-new", named("V2"), "Lab", "Splint"));
    const QDomElement stored = root()
                                   .firstChildElement()
                                   .lastChildElement()
                                   .firstChildElement()
                                   .firstChildElement("Profiles")
                                   .lastChildElement();
    QCOMPARE(stored.attribute("name"), QStringLiteral("V2"));
    QCOMPARE(stored.attribute("Material"), QStringLiteral("Resin M"));
    QCOMPARE(stored.attribute("logoPath"), QStringLiteral("logo.png"));
    QCOMPARE(stored.attribute("ModelType"), QStringLiteral("Scan to Model,Orthodontic Model"));
}

void tst_ProfileValues::upsertKeepsOneManufacturer()
{
    // "M" lists "Surgical Guide" only: it takes on "Splint" and the profile.
    QVERIFY(m_store->updateProfileUserProperty_v2("KOVA", "sn-a", named("N"), "M", "Splint"));
    QCOMPARE(childCount(nth(root().firstChildElement(), 0, "Printer")), 2);
    QCOMPARE(maker(1).attribute("ModelType"), QStringLiteral("Surgical Guide,Splint"));
    QCOMPARE(names(profileList(1)), QStringList({"N"}));

    // An indication inside another entry of the list matches that manufacturer;
    // the profile of the name is updated, not entered again.
    Profile again = named("N");
    again.slice.exposure = 1300;
    QVERIFY(m_store->updateProfileUserProperty(labA(), again, "M", "Guide"));
    QCOMPARE(childCount(nth(root().firstChildElement(), 0, "Printer")), 2);
    QCOMPARE(names(profileList(1)), QStringList({"N"}));
    QCOMPARE(profileList(1).firstChildElement().firstChildElement("Slice").attribute("exposure"),
             QStringLiteral("1300"));
}

void tst_ProfileValues::upsertUpdatesTheSlice()
{
    // "A" holds its Supports first; the values go to its Slice, and its
    // attributes stay.
    Profile a = named("A");
    a.material = QStringLiteral("Other");
    a.slice.blur = 2;
    QVERIFY(m_store->updateProfileUserProperty_v2("KOVA", "sn-a", a, "Trel", "Splint"));
    QDomElement stored = storedProfile(0);
    QCOMPARE(stored.attribute("Material"), QStringLiteral("M"));
    QCOMPARE(stored.firstChildElement("Supports").attributes().size(), 2);
    const QDomElement slice = stored.firstChildElement("Slice");
    QCOMPARE(slice.attributes().size(), 24);
    QCOMPARE(slice.attribute("blur"), QStringLiteral("5"));
    QCOMPARE(slice.attribute("height"), QStringLiteral("8.000"));

    // A stored profile without a Slice gets one.
    QVERIFY(m_store->updateProfileUserProperty(labA(), named("Bare"), "Trel", "Splint"));
    QCOMPARE(storedProfile(2).firstChildElement("Slice").attributes().size(), 24);
    // Written again with the same values, nothing changes.
    const FileState before = FileState::of(userFile());
    QVERIFY(!m_store->updateProfileUserProperty(labA(), named("Bare"), "Trel", "Splint"));
    QVERIFY(FileState::of(userFile()) == before);
}

void tst_ProfileValues::upsertValueRules_data()
{
    QTest::addColumn<bool>("ranged");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("stored");

    QTest::newRow("scale 0 -> 1") << false << "offset_x" << 0.0 << "1";
    QTest::newRow("scale 1.2 kept") << false << "offset_x" << 1.2 << "1.200";
    QTest::newRow("scale nan -> 1") << false << "offset_z" << double(NaN) << "1";
    QTest::newRow("bottom shrink 0 -> 0") << false << "shrink_in_bottom" << 0.0 << "0";
    QTest::newRow("bottom shrink 1.5 kept") << false << "shrink_out_bottom" << 1.5 << "1.500";
    QTest::newRow("bottom shrink nan -> 0") << false << "shrink_out_bottom" << double(NaN) << "0";
    QTest::newRow("thickness nan -> 0") << false << "thickness" << double(NaN) << "0.000";
    QTest::newRow("blur level 1 -> 3") << false << "blur" << 1.0 << "3";
    QTest::newRow("blur 4 kept") << false << "blur" << 4.0 << "4";

    QTest::newRow("ranged: scale 1.2 -> 1") << true << "offset_x" << 1.2 << "1";
    QTest::newRow("ranged: float 1.1 above the bound") << true << "offset_x" << double(1.1f) << "1";
    QTest::newRow("ranged: scale 0.001 kept") << true << "offset_x" << double(0.001f) << "0.001";
    QTest::newRow("ranged: scale 0 -> 1") << true << "offset_y" << 0.0 << "1";
    QTest::newRow("ranged: scale 0.5 kept") << true << "offset_y" << 0.5 << "0.500";
    QTest::newRow("ranged: scale nan -> 1") << true << "offset_z" << double(NaN) << "1";
    QTest::newRow("ranged: bottom shrink 1.5 -> 0") << true << "shrink_out_bottom" << 1.5 << "0";
    QTest::newRow("ranged: bottom shrink -1 kept")
        << true << "shrink_out_bottom" << -1.0 << "-1.000";
    QTest::newRow("ranged: bottom shrink nan -> 0")
        << true << "shrink_in_bottom" << double(NaN) << "0";
    QTest::newRow("ranged: blur level 2 -> 5") << true << "blur" << 2.0 << "5";
}

void tst_ProfileValues::upsertValueRules()
{
    QFETCH(bool, ranged);
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(QString, stored);
    Profile p = named("N");
    setValue(p, field, value);

    // Created, then updated over other values: both are stored by the same rule.
    for (const char *pass : {"created", "updated"}) {
        const bool written
            = ranged
                  ? m_store->updateProfileUserProperty_v2("KOVA", "sn-a", p, "Trel", "Splint").ok()
                  : m_store->updateProfileUserProperty(labA(), p, "Trel", "Splint").ok();
        QVERIFY2(written, pass);
        const QDomElement slice = storedProfile(4).firstChildElement("Slice");
        QCOMPARE(storedProfile(4).attribute("name"), QStringLiteral("N"));
        QCOMPARE(slice.attribute(field), stored);
        // The other scale factors are judged on their own values.
        if (field != QLatin1String("offset_y"))
            QCOMPARE(slice.attribute("offset_y"), QStringLiteral("1.003"));
        setValue(p, "exposure", 1234);
    }
    QCOMPARE(childCount(profileList(0)), 5);
}

void tst_ProfileValues::upsertMissingLevelsDoNotWrite()
{
    const FileState before = FileState::of(userFile());
    TrelPrinterProperty elsewhere = labA();
    elsewhere.printerType.type = QStringLiteral("CREST");
    QVERIFY(!m_store->updateProfileUserProperty(elsewhere, named("N"), "Trel", "Splint"));
    QVERIFY(!m_store->updateProfileUserProperty_v2("CREST", "sn-a", named("N"), "Trel", "Splint"));
    QVERIFY(
        !m_store->updateProfileUserProperty_v2("KOVA", QString(), named("N"), "Trel", "Splint"));
    QVERIFY(
        !m_store->updateProfileUserProperty_v2(QString(), "sn-a", named("N"), "Trel", "Splint"));
    QVERIFY(FileState::of(userFile()) == before);
}

void tst_ProfileValues::compare_data()
{
    QTest::addColumn<QString>("sn");
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("expected");

    const auto with = [](const QString &field, double value, const QString &name = "P") {
        Profile p = sampleProfile(name);
        setValue(p, field, value);
        return p;
    };
    Profile attributes = sampleProfile("P");
    attributes.material = QStringLiteral("Other");
    attributes.modelType = QStringLiteral("Splint");
    attributes.visiable = false;
    attributes.supports._Diameter = 3.0f;
    Profile resin = sampleProfile("P");
    resin.resin.density = 1.1f;
    resin.resin.price = 50.0f;
    resin.resin.currency = QStringLiteral("EUR");
    Profile resinPrice = resin;
    resinPrice.resin.price = 51.0f;
    Profile resinCurrency = resin;
    resinCurrency.resin.currency = QStringLiteral("eur");
    Profile resinIgnored = resinPrice;
    resinIgnored.resin.currency = QString();

    QTest::newRow("equal") << "sn-a" << sampleProfile("P") << 1;
    QTest::newRow("cooldown_point is not compared") << "sn-a" << with("cooldown_point", 9) << 1;
    QTest::newRow("bottom shrinks are not compared")
        << "sn-a" << with("shrink_in_bottom", 2.5) << 1;
    QTest::newRow("attributes and supports are not compared") << "sn-a" << attributes << 1;
    QTest::newRow("thickness within 1e-6") << "sn-a" << with("thickness", 0.1000009) << 1;
    QTest::newRow("thickness 1e-6 apart") << "sn-a" << with("thickness", 0.100001) << 2;
    QTest::newRow("scale factor not exactly equal") << "sn-a" << with("offset_x", 1.0031) << 2;
    QTest::newRow("exposure") << "sn-a" << with("exposure", 1201) << 2;
    QTest::newRow("blur") << "sn-a" << with("blur", 3) << 2;
    QTest::newRow("scale factor nan") << "sn-a" << with("offset_z", double(NaN)) << 2;
    QTest::newRow("resin equal") << "sn-a" << resin << 1;
    QTest::newRow("resin price") << "sn-a" << resinPrice << 2;
    QTest::newRow("resin currency case") << "sn-a" << resinCurrency << 2;
    QTest::newRow("resin without currency is skipped") << "sn-a" << resinIgnored << 1;
    QTest::newRow("name in another case") << "sn-a" << sampleProfile("p") << 0;
    QTest::newRow("unknown name") << "sn-a" << sampleProfile("X") << 0;
    QTest::newRow("unknown serial") << "sn-x" << sampleProfile("P") << -1;
    QTest::newRow("empty serial: printer without one, its own list")
        << "" << sampleProfile("Old") << 1;
    QTest::newRow("empty serial: profile elsewhere") << "" << sampleProfile("P") << 0;
}

void tst_ProfileValues::compare()
{
    QFETCH(QString, sn);
    QFETCH(Profile, profile);
    QFETCH(int, expected);
    const FileState before = FileState::of(userFile());

    QCOMPARE(storeMatch(m_store->compareProfileInUserProperty("KOVA", sn, profile)), expected);
    QCOMPARE(storeMatch(m_store->compareProfileInUserProperty("kova", sn, profile)), -1);
    QVERIFY(FileState::of(userFile()) == before);
}

TREL_TEST_GUILESS_MAIN(tst_ProfileValues)
#include "tst_profilevalues.moc"
