/*
 * Checks how single XML elements become printer, profile and company records, above all what is
 * stored when a value is missing, malformed or out of range. A data row names a case in a fixture,
 * a field and the value expected; the test finds the case's element, has the shared store parse
 * it, and picks the field out of the record as a QVariant. The case name in a row must therefore
 * match an attribute in the fixture exactly. The remaining tests cover refused tags, lists of
 * profiles and deleted companies.
 */
#include "printer/TrelPrinterPropertyManager.h"

#include "TrelTestMain.h"

#include <QDomDocument>
#include <QFile>

#include <functional>
#include <memory>

namespace {

// A fixture that cannot be read gives a warning and an empty document, not a failure here. The
// rule tests notice it later, because caseElement then finds nothing and returns a null element.
QDomDocument loadFixture(const QString &name)
{
    QDomDocument doc;
    QFile file(TrelTest::dataPath(QStringLiteral("printer/") + name));
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        qWarning() << "fixture not readable:" << name;
    return doc;
}

// The child of the root whose attribute key equals value.
QDomElement caseElement(const QDomDocument &doc, const QString &key, const QString &value)
{
    // Looks at direct children only and ignores their tag names, so cases with a misspelled tag
    // can be fetched too. When two children share the value, the first one wins.
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement()) {
        if (e.attribute(key) == value)
            return e;
    }
    return {};
}

// Each member is returned in its own C++ type, without conversion, because profileRules compares
// the type as well as the value. A new field needs an entry here before a row can name it.
QVariant profileField(const Profile &p, const QString &field)
{
    const SliceParameter &s = p.slice;
    static const QHash<QString, std::function<QVariant(const Profile &)>> fields = {
        {"name", [](const Profile &p) { return QVariant(p.name); }},
        {"material", [](const Profile &p) { return QVariant(p.material); }},
        {"application", [](const Profile &p) { return QVariant(p.application); }},
        {"modelType", [](const Profile &p) { return QVariant(p.modelType); }},
        {"logoPath", [](const Profile &p) { return QVariant(p.logoPath); }},
        {"version", [](const Profile &p) { return QVariant(p.version); }},
        {"visiable", [](const Profile &p) { return QVariant(p.visiable); }},
        {"visiable_new", [](const Profile &p) { return QVariant(p.visiable_new); }},
        {"density", [](const Profile &p) { return QVariant(p.resin.density); }},
        {"price", [](const Profile &p) { return QVariant(p.resin.price); }},
        {"currency", [](const Profile &p) { return QVariant(p.resin.currency); }},
        {"_LiftHeight", [](const Profile &p) { return QVariant(p.supports._LiftHeight); }},
        {"_Spacing", [](const Profile &p) { return QVariant(p.supports._Spacing); }},
        {"_Diameter", [](const Profile &p) { return QVariant(p.supports._Diameter); }},
        {"_Pattern", [](const Profile &p) { return QVariant(p.supports._Pattern); }},
        {"_Shape", [](const Profile &p) { return QVariant(p.supports._Shape); }},
        {"_HeadType", [](const Profile &p) { return QVariant(p.supports._HeadType); }},
        {"_BaseType", [](const Profile &p) { return QVariant(p.supports._BaseType); }},
        {"_BaseThickness", [](const Profile &p) { return QVariant(p.supports._BaseThickness); }},
        {"_Connectior", [](const Profile &p) { return QVariant(p.supports._Connectior); }},
        {"_Internal", [](const Profile &p) { return QVariant(p.supports._Internal); }},
    };
    // The check has to come first: value() for a missing key would return an empty std::function,
    // and calling that throws.
    if (fields.contains(field))
        return fields.value(field)(p);
    if (field == "thickness")
        return s.thickness;
    if (field == "transition_layers")
        return s.transition_layers;
    if (field == "exposure")
        return s.exposure;
    if (field == "check_blur")
        return s.check_blur;
    if (field == "shrink_in")
        return s.shrink_in;
    if (field == "shrink_out")
        return s.shrink_out;
    if (field == "shrink_in_bottom")
        return s.shrink_in_bottom;
    if (field == "shrink_out_bottom")
        return s.shrink_out_bottom;
    if (field == "offset_x")
        return s.offset_x;
    if (field == "offset_z")
        return s.offset_z;
    if (field == "led_power")
        return s.led_power;
    if (field == "cooldown_point")
        return s.cooldown_point;
    // A misspelled field name yields a text that matches no expected value, so the row fails and
    // prints the name instead of passing on an empty variant.
    return QStringLiteral("unknown field %1").arg(field);
}

// The counterpart of profileField for device records, with the same text for an unknown name.
QVariant deviceField(const TrelPrinterProperty::PrinterType &t, const QString &field)
{
    if (field == "type")
        return t.type;
    if (field == "width")
        return t.width;
    if (field == "height")
        return t.height;
    if (field == "z")
        return t.z;
    if (field == "pixel_size")
        return t.pixel_size;
    if (field == "rotation")
        return t.rotation;
    return QStringLiteral("unknown field %1").arg(field);
}

// A table of reading rules: a case of the fixture, a field of what is read from it, and
// the value expected there.
void addRuleColumns()
{
    QTest::addColumn<QString>("caseName");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");
}

// The C++ type of the expected value is part of a profile rule: 0.5 stands for a double member and
// 0.5f for a float one, and mixing them up fails the row.
void row(const char *caseName, const char *field, const QVariant &expected)
{
    QTest::addRow("%s: %s", caseName, field)
        << QString::fromUtf8(caseName) << QString::fromLatin1(field) << expected;
}

} // namespace

class tst_PrinterReaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void profileRules_data();
    void profileRules();
    void deviceRules_data();
    void deviceRules();
    void wrongTagsAreNotRead();
    void profilesListTakesOnlyProfileElements();
    void companiesLeaveOutDeleted();

private:
    std::unique_ptr<TrelPrinterPropertyManager> m_store;
};

// One store serves all tests of this class. The parse methods receive the element to read, so the
// rows do not depend on each other.
void tst_PrinterReaders::initTestCase()
{
    m_store = std::make_unique<TrelPrinterPropertyManager>();
}

void tst_PrinterReaders::profileRules_data()
{
    addRuleColumns();
    // Transition layers: 0 to 49 stay, everything else becomes 50.
    row("transition 49", "transition_layers", 49);
    row("transition 50", "transition_layers", 50);
    // Too large and negative values end at the same number: both 75 and -3 give 50, so a negative
    // count is not raised to 0.
    row("transition 75", "transition_layers", 50);
    row("transition -3", "transition_layers", 50);
    // The fraction is cut off, not rounded: 12.9 gives 12.
    row("transition 12.9", "transition_layers", 12);
    row("transition missing", "transition_layers", 0);
    // Text that parses to no finite number counts as 0, which lies inside the range and therefore
    // does not turn into 50.
    row("transition nan", "transition_layers", 0);
    // Blur switch: only 0 and 1.
    row("check_blur 1.9", "check_blur", 1);
    // 2 falls back to 0 and is not clamped to 1, whereas 1.9 above passes as 1. The fraction is
    // thus dropped before the range is checked.
    row("check_blur 2", "check_blur", 0);
    row("check_blur -1", "check_blur", 0);
    // Compensation pairs are judged pairwise, each pair on its own.
    row("shrink -3 kept", "shrink_in", 0.5);
    // -3 itself is still allowed, so both values of the pair survive.
    row("shrink -3 kept", "shrink_out", -3.0);
    // One step past the limit, -3.01, clears both members of the pair, while the bottom pair of
    // the same element keeps its 0.3.
    row("shrink -3.01 cleared", "shrink_in", 0.0);
    row("shrink -3.01 cleared", "shrink_out", 0.0);
    row("shrink -3.01 cleared", "shrink_out_bottom", 0.3);
    row("shrink bottom 3.5 cleared", "shrink_out", -0.02);
    row("shrink bottom 3.5 cleared", "shrink_in_bottom", 0.0);
    row("shrink bottom 3.5 cleared", "shrink_out_bottom", 0.0);
    row("shrink nan cleared", "shrink_in", 0.0);
    // A NaN becomes 0 before the pair is judged. The pair 0 and -0.02 is then within limits, so
    // the partner is kept, unlike after an out-of-range number.
    row("shrink nan cleared", "shrink_out", -0.02);
    // Z scale must be positive; X has no rule.
    row("offset_z missing", "offset_z", 1.0f);
    // The fallback of 1 belongs to Z alone; X stays at 0 in the same element.
    row("offset_z missing", "offset_x", 0.0f);
    row("offset_z 0", "offset_z", 1.0f);
    row("offset_z -1", "offset_z", 1.0f);
    row("offset_z 0.5", "offset_z", 0.5f);
    row("offset_z 0.5", "offset_x", 1.003f);
    row("offset_z text", "offset_z", 1.0f);
    row("offset_z nan", "offset_z", 1.0f);
    // Truncated numbers, integer-only numbers, non-finite numbers.
    row("exposure 12.7", "exposure", 12);
    row("exposure text", "exposure", 0);
    // A number too large for int gives 0, not the largest int.
    row("exposure beyond int", "exposure", 0);
    row("exposure inf", "exposure", 0);
    // Read like the other whole numbers, never as 0 for a value written non-zero.
    row("led_power 85.0", "led_power", 85);
    row("led_power 85", "led_power", 85);
    row("cooldown_point 8.5", "cooldown_point", 8);
    row("thickness 0.05", "thickness", 0.05);
    row("thickness nan", "thickness", 0.0);
    row("thickness -inf", "thickness", 0.0);
    // A decimal comma makes the text unreadable as a number, whatever the locale of the machine,
    // and the result is 0.
    row("thickness comma", "thickness", 0.0);
    // Names are case-sensitive; unknown elements and attributes are passed over.
    row("attribute case", "thickness", 0.0);
    row("attribute case", "exposure", 0);
    row("element case", "thickness", 0.0);
    row("element case", "offset_z", 0.0f); // no Slice read: the empty profile's value
    row("two slices", "thickness", 0.05);
    row("two slices", "exposure", 0);
    row("unknown elements", "thickness", 0.1);
    // Identity and flags.
    row("visible missing", "visiable", true);
    // The two flags have different defaults: a missing attribute leaves visiable true but
    // visiable_new false.
    row("visible missing", "visiable_new", false);
    row("visible 0", "visiable", false);
    // The flag is read as a number, so the word true counts as 0 and hides the profile, while 2
    // below counts as set.
    row("visible true", "visiable", false);
    row("visible 2", "visiable", true);
    row("visible 2", "visiable_new", true);
    row("identity", "material", QStringLiteral("tDental Model Stone"));
    row("identity", "application", QStringLiteral("Thermoforming"));
    row("identity", "modelType", QStringLiteral("Scan to Model,Orthodontic Model"));
    row("identity", "logoPath", QStringLiteral("Stone.png"));
    // QString equality does not tell null from empty, so an expected QString() also accepts an
    // empty string here and in the rows below.
    row("identity", "version", QString());
    // Resin and supports.
    row("resin", "density", 1.1f);
    row("resin", "price", 0.0f);
    row("resin", "currency", QStringLiteral("EUR"));
    row("supports", "_LiftHeight", 5.0f);
    row("supports", "_Diameter", 1.4f);
    row("supports", "_Pattern", QString());
    row("supports", "_Shape", QString());
    // The head type is kept as text although it looks like a number, whereas _Connectior further
    // down is an int.
    row("supports", "_HeadType", QStringLiteral("1"));
    row("supports", "_BaseType", QStringLiteral("Linear"));
    row("supports", "_BaseThickness", 0.0f);
    row("supports", "_Connectior", 2);
    row("supports", "_Internal", 0);
    row("resin", "_HeadType", QString());
}

// Runs once per row and parses into a fresh Profile, so nothing left by an earlier row can satisfy
// a later one.
void tst_PrinterReaders::profileRules()
{
    QFETCH(QString, caseName);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);

    // Static, so the fixture is loaded for the first row and reused for the rest.
    static const QDomDocument doc = loadFixture(QStringLiteral("slice_rules.xml"));
    const QDomElement element = caseElement(doc, QStringLiteral("name"), caseName);
    // Stops a row whose case name is not in the fixture; otherwise a mistyped name would be tested
    // against a null element.
    QVERIFY2(!element.isNull(), qPrintable(caseName));

    Profile profile;
    QVERIFY(m_store->parseProfile(element, profile));
    const QVariant actual = profileField(profile, field);
    // QVariant equality converts between numeric types, so an int 1 would equal a double 1.0.
    // Comparing the types first makes a changed member type show up.
    QCOMPARE(actual.metaType(), expected.metaType());
    // Doubles are unpacked so that QCOMPARE uses its double overload, which allows for a small
    // relative rounding error.
    if (expected.metaType() == QMetaType::fromType<double>())
        QCOMPARE(actual.toDouble(), expected.toDouble());
    else
        QCOMPARE(actual, expected);
}

void tst_PrinterReaders::deviceRules_data()
{
    addRuleColumns();
    row("written by the store", "type", QStringLiteral("KOVA"));
    row("written by the store", "width", 3840);
    row("written by the store", "pixel_size", 50.0f);
    // A device element exists in two forms, the one the store writes and the built-in one, and the
    // same reader has to accept both.
    row("written by the store", "rotation", true);
    row("built-in form", "height", 2200);
    row("built-in form", "z", 180);
    row("built-in form", "pixel_size", 34.4f);
    row("built-in form", "rotation", false);
    // Only the lower-case word true was accepted in these cases; 1 and an upper-case spelling
    // leave rotation false. This is the reverse of the profile flags, where numbers count and the
    // word does not.
    row("rotation 1", "rotation", false);
    row("rotation upper case", "rotation", false);
    // Device sizes do not follow the truncation of the profile numbers: a fractional width gives
    // 0, where an exposure of 12.7 gives 12.
    row("fractional width", "width", 0);
    row("fractional width", "height", 0);
    // Negative sizes pass through unchanged; the reader applies no lower limit to z.
    row("fractional width", "z", -5);
    row("pixel size nan", "pixel_size", 0.0f);
    row("pixel size text", "pixel_size", 0.0f);
    row("attribute case", "type", QString());
    row("attribute case", "width", 0);
}

// Works like profileRules but compares the variants directly, so numeric types are not told apart
// here.
void tst_PrinterReaders::deviceRules()
{
    QFETCH(QString, caseName);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);

    static const QDomDocument doc = loadFixture(QStringLiteral("device_rules.xml"));
    const QDomElement element = caseElement(doc, QStringLiteral("case"), caseName);
    QVERIFY2(!element.isNull(), qPrintable(caseName));

    TrelPrinterProperty::PrinterType type;
    QVERIFY(m_store->parseDevice(element, type));
    QCOMPARE(deviceField(type, field), expected);
}

void tst_PrinterReaders::wrongTagsAreNotRead()
{
    const QDomDocument devices = loadFixture(QStringLiteral("device_rules.xml"));
    TrelPrinterProperty::PrinterType type;
    // A marker that must survive: on a wrong tag the parser has to return false and leave the
    // caller's record as it was.
    type.type = QStringLiteral("untouched");
    QVERIFY(!m_store->parseDevice(caseElement(devices, "case", "element case"), type));
    QCOMPARE(type.type, QStringLiteral("untouched"));

    const QDomDocument profiles = loadFixture(QStringLiteral("profiles_list.xml"));
    Profile profile;
    profile.name = QStringLiteral("untouched");
    QVERIFY(!m_store->parseProfile(caseElement(profiles, "name", "lower case"), profile));
    QCOMPARE(profile.name, QStringLiteral("untouched"));
}

// Elements with other tags are skipped without ending the list, and the profiles found keep their
// document order.
void tst_PrinterReaders::profilesListTakesOnlyProfileElements()
{
    const QDomDocument doc = loadFixture(QStringLiteral("profiles_list.xml"));
    const QList<Profile> profiles = m_store->parseProfiles(doc.documentElement());
    QCOMPARE(profiles.size(), 2);
    QCOMPARE(profiles.at(0).name, QStringLiteral("first"));
    QCOMPARE(profiles.at(0).slice.thickness, 0.1);
    QCOMPARE(profiles.at(1).name, QStringLiteral("second"));
}

void tst_PrinterReaders::companiesLeaveOutDeleted()
{
    const QDomDocument doc = loadFixture(QStringLiteral("company_rules.xml"));
    // The printer sits two levels below the root, as the first child of the root's first child.
    const QDomElement printer = doc.documentElement().firstChildElement().firstChildElement();
    const QList<Company> companies = m_store->parseCompany(printer);

    QStringList names;
    for (const Company &c : companies)
        names << c.name;
    // Every child counts, whatever its tag; only the deleted mark filters.
    QCOMPARE(names, QStringList({"live 0", "live empty", "live missing", "other tag"}));
    // Reached only when the names matched, since QCOMPARE leaves the test on a mismatch, so the
    // list is known to have a first entry.
    QCOMPARE(companies.at(0).modelType, QStringLiteral("Splint"));
    QCOMPARE(companies.at(0).is_del, QStringLiteral("0"));
}

TREL_TEST_GUILESS_MAIN(tst_PrinterReaders)
#include "tst_printerreaders.moc"
