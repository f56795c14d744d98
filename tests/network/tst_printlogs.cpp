// The print-log store on a real SQLite file: where it lies, the store rule, hand-out
// and deletion, and a database that cannot be opened.

#include "network/TrelLogDataStore.h"

#include "TrelSignalWait.h"
#include "TrelTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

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

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void tst_printlogs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("PrintLogs.db"));
}

void tst_printlogs::cleanup()
{
    m_dir.reset();
}

void tst_printlogs::fileInPerUserDataFolder()
{
    QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")));
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                             + QStringLiteral("/PrintLogs.db");
    QCOMPARE(TrelLogDB::defaultPath(), expected);
    QVERIFY(expected.startsWith(QDir::homePath()));
    {
        TrelLogDB db(QStringLiteral("printlogs-default"));
        QVERIFY(db.isOpen());
    }
    QVERIFY(QFileInfo::exists(expected));
    QVERIFY(!QFileInfo::exists(QDir::current().filePath(QStringLiteral("PrintLogs.db"))));
}

void tst_printlogs::emptyTableHandsOutNothing()
{
    TrelLogDB db(QStringLiteral("printlogs-empty"), m_path);
    QSignalSpy out(&db, &TrelLogDB::postUploadingPrintInfoData);
    db.needUploadingPrintInfo();
    QCOMPARE(out.size(), 1);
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

void tst_printlogs::storeRule()
{
    QFETCH(int, status);
    QFETCH(bool, changes);
    TrelLogDB db(QStringLiteral("printlogs-rule"), m_path);
    const PrintLogInfos first = printLog(QStringLiteral("job-1"), 1);
    db.needInsertPrintInfoToDb(first);
    PrintLogInfos second = printLog(QStringLiteral("job-1"), qint8(status));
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
    QCOMPARE(stored.taskName, first.taskName);
    QCOMPARE(stored.sn, first.sn);
    QCOMPARE(stored.size, first.size);
    QCOMPARE(stored.resinType, first.resinType);
    QCOMPARE(stored.slice, first.slice);
    QCOMPARE(stored.volumn, first.volumn);
}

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

void tst_printlogs::handOutTwiceDeleteOnce()
{
    TrelLogDB db(QStringLiteral("printlogs-handout"), m_path);
    db.needInsertPrintInfoToDb(printLog(QStringLiteral("job-7"), 0));
    QSignalSpy out(&db, &TrelLogDB::postUploadingPrintInfoData);
    db.needUploadingPrintInfo();
    db.needUploadingPrintInfo();
    QCOMPARE(out.size(), 2);
    const QJsonObject object = out.first().first().toJsonObject();
    QCOMPARE(out.at(1).first().toJsonObject(), object);
    QCOMPARE(object.value(QStringLiteral("exist")).toInt(), 1);
    QCOMPARE(object.value(QStringLiteral("taskId")).toString(), QStringLiteral("job-7"));
    QCOMPARE(object.value(QStringLiteral("taskName")).toString(), QStringLiteral("crown"));
    QCOMPARE(object.value(QStringLiteral("printerSn")).toString(), QStringLiteral("SN42"));
    QCOMPARE(object.value(QStringLiteral("modelSize")).toString(), QStringLiteral("10x10x5"));
    QCOMPARE(object.value(QStringLiteral("elapsedTime")).toString(), QStringLiteral("300"));
    QCOMPARE(object.value(QStringLiteral("slice")).toString(), QStringLiteral("100"));
    QCOMPARE(object.value(QStringLiteral("realSlice")).toString(), QStringLiteral("90"));
    QCOMPARE(object.value(QStringLiteral("volumn")).toString(), QStringLiteral("12.5"));
    QCOMPARE(object.value(QStringLiteral("consumption")).toString(), QStringLiteral("1.25"));
    QCOMPARE(object.value(QStringLiteral("clientType")).toInt(), 0);
    QCOMPARE(object.value(QStringLiteral("status")).toInt(), 0);
    QCOMPARE(db.pendingDeletions(),
             QStringList({QStringLiteral("job-7"), QStringLiteral("job-7")}));
    db.needDeletePrintLog();
    QVERIFY(db.pendingDeletions().isEmpty());
    PrintLogInfos stored;
    QVERIFY(!db.searchPrintLogDataByLogId(QStringLiteral("job-7"), stored));
}

void tst_printlogs::managerOnWorkerThread()
{
    TrelLogDataStoreManager manager(QStringLiteral("printlogs-manager"), m_path);
    QVERIFY(manager.isOpen());
    QSignalSpy out(&manager, &TrelLogDataStoreManager::postUploadingPrintInfoData);
    emit manager.needInsertPrintInfoToDb(printLog(QStringLiteral("job-9"), 0));
    emit manager.needUploadingPrintInfo();
    QVERIFY(TrelTest::caught(out, 5000));
    QCOMPARE(out.first().first().toJsonObject().value(QStringLiteral("taskId")).toString(),
             QStringLiteral("job-9"));
    emit manager.needDeletePrintLog();
    emit manager.needUploadingPrintInfo();
    QVERIFY(TrelTest::caught(out, 5000, 2));
    QCOMPARE(out.at(1).first().toJsonObject().value(QStringLiteral("exist")).toInt(), 0);
    QVERIFY(manager.updateDBSize());
}

void tst_printlogs::unwritableFolderShows()
{
    const QString blocked = m_dir->filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly)); // a file where the folder should be
    file.close();
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("print logs: cannot open .*")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("print logs: insert .*")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("print logs: search .*")));
    TrelLogDB db(QStringLiteral("printlogs-blocked"), blocked + QStringLiteral("/PrintLogs.db"));
    QVERIFY(!db.isOpen());
    PrintLogInfos info = printLog(QStringLiteral("job-x"), 0);
    PrintLogInfos stored;
    QVERIFY(!db.searchPrintLogDataByLogId(info.taskId, stored));
    QVERIFY(!db.insertPrintLogData(info));
}

TREL_TEST_GUILESS_MAIN(tst_printlogs)
#include "tst_printlogs.moc"
