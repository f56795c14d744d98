#pragma once

#include "printer/Profile.h"
#include "printer/TrelPrinterProperty.h"
#include "slice/SliceInfo.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QTransform>
#include <QVector3D>

#include <atomic>
#include <memory>
#include <mutex>

class QIODevice;
class TrelExportSlice;

// Reads an SLC contour file into a SliceInfo, with one triangulated outline mesh per layer
// for the 3D preview, and converts a read file into a slice package with the current
// printer and profile. Reading runs on the preview's SLC reader thread and ends with
// exactly one of taskFinished, taskCanceled or taskFailed; the owner reads the results on
// its own thread after that signal. The conversion runs on the GUI thread through the
// reader's own exporter, which lives there.
//
// Counts from the file are checked against the bytes left before anything is allocated;
// a file that ends early or whose counts run past its end fails, and so does one without a
// usable sampling table, one whose layers do not rise, one with a level or point that is no
// number within a metre of the origin, one of more than 100,000 layers, and one with a layer
// whose boundaries cross too often to be drawn. Each layer's outline is filled by a sweep
// that the cancel flag reaches. The result's volume is in mL, as slicing gives it.
class TrelReadSLC : public QObject
{
    Q_OBJECT
public:
    enum WorkStatus { WorkCanceled = 2 };

    explicit TrelReadSLC(QObject *parent = nullptr);
    ~TrelReadSLC() override;

    double getThickness() const { return m_thickness; }
    SliceInfo getSliceInfo() const { return m_result; }
    // mm³ of resin, the sum of net contour area times thickness.
    double volumeMm3() const { return m_volumeSum; }
    QList<QSharedPointer<QList<QVector3D>>> getLayerMeshes() const { return m_layerMeshes; }
    QList<QSharedPointer<QList<unsigned int>>> getLayerTriangles() const
    {
        return m_layerTriangles;
    }
    QString errorString() const
    {
        std::lock_guard<std::mutex> guard(m_errorLock);
        return m_error;
    }

    // Thickness of the entry with the lowest minimum Z at or below z, else of the first;
    // 0 for an empty table (such a file fails to read).
    float getSuitableThickness(float z) const;
    const QMap<float, float> &samplingTable() const { return m_samplingTable; }

    // Stores the profile, then converts the read file.
    void setProfile(const Profile &profile);
    void setProfile2(const Profile &profile) { m_profile = profile; }
    void saveAsTcode();
    // mode "checkSliceSuffix": repairs name's ".tslr" suffix; any other mode receives the
    // last save folder when one is stored.
    void getSaveSilceFileNameSuffix(QString &mode, QString &name) const;
    // Safe from any thread.
    void cancel();
    // Cancels the read under way and every later one: for the owner about to wait
    // for the reader's thread, when a read may still be queued.
    void shutDown();
    TrelExportSlice *exporter() const { return m_exporter; }

    // The reading itself, for any device; throws WorkStatus when cancelled.
    bool readDevice(QIODevice &device);

public slots:
    void execute(const QString &path);
    void retranslateText();

signals:
    void fileConvertProgress(float fraction);
    void taskFinished();
    void taskCanceled();
    void taskFailed();
    void startExportSlice(const QString &path);
    void savePreviewImage(const QString &path);
    void exportSuccessful(const QString &path);

private:
    QString m_notFoundText;
    QString m_okText;
    QString m_noSliceText;
    QString m_saveSliceText;
    QString m_mismatchText;
    QList<QSharedPointer<QList<QVector3D>>> m_layerMeshes;
    QList<QSharedPointer<QList<unsigned int>>> m_layerTriangles;
    QString m_filePath;
    TrelPrinterProperty m_printer;
    Profile m_profile;
    QTransform m_transform;
    double m_volumeSum = 0.0;
    double m_thickness = 0.0;
    QMap<float, float> m_samplingTable;
    SliceInfo m_result;
    // Not a child: it stays on the GUI thread while the reader moves to its own.
    TrelExportSlice *m_exporter = nullptr;
    bool isCanceled() const;

    std::atomic_bool m_cancelled{false};
    std::atomic_bool m_shutDown{false};
    // Written on the reader's thread, read by errorString() on the owner's: the lock
    // makes that hand-over one a thread checker can see.
    void setError(const QString &error)
    {
        std::lock_guard<std::mutex> guard(m_errorLock);
        m_error = error;
    }
    mutable std::mutex m_errorLock;
    QString m_error;
};
