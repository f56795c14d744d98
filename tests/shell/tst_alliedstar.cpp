/*
 * Checks how a scanner case record is read from JSON and what three related helpers return or
 * leave untouched. The table rows are written one after another to the same file in a temporary
 * folder, parsed from there and compared field by field. Bad input of any tested kind, from a
 * wrong value type to an absent file, must yield empty texts and a zero pid instead of an error.
 * The helper test works in the settings folder instead and removes its subfolder first.
 */
#include "TrelTestMain.h"
#include "scene/TrelDirectory.h"
#include "shell/TrelAlliedstar.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The scanner case record: read from small JSON files; the helpers that load nothing.
class tst_Alliedstar : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void missingFile();
    void helpers();

private:
    // Shared by the tests for the life of the object: case.json is rewritten for each row, and
    // absent.json is never created.
    QTemporaryDir m_dir;
};

void tst_Alliedstar::parse_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("caseUid");
    QTest::addColumn<QString>("patientName");
    QTest::addColumn<QString>("parentWindowHandle");
    QTest::addColumn<int>("parentPid");
    QTest::newRow("every key") << QByteArray(
        R"({"caseUid":"c-1","userCode":"u","appCode":"a","toothSystem":"FDI",
                         "language":"de","caseName":"n","parentVersion":"3.1",
                         "patientName":"Jane Roe","parentWindowTitle":"t",
                         "parentWindowClassName":"k","parentWindowHandle":"0x1f",
                         "parentPid":4242})")
                               << "c-1"
                               << "Jane Roe"
                               << "0x1f" << 4242;
    QTest::newRow("missing keys stay empty") << QByteArray(R"({"caseUid":"c-2"})") << "c-2"
                                             << ""
                                             << "" << 0;
    // The text "77" is not converted to a number; only a JSON number sets the pid.
    QTest::newRow("a pid that is not a number is 0")
        << QByteArray(R"({"caseUid":"c-3","parentPid":"77"})") << "c-3"
        << ""
        << "" << 0;
    // The number 12 does not become the text "12", and one key of the wrong type does not spoil
    // the others: the pid 5 is still read.
    QTest::newRow("a number where a text belongs is empty")
        << QByteArray(R"({"caseUid":12,"parentPid":5})") << ""
        << ""
        << "" << 5;
    QTest::newRow("not JSON") << QByteArray("caseUid=c-4") << ""
                              << ""
                              << "" << 0;
    // The object inside the array is valid, but only a top-level object counts, so "c-5" is not
    // picked up.
    QTest::newRow("an array, not an object") << QByteArray(R"([{"caseUid":"c-5"}])") << ""
                                             << ""
                                             << "" << 0;
    QTest::newRow("empty object") << QByteArray("{}") << ""
                                  << ""
                                  << "" << 0;
}

void tst_Alliedstar::parse()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, caseUid);
    QFETCH(QString, patientName);
    QFETCH(QString, parentWindowHandle);
    QFETCH(int, parentPid);
    const QString path = m_dir.filePath(QStringLiteral("case.json"));
    QFile file(path);
    // Rows differ in length, so the previous row's text must be gone before a shorter one is
    // written.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(json);
    // Closing flushes the buffered bytes, so the parser, which opens the file by path, sees all of
    // them.
    file.close();

    const Alliedstar record = parseAlliedstar(path);
    QCOMPARE(record.caseUid, caseUid);
    QCOMPARE(record.patientName, patientName);
    QCOMPARE(record.parentWindowHandle, parentWindowHandle);
    QCOMPARE(record.parentPid, parentPid);
    // The other eight texts are set in this row alone, so they are checked here and need no
    // columns. The QByteArray makes the comparison one of contents, not of pointers.
    if (QByteArray(QTest::currentDataTag()) == "every key") {
        QCOMPARE(record.userCode, QStringLiteral("u"));
        QCOMPARE(record.appCode, QStringLiteral("a"));
        QCOMPARE(record.toothSystem, QStringLiteral("FDI"));
        QCOMPARE(record.language, QStringLiteral("de"));
        QCOMPARE(record.caseName, QStringLiteral("n"));
        QCOMPARE(record.parentVersion, QStringLiteral("3.1"));
        QCOMPARE(record.parentWindowTitle, QStringLiteral("t"));
        QCOMPARE(record.parentWindowClassName, QStringLiteral("k"));
    }
}

void tst_Alliedstar::missingFile()
{
    const Alliedstar record = parseAlliedstar(m_dir.filePath(QStringLiteral("absent.json")));
    QVERIFY(record.caseUid.isEmpty());
    QCOMPARE(record.parentPid, 0);
}

void tst_Alliedstar::helpers()
{
    const QString folder = CROSS_OS_GetDirectoryFromLocationTag(QStringLiteral("SETTING_DIR"))
                           + QStringLiteral("/stl");
    // Removing the folder first means that finding it afterwards proves the call created it.
    QDir(folder).removeRecursively();
    QList<QString> paths{QStringLiteral("/scans/upper.ply"), QStringLiteral("/scans/lower.ply")};
    // The call gets the list itself, so a copy is kept to show that the paths come back unchanged.
    const QList<QString> before = paths;
    QVERIFY(alliedstar3dModelToStl(paths));
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(paths, before);
    QVERIFY(!loadAlliedstarLib());
    // Gives no result to check; the test only needs the call to return.
    loadCorkLib();
}

TREL_TEST_GUILESS_MAIN(tst_Alliedstar)
#include "tst_alliedstar.moc"
