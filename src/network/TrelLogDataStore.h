#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

class QSqlQuery;
class QThread;

// One print job's log, as stored and handed out for upload.
struct PrintLogInfos
{
    QString taskId;
    QString taskName;
    QString sn;
    QString size;
    QString startTime;
    qint32 time = 0;
    QString resinType;
    qint32 slice = 0;
    qint32 realSlice = 0;
    double volumn = 0.0;
    double consumption = 0.0;
    qint8 status = 0;
};
Q_DECLARE_METATYPE(PrintLogInfos)

// The print logs' SQLite file and every statement on it. Lives, opens and closes on one
// thread: a SQLite connection may not change threads.
class TrelLogDB : public QObject
{
    Q_OBJECT
public:
    // An empty path stands for "PrintLogs.db" in the per-user data folder.
    explicit TrelLogDB(const QString &connectionName, const QString &path = QString());
    ~TrelLogDB() override;

    // The longest wait for a database another program holds.
    static constexpr int BusyTimeoutMs = 500;

    static QString defaultPath();
    bool isOpen() const { return m_db.isOpen(); }
    // Set when a database that could not be used (no SQLite file, or a print-log table of
    // other columns) was renamed to "<name>-Copy" and a fresh one created: says so.
    QString notice() const { return m_notice; }
    QString setAsidePath() const { return m_setAsidePath; }
    // What went wrong last (opening, a lock, a statement), in words; empty when nothing did.
    QString lastError() const { return m_lastError; }
    QStringList pendingDeletions() const { return m_pendingDeletions; }

    bool createPrintLogTable();
    bool insertPrintLogData(PrintLogInfos &info);
    bool deletePrintLogDataByLogId(const QString &id);
    bool searchPrintLogDataByLogId(const QString &id, PrintLogInfos &info);
    bool updatePrintLogData(PrintLogInfos &info);
    bool updateDBSize();

public slots:
    void needInsertPrintInfoToDb(PrintLogInfos info);
    void needUploadingPrintInfo();
    void needDeletePrintLog();

signals:
    void postUploadingPrintInfoData(QJsonObject object);

private:
    enum Usability { Usable, Foreign, Locked };
    Usability checkUsable();
    bool setAsideAndRecreate();
    void prepare(QSqlQuery &query, const QString &statement);
    bool execLogged(QSqlQuery &query, const char *what);

    QString m_path;
    QSqlDatabase m_db;
    QStringList m_pendingDeletions;
    QString m_notice;
    QString m_setAsidePath;
    QString m_setAsideReason;
    QString m_lastError;
    bool m_prepareFailed = false;
    QSqlError m_prepareError;
};

// Owns a TrelLogDB on a worker thread of its own and hands requests to it by signals.
class TrelLogDataStoreManager : public QObject
{
    Q_OBJECT
public:
    explicit TrelLogDataStoreManager(const QString &connectionName,
                                     const QString &path = QString());
    ~TrelLogDataStoreManager() override;

    // Carried out on the worker thread; the caller waits for the result.
    bool updateDBSize();
    // Whether the database opened, asked on the worker thread.
    bool isOpen();
    // The database object's notice and last error, asked on the worker thread.
    QString notice();
    QString lastError();

signals:
    void needInsertPrintInfoToDb(PrintLogInfos info);
    void needUploadingPrintInfo();
    void needDeletePrintLog();
    void postUploadingPrintInfoData(QJsonObject object);

private:
    template<typename Function>
    void runOnWorker(Function function);

    QThread *m_thread = nullptr;
    QObject *m_anchor = nullptr;
    TrelLogDB *m_db = nullptr;
};
