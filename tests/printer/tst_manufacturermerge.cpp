// The merge walk with the Settings page's options: per-profile answers, the
// indication rule, support values only where a profile had none, the last
// merged name, and files it cannot or need not change.

#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelProfileExchange.h"

#include "TrelProfileTestFiles.h"
#include "TrelTestFiles.h"
#include "TrelTestMain.h"

#include <QDomDocument>
#include <QTemporaryDir>

#include <memory>

using namespace ProfileTest;

// TrelImportResult::Kind is declared a metatype by another test of the program.

namespace {

// Both values match the Device type and the Printer sn that mergeUserFile writes, so a merge given
// them addresses the one printer in that file. A test that needs an unknown printer keeps the type
// and passes another serial.
const QString MergeType = QStringLiteral("KOVA");
const QString MergeSn = QStringLiteral("sn-a");

// Nine attributes, with the lift height left open so that a test can tell the file's values from
// the stored ones. The last two are there to be dropped by a replace, and their spelling must
// match what the tests look up.
const char MergeSupports[] = "<Supports lift_height=\"%1\" spacing=\"3\" diameter=\"1.2\" "
                             "head_length=\"1\" touchpoint_size=\"0.5\" head_type=\"1\" "
                             "base_type=\"2\" Connectior=\"1\" Internal=\"1\"/>";

// Builds one profile; an empty supportsLift leaves out the Supports element altogether. The
// directory in logoPath and the "0" in visiable are inputs that tests rely on: a profile added
// from a file must end up with a bare file name and with "1". The arguments go into the XML
// unescaped, so they must not contain markup characters.
QString mergeProfile(const QString &name, const QString &exposure, const QString &supportsLift)
{
    QString xml = QStringLiteral("<Profile name=\"%1\" ModelType=\"Splint\" Material=\"M\" "
                                 "Application=\"\" logoPath=\"../../pics/%1.png\" visiable=\"0\">"
                                 "<Slice thickness=\"0.05\" exposure=\"%2\"/>")
                      .arg(name, exposure);
    if (!supportsLift.isEmpty())
        xml += QString::fromLatin1(MergeSupports).arg(supportsLift);
    return xml + QStringLiteral("</Profile>");
}

// One printer with the manufacturer Acme ("Splint,Dental Casting"): "With"
// has support values, "Without" has none.
QByteArray mergeUserFile()
{
    // The order of the two profiles matters, because badProfilesAreLeftOut compares the stored
    // names as a list. Passing both texts to one arg() call fills the two places in a single pass,
    // so a percent sign inside the first profile would not be taken for a place marker.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<Devices sign=\"1\" version=\"9\">\n"
               "<Device type=\"KOVA\" width=\"3840\" height=\"2400\" z=\"180\" "
               "pixel_size=\"50.000\" rotation=\"false\">\n"
               "<Printer ip=\"10.0.0.2\" sn=\"sn-a\" alias=\"Lab A\">\n"
               "<Company name=\"Acme\" ModelType=\"Splint,Dental Casting\"><Profiles>\n%1\n%2\n"
               "</Profiles></Company>\n</Printer>\n</Device>\n</Devices>\n")
        .arg(mergeProfile(QStringLiteral("With"), QStringLiteral("1000"), QStringLiteral("4")),
             mergeProfile(QStringLiteral("Without"), QStringLiteral("1000"), QString()))
        .toUtf8();
}

// Wraps ready-made profile XML in a manufacturer file. Several profiles are passed by joining the
// results of mergeProfile, and their order in the text is the order in which clashes are asked
// about.
QByteArray mergeExchange(const QString &company, const QString &modelType, const QString &profiles)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Printer>"
                          "<Company name=\"%1\" ModelType=\"%2\"><Profiles>%3</Profiles>"
                          "</Company></Printer>\n")
        .arg(company, modelType, profiles)
        .toUtf8();
}

// The page's options, answering each clash from the list (missing answers: replace).
struct PageAnswers
{
    // Names that the merge asked about, in the order of asking; an empty list proves that no clash
    // came up.
    QStringList asked;
    // Used up from the front, one per clash. With {false, true} the first clash is declined and
    // the second replaced, and a third would be replaced by default.
    QList<bool> answers;

    // The returned options hold a callback that captures this object, so the PageAnswers must
    // outlive the merge they are passed to. With report set, a manufacturer that is already stored
    // gives AlreadyPresent instead of being merged.
    TrelManufacturerMerge options(bool report = false)
    {
        TrelManufacturerMerge how;
        how.present = report ? TrelManufacturerMerge::Present::Report
                             : TrelManufacturerMerge::Present::Merge;
        how.takeIndications = true;
        how.supportsOnlyWhereAbsent = true;
        how.nothingToMergeIsMerged = true;
        how.replaceClash = [this](const QString &name) {
            asked << name;
            return answers.isEmpty() ? true : answers.takeFirst();
        };
        return how;
    }
};

// Looks in the user file instead of asking m_store, so the checks see what the merge left on disk.
// Only the first printer of the first device is searched. Without a match the result is a null
// element, whose attributes read as empty, so a missing manufacturer fails a comparison instead of
// crashing.
QDomElement mergedCompany(const QString &name)
{
    const QDomElement printer = PrinterTest::rootOf(userFile())
                                    .firstChildElement(QStringLiteral("Device"))
                                    .firstChildElement(QStringLiteral("Printer"));
    for (QDomElement c = printer.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.attribute(QStringLiteral("name")) == name)
            return c;
    }
    return {};
}

// A missing manufacturer needs no check of its own: the child of a null element is null too, so
// the loop does not run and a null element comes back.
QDomElement mergedProfile(const QString &company, const QString &name)
{
    const QDomElement list = mergedCompany(company).firstChildElement(QStringLiteral("Profiles"));
    for (QDomElement p = list.firstChildElement(); !p.isNull(); p = p.nextSiblingElement()) {
        if (p.attribute(QStringLiteral("name")) == name)
            return p;
    }
    return {};
}

} // namespace

// Qt Test calls init() before each test function and each data row, so every case starts from the
// same two stored profiles. The temporary directory, in contrast, is shared by all of them.
class tst_ManufacturerMerge : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void aMissingManufacturerIsAddedWhole();
    void indicationRule_data();
    void indicationRule();
    void replaceAddsSupportsOnlyWhereAbsent();
    void aDeclinedClashStaysAndLaterOnesMerge();
    void filesThatChangeNothing_data();
    void filesThatChangeNothing();
    void badProfilesAreLeftOut();
    void aFailedWriteKeepsTheFile();

private:
    std::unique_ptr<TrelPrinterPropertyManager> m_store;
    QTemporaryDir m_dir;

    // Uses one fixed file name, so a later call replaces the earlier exchange file. A test that
    // needs two files at once cannot get both from here.
    QString exchange(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("file.mcfg"));
        writeFile(path, bytes);
        return path;
    }
};

void tst_ManufacturerMerge::init()
{
    PrinterTest::resetSettingsDir();
    // The store is built before the user file gets its content, so the merges under test must work
    // from what is on disk when they are called, not from what the constructor found.
    m_store.reset(new TrelPrinterPropertyManager);
    writeFile(userFile(), mergeUserFile());
}

// Asks for Report and still expects Merged, since that option matters only for a manufacturer that
// is already stored. lastMerged stays empty although two profiles arrive: adding a manufacturer
// whole does not count as merging single profiles.
void tst_ManufacturerMerge::aMissingManufacturerIsAddedWhole()
{
    PageAnswers page;
    const QString path = exchange(
        mergeExchange("Detax", "Splint,Surgical Guide",
                      mergeProfile("D1", "1500", "7") + mergeProfile("D2", "1600", QString())));
    const TrelImportResult result
        = m_store->mergeManufacturerFile(path, MergeType, MergeSn, page.options(true));
    QCOMPARE(result.kind, TrelImportResult::Merged);
    QCOMPARE(result.name, QStringLiteral("Detax"));
    QCOMPARE(result.modelType, QStringLiteral("Splint,Surgical Guide"));
    QCOMPARE(result.lastMerged, QString());
    QVERIFY(page.asked.isEmpty());
    QCOMPARE(names(mergedCompany("Detax").firstChildElement("Profiles")),
             (QStringList{"D1", "D2"}));
    const QDomElement d1 = mergedProfile("Detax", "D1");
    QCOMPARE(d1.firstChildElement("Slice").attribute("exposure"), QStringLiteral("1500"));
    QCOMPARE(d1.firstChildElement("Supports").attribute("lift_height"), QStringLiteral("7"));
    // A logo path from outside keeps only its file name.
    QCOMPARE(d1.attribute("logoPath"), QStringLiteral("D1.png"));
}

void tst_ManufacturerMerge::indicationRule_data()
{
    QTest::addColumn<QString>("fileIndications");
    QTest::addColumn<QString>("stored");
    QTest::newRow("contained: stays") << "Splint"
                                      << "Splint,Dental Casting";
    // "Surgical Guide" is not among the stored "Splint,Dental Casting", so the file's list takes
    // its place and "Dental Casting" is gone. Joining the lists would have left three indications.
    QTest::newRow("not contained: replaced, not extended") << "Splint,Surgical Guide"
                                                           << "Splint,Surgical Guide";
}

void tst_ManufacturerMerge::indicationRule()
{
    QFETCH(QString, fileIndications);
    QFETCH(QString, stored);
    PageAnswers page;
    const QString path
        = exchange(mergeExchange("Acme", fileIndications, mergeProfile("New", "1200", "5")));
    // "New" clashes with neither stored profile, so the outcome depends on the indications alone
    // and no answer is needed.
    QCOMPARE(m_store->mergeManufacturerFile(path, MergeType, MergeSn, page.options()).kind,
             TrelImportResult::Merged);
    QCOMPARE(mergedCompany("Acme").attribute("ModelType"), stored);
}

// Both profiles clash and, with no answers listed, both are replaced. "With" goes from exposure
// 1000 to 2000 but keeps its lift height 4 over the file's 9; "Without" goes to 2100 and gains the
// 9.
void tst_ManufacturerMerge::replaceAddsSupportsOnlyWhereAbsent()
{
    PageAnswers page;
    // The file's support values of "Without" lack the base type.
    const QString withoutXml = mergeProfile("Without", "2100", "9")
                                   .replace(QStringLiteral(" base_type=\"2\""), QString());
    const QString path
        = exchange(mergeExchange("Acme", "Splint", mergeProfile("With", "2000", "9") + withoutXml));
    const FileState before = FileState::of(userFile());
    const TrelImportResult result
        = m_store->mergeManufacturerFile(path, MergeType, MergeSn, page.options());
    QCOMPARE(result.kind, TrelImportResult::Merged);
    QCOMPARE(page.asked, (QStringList{"With", "Without"}));
    QCOMPARE(result.lastMerged, QStringLiteral("Without"));
    QVERIFY(!(FileState::of(userFile()) == before));

    const QDomElement with = mergedProfile("Acme", "With");
    QCOMPARE(with.firstChildElement("Slice").attribute("exposure"), QStringLiteral("2000"));
    // A second Supports element appended after the old one would go unnoticed by the lift height
    // check below, which reads only the first.
    QCOMPARE(childCount(with, "Supports"), 1);
    QCOMPARE(with.firstChildElement("Supports").attribute("lift_height"), QStringLiteral("4"));
    // The user's other attributes stay.
    QCOMPARE(with.attribute("visiable"), QStringLiteral("0"));

    const QDomElement without = mergedProfile("Acme", "Without");
    QCOMPARE(without.firstChildElement("Slice").attribute("exposure"), QStringLiteral("2100"));
    QCOMPARE(childCount(without, "Supports"), 1);
    const QDomElement gained = without.firstChildElement("Supports");
    QCOMPARE(gained.attribute("lift_height"), QStringLiteral("9"));
    // attribute() returns an empty string for a missing attribute as well, so only this check
    // shows that the base type is written out, though empty.
    QVERIFY(gained.hasAttribute("base_type"));
    QCOMPARE(gained.attribute("base_type"), QString());
    // Only the seven support values come along.
    QCOMPARE(gained.attributes().count(), 7);
    // Without its base type the file's element has eight attributes. Six are taken over, the base
    // type is added empty, which makes seven, and Connectior and Internal are dropped.
    QVERIFY(!gained.hasAttribute("Connectior"));
}

void tst_ManufacturerMerge::aDeclinedClashStaysAndLaterOnesMerge()
{
    PageAnswers page;
    // One answer for each clash: "With" keeps its exposure of 1000, "Without" takes 2100. "Fresh"
    // is new, so it uses up no answer, and it is merged although an earlier profile was declined.
    page.answers = {false, true};
    const QString path = exchange(mergeExchange("Acme", "Splint",
                                                mergeProfile("With", "2000", "9")
                                                    + mergeProfile("Without", "2100", QString())
                                                    + mergeProfile("Fresh", "2200", "8")));
    const TrelImportResult result
        = m_store->mergeManufacturerFile(path, MergeType, MergeSn, page.options());
    QCOMPARE(result.kind, TrelImportResult::Merged);
    QCOMPARE(page.asked, (QStringList{"With", "Without"}));
    QCOMPARE(result.lastMerged, QStringLiteral("Fresh"));
    QCOMPARE(mergedProfile("Acme", "With").firstChildElement("Slice").attribute("exposure"),
             QStringLiteral("1000"));
    QCOMPARE(mergedProfile("Acme", "Without").firstChildElement("Slice").attribute("exposure"),
             QStringLiteral("2100"));
    const QDomElement fresh = mergedProfile("Acme", "Fresh");
    // The file says "0", so the "1" comes from the merge. A replaced profile keeps its own value
    // instead, as replaceAddsSupportsOnlyWhereAbsent checks.
    QCOMPARE(fresh.attribute("visiable"), QStringLiteral("1"));
    // The file's slice has just two attributes, thickness and exposure, so the merge fills in the
    // rest for an added profile. The number changes whenever the set of written slice attributes
    // does.
    QCOMPARE(fresh.firstChildElement("Slice").attributes().count(), 24);
    QCOMPARE(fresh.firstChildElement("Supports").attribute("lift_height"), QStringLiteral("8"));
}

void tst_ManufacturerMerge::filesThatChangeNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("sn");
    QTest::addColumn<bool>("report");
    QTest::addColumn<TrelImportResult::Kind>("kind");
    QTest::addColumn<QString>("name");

    const QByteArray acme = mergeExchange("Acme", "Splint", mergeProfile("New", "1200", "5"));
    QTest::newRow("profile file") << QByteArray("<Profiles><Profile name=\"P\"><Slice "
                                                "thickness=\"0.05\"/></Profile></Profiles>")
                                  << MergeSn << false << TrelImportResult::Failed << QString();
    QTest::newRow("profiles under the root")
        << QByteArray("<Printer><Profile name=\"P\"/></Printer>") << MergeSn << false
        << TrelImportResult::Failed << QString();
    // Merged here means that there was nothing to do, which is what nothingToMergeIsMerged asks
    // for; the name stays empty because no manufacturer was found.
    QTest::newRow("root without children")
        << QByteArray("<Printer/>") << MergeSn << false << TrelImportResult::Merged << QString();
    // An unknown serial is not a failure under these options: the result carries the
    // manufacturer's name, yet nothing is stored.
    QTest::newRow("no printer of the serial")
        << acme << QStringLiteral("sn-x") << false << TrelImportResult::Merged << "Acme";
    QTest::newRow("present, reported")
        << acme << MergeSn << true << TrelImportResult::AlreadyPresent << "Acme";
    // The indications equal the stored ones, so that rule has nothing to change either, and the
    // declined profile is the only possible cause of a rewrite.
    QTest::newRow("only declined clashes")
        << mergeExchange("Acme", "Splint,Dental Casting", mergeProfile("With", "3000", "9"))
        << MergeSn << false << TrelImportResult::Merged << "Acme";
}

void tst_ManufacturerMerge::filesThatChangeNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, sn);
    QFETCH(bool, report);
    QFETCH(TrelImportResult::Kind, kind);
    QFETCH(QString, name);
    PageAnswers page;
    // Just the row with the profile "With" has a clash, so a single refusal is enough for all
    // rows.
    page.answers = {false};
    const FileState before = FileState::of(userFile());
    const TrelImportResult result
        = m_store->mergeManufacturerFile(exchange(file), MergeType, sn, page.options(report));
    QCOMPARE(result.kind, kind);
    QCOMPARE(result.name, name);
    // Not rewritten: the same bytes and the same file.
    QVERIFY(FileState::of(userFile()) == before);
}

void tst_ManufacturerMerge::badProfilesAreLeftOut()
{
    PageAnswers page;
    QString bad = mergeProfile("Bad", "1200", QString());
    // Qt's number parsing accepts "nan" as a valid double, so testing only whether the text
    // converts would let this profile through.
    bad.replace("thickness=\"0.05\"", "thickness=\"nan\"");
    QString nameless = mergeProfile("", "1200", QString());
    const QString path = exchange(
        mergeExchange("Acme", "Splint", bad + nameless + mergeProfile("Good", "1300", "")));
    const TrelImportResult result
        = m_store->mergeManufacturerFile(path, MergeType, MergeSn, page.options());
    QCOMPARE(result.kind, TrelImportResult::Merged);
    QCOMPARE(result.skipped, 2);
    // The stored profiles keep their places and the accepted one follows them.
    QCOMPARE(names(mergedCompany("Acme").firstChildElement("Profiles")),
             (QStringList{"With", "Without", "Good"}));
}

void tst_ManufacturerMerge::aFailedWriteKeepsTheFile()
{
    PageAnswers page;
    const QString path = exchange(mergeExchange("Detax", "Splint", mergeProfile("D1", "1500", "")));
    const QByteArray before = readAll(userFile());
    TrelImportResult result;
    {
        // The exchange file and the copy of the user file's bytes are made before the limit
        // exists, and the block ends it before the checks. The user file alone is already longer
        // than 256 bytes, so the merged one cannot fit.
        const TrelTest::FileSizeLimit limit(256);
        result = m_store->mergeManufacturerFile(path, MergeType, MergeSn, page.options());
    }
    QCOMPARE(result.kind, TrelImportResult::Failed);
    // Naming the user file shows that storing failed, not reading the exchange file.
    QVERIFY2(result.message.contains("PrinterConfig_v2.xml"), qPrintable(result.message));
    QCOMPARE(readAll(userFile()), before);
}

TREL_TEST_GUILESS_MAIN(tst_ManufacturerMerge)
#include "tst_manufacturermerge.moc"
