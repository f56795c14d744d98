#pragma once

#include <QBasicMutex>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

// The named images of one slice package, in deposit order until sort().
struct TrelExportDataStruct
{
    struct trelImage
    {
        // Decimal 1-based layer number, or "preview.png".
        QString name;
        // Complete PNG file bytes.
        std::vector<unsigned char> data;
    };

    // Ascending by the names read as numbers; a name that is not a number counts
    // as 0, so "preview.png" comes before layer 1. Equal keys keep deposit order.
    void sort();

    QList<trelImage> _allImageData;
};

// Process-wide store where the layer-image threads and the 3D view's preview
// meet the packager. Deposits may come from several threads at once and are
// serialised by the one lock, as is takeImage, with which the packager takes layers
// out on the GUI thread while they are rendered; reading, sorting and draining
// otherwise happen on the GUI thread after every image thread has finished, without
// the lock.
class TrelSliceExportHelper
{
public:
    static TrelSliceExportHelper *GetInstance();

    void SetImage(int layerNumber, std::vector<unsigned char> png);
    // Encodes the image as PNG; a null image is stored with empty bytes.
    void SetImage(int layerNumber, QImage &image);
    void SetImage(QString name, QImage image);
    // Replaces any buffer already held under that number.
    void SetImageGrid(int number, std::vector<unsigned char> buffer);
    void SetPrewImage(QImage &image);
    void ClearImageGrid();
    // Forgets the images of an export that ended without packaging, so that
    // they never reach a later package. Not to be run beside deposits.
    void ClearImages();
    // Takes the first image of that name out of the store, under the lock, while other
    // threads may still deposit; nothing when the store holds none.
    std::optional<std::vector<unsigned char>> takeImage(const QString &name);

    const QMap<int, std::vector<unsigned char>> &imageGrid() const { return m_imageGrid; }
    const QImage &previewImage() const { return m_previewImage; }

    TrelExportDataStruct _exportData;

private:
    TrelSliceExportHelper() = default;
    void append(QString name, std::vector<unsigned char> data);

    QBasicMutex m_lock;
    QImage m_previewImage;
    QMap<int, std::vector<unsigned char>> m_imageGrid;
};
