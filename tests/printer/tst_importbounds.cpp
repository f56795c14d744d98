// How much an exchange import may bring: files beyond the bounds are refused
// before anything is read into a tree, and no import leaves a user printer file
// larger than a start can read quickly.

#include "printer/TrelImportBounds.h"
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelProfileExchange.h"

#include "TrelProfileTestFiles.h"
#include "TrelTestMain.h"

#include <QDomDocument>
#include <QTemporaryDir>

using namespace ProfileTest;

namespace {

const QString BoundsKova = QStringLiteral("KOVA");
const QString BoundsSn = QStringLiteral("sn-b"); // a printer without manufacturers

// count profiles of a name and a thickness under one manufacturer, or under the
// root "Profiles" of a profile file.
QByteArray boundsFile(int count, bool manufacturer, const QByteArray &maker = "Bulk",
                      const QByteArray &material = QByteArray())
{
    QByteArray xml = manufacturer ? "<Printer><Company name=\"" + maker
                                        + "\" ModelType=\"Scan to Model\"><Profiles>"
                                  : QByteArray("<Profiles>");
    xml.reserve(count * 64 + material.size() + 200);
    for (int i = 0; i < count; ++i) {
        xml += "<Profile name=\"R";
        xml += QByteArray::number(i);
        xml += "\" Material=\"" + material + "\"><Slice thickness=\"0.1\"/></Profile>";
    }
    return xml + (manufacturer ? "</Profiles></Company></Printer>" : "</Profiles>");
}

int storedProfiles()
{
    QDomDocument doc;
    if (!TrelPrinterFile::readDocument(userFile(), doc))
        return -1;
    return TrelImportBounds::profileCount(doc);
}

} // namespace

class tst_ImportBounds : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void fileBeyondTheBoundsIsRefusedAtOnce_data();
    void fileBeyondTheBoundsIsRefusedAtOnce();
    void largestFileImportsAndTheNextStartReadsIt();
    void userFileBoundsRefuseTheNextImport_data();
    void userFileBoundsRefuseTheNextImport();

private:
    std::unique_ptr<TrelPrinterPropertyManager> m_store;
    QTemporaryDir m_dir;
};

void tst_ImportBounds::init()
{
    installUserFile(m_store);
}

void tst_ImportBounds::fileBeyondTheBoundsIsRefusedAtOnce_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("manufacturer");
    QTest::addColumn<QString>("says");

    // 5 MB and 25 MB: refused for their size, unread.
    QTest::newRow("200,000 bare profiles") << 200000 << true << "may be at most 3.0 MB";
    QTest::newRow("1,000,000 bare profiles") << 1000000 << true << "may be at most 3.0 MB";
    // Small, but more profiles than a file may hold.
    QTest::newRow("one profile past the manufacturer bound")
        << TrelImportBounds::MaximumManufacturerProfiles + 1 << true << "more than 5000 profiles";
    QTest::newRow("one profile past the profile-file bound")
        << TrelImportBounds::MaximumProfileFileProfiles + 1 << false << "may hold at most 200";
}

void tst_ImportBounds::fileBeyondTheBoundsIsRefusedAtOnce()
{
    QFETCH(int, count);
    QFETCH(bool, manufacturer);
    QFETCH(QString, says);
    const QString path
        = m_dir.filePath(manufacturer ? QStringLiteral("big.mcfg") : QStringLiteral("big.tcfg"));
    writeFile(path, boundsFile(count, manufacturer));
    const FileState before = FileState::of(userFile());

    // Both roads a file takes: the manufacturer editor's and the profile import,
    // which hands a manufacturer file on.
    const TrelImportResult merged = m_store->importCompany(
        path, BoundsKova, BoundsSn, QString(), QString(), TrelExchangeFiles::ModeDefault);
    QList<Profile> read;
    const TrelImportResult imported = m_store->importProfile(
        path, read, BoundsKova, BoundsSn, QStringLiteral("Bulk"), QString(), QString());
    for (const TrelImportResult *result : {&merged, &imported}) {
        QCOMPARE(result->kind, TrelImportResult::Failed);
        QVERIFY2(result->message.contains(QStringLiteral("big.")), qPrintable(result->message));
        // A profile file given to the manufacturer import fails for its root.
        if (manufacturer || result == &imported)
            QVERIFY2(result->message.contains(says), qPrintable(result->message));
    }
    QVERIFY(read.isEmpty());
    QVERIFY(FileState::of(userFile()) == before);
}

void tst_ImportBounds::largestFileImportsAndTheNextStartReadsIt()
{
    const int largest = TrelImportBounds::MaximumManufacturerProfiles;
    const QString path = m_dir.filePath(QStringLiteral("largest.mcfg"));
    writeFile(path, boundsFile(largest, true));
    const int before = storedProfiles();

    const TrelImportResult merged = m_store->importCompany(
        path, BoundsKova, BoundsSn, QString(), QString(), TrelExchangeFiles::ModeDefault);
    QCOMPARE(merged.kind, TrelImportResult::Merged);
    QCOMPARE(merged.skipped, 0);
    QCOMPARE(storedProfiles(), before + largest);

    // The next start reads every one of them.
    TrelPrinterPropertyManager next;
    next.ReadUserProfiles(BoundsKova, BoundsSn, QStringLiteral("Scan to Model"),
                          QStringLiteral("Bulk"));
    const TrelPrinterProperty printer = next.getPrinterPropertyFromUserMemoryNew(
        BoundsKova, BoundsSn, QStringLiteral("Scan to Model"), QStringLiteral("Bulk"));
    QCOMPARE(printer.profiles.size(), largest);
    QCOMPARE(printer.profiles.last().name, QStringLiteral("R%1").arg(largest - 1));
}

void tst_ImportBounds::userFileBoundsRefuseTheNextImport_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("materialBytes");
    QTest::addColumn<QString>("says");
    QTest::addColumn<bool>("profileFileToo");

    // Two of the largest files pass the profiles a user file may hold.
    QTest::newRow("profiles") << TrelImportBounds::MaximumManufacturerProfiles << 0
                              << "more than the 8000 it may hold" << false;
    // Two files of one profile with a text of nearly 3 MB pass its size; so
    // does a profile file of such a profile.
    QTest::newRow("size") << 1 << int(TrelImportBounds::MaximumFileBytes - 300)
                          << "the 6.0 MB it may be" << true;
}

void tst_ImportBounds::userFileBoundsRefuseTheNextImport()
{
    QFETCH(int, count);
    QFETCH(int, materialBytes);
    QFETCH(QString, says);
    QFETCH(bool, profileFileToo);
    const QByteArray material(materialBytes, 'm');
    const QString first = m_dir.filePath(QStringLiteral("first.mcfg"));
    const QString second = m_dir.filePath(QStringLiteral("second.mcfg"));
    writeFile(first, boundsFile(count, true, "First", material));
    writeFile(second, boundsFile(count, true, "Second", material));

    QCOMPARE(m_store
                 ->importCompany(first, BoundsKova, BoundsSn, QString(), QString(),
                                 TrelExchangeFiles::ModeDefault)
                 .kind,
             TrelImportResult::Merged);
    const FileState before = FileState::of(userFile());
    const TrelImportResult refused = m_store->importCompany(
        second, BoundsKova, BoundsSn, QString(), QString(), TrelExchangeFiles::ModeDefault);
    QCOMPARE(refused.kind, TrelImportResult::Failed);
    QVERIFY2(refused.message.contains(says), qPrintable(refused.message));
    QVERIFY2(refused.message.contains(QStringLiteral("second.mcfg")), qPrintable(refused.message));
    QVERIFY(FileState::of(userFile()) == before);

    if (!profileFileToo)
        return;
    const QString profiles = m_dir.filePath(QStringLiteral("more.tcfg"));
    writeFile(profiles, boundsFile(1, false, QByteArray(), material));
    QList<Profile> read;
    const TrelImportResult again = m_store->importProfile(
        profiles, read, BoundsKova, BoundsSn, QStringLiteral("First"), QString(), QString());
    QCOMPARE(again.kind, TrelImportResult::Failed);
    QVERIFY2(again.message.contains(says), qPrintable(again.message));
    QVERIFY(read.isEmpty());
    QVERIFY(FileState::of(userFile()) == before);
}

TREL_TEST_GUILESS_MAIN(tst_ImportBounds)
#include "tst_importbounds.moc"
