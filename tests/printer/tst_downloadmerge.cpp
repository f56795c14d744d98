/*
 * Checks how ReadServerPrinters merges a downloaded printer file into the user file, and how
 * ReadServerProfiles and parsePrinterServerConfig read the downloaded file on its own. init() puts
 * a fresh pair of fixtures in place before each test function and data row, so a test may
 * overwrite or delete either file without disturbing the next. The helpers in the anonymous
 * namespace walk the XML below liveRoot() by type, position and name, so expectations are checked
 * on the elements themselves. Tests that expect nothing to be written compare the user file before
 * and after the call.
 */
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"

#include "TrelProfileTestFiles.h"
#include "TrelTestMain.h"
#include "TrelUserTree.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>

#include <cmath>

using namespace ProfileTest;

namespace {

void installDownloaded(const QByteArray &bytes)
{
    writeFile(downloadedFile(), bytes);
}

// The file with its root "version" set, or removed when version is null.
QByteArray withVersion(const QByteArray &bytes, const QString &version)
{
    // The bytes go through a DOM round trip, so the result is indented anew and need not match the
    // fixture byte for byte. Tests therefore take their "before" state only after this result has
    // been written.
    QDomDocument doc;
    doc.setContent(bytes);
    QDomElement root = doc.documentElement();
    // Null and empty differ here: a null string takes the attribute away, an empty one leaves it
    // in place without a value.
    if (version.isNull())
        root.removeAttribute(QStringLiteral("version"));
    else
        root.setAttribute(QStringLiteral("version"), version);
    return doc.toByteArray(4);
}

// Stops at the first element with the wanted type and lets nth() pick the printer inside it,
// counting from 0. A second element of the same type would not be looked at.
QDomElement printerOf(const QString &type, int n)
{
    for (QDomElement device = liveRoot().firstChildElement(); !device.isNull();
         device = device.nextSiblingElement()) {
        if (device.attribute(QStringLiteral("type")) == type)
            return nth(device, n, QStringLiteral("Printer"));
    }
    // QDom lookups on a null element give null elements or empty strings again, so a chained
    // expectation fails in its comparison instead of crashing.
    return {};
}

// Matches on the name attribute alone, whatever the tag. That is why profileOf() can use it a
// second time to find a profile inside a Profiles list. The first element of that name wins.
QDomElement makerOf(const QDomElement &printer, const QString &name)
{
    for (QDomElement e = printer.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.attribute(QStringLiteral("name")) == name)
            return e;
    }
    return {};
}

QStringList profileNames(const QDomElement &printer, const QString &maker)
{
    return names(makerOf(printer, maker).firstChildElement(QStringLiteral("Profiles")));
}

// Two lookups by name: the manufacturer in the printer, then the profile in the manufacturer's
// Profiles. If either is absent, the result is a null element.
QDomElement profileOf(const QDomElement &printer, const QString &maker, const QString &name)
{
    return makerOf(makerOf(printer, maker).firstChildElement(QStringLiteral("Profiles")), name);
}

} // namespace

class tst_DownloadMerge : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void mergesIntoEveryPrinter();
    void sameFileAgainChangesNothing();
    void versionsCompareAsNumbers_data();
    void versionsCompareAsNumbers();
    void versionGate_data();
    void versionGate();
    void badDownloadedFileWritesNothing_data();
    void badDownloadedFileWritesNothing();
    void unreadableUserFileWritesNothing();
    void serverProfiles();

private:
    // Starts out null and is filled by installUserFile() in init().
    std::unique_ptr<TrelPrinterPropertyManager> m_store;
};

void tst_DownloadMerge::init()
{
    installUserFile(m_store, QStringLiteral("server_user.xml"));
    installDownloaded(fixture(QStringLiteral("server_download.xml")));
}

void tst_DownloadMerge::mergesIntoEveryPrinter()
{
    // The image checked below is looked for in this folder, so the folder is made before the merge
    // runs.
    QDir().mkpath(TrelPrinterFile::settingsDirectory() + QStringLiteral("/profile"));
    QVERIFY(m_store->ReadServerPrinters());
    // The user file takes over the version of the downloaded set. The next run compares against
    // it, which is what keeps the same file from merging twice.
    QCOMPARE(liveRoot().attribute(QStringLiteral("version")), QStringLiteral("10"));
    QVERIFY(QFile::exists(TrelPrinterFile::settingsDirectory()
                          + QStringLiteral("/profile/tDENTAL_ModelSand.png")));

    const QDomElement labA = printerOf(QStringLiteral("KOVA"), 0);
    const QDomElement labB = printerOf(QStringLiteral("KOVA"), 1);
    // Only the downloaded printer's first printer is a source; deleted
    // manufacturers stay out; new ones follow the printer's own.
    QCOMPARE(names(labA), (QStringList{"Trel", "Empty", "Brand", "OnlyOld"}));
    // "Empty" shows the ordering rule: labA already has it, so it keeps its second place there,
    // while labB receives it as new, after Brand and OnlyOld.
    QCOMPARE(names(labB), (QStringList{"Trel", "Brand", "OnlyOld", "Empty"}));

    // The user's own profile of a name stays as it is; only profiles of the new
    // version come in, each name once, none with unusable numbers or no name.
    QCOMPARE(profileNames(labA, "Trel"), (QStringList{"Stone_0.1", "New Stone", "Abs Logo"}));
    // The exposure tells the two profiles called Stone_0.1 apart: 1111 is the user's own, 9999 the
    // downloaded one.
    QCOMPARE(profileOf(labA, "Trel", "Stone_0.1")
                 .firstChildElement(QStringLiteral("Slice"))
                 .attribute(QStringLiteral("exposure")),
             QStringLiteral("1111"));
    // A printer that lacks the name takes the downloaded one.
    QCOMPARE(profileNames(labB, "Trel"), (QStringList{"Stone_0.1", "New Stone", "Abs Logo"}));
    QCOMPARE(profileOf(labB, "Trel", "Stone_0.1")
                 .firstChildElement(QStringLiteral("Slice"))
                 .attribute(QStringLiteral("exposure")),
             QStringLiteral("9999"));

    // Read without merging, this manufacturer's list is Stone_0.1, New Stone, Old Stone, New
    // Stone, Abs Logo, as serverProfiles() shows. The merge leaves out Old Stone and keeps a
    // single New Stone.
    const QDomElement newStone = profileOf(labA, "Trel", "New Stone");
    QCOMPARE(newStone.attribute(QStringLiteral("version")), QStringLiteral("10"));
    QCOMPARE(newStone.attribute(QStringLiteral("logoPath")), QStringLiteral("Stone.png"));
    // "visiable" is the spelling used in the file. Looking up another spelling would return an
    // empty string and fail the comparison.
    QCOMPARE(newStone.attribute(QStringLiteral("visiable")), QStringLiteral("1"));
    QCOMPARE(newStone.attribute(QStringLiteral("Material")), QStringLiteral("Stone"));
    // The values of its Slice, though its Supports comes first in the file.
    QCOMPARE(newStone.firstChildElement().tagName(), QStringLiteral("Slice"));
    QCOMPARE(newStone.firstChildElement().attribute(QStringLiteral("exposure")),
             QStringLiteral("2000"));
    QCOMPARE(newStone.firstChildElement(QStringLiteral("Supports")).attribute("base_type"),
             QStringLiteral("Linear"));
    // A profile merged into an existing printer is expected without a Resin element, in contrast
    // to the printer taken whole further down, whose profile keeps its Resin.
    QVERIFY(newStone.firstChildElement(QStringLiteral("Resin")).isNull());
    QCOMPARE(profileOf(labA, "Trel", "Abs Logo").attribute(QStringLiteral("logoPath")),
             QStringLiteral("abs.png"));
    QCOMPARE(profileOf(labA, "Trel", "Abs Logo").attribute(QStringLiteral("visiable")),
             QStringLiteral("0"));

    const QDomElement brand = makerOf(labA, "Brand");
    // A manufacturer that is new to the printer arrives with its ModelType, not just with a name
    // and profiles.
    QCOMPARE(brand.attribute(QStringLiteral("ModelType")), QStringLiteral("Splint"));
    QCOMPARE(profileNames(labA, "Brand"), QStringList{"Brand Splint"});
    QCOMPARE(profileOf(labA, "Brand", "Brand Splint").attribute(QStringLiteral("logoPath")),
             QStringLiteral("brand.png"));
    // No profile of the version: an empty list.
    QCOMPARE(profileNames(labA, "OnlyOld"), QStringList());
    // Comparing names looks only at the children of the list, so the presence of the list element
    // is checked separately.
    QVERIFY(!makerOf(labA, "OnlyOld").firstChildElement(QStringLiteral("Profiles")).isNull());
    // A manufacturer without a list gets one.
    QCOMPARE(profileNames(labA, "Empty"), QStringList{"Empty One"});

    // A type without printers takes the downloaded printer whole, every version,
    // with its logos cut to file names and its unusable profiles left out.
    const QDomElement kovaD = printerOf(QStringLiteral("KOVA D"), 0);
    QCOMPARE(kovaD.attribute(QStringLiteral("sn")), QStringLiteral("server-kovad"));
    QCOMPARE(profileNames(kovaD, "Trel"), QStringList{"D Old"});
    QCOMPARE(profileOf(kovaD, "Trel", "D Old").attribute(QStringLiteral("logoPath")),
             QStringLiteral("x.png"));
    QVERIFY(!profileOf(kovaD, "Trel", "D Old").firstChildElement(QStringLiteral("Resin")).isNull());

    // Types without a downloaded Device, or only in the downloaded file.
    QCOMPARE(names(printerOf(QStringLiteral("CREST 2 PLUS"), 0)), QStringList());
    // A fourth Device here would mean that a type known only to the downloaded file had been added
    // to the user file.
    QCOMPARE(childCount(liveRoot(), QStringLiteral("Device")), 3);

    // What the store reads back is finite everywhere.
    m_store->ReadUserPrinters();
    // The getters answer from memory, so ReadUserPrinters() has to run first to load the merged
    // file. isfinite() rejects NaN as well as both infinities.
    for (const QString &type : m_store->getUserPrinterTypeList()) {
        for (const TrelPrinterProperty &printer :
             m_store->getPrinterListPropertyFromUserMemory(type)) {
            for (const Profile &profile : printer.profiles) {
                QVERIFY(std::isfinite(profile.slice.thickness));
                QVERIFY(std::isfinite(profile.slice.offset_x));
                QVERIFY(std::isfinite(profile.supports._Spacing));
            }
        }
    }
}

void tst_DownloadMerge::sameFileAgainChangesNothing()
{
    QVERIFY(m_store->ReadServerPrinters());
    // The state is taken after the first merge, which rewrites the file. That first merge must
    // succeed, or the second call would find the file unchanged for the wrong reason.
    const FileState merged = FileState::of(userFile());
    QVERIFY(!m_store->ReadServerPrinters());
    QVERIFY(FileState::of(userFile()) == merged);
}

void tst_DownloadMerge::versionsCompareAsNumbers_data()
{
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("newer");

    QTest::newRow("10 after 9") << "10"
                                << "9" << true;
    QTest::newRow("9 before 10") << "9"
                                 << "10" << false;
    QTest::newRow("same") << "10"
                          << "10" << false;
    // "010" and "10" are the same number, so neither is newer, although the texts differ.
    QTest::newRow("leading zero") << "010"
                                  << "10" << false;
    // The first parts are equal, so 10 against 9 decides. Plain text order would put "2.10" before
    // "2.9".
    QTest::newRow("parts") << "2.10"
                           << "2.9" << true;
    QTest::newRow("missing part is 0") << "1.0"
                                       << "1" << false;
    QTest::newRow("more parts") << "1.0.1"
                                << "1" << true;
    // Both values are longer than a 64-bit integer can hold, and text order would give the wrong
    // answer because "9" sorts after "1". The row passes only if digits of any length compare by
    // value.
    QTest::newRow("beyond 64 bits") << "100000000000000000000000"
                                    << "99999999999999999999999" << true;
    // A null current version stands for a user file that has never been merged; a candidate with a
    // version then counts as newer.
    QTest::newRow("first merge") << "1" << QString() << true;
    QTest::newRow("no candidate") << QString() << QString() << false;
    QTest::newRow("no candidate, current set") << QString() << "1" << false;
    QTest::newRow("text falls back to text order") << "b"
                                                   << "a" << true;
    // "10a" is not a number, so the whole strings are compared: after the shared "1." the "1"
    // sorts before the "9", and the candidate is older.
    QTest::newRow("mixed falls back to text order") << "1.10a"
                                                    << "1.9a" << false;
    // The part between the two dots is empty and so not a number. As text, the final "2" sorts
    // after "1".
    QTest::newRow("empty part is text") << "1..2"
                                        << "1..1" << true;
}

void tst_DownloadMerge::versionsCompareAsNumbers()
{
    QFETCH(QString, candidate);
    QFETCH(QString, current);
    QFETCH(bool, newer);
    QCOMPARE(TrelPrinterPropertyManager::isNewerPrinterFileVersion(candidate, current), newer);
}

void tst_DownloadMerge::versionGate_data()
{
    // Both version columns are passed to withVersion(), so a null string means a file without the
    // attribute.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("merges");

    QTest::newRow("9 then 10") << "9"
                               << "10" << true;
    QTest::newRow("10 then 9") << "10"
                               << "9" << false;
    QTest::newRow("no user version") << QString() << "1" << true;
    QTest::newRow("no server version") << QString() << QString() << false;
    QTest::newRow("empty server version") << "1"
                                          << "" << false;
}

void tst_DownloadMerge::versionGate()
{
    QFETCH(QString, user);
    QFETCH(QString, server);
    QFETCH(bool, merges);
    // Replaces the file that init() installed, so the version under test is the one on disk when
    // ReadServerPrinters() runs.
    writeFile(userFile(), withVersion(fixture(QStringLiteral("server_user.xml")), user));
    // Only profiles of the set's own version are merged. Changing the root alone would leave the
    // profiles at 10 and the set without profiles to bring in.
    QByteArray downloaded = fixture(QStringLiteral("server_download.xml"));
    // The profiles carry the set's version.
    downloaded.replace("version=\"10\"", QByteArray("version=\"" + server.toLatin1() + "\""));
    // withVersion() has the last word on the root. For a null server version the text replacement
    // could only blank the attribute, while this call removes it.
    installDownloaded(withVersion(downloaded, server));
    const FileState before = FileState::of(userFile());

    // ok() is also false when the downloaded version is simply not newer, so on its own it does
    // not tell a failure from having nothing to do.
    QCOMPARE(m_store->ReadServerPrinters().ok(), merges);
    if (merges) {
        QCOMPARE(liveRoot().attribute(QStringLiteral("version")), server);
        QVERIFY(names(printerOf(QStringLiteral("KOVA"), 0)).contains(QStringLiteral("Brand")));
    } else {
        QVERIFY(FileState::of(userFile()) == before);
    }
}

void tst_DownloadMerge::badDownloadedFileWritesNothing_data()
{
    QTest::addColumn<QByteArray>("downloaded");
    const QByteArray good = fixture(QStringLiteral("server_download.xml"));

    // A null array is the sign for "no file at all": the test deletes the downloaded file for it
    // instead of writing one.
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("truncated") << good.left(good.size() / 2);
    // Version 99 would pass the version comparison, so the wrong root element is what has to stop
    // this file.
    QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?><Printer version=\"99\">"
                                              "<Company name=\"X\"/></Printer>");
    QTest::newRow("html") << QByteArray("<!DOCTYPE html><html version=\"99\"></html>");
    QTest::newRow("empty") << QByteArray("");
}

void tst_DownloadMerge::badDownloadedFileWritesNothing()
{
    QFETCH(QByteArray, downloaded);
    if (downloaded.isNull())
        QFile::remove(downloadedFile());
    else
        installDownloaded(downloaded);
    const FileState before = FileState::of(userFile());
    QVERIFY(!m_store->ReadServerPrinters());
    QVERIFY(FileState::of(userFile()) == before);
}

void tst_DownloadMerge::unreadableUserFileWritesNothing()
{
    const QByteArray truncated = fixture(QStringLiteral("server_user.xml")).left(200);
    // The first 200 bytes leave the XML unfinished, while the downloaded file from init() is still
    // good. The refusal must therefore come from the user file.
    writeFile(userFile(), truncated);
    const TrelOutcome merged = m_store->ReadServerPrinters();
    QVERIFY(!merged);
    QCOMPARE(readAll(userFile()), truncated);
    QVERIFY(merged.message.contains(QStringLiteral("PrinterConfig_v2.xml")));

    // A missing user file is refused too: the merge must not create one from the download.
    QFile::remove(userFile());
    QVERIFY(!m_store->ReadServerPrinters());
    QVERIFY(!QFile::exists(userFile()));
}

void tst_DownloadMerge::serverProfiles()
{
    m_store->ReadServerProfiles(QStringLiteral("KOVA"), QStringLiteral("sn-a"),
                                QStringLiteral("Trel"));
    const TrelPrinterProperty found = m_store->getPrinterPropertyFromServerMemory(
        QStringLiteral("KOVA"), QString(), QStringLiteral("Trel"));
    // The caller asked with "sn-a", yet the entry carries the serial number of the downloaded
    // printer, so the requested number does not have to match one in the file.
    QCOMPARE(found.sn, QStringLiteral("server-kova"));
    QStringList found_names;
    for (const Profile &profile : found.profiles) {
        found_names << profile.name;
        // Both separators are checked, since a path written with backslashes would pass a test for
        // "/" alone.
        QVERIFY(!profile.logoPath.contains(QLatin1Char('/')));
        QVERIFY(!profile.logoPath.contains(QLatin1Char('\\')));
    }
    // Reading keeps what merging filters out: the profile of another version and the repeated name
    // are both still in the list, in file order.
    QCOMPARE(found_names,
             (QStringList{"Stone_0.1", "New Stone", "Old Stone", "New Stone", "Abs Logo"}));
    QCOMPARE(found.profiles.at(1).logoPath, QStringLiteral("Stone.png"));
    QCOMPARE(found.companies.size(), 4); // "Gone" is deleted

    // One entry per printer, also without the manufacturer; the later first.
    const TrelPrinterPropertyManager::PrinterMap map
        = m_store
              ->parsePrinterServerConfig(downloadedFile(), QStringLiteral("KOVA"), QString(),
                                         QStringLiteral("Brand"))
              .value;
    // Two entries share the key KOVA. Index 0 is the later printer, server-kova-2, which has no
    // "Brand" and still gets an entry with empty lists instead of being skipped.
    QCOMPARE(map.size(), 2);
    QCOMPARE(map.values(QStringLiteral("KOVA")).at(0).sn, QStringLiteral("server-kova-2"));
    QVERIFY(map.values(QStringLiteral("KOVA")).at(0).profiles.isEmpty());
    QVERIFY(map.values(QStringLiteral("KOVA")).at(0).companies.isEmpty());
    QCOMPARE(map.values(QStringLiteral("KOVA")).at(1).profiles.size(), 2);

    // A type the downloaded file does not contain gives an empty map, not an entry with blank
    // fields.
    QVERIFY(m_store
                ->parsePrinterServerConfig(downloadedFile(), QStringLiteral("CREST 2 PLUS"),
                                           QString(), QStringLiteral("Trel"))
                .value.isEmpty());

    // The file holds a KOVA device, but below a Printer root, so it is refused as a whole for its
    // root element.
    installDownloaded(
        "<?xml version=\"1.0\"?><Printer><Device type=\"KOVA\"><Printer/></Device></Printer>");
    const TrelResult<TrelPrinterPropertyManager::PrinterMap> refused
        = m_store->parsePrinterServerConfig(downloadedFile(), QStringLiteral("KOVA"), QString(),
                                            QStringLiteral("Trel"));
    QVERIFY(refused.value.isEmpty());
    QVERIFY(refused.message.contains(QStringLiteral("root element")));
    // Memory still holds server-kova from the first call of this test. Reading a refused file has
    // to drop that entry, otherwise the old serial number would come back below.
    m_store->ReadServerProfiles(QStringLiteral("KOVA"), QString(), QStringLiteral("Trel"));
    QCOMPARE(m_store
                 ->getPrinterPropertyFromServerMemory(QStringLiteral("KOVA"), QString(),
                                                      QStringLiteral("Trel"))
                 .sn,
             QString());
}

TREL_TEST_GUILESS_MAIN(tst_DownloadMerge)
#include "tst_downloadmerge.moc"
