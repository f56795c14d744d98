/*
 * Checks how printer profiles and whole manufacturers travel through exchange files and into the
 * user file. The tests export through the store, inspect the written XML with the DOM helpers,
 * import it again, and compare three things: the returned result, the caller's profile list and
 * the stored user file. importProfile() appends the profiles of a profile file to a list, while a
 * manufacturer file leads it to a merge, a clash report or a notice of another manufacturer;
 * importCompany() merges into the printer with the given serial number under a mode. init() gives
 * a fresh store and directory before each test row, so tests share no state. Cases that must leave
 * the user file alone compare a FileState taken before with one taken after.
 */
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelProfileExchange.h"

#include "TrelProfileTestFiles.h"
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"
#include "TrelUserTree.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

using namespace ProfileTest;

// Lets the enum be a column type of the data tables below, in addColumn() and QFETCH. The macro
// has to stand at global scope, so it comes before the unnamed namespace.
Q_DECLARE_METATYPE(TrelImportResult::Kind)

namespace {

const QString Kova = QStringLiteral("KOVA");
// The printer that already has the manufacturer Acme, with the profiles Acme A and Acme B. Imports
// of Acme into it meet existing names.
const QString SnA = QStringLiteral("sn-a");
// The printer that starts without Acme; its one manufacturer is Trel. Imports into it show what
// happens when the manufacturer is missing.
const QString SnB = QStringLiteral("sn-b");

// As liveRoot(), for any file.
QDomElement documentRoot(const QString &path)
{
    // QDom elements only refer to nodes inside their document, and these go when the document is
    // destroyed. The list holds on to each document read, so the returned root stays usable after
    // this function has ended.
    static QList<QDomDocument> documents;
    QDomDocument doc;
    // The file is read anew on each call, so a test that exports twice to one path sees the second
    // content. A failed read gives a null element, whose attributes read as empty texts.
    if (!TrelPrinterFile::readDocument(path, doc))
        return {};
    documents.append(doc);
    return doc.documentElement();
}

QDomElement printerBySn(const QString &sn)
{
    // Looks at the children of the first Device element, whatever their tags, and returns the
    // first one with the serial number, or a null element if there is none.
    const QDomElement device = liveRoot().firstChildElement(QStringLiteral("Device"));
    for (QDomElement p = device.firstChildElement(); !p.isNull(); p = p.nextSiblingElement()) {
        if (p.attribute(QStringLiteral("sn")) == sn)
            return p;
    }
    return {};
}

QDomElement byName(const QDomElement &parent, const QString &name)
{
    // Searches direct children and takes the first with this name; the tag does not matter. A null
    // parent has no children and gives a null element, so calls can be chained without checks in
    // between.
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.attribute(QStringLiteral("name")) == name)
            return e;
    }
    return {};
}

QDomElement storedProfile(const QString &sn, const QString &maker, const QString &name)
{
    // Goes from printer to manufacturer to its Profiles element to the profile. If a step finds
    // nothing, the rest of the chain yields a null element, and the comparison in the test fails
    // instead of the program.
    return byName(byName(printerBySn(sn), maker).firstChildElement(QStringLiteral("Profiles")),
                  name);
}

QStringList storedNames(const QString &sn, const QString &maker)
{
    return names(byName(printerBySn(sn), maker).firstChildElement(QStringLiteral("Profiles")));
}

QString sliceText(const QDomElement &profile, const QString &attribute)
{
    // A missing attribute gives a null text, which compares equal to an empty one. Where the
    // difference matters the test has to ask hasAttribute() as well.
    return profile.firstChildElement(QStringLiteral("Slice")).attribute(attribute);
}

SupportsParameter supportSet()
{
    // Values chosen to show what the profile file does with them: the head length has more
    // decimals than are written, and the pattern and the base thickness are not written at all.
    SupportsParameter s;
    s._LiftHeight = 4.0f;
    s._Spacing = 3.5f;
    s._Diameter = 1.5f;
    s._HeadLength = 1.25f;
    s._TouchPointSize = 0.8f;
    s._HeadType = QStringLiteral("90%");
    s._BaseType = QStringLiteral("Linear");
    s._Pattern = QStringLiteral("Single");
    s._Shape = QStringLiteral("Octagon");
    s._BaseThickness = 2.0f;
    s._Connectior = 3;
    s._Internal = 1;
    return s;
}

} // namespace

class tst_ExchangeFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before every test function, and for a function with a data table before
    // every row. A row therefore never sees the user file as an earlier row left it.
    void init();

    void profileFileRoundTrip();
    void profileExportWritesSupportsOnlyWithAHeadType();
    void exportFailureIsReported();
    void profileReadingRules_data();
    void profileReadingRules();
    void indicationCheck();
    void badProfileFiles_data();
    void badProfileFiles();
    void logoPathsKeepOnlyTheFileName_data();
    void logoPathsKeepOnlyTheFileName();
    void manufacturerNamesAreNeverResults_data();
    void manufacturerNamesAreNeverResults();
    void manufacturerFileOfTheCurrentManufacturer();

    void manufacturerExportForm();
    void importModes_data();
    void importModes();
    void replaceTakesTheFileValues();
    void skipAddsOnlyNewProfiles();
    void missingManufacturerIsAddedWhole();
    void severalManufacturersMergeTheFirst();
    void deepUnknownSubtreeIsLeftOut();
    void badManufacturerFiles_data();
    void badManufacturerFiles();
    void manufacturerRoundTrip_data();
    void manufacturerRoundTrip();

    void fileDialogs();

private:
    // Usable only once init() has created the directory.
    QString exchangePath(const QString &name) const { return m_files->filePath(name); }

    std::unique_ptr<TrelPrinterPropertyManager> m_store;
    // Replacing the pointer in init() destroys the former directory object, which removes the
    // files of the row before.
    std::unique_ptr<QTemporaryDir> m_files;
};

void tst_ExchangeFiles::init()
{
    installUserFile(m_store, QStringLiteral("exchange_user.xml"));
    m_files = std::make_unique<QTemporaryDir>();
    // A failed check in init() makes Qt Test skip the test function, so no test runs without a
    // place for its files.
    QVERIFY(m_files->isValid());
    // The fixture is copied, so the tests import from the temporary directory and not from the
    // fixture itself.
    writeFile(exchangePath(QStringLiteral("acme.mcfg")),
              fixture(QStringLiteral("exchange_acme.mcfg")));
}

void tst_ExchangeFiles::profileFileRoundTrip()
{
    // The two profiles differ in the values that the file changes on the way: the kernel sizes 5
    // and 3 become the levels 2 and 1, and the hidden first profile arrives visible.
    Profile first = sampleProfile(QStringLiteral("P1"));
    first.slice.thickness = 0.05;
    first.slice.blur = 5;
    first.visiable = false;
    Profile second = sampleProfile(QStringLiteral("P2"));
    second.slice.blur = 3;
    second.modelType = QStringLiteral("Splint");
    SupportsParameter supports = supportSet();
    const QString path = exchangePath(QStringLiteral("two.tcfg"));
    // The supports are passed once, beside the list, and are written into every profile of the
    // file; the loop below finds the same values in both.
    QVERIFY(m_store->exportProfile(path, {first, second}, supports));

    const QDomElement fileRoot = documentRoot(path);
    QCOMPARE(fileRoot.tagName(), QStringLiteral("Profiles"));
    QCOMPARE(childCount(fileRoot, QStringLiteral("Profile")), 2);
    for (int i = 0; i < 2; ++i) {
        const QDomElement element = nth(fileRoot, i);
        // Written as 1 for both, although the first profile was exported with visiable false.
        QCOMPARE(element.attribute(QStringLiteral("visiable")), QStringLiteral("1"));
        const QDomElement s = element.firstChildElement(QStringLiteral("Supports"));
        QCOMPARE(s.attribute(QStringLiteral("spacing")), QStringLiteral("3.5"));
        // 1.25 lies exactly between 1.2 and 1.3 and is written as 1.2. The next line shows 4.0
        // written without decimals, unlike in a manufacturer file, where a spacing of 4 is "4.0".
        QCOMPARE(s.attribute(QStringLiteral("head_length")), QStringLiteral("1.2"));
        QCOMPARE(s.attribute(QStringLiteral("lift_height")), QStringLiteral("4"));
        QCOMPARE(s.attribute(QStringLiteral("head_type")), QStringLiteral("90%"));
        QCOMPARE(s.attribute(QStringLiteral("Connectior")), QStringLiteral("3"));
        // These two were set in supportSet() but have no place in the file, so the import below
        // cannot bring them back.
        QVERIFY(!s.hasAttribute(QStringLiteral("BaseThickness")));
        QVERIFY(!s.hasAttribute(QStringLiteral("pattern")));
    }
    const QDomElement slice = nth(fileRoot, 0).firstChildElement(QStringLiteral("Slice"));
    // The thickness is written with three decimals, so 0.05 becomes 0.050.
    QCOMPARE(slice.attribute(QStringLiteral("thickness")), QStringLiteral("0.050"));
    QCOMPARE(slice.attribute(QStringLiteral("offset_x")), QStringLiteral("1.003"));
    QCOMPARE(slice.attribute(QStringLiteral("bottom_layers")), QStringLiteral("7"));
    // The blur travels as its level.
    QCOMPARE(slice.attribute(QStringLiteral("blur")), QStringLiteral("2"));
    // Kernel size 3 is level 1, and 5 above is level 2; both fit size = 2 * level + 1.
    QCOMPARE(sliceText(nth(fileRoot, 1), QStringLiteral("blur")), QStringLiteral("1"));

    // The list is not empty beforehand, to show that the import appends: the two entries stay at 0
    // and 1, and the profiles from the file follow at 2 and 3.
    QList<Profile> list{sampleProfile(QStringLiteral("kept 1")),
                        sampleProfile(QStringLiteral("kept 2"))};
    // The last two arguments are the indication to look for and the switch for that check. With
    // both empty, profiles of any indication are read.
    const TrelImportResult result = m_store->importProfile(
        path, list, Kova, SnA, QStringLiteral("Acme"), QString(), QString());
    QCOMPARE(result.kind, TrelImportResult::ProfilesRead);
    QCOMPARE(list.size(), 4);
    QCOMPARE(list.at(0).name, QStringLiteral("kept 1"));
    const Profile &back = list.at(2);
    QCOMPARE(back.name, QStringLiteral("P1"));
    QCOMPARE(back.material, first.material);
    QCOMPARE(back.modelType, first.modelType);
    QCOMPARE(back.logoPath, first.logoPath);
    QVERIFY(back.visiable);
    QCOMPARE(back.slice.thickness, 0.05);
    QCOMPARE(back.slice.offset_z, 1.006f);
    QCOMPARE(back.slice.shrink_out, -0.02);
    // Reading does not turn the level back into a kernel size. That happens when the profile is
    // stored, so a freshly imported profile holds 2 where the exported one held 5.
    QCOMPARE(back.slice.blur, 2);
    QCOMPARE(list.at(3).slice.blur, 1);
    QCOMPARE(back.supports._HeadType, QStringLiteral("90%"));
    QCOMPARE(back.supports._Spacing, 3.5f);
    QCOMPARE(back.supports._Connectior, 3);
    // The file has no pattern, and reading it gives a text that is empty but not null. The two
    // differ for exports: an empty head type that is not null still causes a Supports element to
    // be written, as the next test shows.
    QVERIFY(!back.supports._Pattern.isNull() && back.supports._Pattern.isEmpty());
    QCOMPARE(back.supports._BaseThickness, 0.0f);

    // Stored again, the level becomes the kernel size it was.
    const QString stored
        = m_store
              ->addProfile2UserProperty(labA(), back, Kova, SnA, QStringLiteral("Acme"),
                                        QStringLiteral("Splint"))
              .value;
    // The outcome's value is the name under which the profile was stored, here unchanged.
    QCOMPARE(stored, QStringLiteral("P1"));
    // Level 2 is written to the user file as 2 * 2 + 1 = 5, the size the first profile had before
    // the export.
    QCOMPARE(sliceText(storedProfile(SnA, "Acme", "P1"), QStringLiteral("blur")),
             QStringLiteral("5"));
}

void tst_ExchangeFiles::profileExportWritesSupportsOnlyWithAHeadType()
{
    const QString path = exchangePath(QStringLiteral("p.tcfg"));
    // Left as built, with no head type set; the profile is then written without a Supports
    // element.
    SupportsParameter none;
    QVERIFY(m_store->exportProfile(path, {sampleProfile()}, none));
    QVERIFY(nth(documentRoot(path), 0).firstChildElement(QStringLiteral("Supports")).isNull());

    SupportsParameter emptyHead;
    // QStringLiteral("") gives an empty text that is not null. That difference alone decides here:
    // the same call now writes the element.
    emptyHead._HeadType = QStringLiteral("");
    QVERIFY(m_store->exportProfile(path, {sampleProfile()}, emptyHead));
    QVERIFY(!nth(documentRoot(path), 0).firstChildElement(QStringLiteral("Supports")).isNull());

    // An empty list of profiles is not an error; the export succeeds and leaves a file without
    // profiles.
    QVERIFY(m_store->exportProfile(path, {}, none));
    QCOMPARE(childCount(documentRoot(path)), 0);
}

void tst_ExchangeFiles::exportFailureIsReported()
{
    // An ordinary file where the path needs a directory. Nothing can be created below it, even by
    // a user whose rights would override a write-protected directory.
    const QString blocker = exchangePath(QStringLiteral("blocker"));
    writeFile(blocker, "x");
    SupportsParameter supports;
    const TrelOutcome profiles
        = m_store->exportProfile(blocker + QStringLiteral("/p.tcfg"), {sampleProfile()}, supports);
    QVERIFY(!profiles);
    // The message has to name the file that could not be written; the manufacturer export is held
    // to the same rule below.
    QVERIFY(profiles.message.contains(QStringLiteral("p.tcfg")));
    const TrelOutcome manufacturer = m_store->exportManufacturer(
        blocker + QStringLiteral("/m.mcfg"), QStringLiteral("Acme"), QString(), {sampleProfile()});
    QVERIFY(!manufacturer);
    QVERIFY(manufacturer.message.contains(QStringLiteral("m.mcfg")));
    // The failed exports must not have removed or replaced the file that stood in their way.
    QCOMPARE(readAll(blocker), QByteArray("x"));
}

void tst_ExchangeFiles::profileReadingRules_data()
{
    // Each row puts its attributes into the Slice element of a file with one profile. The field
    // names the value to compare; "count" marks rows where the profile is refused, with 0 profiles
    // expected.
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("expected");

    // A whole number out of range is replaced by 50 and not moved to the nearest bound: 120 and -3
    // both give 50.
    QTest::newRow("transition 120") << "transition_layers=\"120\""
                                    << "transition" << 50.0;
    QTest::newRow("transition -3") << "transition_layers=\"-3\""
                                   << "transition" << 50.0;
    // A fraction is not cut down to 7. The text is no whole number, so the entire profile is
    // refused.
    QTest::newRow("transition 7.9 is refused") << "transition_layers=\"7.9\""
                                               << "count" << 0.0;
    // Converting a double this large to int is undefined in C++, so the range has to be checked
    // before the conversion.
    QTest::newRow("transition beyond 32 bits is refused") << "transition_layers=\"1e300\""
                                                          << "count" << 0.0;
    // Level 3 falls back to 0 while the profile is kept; level 2 in the next row is taken as it
    // is.
    QTest::newRow("blur 3") << "blur=\"3\""
                            << "blur" << 0.0;
    QTest::newRow("blur 2") << "blur=\"2\""
                            << "blur" << 2.0;
    QTest::newRow("blur 1.5 is refused") << "blur=\"1.5\""
                                         << "count" << 0.0;
    QTest::newRow("check_blur 1") << "check_blur=\"1\""
                                  << "check_blur" << 1.0;
    // The switch takes 1 as on; another whole number such as 2 reads as off and does not refuse
    // the profile.
    QTest::newRow("check_blur 2") << "check_blur=\"2\""
                                  << "check_blur" << 0.0;
    // The two values stand or fall together: 0.02 alone would be in range, but because 4 is not,
    // shrink_in becomes 0 too.
    QTest::newRow("shrink pair out of range") << "shrink_in=\"0.02\" shrink_out=\"4\""
                                              << "shrink_in" << 0.0;
    // The bounds -3 and 3 themselves are still in range.
    QTest::newRow("bottom pair at the bounds") << "shrink_in_bottom=\"-3\" shrink_out_bottom=\"3\""
                                               << "shrink_in_bottom" << -3.0;
    QTest::newRow("exposure not an integer is refused") << "exposure=\"12.5\""
                                                        << "count" << 0.0;
    QTest::newRow("bottom layers") << "bottom_layers=\"7\""
                                   << "bottom_layers" << 7.0;
    // Zero is kept as a value and not taken for a missing one.
    QTest::newRow("offset_z stays as read") << "offset_z=\"0\""
                                            << "offset_z" << 0.0;
    QTest::newRow("height garbage is refused") << "height=\"abc\""
                                               << "count" << 0.0;
    // The attribute belongs to the Profile element and not to Slice, so the attribute column stays
    // empty and the field name tells the test to write it.
    QTest::newRow("visiable 0") << ""
                                << "visible0" << 0.0;
}

void tst_ExchangeFiles::profileReadingRules()
{
    QFETCH(QString, attributes);
    QFETCH(QString, field);
    QFETCH(double, expected);
    const QString visible
        = field == QLatin1String("visible0") ? QStringLiteral(" visiable=\"0\"") : QString();
    const QString path = exchangePath(QStringLiteral("rules.tcfg"));
    // The first placeholder sits in the Profile tag and the second in the Slice tag. A thickness
    // is always given, so the attributes of the row alone decide whether the profile is refused.
    writeFile(path, QStringLiteral("<?xml version=\"1.0\"?><Profiles><Profile name=\"R\"%1>"
                                   "<Slice thickness=\"0.05\" %2/></Profile></Profiles>")
                        .arg(visible, attributes)
                        .toUtf8());
    QList<Profile> list;
    const TrelImportResult result = m_store->importProfile(
        path, list, Kova, SnA, QStringLiteral("Acme"), QString(), QString());
    QCOMPARE(result.kind, TrelImportResult::ProfilesRead);
    // A refused profile does not make the import fail: the kind is still ProfilesRead and the
    // skipped count is 1. The test has to return here, because list.first() below needs an entry.
    if (field == QLatin1String("count")) {
        QCOMPARE(double(list.size()), expected);
        QCOMPARE(result.skipped, 1);
        return;
    }
    QCOMPARE(list.size(), 1);
    const SliceParameter &s = list.first().slice;
    // Brings every field to double, so that one column of expected values serves integers, floats
    // and the visibility alike.
    const QHash<QString, double> values{
        {QStringLiteral("transition"), double(s.transition_layers)},
        {QStringLiteral("blur"), double(s.blur)},
        {QStringLiteral("check_blur"), double(s.check_blur)},
        {QStringLiteral("shrink_in"), s.shrink_in},
        {QStringLiteral("shrink_in_bottom"), s.shrink_in_bottom},
        {QStringLiteral("exposure"), double(s.exposure)},
        {QStringLiteral("bottom_layers"), double(s.bottom_layers)},
        {QStringLiteral("offset_z"), double(s.offset_z)},
        {QStringLiteral("visible0"), list.first().visiable ? 1.0 : 0.0},
    };
    // Without this check a misspelt field would go unnoticed in many rows: value() returns 0.0 for
    // an unknown key, and 0.0 is often the expected value.
    QVERIFY(values.contains(field));
    QCOMPARE(values.value(field), expected);
}

void tst_ExchangeFiles::indicationCheck()
{
    const QString path = exchangePath(QStringLiteral("indications.tcfg"));
    // A contains "Splint" inside a longer entry, B has two entries without it, and C matches
    // exactly but stands after B.
    writeFile(
        path,
        "<?xml version=\"1.0\"?><Profiles>"
        "<Profile name=\"A\" ModelType=\"Night Splint Guard\"><Slice thickness=\"0.1\"/></Profile>"
        "<Profile name=\"B\" ModelType=\"Scan to Model,Orthodontic Model\"><Slice "
        "thickness=\"0.1\"/></Profile>"
        "<Profile name=\"C\" ModelType=\"Splint\"><Slice thickness=\"0.1\"/></Profile>"
        "</Profiles>");
    QList<Profile> list;
    TrelImportResult result = m_store->importProfile(path, list, Kova, SnA, QStringLiteral("Acme"),
                                                     QStringLiteral("Splint"), QStringLiteral("1"));
    // A part of an entry's name passes; the walk stops after the first that lacks it.
    QCOMPARE(result.kind, TrelImportResult::IndicationMismatch);
    QCOMPARE(result.name, QStringLiteral("B"));
    // A and the refused B are in the list, and C was not reached. A caller that gets a mismatch
    // therefore holds a partly filled list.
    QCOMPARE(list.size(), 2);

    // The import appends, so the two profiles of the first call have to go before the next count.
    list.clear();
    // The same indication, but with the switch left empty: nothing is compared and B no longer
    // stops the reading.
    result = m_store->importProfile(path, list, Kova, SnA, QStringLiteral("Acme"),
                                    QStringLiteral("Splint"), QString());
    QCOMPARE(result.kind, TrelImportResult::ProfilesRead);
    QCOMPARE(list.size(), 3);
}

void tst_ExchangeFiles::badProfileFiles_data()
{
    // The content is the whole file, where a null array means that no file is written. The column
    // "read" lists the names expected after the one profile that was in the list beforehand.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<TrelImportResult::Kind>("kind");
    QTest::addColumn<QStringList>("read");
    QTest::addColumn<int>("skipped");

    // Placed after the bad profile in the rows below, so that it is read only if the import goes
    // on past a refused one.
    const QByteArray good = "<Profile name=\"Good\"><Slice thickness=\"0.100\"/></Profile>";
    const auto profiles = [&](const QByteArray &bad) {
        return QByteArray("<?xml version=\"1.0\"?><Profiles>" + bad + good + "</Profiles>");
    };
    QTest::newRow("missing file") << QByteArray() << TrelImportResult::Failed << QStringList() << 0;
    // The declaration takes 21 characters and the root tag 10, so 50 cuts the text 19 characters
    // into the profile, inside its name attribute. A file that is not well-formed fails as a
    // whole.
    QTest::newRow("truncated") << profiles("").left(50) << TrelImportResult::Failed << QStringList()
                               << 0;
    QTest::newRow("printer file") << QByteArray("<Devices><Device type=\"KOVA\"/></Devices>")
                                  << TrelImportResult::Failed << QStringList() << 0;
    // importProfile() also accepts manufacturer files, so they need their own failures: a root
    // without a Company, and in the next row a Company without a name.
    QTest::newRow("manufacturer file without manufacturer")
        << QByteArray("<Printer/>") << TrelImportResult::Failed << QStringList() << 0;
    QTest::newRow("manufacturer without a name")
        << QByteArray("<Printer><Company ModelType=\"Splint\"/></Printer>")
        << TrelImportResult::Failed << QStringList() << 0;
    QTest::newRow("NaN thickness")
        << profiles("<Profile name=\"N\"><Slice thickness=\"NaN\"/></Profile>")
        << TrelImportResult::ProfilesRead << QStringList{"Good"} << 1;
    // 3000000000 is above 2147483647, the largest signed 32-bit value; the profile is refused and
    // the number does not wrap round.
    QTest::newRow("exposure beyond 32 bits")
        << profiles("<Profile name=\"H\"><Slice exposure=\"3000000000\"/></Profile>")
        << TrelImportResult::ProfilesRead << QStringList{"Good"} << 1;
    // A bad number in Supports refuses the whole profile, just as one in Slice does.
    QTest::newRow("infinite lift height")
        << profiles("<Profile name=\"I\"><Slice/><Supports lift_height=\"inf\"/></Profile>")
        << TrelImportResult::ProfilesRead << QStringList{"Good"} << 1;
    // 1e39 is finite as a double but beyond the largest float, about 3.4e38, and would become
    // infinite when stored as one.
    QTest::newRow("float overflow")
        << profiles("<Profile name=\"F\"><Slice speed=\"1e39\"/></Profile>")
        << TrelImportResult::ProfilesRead << QStringList{"Good"} << 1;
    QTest::newRow("nameless profile") << profiles("<Profile><Slice/></Profile>")
                                      << TrelImportResult::ProfilesRead << QStringList{"Good"} << 1;
    // Names that could be mistaken for a status or a count are read like any other, in the order
    // of the file.
    QTest::newRow("status words are names")
        << profiles("<Profile name=\"Error\"><Slice thickness=\"0.1\"/></Profile>"
                    "<Profile name=\"2\"><Slice thickness=\"0.1\"/></Profile>")
        << TrelImportResult::ProfilesRead << QStringList{"Error", "2", "Good"} << 0;
}

void tst_ExchangeFiles::badProfileFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(TrelImportResult::Kind, kind);
    QFETCH(QStringList, read);
    QFETCH(int, skipped);
    const QString path = exchangePath(QStringLiteral("bad.tcfg"));
    // Only a null array leaves the file out, which is the case of the missing file; an empty array
    // that is not null would still be written.
    if (!content.isNull())
        writeFile(path, content);
    const FileState before = FileState::of(userFile());

    // An entry from before the import, which has to survive both failures and skipped profiles.
    // The names are collected from index 1 on, to leave it out.
    QList<Profile> list{sampleProfile(QStringLiteral("kept"))};
    const TrelImportResult result = m_store->importProfile(
        path, list, Kova, SnA, QStringLiteral("Acme"), QString(), QString());
    QCOMPARE(result.kind, kind);
    QCOMPARE(result.skipped, skipped);
    QStringList names;
    for (const Profile &p : list.mid(1))
        names << p.name;
    QCOMPARE(names, read);
    QCOMPARE(list.first().name, QStringLiteral("kept"));
    if (kind == TrelImportResult::Failed)
        QVERIFY(!result.message.isEmpty());
    // Reading profiles into the list must not touch the user file, whether the import succeeds or
    // fails.
    QVERIFY(FileState::of(userFile()) == before);
}

void tst_ExchangeFiles::logoPathsKeepOnlyTheFileName_data()
{
    QTest::addColumn<QString>("logo");
    QTest::addColumn<QString>("kept");
    QTest::newRow("plain") << "plain.png"
                           << "plain.png";
    QTest::newRow("climbing") << "../../../etc/x.png"
                              << "x.png";
    QTest::newRow("absolute") << "/usr/share/y.png"
                              << "y.png";
    // The doubled backslashes are C++ escapes; the text is C:\resins\z.png. The backslash has to
    // count as a separator on every platform, also where the system does not use it as one.
    QTest::newRow("windows") << "C:\\resins\\z.png"
                             << "z.png";
    // Cutting at separators leaves ".." as it is, since it has none. It is still no file name, so
    // the result has to be empty.
    QTest::newRow("only dots") << ".."
                               << "";
}

void tst_ExchangeFiles::logoPathsKeepOnlyTheFileName()
{
    QFETCH(QString, logo);
    QFETCH(QString, kept);
    const QString path = exchangePath(QStringLiteral("logo.tcfg"));
    // Built through the DOM, so the library escapes whatever the logo text contains.
    QDomDocument doc;
    QDomElement rootElement = doc.createElement(QStringLiteral("Profiles"));
    QDomElement profile = doc.createElement(QStringLiteral("Profile"));
    profile.setAttribute(QStringLiteral("name"), QStringLiteral("L"));
    profile.setAttribute(QStringLiteral("logoPath"), logo);
    QDomElement slice = doc.createElement(QStringLiteral("Slice"));
    slice.setAttribute(QStringLiteral("thickness"), QStringLiteral("0.1"));
    profile.appendChild(slice);
    rootElement.appendChild(profile);
    doc.appendChild(rootElement);
    writeFile(path, doc.toByteArray());
    QList<Profile> list;
    (void)m_store->importProfile(path, list, Kova, SnA, QStringLiteral("Acme"), QString(),
                                 QString());
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().logoPath, kept);

    // The same through a manufacturer file added whole.
    const QString mcfg = exchangePath(QStringLiteral("logo.mcfg"));
    // This file is put together as text, so the logo has to be escaped by hand to fit into an
    // attribute.
    writeFile(mcfg, QStringLiteral(
                        "<Printer><Company name=\"Logo\"><Profiles><Profile name=\"L\" "
                        "logoPath=\"%1\"><Slice thickness=\"0.1\"/></Profile></Profiles></Company>"
                        "</Printer>")
                        .arg(logo.toHtmlEscaped())
                        .toUtf8());
    // The printer has no manufacturer "Logo", so even the mode "default" adds it. This way copies
    // the elements of the file into the user file without passing through the caller's list, so
    // the logo has to be cut here as well.
    QCOMPARE(m_store->importCompany(mcfg, Kova, SnB, QString(), QString(), "default").kind,
             TrelImportResult::Merged);
    QCOMPARE(storedProfile(SnB, "Logo", "L").attribute(QStringLiteral("logoPath")), kept);
}

void tst_ExchangeFiles::manufacturerNamesAreNeverResults_data()
{
    QTest::addColumn<QString>("name");
    // Apart from Beta, these are texts that could be taken for a status, a number or a marker. The
    // name travels in its own field of the result, so none of them may change the kind.
    for (const char *name :
         {"Beta", "2", "0", "Error", "false", "OK", "modelTypeDiff", "Acme_repeat"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_ExchangeFiles::manufacturerNamesAreNeverResults()
{
    QFETCH(QString, name);
    const QString path = exchangePath(QStringLiteral("named.mcfg"));
    QVERIFY(m_store->exportManufacturer(path, name, QStringLiteral("Splint"), {sampleProfile()}));
    const FileState before = FileState::of(userFile());

    QList<Profile> list;
    // The current manufacturer is Acme and the file holds another one. The import reports its name
    // and indications and changes neither the list nor the user file; the merge needs the separate
    // call to importCompany() below.
    const TrelImportResult other = m_store->importProfile(
        path, list, Kova, SnA, QStringLiteral("Acme"), QString(), QString());
    QCOMPARE(other.kind, TrelImportResult::OtherManufacturer);
    QCOMPARE(other.name, name);
    QCOMPARE(other.modelType, QStringLiteral("Splint"));
    QVERIFY(list.isEmpty());
    QVERIFY(FileState::of(userFile()) == before);

    const TrelImportResult merged
        = m_store->importCompany(path, Kova, SnA, QString(), QString(), "default");
    QCOMPARE(merged.kind, TrelImportResult::Merged);
    QCOMPARE(merged.name, name);
    QCOMPARE(storedNames(SnA, name), QStringList{"N"});
}

void tst_ExchangeFiles::manufacturerFileOfTheCurrentManufacturer()
{
    QList<Profile> list;
    const FileState before = FileState::of(userFile());
    const TrelImportResult clashes
        = m_store->importProfile(exchangePath("acme.mcfg"), list, Kova, SnA, QStringLiteral("Acme"),
                                 QStringLiteral("Splint"), "1");
    QCOMPARE(clashes.kind, TrelImportResult::Clashes);
    // Acme A and Acme B exist already. Acme C in the same file would be new, but one clash is
    // enough for nothing to be written.
    QCOMPARE(clashes.clashes, 2);
    QCOMPARE(clashes.name, QStringLiteral("Acme"));
    QVERIFY(FileState::of(userFile()) == before);

    // Without clashes the profiles arrive at once.
    const QString fresh = exchangePath(QStringLiteral("fresh.mcfg"));
    QVERIFY(m_store->exportManufacturer(fresh, QStringLiteral("Acme"), QStringLiteral("Splint"),
                                        {sampleProfile(QStringLiteral("Acme New"))}));
    const TrelImportResult merged = m_store->importProfile(
        fresh, list, Kova, SnA, QStringLiteral("Acme"), QString(), QString());
    // Merged means that the profiles went into the user file. The caller's list stays empty,
    // unlike with a profile file, so a caller has to tell the two kinds apart.
    QCOMPARE(merged.kind, TrelImportResult::Merged);
    QCOMPARE(storedNames(SnA, "Acme"), (QStringList{"Acme A", "Acme B", "Acme New"}));
    QVERIFY(list.isEmpty());
}

void tst_ExchangeFiles::manufacturerExportForm()
{
    const QString path = exchangePath(QStringLiteral("form.mcfg"));
    // Only this profile is given a spacing and a head type; the other keeps the supports of the
    // sample. Here the supports come from each profile, not from one shared set as in
    // exportProfile().
    Profile spaced = sampleProfile(QStringLiteral("Spaced"));
    spaced.supports._Spacing = 4.0f;
    spaced.supports._HeadType = QStringLiteral("1");
    Profile unspaced = sampleProfile(QStringLiteral("Unspaced"));
    QVERIFY(
        m_store->exportManufacturer(path, QStringLiteral("Acme"), QString(), {spaced, unspaced}));

    const QDomElement fileRoot = documentRoot(path);
    QCOMPARE(fileRoot.tagName(), QStringLiteral("Printer"));
    const QDomElement company = fileRoot.firstChildElement();
    QCOMPARE(company.tagName(), QStringLiteral("Company"));
    // An empty indication list is left out and not written as an empty attribute.
    QVERIFY(!company.hasAttribute(QStringLiteral("ModelType")));
    const QDomElement list = company.firstChildElement(QStringLiteral("Profiles"));
    QCOMPARE(names(list), (QStringList{"Spaced", "Unspaced"}));
    // No visibility is written here, whereas a profile file carries it as 1.
    QVERIFY(!nth(list, 0).hasAttribute(QStringLiteral("visiable")));
    QCOMPARE(nth(list, 0).firstChildElement(QStringLiteral("Supports")).attribute("spacing"),
             QStringLiteral("4.0"));
    QVERIFY(nth(list, 1).firstChildElement(QStringLiteral("Supports")).isNull());

    // The same path again: the second export replaces the file, and with no profiles the
    // manufacturer is still written.
    QVERIFY(
        m_store->exportManufacturer(path, QStringLiteral("Acme"), QStringLiteral("Splint"), {}));
    QCOMPARE(documentRoot(path).firstChildElement().attribute(QStringLiteral("ModelType")),
             QStringLiteral("Splint"));
    QCOMPARE(childCount(documentRoot(path).firstChildElement().firstChildElement(
                 QStringLiteral("Profiles"))),
             0);
}

void tst_ExchangeFiles::importModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<TrelImportResult::Kind>("kind");
    QTest::addColumn<bool>("written");
    // The user file has 1000 for Acme A and the exchange file 1500, so this value shows whose
    // settings won.
    QTest::addColumn<QString>("exposureOfA");

    QTest::newRow("default") << "default" << TrelImportResult::AlreadyPresent << false << "1000";
    QTest::newRow("repeat") << "repeat" << TrelImportResult::Clashes << false << "1000";
    QTest::newRow("replace") << "replace" << TrelImportResult::Merged << true << "1500";
    QTest::newRow("skip") << "skip" << TrelImportResult::Merged << true << "1000";
    // A mode that is not known acts like "skip": existing profiles keep their values and new ones
    // are added.
    QTest::newRow("any other text") << "keep" << TrelImportResult::Merged << true << "1000";
}

void tst_ExchangeFiles::importModes()
{
    QFETCH(QString, mode);
    QFETCH(TrelImportResult::Kind, kind);
    QFETCH(bool, written);
    QFETCH(QString, exposureOfA);
    const FileState before = FileState::of(userFile());

    const TrelImportResult result
        = m_store->importCompany(exchangePath("acme.mcfg"), Kova, SnA, QString(), "Acme", mode);
    QCOMPARE(result.kind, kind);
    QCOMPARE(result.name, QStringLiteral("Acme"));
    QCOMPARE(result.modelType, QStringLiteral("Splint,Custom Tray"));
    // Compared in both directions: "default" and "repeat" must leave the file as it was, and the
    // other modes must have changed it.
    QCOMPARE(!(FileState::of(userFile()) == before), written);
    QCOMPARE(sliceText(storedProfile(SnA, "Acme", "Acme A"), "exposure"), exposureOfA);
    // "repeat" does not write; it tells how many names of the file exist already, here Acme A and
    // Acme B.
    if (kind == TrelImportResult::Clashes)
        QCOMPARE(result.clashes, 2);
    if (written) {
        // New names arrive once each; the unusable profile stays out.
        QCOMPARE(storedNames(SnA, "Acme"), (QStringList{"Acme A", "Acme B", "Acme C"}));
        QCOMPARE(result.skipped, 1);
    }
    // The other manufacturer of the printer is untouched.
    QCOMPARE(storedNames(SnA, "Other"), QStringList());
}

void tst_ExchangeFiles::replaceTakesTheFileValues()
{
    QCOMPARE(
        m_store->importCompany(exchangePath("acme.mcfg"), Kova, SnA, QString(), "Acme", "replace")
            .kind,
        TrelImportResult::Merged);
    const QDomElement a = storedProfile(SnA, "Acme", "Acme A");
    // The texts exactly as in the file; what the file lacks becomes empty.
    QCOMPARE(sliceText(a, "thickness"), QStringLiteral("0.100"));
    QCOMPARE(sliceText(a, "bottom_layers"), QStringLiteral("6"));
    QCOMPARE(sliceText(a, "led_power"), QString());
    // sliceText() returns an empty text for a missing attribute too, so this line shows that the
    // value was emptied and the attribute not removed.
    QVERIFY(a.firstChildElement(QStringLiteral("Slice")).hasAttribute(QStringLiteral("led_power")));
    // Name, material and logo stay the user's.
    QCOMPARE(a.attribute(QStringLiteral("Material")), QStringLiteral("Acme"));
    QCOMPARE(a.attribute(QStringLiteral("logoPath")), QStringLiteral("a.png"));
    // One Supports element, holding the file's values.
    QCOMPARE(childCount(a, QStringLiteral("Supports")), 1);
    const QDomElement supports = a.firstChildElement(QStringLiteral("Supports"));
    QCOMPARE(supports.attribute(QStringLiteral("lift_height")), QStringLiteral("6"));
    QCOMPARE(supports.attribute(QStringLiteral("head_type")), QStringLiteral("2"));
    QCOMPARE(supports.attribute(QStringLiteral("Connectior")), QStringLiteral("1"));
    // A profile without one gets it.
    const QDomElement b = storedProfile(SnA, "Acme", "Acme B");
    QCOMPARE(childCount(b, QStringLiteral("Supports")), 1);
    QCOMPARE(b.firstChildElement(QStringLiteral("Supports")).attribute("base_type"),
             QStringLiteral("Point"));
    QCOMPARE(sliceText(b, "thickness"), QStringLiteral("0.080"));

    // Reads the user file again before the property is taken from memory, so the check covers what
    // the program would show and not just the XML.
    m_store->ReadUserProfiles(Kova, SnA, QStringLiteral("Splint"), QStringLiteral("Acme"));
    const TrelPrinterProperty read = m_store->getPrinterPropertyFromUserMemoryNew(
        Kova, SnA, QStringLiteral("Splint"), QStringLiteral("Acme"));
    // The two old profiles plus Acme C. The first now has the lift height 6 from the file; it was
    // 4 before.
    QCOMPARE(read.profiles.size(), 3);
    QCOMPARE(read.profiles.at(0).supports._LiftHeight, 6.0f);
}

void tst_ExchangeFiles::skipAddsOnlyNewProfiles()
{
    const FileState before = FileState::of(userFile());
    QCOMPARE(m_store->importCompany(exchangePath("acme.mcfg"), Kova, SnA, QString(), "Acme", "skip")
                 .kind,
             TrelImportResult::Merged);
    // The merge must have written something, since Acme C is new; the checks below show that the
    // old profiles kept their values.
    QVERIFY(!(FileState::of(userFile()) == before));
    const QDomElement a = storedProfile(SnA, "Acme", "Acme A");
    QCOMPARE(sliceText(a, "exposure"), QStringLiteral("1000"));
    QCOMPARE(a.firstChildElement(QStringLiteral("Supports")).attribute("lift_height"),
             QStringLiteral("4"));
    // Acme B had no supports and gets none, although the file has them. "replace" does add them.
    QCOMPARE(childCount(storedProfile(SnA, "Acme", "Acme B"), QStringLiteral("Supports")), 0);

    const QDomElement c = storedProfile(SnA, "Acme", "Acme C");
    QCOMPARE(c.attribute(QStringLiteral("visiable")), QStringLiteral("1"));
    QCOMPARE(c.attribute(QStringLiteral("Material")), QStringLiteral("Acme C"));
    QCOMPARE(c.attribute(QStringLiteral("Application")), QStringLiteral("Tray"));
    QCOMPARE(c.attribute(QStringLiteral("ModelType")), QStringLiteral("Custom Tray"));
    QCOMPARE(c.attribute(QStringLiteral("logoPath")), QStringLiteral("c.png"));
    QCOMPARE(sliceText(c, "exposure"), QStringLiteral("2500"));
    // The slice of an existing profile is not filled up with missing attributes and keeps its 5,
    // while the profile added anew is written with the full set of 24.
    QCOMPARE(a.firstChildElement(QStringLiteral("Slice")).attributes().count(), 5);
    QCOMPARE(c.firstChildElement(QStringLiteral("Slice")).attributes().count(), 24);
    const QDomElement supports = c.firstChildElement(QStringLiteral("Supports"));
    QCOMPARE(supports.attribute(QStringLiteral("base_type")), QStringLiteral("Linear"));
    // A profile added to an existing manufacturer is written without these two, whereas a
    // manufacturer copied whole keeps what the file has.
    QVERIFY(!supports.hasAttribute(QStringLiteral("Connectior")));
    QVERIFY(!supports.hasAttribute(QStringLiteral("Internal")));
}

void tst_ExchangeFiles::missingManufacturerIsAddedWhole()
{
    // With no Acme on this printer there is nothing to clash with, so "default" merges where it
    // would otherwise report AlreadyPresent.
    const TrelImportResult result = m_store->importCompany(exchangePath("acme.mcfg"), Kova, SnB,
                                                           QString(), "Trel", "default");
    QCOMPARE(result.kind, TrelImportResult::Merged);
    QCOMPARE(result.name, QStringLiteral("Acme"));
    QCOMPARE(result.modelType, QStringLiteral("Splint,Custom Tray"));
    const QDomElement printer = printerBySn(SnB);
    // The new manufacturer goes after the existing ones.
    QCOMPARE(names(printer), (QStringList{"Trel", "Acme"}));
    // As in the file: no visibility written, every value kept; but logos cut,
    // each name once and no unusable profile.
    QCOMPARE(storedNames(SnB, "Acme"), (QStringList{"Acme A", "Acme B", "Acme C"}));
    const QDomElement a = storedProfile(SnB, "Acme", "Acme A");
    QVERIFY(!a.hasAttribute(QStringLiteral("visiable")));
    // The logo comes from the file here; "replace" on an existing profile keeps the user's a.png.
    QCOMPARE(a.attribute(QStringLiteral("logoPath")), QStringLiteral("a2.png"));
    QCOMPARE(a.firstChildElement(QStringLiteral("Supports")).attribute("Connectior"),
             QStringLiteral("7"));
    QCOMPARE(storedProfile(SnB, "Acme", "Acme C").attribute(QStringLiteral("Material")),
             QStringLiteral("Acme C"));

    // A file whose manufacturer has no indication list names it with an empty one.
    const QString bare = exchangePath(QStringLiteral("bare.mcfg"));
    QVERIFY(m_store->exportManufacturer(bare, QStringLiteral("Bare"), QString(), {}));
    const TrelImportResult bareResult
        = m_store->importCompany(bare, Kova, SnB, QString(), QString(), "default");
    QCOMPARE(bareResult.kind, TrelImportResult::Merged);
    QCOMPARE(bareResult.modelType, QString());
    QCOMPARE(names(printerBySn(SnB)), (QStringList{"Trel", "Acme", "Bare"}));
}

// An unknown subtree within the reading limit but far deeper than any profile
// is not copied, so the user file stays readable at the next start.
void tst_ExchangeFiles::deepUnknownSubtreeIsLeftOut()
{
    const QString path = exchangePath(QStringLiteral("deep.mcfg"));
    // 200 nested elements below Printer, Company and Extra. Well-formed and readable, so the
    // import has to succeed and leave out just this part.
    writeFile(path, "<Printer><Company name=\"Deep\" ModelType=\"Splint\"><Profiles/><Extra>"
                        + QByteArray("<a>").repeated(200) + QByteArray("</a>").repeated(200)
                        + "</Extra></Company></Printer>");
    const TrelImportResult result
        = m_store->importCompany(path, Kova, SnB, QString(), QString(), "skip");
    QCOMPARE(result.kind, TrelImportResult::Merged);
    QCOMPARE(names(printerBySn(SnB)), (QStringList{"Trel", "Deep"}));
    int depth = 0;
    // Follows the last child at each level. The imported manufacturer is the last one of the
    // printer, and Extra would be its last child, so a full copy would count 1 + 1 + 1 + 200 = 203
    // levels.
    for (QDomElement e = printerBySn(SnB); !e.isNull(); e = e.lastChildElement())
        ++depth;
    QVERIFY2(depth <= 17, qPrintable(QString::number(depth)));
    // A manager built afresh stands for the next start of the program; it must not complain about
    // the nesting of the user file.
    QVERIFY(!TrelPrinterPropertyManager().lastError().contains(QStringLiteral("nested")));
}

void tst_ExchangeFiles::severalManufacturersMergeTheFirst()
{
    const QString path = exchangePath(QStringLiteral("several.mcfg"));
    writeFile(path, "<Printer><Company name=\"First\" ModelType=\"Splint\"><Profiles/></Company>"
                    "<Company name=\"Second\" ModelType=\"Other\"><Profiles/></Company></Printer>");
    const TrelImportResult result
        = m_store->importCompany(path, Kova, SnB, QString(), QString(), "skip");
    QCOMPARE(result.kind, TrelImportResult::Merged);
    QCOMPARE(result.name, QStringLiteral("First"));
    // The indications are those of the first manufacturer too; nothing of the second reaches the
    // result or the printer.
    QCOMPARE(result.modelType, QStringLiteral("Splint"));
    QCOMPARE(names(printerBySn(SnB)), (QStringList{"Trel", "First"}));
}

void tst_ExchangeFiles::badManufacturerFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("sn");
    QTest::addColumn<QString>("reason");

    // A null content leaves the path empty in the test, which is reported differently from a file
    // that cannot be parsed.
    QTest::newRow("no path") << QByteArray() << SnA << "no manufacturer file";
    QTest::newRow("truncated") << fixture(QStringLiteral("exchange_acme.mcfg")).left(120) << SnA
                               << "bad.mcfg:";
    // importCompany() takes manufacturer files only; the profile file that importProfile() reads
    // is refused here by its root element.
    QTest::newRow("profile file") << QByteArray("<Profiles><Profile name=\"x\"/></Profiles>") << SnA
                                  << "root element \"Profiles\"";
    QTest::newRow("printer file") << QByteArray("<Devices><Company name=\"x\"/></Devices>") << SnA
                                  << "root element \"Devices\"";
    // One foreign element beside a valid Company refuses the whole file; the manufacturer is not
    // merged on its own.
    QTest::newRow("other element")
        << QByteArray("<Printer><Company name=\"X\"/><Device/></Printer>") << SnA
        << "element \"Device\"";
    QTest::newRow("no manufacturer") << QByteArray("<Printer/>") << SnA << "no manufacturer";
    QTest::newRow("nameless manufacturer")
        << QByteArray("<Printer><Company ModelType=\"Splint\"/></Printer>") << SnA
        << "without a name";
    // The file itself is good here, and the failure comes from a serial number that no printer
    // has.
    QTest::newRow("unknown printer")
        << fixture(QStringLiteral("exchange_acme.mcfg")) << QStringLiteral("nope") << "no printer";
}

void tst_ExchangeFiles::badManufacturerFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, sn);
    QFETCH(QString, reason);
    QString path;
    if (!content.isNull()) {
        path = exchangePath(QStringLiteral("bad.mcfg"));
        writeFile(path, content);
    }
    const FileState before = FileState::of(userFile());
    // The file and the printer are checked whatever the mode is, so each mode has to give the same
    // reason. The loop can share one user file because a failed import writes nothing.
    for (const char *mode : {"default", "repeat", "replace", "skip"}) {
        const TrelImportResult result
            = m_store->importCompany(path, Kova, sn, QString(), "Acme", mode);
        QCOMPARE(result.kind, TrelImportResult::Failed);
        QVERIFY2(result.message.contains(reason), qPrintable(result.message));
    }
    QVERIFY(FileState::of(userFile()) == before);
}

void tst_ExchangeFiles::manufacturerRoundTrip_data()
{
    QTest::addColumn<QString>("mode");
    // The result expected when the file comes back to the printer it was taken from, where every
    // name exists already.
    QTest::addColumn<TrelImportResult::Kind>("again");
    QTest::newRow("default") << "default" << TrelImportResult::AlreadyPresent;
    QTest::newRow("repeat") << "repeat" << TrelImportResult::Clashes;
    QTest::newRow("replace") << "replace" << TrelImportResult::Merged;
    QTest::newRow("skip") << "skip" << TrelImportResult::Merged;
}

// Out of one printer, into another, and back into the first: the profiles
// arrive with their values, and a file of the manufacturer's own profiles
// changes nothing in any mode.
void tst_ExchangeFiles::manufacturerRoundTrip()
{
    QFETCH(QString, mode);
    QFETCH(TrelImportResult::Kind, again);
    m_store->ReadUserProfiles(Kova, SnA, QStringLiteral("Splint"), QStringLiteral("Acme"));
    const QList<Profile> original
        = m_store
              ->getPrinterPropertyFromUserMemoryNew(Kova, SnA, QStringLiteral("Splint"),
                                                    QStringLiteral("Acme"))
              .profiles;
    // Makes sure that there is something to compare; with an empty list the loops below would pass
    // without checking anything.
    QCOMPARE(original.size(), 2);
    const QString path = exchangePath(QStringLiteral("round.mcfg"));
    QVERIFY(m_store->exportManufacturer(path, QStringLiteral("Acme"),
                                        QStringLiteral("Scan to Model,Splint"), original));

    // The second printer lacks the manufacturer, so every mode merges on this first import.
    QCOMPARE(m_store->importCompany(path, Kova, SnB, QString(), QString(), mode).kind,
             TrelImportResult::Merged);
    m_store->ReadUserProfiles(Kova, SnB, QStringLiteral("Splint"), QStringLiteral("Acme"));
    const QList<Profile> copied
        = m_store
              ->getPrinterPropertyFromUserMemoryNew(Kova, SnB, QStringLiteral("Splint"),
                                                    QStringLiteral("Acme"))
              .profiles;
    QCOMPARE(copied.size(), original.size());
    for (int i = 0; i < original.size(); ++i) {
        QCOMPARE(copied.at(i).name, original.at(i).name);
        QCOMPARE(copied.at(i).material, original.at(i).material);
        QCOMPARE(copied.at(i).logoPath, original.at(i).logoPath);
        QVERIFY(TrelPrinterPropertyManager::CompareProfiles(copied.at(i), original.at(i)));
        QCOMPARE(copied.at(i).supports._Spacing, original.at(i).supports._Spacing);
    }

    // Taken only now, because the import into the second printer has changed the user file.
    const FileState before = FileState::of(userFile());
    const TrelImportResult back
        = m_store->importCompany(path, Kova, SnA, QString(), QString(), mode);
    QCOMPARE(back.kind, again);
    // "skip" reports Merged and still has to leave the file as it was, since no profile is new.
    // For "replace" the file is not compared; the loop below compares the values instead.
    if (mode != QLatin1String("replace"))
        QVERIFY(FileState::of(userFile()) == before);
    m_store->ReadUserProfiles(Kova, SnA, QStringLiteral("Splint"), QStringLiteral("Acme"));
    const QList<Profile> after
        = m_store
              ->getPrinterPropertyFromUserMemoryNew(Kova, SnA, QStringLiteral("Splint"),
                                                    QStringLiteral("Acme"))
              .profiles;
    QCOMPARE(after.size(), original.size());
    for (int i = 0; i < original.size(); ++i)
        QVERIFY(TrelPrinterPropertyManager::CompareProfiles(after.at(i), original.at(i)));
}

void tst_ExchangeFiles::fileDialogs()
{
    using namespace TrelExchangeFiles;
    QCOMPARE(filter(Kind::Profiles), QStringLiteral("Config file (*.tcfg)"));
    QCOMPARE(filter(Kind::Manufacturer), QStringLiteral("Config file (*.mcfg)"));

    TrelScriptedDialogs dialogs;
    // Each queued name answers one save dialog, in this order; the third request finds the queue
    // empty.
    dialogs.saveFileNames.enqueue(QStringLiteral("/x/out"));
    dialogs.saveFileNames.enqueue(QStringLiteral("/x/out.MCFG"));
    // A name without a suffix gets the one of its kind. In the next call the suffix is there in
    // capitals, and it is kept and not added twice.
    QCOMPARE(askExportPath(nullptr, QString(), QString(), Kind::Profiles),
             QStringLiteral("/x/out.tcfg"));
    QCOMPARE(askExportPath(nullptr, QString(), QString(), Kind::Manufacturer),
             QStringLiteral("/x/out.MCFG"));
    // With no answer left the dialog counts as cancelled, and the path is empty.
    QCOMPARE(askExportPath(nullptr, QString(), QString(), Kind::Profiles), QString());

    // One answer that holds two files. The import takes the first, and the second is not kept for
    // the next call, which returns an empty path.
    dialogs.openFileNames.enqueue({QStringLiteral("/a.tcfg"), QStringLiteral("/b.tcfg")});
    QCOMPARE(askImportPath(nullptr, QString(), QString(), Kind::Profiles),
             QStringLiteral("/a.tcfg"));
    QCOMPARE(askImportPath(nullptr, QString(), QString(), Kind::Profiles), QString());
    // Three save dialogs and two open dialogs; the cancelled ones count as well.
    QCOMPARE(dialogs.fileDialogCount, 5);
}

// Supplies main(). The include after it is needed because a class with Q_OBJECT is defined in this
// .cpp file, so its generated code has to be compiled along with it.
TREL_TEST_GUILESS_MAIN(tst_ExchangeFiles)
#include "tst_exchangefiles.moc"
