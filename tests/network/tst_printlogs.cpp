// The print-log store on a real SQLite file: where it lies, the store rule, hand-out
// and deletion, and a database that cannot be opened.

#include "network/TrelLogDataStore.h"

#include "TrelSignalWait.h"
#include "TrelTestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A log with every field filled, where only the id and the status vary. 12.5 and 1.25 are exact in
// binary, so the tests can compare them for equality after a round trip through the database or
// through text.
PrintLogInfos printLog(const QString &id, qint8 status)
{
    PrintLogInfos info;
    info.taskId = id;
    info.taskName = QStringLiteral("crown");
    info.sn = QStringLiteral("SN42");
    info.size = QStringLiteral("10x10x5");
    info.startTime = QStringLiteral("2026-01-01 10:00");
    info.time = 300;
    info.resinType = QStringLiteral("model");
    info.slice = 100;
    info.realSlice = 90;
    info.volumn = 12.5;
    info.consumption = 1.25;
    info.status = status;
    return info;
}

} // namespace

// Each test opens its stores under a connection name of its own. Qt keeps these names for the
// whole process, and adding a name a second time replaces the earlier connection.
class tst_printlogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fileInPerUserDataFolder();
    void emptyTableHandsOutNothing();
    void storeRule_data();
    void storeRule();
    void quotedIdRoundTrip();
    void handOutTwiceDeleteOnce();
    void managerOnWorkerThread();
    void unwritableFolderShows();
    void unusableFileSetAside_data();
    void unusableFileSetAside();
    void lockedFileFailsFast();

private:
    // Owns the folder and deletes it with its contents when reset, so m_path is of use only while
    // this is set.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

// Qt Test runs this before every test function and every data row, so the second row of storeRule
// does not see the log stored by the first.
void tst_printlogs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Only the path is made up here. The store meets a missing file unless the test writes one
    // first.
    m_path = m_dir->filePath(QStringLiteral("PrintLogs.db"));
}

// Runs after the test function has returned and its local stores are gone. That order matters on
// Windows, where a file that is still open cannot be deleted.
void tst_printlogs::cleanup()
{
    m_dir.reset();
}

void tst_printlogs::fileInPerUserDataFolder()
{
    // Comes first so that a missing driver plugin is reported as such and not as a store that
    // fails to open.
    QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")));
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                             + QStringLiteral("/PrintLogs.db");
    QCOMPARE(TrelLogDB::defaultPath(), expected);
    QVERIFY(expected.startsWith(QDir::homePath()));
    {
        // No path is given, so the default applies. The block closes the store before the file
        // system is looked at.
        TrelLogDB db(QStringLiteral("printlogs-default"));
        QVERIFY(db.isOpen());
    }
    QVERIFY(QFileInfo::exists(expected));
    // A bare file name would have landed in the working directory; this catches that case.
    QVERIFY(!QFileInfo::exists(QDir::current().filePath(QStringLiteral("PrintLogs.db"))));
}

void tst_printlogs::emptyTableHandsOutNothing()
{
    TrelLogDB db(QStringLiteral("printlogs-empty"), m_path);
    QSignalSpy out(&db, &TrelLogDB::postUploadingPrintInfoData);
    db.needUploadingPrintInfo();
    QCOMPARE(out.size(), 1);
    // The whole object is compared: an empty table still gets one answer, and it carries "exist"
    // and no other key.
    QCOMPARE(out.first().first().toJsonObject(), QJsonObject({{QStringLiteral("exist"), 0}}));
    QVERIFY(db.pendingDeletions().isEmpty());
}

void tst_printlogs::storeRule_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("changes");
    QTest::newRow("status 0 updates") << 0 << true;
    QTest::newRow("status 1 keeps") << 1 << false;
}

// Stores the same id twice and checks which fields the second log may change. With status 0 the
// start time, time (300 to 600), realSlice (90 to 6), consumption (1.25 to 2.5) and status take
// the new values; with status 1 the row stays as it was.
void tst_printlogs::storeRule()
{
    QFETCH(int, status);
    QFETCH(bool, changes);
    TrelLogDB db(QStringLiteral("printlogs-rule"), m_path);
    // The stored log has status 1 in both rows, so it is the incoming status that decides, and an
    // accepted update shows as a change from 1 to 0.
    const PrintLogInfos first = printLog(QStringLiteral("job-1"), 1);
    db.needInsertPrintInfoToDb(first);
    PrintLogInfos second = printLog(QStringLiteral("job-1"), qint8(status));
    // Every field but the id differs from the first log, so a value that is wrongly kept or
    // wrongly overwritten cannot go unnoticed.
    second.taskName = QStringLiteral("bridge");
    second.sn = QStringLiteral("SN99");
    second.size = QStringLiteral("1x1x1");
    second.startTime = QStringLiteral("2026-02-02 12:00");
    second.time = 600;
    second.resinType = QStringLiteral("castable");
    second.slice = 7;
    second.realSlice = 6;
    second.volumn = 3.0;
    second.consumption = 2.5;
    db.needInsertPrintInfoToDb(second);

    PrintLogInfos stored;
    QVERIFY(db.searchPrintLogDataByLogId(QStringLiteral("job-1"), stored));
    const PrintLogInfos &updated = changes ? second : first;
    QCOMPARE(stored.startTime, updated.startTime);
    QCOMPARE(stored.time, updated.time);
    QCOMPARE(stored.realSlice, updated.realSlice);
    QCOMPARE(stored.consumption, updated.consumption);
    QCOMPARE(stored.status, updated.status);
    // These describe the job itself and keep their first values whichever status arrives.
    QCOMPARE(stored.taskName, first.taskName);
    QCOMPARE(stored.sn, first.sn);
    QCOMPARE(stored.size, first.size);
    QCOMPARE(stored.resinType, first.resinType);
    QCOMPARE(stored.slice, first.slice);
    QCOMPARE(stored.volumn, first.volumn);
}

// The id would end a quoted SQL string early if it were pasted into the statement. Insert, search,
// update and delete each have to treat it as plain data, so all four are run with it.
void tst_printlogs::quotedIdRoundTrip()
{
    TrelLogDB db(QStringLiteral("printlogs-quote"), m_path);
    const QString id = QStringLiteral("it's'; DROP TABLE PrintLogInfos; --");
    db.needInsertPrintInfoToDb(printLog(id, 0));
    PrintLogInfos stored;
    QVERIFY(db.searchPrintLogDataByLogId(id, stored));
    QCOMPARE(stored.taskId, id);
    PrintLogInfos changed = printLog(id, 0);
    changed.time = 999;
    QVERIFY(db.updatePrintLogData(changed));
    QVERIFY(db.searchPrintLogDataByLogId(id, stored));
    QCOMPARE(stored.time, 999);
    QVERIFY(db.deletePrintLogDataByLogId(id));
    QVERIFY(!db.searchPrintLogDataByLogId(id, stored));
}

// Handing a log out does not remove it: it is only noted for deletion, and needDeletePrintLog()
// does the removal later. A log can thus be handed out again until then.
void tst_printlogs::handOutTwiceDeleteOnce()
{
    TrelLogDB db(QStringLiteral("printlogs-handout"), m_path);
    db.needInsertPrintInfoToDb(printLog(QStringLiteral("job-7"), 0));
    QSignalSpy out(&db, &TrelLogDB::postUploadingPrintInfoData);
    db.needUploadingPrintInfo();
    db.needUploadingPrintInfo();
    QCOMPARE(out.size(), 2);
    const QJsonObject object = out.first().first().toJsonObject();
    // Nothing was deleted between the two requests, so both answers must be the same object.
    QCOMPARE(out.at(1).first().toJsonObject(), object);
    QCOMPARE(object.value(QStringLiteral("exist")).toInt(), 1);
    QCOMPARE(object.value(QStringLiteral("taskId")).toString(), QStringLiteral("job-7"));
    QCOMPARE(object.value(QStringLiteral("taskName")).toString(), QStringLiteral("crown"));
    QCOMPARE(object.value(QStringLiteral("printerSn")).toString(), QStringLiteral("SN42"));
    QCOMPARE(object.value(QStringLiteral("modelSize")).toString(), QStringLiteral("10x10x5"));
    // Counts and amounts travel as text, so 300 becomes "300". toString() gives an empty string
    // for a JSON number, so these checks also fix the type, whereas "exist", "clientType" and
    // "status" are read as numbers.
    QCOMPARE(object.value(QStringLiteral("elapsedTime")).toString(), QStringLiteral("300"));
    QCOMPARE(object.value(QStringLiteral("slice")).toString(), QStringLiteral("100"));
    QCOMPARE(object.value(QStringLiteral("realSlice")).toString(), QStringLiteral("90"));
    QCOMPARE(object.value(QStringLiteral("volumn")).toString(), QStringLiteral("12.5"));
    QCOMPARE(object.value(QStringLiteral("consumption")).toString(), QStringLiteral("1.25"));
    QCOMPARE(object.value(QStringLiteral("clientType")).toInt(), 0);
    QCOMPARE(object.value(QStringLiteral("status")).toInt(), 0);
    // One entry per hand-out, with repeats kept. The single delete call below must cope with the
    // second entry, whose row is already gone, and still empty the list.
    QCOMPARE(db.pendingDeletions(),
             QStringList({QStringLiteral("job-7"), QStringLiteral("job-7")}));
    db.needDeletePrintLog();
    QVERIFY(db.pendingDeletions().isEmpty());
    PrintLogInfos stored;
    QVERIFY(!db.searchPrintLogDataByLogId(QStringLiteral("job-7"), stored));
}

// Drives the store through the manager's signals alone. The answers come back through the event
// loop, hence the waits where the direct tests read the spy at once.
void tst_printlogs::managerOnWorkerThread()
{
    TrelLogDataStoreManager manager(QStringLiteral("printlogs-manager"), m_path);
    QVERIFY(manager.isOpen());
    QSignalSpy out(&manager, &TrelLogDataStoreManager::postUploadingPrintInfoData);
    // The requests must be carried out in the order they are emitted; an upload request that
    // overtook the insert would find an empty table.
    emit manager.needInsertPrintInfoToDb(printLog(QStringLiteral("job-9"), 0));
    emit manager.needUploadingPrintInfo();
    QVERIFY(TrelTest::caught(out, 5000));
    QCOMPARE(out.first().first().toJsonObject().value(QStringLiteral("taskId")).toString(),
             QStringLiteral("job-9"));
    emit manager.needDeletePrintLog();
    emit manager.needUploadingPrintInfo();
    // The spy still holds the first answer, so the wait is for a total of two.
    QVERIFY(TrelTest::caught(out, 5000, 2));
    // "exist" is 0 only if the deletion ran before the second upload request.
    QCOMPARE(out.at(1).first().toJsonObject().value(QStringLiteral("exist")).toInt(), 0);
    QVERIFY(manager.updateDBSize());
}

// The store is pointed at "blocked/PrintLogs.db" where "blocked" is a plain file. No such path can
// be created, even by an administrator, for whom a read-only folder might not be an obstacle.
void tst_printlogs::unwritableFolderShows()
{
    const QString blocked = m_dir->filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly)); // a file where the folder should be
    file.close();
    // The expected warnings are announced before the store is built, since the constructor already
    // logs the first one. Qt Test also fails the test if an announced message never comes.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("print logs: cannot open .*")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("print logs: insert .*")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("print logs: search .*")));
    TrelLogDB db(QStringLiteral("printlogs-blocked"), blocked + QStringLiteral("/PrintLogs.db"));
    QVERIFY(!db.isOpen());
    PrintLogInfos info = printLog(QStringLiteral("job-x"), 0);
    PrintLogInfos stored;
    // A store that failed to open stays usable as an object: its calls return false and log a
    // warning.
    QVERIFY(!db.searchPrintLogDataByLogId(info.taskId, stored));
    QVERIFY(!db.insertPrintLogData(info));
}

void tst_printlogs::unusableFileSetAside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a database") << "text"
                                    << "not a database";
    // 4096 zero bytes lack the SQLite header. An empty file would not do for this row, since
    // SQLite accepts one as a new database.
    QTest::newRow("zeros") << "zeros"
                           << "not a database";
    // SQLite opens this file without complaint, so only a look at the table's columns tells that
    // it is not ours.
    QTest::newRow("foreign print-log table") << "foreign"
                                             << "other columns";
}

// Puts an unusable file in the store's place, then expects the store to move it to a copy, say why
// and start afresh under the old name.
void tst_printlogs::unusableFileSetAside()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QByteArray original;
    if (kind == QLatin1String("foreign")) {
        // Another program's database that happens to use the table's name.
        {
            // The inner block ends the life of the query and the connection object before
            // removeDatabase(), which warns about a connection still in use otherwise.
            QSqlDatabase other
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
            other.setDatabaseName(m_path);
            QVERIFY(other.open());
            QSqlQuery query(other);
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE PrintLogInfos (A TEXT, B TEXT)")));
            QVERIFY(query.exec(QStringLiteral("INSERT INTO PrintLogInfos VALUES ('x', 'y')")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    } else {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The text row comes to 200 times 25, or 5000 bytes, so it is not rejected merely for
        // being short.
        file.write(kind == QLatin1String("zeros")
                       ? QByteArray(4096, '\0')
                       : QByteArray("these are not print logs\n").repeated(200));
    }
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Read back from disk because the bytes of the foreign database are written by SQLite and
        // not known beforehand. This has to happen before the store touches the file.
        original = file.readAll();
    }
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("The print-log database .* set aside")));
    TrelLogDB db(QStringLiteral("printlogs-aside"), m_path);
    QVERIFY(db.isOpen());
    QVERIFY2(db.notice().contains(reason), qPrintable(db.notice()));
    QVERIFY(db.notice().contains(QStringLiteral("PrintLogs-Copy.db")));
    // Setting a file aside is reported through notice(); lastError() stays empty because the store
    // works afterwards.
    QVERIFY(db.lastError().isEmpty());
    QCOMPARE(QFileInfo(db.setAsidePath()).fileName(), QStringLiteral("PrintLogs-Copy.db"));
    QFile kept(db.setAsidePath());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The old file must survive byte for byte, as it may belong to somebody else.
    QCOMPARE(kept.readAll(), original);

    // The fresh database keeps the logs that come after.
    PrintLogInfos stored;
    db.needInsertPrintInfoToDb(printLog(QStringLiteral("job-a"), 0));
    QVERIFY(db.searchPrintLogDataByLogId(QStringLiteral("job-a"), stored));
    QCOMPARE(stored.volumn, 12.5);
}

void tst_printlogs::lockedFileFailsFast()
{
    {
        // Creates the table and one log, then closes the file, so that the lock below falls on a
        // valid database.
        TrelLogDB first(QStringLiteral("printlogs-made"), m_path);
        first.needInsertPrintInfoToDb(printLog(QStringLiteral("job-1"), 0));
    }
    // Another program holds the file for writing.
    QSqlDatabase holder
        = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
    holder.setDatabaseName(m_path);
    QVERIFY(holder.open());
    QSqlQuery hold(holder);
    // An exclusive transaction keeps other connections from writing and, outside WAL mode, from
    // reading too, so the store is already stopped while opening.
    QVERIFY(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));

    // Each call covers a single message, so two warnings about the lock need two calls.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*locked.*")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*locked.*")));
    QElapsedTimer clock;
    // The clock spans the opening, the insert and the closing. Qt's SQLite driver waits 5 s for a
    // lock by default, so the 2 s limit holds only if the store sets a shorter wait.
    clock.start();
    {
        TrelLogDB db(QStringLiteral("printlogs-locked"), m_path);
        QVERIFY2(db.lastError().contains(QStringLiteral("locked by another program")),
                 qPrintable(db.lastError()));
        PrintLogInfos info = printLog(QStringLiteral("job-2"), 0);
        QVERIFY(!db.insertPrintLogData(info));
        // The insert's error replaces the one from opening, and it still names the lock as the
        // cause.
        QVERIFY2(db.lastError().contains(QStringLiteral("insert failed")),
                 qPrintable(db.lastError()));
        QVERIFY(db.lastError().contains(QStringLiteral("locked")));
    }
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    // A file in use is nobody's to set aside.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("PrintLogs-Copy.db"))));

    // The lock is released first; then the query, the connection and its handle go, in that order,
    // before the name can be removed.
    QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
    hold = QSqlQuery();
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    TrelLogDB again(QStringLiteral("printlogs-again"), m_path);
    PrintLogInfos stored;
    // The log written before the lock is still there, so the failed attempts did no harm to the
    // file.
    QVERIFY(again.searchPrintLogDataByLogId(QStringLiteral("job-1"), stored));
}

TREL_TEST_GUILESS_MAIN(tst_printlogs)
#include "tst_printlogs.moc"
