/*
 * Runs ReadConfigurePrinters(), which merges the built-in printers and profiles into the user
 * printer file, on real files in the settings folder. Each test starts with that folder empty;
 * constructing the store writes a user file, which some tests then replace before they call the
 * merge. The result is read back from disk as XML and compared with the built-in configuration
 * through the helpers. A successful merge sets sign="1" on the root, and with that mark in place a
 * later call changes nothing. The failure tests check that the user file keeps its state and that
 * no logo folder appears.
 */
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"

#include "TrelPrinterTestFiles.h"
#include "TrelTestMain.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>

using namespace PrinterTest;

namespace {

// resetSettingsDir() removes this folder with the rest, so a test that finds it missing knows that
// the merge never got as far as copying logos.
QString logoDir()
{
    return settingsDir() + QStringLiteral("/profile");
}

// The map is sorted by name, so two elements compare equal whatever order their attributes were
// written in, and keys() comes out in a fixed order.
QMap<QString, QString> attributes(const QDomElement &e)
{
    QMap<QString, QString> map;
    const QDomNamedNodeMap attrs = e.attributes();
    for (int i = 0; i < attrs.size(); ++i)
        map.insert(attrs.item(i).nodeName(), attrs.item(i).nodeValue());
    return map;
}

// Same tag, attributes and child elements, all the way down.
bool sameTree(const QDomElement &a, const QDomElement &b)
{
    // Only elements are walked, so text, comments and indentation do not count as differences.
    if (a.tagName() != b.tagName() || attributes(a) != attributes(b))
        return false;
    QDomElement x = a.firstChildElement();
    QDomElement y = b.firstChildElement();
    for (; !x.isNull() && !y.isNull(); x = x.nextSiblingElement(), y = y.nextSiblingElement()) {
        if (!sameTree(x, y))
            return false;
    }
    // Both lists must run out together. With three children against two, the loop stops while x
    // still holds the third, and the trees differ.
    return x.isNull() && y.isNull();
}

QDomElement builtInDevice(const QString &type)
{
    // Kept for the whole run: it saves parsing the file again, and elements handed out stay usable
    // because their document is not released.
    static QDomDocument doc;
    if (doc.isNull())
        (void)TrelPrinterFile::readDocument(":/configure/PrinterConfig.xml", doc);
    for (QDomElement d = doc.documentElement().firstChildElement(); !d.isNull();
         d = d.nextSiblingElement()) {
        if (d.attribute("type") == type)
            return d;
    }
    // An unknown type gives a null element, whose children and attributes are empty too, so a
    // misspelled type shows up as a failed comparison and not as a crash.
    return {};
}

QStringList builtInProfileNames(const QString &type)
{
    // Walks from the Device to its first Printer and on to that printer's first child, the profile
    // list.
    return names(builtInDevice(type).firstChildElement().firstChildElement());
}

// The logos a merge must copy, no more and no fewer. The order here does not matter, because the
// test sorts both lists before comparing them.
const QStringList logoList = {"Stone.png",
                              "Tan.png",
                              "GrayV2.png",
                              "tSGClear.png",
                              "tDentalTray.png",
                              "tDentalCast.png",
                              "tDentalGingiva.png",
                              "tDentalIDB.png",
                              "tDentalClearAligner.png",
                              "tDentalNightGuard.png",
                              "tDentalcbA1.png",
                              "tDentalcbA2.png",
                              "tDentalcbA3.png",
                              "DentureBase.png",
                              "tDENTAL_ModelSand.png",
                              "White.png",
                              "LightGray.png"};

// The virtual printer as the merge inserts it: the built-in Printer with a "Trel"
// manufacturer listing every indication above its built-in profiles.
void verifyVirtualPrinter(const QDomElement &printer, const QString &type)
{
    // A failing QCOMPARE returns from this helper only. The test is marked as failed, but the
    // caller runs on, so code after the call must not rely on the check having passed.
    const QDomElement builtIn = builtInDevice(type).firstChildElement();
    QCOMPARE(attributes(printer), attributes(builtIn));
    QCOMPARE(childCount(printer), 1);
    const QDomElement company = printer.firstChildElement();
    QCOMPARE(company.tagName(), QStringLiteral("Company"));
    QCOMPARE(company.attribute("name"), QStringLiteral("Trel"));
    QCOMPARE(company.attribute("ModelType"), defaultIndications);
    QCOMPARE(childCount(company), 1);
    // For the virtual printer the profile list is taken over as it stands, whereas
    // verifyProfileCopy() expects copies with a fixed set of attributes.
    QVERIFY(sameTree(company.firstChildElement(), builtIn.firstChildElement()));
}

// A copy of a built-in profile made for an existing printer.
void verifyProfileCopy(const QDomElement &copy, const QDomElement &builtIn)
{
    QCOMPARE(copy.attribute("name"), builtIn.attribute("name"));
    QCOMPARE(copy.attribute("Material"), builtIn.attribute("Material"));
    QCOMPARE(copy.attribute("Application"), builtIn.attribute("Application"));
    // A built-in profile without this attribute counts as visible, so its copy must state "1"
    // explicitly.
    QCOMPARE(copy.attribute("visiable"), builtIn.attribute("visiable", "1"));
    // Exactly these four, in the map's sorted order with capitals first; any other attribute of
    // the built-in profile must not reach the copy.
    QCOMPARE(attributes(copy).keys(), QStringList({"Application", "Material", "name", "visiable"}));
    QCOMPARE(childCount(copy), 1);
    const QDomElement slice = copy.firstChildElement("Slice");
    // A copy carries all 24 slice attributes even if the built-in profile gives fewer. The loop
    // below checks only the given ones, so the values filled in for the others are not compared.
    QCOMPARE(slice.attributes().size(), 24);
    const QMap<QString, QString> given = attributes(builtIn.firstChildElement("Slice"));
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        QCOMPARE(slice.attribute(it.key()), it.value());
}

} // namespace

class tst_BuiltInMerge : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void freshFileGetsVirtualPrinters();
    void secondMergeChangesNothing();
    void firstLayoutAndOtherLayouts();
    void rootWithoutDevices();
    void existingLogoIsKept();
    void firstVersionFileIsOnlyRead();
    void noFirstVersionFileIsCreated();
    void badUserFileChangesNothing_data();
    void badUserFileChangesNothing();
    void failedSaveLeavesFileUnmerged();
};

// QTest calls this before every test function and every data row, so no file or logo is left over
// from the run before.
void tst_BuiltInMerge::init()
{
    resetSettingsDir();
}

void tst_BuiltInMerge::freshFileGetsVirtualPrinters()
{
    TrelPrinterPropertyManager store;
    QVERIFY(store.ReadConfigurePrinters());

    const QDomElement root = rootOf(userFile());
    QCOMPARE(root.attribute("sign"), QStringLiteral("1"));
    QCOMPARE(childCount(root), 3);
    for (QDomElement device = root.firstChildElement(); !device.isNull();
         device = device.nextSiblingElement()) {
        const QString type = device.attribute("type");
        QCOMPARE(childCount(device), 1);
        verifyVirtualPrinter(device.firstChildElement(), type);
    }
    // Checked on the raw bytes because parsing would hide it: the file is saved with line breaks
    // and an indentation of four spaces.
    QVERIFY(readAll(userFile()).contains("\n    <Device "));

    // The store reads the merged file: the built-in profiles are offered per indication.
    store.ReadUserPrinters();
    QCOMPARE(
        store.getPrinterPropertyFromUserMemory("KOVA", "trel3dkovavirtualprinter").profiles.size(),
        24);
    QCOMPARE(store.getPrinterPropertyFromUserMemory("KOVA D", "trel3dkovavirtualprinter")
                 .profiles.size(),
             27);
    store.ReadUserProfiles("CREST 2 PLUS", "trel3dcrest2plusvirtualprinter", "Splint", "Trel");
    // Asked with the same four values as the call just before it. "Splint" is one entry of
    // defaultIndications, so the built-in profiles have to be found under it.
    const TrelPrinterProperty crest = store.getPrinterPropertyFromUserMemoryNew(
        "CREST 2 PLUS", "trel3dcrest2plusvirtualprinter", "Splint", "Trel");
    QCOMPARE(crest.profiles.size(), 24);
    QCOMPARE(crest.profiles.first().logoPath, QStringLiteral("Stone.png"));

    // The logo list, copied from the built-in images and left writable.
    QStringList expected = logoList;
    expected.sort();
    QStringList copied = QDir(logoDir()).entryList(QDir::Files);
    copied.sort();
    QCOMPARE(copied, expected);
    for (const QString &name : logoList) {
        QCOMPARE(readAll(logoDir() + "/" + name), readAll(":/image/profile/" + name));
        // Files copied out of Qt resources are read-only by default, so the merge has to add the
        // write permission itself.
        QVERIFY(QFileInfo(logoDir() + "/" + name).isWritable());
    }
    // Logos outside the list stay in the resources only.
    QVERIFY(QFile::exists(":/image/profile/tDentalIDBHard.png"));
    QVERIFY(!QFile::exists(logoDir() + "/tDentalIDBHard.png"));
}

void tst_BuiltInMerge::secondMergeChangesNothing()
{
    TrelPrinterPropertyManager store;
    QVERIFY(store.ReadConfigurePrinters());
    const QByteArray merged = readAll(userFile());
    const QDateTime modified = QFileInfo(userFile()).lastModified();
    // Removed on purpose: if the second call copied logos again, the file would be back at the
    // end.
    QVERIFY(QFile::remove(logoDir() + "/Tan.png"));

    // A false outcome also stands for "nothing to merge", so callers cannot take it as a sign of
    // failure by itself.
    QVERIFY(!store.ReadConfigurePrinters());
    QCOMPARE(readAll(userFile()), merged);
    // Equal bytes could also come from saving the same content again; the unchanged time shows
    // that the file was not written.
    QCOMPARE(QFileInfo(userFile()).lastModified(), modified);
    // Logos are copied only by a merge.
    QVERIFY(!QFile::exists(logoDir() + "/Tan.png"));

    // A Device the start-up appends later stays empty.
    QDomDocument doc;
    QVERIFY(TrelPrinterFile::readDocument(userFile(), doc));
    // Takes out one Device but leaves the sign in place. The constructor of the next store appends
    // the missing Device, and because the sign is still there the merge does not fill it.
    doc.documentElement().removeChild(doc.documentElement().lastChildElement());
    QVERIFY(TrelPrinterFile::saveDocument(doc, userFile()));
    TrelPrinterPropertyManager restarted;
    // Read after the constructor, which has already changed the file, so that the comparison
    // covers ReadConfigurePrinters() alone.
    const QByteArray appended = readAll(userFile());
    QVERIFY(!restarted.ReadConfigurePrinters());
    QCOMPARE(readAll(userFile()), appended);
    QVERIFY(!rootOf(userFile()).lastChildElement().hasChildNodes());
}

void tst_BuiltInMerge::firstLayoutAndOtherLayouts()
{
    // Constructed before the fixture is written, because start-up adds missing Devices and would
    // change the layout under test.
    TrelPrinterPropertyManager store;
    // Holds the fixture as it was before the merge. It must live until the end of the test, since
    // the elements compared below belong to it.
    QDomDocument before;
    QVERIFY(TrelPrinterFile::readDocument(TrelTest::dataPath("printer/user_layouts.xml"), before));
    writeFile(userFile(), readAll(TrelTest::dataPath("printer/user_layouts.xml")));

    QVERIFY(store.ReadConfigurePrinters());
    const QDomElement root = rootOf(userFile());
    QCOMPARE(root.attribute("sign"), QStringLiteral("1")); // "0" does not count
    const QDomElement builtInKova = builtInDevice("KOVA").firstChildElement().firstChildElement();
    const QStringList kovaNames = builtInProfileNames("KOVA");

    const QDomElement kova = nth(root, 0);
    QCOMPARE(childCount(kova), 4);

    // First layout: the user's profiles, unchanged, under "Trel", then copies of
    // the built-in profiles whose names the user lacks (names compared exactly).
    const QDomElement old = nth(kova, 0);
    QCOMPARE(childCount(old), 1);
    const QDomElement oldCompany = old.firstChildElement();
    QCOMPARE(oldCompany.tagName(), QStringLiteral("Company"));
    QCOMPARE(oldCompany.attribute("name"), QStringLiteral("Trel"));
    QCOMPARE(oldCompany.attribute("ModelType"), defaultIndications);
    const QDomElement oldList = oldCompany.firstChildElement();
    const QDomElement userList
        = before.documentElement().firstChildElement().firstChildElement().firstChildElement();
    // The user's three profiles keep their places at the top of the list, with everything inside
    // them unchanged.
    for (int i = 0; i < 3; ++i)
        QVERIFY(sameTree(nth(oldList, i), nth(userList, i)));
    // Only an exact match keeps a built-in profile out: "tDental Model Stone_0.1" is not added
    // again, while the lower-case "tdental model tan_0.1" holds back nothing.
    QStringList expectedNames = {"My Resin", "tDental Model Stone_0.1", "tdental model tan_0.1"};
    for (const QString &name : kovaNames) {
        if (name != QLatin1String("tDental Model Stone_0.1"))
            expectedNames << name;
    }
    QCOMPARE(names(oldList), expectedNames);
    // The copies start at index 3, after the user's own profiles. Each is matched to its source by
    // name, because the skipped profile shifts the positions.
    for (int i = 3; i < childCount(oldList); ++i)
        verifyProfileCopy(nth(oldList, i),
                          nth(builtInKova, kovaNames.indexOf(expectedNames.at(i))));

    // A printer that already has "Trel" gets a further "Trel" with every built-in
    // profile; a printer without children gets one.
    const QDomElement withTrel = nth(kova, 1);
    QCOMPARE(childCount(withTrel), 2);
    QVERIFY(sameTree(nth(withTrel, 0),
                     nth(before.documentElement().firstChildElement(), 1).firstChildElement()));
    const QDomElement bare = nth(kova, 2);
    // The added manufacturer is the second child where "Trel" already existed and the first where
    // the printer was bare; both must look the same.
    for (const QDomElement &company : {nth(withTrel, 1), nth(bare, 0)}) {
        QCOMPARE(company.attribute("name"), QStringLiteral("Trel"));
        QCOMPARE(company.attribute("ModelType"), defaultIndications);
        QCOMPARE(names(company.firstChildElement("Profiles")), kovaNames);
        verifyProfileCopy(company.firstChildElement().firstChildElement(),
                          builtInKova.firstChildElement());
    }
    // No printer is called "Virtual Printer": the built-in one is appended.
    verifyVirtualPrinter(nth(kova, 3), "KOVA");

    // A virtual printer present: its further "Trel" only, no second virtual printer.
    const QDomElement kovaD = nth(root, 1);
    QCOMPARE(childCount(kovaD), 1);
    QCOMPARE(childCount(nth(kovaD, 0)), 2);
    QCOMPARE(names(nth(nth(kovaD, 0), 1).firstChildElement()), builtInProfileNames("KOVA D"));

    // Not a built-in type: unchanged. Empty: filled with the virtual printer.
    QVERIFY(sameTree(nth(root, 2), nth(before.documentElement(), 2)));
    QCOMPARE(childCount(nth(root, 3)), 1);
    verifyVirtualPrinter(nth(root, 3).firstChildElement(), "CREST 2 PLUS");
}

void tst_BuiltInMerge::rootWithoutDevices()
{
    TrelPrinterPropertyManager store;
    // Written after the store exists, since its start-up would otherwise fill in the Devices this
    // test needs to be missing.
    writeFile(userFile(), "<Devices/>");

    QVERIFY(store.ReadConfigurePrinters());
    // The merge fills Devices but does not create them, so only the sign is added. With a single
    // attribute there is just one way to write it, which lets the bytes be compared.
    QCOMPARE(readAll(userFile()), QByteArray("<Devices sign=\"1\"/>\n"));
    // Logos are copied even though no printer gained a profile.
    QCOMPARE(QDir(logoDir()).entryList(QDir::Files).size(), logoList.size());
}

void tst_BuiltInMerge::existingLogoIsKept()
{
    TrelPrinterPropertyManager store;
    QVERIFY(QDir().mkpath(logoDir()));
    // A file that already has a logo's name belongs to the user and must not be overwritten.
    // Tan.png, checked below, shows that the missing logos are still copied around it.
    writeFile(logoDir() + "/Stone.png", "the lab's own stone picture");

    QVERIFY(store.ReadConfigurePrinters());
    QCOMPARE(readAll(logoDir() + "/Stone.png"), QByteArray("the lab's own stone picture"));
    QCOMPARE(readAll(logoDir() + "/Tan.png"), readAll(":/image/profile/Tan.png"));
}

void tst_BuiltInMerge::firstVersionFileIsOnlyRead()
{
    const QString firstVersion = settingsDir() + "/PrinterConfig.xml";
    // Holds a printer, a profile and a Device type that are found nowhere else, so each of them
    // can be searched for in the merged file.
    const QByteArray legacy
        = "<Devices>\n"
          "    <Device type=\"KOVA\" width=\"3840\" height=\"2400\" z=\"180\" pixel_size=\"50\">\n"
          "        <Printer ip=\"10.0.0.9\" sn=\"legacy-sn\" alias=\"Legacy\">\n"
          "            <Profiles><Profile name=\"Legacy Resin\"><Slice/></Profile></Profiles>\n"
          "        </Printer>\n"
          "    </Device>\n"
          "    <Device type=\"Gone\"/>\n"
          "</Devices>\n";
    // In place before the store is constructed, so start-up is covered as well as the merge.
    writeFile(firstVersion, legacy);
    TrelPrinterPropertyManager store;

    QVERIFY(store.ReadConfigurePrinters());
    QCOMPARE(readAll(firstVersion), legacy);
    const QByteArray merged = readAll(userFile());
    QVERIFY(!merged.contains("legacy-sn"));
    QVERIFY(!merged.contains("Legacy Resin"));
    QVERIFY(!merged.contains("Gone"));
    store.ReadUserPrinters();
    // A printer that is not found comes back as a property with an empty serial number.
    QVERIFY(store.getPrinterPropertyFromUserMemory("KOVA", "legacy-sn").sn.isEmpty());

    // Called on its own it changes nothing either.
    store.SyncUserProfile();
    QCOMPARE(readAll(firstVersion), legacy);
    QCOMPARE(readAll(userFile()), merged);
}

void tst_BuiltInMerge::noFirstVersionFileIsCreated()
{
    TrelPrinterPropertyManager store;
    QVERIFY(store.ReadConfigurePrinters());
    QVERIFY(!QFile::exists(settingsDir() + "/PrinterConfig.xml"));
}

void tst_BuiltInMerge::badUserFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("unparsable") << QByteArray("<Devices><Device type=\"KOVA\">");
    // A null array stands for "no file at all", which isNull() can tell apart from an empty file.
    QTest::newRow("missing") << QByteArray();
}

void tst_BuiltInMerge::badUserFileChangesNothing()
{
    QFETCH(QByteArray, content);
    TrelPrinterPropertyManager store;
    // The constructor has already written a user file, so the missing case has to be made by
    // removing it, and the removal must succeed.
    if (content.isNull())
        QVERIFY(QFile::remove(userFile()));
    else
        writeFile(userFile(), content);

    const TrelOutcome merged = store.ReadConfigurePrinters();
    QVERIFY(!merged);
    // The merge must not create the file when it is missing, nor replace it when it cannot be
    // parsed.
    QCOMPARE(QFile::exists(userFile()), !content.isNull());
    // Reading a missing file gives an empty array, which compares equal to the null one, so this
    // line fits both rows.
    QCOMPARE(readAll(userFile()), content);
    QVERIFY(!QFile::exists(logoDir()));
    // The message has to name the file, so that whoever reads it knows which one could not be
    // used.
    QVERIFY2(merged.message.contains("PrinterConfig_v2.xml"), qPrintable(merged.message));
}

void tst_BuiltInMerge::failedSaveLeavesFileUnmerged()
{
    TrelPrinterPropertyManager store;
    const QByteArray fresh = readAll(userFile());
    // Declared outside the block so that its message can still be checked once the size limit is
    // gone.
    TrelOutcome merged;
    {
        // The fresh file fits, the merged one does not.
        const TrelTest::FileSizeLimit limit(4096);
        merged = store.ReadConfigurePrinters();
        QVERIFY(!merged);
    }
    // A save that breaks off halfway must leave the old bytes whole, not a shortened file.
    QCOMPARE(readAll(userFile()), fresh);
    // The user file is the only one left, so the failed save has also removed any temporary file
    // it wrote.
    QCOMPARE(QDir(settingsDir()).entryList(QDir::Files), QStringList({"PrinterConfig_v2.xml"}));
    QVERIFY(!QFile::exists(logoDir()));
    QVERIFY2(merged.message.contains("PrinterConfig_v2.xml"), qPrintable(merged.message));

    // Without the sign the next call merges.
    QVERIFY(store.ReadConfigurePrinters());
    QCOMPARE(rootOf(userFile()).attribute("sign"), QStringLiteral("1"));
}

TREL_TEST_GUILESS_MAIN(tst_BuiltInMerge)
#include "tst_builtinmerge.moc"
