#pragma once

#include "printer/Profile.h"
#include "printer/TrelPrinterProperty.h"
#include "slice/SliceInfo.h"
#include "slice/TrelImageSave.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTransform>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class QIODevice;
class QSaveFile;
class TrelDefaltProgressHandler;
class TrelProgressHandler;

// Writes one slice result as a slice package (".tslr"). The G-code (its layers on
// every core) and the job XML are built in memory from the GUI thread, the layer
// images are rendered by one worker per core on the export's own threads into the
// export image store while the 3D view is asked for a preview picture; the package is
// written through QSaveFile as the layers come in, flushed to disk meanwhile on a
// thread of its own, and closed when the last worker has reported: a failed write
// leaves any earlier file of that name untouched. Lives on the GUI thread; one export at a
// time in the whole process, since all exports share the image store.
//
// Ends with exactly one of exportSuccessful, exportFailed or exportSliceCanceled,
// except for a cancel during rendering, which ends silently as the owner asked
// for it.
class TrelExportSlice : public QObject
{
    Q_OBJECT
public:
    // Thrown to unwind a cancelled export.
    struct WorkStatus
    {
        static constexpr int Cancelled = 2;
        int code;
    };

    // Layers below this count are rendered by one worker.
    static constexpr int SingleWorkerLimit = 11;
    // Workers for a job of that many layers: one per core, one for a tiny job. The
    // workers take the layers one at a time in rising order, so that they finish
    // together whatever the layers cost.
    static int workerCount(int layers);

    explicit TrelExportSlice(QObject *parent = nullptr);
    ~TrelExportSlice() override;

    void setSliceInfo(const SliceInfo &info) { m_sliceInfo = info; }
    void setPrinter(const TrelPrinterProperty &printer) { m_printer = printer; }
    void setProfile(const Profile &profile) { m_profile = profile; }
    // Layer millimetres to screen pixels.
    void setTransform(const QTransform &transform) { m_transform = transform; }

    // Stops the running export; waits for its image threads.
    void cancel();

    bool saveGcode(SliceInfo info, TrelPrinterProperty printer, Profile profile, QString &path);
    bool saveSliceInfo(SliceInfo info, TrelPrinterProperty printer, Profile profile, QString check);
    bool saveImages(const QString &folder, TrelPrinterProperty printer, const Profile &profile,
                    QList<QList<QPolygonF>> layers, TrelProgressHandler *handler);
    bool generateSlice(const QString &path, TrelProgressHandler *handler);

    // Writes the package from the current sections and the store's images to any
    // device; false with errorString() set on a bad store or a failed write.
    bool writePackage(QIODevice &device, TrelProgressHandler *handler);

    bool isRunning() const { return m_state != Idle; }
    QString errorString() const { return m_error; }
    const QByteArray &headerSection() const { return m_headerSection; }
    const QByteArray &jobSection() const { return m_jobSection; }
    const QByteArray &gcodeSection() const { return m_gcodeSection; }
    // Per-stage times of the last export's image workers, and of its packing.
    const TrelImageStageTimes &imageTimes() const { return *m_times; }
    qint64 lastWriteNs() const { return m_lastWriteNs; }
    // Closing the package: the flush to disk and the rename over the target.
    qint64 lastCommitNs() const { return m_lastCommitNs; }

public slots:
    void startExport(const QString &saveFile);
    void startPackage();
    void finishedThread();
    void retranslateText();

signals:
    void savePreviewImage(const QString &path);
    void compressFinished(const QString &path);
    void exportSuccessful(const QString &path);
    void exportFailed();
    void exportSliceCanceled();

private:
    enum State { Idle, Rendering };

    void onImageFailed(const QString &message);
    void failExport(const QString &reason);
    void endExport();
    void waitForThreads();
    // The package is written while the images are rendered: once the preview is in the
    // store, its head and the preview go out, then each layer as soon as it and all
    // below it are there, and the kernel is asked to start writing them to disk; the
    // flush at the end then finds little left. Without a preview when rendering starts
    // (one could still come), the package is written at the end as before.
    void beginStream();
    void streamLayers(QSaveFile &file);
    // The package's bytes so far made durable on a thread of its own while the layers are
    // rendered, so that the flush before the rename finds only the last few; started when
    // none runs and enough has been written since the last.
    void syncAhead(QSaveFile &file);
    // Waits for that flush: before the package is closed, committed or dropped.
    void waitForSync();
    // The layers left, the store's checks as writePackage makes them, and the trailer.
    bool finishStream(QSaveFile &file);
    // A layer's image from the store by its name, numbered 1 to seen.size() - 1, not seen
    // before and with data: marked seen; else m_error says what is wrong with it.
    bool acceptLayerImage(const QString &name, bool hasData, std::vector<bool> &seen);
    // What a write to the package that stopped short says, with the device's reason.
    static QString incompleteWrite(const QIODevice &device);

    QString m_caption;
    SliceInfo m_sliceInfo;
    TrelPrinterProperty m_printer;
    Profile m_profile;
    QTransform m_transform;
    std::vector<std::unique_ptr<QThread>> m_threads;
    int m_workers = 0;
    int m_completedWorkers = 0;
    int m_storedLayers = 0;
    float m_reportedFraction = 0.0f;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    QString m_SavePath;
    QByteArray m_gcodeSection;
    QByteArray m_jobSection;
    QByteArray m_headerSection;
    std::unique_ptr<TrelDefaltProgressHandler> m_progress;
    std::shared_ptr<TrelImageStageTimes> m_times;
    qint64 m_lastWriteNs = 0;
    qint64 m_lastCommitNs = 0;
    QStringList m_imageErrors;
    QString m_error;
    State m_state = Idle;
    quint64 m_generation = 0;
    bool m_ownsExportSlot = false;
    std::unique_ptr<QSaveFile> m_stream;
    int m_streamedLayers = 0;
    std::thread m_syncThread;
    std::atomic_bool m_syncRunning{false};
    // The error of a flush that failed (errno), 0 while none has: the kernel tells a failed
    // write-back once, so the flush at the close would no longer see it.
    std::atomic_int m_syncError{0};
    qint64 m_syncedBytes = 0;
    // The first failure of the writing while rendering, told when the package closes.
    QString m_streamError;
};
