/*
 * Turns layer pictures into PNG bytes and keeps them under text names until they are taken out or
 * cleared. Every image deposit ends in append, which holds the lock only while it adds the entry,
 * so threads encode side by side.
 */
#include "slice/TrelSliceExportHelper.h"

#include "slice/TrelSliceLog.h"

#include <QBuffer>
#include <QDebug>
#include <QMutexLocker>

#include <algorithm>

namespace {

std::vector<unsigned char> encodePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.isNull())
        image.save(&buffer, "PNG", -1);
    return std::vector<unsigned char>(bytes.cbegin(), bytes.cend());
}

} // namespace

void TrelExportDataStruct::sort()
{
    // Compared as text, "10" would come before "2"; as numbers, 2 comes first.
    std::stable_sort(
        _allImageData.begin(), _allImageData.end(),
        [](const trelImage &a, const trelImage &b) { return a.name.toFloat() < b.name.toFloat(); });
}

TrelSliceExportHelper *TrelSliceExportHelper::GetInstance()
{
    // Built on the first call; the language lets only one thread construct it while others wait.
    static TrelSliceExportHelper instance;
    return &instance;
}

void TrelSliceExportHelper::append(QString name, std::vector<unsigned char> data)
{
    QMutexLocker locker(&m_lock);
    // Names are not checked for duplicates: a second deposit of "7" becomes a second entry.
    _exportData._allImageData.append({std::move(name), std::move(data)});
}

void TrelSliceExportHelper::SetImage(int layerNumber, std::vector<unsigned char> png)
{
    append(QString::number(layerNumber), std::move(png));
}

void TrelSliceExportHelper::SetImage(int layerNumber, QImage &image)
{
    append(QString::number(layerNumber), encodePng(image));
}

void TrelSliceExportHelper::SetImage(QString name, QImage image)
{
    std::vector<unsigned char> png = encodePng(image);
    qCDebug(lcTrelSlice) << "3 img size:" << png.size();
    append(std::move(name), std::move(png));
}

void TrelSliceExportHelper::SetImageGrid(int number, std::vector<unsigned char> buffer)
{
    QMutexLocker locker(&m_lock);
    m_imageGrid.insert(number, std::move(buffer));
}

void TrelSliceExportHelper::SetPrewImage(QImage &image)
{
    // Shares the pixels with the caller's image until either side is changed.
    m_previewImage = image;
}

void TrelSliceExportHelper::ClearImageGrid()
{
    m_imageGrid.clear();
}

void TrelSliceExportHelper::ClearImages()
{
    QMutexLocker locker(&m_lock);
    _exportData._allImageData.clear();
}

// The name must match exactly: layer 7 is found as "7", not as "07".
std::optional<std::vector<unsigned char>> TrelSliceExportHelper::takeImage(const QString &name)
{
    QMutexLocker locker(&m_lock);
    QList<TrelExportDataStruct::trelImage> &images = _exportData._allImageData;
    for (qsizetype i = 0; i < images.size(); ++i) {
        if (images.at(i).name == name) {
            // Moved out first, because removeAt destroys the entry.
            std::vector<unsigned char> data = std::move(images[i].data);
            images.removeAt(i);
            return data;
        }
    }
    return std::nullopt;
}
