#include "network/TrelLogDataStore.h"

#include "printer/TrelPrinterEntries.h"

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
const QStringList kPrintLogColumns
    = {QStringLiteral("TASK_ID"),    QStringLiteral("TASK_NAME"),   QStringLiteral("SN"),
       QStringLiteral("SIZE"),       QStringLiteral("START_TIME"),  QStringLiteral("TIME"),
       QStringLiteral("RESIN_TYPE"), QStringLiteral("SLICE"),       QStringLiteral("REALSLICE"),
       QStringLiteral("VOLUMN"),     QStringLiteral("CONSUMPTION"), QStringLiteral("STATUS")};

// SQLite's own codes for a file another connection holds.
bool isLockError(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("5") || code == QLatin1String("6")
           || code.startsWith(QLatin1String("5 ")) || code.startsWith(QLatin1String("6 "));
}

} // namespace

void TrelLogDB::prepare(QSqlQuery &query, const QString &statement)
{
    m_prepareFailed = !query.prepare(statement);
    if (m_prepareFailed)
        m_prepareError = query.lastError();
}

bool TrelLogDB::execLogged(QSqlQuery &query, const char *what)
{
    // A statement that could not be prepared is not run: its driver's text, not the
    // symptom its exec would leave ("Parameter count mismatch"), is what happened.
    const bool prepared = !m_prepareFailed;
    m_prepareFailed = false;
    if (prepared && query.exec())
        return true;
    const QSqlError error = !prepared ? m_prepareError : query.lastError();
    m_lastError = QStringLiteral("print logs: %1 failed: %2")
                      .arg(QLatin1String(what), isLockError(error)
                                                    ? QStringLiteral("the database %1 is locked by "
                                                                     "another program.")
                                                          .arg(QDir::toNativeSeparators(m_path))
                                                    : error.text());
    qWarning().noquote() << m_lastError;
    return false;
}

TrelLogDB::TrelLogDB(const QString &connectionName, const QString &path)
    : m_path(path.isEmpty() ? defaultPath() : path)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    m_db.setDatabaseName(m_path);
    // A file another program holds fails within a second instead of SQLite's five.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    // Every later statement fails too; the message says why instead of a silent loss.
    if (!m_db.open()) {
        m_lastError = QStringLiteral("print logs: cannot open %1: %2")
                          .arg(QDir::toNativeSeparators(m_path), m_db.lastError().text());
        qWarning().noquote() << m_lastError;
        return;
    }
    const Usability usable = checkUsable();
    if (usable == Locked) {
        m_lastError = QStringLiteral("print logs: the database %1 is locked by another program; "
                                     "print logs are not stored.")
                          .arg(QDir::toNativeSeparators(m_path));
        qWarning().noquote() << m_lastError;
        return;
    }
    if (usable == Foreign && !setAsideAndRecreate())
        return;
    if (!m_db.tables(QSql::Tables).contains(QLatin1String(kPrintLogTable)))
        createPrintLogTable();
    m_pendingDeletions.clear();
}

TrelLogDB::Usability TrelLogDB::checkUsable()
{
    QSqlQuery query(m_db);
    // Reading the schema is the first access to the file: a file that is no database
    // fails here, and one whose table has other columns shows them.
    if (!query.exec(QStringLiteral("PRAGMA table_info(PrintLogInfos)"))) {
        const QSqlError error = query.lastError();
        if (isLockError(error))
            return Locked;
        m_setAsideReason = error.text();
        return Foreign;
    }
    QStringList columns;
    while (query.next())
        columns.append(query.value(1).toString());
    if (columns.isEmpty() || columns == kPrintLogColumns)
        return Usable;
    m_setAsideReason = QStringLiteral("its print-log table has other columns");
    return Foreign;
}

bool TrelLogDB::setAsideAndRecreate()
{
    m_db.close();
    const QString copy = TrelPrinterEntries::freeCopyPath(m_path);
    if (!QFile::rename(m_path, copy)) {
        m_lastError = QStringLiteral("print logs: the database %1 cannot be used (%2) and "
                                     "cannot be set aside; print logs are not stored.")
                          .arg(QDir::toNativeSeparators(m_path), m_setAsideReason);
        qWarning().noquote() << m_lastError;
        return false;
    }
    if (!m_db.open()) {
        m_lastError = QStringLiteral("print logs: cannot open %1: %2")
                          .arg(QDir::toNativeSeparators(m_path), m_db.lastError().text());
        qWarning().noquote() << m_lastError;
        return false;
    }
    m_setAsidePath = copy;
    m_notice = QStringLiteral("The print-log database %1 could not be used (%2); it was set "
                              "aside as %3 and a new one was created.")
                   .arg(QDir::toNativeSeparators(m_path), m_setAsideReason,
                        QDir::toNativeSeparators(copy));
    qWarning().noquote() << m_notice;
    return true;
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
    prepare(
        query,
        QStringLiteral(
            "CREATE TABLE PrintLogInfos (TASK_ID PRIMARY KEY NOT NULL, TASK_NAME TEXT NOT NULL, "
            "SN TEXT NOT NULL, SIZE TEXT NOT NULL, START_TIME TEXT NOT NULL, TIME INTEGER, "
            "RESIN_TYPE TEXT NOT NULL, SLICE INTEGER, REALSLICE INTEGER, VOLUMN REAL, "
            "CONSUMPTION REAL, STATUS INTEGER)"));
    return execLogged(query, "create table");
}

bool TrelLogDB::insertPrintLogData(PrintLogInfos &info)
{
    QSqlQuery query(m_db);
    prepare(
        query,
        QStringLiteral(
            "INSERT INTO PrintLogInfos (TASK_ID, TASK_NAME, SN, SIZE, START_TIME, TIME, "
            "RESIN_TYPE, "
            "SLICE, REALSLICE, VOLUMN, CONSUMPTION, STATUS) VALUES (:taskid, :taskname, :sn, "
            ":size, "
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
    prepare(query, QStringLiteral("DELETE FROM PrintLogInfos WHERE TASK_ID = :taskid"));
    query.bindValue(QStringLiteral(":taskid"), id);
    return execLogged(query, "delete");
}

bool TrelLogDB::searchPrintLogDataByLogId(const QString &id, PrintLogInfos &info)
{
    QSqlQuery query(m_db);
    prepare(query, QStringLiteral("SELECT * FROM PrintLogInfos WHERE TASK_ID = :taskid"));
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
    prepare(query,
            QStringLiteral("UPDATE PrintLogInfos SET START_TIME = :starttime, TIME = :time, "
                           "REALSLICE = :realslice, "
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
    prepare(query, QStringLiteral("vacuum"));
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
    prepare(query, QStringLiteral("SELECT * FROM PrintLogInfos limit 1"));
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

QString TrelLogDataStoreManager::notice()
{
    QString result;
    runOnWorker([this, &result] { result = m_db->notice(); });
    return result;
}

QString TrelLogDataStoreManager::lastError()
{
    QString result;
    runOnWorker([this, &result] { result = m_db->lastError(); });
    return result;
}

bool TrelLogDataStoreManager::isOpen()
{
    bool result = false;
    runOnWorker([this, &result] { result = m_db->isOpen(); });
    return result;
}

#include "moc_TrelLogDataStore.cpp"
