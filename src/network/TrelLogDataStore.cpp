#include "network/TrelLogDataStore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QVariant>

namespace {

const char *const kPrintLogTable = "PrintLogInfos";

bool execLogged(QSqlQuery &query, const char *what)
{
    if (query.exec())
        return true;
    qWarning() << "print logs:" << what << "failed:" << query.lastError().text();
    return false;
}

} // namespace

TrelLogDB::TrelLogDB(const QString &connectionName, const QString &path)
{
    const QString file = path.isEmpty() ? defaultPath() : path;
    QDir().mkpath(QFileInfo(file).absolutePath());
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    m_db.setDatabaseName(file);
    // Every later statement fails too; the log line says why instead of a silent loss.
    if (!m_db.open())
        qWarning() << "print logs: cannot open" << file << ":" << m_db.lastError().text();
    else if (!m_db.tables(QSql::Tables).contains(QLatin1String(kPrintLogTable)))
        createPrintLogTable();
    m_pendingDeletions.clear();
}

TrelLogDB::~TrelLogDB()
{
    const QString name = m_db.connectionName();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

QString TrelLogDB::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
           + QStringLiteral("/PrintLogs.db");
}

bool TrelLogDB::createPrintLogTable()
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "CREATE TABLE PrintLogInfos (TASK_ID PRIMARY KEY NOT NULL, TASK_NAME TEXT NOT NULL, "
        "SN TEXT NOT NULL, SIZE TEXT NOT NULL, START_TIME TEXT NOT NULL, TIME INTEGER, "
        "RESIN_TYPE TEXT NOT NULL, SLICE INTEGER, REALSLICE INTEGER, VOLUMN REAL, "
        "CONSUMPTION REAL, STATUS INTEGER)"));
    return execLogged(query, "create table");
}

bool TrelLogDB::insertPrintLogData(PrintLogInfos &info)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "INSERT INTO PrintLogInfos (TASK_ID, TASK_NAME, SN, SIZE, START_TIME, TIME, RESIN_TYPE, "
        "SLICE, REALSLICE, VOLUMN, CONSUMPTION, STATUS) VALUES (:taskid, :taskname, :sn, :size, "
        ":starttime, :time, :resintype, :slice, :realslice, :volumn, :consumption, :status)"));
    query.bindValue(QStringLiteral(":taskid"), info.taskId);
    query.bindValue(QStringLiteral(":taskname"), info.taskName);
    query.bindValue(QStringLiteral(":sn"), info.sn);
    query.bindValue(QStringLiteral(":size"), info.size);
    query.bindValue(QStringLiteral(":starttime"), info.startTime);
    query.bindValue(QStringLiteral(":time"), info.time);
    query.bindValue(QStringLiteral(":resintype"), info.resinType);
    query.bindValue(QStringLiteral(":slice"), info.slice);
    query.bindValue(QStringLiteral(":realslice"), info.realSlice);
    query.bindValue(QStringLiteral(":volumn"), info.volumn);
    query.bindValue(QStringLiteral(":consumption"), info.consumption);
    query.bindValue(QStringLiteral(":status"), int(info.status));
    return execLogged(query, "insert");
}

bool TrelLogDB::deletePrintLogDataByLogId(const QString &id)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM PrintLogInfos WHERE TASK_ID = :taskid"));
    query.bindValue(QStringLiteral(":taskid"), id);
    return execLogged(query, "delete");
}

bool TrelLogDB::searchPrintLogDataByLogId(const QString &id, PrintLogInfos &info)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT * FROM PrintLogInfos WHERE TASK_ID = :taskid"));
    query.bindValue(QStringLiteral(":taskid"), id);
    if (!execLogged(query, "search"))
        return false;
    bool found = false;
    while (query.next()) {
        found = true;
        info.taskId = query.value(0).toString();
        info.taskName = query.value(1).toString();
        info.sn = query.value(2).toString();
        info.size = query.value(3).toString();
        info.startTime = query.value(4).toString();
        info.time = query.value(5).toInt();
        info.resinType = query.value(6).toString();
        info.slice = query.value(7).toInt();
        info.realSlice = query.value(8).toInt();
        info.volumn = query.value(9).toDouble();
        info.consumption = query.value(10).toDouble();
        info.status = qint8(query.value(11).toInt());
    }
    return found;
}

bool TrelLogDB::updatePrintLogData(PrintLogInfos &info)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "UPDATE PrintLogInfos SET START_TIME = :starttime, TIME = :time, REALSLICE = :realslice, "
        "CONSUMPTION = :consumption, STATUS = :status WHERE TASK_ID = :taskid"));
    query.bindValue(QStringLiteral(":starttime"), info.startTime);
    query.bindValue(QStringLiteral(":time"), info.time);
    query.bindValue(QStringLiteral(":realslice"), info.realSlice);
    query.bindValue(QStringLiteral(":consumption"), info.consumption);
    query.bindValue(QStringLiteral(":status"), int(info.status));
    query.bindValue(QStringLiteral(":taskid"), info.taskId);
    return execLogged(query, "update");
}

bool TrelLogDB::updateDBSize()
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("vacuum"));
    return execLogged(query, "vacuum");
}

void TrelLogDB::needInsertPrintInfoToDb(PrintLogInfos info)
{
    PrintLogInfos stored;
    if (searchPrintLogDataByLogId(info.taskId, stored)) {
        if (info.status == 0)
            updatePrintLogData(info);
        return;
    }
    insertPrintLogData(info);
}

void TrelLogDB::needUploadingPrintInfo()
{
    QJsonObject object;
    object.insert(QStringLiteral("exist"), 0);
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT * FROM PrintLogInfos limit 1"));
    if (execLogged(query, "hand-out") && query.next()) {
        object.insert(QStringLiteral("exist"), 1);
        m_pendingDeletions.append(query.value(0).toString());
        object.insert(QStringLiteral("taskId"), query.value(0).toString());
        object.insert(QStringLiteral("taskName"), query.value(1).toString());
        object.insert(QStringLiteral("printerSn"), query.value(2).toString());
        object.insert(QStringLiteral("modelSize"), query.value(3).toString());
        object.insert(QStringLiteral("startTime"), query.value(4).toString());
        object.insert(QStringLiteral("elapsedTime"), query.value(5).toString());
        object.insert(QStringLiteral("resinType"), query.value(6).toString());
        object.insert(QStringLiteral("slice"), query.value(7).toString());
        object.insert(QStringLiteral("realSlice"), query.value(8).toString());
        object.insert(QStringLiteral("volumn"), query.value(9).toString());
        object.insert(QStringLiteral("consumption"), query.value(10).toString());
        object.insert(QStringLiteral("clientType"), 0);
        object.insert(QStringLiteral("status"), query.value(11).toInt());
    }
    emit postUploadingPrintInfoData(object);
}

void TrelLogDB::needDeletePrintLog()
{
    for (const QString &id : std::as_const(m_pendingDeletions))
        deletePrintLogDataByLogId(id);
    m_pendingDeletions.clear();
}

TrelLogDataStoreManager::TrelLogDataStoreManager(const QString &connectionName, const QString &path)
{
    qRegisterMetaType<PrintLogInfos>("PrintLogInfos");
    m_thread = new QThread(this);
    // Carries the calls that must run on the worker thread, the first being the opening.
    m_anchor = new QObject;
    m_anchor->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_anchor, &QObject::deleteLater);
    m_thread->start(QThread::InheritPriority);
    runOnWorker([this, connectionName, path] { m_db = new TrelLogDB(connectionName, path); });
    connect(m_thread, &QThread::finished, m_db, &QObject::deleteLater);
    connect(this, &TrelLogDataStoreManager::needInsertPrintInfoToDb, m_db,
            &TrelLogDB::needInsertPrintInfoToDb, Qt::QueuedConnection);
    connect(this, &TrelLogDataStoreManager::needUploadingPrintInfo, m_db,
            &TrelLogDB::needUploadingPrintInfo, Qt::QueuedConnection);
    connect(this, &TrelLogDataStoreManager::needDeletePrintLog, m_db,
            &TrelLogDB::needDeletePrintLog, Qt::QueuedConnection);
    connect(m_db, &TrelLogDB::postUploadingPrintInfoData, this,
            &TrelLogDataStoreManager::postUploadingPrintInfoData);
}

TrelLogDataStoreManager::~TrelLogDataStoreManager()
{
    m_thread->quit();
    m_thread->wait();
}

template<typename Function>
void TrelLogDataStoreManager::runOnWorker(Function function)
{
    if (QThread::currentThread() == m_thread) {
        function();
        return;
    }
    QMetaObject::invokeMethod(m_anchor, function, Qt::BlockingQueuedConnection);
}

bool TrelLogDataStoreManager::updateDBSize()
{
    bool result = false;
    runOnWorker([this, &result] { result = m_db->updateDBSize(); });
    return result;
}

bool TrelLogDataStoreManager::isOpen()
{
    bool result = false;
    runOnWorker([this, &result] { result = m_db->isOpen(); });
    return result;
}

#include "moc_TrelLogDataStore.cpp"
