#pragma once

#include "modelio/TrelSupportMeshSource.h"
#include "scenegraph/TrelResult.h"

#include <QList>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class TrelModelInstance;
class TrelModelInstanceManager;
class TrelProgressHandler;
class TrelDefaltProgressHandler;

// Writes the selected models, each followed by its supports, as placed on the tray into
// one binary STL file: 80 zero bytes, the triangle count, then 50-byte records (unit
// normal, three corners in tray millimetres, attribute 0). A model mirrored in an odd
// number of axes is written with its corners turned round, so every normal points out.
//
// One export object lives as long as the work-flow and is reused; start() takes a copy of
// the selection on the calling (GUI) thread and runs the writer on the object's own
// thread, so later changes of the scene cannot reach the writer. The file is written under
// a temporary name and moved into place only when every byte is written: a cancelled or
// failed export leaves an older file of that name as it was. Every run ends with exactly
// one of writeFileFinished, writeFileCanceled and writeFileFailed.
class TrelSTLExport : public QThread
{
    Q_OBJECT

public:
    // How a run ended; WorkCanceled and WorkFailed also unwind the writer.
    using WorkStatus = TrelResultStatus;
    static constexpr WorkStatus WorkFinished = WorkStatus::Ok;
    static constexpr WorkStatus WorkFailed = WorkStatus::Failed;
    static constexpr WorkStatus WorkCanceled = WorkStatus::Cancelled;

    // One selected model and its support pieces, in writing order.
    struct Item
    {
        TrelExportMesh model;
        QList<TrelExportMesh> supports;
    };

    // message: for a failure, the file and what went wrong.
    struct [[nodiscard]] Result : TrelOutcome
    {
        quint32 triangleCount = 0;
    };

    explicit TrelSTLExport(QObject *parent = nullptr);
    // Cancels a running export and waits for it.
    ~TrelSTLExport() override;

    void setFileName(const QString &fileName) { m_fileName = fileName; }
    QString fileName() const { return m_fileName; }
    // Sources; not owned. Without a support source models are written alone.
    void setModelInstanceManager(TrelModelInstanceManager *manager) { m_instanceManager = manager; }
    void setSupportManager(const TrelSupportMeshSource *supports) { m_supportSource = supports; }
    // Reports here instead of the progress handler of its own (not owned).
    void setProgressHandler(TrelProgressHandler *handler);
    TrelProgressHandler *progressHandler() const { return m_progress; }

    // Safe from any thread at any time; the writer stops before its next triangle.
    void cancel() { m_cancel.store(true); }

    // Copies the selected models of the instance manager and their supports, then starts
    // the thread. Hides QThread::start, which would run without a copy and fail.
    void start(QThread::Priority priority = QThread::InheritPriority);
    // Starts with the given items instead of the selection.
    void startWith(QList<Item> items, QThread::Priority priority = QThread::InheritPriority);

    // The copy start() takes: the instances' meshes and placements, their supports.
    static QList<Item> snapshot(const QList<TrelModelInstance *> &instances,
                                const TrelSupportMeshSource *supports);

    // The whole export as a plain job, for any thread. Polls cancel before every triangle;
    // reports stage i + 1 of N for model i, its own triangles filling the first half of
    // the stage and its supports the second.
    static Result writeBinarySTL(const QString &fileName, const QList<Item> &items,
                                 TrelProgressHandler *progress, const std::atomic<bool> &cancel);

    // The result of the last run.
    Result lastResult() const { return m_lastResult; }

signals:
    void writeFileFinished();
    void writeFileCanceled();
    void writeFileFailed(const QString &message);

protected:
    void run() override;

private:
    void execute();

    QString m_fileName;
    TrelModelInstanceManager *m_instanceManager = nullptr;
    const TrelSupportMeshSource *m_supportSource = nullptr;
    std::unique_ptr<TrelDefaltProgressHandler> m_ownProgress;
    TrelProgressHandler *m_progress = nullptr;
    std::atomic<bool> m_cancel{false};
    QList<Item> m_items;
    Result m_lastResult;
};
