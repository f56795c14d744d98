/*
 * Tests the store against real files: how it creates, repairs, extends and saves the user's
 * printer file, and how its lookups answer from the built-in, user and indication maps.
 * Constructing a store already reads both sources and may write the user file, so a test puts its
 * files in place first and builds the store afterwards. Each test and each data row begins with a
 * fresh settings folder. Later tests check the cached tree behind the shared file reads, the
 * contents of the built-in resource, and the filtered read that replaces the user map.
 */
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "scene/Singleton.h"

#include "TrelPrinterTestFiles.h"
#include "TrelTestMain.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

using namespace PrinterTest;

namespace {

// Must run before the store is constructed, because the constructor reads the file. A failed check
// in here leaves only this helper; the calling test is marked as failed but goes on.
void installUserFile(const QString &fixture)
{
    // QFile::copy refuses to overwrite, so an existing target has to go first.
    QFile::remove(userFile());
    QVERIFY(QFile::copy(TrelTest::dataPath(QStringLiteral("printer/") + fixture), userFile()));
    // The copy takes over the permissions of the fixture, which may be read-only. The store must
    // be able to rewrite it.
    QFile::setPermissions(userFile(), QFile::ReadOwner | QFile::WriteOwner);
}

// Returns the types in file order, which lets the tests tell an appended Device from a sorted one.
QStringList deviceTypes(const QString &path)
{
    QDomDocument doc;
    QStringList types;
    // A marker entry instead of an empty list, so an unreadable file cannot be mistaken for one
    // without devices.
    if (!TrelPrinterFile::readDocument(path, doc))
        return {QStringLiteral("<unreadable>")};
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        types << e.attribute(QStringLiteral("type"));
    return types;
}

// Exposes the built-in map so that an empty built-in set can be tried.
class EmptyBuiltInStore : public TrelPrinterPropertyManager
{
public:
    // The base constructor has already run and filled the map, so clearing it here affects the
    // lookups and not the start-up work on the user file.
    EmptyBuiltInStore() { m_defaultPrinterMap.clear(); }
};

} // namespace

class tst_PrinterStore : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void firstStartCreatesUserFile();
    void completeUserFileIsNotRewritten();
    void missingTypeIsAppended();
    void unparsableUserFileIsSetAside_data();
    void unparsableUserFileIsSetAside();
    void deepUserFileIsSetAside();
    void emptyUserFileIsRebuiltWithoutBackup();
    void unwritableSettingsFolderOffersBuiltInPrinters();
    void unopenableUserFileKeepsBuiltInSet();
    void failedSaveKeepsOldFile();
    void saveWritesDeclaredEncoding();
    void missingResourceGivesEmptyMaps();
    void singletonStartsAfresh();

    void keptTreeFollowsTheFile_data();
    void keptTreeFollowsTheFile();
    void readersGetTheirOwnTree();

    void builtInPrinters_data();
    void builtInPrinters();
    void builtInResourceShape();
    void builtInQueries();
    void firstProfileInDefault();
    void defaultLookupFallbacks();

    void userPrintersNewestFirst();
    void filteredReadNarrowsUserMap();
    void filteredReadMatching_data();
    void filteredReadMatching();

    void indicationsPerType_data();
    void indicationsPerType();
    void indicationFileRules();
};

// Qt Test calls this before every test function and before every data row, so files written by one
// row are gone for the next.
void tst_PrinterStore::init()
{
    resetSettingsDir();
}

// The constructor alone has to produce the file; no read or save is called before the checks.
void tst_PrinterStore::firstStartCreatesUserFile()
{
    TrelPrinterPropertyManager store;

    QDomDocument doc;
    QVERIFY(TrelPrinterFile::readDocument(userFile(), doc));
    QCOMPARE(doc.documentElement().tagName(), QStringLiteral("Devices"));
    // QDom presents the XML declaration as a processing instruction and as the first child of the
    // document.
    QVERIFY(doc.firstChild().isProcessingInstruction());
    QVERIFY(doc.firstChild().toProcessingInstruction().data().contains("UTF-8"));

    // Key order of the built-in map, no printers yet.
    QCOMPARE(deviceTypes(userFile()), QStringList({"CREST 2 PLUS", "KOVA", "KOVA D"}));
    // The types are written in sorted order, which puts KOVA D last.
    const QDomElement kovaD = doc.documentElement().lastChildElement();
    QCOMPARE(kovaD.attribute("width"), QStringLiteral("3890"));
    QCOMPARE(kovaD.attribute("height"), QStringLiteral("2200"));
    QCOMPARE(kovaD.attribute("z"), QStringLiteral("180"));
    // The pixel size is written with three decimals, so 34.4 becomes 34.400 and 50 becomes 50.000.
    QCOMPARE(kovaD.attribute("pixel_size"), QStringLiteral("34.400"));
    QCOMPARE(kovaD.attribute("rotation"), QStringLiteral("false"));
    QVERIFY(!kovaD.hasChildNodes());
    QCOMPARE(doc.documentElement().firstChildElement().attribute("pixel_size"),
             QStringLiteral("50.000"));
    QVERIFY(readAll(userFile()).contains("\n    <Device "));

    // The new file lists types but no printers, so the user map stays empty although three devices
    // were written.
    QVERIFY(store.getUserPrinterTypeList().isEmpty());
    QVERIFY(store.lastError().isEmpty());
    // A new file is not a broken one: nothing is set aside.
    QVERIFY(store.setAsideFilePath().isEmpty());
    // The listing also proves that saving left no temporary file behind.
    QCOMPARE(QDir(settingsDir()).entryList(QDir::Files), QStringList({"PrinterConfig_v2.xml"}));
}

void tst_PrinterStore::completeUserFileIsNotRewritten()
{
    installUserFile(QStringLiteral("user_lookup.xml"));
    // Bytes are compared, not trees, because writing the same tree again could still change
    // spacing or attribute order.
    const QByteArray before = readAll(userFile());
    TrelPrinterPropertyManager store;
    QCOMPARE(readAll(userFile()), before);
    QVERIFY(store.containsPrinterTypeInUserMemory(QStringLiteral("KOVA")));
}

// Adding a built-in type must leave the user's own data in place. The new Device goes to the end,
// after CREST 2 PLUS, and the file is not sorted again.
void tst_PrinterStore::missingTypeIsAppended()
{
    installUserFile(QStringLiteral("user_missing_kovad.xml"));
    TrelPrinterPropertyManager store;

    QCOMPARE(deviceTypes(userFile()), QStringList({"KOVA", "CREST 2 PLUS", "KOVA D"}));
    const TrelPrinterProperty lab = store.getPrinterPropertyFromUserMemory("KOVA", "sn-a");
    QCOMPARE(lab.alias, QStringLiteral("Lab A"));
    QCOMPARE(lab.ip, QStringLiteral("10.0.0.2"));
    QCOMPARE(lab.printerType.width, 3840);
    QDomDocument doc;
    QVERIFY(TrelPrinterFile::readDocument(userFile(), doc));
    // An attribute on the root that the records do not carry survives too, so the existing tree is
    // extended and not rebuilt from the maps.
    QCOMPARE(doc.documentElement().attribute("sign"), QStringLiteral("1"));
}

void tst_PrinterStore::unparsableUserFileIsSetAside_data()
{
    QTest::addColumn<QStringList>("earlierBackups");
    QTest::addColumn<QString>("expectedBackup");

    // The first free name is taken: -Copy, then -Copy-1, then -Copy-2. Earlier backups are not
    // overwritten.
    QTest::newRow("no earlier backup") << QStringList() << "PrinterConfig_v2-Copy.xml";
    QTest::newRow("one earlier backup")
        << QStringList({"PrinterConfig_v2-Copy.xml"}) << "PrinterConfig_v2-Copy-1.xml";
    QTest::newRow("two earlier backups")
        << QStringList({"PrinterConfig_v2-Copy.xml", "PrinterConfig_v2-Copy-1.xml"})
        << "PrinterConfig_v2-Copy-2.xml";
}

void tst_PrinterStore::unparsableUserFileIsSetAside()
{
    QFETCH(QStringList, earlierBackups);
    QFETCH(QString, expectedBackup);

    for (const QString &name : earlierBackups) {
        // The file object is destroyed at the end of each pass, which closes it and flushes its
        // text before the store starts.
        QFile old(settingsDir() + "/" + name);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier backup " + name.toUtf8());
    }
    installUserFile(QStringLiteral("user_corrupt.xml"));
    // Read before the store is built, because afterwards this path holds the rebuilt file.
    const QByteArray corrupt = readAll(userFile());

    TrelPrinterPropertyManager store;

    const QString backup = settingsDir() + "/" + expectedBackup;
    QCOMPARE(store.setAsideFilePath(), backup);
    QCOMPARE(readAll(backup), corrupt);
    // Each earlier backup carries its own name as content, so a swapped or overwritten one would
    // be noticed.
    for (const QString &name : earlierBackups)
        QCOMPARE(readAll(settingsDir() + "/" + name), "earlier backup " + name.toUtf8());
    // The message names the file and the place of the error.
    QVERIFY2(store.lastError().contains("PrinterConfig_v2.xml:"), qPrintable(store.lastError()));
    QVERIFY(store.lastError().contains(expectedBackup));
    // Rebuilt with the built-in types.
    QCOMPARE(deviceTypes(userFile()), QStringList({"CREST 2 PLUS", "KOVA", "KOVA D"}));
    // The built-in types are available in the same run, without a second start.
    QVERIFY(store.containsPrinterTypeInDefaultMemory("KOVA"));
}

// 5,000 levels would overflow the stack when the store writes the tree back,
// and parsing them alone takes the DOM a long time.
void tst_PrinterStore::deepUserFileIsSetAside()
{
    QByteArray deep = "<Devices><Device type=\"KOVA\">";
    // The tags are balanced, so the document is well formed and its depth alone is the reason for
    // setting it aside.
    deep += QByteArray("<a>").repeated(5000) + QByteArray("</a>").repeated(5000);
    deep += "</Device></Devices>";
    {
        // The inner block closes the file so that all bytes are on disk before the store opens it.
        QFile file(userFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(deep);
    }
    QElapsedTimer timer;
    timer.start();
    TrelPrinterPropertyManager store;
    // The time covers the whole constructor. Staying under a second requires that the depth is
    // found before the DOM parses the file.
    QVERIFY(timer.elapsed() < 1000);

    const QString backup = settingsDir() + "/PrinterConfig_v2-Copy.xml";
    QCOMPARE(store.setAsideFilePath(), backup);
    // The backup must hold the file in full, not just the part read before the limit was hit.
    QCOMPARE(readAll(backup), deep);
    QVERIFY2(store.lastError().contains("nested more than 256 levels deep"),
             qPrintable(store.lastError()));
    QCOMPARE(deviceTypes(userFile()), QStringList({"CREST 2 PLUS", "KOVA", "KOVA D"}));
}

void tst_PrinterStore::emptyUserFileIsRebuiltWithoutBackup()
{
    QFile empty(userFile());
    QVERIFY(empty.open(QIODevice::WriteOnly));
    // White space alone counts as empty. There is nothing to preserve, so the file is rebuilt
    // without a backup, unlike one with broken content.
    empty.write("  \n");
    empty.close();

    TrelPrinterPropertyManager store;
    QVERIFY(store.setAsideFilePath().isEmpty());
    QVERIFY(!QFile::exists(settingsDir() + "/PrinterConfig_v2-Copy.xml"));
    QCOMPARE(deviceTypes(userFile()), QStringList({"CREST 2 PLUS", "KOVA", "KOVA D"}));
}

// A file where the settings folder would go: nothing can be created there, not even
// by root. The store names the folder for the start-up message and offers what a
// fresh user file would have offered.
void tst_PrinterStore::unwritableSettingsFolderOffersBuiltInPrinters()
{
    // The printers that a working folder offers serve as the reference for the blocked case below.
    QList<TrelPrinterProperty> fresh;
    {
        TrelPrinterPropertyManager store;
        (void)store.ReadConfigurePrinters();
        // Construction alone leaves the user map without printers, as firstStartCreatesUserFile
        // shows. These two calls, in this order, fill it, and the blocked case repeats them.
        store.ReadUserPrinters();
        fresh = store.getPrinterListPropertyFromUserMemory("KOVA");
        QVERIFY(!fresh.isEmpty());
        QVERIFY(store.settingsFolderProblem().isEmpty());
    }
    // Cleaning removes a trailing slash, so the same text can name a folder here and a file below.
    const QString folder = QDir::cleanPath(settingsDir());
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    // Closed before the store starts, so only the file itself stands in the way and not an open
    // handle.
    blocker.close();

    TrelPrinterPropertyManager store;
    const QString problem = store.settingsFolderProblem();
    QVERIFY2(problem.contains(QDir::toNativeSeparators(folder)), qPrintable(problem));
    (void)store.ReadConfigurePrinters();
    store.ReadUserPrinters();
    const QList<TrelPrinterProperty> offered = store.getPrinterListPropertyFromUserMemory("KOVA");
    QCOMPARE(offered.size(), fresh.size());
    QCOMPARE(offered.first().sn, fresh.first().sn);
    // The store must not have replaced the blocking file with a folder of its own.
    QVERIFY(QFileInfo(folder).isFile());
    // The file would otherwise stay where the next test needs its settings folder.
    QFile::remove(folder);
}

// Failing to open the user file is a different case from failing to parse it: the error is
// reported, but nothing is moved aside and the built-in printers keep working.
void tst_PrinterStore::unopenableUserFileKeepsBuiltInSet()
{
    // A folder in place of the file cannot be opened, not even by root.
    QVERIFY(QDir().mkpath(userFile()));
    // A file inside makes any removal or renaming of the folder visible in the last check.
    QFile inside(userFile() + "/keep.txt");
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.close();

    TrelPrinterPropertyManager store;

    QVERIFY(store.containsPrinterTypeInDefaultMemory("KOVA"));
    // 3840 times 50 divided by 1000 is 192, and 2400 gives 120, so the built-in sizes were really
    // read.
    QCOMPARE(store.getFirstPrinterPropertyFromDefaultMemory("KOVA").computeBuildArea(),
             QVector3D(192.0f, 120.0f, 180.0f));
    QVERIFY(store.getUserPrinterTypeList().isEmpty());
    QVERIFY2(store.lastError().contains("PrinterConfig_v2.xml"), qPrintable(store.lastError()));
    QVERIFY(store.setAsideFilePath().isEmpty());
    QVERIFY(QFile::exists(userFile() + "/keep.txt"));
}

// Saving has to be all or nothing. The fixture lacks KOVA D, which forces a save as soon as a
// store is built.
void tst_PrinterStore::failedSaveKeepsOldFile()
{
    installUserFile(QStringLiteral("user_missing_kovad.xml"));
    const QByteArray before = readAll(userFile());

    {
        // Declared before the store, so the limit holds through the constructor and is lifted only
        // after the store is destroyed. A complete printer file does not fit into 64 bytes.
        const TrelTest::FileSizeLimit limit(64);
        TrelPrinterPropertyManager store;
        // The Device for "KOVA D" could not be added, and that is reported.
        QVERIFY2(store.lastError().contains("PrinterConfig_v2.xml"), qPrintable(store.lastError()));
        // A repeated check tries again under the same limit and reports failure through its return
        // value.
        QVERIFY(!store.checkUserPrinterProperty());
        // What could be read is still read.
        QCOMPARE(store.getPrinterPropertyFromUserMemory("KOVA", "sn-a").alias,
                 QStringLiteral("Lab A"));
    }
    QCOMPARE(readAll(userFile()), before);
    // A failed save must not leave a partial or temporary file next to the old one.
    QCOMPARE(QDir(settingsDir()).entryList(QDir::Files), QStringList({"PrinterConfig_v2.xml"}));

    // The same helper saves once writing is possible again.
    TrelPrinterPropertyManager store;
    // A new store starts without the earlier error and completes the file that the failed save
    // left intact.
    QVERIFY(store.lastError().isEmpty());
    QCOMPARE(deviceTypes(userFile()), QStringList({"KOVA", "CREST 2 PLUS", "KOVA D"}));
}

void tst_PrinterStore::saveWritesDeclaredEncoding()
{
    QDomDocument doc = TrelPrinterFile::newDocument();
    QDomElement device = doc.createElement("Device");
    // One character takes two bytes in UTF-8 and the other three: U+00E4 becomes c3 a4 and U+4E2D
    // becomes e4 b8 ad. A save in another encoding would not produce these bytes.
    device.setAttribute("type", QStringLiteral("Zahnlabor \u00e4 \u4e2d"));
    doc.documentElement().appendChild(device);
    const QString path = settingsDir() + "/encoding.xml";
    QVERIFY(TrelPrinterFile::saveDocument(doc, path));

    const QByteArray bytes = readAll(path);
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // The document already has a declaration node, so a second one written by the saving code
    // would show up in this count.
    QCOMPARE(bytes.count("<?xml"), 1);
    QVERIFY(bytes.contains("\n    <Device type=\"Zahnlabor \xc3\xa4 \xe4\xb8\xad\"/>"));
    // Reads the file back through the same helper, so writing and reading have to agree on the
    // encoding.
    QCOMPARE(deviceTypes(path), QStringList({QStringLiteral("Zahnlabor \u00e4 \u4e2d")}));
}

void tst_PrinterStore::missingResourceGivesEmptyMaps()
{
    TrelPrinterPropertyManager store;
    // The result carries a value and a message. A missing file leaves the value empty and names
    // the file in the message, so callers can go on with an empty map.
    const auto devices = store.parseDeviceConfig(":/configure/Missing.xml");
    QVERIFY(devices.value.isEmpty());
    QVERIFY(devices.message.contains("Missing.xml"));
    const auto indications = store.parseModelTypeConfig(":/configure/Missing.xml", "KOVA");
    QVERIFY(indications.value.isEmpty());
    QVERIFY(indications.message.contains("Missing.xml"));
    QVERIFY(
        store.parsePrinterConfig(":/configure/Missing.xml", "KOVA", "", "", "").value.isEmpty());

    // With no built-in printers, lookups give empty records and no type is accepted.
    EmptyBuiltInStore empty;
    // An unknown type normally falls back to another built-in printer. With an empty map there is
    // none, and the empty record gives a zero area.
    QCOMPARE(empty.getFirstPrinterPropertyFromDefaultMemory("KOVA").computeBuildArea(),
             QVector3D());
    QVERIFY(empty.getPrinterPropertyFromDefaultMemory("KOVA", "x").printerType.type.isNull());
    QVERIFY(!empty.containsPrinterTypeInDefaultMemory("KOVA"));
}

namespace {

// The ways in which a row alters the file after its tree has been cached.
enum class Change { Rewrite, RewriteKeepingTime, StoreSaveThenOldTime, Remove };

// Fetches one attribute through the cached read. The callback copies it into a string, so nothing
// refers to the shared tree afterwards. When the read fails the string stays empty, and ok tells
// that apart from an empty attribute.
QString sharedType(const QString &path, bool *ok = nullptr)
{
    QString type;
    const TrelPrinterFile::Result read
        = TrelPrinterFile::readShared(path, [&type](const QDomDocument &doc) {
              type = doc.documentElement().firstChildElement().attribute("type");
          });
    if (ok)
        *ok = bool(read);
    return type;
}

bool setModified(const QString &path, const QDateTime &time)
{
    // Setting the time needs an open file. ReadWrite is used because WriteOnly alone would
    // truncate the content.
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
           && file.setFileTime(time, QFileDevice::FileModificationTime);
}

// Types of equal length give files of equal size, which the cache tests rely on: AAAA and BBBB
// differ in content only.
QByteArray oneDevice(const char *type)
{
    return QByteArray("<Devices><Device type=\"") + type + "\"/></Devices>";
}

} // namespace

// Every row changes the file behind a kept tree in a way that size and time
// alone may not show; the next read must see the file as it is now.
void tst_PrinterStore::keptTreeFollowsTheFile_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<QString>("expected");

    // Here the size is the same but the rewrite gives the file a new time, an hour later than the
    // old one.
    QTest::newRow("same size, settled time, rewritten") << Change::Rewrite << true << "BBBB";
    // Within the clock tick of its time, a rewrite of equal size may keep the time.
    QTest::newRow("same size and time, fresh file")
        << Change::RewriteKeepingTime << false << "BBBB";
    QTest::newRow("saved by the store, old time put back")
        << Change::StoreSaveThenOldTime << true << "BBBB";
    // A cached tree must not outlive its file: after removal the read fails.
    QTest::newRow("removed") << Change::Remove << true << "";
}

// The file is read twice to get its tree cached, changed in the way the row names, and read once
// more.
void tst_PrinterStore::keptTreeFollowsTheFile()
{
    QFETCH(Change, change);
    QFETCH(bool, oldFile);
    QFETCH(QString, expected);
    const QString path = settingsDir() + "/kept.xml";
    writeFile(path, oneDevice("AAAA"));
    // An hour back is far outside the resolution of file times, so the cache may treat the file as
    // settled.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    if (oldFile)
        QVERIFY(setModified(path, old));
    // Taken from the file and not from the variable above, because the file system may store the
    // time with less precision.
    const QDateTime first = QFileInfo(path).lastModified();
    QCOMPARE(sharedType(path), QStringLiteral("AAAA"));
    // The second read finds the tree left by the first and must give the same answer.
    QCOMPARE(sharedType(path), QStringLiteral("AAAA"));

    switch (change) {
    case Change::Rewrite:
        writeFile(path, oneDevice("BBBB"));
        break;
    case Change::RewriteKeepingTime:
        writeFile(path, oneDevice("BBBB"));
        QVERIFY(setModified(path, first));
        break;
    case Change::StoreSaveThenOldTime: {
        QDomDocument doc;
        QVERIFY(doc.setContent(oneDevice("BBBB")));
        // The save has to drop the cached tree for this path. The lines after it restore the old
        // size and time, so comparing those would not reveal the change.
        QVERIFY(TrelPrinterFile::saveDocument(doc, path));
        // Size and time of the kept tree again: only the save's own forgetting tells.
        writeFile(path, oneDevice("BBBB"));
        QVERIFY(setModified(path, first));
        break;
    }
    case Change::Remove:
        QVERIFY(QFile::remove(path));
        break;
    }
    // Guards the test itself: if the sizes differed, a simple size comparison would pass and the
    // row would prove nothing.
    if (change != Change::Remove)
        QCOMPARE(QFileInfo(path).size(), qint64(oneDevice("AAAA").size()));
    bool ok = false;
    QCOMPARE(sharedType(path, &ok), expected);
    // Only the removed row expects an empty type, so it is also the one where the read must report
    // failure.
    QCOMPARE(ok, !expected.isEmpty());
}

// Callers of readDocument may edit what they get, so their tree must be separate from the one kept
// for shared reads.
void tst_PrinterStore::readersGetTheirOwnTree()
{
    const QString path = settingsDir() + "/kept.xml";
    writeFile(path, oneDevice("AAAA"));
    // An old time lets the cache keep the tree; a fresh file might be parsed again and hide a
    // change leaking into the shared tree.
    QVERIFY(setModified(path, QDateTime::currentDateTime().addSecs(-3600)));
    QCOMPARE(sharedType(path), QStringLiteral("AAAA"));

    // A writer's changes stay in its own tree until it saves.
    QDomDocument doc;
    QVERIFY(TrelPrinterFile::readDocument(path, doc));
    doc.documentElement().firstChildElement().setAttribute("type", "CCCC");
    doc.documentElement().appendChild(doc.createElement("Device"));
    QCOMPARE(sharedType(path), QStringLiteral("AAAA"));
    QDomDocument again;
    QVERIFY(TrelPrinterFile::readDocument(path, again));
    // One child, not two: the Device appended to the first tree does not appear in a second one
    // read from the same file.
    QCOMPARE(again.documentElement().childNodes().size(), 1);

    QVERIFY(TrelPrinterFile::saveDocument(doc, path));
    // Saving makes the edit visible to shared readers at once.
    QCOMPARE(sharedType(path), QStringLiteral("CCCC"));
}

// Resetting has to destroy the instance so that the next access runs the whole start-up again.
void tst_PrinterStore::singletonStartsAfresh()
{
    TrelPrinterPropertyManager *first = Singleton<TrelPrinterPropertyManager>::getInstance();
    QCOMPARE(Singleton<TrelPrinterPropertyManager>::getInstance(), first);
    QVERIFY(QFile::exists(userFile()));

    // The file is removed before the reset, so its return can only come from the constructor of
    // the second instance.
    QVERIFY(QFile::remove(userFile()));
    Singleton<TrelPrinterPropertyManager>::resetForTest();
    // The address says nothing about a new object, since freed memory may be handed out again. The
    // recreated file is the proof.
    TrelPrinterPropertyManager *second = Singleton<TrelPrinterPropertyManager>::getInstance();
    QVERIFY(second->containsPrinterTypeInDefaultMemory("KOVA D"));
    QVERIFY(QFile::exists(userFile()));
    // Leaves no instance behind that was built on this test's settings folder.
    Singleton<TrelPrinterPropertyManager>::resetForTest();
}

void tst_PrinterStore::builtInPrinters_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sn");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("z");
    QTest::addColumn<float>("pixelSize");
    QTest::addColumn<QVector3D>("buildArea");

    QTest::newRow("KOVA") << "KOVA"
                          << "trel3dkovavirtualprinter" << 3840 << 2400 << 180 << 50.0f
                          << QVector3D(192.0f, 120.0f, 180.0f);
    // KOVA D has the same serial as KOVA, so a serial alone does not identify a built-in printer;
    // type and serial belong together.
    QTest::newRow("KOVA D") << "KOVA D"
                            << "trel3dkovavirtualprinter" << 3890 << 2200 << 180 << 34.4f
                            << QVector3D(133.816f, 75.68f, 180.0f);
    QTest::newRow("CREST 2 PLUS") << "CREST 2 PLUS"
                                  << "trel3dcrest2plusvirtualprinter" << 3840 << 2400 << 200
                                  << 50.0f << QVector3D(192.0f, 120.0f, 200.0f);
}

void tst_PrinterStore::builtInPrinters()
{
    QFETCH(QString, type);
    QFETCH(QString, sn);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, z);
    QFETCH(float, pixelSize);
    QFETCH(QVector3D, buildArea);

    TrelPrinterPropertyManager store;
    const TrelPrinterProperty printer = store.getFirstPrinterPropertyFromDefaultMemory(type);
    QCOMPARE(printer.printerType.type, type);
    QCOMPARE(printer.printerType.width, width);
    QCOMPARE(printer.printerType.height, height);
    QCOMPARE(printer.printerType.z, z);
    QCOMPARE(printer.printerType.pixel_size, pixelSize);
    // The resource has no rotation attribute, and a missing one is read as false.
    QVERIFY(!printer.printerType.rotation);
    QCOMPARE(printer.sn, sn);
    QCOMPARE(printer.alias, QStringLiteral("Virtual Printer"));
    QCOMPARE(printer.ip, QStringLiteral("127.0.0.1"));
    const QVector3D area = printer.computeBuildArea();
    // Compared by component because QCOMPARE on floats allows for rounding, while equality of
    // QVector3D is exact; 133.816 is a rounded product.
    QCOMPARE(area.x(), buildArea.x());
    QCOMPARE(area.y(), buildArea.y());
    QCOMPARE(area.z(), buildArea.z());
}

// Reads the resource as raw XML next to the parsed records, so it can check rules the records no
// longer show, such as absent attributes and the number of child elements. Adding or renaming a
// built-in profile means updating the lists and counts here.
void tst_PrinterStore::builtInResourceShape()
{
    TrelPrinterPropertyManager store;
    QDomDocument doc;
    QVERIFY(TrelPrinterFile::readDocument(":/configure/PrinterConfig.xml", doc));

    const QStringList indications = {"Scan to Model",
                                     "Orthodontic Model",
                                     "Restorative Model",
                                     "Diagnostic Model",
                                     "Direct Aligner",
                                     "Indirect Bonding Tray",
                                     "Surgical Guide",
                                     "Splint",
                                     "Dental Casting",
                                     "Gingiva Mask",
                                     "Custom Tray",
                                     "Temporary C&B",
                                     "Permanent C&B",
                                     "Denture Base",
                                     "Other"};
    // Besides a single indication, a profile may carry one of these texts, which are compared as a
    // whole and not split at the comma.
    const QStringList modelLists
        = {"Scan to Model,Orthodontic Model", "Diagnostic Model", "Restorative Model"};

    QStringList types;
    QList<int> counts;
    for (QDomElement device = doc.documentElement().firstChildElement(); !device.isNull();
         device = device.nextSiblingElement()) {
        types << device.attribute("type");
        QVERIFY(!device.hasAttribute("rotation"));
        const QDomElement printer = device.firstChildElement();
        QCOMPARE(printer.tagName(), QStringLiteral("Printer"));
        // A null element as next sibling means that the Device has exactly one Printer.
        QCOMPARE(printer.nextSiblingElement(), QDomElement());
        const QDomElement list = printer.firstChildElement();
        QCOMPARE(list.tagName(), QStringLiteral("Profiles"));
        const QList<Profile> profiles = store.parseProfiles(list);
        counts << int(profiles.size());

        // Names have to be unique within one Device; the set starts empty for the next one.
        QSet<QString> names;
        for (QDomElement p = list.firstChildElement(); !p.isNull(); p = p.nextSiblingElement()) {
            // The search covers all descendants, so a Slice, Supports or Resin nested deeper would
            // be counted too.
            QCOMPARE(p.elementsByTagName("Slice").size(), 1);
            QCOMPARE(p.elementsByTagName("Supports").size(), 0);
            QCOMPARE(p.elementsByTagName("Resin").size(), 0);
        }
        for (const Profile &p : profiles) {
            // Material, thickness in shortest form, application when there is one.
            QString expected = p.material + "_" + QString::number(p.slice.thickness);
            // For material "tDental Model Stone", thickness 0.1 and application "Thermoforming"
            // the name is "tDental Model Stone_0.1_Thermoforming". Without an application the last
            // part and its underscore are left out.
            if (!p.application.isEmpty())
                expected += "_" + p.application;
            QCOMPARE(p.name, expected);
            QVERIFY2(!names.contains(p.name), qPrintable(p.name));
            names.insert(p.name);
            QVERIFY2(modelLists.contains(p.modelType) || indications.contains(p.modelType),
                     qPrintable(p.name + ": " + p.modelType));
            // A zero in any of these would mean that the attribute was missing or unreadable,
            // since the parser does not report that.
            QVERIFY(p.slice.thickness > 0.0 && p.slice.exposure > 0 && p.slice.offset_z > 0.0f);
            QVERIFY(!p.logoPath.isEmpty());
        }
    }
    // The resource keeps its own order, whereas the user file created from the map is sorted.
    QCOMPARE(types, QStringList({"KOVA", "KOVA D", "CREST 2 PLUS"}));
    QCOMPARE(counts, QList<int>({24, 27, 24}));

    // The one profile given in full.
    const QDomElement kovaList
        = doc.documentElement().firstChildElement().firstChildElement().firstChildElement();
    // Stays empty when no profile has the name, and the material check below then fails.
    Profile stone;
    for (const Profile &p : store.parseProfiles(kovaList)) {
        if (p.name == "tDental Model Stone_0.1_Thermoforming")
            stone = p;
    }
    QCOMPARE(stone.material, QStringLiteral("tDental Model Stone"));
    QCOMPARE(stone.application, QStringLiteral("Thermoforming"));
    QCOMPARE(stone.logoPath, QStringLiteral("Stone.png"));
    QCOMPARE(stone.modelType, QStringLiteral("Scan to Model,Orthodontic Model"));
    const SliceParameter &s = stone.slice;
    QCOMPARE(s.thickness, 0.1);
    QCOMPARE(s.bottom_layers, 7);
    QCOMPARE(s.transition_layers, 7);
    QCOMPARE(s.exposure, 1200);
    QCOMPARE(s.exposure_bottom, 9000);
    QCOMPARE(s.cooldown, 500);
    QCOMPARE(s.cooldown_bottom, 500);
    QCOMPARE(s.speed, 1500.0f);
    QCOMPARE(s.speed_bottom, 200.0f);
    QCOMPARE(s.height, 8.0f);
    QCOMPARE(s.height_bottom, 15.0f);
    QCOMPARE(s.shrink_in, 0.0);
    QCOMPARE(s.shrink_out, -0.02);
    QCOMPARE(s.shrink_in_bottom, 0.0);
    // Parsing keeps the 0.3; getFirstProfileInDefault returns 0 for the same profile.
    QCOMPARE(s.shrink_out_bottom, 0.3);
    QCOMPARE(s.offset_x, 1.003f);
    QCOMPARE(s.offset_y, 1.003f);
    QCOMPARE(s.offset_z, 1.006f);
    QCOMPARE(s.led_power, 100);
    QCOMPARE(s.check_blur, 0);
    QCOMPARE(s.anti_aliasing_level, 0);
    QCOMPARE(s.blur, 0);
    QCOMPARE(s.anti_aliasing_grey_level, 0);
    // The attribute is absent from the file, which is why the first built-in profile has a
    // cooldown_point of 0.
    QVERIFY(!kovaList.firstChildElement().firstChildElement().hasAttribute("cooldown_point"));
}

void tst_PrinterStore::builtInQueries()
{
    TrelPrinterPropertyManager store;
    QVERIFY(store.containsPrinterTypeInDefaultMemory("KOVA"));
    QVERIFY(store.containsPrinterTypeInDefaultMemory("CREST 2 PLUS"));
    // Types are matched exactly, including letter case, and no fallback applies to these yes-or-no
    // queries.
    QVERIFY(!store.containsPrinterTypeInDefaultMemory("kova"));
    QVERIFY(!store.containsPrinterTypeInDefaultMemory(""));
    // The pair decides: the two KOVA types share one serial.
    QVERIFY(store.containsPrinterInDefaultMemory("KOVA D", "trel3dkovavirtualprinter"));
    QVERIFY(!store.containsPrinterInDefaultMemory("KOVA", "trel3dcrest2plusvirtualprinter"));
    // An unknown type stays unknown even with a serial that exists, while the record lookups would
    // fall back to another printer.
    QVERIFY(!store.containsPrinterInDefaultMemory("MY PRINTER", "trel3dkovavirtualprinter"));
}

// Fills a record supplied by the caller, and only in part: name and slice values are replaced, the
// material stays. A caller must not expect a complete profile.
void tst_PrinterStore::firstProfileInDefault()
{
    TrelPrinterPropertyManager store;
    Profile profile;
    profile.material = QStringLiteral("kept");
    // Set to a value that differs from both the file and the result, so the 0 checked below must
    // have been written by the call.
    profile.slice.shrink_out_bottom = 2.0;
    QVERIFY(store.getFirstProfileInDefault("KOVA", profile));
    QCOMPARE(profile.name, QStringLiteral("tDental Model Stone_0.1_Thermoforming"));
    QCOMPARE(profile.material, QStringLiteral("kept"));
    QCOMPARE(profile.slice.exposure, 1200);
    QCOMPARE(profile.slice.led_power, 100);
    QCOMPARE(profile.slice.cooldown_point, 0);
    QCOMPARE(profile.slice.shrink_out, -0.02);
    QCOMPARE(profile.slice.shrink_out_bottom, 0.0); // 0.3 in the file, always cleared
    QCOMPARE(profile.slice.offset_z, 1.006f);

    Profile untouched;
    untouched.name = QStringLiteral("mine");
    // An unknown type returns false and leaves the record alone; the fallback to another type is
    // not used here.
    QVERIFY(!store.getFirstProfileInDefault("kova", untouched));
    QCOMPARE(untouched.name, QStringLiteral("mine"));
}

void tst_PrinterStore::defaultLookupFallbacks()
{
    TrelPrinterPropertyManager store;
    // A type that is not built in: the first printer of the type sorting first.
    QCOMPARE(store.getFirstPrinterPropertyFromDefaultMemory("MY PRINTER").printerType.type,
             QStringLiteral("CREST 2 PLUS"));
    // The fallback ignores the serial: x belongs to no printer, yet the first CREST 2 PLUS is
    // returned.
    QCOMPARE(store.getPrinterPropertyFromDefaultMemory("MY PRINTER", "x").printerType.type,
             QStringLiteral("CREST 2 PLUS"));
    // A built-in type with a serial none of its printers has: empty.
    QVERIFY(store.getPrinterPropertyFromDefaultMemory("KOVA", "nope").printerType.type.isNull());
    QCOMPARE(store.getPrinterPropertyFromDefaultMemory("KOVA", "trel3dkovavirtualprinter")
                 .printerType.width,
             3840);
    // Lookups never fall back to another map.
    QVERIFY(store.getFirstPrinterPropertyFromUserMemory("KOVA").printerType.type.isNull());
}

void tst_PrinterStore::userPrintersNewestFirst()
{
    installUserFile(QStringLiteral("user_lookup.xml"));
    TrelPrinterPropertyManager store;

    // The single lookup returns the head of the list checked below: sn-b, with sn-a after it.
    QCOMPARE(store.getFirstPrinterPropertyFromUserMemory("KOVA").sn, QStringLiteral("sn-b"));
    const QList<TrelPrinterProperty> list = store.getPrinterListPropertyFromUserMemory("KOVA");
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).sn, QStringLiteral("sn-b"));
    QCOMPARE(list.at(1).sn, QStringLiteral("sn-a"));

    const TrelPrinterProperty a = store.getPrinterPropertyFromUserMemory("KOVA", "sn-a");
    // The profiles of the first manufacturer, the live manufacturers, no manufacturer set.
    QCOMPARE(a.profiles.size(), 2);
    QCOMPARE(a.profiles.at(0).name, QStringLiteral("Trel A1"));
    QCOMPARE(a.companies.size(), 2);
    QVERIFY(a.manufacturer.isNull());
    // Serials are case-sensitive too, and a miss gives an empty record.
    QVERIFY(store.getPrinterPropertyFromUserMemory("KOVA", "SN-A").sn.isEmpty());

    QVERIFY(store.containsPrinterTypeInUserMemory("KOVA"));
    QVERIFY(!store.containsPrinterTypeInUserMemory("kova"));
    // A type is listed once although KOVA has two printers.
    QCOMPARE(store.getUserPrinterTypeList(), QStringList({"KOVA", "MY PRINTER"}));
    QCOMPARE(store.getFirstPrinterPropertyFromUserMemory("MY PRINTER").printerType.rotation, true);
}

void tst_PrinterStore::filteredReadNarrowsUserMap()
{
    installUserFile(QStringLiteral("user_lookup.xml"));
    TrelPrinterPropertyManager store;

    // Records of the whole read carry no manufacturer, so this lookup needs the filtered read.
    QVERIFY(
        store.getPrinterPropertyFromUserMemoryNew("KOVA", "sn-a", "Splint", "Trel").sn.isEmpty());

    // Replaces the content of the user map with the one printer that was asked for, holding only
    // the profiles of the given manufacturer.
    store.ReadUserProfiles("KOVA", "sn-a", "Splint", "Trel");
    const TrelPrinterProperty found
        = store.getPrinterPropertyFromUserMemoryNew("KOVA", "sn-a", "Splint", "Trel");
    QCOMPARE(found.sn, QStringLiteral("sn-a"));
    QCOMPARE(found.manufacturer, QStringLiteral("Trel"));
    QCOMPARE(found.profiles.size(), 2);
    QCOMPARE(found.profiles.at(1).name, QStringLiteral("Trel A2"));
    // A filtered record does not carry its type. The type is known only from the key under which
    // it was found.
    QVERIFY(found.printerType.type.isEmpty());

    // Narrowed until the whole file is read again.
    QVERIFY(!store.containsPrinterTypeInUserMemory("MY PRINTER"));
    QVERIFY(store.getPrinterPropertyFromUserMemory("KOVA", "sn-b").sn.isEmpty());
    // Reading the whole file again brings back the other types and the second KOVA, so callers
    // need this after a filtered read before using general lookups.
    store.ReadUserPrinters();
    QVERIFY(store.containsPrinterTypeInUserMemory("MY PRINTER"));
    QCOMPARE(store.getPrinterPropertyFromUserMemory("KOVA", "sn-b").alias, QStringLiteral("Lab B"));
}

void tst_PrinterStore::filteredReadMatching_data()
{
    QTest::addColumn<QString>("modelType");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("expectedManufacturer");
    QTest::addColumn<QStringList>("expectedProfiles");

    QTest::newRow("indication in list") << "Splint"
                                        << "Trel"
                                        << "Trel" << QStringList({"Trel A1", "Trel A2"});
    // The indication is searched for as a substring, so "Model" matches although it is only part
    // of an entry.
    QTest::newRow("substring of list") << "Model"
                                       << "Trel"
                                       << "Trel" << QStringList({"Trel A1", "Trel A2"});
    QTest::newRow("empty indication") << ""
                                      << "Acme"
                                      << "Acme" << QStringList({"Acme A1"});
    // Both the indication and the manufacturer must match in letter case. On a miss the
    // manufacturer stays null and no profiles are taken.
    QTest::newRow("indication case") << "splint"
                                     << "Trel" << QString() << QStringList();
    QTest::newRow("manufacturer case") << "Splint"
                                       << "trel" << QString() << QStringList();
    // The filtered read takes a deleted manufacturer's profiles, the lookup never matches it.
    QTest::newRow("deleted manufacturer") << "Splint"
                                          << "Gone"
                                          << "Gone" << QStringList({"Gone A1"});
}

// Looks at the same filtered read from two sides: first the record left in the user map, then the
// stricter lookup that also asks for indication and manufacturer.
void tst_PrinterStore::filteredReadMatching()
{
    QFETCH(QString, modelType);
    QFETCH(QString, company);
    QFETCH(QString, expectedManufacturer);
    QFETCH(QStringList, expectedProfiles);

    installUserFile(QStringLiteral("user_lookup.xml"));
    TrelPrinterPropertyManager store;
    store.ReadUserProfiles("KOVA", "sn-a", modelType, company);

    // The printer is there whether or not a manufacturer matched.
    const QList<TrelPrinterProperty> records = store.getPrinterListPropertyFromUserMemory("KOVA");
    // The file has two KOVA printers, but only the one with the requested serial is left.
    QCOMPARE(records.size(), 1);
    const TrelPrinterProperty &record = records.first();
    QCOMPARE(record.manufacturer, expectedManufacturer);
    // QCOMPARE treats null and empty strings as equal, so the null state is compared separately.
    // Null means that no manufacturer matched.
    QCOMPARE(record.manufacturer.isNull(), expectedManufacturer.isNull());
    QStringList names;
    for (const Profile &p : record.profiles)
        names << p.name;
    QCOMPARE(names, expectedProfiles);

    // For "Gone" the record does have a manufacturer and profiles, but the lookup still returns
    // nothing, so a set manufacturer alone does not predict success.
    const bool liveMatch = !expectedManufacturer.isNull() && company != "Gone";
    QCOMPARE(
        !store.getPrinterPropertyFromUserMemoryNew("KOVA", "sn-a", modelType, company).sn.isEmpty(),
        liveMatch);
}

void tst_PrinterStore::indicationsPerType_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("KOVA") << "KOVA";
    QTest::newRow("KOVA D") << "KOVA D";
    QTest::newRow("CREST 2 PLUS") << "CREST 2 PLUS";
}

void tst_PrinterStore::indicationsPerType()
{
    QFETCH(QString, type);
    TrelPrinterPropertyManager store;
    // The lookup on the next line answers from what this call loaded, so the order matters.
    store.readDefaultModelType(type);
    const QList<ModelType> list = store.getPrinterPropertyFromModelType(type).modelTypes;

    // The numbers are not list positions: they run from 0 to 13 and then jump to 20 for "Other".
    const QList<QPair<int, QString>> expected = {{0, "Scan to Model"},
                                                 {1, "Orthodontic Model"},
                                                 {2, "Restorative Model"},
                                                 {3, "Diagnostic Model"},
                                                 {4, "Direct Aligner"},
                                                 {5, "Indirect Bonding Tray"},
                                                 {6, "Surgical Guide"},
                                                 {7, "Splint"},
                                                 {8, "Dental Casting"},
                                                 {9, "Gingiva Mask"},
                                                 {10, "Custom Tray"},
                                                 {11, "Temporary C&B"},
                                                 {12, "Permanent C&B"},
                                                 {13, "Denture Base"},
                                                 {20, "Other"}};
    QCOMPARE(list.size(), expected.size());
    for (int i = 0; i < list.size(); ++i) {
        QCOMPARE(list.at(i).workFlowType, expected.at(i).first);
        QCOMPARE(list.at(i).name, expected.at(i).second);
        QVERIFY(list.at(i).title.isEmpty());
    }
    // Image names cannot be derived from the indication: spaces and the ampersand are dropped, and
    // "splint.png" is in lower case.
    QCOMPARE(list.at(0).path, QStringLiteral("ScantoModel.png"));
    QCOMPARE(list.at(7).path, QStringLiteral("splint.png"));
    QCOMPARE(list.at(11).path, QStringLiteral("TemporaryCB.png"));

    // Each read replaces the map: other types and other letter cases find nothing.
    const QString other = type == "KOVA" ? QStringLiteral("KOVA D") : QStringLiteral("KOVA");
    QVERIFY(store.getPrinterPropertyFromModelType(other).modelTypes.isEmpty());
    // Reading with the wrong letter case finds no device but still empties the map, so the type
    // loaded before is gone as well.
    store.readDefaultModelType(type.toLower());
    QVERIFY(store.getPrinterPropertyFromModelType(type).modelTypes.isEmpty());
}

void tst_PrinterStore::indicationFileRules()
{
    TrelPrinterPropertyManager store;
    const auto map
        = store.parseModelTypeConfig(TrelTest::dataPath("printer/model_types.xml"), "KOVA").value;
    QCOMPARE(map.count("KOVA"), 2);
    // Of two Devices of one type, the later one comes first.
    QCOMPARE(map.values("KOVA").at(0).modelTypes.at(0).name, QStringLiteral("Second KOVA"));
    // Index 1 is the earlier of the two Devices, because values() lists the latest insertion
    // first.
    const QList<ModelType> list = map.values("KOVA").at(1).modelTypes;
    QCOMPARE(list.size(), 4);
    // An unusable number does not drop the entry; it stays in the list with 0, the number the
    // built-in list gives to "Scan to Model".
    QCOMPARE(list.at(1).workFlowType, 0); // missing
    QCOMPARE(list.at(2).workFlowType, 0); // not a number
    QCOMPARE(list.at(3).workFlowType, 0); // beyond int
    QVERIFY(list.at(1).title.isEmpty());
}

TREL_TEST_GUI_MAIN(tst_PrinterStore)
#include "tst_printerstore.moc"
