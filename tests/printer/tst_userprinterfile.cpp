/*
 * Runs the edits of TrelPrinterPropertyManager against the user's printer XML file and checks both
 * the answer and what is on disk afterwards. QtTest calls init() before each test function and
 * each data row, which gives an emptied settings directory and a new store; most tests then put a
 * fixture in place of the file the store wrote. A refused edit is checked by comparing the file's
 * bytes with a copy taken beforehand, an accepted one by parsing the file again and looking at its
 * elements. The table in edits() drives the last two tests, which run the same edits on a bad file
 * and under a failing save.
 */
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"

#include "TrelPrinterTestFiles.h"
#include "TrelTestMain.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>

#include <functional>

using namespace PrinterTest;

namespace {

// The three sizes are plain ints in the order width, height, z, so a swapped pair compiles
// unnoticed. Serial, address and alias default to null strings for the edits that concern a type
// and not a single printer.
TrelPrinterProperty printer(const QString &type, int width, int height, int z, float pixelSize,
                            bool rotation = false, const QString &sn = QString(),
                            const QString &ip = QString(), const QString &alias = QString())
{
    TrelPrinterProperty p;
    p.printerType.type = type;
    p.printerType.width = width;
    p.printerType.height = height;
    p.printerType.z = z;
    p.printerType.pixel_size = pixelSize;
    p.printerType.rotation = rotation;
    p.sn = sn;
    p.ip = ip;
    p.alias = alias;
    return p;
}

// Carries the same sizes as the fixture's KOVA Device, for which the comparison answers 1, so
// tests using it vary nothing but serial, address and alias.
TrelPrinterProperty kova(const QString &sn, const QString &ip, const QString &alias)
{
    return printer("KOVA", 3840, 2400, 180, 50.0f, false, sn, ip, alias);
}

Company company(const QString &name)
{
    Company c;
    c.name = name;
    return c;
}

// What an edit of this unit answered: a number or flag to compare, and the outcome's message.
struct UserFileAnswer
{
    // A QVariant because some edits answer with an int and others with a bool; it is compared with
    // the value unchangedResult() gives for the same edit.
    QVariant code;
    QString message;
};
using UserFileEdit = std::function<UserFileAnswer(TrelPrinterPropertyManager &)>;

// The store's older numbers for its results: -1 (compare) or 0 (add) for a failure,
// else the value's own number, which the expectations below are written in.
template<typename T>
int storeCode(const TrelResult<T> &result, int failed)
{
    // The value is read only after ok(), so a failed result is told apart by the number the caller
    // picks, whatever its value holds.
    return result.ok() ? int(result.value) : failed;
}

// The number passed as failed has to agree with unchangedResult() for the same edit, or a correct
// refusal would be taken for a change.
template<typename T>
UserFileAnswer coded(const TrelResult<T> &result, int failed)
{
    return {storeCode(result, failed), result.message};
}

// Whether the file was changed.
UserFileAnswer changed(const TrelOutcome &outcome)
{
    return {outcome.ok(), outcome.message};
}

// Every edit of this unit, each with arguments that would change the fixture.
QMap<QString, UserFileEdit> edits()
{
    // The keys are also compared as text in unchangedResult() and in the two _data functions that
    // loop over them, so a renamed key has to be changed there too. Looking up a key that is
    // missing here yields an empty std::function, and calling that throws.
    return {
        {"compare type",
         [](auto &s) { return coded(s.comparePrinterTypeInUserProperty(kova("", "", "")), -1); }},
        {"add device",
         [](auto &s) { return changed(s.addDevice2UserProperty(printer("New", 1, 1, 1, 1))); }},
        {"delete type", [](auto &s) { return changed(s.deleteDeviceFromUserProperty("KOVA")); }},
        {"delete printer",
         [](auto &s) { return changed(s.deleteDeviceFromUserProperty("KOVA", "sn-a")); }},
        {"update printer",
         [](auto &s) {
             return changed(s.updatePrinterUserProperty(kova("sn-a", "1.1.1.1", "X"), "sn-a"));
         }},
        {"add printer",
         [](auto &s) {
             // The serial is new to the fixture, so a successful call adds an entry and answers 1,
             // which differs from the 0 of a failure.
             return coded(s.addPrinter2UserProperty(kova("sn-new", "1.1.1.1", "X")), 0);
         }},
        {"add company",
         [](auto &s) {
             return changed(s.addCompany2UserProperty("KOVA", "sn-a", company("New"), "Splint"));
         }},
        {"rename company",
         [](auto &s) {
             return changed(
                 s.updateCompanyInUserProperty("KOVA", "sn-a", "Resin", company("Other")));
         }},
        {"delete company",
         [](auto &s) {
             return changed(s.deleteCompanyFromUserProperty("KOVA", "sn-a", "", "Resin"));
         }},
    };
}

// What each edit answers when it changed nothing.
QVariant unchangedResult(const QString &edit)
{
    // These two edits answer with a number, and the values repeat the failed arguments given to
    // coded() in edits(). Other edits go through changed() and answer false, so a new edit that
    // answers with a number needs a branch of its own here.
    if (edit == QLatin1String("compare type"))
        return -1;
    if (edit == QLatin1String("add printer"))
        return 0;
    return false;
}

} // namespace

// QtTest runs the private slots as tests and pairs each one with the slot of the same name ending
// in _data, if there is one. A test renamed without its _data slot loses its rows, and QFETCH then
// finds no data.
class tst_UserPrinterFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void comparePrinterType_data();
    void comparePrinterType();
    void addDeviceCreatesFile();
    void addDeviceDuplicatesAndCase();
    void deleteDevices();
    void updatePrinter_data();
    void updatePrinter();

    void addPrinterCopiesDownloadedProfiles();
    void addPrinterAgainUpdatesAddress();
    void addPrinterWithoutDownloadedFile_data();
    void addPrinterWithoutDownloadedFile();
    void addPrinterAgainFillsEmptyEntry();
    void reviewNamesEntriesNoListOffers_data();
    void reviewNamesEntriesNoListOffers();
    void addPrinterRefusesEmptyIdentity_data();
    void addPrinterRefusesEmptyIdentity();

    void addCompany();
    void renameCompany();
    void deleteCompany();

    void badUserFileChangesNothing_data();
    void badUserFileChangesNothing();
    void failedSaveKeepsOldContent_data();
    void failedSaveKeepsOldContent();

private:
    // The store is built before the fixture goes in: its start-up would add the
    // built-in Devices the fixture lacks.
    void installUserFile(const QString &fixture = QStringLiteral("user_entries.xml"))
    {
        m_store.reset(new TrelPrinterPropertyManager);
        // The file is replaced underneath a living store, so the tests rely on the edits reading
        // the file when they are called and not on content kept from construction.
        installFixture(fixture, userFile());
    }

    // Owns the store under test. In reset(new ...) the new store is built before the old one is
    // destroyed, so two exist for a moment.
    std::unique_ptr<TrelPrinterPropertyManager> m_store;
};

void tst_UserPrinterFile::init()
{
    // Emptying the directory comes first because building the store writes a user file there. In
    // the other order that file would be wiped, and addDeviceCreatesFile() could not remove it.
    resetSettingsDir();
    m_store.reset(new TrelPrinterPropertyManager);
}

void tst_UserPrinterFile::comparePrinterType_data()
{
    QTest::addColumn<TrelPrinterProperty>("property");
    // 0 means that no Device has the type, 1 that type, sizes and pixel size agree, and 2 that the
    // type is there with other values.
    QTest::addColumn<int>("expected");

    QTest::newRow("same values") << printer("KOVA", 3840, 2400, 180, 50.0f) << 1;
    QTest::newRow("rotation takes no part") << printer("KOVA", 3840, 2400, 180, 50.0f, true) << 1;
    QTest::newRow("other width") << printer("KOVA", 3841, 2400, 180, 50.0f) << 2;
    QTest::newRow("other z") << printer("KOVA", 3840, 2400, 200, 50.0f) << 2;
    // Pixel sizes are stored as text with three decimals. 34.4f is written as 34.400 and reads
    // back as the same float, so the values still agree.
    QTest::newRow("three decimals read back") << printer("KOVA D", 3890, 2200, 180, 34.4f) << 1;
    // 34.4004f would also be written as 34.400, yet the answer is 2: the value passed in is
    // compared as it is, without being rounded first.
    QTest::newRow("pixel size moved by rounding")
        << printer("KOVA D", 3890, 2200, 180, 34.4004f) << 2;
    // Types are matched with regard to case, so this counts as an unknown type and not as one with
    // other values.
    QTest::newRow("type in other case") << printer("kova", 3840, 2400, 180, 50.0f) << 0;
    QTest::newRow("element not tagged Device")
        << printer("CREST 2 PLUS", 3840, 2400, 200, 50.0f) << 0;
    QTest::newRow("unknown type") << printer("Elsewhere", 1, 1, 1, 1.0f) << 0;
}

void tst_UserPrinterFile::comparePrinterType()
{
    QFETCH(TrelPrinterProperty, property);
    QFETCH(int, expected);
    installUserFile();
    const QByteArray before = readAll(userFile());

    QCOMPARE(storeCode(m_store->comparePrinterTypeInUserProperty(property), -1), expected);
    // A comparison is a pure read, so even formatting and attribute order in the file must be the
    // same afterwards.
    QCOMPARE(readAll(userFile()), before);
}

void tst_UserPrinterFile::addDeviceCreatesFile()
{
    // QFile::remove() fails on a missing file, so this line also proves that the store wrote one
    // at start-up. From here on the edit has to create the file itself.
    QVERIFY(QFile::remove(userFile()));

    QVERIFY(m_store->addDevice2UserProperty(printer("Lab Type", 1920, 1080, 150, 34.4567f, true)));
    const QByteArray bytes = readAll(userFile());
    // Checks the raw text, since the declaration, the four-space indent and a Devices element
    // without attributes can't all be told from the parsed elements.
    QVERIFY(
        bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Devices>\n    <Device "));
    const QDomElement device = rootOf(userFile()).firstChildElement();
    QCOMPARE(device.tagName(), QStringLiteral("Device"));
    QCOMPARE(device.attribute("type"), QStringLiteral("Lab Type"));
    QCOMPARE(device.attribute("width"), QStringLiteral("1920"));
    QCOMPARE(device.attribute("height"), QStringLiteral("1080"));
    QCOMPARE(device.attribute("z"), QStringLiteral("150"));
    // 34.4567 is rounded to three decimals on writing, which gives 34.457.
    QCOMPARE(device.attribute("pixel_size"), QStringLiteral("34.457"));
    QCOMPARE(device.attribute("rotation"), QStringLiteral("true"));
    QVERIFY(!rootOf(userFile()).hasAttribute("sign"));

    // The rounded pixel size no longer matches the one passed in; a rounded one does.
    QCOMPARE(storeCode(m_store->comparePrinterTypeInUserProperty(
                           printer("Lab Type", 1920, 1080, 150, 34.4567f)),
                       -1),
             2);
    // Rotation is passed as false while the file says true, and the answer is still 1, because
    // rotation takes no part in the comparison.
    QCOMPARE(storeCode(m_store->comparePrinterTypeInUserProperty(
                           printer("Lab Type", 1920, 1080, 150, 34.457f, false)),
                       -1),
             1);
}

void tst_UserPrinterFile::addDeviceDuplicatesAndCase()
{
    installUserFile();
    const QByteArray before = readAll(userFile());

    // Two KOVA Devices already: nothing is added and the file is not written.
    QVERIFY(!m_store->addDevice2UserProperty(printer("KOVA", 9, 9, 9, 9.0f)));
    QCOMPARE(readAll(userFile()), before);

    // Differs from KOVA by case alone and so counts as a new type. The fixture has three Device
    // elements, two KOVA and one KOVA D, which makes four.
    QVERIFY(m_store->addDevice2UserProperty(printer("kova", 9, 9, 9, 9.0f)));
    const QDomElement root = rootOf(userFile());
    QCOMPARE(childCount(root, "Device"), 4);
    QCOMPARE(root.lastChildElement().attribute("type"), QStringLiteral("kova"));
    // The earlier content survives the rewrite.
    QCOMPARE(nth(nth(root, 0), 0).attribute("alias"), QStringLiteral("Lab A"));
}

void tst_UserPrinterFile::deleteDevices()
{
    installUserFile();
    const QByteArray before = readAll(userFile());

    // Unknown printer or type: the file stays as it was.
    QVERIFY(!m_store->deleteDeviceFromUserProperty("KOVA", "sn-x"));
    // The serial exists, but under another type: a printer is found by type and serial together.
    QVERIFY(!m_store->deleteDeviceFromUserProperty("Elsewhere", "sn-a"));
    QVERIFY(!m_store->deleteDeviceFromUserProperty("Elsewhere"));
    QCOMPARE(readAll(userFile()), before);

    // One printer: the first of that serial; the Device stays.
    QVERIFY(m_store->deleteDeviceFromUserProperty("KOVA", "sn-b"));
    // The KOVA Device starts with three printers: "Lab A" (sn-a), "Lab B" and "Lab B twin" (both
    // sn-b). Deleting sn-b once removes "Lab B", so the twin moves from index 2 to index 1.
    QDomElement kovaDevice = rootOf(userFile()).firstChildElement();
    QCOMPARE(childCount(kovaDevice, "Printer"), 2);
    QCOMPARE(nth(kovaDevice, 1).attribute("alias"), QStringLiteral("Lab B twin"));
    QVERIFY(m_store->deleteDeviceFromUserProperty("KOVA", "sn-a"));
    QVERIFY(m_store->deleteDeviceFromUserProperty("KOVA", "sn-b"));
    // The file is parsed again because the element fetched above belongs to an earlier document
    // and does not follow later edits.
    kovaDevice = rootOf(userFile()).firstChildElement();
    QCOMPARE(kovaDevice.attribute("type"), QStringLiteral("KOVA"));
    // Deleting the last printer leaves an empty Device behind with its type; removing the Device
    // takes the call without a serial.
    QVERIFY(!kovaDevice.hasChildNodes());

    // The whole type: both KOVA Devices.
    QVERIFY(m_store->deleteDeviceFromUserProperty("KOVA"));
    QDomElement root = rootOf(userFile());
    QCOMPARE(root.firstChildElement().attribute("type"), QStringLiteral("KOVA D"));
    // What remains is KOVA D and the element that is not tagged Device, which a deletion by type
    // leaves alone.
    QCOMPARE(childCount(root), 2);
}

void tst_UserPrinterFile::updatePrinter_data()
{
    QTest::addColumn<TrelPrinterProperty>("property");
    QTest::addColumn<QString>("sn");
    QTest::addColumn<bool>("changed");

    // The serial inside the property differs from the argument on purpose. The argument picks the
    // printer, and the test below expects the stored serial to remain sn-a.
    QTest::newRow("found by the second argument")
        << kova("renamed-sn", "192.168.1.9", "Front desk") << "sn-a" << true;
    QTest::newRow("empty address") << kova("sn-a", "", "Front desk") << "sn-a" << false;
    // The argument alone would find the printer, but an empty serial in the property is refused
    // all the same.
    QTest::newRow("empty serial") << kova("", "192.168.1.9", "Front desk") << "sn-a" << false;
    QTest::newRow("unknown serial") << kova("sn-x", "192.168.1.9", "Front desk") << "sn-x" << false;
    // These are the values the fixture already holds. With nothing to change, the outcome is not
    // ok and the file is not written.
    QTest::newRow("same address and alias") << kova("sn-a", "10.0.0.2", "Lab A") << "sn-a" << false;
}

void tst_UserPrinterFile::updatePrinter()
{
    QFETCH(TrelPrinterProperty, property);
    QFETCH(QString, sn);
    QFETCH(bool, changed);
    installUserFile();
    const QByteArray before = readAll(userFile());

    QCOMPARE(m_store->updatePrinterUserProperty(property, sn).ok(), changed);
    if (!changed) {
        QCOMPARE(readAll(userFile()), before);
        return;
    }
    const QDomElement updated = nth(rootOf(userFile()).firstChildElement(), 0);
    QCOMPARE(updated.attribute("sn"), QStringLiteral("sn-a"));
    QCOMPARE(updated.attribute("ip"), QStringLiteral("192.168.1.9"));
    QCOMPARE(updated.attribute("alias"), QStringLiteral("Front desk"));
    // Only address and alias are replaced; the printer keeps its two manufacturers.
    QCOMPARE(childCount(updated, "Company"), 2);
}

void tst_UserPrinterFile::addPrinterCopiesDownloadedProfiles()
{
    installUserFile();
    installFixture("downloaded_kova.xml", downloadedFile());
    // Kept to show that adding a printer reads the downloaded file without writing to it.
    const QByteArray downloaded = readAll(downloadedFile());

    // 1 stands for a newly added printer; the answer for one that is already in the file is 2.
    QCOMPARE(
        storeCode(m_store->addPrinter2UserProperty(kova("sn-new", "10.0.0.7", "Back room")), 0), 1);
    QCOMPARE(readAll(downloadedFile()), downloaded);

    // The fixture has two KOVA Devices; the new printer goes to the end of the first.
    const QDomElement added = rootOf(userFile()).firstChildElement().lastChildElement();
    QCOMPARE(added.tagName(), QStringLiteral("Printer"));
    QCOMPARE(added.attribute("sn"), QStringLiteral("sn-new"));
    QCOMPARE(added.attribute("ip"), QStringLiteral("10.0.0.7"));
    QCOMPARE(added.attribute("alias"), QStringLiteral("Back room"));
    // The manufacturer marked as deleted is left out.
    QCOMPARE(childCount(added), 2);

    const QDomElement trel = nth(added, 0);
    QCOMPARE(trel.tagName(), QStringLiteral("Company"));
    QCOMPARE(trel.attribute("name"), QStringLiteral("Trel"));
    QCOMPARE(trel.attribute("ModelType"), QStringLiteral("Scan to Model,Splint"));
    // The deletion mark belongs to the downloaded file and is not copied, even for a manufacturer
    // that is kept.
    QVERIFY(!trel.hasAttribute("is_del"));
    const QDomElement brand = nth(added, 1);
    QCOMPARE(brand.attribute("name"), QStringLiteral("Brand"));
    QCOMPARE(brand.firstChildElement().tagName(), QStringLiteral("Profiles"));
    // A manufacturer without profiles is still copied, with an empty Profiles element, as long as
    // another one of the type has profiles.
    QVERIFY(!brand.firstChildElement().hasChildNodes());

    const QDomElement stone = trel.firstChildElement("Profiles").firstChildElement();
    QCOMPARE(stone.attribute("name"), QStringLiteral("Server Stone_0.1"));
    QCOMPARE(stone.attribute("Material"), QStringLiteral("Server Stone"));
    QCOMPARE(stone.attribute("Application"), QStringLiteral("Model"));
    QCOMPARE(stone.attribute("ModelType"), QStringLiteral("Scan to Model"));
    // A logo from outside keeps only its file name.
    QCOMPARE(stone.attribute("logoPath"), QStringLiteral("Stone.png"));
    QCOMPARE(stone.attribute("visiable"), QStringLiteral("1"));
    QVERIFY(!stone.hasAttribute("version"));

    const QDomElement slice = stone.firstChildElement("Slice");
    // The exact count catches an attribute that is lost as well as one that is added, which the
    // spot checks below would miss.
    QCOMPARE(slice.attributes().size(), 24);
    QCOMPARE(slice.attribute("thickness"), QStringLiteral("0.100")); // text, not re-formatted
    QCOMPARE(slice.attribute("offset_z"), QStringLiteral("1.006"));
    // attribute() returns an empty string for a missing attribute too, so hasAttribute() is needed
    // to prove that the empty value was really written.
    QVERIFY(slice.hasAttribute("blur"));
    QCOMPARE(slice.attribute("blur"), QString(""));

    // Both Supports elements are copied, although reading uses just the later one, while the Resin
    // child is dropped.
    QCOMPARE(childCount(stone, "Supports"), 2);
    QCOMPARE(childCount(stone, "Resin"), 0);
    const QDomElement second = nth(stone, 1, "Supports");
    QCOMPARE(second.attributes().size(), 7);
    QCOMPARE(second.attribute("lift_height"), QStringLiteral("6"));
    QCOMPARE(second.attribute("base_type"), QStringLiteral("Full"));
    QVERIFY(!nth(stone, 0, "Supports").hasAttribute("Connectior"));

    const QDomElement splint = nth(trel.firstChildElement("Profiles"), 1);
    QCOMPARE(splint.attribute("visiable"), QStringLiteral("0"));
    const QDomElement guide = nth(trel.firstChildElement("Profiles"), 2);
    QCOMPARE(guide.attribute("visiable"), QStringLiteral("1"));
    QCOMPARE(guide.attribute("Application"), QString(""));
    QCOMPARE(guide.attribute("logoPath"), QStringLiteral("guide.png"));

    // The store reads the new printer back with its profiles.
    m_store->ReadUserProfiles("KOVA", "sn-new", "Splint", "Trel");
    // The getter takes the profiles from memory, so ReadUserProfiles() has to run first with the
    // same four arguments.
    const TrelPrinterProperty read
        = m_store->getPrinterPropertyFromUserMemoryNew("KOVA", "sn-new", "Splint", "Trel");
    // All three profiles come back although "Splint" was asked for and the first is for "Scan to
    // Model": the indication does not narrow this list.
    QCOMPARE(read.profiles.size(), 3);
    QCOMPARE(read.profiles.at(0).supports._LiftHeight, 6.0f); // the later Supports wins
}

void tst_UserPrinterFile::addPrinterAgainUpdatesAddress()
{
    installUserFile();
    installFixture("downloaded_kova.xml", downloadedFile());
    // Address and alias equal the stored ones here, and the answer is already 2. It says that the
    // printer was known, not that something was changed.
    QCOMPARE(storeCode(m_store->addPrinter2UserProperty(kova("sn-a", "10.0.0.2", "Lab A")), 0), 2);

    QCOMPARE(storeCode(m_store->addPrinter2UserProperty(kova("sn-a", "10.0.0.99", "Moved")), 0), 2);
    const QDomElement labA = nth(rootOf(userFile()).firstChildElement(), 0);
    QCOMPARE(labA.attribute("ip"), QStringLiteral("10.0.0.99"));
    QCOMPARE(labA.attribute("alias"), QStringLiteral("Moved"));
    // Its manufacturers stay as they were.
    QCOMPARE(childCount(labA), 2);
    // The downloaded file offers other manufacturers for this type, but an entry that has some
    // keeps its own.
    QCOMPARE(nth(labA, 0).attribute("name"), QStringLiteral("Resin Lab"));
}

void tst_UserPrinterFile::addPrinterWithoutDownloadedFile_data()
{
    QTest::addColumn<QByteArray>("downloaded");

    // A null array stands for a file that is not there; the test tells it from content with
    // isNull().
    QTest::newRow("no downloaded file") << QByteArray();
    QTest::newRow("unparsable downloaded file") << QByteArray("<Devices><Device");
    QTest::newRow("type not in the downloaded file")
        << QByteArray("<Devices version=\"1\"><Device type=\"KOVA\"/></Devices>");
    // The type is present and has a manufacturer, but not one profile. That counts as having
    // nothing, so the test expects the built-in "Trel" and not "Brand".
    QTest::newRow("type without profiles in the downloaded file")
        << QByteArray("<Devices version=\"1\"><Device type=\"KOVA D\"><Printer sn=\"x\">"
                      "<Company name=\"Brand\" ModelType=\"Splint\"><Profiles/></Company>"
                      "</Printer></Device></Devices>");
}

void tst_UserPrinterFile::addPrinterWithoutDownloadedFile()
{
    QFETCH(QByteArray, downloaded);
    // A fresh user file, merged as the Settings page merges it: every type has its
    // virtual printer with the built-in profiles.
    QVERIFY(m_store->ReadConfigurePrinters().ok());
    // Written after the merge, so the virtual printers hold the built-in profiles before the
    // downloaded file comes into play.
    if (!downloaded.isNull())
        writeFile(downloadedFile(), downloaded);

    // The printer takes the built-in profiles of its type, read back by the same
    // readers and with the same values as the virtual printer's.
    QCOMPARE(storeCode(m_store->addPrinter2UserProperty(printer("KOVA D", 3890, 2200, 180, 34.4f,
                                                                false, "sn-d", "10.0.0.8", "Lab")),
                       0),
             1);
    // Loads the file into memory again; the getters below would otherwise not see the printer just
    // added.
    m_store->ReadUserPrinters();
    const TrelPrinterProperty added = m_store->getPrinterPropertyFromUserMemory("KOVA D", "sn-d");
    const TrelPrinterProperty virtualPrinter
        = m_store->getPrinterPropertyFromUserMemory("KOVA D", "trel3dkovavirtualprinter");
    QCOMPARE(added.alias, QStringLiteral("Lab"));
    QCOMPARE(added.companies.size(), 1);
    QCOMPARE(added.companies.at(0).name, QStringLiteral("Trel"));
    QCOMPARE(added.companies.at(0).modelType, virtualPrinter.companies.at(0).modelType);
    // The number of built-in profiles for KOVA D, to be adjusted when that set changes. The next
    // line also requires the virtual printer to have as many, and since a failed QCOMPARE leaves
    // the function, the loop can index both lists.
    QCOMPARE(added.profiles.size(), 27);
    QCOMPARE(added.profiles.size(), virtualPrinter.profiles.size());
    for (int i = 0; i < added.profiles.size(); ++i) {
        QCOMPARE(added.profiles.at(i).name, virtualPrinter.profiles.at(i).name);
        QCOMPARE(added.profiles.at(i).modelType, virtualPrinter.profiles.at(i).modelType);
        QCOMPARE(added.profiles.at(i).logoPath, virtualPrinter.profiles.at(i).logoPath);
        QVERIFY(TrelPrinterPropertyManager::CompareProfiles(added.profiles.at(i),
                                                            virtualPrinter.profiles.at(i)));
    }

    // A type that neither file gives profiles for is not written at all: it would
    // offer nothing to slice with.
    const QByteArray before = readAll(userFile());
    // Here a refusal is a real failure whose message names the type, so that a caller can tell the
    // user which printer can't be added.
    const TrelResult<TrelPrinterAdded> unknown = m_store->addPrinter2UserProperty(
        printer("CREST 2 PRO", 3840, 2400, 200, 50.0f, false, "sn-crest", "10.0.0.9", "Crest"));
    QVERIFY(unknown.failed());
    QVERIFY(unknown.message.contains(QLatin1String("CREST 2 PRO")));
    QCOMPARE(readAll(userFile()), before);
    // Nothing is left behind where no downloaded file was.
    QCOMPARE(QFile::exists(downloadedFile()), !downloaded.isNull());
    QCOMPARE(readAll(downloadedFile()), downloaded);
}

void tst_UserPrinterFile::addPrinterAgainFillsEmptyEntry()
{
    // An entry an earlier version stored without any manufacturer gets the built-in
    // ones when the printer is added again; "Lab B twin" has one and keeps it as it is.
    installUserFile();
    // The answer is 2 although manufacturers are filled in, because the entry itself existed. Two
    // printers share this serial, and the first one is taken.
    QCOMPARE(storeCode(m_store->addPrinter2UserProperty(kova("sn-b", "10.0.0.3", "Lab B")), 0), 2);
    const QDomElement labB = nth(rootOf(userFile()).firstChildElement(), 1);
    QCOMPARE(labB.attribute("sn"), QStringLiteral("sn-b"));
    QCOMPARE(childCount(labB), 1);
    QCOMPARE(nth(labB, 0).attribute("name"), QStringLiteral("Trel"));
    // KOVA has 24 built-in profiles, against 27 for KOVA D. No downloaded file is installed here,
    // so they can't come from there.
    QCOMPARE(childCount(nth(labB, 0).firstChildElement("Profiles"), "Profile"), 24);
    const QDomElement twin = nth(rootOf(userFile()).firstChildElement(), 2);
    QCOMPARE(childCount(twin), 1);
    QCOMPARE(nth(twin, 0).attribute("name"), QStringLiteral("Twin"));
}

void tst_UserPrinterFile::reviewNamesEntriesNoListOffers_data()
{
    QTest::addColumn<QByteArray>("entries"); // inside the KOVA Device, before the good printer
    QTest::addColumn<QByteArray>("otherDevice");
    QTest::addColumn<QString>("problem"); // kind, type and serial; empty: none
    QTest::addColumn<bool>("rewritten");

    // Adds nothing when joined into the XML, so such a row leaves that place in the file empty.
    const QByteArray none;
    QTest::newRow("printer without any manufacturer is given the built-in ones")
        << QByteArray("<Printer ip=\"10.0.0.5\" sn=\"sn-empty\" alias=\"Empty\"/>") << none
        << QString() << true;
    QTest::newRow("printer of an unknown type")
        << none
        << QByteArray("<Device type=\"KOVA S\"><Printer ip=\"10.0.0.6\" sn=\"sn-s\" "
                      "alias=\"Lab S\"/></Device>")
        << "unknown KOVA S sn-s" << false;
    // The type is as unknown as in the row before, but this printer brings a profile of its own
    // and is therefore not reported.
    QTest::newRow("profiles of an unknown type, as a loaded project leaves them")
        << none
        << QByteArray("<Device type=\"KOVA(1)\"><Printer sn=\"sn-p\"><Company name=\"Trel\">"
                      "<Profiles><Profile name=\"P\"><Slice thickness=\"0.05\"/></Profile>"
                      "</Profiles></Company></Printer></Device>")
        << QString() << false;
    // Unlike the first row, this printer has a manufacturer. It is therefore reported and not
    // filled with the built-in ones, and the file stays as it is.
    QTest::newRow("manufacturers without profiles")
        << QByteArray("<Printer sn=\"sn-bare\"><Company name=\"New\" ModelType=\"Splint\">"
                      "<Profiles/></Company></Printer>")
        << none << "no profiles KOVA sn-bare" << false;
    // The expected text ends in a space: kind, type and serial are joined as "%1 %2 %3", and the
    // serial is empty.
    QTest::newRow("printer without serial number")
        << QByteArray("<Printer ip=\"10.0.0.7\" alias=\"No serial\"/>") << none << "broken KOVA "
        << false;
    QTest::newRow("misspelt printer element")
        << QByteArray("<Printr ip=\"10.0.0.7\" sn=\"sn-typo\"/>") << none << "broken KOVA sn-typo"
        << false;
    // Two spaces follow "broken" because the empty type stands between them.
    QTest::newRow("printer type without name")
        << none << QByteArray("<Device><Printer sn=\"sn-nameless\"/></Device>")
        << "broken  sn-nameless" << false;
}

void tst_UserPrinterFile::reviewNamesEntriesNoListOffers()
{
    QFETCH(QByteArray, entries);
    QFETCH(QByteArray, otherDevice);
    QFETCH(QString, problem);
    QFETCH(bool, rewritten);
    // The good printer comes after the entries under test, so a reader that stops at the first bad
    // one would fail to find it.
    writeFile(userFile(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Devices sign=\"1\">\n"
              "<Device type=\"KOVA\" width=\"3840\" height=\"2400\" z=\"180\" "
              "pixel_size=\"50.000\">"
                  + entries
                  + "<Printer ip=\"10.0.0.2\" sn=\"sn-good\" alias=\"Good\"><Company name=\"Trel\" "
                    "ModelType=\"Splint\"><Profiles><Profile name=\"G\" ModelType=\"Splint\">"
                    "<Slice thickness=\"0.1\"/></Profile></Profiles></Company></Printer>"
                    "</Device>\n"
                  + otherDevice + "\n</Devices>\n");
    const QByteArray before = readAll(userFile());

    // The review does more than report: it also rewrites the file when it can fill an entry, as
    // the first row expects.
    const TrelResult<QList<TrelPrinterEntryProblem>> review = m_store->reviewUserPrinterEntries();
    QVERIFY2(review.ok(), qPrintable(review.message));
    QStringList found;
    for (const TrelPrinterEntryProblem &entry : review.value) {
        // Indexed by the numeric value of kind, so the names must stand in the order of its
        // values, and a new kind needs a name here.
        static const char *const kinds[] = {"unknown", "no profiles", "broken"};
        found.append(
            QStringLiteral("%1 %2 %3").arg(QLatin1String(kinds[entry.kind]), entry.type, entry.sn));
        QVERIFY(entry.line > 1);
    }
    // Comparing the whole list also proves that the good printer is not reported.
    QCOMPARE(found, problem.isEmpty() ? QStringList() : QStringList{problem});
    QCOMPARE(readAll(userFile()) != before, rewritten);

    // The good printer is read and offers its profile whatever stands beside it.
    m_store->ReadUserProfiles("KOVA", "sn-good", "Splint", "Trel");
    QCOMPARE(m_store->getPrinterPropertyFromUserMemoryNew("KOVA", "sn-good", "Splint", "Trel")
                 .profiles.size(),
             1);
    if (rewritten) {
        m_store->ReadUserProfiles("KOVA", "sn-empty", "Splint", "Trel");
        QVERIFY(!m_store->getPrinterPropertyFromUserMemoryNew("KOVA", "sn-empty", "Splint", "Trel")
                     .profiles.isEmpty());
        // Once filled, a second review finds nothing more to do.
        const QByteArray healed = readAll(userFile());
        QVERIFY(m_store->reviewUserPrinterEntries().value.isEmpty());
        QCOMPARE(readAll(userFile()), healed);
    }
}

void tst_UserPrinterFile::addPrinterRefusesEmptyIdentity_data()
{
    QTest::addColumn<QString>("sn");
    QTest::addColumn<QString>("ip");

    // Each row leaves one of the two fields empty, so either alone has to be enough for a refusal.
    QTest::newRow("empty serial") << ""
                                  << "10.0.0.7";
    QTest::newRow("empty address") << "sn-new"
                                   << "";
}

void tst_UserPrinterFile::addPrinterRefusesEmptyIdentity()
{
    QFETCH(QString, sn);
    QFETCH(QString, ip);
    installUserFile();
    installFixture("downloaded_kova.xml", downloadedFile());
    const QByteArray before = readAll(userFile());

    // The type is new to the file as well, so this also shows that no Device for it is left behind
    // when the printer is refused.
    QCOMPARE(
        storeCode(
            m_store->addPrinter2UserProperty(printer("New Type", 1, 1, 1, 1.0f, false, sn, ip)), 0),
        0);
    QCOMPARE(readAll(userFile()), before);
}

void tst_UserPrinterFile::addCompany()
{
    installUserFile();
    const QByteArray before = readAll(userFile());

    // A name that any child of the printer has, or a printer that is not there.
    QVERIFY(!m_store->addCompany2UserProperty("KOVA", "sn-a", company("Resin"), "Splint"));
    QVERIFY(!m_store->addCompany2UserProperty("KOVA", "sn-x", company("New"), "Splint"));
    QVERIFY(!m_store->addCompany2UserProperty("Elsewhere", "sn-a", company("New"), "Splint"));
    QCOMPARE(readAll(userFile()), before);

    Company added = company("New Manufacturer");
    // Set to a single indication, so that the full list expected below can't have come from this
    // record.
    added.modelType = QStringLiteral("Splint");
    QVERIFY(m_store->addCompany2UserProperty("KOVA", "sn-a", added, "Splint"));
    const QDomElement kovaDevice = rootOf(userFile()).firstChildElement();
    const QDomElement maker = nth(kovaDevice, 0).lastChildElement();
    QCOMPARE(maker.tagName(), QStringLiteral("Company"));
    QCOMPARE(maker.attribute("name"), QStringLiteral("New Manufacturer"));
    // All 15 indications, whatever the record or the current indication says.
    QCOMPARE(maker.attribute("ModelType"), defaultIndications);
    // A manufacturer added by hand starts without even an empty Profiles element, unlike one
    // copied from the downloaded file.
    QVERIFY(!maker.hasChildNodes());
    // Looks at the raw bytes because a parser turns the escaped ampersand back into a plain one,
    // which would hide how it was stored.
    QVERIFY(readAll(userFile()).contains("Temporary C&amp;B,Permanent C&amp;B"));
    // The other printer of the type does not get it.
    QCOMPARE(childCount(nth(kovaDevice, 1)), 0);
}

void tst_UserPrinterFile::renameCompany()
{
    installUserFile();
    const QByteArray before = readAll(userFile());

    // An empty new name is refused even though the manufacturer to rename exists.
    QVERIFY(!m_store->updateCompanyInUserProperty("KOVA", "sn-a", "Resin", company("")));
    QVERIFY(!m_store->updateCompanyInUserProperty("KOVA", "sn-a", "Missing", company("X")));
    QVERIFY(!m_store->updateCompanyInUserProperty("KOVA", "sn-x", "Resin", company("X")));
    QVERIFY(!m_store->updateCompanyInUserProperty("Elsewhere", "sn-a", "Resin", company("X")));
    QCOMPARE(readAll(userFile()), before);

    // "Resin" is renamed, the earlier "Resin Lab" is left alone.
    QVERIFY(m_store->updateCompanyInUserProperty("KOVA", "sn-a", "Resin", company("Resin Pro")));
    const QDomElement labA = nth(rootOf(userFile()).firstChildElement(), 0);
    QCOMPARE(nth(labA, 0).attribute("name"), QStringLiteral("Resin Lab"));
    const QDomElement renamed = nth(labA, 1);
    QCOMPARE(renamed.attribute("name"), QStringLiteral("Resin Pro"));
    // The record passed in has no indications set, yet the stored ones stay: a rename touches the
    // name alone and keeps the profiles below it.
    QCOMPARE(renamed.attribute("ModelType"), QStringLiteral("Splint"));
    QCOMPARE(renamed.firstChildElement().firstChildElement().attribute("name"),
             QStringLiteral("R1"));
}

void tst_UserPrinterFile::deleteCompany()
{
    installUserFile();
    const QByteArray before = readAll(userFile());

    QVERIFY(!m_store->deleteCompanyFromUserProperty("KOVA", "sn-a", "", "Nobody"));
    QVERIFY(!m_store->deleteCompanyFromUserProperty("KOVA", "sn-x", "", "Resin"));
    QCOMPARE(readAll(userFile()), before);

    // An indication is given here and left empty further down; both calls remove the whole
    // manufacturer.
    QVERIFY(m_store->deleteCompanyFromUserProperty("KOVA", "sn-a", "Splint", "Resin"));
    QDomElement kovaDevice = rootOf(userFile()).firstChildElement();
    QCOMPARE(childCount(nth(kovaDevice, 0)), 1);
    // The profiles of the manufacturer go with it; R1 was the first profile of "Resin".
    QVERIFY(!readAll(userFile()).contains("\"R1\""));

    // The first "sn-b" printer has no "Twin": the search goes on to the second.
    QVERIFY(m_store->deleteCompanyFromUserProperty("KOVA", "sn-b", "", "Twin"));
    kovaDevice = rootOf(userFile()).firstChildElement();
    // The printer stays in place without a manufacturer, just as "Lab B" is in the fixture.
    QCOMPARE(childCount(nth(kovaDevice, 2)), 0);
}

void tst_UserPrinterFile::badUserFileChangesNothing_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QByteArray>("content");

    for (const QString &edit : edits().keys()) {
        QTest::addRow("%s, unparsable", qPrintable(edit)) << edit << QByteArray("<Devices><Device");
        // A missing file is created only by the edits that add entries.
        if (edit != QLatin1String("add device") && edit != QLatin1String("add printer"))
            QTest::addRow("%s, missing", qPrintable(edit)) << edit << QByteArray();
    }
}

void tst_UserPrinterFile::badUserFileChangesNothing()
{
    QFETCH(QString, edit);
    QFETCH(QByteArray, content);
    // installUserFile() is not used, since each row supplies its own content. The store still has
    // to be built first, because its start-up writes the file that is removed or overwritten next.
    m_store.reset(new TrelPrinterPropertyManager);
    if (content.isNull())
        QVERIFY(QFile::remove(userFile()));
    else
        writeFile(userFile(), content);
    installFixture("downloaded_kova.xml", downloadedFile());
    // Taken after the setup, so that a temporary or backup file left behind by the edit shows up
    // as a difference.
    const QStringList filesBefore = QDir(settingsDir()).entryList(QDir::Files);

    const UserFileAnswer answer = edits().value(edit)(*m_store);
    QCOMPARE(answer.code, unchangedResult(edit));
    // The edits run on a missing file must not create it as a side effect.
    QCOMPARE(QFile::exists(userFile()), !content.isNull());
    QCOMPARE(readAll(userFile()), content);
    QCOMPARE(QDir(settingsDir()).entryList(QDir::Files), filesBefore);
    // The message has to name the file, so that whoever reads it can tell which one is at fault.
    QVERIFY2(answer.message.contains("PrinterConfig_v2.xml"), qPrintable(answer.message));
}

void tst_UserPrinterFile::failedSaveKeepsOldContent_data()
{
    QTest::addColumn<QString>("edit");
    for (const QString &edit : edits().keys()) {
        // A comparison does not save, so a failing save can't affect it.
        if (edit != QLatin1String("compare type"))
            QTest::newRow(qPrintable(edit)) << edit;
    }
}

void tst_UserPrinterFile::failedSaveKeepsOldContent()
{
    QFETCH(QString, edit);
    installUserFile();
    installFixture("downloaded_kova.xml", downloadedFile());
    const QByteArray before = readAll(userFile());
    const QStringList filesBefore = QDir(settingsDir()).entryList(QDir::Files);

    // Declared outside the block below so that the answer outlives the limit.
    UserFileAnswer answer;
    {
        // Holds for this block alone, so the checks and the second attempt run without it. The
        // save has to fail under it, while the old file, written before, stays readable.
        const TrelTest::FileSizeLimit limit(256);
        answer = edits().value(edit)(*m_store);
    }
    QCOMPARE(answer.code, unchangedResult(edit));
    QCOMPARE(readAll(userFile()), before);
    // A save that breaks off must also clear away any file it had begun to write.
    QCOMPARE(QDir(settingsDir()).entryList(QDir::Files), filesBefore);
    QVERIFY2(answer.message.contains("PrinterConfig_v2.xml"), qPrintable(answer.message));

    // Once saving works again, the same edit goes through.
    QVERIFY(edits().value(edit)(*m_store).code != unchangedResult(edit));
    // The same store is used for the second attempt, so a failed save must not leave it in a state
    // that blocks or falsifies later edits.
    QVERIFY(readAll(userFile()) != before);
}

// The .moc file is included below because the Q_OBJECT class is defined in a .cpp file; without it
// the class's meta-object code would be missing when linking.
TREL_TEST_GUILESS_MAIN(tst_UserPrinterFile)
#include "tst_userprinterfile.moc"
