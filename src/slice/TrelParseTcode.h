#pragma once

#include "printer/TrelPrinterProperty.h"
#include "scenegraph/TrelResult.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QDomElement;
class QIODevice;
class QuaZip;
class TrelDefaltProgressHandler;

// Reads slice packages (".tslr") and zipped slice archives for the slice
// preview. Lives on a reader thread of its own: a read starts by a queued call
// of executeParse and ends with exactly one of taskFinished, taskFailed or
// taskCanceled. The owner takes the results on its own thread after that
// signal and must not start the next read before it has done so.
//
// Sizes and counts taken from a file are checked against the bytes the file
// still holds before anything is allocated for them; files are opened
// read-only.
class TrelParseTcode : public QObject
{
    Q_OBJECT
public:
    // Thrown by value to unwind a cancelled read.
    enum WorkStatus { WorkCanceled = 2 };

    // Timing of one layer as the G-code drives it.
    struct LayerInfo
    {
        float thickness = 0.0f;    // mm above the previous recorded layer
        float lightOffWait = 0.0f; // s
        float exposure = 0.0f;     // s
        int liftSpeed = 0;
        int liftDistance = 0; // mm
    };

    // Job figures of the package's "Job" element, as the writer put them.
    struct JobInfo
    {
        QString name;
        QString previewImage;
        int layers = 0;
        int time = 0;        // s
        float volume = 0.0f; // mL
        float price = 0.0f;
        float weight = 0.0f;
    };

    explicit TrelParseTcode(QObject *parent = nullptr);
    ~TrelParseTcode() override;

    // Safe from any thread; takes effect at the next check point of a read.
    void cancel();
    // Frees the preview images and the layer offsets once the owner has copied them.
    void reset();

    JobInfo getJobInfo() const;
    TrelPrinterProperty getPrinterProperty() const;
    // One preview per layer record, in file order.
    QList<QImage> getImages() const;
    // Layer number -> file offset of that layer's image record (its token).
    QMap<int, qint64> getLayerOffsets() const;
    QSharedPointer<QList<LayerInfo>> getLayerInfos() const;
    QString getFilePath() const;
    QString getUnzipDir() const;
    QString getTaskFilePath() const;
    QString getGcodeFilePath() const;
    // What went wrong in the last failed read, naming the file and the place.
    QString errorString() const;

    // Job XML of a package or archive. False when the text is no XML at all.
    // Throws WorkStatus when cancelled between two top-level elements.
    bool parseTaskByContent(const QString &content);
    bool parseValueFromJob(const QDomElement &job);
    bool parseDevice(const QDomElement &device);
    bool parseProfile(const QDomElement &profile);

    // Fills the layer timing list; always true. Throws WorkStatus when cancelled.
    bool parseGcode(const QString &gcode);

    // Zipped archives: reads the unpacked "task.xml" at getTaskFilePath().
    bool parseTask();
    // Unpacks "task.xml" (when it comes first) and "lcd.gcode" of the archive
    // at getFilePath(); true once "lcd.gcode" has been written.
    bool extractFileNameFromTcode();

    // Reads the full-size layer image whose record starts at offset (a value
    // of getLayerOffsets()). A failure when the record is broken; an
    // undecodable PNG gives success and a null image.
    static TrelOutcome readLayerImage(QIODevice &device, qint64 offset, QImage *image);
    // Reads the layer image entry "<layer>.png" of a zipped archive.
    static TrelOutcome readArchiveLayerImage(const QString &archivePath, int layer, QImage *image);

public slots:
    void executeParse(const QString &path);
    void parseTaskOnly(const QString &path);

signals:
    void taskFinished(const QString &path);
    void taskFailed(const QString &code);
    void taskCanceled();
    // The printer type of the package just read; only the GUI thread may make
    // it the current type, so this is meant for a queued connection there.
    void printerTypeFound(const QString &type);

private:
    // Empty on success, else the failure code; sets m_error.
    QString readPackage(QIODevice &device);
    QString readImageRecords(QIODevice &device, int imageCount);
    // Streams the G-code section (token, then text) through the G-code reader.
    QString readGcodeSection(QIODevice &device, qint32 units);
    // Feeds the G-code reader the pieces next gives until it returns false.
    void parseGcodePieces(const std::function<bool(QByteArray &)> &next);
    // Empty while every job value lies in its range; else the failure code.
    QString checkJobValues();
    // Records the message for errorString() and returns the code.
    QString failure(const QString &code, qint64 offset, const QString &what);
    void clearResults();
    void updateProgress(float fraction);
    void throwIfCanceled() const;
    bool parseTaskDocument(const QDomElement &root);
    bool makeUnzipDir();
    void removeUnzipDir();
    bool unpackEntry(QuaZip &zip, const QString &target, qint64 sizeLimit);
    // Decodes PNG data, refusing pictures of more than pixelLimit pixels before
    // their pixels are allocated; a refused or broken picture gives a null image.
    static QImage decodePng(const QByteArray &png, qint64 pixelLimit);

    QSharedPointer<QList<LayerInfo>> m_layerInfos;
    QList<QImage> m_images;
    QMap<int, qint64> m_layerOffsets;
    QString m_filePath;
    QString m_taskFilePath;
    QString m_gcodeFilePath;
    QString m_unzipDir;
    TrelPrinterProperty m_printerProperty;
    JobInfo m_jobInfo;
    // A time that is no whole number of seconds (such as "1e300"), as written; it would
    // otherwise read as 0.
    QString m_unreadableJobValue;
    std::atomic_bool m_cancelRequested{false};

    std::unique_ptr<TrelDefaltProgressHandler> m_progress;
    // Written on the reader's thread, read by errorString() on the owner's: the lock
    // makes that hand-over one a thread checker can see, and keeps a read from meeting
    // the next read's first clearing.
    void setError(const QString &error);
    mutable std::mutex m_errorLock;
    QString m_error;
    // Failure code of the stage being read, for faults no check foresaw.
    QString m_stageCode;
    bool m_unzipDirCreated = false;
    // Printer type of the Device element of the current read, which decides
    // how its previews are mirrored.
    QString m_readPrinterType;
    qint64 m_previewBytes = 0;
    qint64 m_gcodeLayers = 0; // layers the G-code of the last read drives
    bool m_deviceRead = false;
};

Q_DECLARE_METATYPE(TrelParseTcode::JobInfo)
