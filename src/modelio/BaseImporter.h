#pragma once

#include "scenegraph/TrelResult.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVector3D>

#include <atomic>

class QIODevice;
class TrelModelData;
class TrelProgressHandler;

// The raw triangles of one file: positions in the file's own units, three indices per
// triangle in file order. Nothing is merged, oriented or measured yet. A soup read for a
// caller that asked for no index list (BaseImporter::setSoupWithoutIndices) has none:
// corner k is then vertex k.
struct TrelImportedMesh
{
    QSharedPointer<QList<QVector3D>> vertices;
    QSharedPointer<QList<unsigned int>> indices;
    QString unit;

    qsizetype cornerCount() const
    {
        return indices ? indices->size() : vertices ? vertices->size() : 0;
    }
    qsizetype triangleCount() const { return cornerCount() / 3; }
};

// Outcome of one read, as a value. A failure's message starts with "Loading Error:" and
// the file name, and says where in the file the read stopped.
struct [[nodiscard]] TrelMeshReadResult : TrelOutcome
{
    using Status = TrelResultStatus;
    static constexpr Status Loaded = Status::Ok;
    static constexpr Status Canceled = Status::Cancelled;
    static constexpr Status Failed = Status::Failed;

    TrelImportedMesh mesh;

    bool isLoaded() const { return ok(); }
    bool isCanceled() const { return cancelled(); }
};

// Base of the mesh file readers. One reader object serves successive reads, one at a
// time, each from a clean state; it reports the fraction of its own work to the progress
// handler and polls the cancel flag at least once per facet (or line, or element).
//
// A successful read always yields at least one triangle, finite coordinates and indices
// inside the vertex list: anything else is a failure of the file, so an empty or broken
// file can never pass for a model.
class BaseImporter
{
public:
    // Thrown by readFile (the enum value itself) when a read ends early.
    enum ImportStatus { ImportCanceled = 0, ImportFailed = 1 };

    BaseImporter();
    virtual ~BaseImporter();
    BaseImporter(const BaseImporter &) = delete;
    BaseImporter &operator=(const BaseImporter &) = delete;

    // True when the lower-cased suffix of the file name is this reader's. The file is not opened.
    virtual bool canRead(const QString &path) const = 0;

    // Reads the file at path and gives the mesh its unit name, vertex array and index
    // array. Throws ImportStatus when the read is cancelled or fails; the mesh is then
    // left as it was and lastError() holds the message.
    void readFile(const QString &path, TrelModelData *mesh);

    // The same as a value; nothing is thrown.
    TrelMeshReadResult read(const QString &path);
    // Reads from device, opened for reading here when it is closed. fileName only names
    // the source in messages. The device must allow seeking (a file or a buffer).
    TrelMeshReadResult read(QIODevice &device, const QString &fileName);

    // Not owned; null stops the reports. Kept for the following reads.
    void setProgressHandler(TrelProgressHandler *handler) { m_progressHandler = handler; }
    TrelProgressHandler *progressHandler() const { return m_progressHandler; }
    // The flag of the job this reader works for, set from any thread; not owned, null for
    // none. Each job has its own, so cancelling one job stops no other job's reads.
    void setCancelFlag(const std::atomic<bool> *cancelFlag) { m_cancelFlag = cancelFlag; }
    // Threads a reader may parse on (0: every core); files read side by side share them.
    void setThreads(int threads) { m_threads = threads; }
    int threads() const { return m_threads; }
    // For a caller that welds what it reads at once: a reader of triangle soups (STL)
    // then leaves the soup's index list out of read()'s mesh, corner k being vertex k.
    // readFile always gives the mesh a list. Kept for the following reads.
    void setSoupWithoutIndices(bool without) { m_soupWithoutIndices = without; }
    bool soupWithoutIndices() const { return m_soupWithoutIndices; }

    // Message of the last failed read, empty after a successful one.
    QString lastError() const { return m_lastError; }

    // The suffix test shared by the readers: the text after the last dot of the file name.
    static bool hasSuffix(const QString &path, const QString &lowerCaseSuffix);

protected:
    // Reads the whole device, which is open, seekable and at position 0, into mesh
    // (vertices and indices; unit only when the file names one). Ends early through
    // fail() or throwCanceled().
    virtual void internalReadFile(QIODevice &device, TrelImportedMesh &mesh) = 0;

    // Ends the read as a failure: "Loading Error:", the file name, then what.
    [[noreturn]] void fail(const QString &what);
    [[noreturn]] void throwCanceled(const char *debugMessage = nullptr);
    bool isCancelRequested() const { return trelCancelRequested(m_cancelFlag); }

    // Progress as a fraction of total, reported when it has grown by more than 0.02.
    void beginProgress(qint64 total);
    void reportProgress(qint64 done)
    {
        if (done > m_nextReport)
            reportProgressNow(done);
    }

    const QString &fileName() const { return m_fileName; }

    // 0, 1, 2, ... up to count - 1, written on up to `threads` threads (0: every core).
    static QSharedPointer<QList<unsigned int>> sequentialIndices(qsizetype count, int threads);

private:
    void reportProgressNow(qint64 done);
    void checkResult(const TrelImportedMesh &mesh);

    TrelProgressHandler *m_progressHandler = nullptr;
    const std::atomic<bool> *m_cancelFlag = nullptr;
    int m_threads = 0;
    bool m_soupWithoutIndices = false;
    QString m_fileName;
    QString m_lastError;
    qint64 m_progressTotal = 0;
    qint64 m_nextReport = 0;
    float m_lastReported = 0.0f;
};
