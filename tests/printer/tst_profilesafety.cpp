// What reaches the user printer file from the editors and from outside files:
// hostile names, the maker's own profiles and values out of their range.

#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelProfileExchange.h"
#include "printer/TrelProfileRanges.h"
#include "printer/TrelXmlText.h"

#include "TrelProfileTestFiles.h"
#include "TrelTestMain.h"

#include <QDir>
#include <QDomDocument>
#include <QDomNamedNodeMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace ProfileTest;

namespace {

// Together these four address the printer, manufacturer and indication under which the installed
// user file holds the profile "P". Most edits below start from that profile.
const QString SafeKova = QStringLiteral("KOVA");
const QString SafeSn = QStringLiteral("sn-a");
const QString SafeMaker = QStringLiteral("Trel");
const QString SafeIndication = QStringLiteral("Scan to Model");

// Parses the file from disk again. It is asked after refused and accepted edits alike, since
// neither may leave XML that cannot be read.
bool safeUserFileReadable()
{
    QDomDocument doc;
    return bool(TrelPrinterFile::readDocument(userFile(), doc));
}

// The stored profile of the name under printer sn-a and the manufacturer, as the file holds it.
QDomElement storedByName(const QString &name)
{
    // Looks in the first profile list only and returns the first match. Without a match the
    // element is null, which callers test with isNull().
    const QDomElement list = profileList(0);
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.attribute(QStringLiteral("name")) == name)
            return e;
    }
    return {};
}

// What a stored profile's entry says: its texts and slice values.
QString entryText(const QDomElement &profile)
{
    // Attributes of a DOM element come in no fixed order, so the parts are sorted before they are
    // joined. Otherwise two readings of the same entry could give different texts. The result
    // looks like "exposure=1200;name=X".
    QStringList parts;
    const auto add = [&](const QDomElement &e) {
        const QDomNamedNodeMap attributes = e.attributes();
        for (int i = 0; i < attributes.count(); ++i)
            parts << attributes.item(i).nodeName() + QLatin1Char('=')
                         + attributes.item(i).nodeValue();
    };
    add(profile);
    add(profile.firstChildElement(QStringLiteral("Slice")));
    parts.sort();
    return parts.join(QLatin1Char(';'));
}

// Shared by the save, rename, export and import tests, so that all four ways meet the same names.
void hostileNameRows()
{
    QTest::addColumn<QString>("name");
    // Holds for save, rename and export. The import test does not fetch it, because there either
    // the whole file or the single profile may be turned down.
    QTest::addColumn<bool>("refused");
    // XML 1.0 allows only TAB, LF and CR below U+0020, and neither U+FFFF nor half of a surrogate
    // pair. Such names cannot be written even as character references.
    QTest::newRow("U+0001") << QString(QChar(0x1)) + QStringLiteral("x") << true;
    QTest::newRow("U+000B") << QStringLiteral("a") + QChar(0xB) + QStringLiteral("b") << true;
    QTest::newRow("U+FFFF") << QStringLiteral("x") + QChar(0xFFFF) << true;
    QTest::newRow("lone surrogate")
        << QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y") << true;
    // Length alone is no reason to refuse, and neither is a path-like text. A name is only text in
    // the file; where it serves to propose a file name, safeFileName() has to remove the slash.
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('n')) << false;
    QTest::newRow("../x") << QStringLiteral("../x") << false;
}

QByteArray safeExchangeXml(const QString &profiles)
{
    // The text is encoded as UTF-8 to agree with the declaration. The profiles go in unchanged, so
    // the caller must pass well-formed XML.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Profiles>") + profiles
            + QStringLiteral("</Profiles>"))
        .toUtf8();
}

QString safeExchangeProfile(const QString &name, const QString &sliceAttributes)
{
    // Name and attributes are inserted without escaping, which callers have to do themselves. The
    // extra attributes come last in Slice. A caller that sets a value already listed here must
    // remove the listed one, since an attribute given twice is not well-formed XML. The Z scale is
    // left out on purpose of the tests that add it or need it missing.
    return QStringLiteral("<Profile name=\"%1\" Material=\"M\" Application=\"\" "
                          "ModelType=\"Scan to Model\" logoPath=\"\" visiable=\"1\">"
                          "<Slice thickness=\"0.05\" exposure=\"2000\" bottom_layers=\"5\" "
                          "led_power=\"90\" speed=\"120\" speed_bottom=\"60\" %2/></Profile>")
        .arg(name, sliceAttributes);
}

} // namespace

class tst_ProfileSafety : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void hostileNameThroughSave_data() { hostileNameRows(); }
    void hostileNameThroughSave();
    void hostileNameThroughRename_data() { hostileNameRows(); }
    void hostileNameThroughRename();
    void hostileNameThroughExport_data() { hostileNameRows(); }
    void hostileNameThroughExport();
    void hostileNameThroughImport_data() { hostileNameRows(); }
    void hostileNameThroughImport();

    void builtInProfileStaysAsShipped_data();
    void builtInProfileStaysAsShipped();

    void outOfRangeValueIsRefusedOnImport_data();
    void outOfRangeValueIsRefusedOnImport();
    void builtInProfilesLieInTheirRanges();
    void exchangeProfileWithoutZScaleReadsOne();

    void saveRefusesWhatItsImportRefuses_data();
    void saveRefusesWhatItsImportRefuses();
    void printerTypeIsNoPath_data();
    void printerTypeIsNoPath();

private:
    // Made anew by init() for each row, together with the user file.
    std::unique_ptr<TrelPrinterPropertyManager> m_store;
    // Lives as long as the test object, so files written by one row are still there in the next.
    QTemporaryDir m_dir;
};

void tst_ProfileSafety::init()
{
    // Rows edit the user file, so each one has to start from a freshly installed file and a store
    // that belongs to it.
    installUserFile(m_store);
}

void tst_ProfileSafety::hostileNameThroughSave()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    // The state before the edit. A refused edit must leave the file in exactly this state, not
    // merely readable.
    const FileState before = FileState::of(userFile());
    Profile profile = sampleProfile(name);
    // The text goes into a second attribute as well, so the check covers more than the name. For
    // accepted rows the material is read back from the file.
    profile.material = name;
    // Replaces the stored profile "P" with one of a different name. The returned value is the name
    // really stored, which can differ from the one asked for when that is taken; here it is free.
    const TrelResult<QString> saved = m_store->updateProfileInUserProperty(
        SafeKova, SafeSn, QStringLiteral("P"), profile, SafeMaker);
    QVERIFY(safeUserFileReadable());
    if (refused) {
        QVERIFY(!saved);
        QVERIFY2(saved.message.contains(QLatin1String("cannot hold")), qPrintable(saved.message));
        QVERIFY(FileState::of(userFile()) == before);
        return;
    }
    QVERIFY2(saved.ok(), qPrintable(saved.message));
    QCOMPARE(saved.value, name);
    QCOMPARE(storedByName(name).attribute(QStringLiteral("Material")), name);
}

void tst_ProfileSafety::hostileNameThroughRename()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    const FileState before = FileState::of(userFile());
    // Changes the name only and gives no new values, so this way needs its own check of the
    // characters.
    const TrelOutcome renamed = m_store->updateProfileName(SafeKova, SafeSn, QStringLiteral("P"),
                                                           name, SafeIndication, SafeMaker);
    QVERIFY(safeUserFileReadable());
    if (refused) {
        QVERIFY(!renamed);
        QVERIFY(!renamed.message.isEmpty());
        QVERIFY(FileState::of(userFile()) == before);
        return;
    }
    QVERIFY2(renamed.ok(), qPrintable(renamed.message));
    QVERIFY(!storedByName(name).isNull());
    // The old name must be gone, or the rename would have left a copy.
    QVERIFY(storedByName(QStringLiteral("P")).isNull());
}

void tst_ProfileSafety::hostileNameThroughExport()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    const QString path = m_dir.filePath(QStringLiteral("out.tcfg"));
    // The folder is shared between rows, so a file exported by an earlier row would otherwise look
    // like one written by a refused export.
    QFile::remove(path);
    Profile profile = sampleProfile(name);
    profile.application = name;
    SupportsParameter none;
    const TrelOutcome written = m_store->exportProfile(path, {profile}, none);
    if (refused) {
        QVERIFY(!written);
        QVERIFY(written.message.contains(QLatin1String("cannot hold")));
        // A refusal must come before the file is made, so that no partial file is left at the
        // chosen path.
        QVERIFY(!QFileInfo::exists(path));
        return;
    }
    QVERIFY2(written.ok(), qPrintable(written.message));
    QList<Profile> read;
    // Reads the export back through the import. Both the 10,000 characters and "../x" must return
    // unshortened and unaltered.
    const TrelImportResult back
        = m_store->importProfile(path, read, SafeKova, SafeSn, SafeMaker, QString(), QString());
    QCOMPARE(back.kind, TrelImportResult::ProfilesRead);
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first().name, name);
    QCOMPARE(read.first().application, name);
    // The name proposed for the file never leads out of the folder chosen.
    QVERIFY(!TrelExchangeFiles::safeFileName(name).contains(QLatin1Char('/')));
}

void tst_ProfileSafety::hostileNameThroughImport()
{
    QFETCH(QString, name);
    // The file as an outside program may have written it: raw characters, or
    // character references where a raw one cannot stand.
    QString text;
    // A lone surrogate has no UTF-8 form and would be lost in the encoding, so U+D800 is written
    // as "&#xd800;". The ordinary names go in as they are.
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.isSurrogate() || c.unicode() >= 0xFFFE)
            text += QStringLiteral("&#x%1;").arg(c.unicode(), 0, 16);
        else
            text += c;
    }
    const QString path = m_dir.filePath(QStringLiteral("in.tcfg"));
    // A second, harmless profile goes along, so a refusal of the first can be told from a refusal
    // of the whole file.
    writeFile(path, safeExchangeXml(safeExchangeProfile(text, QString())
                                    + safeExchangeProfile(QStringLiteral("Kept"), QString())));
    QList<Profile> read;
    const TrelImportResult result
        = m_store->importProfile(path, read, SafeKova, SafeSn, SafeMaker, QString(), QString());
    // Either the file or the profile is refused with a reason, or it is read as written.
    if (!result.ok()) {
        QVERIFY(!result.message.isEmpty());
    } else {
        // Whatever the import lets through must be free of refused characters and must also be
        // accepted by the store, so that the two agree.
        for (const Profile &profile : std::as_const(read)) {
            QVERIFY(TrelXmlText::firstRefused(profile.name) < 0);
            const TrelResult<QString> added = m_store->addProfile2UserProperty(
                labA(), profile, SafeKova, SafeSn, SafeMaker, QString());
            QVERIFY2(added.ok(), qPrintable(added.message));
            // Looks for the name the store returned, which may carry a suffix if the profile's own
            // name was taken.
            QVERIFY(!storedByName(added.value).isNull());
        }
        // A name may be missing from the result only if a problem reports it. Dropping or altering
        // it silently fails here.
        const bool nameKept = std::any_of(read.cbegin(), read.cend(),
                                          [&](const Profile &p) { return p.name == name; });
        QVERIFY(nameKept || !result.problems.isEmpty());
    }
    QVERIFY(safeUserFileReadable());
}

void tst_ProfileSafety::builtInProfileStaysAsShipped_data()
{
    // Each word selects one branch of the test. "manufacturer" has none of its own and is handled
    // by the last else.
    QTest::addColumn<QString>("edit");
    QTest::newRow("Save under the derived name") << "save";
    QTest::newRow("Save under the same name") << "save same";
    QTest::newRow("rename") << "rename";
    QTest::newRow("another profile renamed to its name") << "rename to";
    QTest::newRow("another profile saved under its name") << "save to";
    QTest::newRow("import Replace") << "overwrite";
    QTest::newRow("a loaded project's values") << "project";
    QTest::newRow("manufacturer file Replace") << "manufacturer";
}

void tst_ProfileSafety::builtInProfileStaysAsShipped()
{
    QFETCH(QString, edit);
    Profile builtIn;
    QVERIFY(m_store->getFirstProfileInDefault(SafeKova, builtIn));
    Profile shipped;
    // Fetches the full built-in record by the name just found. Its indication is then set to the
    // one the edits below address, since otherwise they would look for it in the wrong place.
    QVERIFY(m_store->containsProfileInDefaultMemory(SafeKova, SafeSn, builtIn.name, shipped));
    shipped.modelType = SafeIndication;
    // Puts an unchanged copy of the built-in profile into the user file. That copy is what the
    // edits try to change.
    const TrelResult<QString> added
        = m_store->addProfile2UserProperty(labA(), shipped, SafeKova, SafeSn, SafeMaker, QString());
    QCOMPARE(added.value, shipped.name);
    // Taken after the copy was added, so the final comparison covers the edit alone.
    const FileState before = FileState::of(userFile());

    // Text and a slice value both differ from the shipped ones, so an edit that got through would
    // show in the file.
    Profile changed = shipped;
    changed.material += QStringLiteral("X");
    changed.slice.exposure += 100;
    bool refused = false;
    if (edit == QLatin1String("save") || edit == QLatin1String("save same")) {
        // Saving under a new name would still replace the built-in entry, so it is refused just
        // like saving under the same name.
        if (edit == QLatin1String("save"))
            changed.name = changed.material + QStringLiteral("_0.05");
        refused = !m_store->updateProfileInUserProperty(SafeKova, SafeSn, shipped.name, changed,
                                                        SafeMaker);
    } else if (edit == QLatin1String("rename")) {
        refused = !m_store->updateProfileName(SafeKova, SafeSn, shipped.name,
                                              QStringLiteral("Mine"), SafeIndication, SafeMaker);
    } else if (edit == QLatin1String("rename to")) {
        // A rename to the built-in name is refused outright, whereas the next branch, saving
        // another profile under that name, succeeds with a raised suffix.
        refused = !m_store->updateProfileName(SafeKova, SafeSn, QStringLiteral("P"), shipped.name,
                                              SafeIndication, SafeMaker);
    } else if (edit == QLatin1String("save to")) {
        // Raised like any taken name; the built-in entry stays as it is.
        const QString entry = entryText(storedByName(shipped.name));
        // "P" is replaced and stored as the built-in name plus "_1". The file does change here, so
        // this branch compares the built-in entry alone and returns before the check of the whole
        // file.
        const TrelResult<QString> saved = m_store->updateProfileInUserProperty(
            SafeKova, SafeSn, QStringLiteral("P"), changed, SafeMaker);
        QCOMPARE(saved.value, shipped.name + QStringLiteral("_1"));
        QCOMPARE(entryText(storedByName(shipped.name)), entry);
        return;

    } else if (edit == QLatin1String("overwrite")) {
        refused = !m_store->updateProfile_v2(SafeKova, SafeSn, changed, SafeMaker, SafeIndication,
                                             QStringLiteral("overwrite"));
    } else if (edit == QLatin1String("project")) {
        refused = !m_store->updateProfileUserProperty_v2(SafeKova, SafeSn, changed, SafeMaker,
                                                         SafeIndication);
    } else {
        const QString path = m_dir.filePath(QStringLiteral("maker.mcfg"));
        // Writes a manufacturer file that holds the altered built-in profile and merges it in
        // Replace mode.
        QVERIFY(m_store->exportManufacturer(path, SafeMaker, SafeIndication, {changed}));
        const TrelImportResult merged
            = m_store->importCompany(path, SafeKova, SafeSn, QString(), SafeMaker,
                                     QLatin1String(TrelExchangeFiles::ModeReplace));
        // The merge does not fail as a whole. It counts the refused replacement and reports it, so
        // the flag is set by hand for the common check below.
        QCOMPARE(merged.refusedReplacements, 1);
        QVERIFY(!merged.problems.isEmpty());
        refused = true;
    }
    QVERIFY(refused);
    QVERIFY(FileState::of(userFile()) == before);
}

void tst_ProfileSafety::outOfRangeValueIsRefusedOnImport_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("negative exposure") << "exposure"
                                       << "-1000";
    // The value is in milliseconds: 600000 are ten minutes, and this is one more.
    QTest::newRow("exposure past ten minutes") << "exposure_bottom"
                                               << "600001";
    // The largest signed 32-bit number reads without error, so only a range check can refuse it.
    QTest::newRow("wait of 2^31-1 ms") << "cooldown"
                                       << "2147483647";
    // A speed of 0 is how a missing one reads: kept here, refused by slicing.
    QTest::newRow("negative feed rate") << "speed_bottom"
                                        << "-5";
    QTest::newRow("LED power 101") << "led_power"
                                   << "101";
    // Three times 1431655766 is 4294967298, which is 2 in 32-bit arithmetic. A check made after
    // such a multiplication would see a harmless value, so the number must be refused as it is
    // read.
    QTest::newRow("LED power that overflows three times") << "led_power"
                                                          << "1431655766";
    QTest::newRow("layer of 0 mm") << "thickness"
                                   << "0";
    QTest::newRow("layer of 0.5 mm") << "thickness"
                                     << "0.5";
    QTest::newRow("rise above the build height") << "height_bottom"
                                                 << "5000";
    QTest::newRow("Z scale 5") << "offset_z"
                               << "5";
    QTest::newRow("bottom layers 2^31-1") << "bottom_layers"
                                          << "2147483647";
}

void tst_ProfileSafety::outOfRangeValueIsRefusedOnImport()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    const QString attribute = QStringLiteral("%1=\"%2\"").arg(field, value);
    const QString path = m_dir.filePath(QStringLiteral("range.tcfg"));
    // The file's own value for the field stands after the hostile one would not
    // be read: the hostile one replaces it.
    QString bad = safeExchangeProfile(QStringLiteral("Bad"), attribute);
    // The pattern asks for a space after the value. In the exposure row it removes exposure="2000"
    // but leaves exposure="-1000", which is followed by "/>". Fields the fixture does not list
    // match nothing. One space is put back so that the neighbouring attributes stay apart.
    bad.replace(QRegularExpression(QStringLiteral(" %1=\"[^\"]*\" ").arg(field)),
                QStringLiteral(" "));
    writeFile(path, safeExchangeXml(bad + safeExchangeProfile(QStringLiteral("Good"), QString())));
    QList<Profile> read;
    const TrelImportResult result
        = m_store->importProfile(path, read, SafeKova, SafeSn, SafeMaker, QString(), QString());
    // One refused profile does not fail the import: "Good" is read, and "Bad" is counted as
    // skipped and reported once.
    QCOMPARE(result.kind, TrelImportResult::ProfilesRead);
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first().name, QStringLiteral("Good"));
    QCOMPARE(result.skipped, 1);
    QCOMPARE(result.problems.size(), 1);
    const QString problem = result.problems.first();
    // The message must name the file, the profile, the field and the value, so that the user can
    // find the entry.
    for (const QString &part :
         {QStringLiteral("range.tcfg"), QStringLiteral("\"Bad\""), field, value})
        QVERIFY2(problem.contains(part), qPrintable(problem));

    // The same file as a manufacturer file: the same refusal, the rest stored.
    const QString makerPath = m_dir.filePath(QStringLiteral("range.mcfg"));
    QByteArray makerFile = readAll(path);
    // Wraps the same profiles in a printer and a manufacturer by replacing text. The first
    // replacement adds only an opening Profiles tag, so the second still finds exactly one closing
    // tag.
    makerFile.replace("<Profiles>", "<Printer><Company name=\"Other\" ModelType=\"Scan to "
                                    "Model\"><Profiles>");
    makerFile.replace("</Profiles>", "</Profiles></Company></Printer>");
    writeFile(makerPath, makerFile);
    const TrelImportResult merged
        = m_store->importCompany(makerPath, SafeKova, SafeSn, QString(), QString(),
                                 QLatin1String(TrelExchangeFiles::ModeSkip));
    // The merge succeeds with the one problem reported, and the raw bytes of the user file then
    // show that "Good" was stored and "Bad" was not.
    QCOMPARE(merged.kind, TrelImportResult::Merged);
    QCOMPARE(merged.problems.size(), 1);
    QVERIFY(merged.problems.first().contains(field));
    QVERIFY(safeUserFileReadable());
    const QByteArray user = readAll(userFile());
    QVERIFY(user.contains("name=\"Good\""));
    QVERIFY(!user.contains("name=\"Bad\""));
}

void tst_ProfileSafety::builtInProfilesLieInTheirRanges()
{
    // The ranges must never refuse what the maker ships.
    for (const TrelPrinterProperty &printer : m_store->getDefaultPrinterList()) {
        const QString type = printer.printerType.type;
        Profile first;
        QVERIFY(m_store->getFirstProfileInDefault(type, first));
        QDomDocument doc;
        // Reads the built-in file itself, so the values are checked as they are written there and
        // not as the store hands them out.
        QVERIFY(TrelPrinterFile::readDocument(
            QLatin1String(TrelPrinterFile::BuiltInPrintersResource), doc));
        const QDomNodeList slices = doc.elementsByTagName(QStringLiteral("Slice"));
        for (int i = 0; i < slices.size(); ++i) {
            // Works on the XML element, as opposed to sliceProblems(), which takes values already
            // read into a profile.
            const auto problems = TrelProfileRanges::elementProblems(slices.at(i).toElement());
            QVERIFY2(problems.isEmpty(),
                     qPrintable(TrelProfileRanges::describe(type, problems).join('\n')));
        }
    }
}

void tst_ProfileSafety::exchangeProfileWithoutZScaleReadsOne()
{
    // The exchange file reads a missing Z scale as 0; stored, it reads as 1, so
    // that slicing never flattens the scene to nothing.
    const QString path = m_dir.filePath(QStringLiteral("noz.tcfg"));
    writeFile(path, safeExchangeXml(safeExchangeProfile(QStringLiteral("NoZ"), QString())));
    QList<Profile> read;
    QVERIFY(
        m_store->importProfile(path, read, SafeKova, SafeSn, SafeMaker, QString(), QString()).ok());
    QCOMPARE(read.size(), 1);
    // The 0 that stands for a missing Z scale must not count as out of range, or every exchange
    // file without one would be refused.
    QVERIFY(TrelProfileRanges::sliceProblems(read.first().slice).isEmpty());
    QVERIFY(m_store->addProfile2UserProperty(labA(), read.first(), SafeKova, SafeSn, SafeMaker,
                                             QString()));
    // Reads the user file again, so the value checked next comes from the disk and not from the
    // record kept in memory.
    m_store->ReadUserPrinters();
    Profile stored;
    QVERIFY(m_store->containsProfileInUserMemory(SafeKova, SafeSn, QStringLiteral("NoZ"), stored));
    QCOMPARE(stored.slice.offset_z, 1.0f);
}

void tst_ProfileSafety::saveRefusesWhatItsImportRefuses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("field"); // a slice value set to value, or empty
    QTest::addColumn<double>("value");
    // One flag serves both the import and the save, since the two have to decide alike on each
    // row.
    QTest::addColumn<bool>("refused");

    // Writable in XML, but no name holds them: once refused by the import only.
    QTest::newRow("TAB") << QStringLiteral("a\tb") << QString() << 0.0 << true;
    QTest::newRow("LF") << QStringLiteral("a\nb") << QString() << 0.0 << true;
    QTest::newRow("CR") << QStringLiteral("a\rb") << QString() << 0.0 << true;
    // XML 1.0 itself permits U+007F, U+0085 and U+FDD0, so a check that asks only what XML can
    // hold would let these three rows through.
    QTest::newRow("DEL") << QStringLiteral("a") + QChar(0x7F) << QString() << 0.0 << true;
    QTest::newRow("U+0085") << QStringLiteral("a") + QChar(0x85) << QString() << 0.0 << true;
    QTest::newRow("U+FDD0") << QStringLiteral("a") + QChar(0xFDD0) << QString() << 0.0 << true;
    QTest::newRow("../x") << QStringLiteral("../x") << QString() << 0.0 << false;
    // Greater than zero is not enough: both tiny values are positive and still refused. The last
    // row shows that a speed of 1 is accepted.
    QTest::newRow("speed 1e-9") << QStringLiteral("S") << "speed" << 1e-9 << true;
    QTest::newRow("thickness 1e-30") << QStringLiteral("T") << "thickness" << 1e-30 << true;
    // NaN is neither below a minimum nor above a maximum, so a plain check of the two limits would
    // let it pass.
    QTest::newRow("height not a number")
        << QStringLiteral("H") << "height" << std::numeric_limits<double>::quiet_NaN() << true;
    QTest::newRow("slowest speed") << QStringLiteral("Slow") << "speed" << 1.0 << false;
}

void tst_ProfileSafety::saveRefusesWhatItsImportRefuses()
{
    QFETCH(QString, name);
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(bool, refused);
    Profile profile = sampleProfile(name);
    // Rows without a field change no value and are decided by the name alone.
    if (field == QLatin1String("speed"))
        profile.slice.speed = float(value);
    else if (field == QLatin1String("thickness"))
        profile.slice.thickness = value;
    else if (field == QLatin1String("height"))
        profile.slice.height = float(value);

    // The import of the profile as an export writes it, characters that XML
    // cannot hold raw written as references.
    QString text;
    // In an attribute a raw TAB or line break is read as a space, so "a", TAB, "b" would arrive as
    // the harmless "a b". Written as "&#x9;" the TAB survives parsing and reaches the name check.
    for (const QChar c : name)
        text += c.unicode() < 0x20 ? QStringLiteral("&#x%1;").arg(c.unicode(), 0, 16)
                                   : QString(c).toHtmlEscaped();
    const QString number = std::isnan(value) ? QStringLiteral("nan") : QString::number(value);
    const QString path = m_dir.filePath(QStringLiteral("alike.tcfg"));
    QString xml = safeExchangeProfile(
        text, field.isEmpty() ? QString() : QStringLiteral("%1=\"%2\"").arg(field, number));
    // The value given replaces the fixture's own.
    if (!field.isEmpty())
        xml.replace(QRegularExpression(QStringLiteral(" %1=\"[^\"]*\" ").arg(field)),
                    QStringLiteral(" "));
    // By now the field stands in the Slice element only once, with the value of the row.
    writeFile(path, safeExchangeXml(xml));
    QList<Profile> read;
    const TrelImportResult imported
        = m_store->importProfile(path, read, SafeKova, SafeSn, SafeMaker, QString(), QString());
    // The import as a whole succeeds even when its only profile is refused; the refusal shows as
    // an empty list and one problem.
    QVERIFY2(imported.ok(), qPrintable(imported.message));
    QCOMPARE(read.isEmpty(), refused);

    const FileState before = FileState::of(userFile());
    const TrelResult<QString> saved = m_store->updateProfileInUserProperty(
        SafeKova, SafeSn, QStringLiteral("P"), profile, SafeMaker);
    QVERIFY(safeUserFileReadable());
    // The same profile, now given to Save directly, must meet the same answer as in the import
    // above.
    QCOMPARE(!saved.ok(), refused);
    if (refused) {
        QVERIFY(FileState::of(userFile()) == before);
        // Both name what is refused.
        const QString what = field.isEmpty() ? QStringLiteral("name") : field;
        QVERIFY2(saved.message.contains(what), qPrintable(saved.message));
        QCOMPARE(imported.problems.size(), 1);
        QVERIFY2(imported.problems.first().contains(what), qPrintable(imported.problems.first()));
        // A profile added by the panels is held to the same.
        QVERIFY(!m_store->addProfile2UserProperty(labA(), profile, SafeKova, SafeSn, SafeMaker,
                                                  QString()));
        QVERIFY(FileState::of(userFile()) == before);
        return;
    }
    // What Save keeps, its own export brings back.
    QCOMPARE(saved.value, name);
    const QString exported = m_dir.filePath(QStringLiteral("kept.tcfg"));
    SupportsParameter none;
    // Closes the circle for accepted rows such as "../x": saved, exported and imported again, the
    // name is still the same.
    QVERIFY(m_store->exportProfile(exported, {profile}, none));
    QList<Profile> back;
    QVERIFY(
        m_store->importProfile(exported, back, SafeKova, SafeSn, SafeMaker, QString(), QString()));
    QCOMPARE(back.size(), 1);
    QCOMPARE(back.first().name, name);
}

void tst_ProfileSafety::printerTypeIsNoPath_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("refused");
    // The refused rows fail for different reasons. "KOVA/x" climbs nowhere but contains a
    // separator, ".." contains no separator at all, and the backslash must be refused on systems
    // where it separates no folders too.
    QTest::newRow("climbing") << "../../../../tmp/x" << true;
    QTest::newRow("folder") << "KOVA/x" << true;
    QTest::newRow("backslash") << "KOVA\\x" << true;
    QTest::newRow("dot dot") << ".." << true;
    QTest::newRow("TAB") << "KOVA\tX" << true;
    QTest::newRow("empty") << "" << true;
    // Spaces and brackets must stay allowed, as numbered copies of a printer use them.
    QTest::newRow("a numbered copy") << "KOVA (2)" << false;
}

void tst_ProfileSafety::printerTypeIsNoPath()
{
    QFETCH(QString, type);
    QFETCH(bool, refused);
    // Only the type departs from a printer known to be good, so a refusal can be put down to the
    // type.
    TrelPrinterProperty printer = labA();
    printer.printerType.type = type;
    const FileState before = FileState::of(userFile());
    const TrelOutcome added = m_store->addDevice2UserProperty(printer);
    QCOMPARE(!added.ok(), refused);
    if (refused) {
        QVERIFY(!added.message.isEmpty());
        QVERIFY(FileState::of(userFile()) == before);
    } else {
        // The expected text is fixed to the one accepted row. Another accepted type in the table
        // would need this line to use the row's own value.
        QVERIFY(readAll(userFile()).contains("type=\"KOVA (2)\""));
    }
}

TREL_TEST_GUILESS_MAIN(tst_ProfileSafety)
#include "tst_profilesafety.moc"
