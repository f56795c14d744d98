#pragma once

#include "printer/Profile.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPolygonF>
#include <QString>
#include <QTransform>

#include <atomic>
#include <memory>

// Time spent per stage by the image workers of one export, summed over threads.
struct TrelImageStageTimes
{
    std::atomic<qint64> rasterNs{0};
    std::atomic<qint64> blurNs{0};
    std::atomic<qint64> encodeNs{0};
    std::atomic<qint64> pngBytes{0};
    std::atomic<int> layers{0};
};

// Renders a contiguous range of a slice result's layers into 8-bit grey PNGs and
// deposits each in the export image store under its 1-based layer number. Lives
// in its own thread; started by startgen, it ends with completedThread and
// finishedThread, or returns silently when cancelled. A layer whose PNG cannot
// be made is reported with imageFailed and never stored.
class TrelImageSave : public QObject
{
    Q_OBJECT
public:
    TrelImageSave();
    ~TrelImageSave() override;

    void setLayersPolygon(QList<QList<QPolygonF>> layers);
    void setProfile(Profile profile);
    // Screen width and height in pixels (swapped in the image when rotation is set).
    void setSize(int a, int b);
    void setRotation(bool rotation);
    void setMatric(QTransform transform);
    void setSendProcess(bool send);
    // Stored only.
    void setImage(QImage image, bool flag);
    // The printer type decides the fixed "KOVA D" transform and the mirroring. It
    // starts as the current printer type; the export sets its own printer's type.
    void setPrinterType(const QString &type);
    // A flag shared by all workers of one export; the worker's own one otherwise.
    void setCancelFlag(std::shared_ptr<std::atomic_bool> flag);
    void setStageTimes(std::shared_ptr<TrelImageStageTimes> times);
    // Workers of one export share a queue: each takes the next layer of the range from
    // it instead of rendering the range alone, and reports progress over the whole range.
    void setLayerQueue(std::shared_ptr<std::atomic<int>> next);

    // Any thread.
    void cancel();
    bool isFinished() const { return m_finished.load(); }

    // Packed sub-pixel bytes (three per output pixel, reversed) to 24-bit RGB.
    static QImage convertImage(const QImage &image);

public slots:
    void startGenImages(int first, int end);
    // Encodes the store's raw image grid, key k as layer k + 1, then empties the grid.
    void SavePNGImages();

signals:
    void startgen(int first, int end);
    void process(float fraction);
    void completedThread();
    void finishedThread();
    void imageFailed(const QString &message);
    // After each layer stored; workers that share a queue report progress so, to the
    // export's thread, where the reports stay in order.
    void layerStored();

private:
    struct Geometry
    {
        int width;
        int height;
    };
    Geometry imageGeometry() const;

    QList<QList<QPolygonF>> m_layers;
    Profile m_profile;
    int m_sizeA = 0;
    int m_sizeB = 0;
    bool m_rotation = false;
    QTransform m_transform;
    QString m_printerType;
    bool m_sendProcess = false;
    QImage m_image;
    bool m_imageFlag = false;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    std::shared_ptr<TrelImageStageTimes> m_times;
    std::shared_ptr<std::atomic<int>> m_queue;
    std::atomic_bool m_finished{false};
};
