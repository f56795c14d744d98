/*
 * Turns layer polygons into PNG data in the shared image store, and can also encode raw grey
 * images that the store already holds. The setters only keep values, so they have to be called
 * before startGenImages, which builds its rasterizer settings from them when it begins. Each layer
 * is rendered, encoded and stored before the next is taken, with one rasterizer reused throughout.
 * Cancel flag, stage times and layer queue are held through shared pointers, so several workers
 * can divide an export between them.
 */
#include "slice/TrelImageSave.h"

#include "printer/TrelPrinterTypeMgr.h"
#include "scenegraph/TrelResult.h"
#include "slice/TrelLayerRasterizer.h"
#include "slice/TrelPngEncoder.h"
#include "slice/TrelSliceExportHelper.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>

Q_LOGGING_CATEGORY(lcImageSave, "trel.slice.images", QtWarningMsg)

namespace {

// "KOVA D" images have a fixed origin and a 34.4 um pixel pitch, whatever transform is given.
QTransform kovaDTransform()
{
    const double s = 1000.0 / 34.4;
    QTransform t;
    // Qt applies the later call first: a point is scaled, then moved, so the offset is in pixels.
    // (1, 1) lands near (2909.07, 1914.07).
    t.translate(2880, 1885);
    t.scale(s, s);
    return t;
}

bool isMirroredType(const QString &type)
{
    // Exact names, not a prefix: "KOVA D" is not mirrored.
    return type == QLatin1String("KOVA") || type == QLatin1String("KOVA H")
           || type == QLatin1String("KOVAH");
}

} // namespace

TrelImageSave::TrelImageSave()
    : m_printerType(TrelPrinterTypeMgr::getInstance()->getPrinterType())
    , m_cancelled(std::make_shared<std::atomic_bool>(false))
{}

TrelImageSave::~TrelImageSave() = default;

void TrelImageSave::setLayersPolygon(QList<QList<QPolygonF>> layers)
{
    m_layers = std::move(layers);
}

void TrelImageSave::setProfile(Profile profile)
{
    m_profile = std::move(profile);
}

void TrelImageSave::setSize(int a, int b)
{
    m_sizeA = a;
    m_sizeB = b;
}

void TrelImageSave::setRotation(bool rotation)
{
    m_rotation = rotation;
}

void TrelImageSave::setMatric(QTransform transform)
{
    m_transform = transform;
}

void TrelImageSave::setSendProcess(bool send)
{
    m_sendProcess = send;
}

void TrelImageSave::setImage(QImage image, bool flag)
{
    m_image = std::move(image);
    m_imageFlag = flag;
}

void TrelImageSave::setPrinterType(const QString &type)
{
    m_printerType = type;
}

void TrelImageSave::setCancelFlag(std::shared_ptr<std::atomic_bool> flag)
{
    // A null flag is ignored, so m_cancelled always points to a flag and can be used unchecked.
    if (flag)
        m_cancelled = std::move(flag);
}

void TrelImageSave::setStageTimes(std::shared_ptr<TrelImageStageTimes> times)
{
    m_times = std::move(times);
}

void TrelImageSave::setLayerQueue(std::shared_ptr<std::atomic<int>> next)
{
    m_queue = std::move(next);
}

void TrelImageSave::cancel()
{
    // Sets the flag itself, so every worker that was given the same one stops too.
    m_cancelled->store(true);
}

TrelImageSave::Geometry TrelImageSave::imageGeometry() const
{
    return m_rotation ? Geometry{m_sizeB, m_sizeA} : Geometry{m_sizeA, m_sizeB};
}

void TrelImageSave::startGenImages(int first, int end)
{
    // Stays false after a cancelled run, which returns before the end of this method.
    m_finished = false;
    const Geometry geometry = imageGeometry();

    TrelLayerRasterizer::Settings settings;
    settings.width = geometry.width;
    settings.height = geometry.height;
    settings.transform = m_printerType == QLatin1String("KOVA D") ? kovaDTransform() : m_transform;
    settings.mirror = isMirroredType(m_printerType);
    // The unrotated width, even when the image's sides are swapped.
    settings.mirrorWidth = m_sizeA;
    settings.antiAliasing = m_profile.slice.anti_aliasing_level != 0;
    settings.greyLevel = m_profile.slice.anti_aliasing_grey_level;
    settings.blur = m_profile.slice.blur;
    settings.scanlines = true;
    settings.runsOnly = true;

    first = std::max(first, 0);
    end = std::min(end, int(m_layers.size()));
    float last = 0.0f;
    std::unique_ptr<TrelLayerRasterizer> rasterizer;
    // An empty range creates no rasterizer; the loop is then never entered, but the finishing
    // signals still go out.
    if (first < end)
        rasterizer = std::make_unique<TrelLayerRasterizer>(settings);

    // With a queue the argument is unused: fetch_add hands each number to one worker only. The
    // counter has to start at 0 and the workers need the same range, as it is an offset from
    // first: for first = 10 they draw 10, 11, 12 and so on.
    const auto nextLayer = [&](int i) { return m_queue ? first + m_queue->fetch_add(1) : i + 1; };
    for (int i = m_queue ? nextLayer(0) : first; i < end; i = nextLayer(i)) {
        if (m_sendProcess) {
            const float f = float(double(i - first) / double(end - first));
            // Limits the signal to steps of about one percent: with 1000 layers it is sent every
            // tenth layer. The bound lies just under 0.01 so that float rounding does not delay a
            // step.
            if (f - last > 0.00999f) {
                emit process(f);
                last = f;
            }
        }
        if (trelCancelRequested(m_cancelled.get()))
            return;

        rasterizer->render(m_layers.at(i), m_cancelled.get());

        QElapsedTimer timer;
        timer.start();
        const std::optional<uint32_t> adler = rasterizer->scanlinesAdler32();
        // The run encoder needs a checksum value, so it is chosen only when there is one; the
        // scanline encoder accepts its absence.
        TrelPngEncoder::Png png
            = rasterizer->runsAlone() && adler
                  ? TrelPngEncoder::encodeRuns(rasterizer->litRuns(), geometry.width,
                                               geometry.height, *adler)
                  : TrelPngEncoder::encodeScanlines(rasterizer->pixels().data(), geometry.width,
                                                    geometry.height, rasterizer->twoLevel(), adler);
        const qint64 encodeNs = timer.nsecsElapsed();
        if (m_times) {
            m_times->rasterNs += rasterizer->lastRasterNs();
            m_times->blurNs += rasterizer->lastBlurNs();
            m_times->encodeNs += encodeNs;
            m_times->pngBytes += qint64(png.value.size());
            m_times->layers += 1;
        }
        if (!png.ok()) {
            // An empty record would be packed as a layer the printer cannot show.
            emit imageFailed(QStringLiteral("Layer %1: %2").arg(i + 1).arg(png.message));
            // Leaves the loop but not the method, so a failed worker also reports itself finished;
            // only imageFailed tells the two endings apart.
            break;
        }
        qCDebug(lcImageSave) << "helperrrrrrrr" << png.value.size();
        TrelSliceExportHelper::GetInstance()->SetImage(i + 1, std::move(png.value));
        emit layerStored();
    }

    qCDebug(lcImageSave) << "Finished Thread : " << QThread::currentThread();
    // Set before the signals, so that a slot asking isFinished gets true.
    m_finished = true;
    emit completedThread();
    emit finishedThread();
}

void TrelImageSave::SavePNGImages()
{
    TrelSliceExportHelper *store = TrelSliceExportHelper::GetInstance();
    const QMap<int, std::vector<unsigned char>> grid = store->imageGrid();
    const Geometry geometry = imageGeometry();
    // Negative sizes count as 0, as they would turn into huge values in size_t.
    const size_t expected
        = size_t(std::max(0, geometry.width)) * size_t(std::max(0, geometry.height));
    for (int k = 0; k < grid.size(); ++k) {
        // Keys are expected from 0 without gaps: a missing one yields an empty buffer, which fails
        // the size check.
        const std::vector<unsigned char> buffer = grid.value(k);
        // Starts as a failure and is replaced only when the size fits, so one test below covers
        // both a wrong size and an encoder error.
        TrelPngEncoder::Png png
            = TrelPngEncoder::Png::failure(QStringLiteral("the raw image holds %1 bytes, not %2")
                                               .arg(buffer.size())
                                               .arg(expected));
        if (buffer.size() == expected)
            png = TrelPngEncoder::encodeGray8(buffer.data(), geometry.width, geometry.height,
                                              geometry.width);
        if (!png.ok()) {
            emit imageFailed(QStringLiteral("Layer %1: %2").arg(k + 1).arg(png.message));
            // One bad image does not hold up the others, unlike in startGenImages.
            continue;
        }
        store->SetImage(k + 1, std::move(png.value));
    }
    store->ClearImageGrid();
}

QImage TrelImageSave::convertImage(const QImage &image)
{
    if (image.isNull() || image.depth() != 8)
        return {};
    // Columns beyond a multiple of three are dropped: a width of 10 gives 3 pixels.
    const int w = image.width() / 3;
    const int h = image.height();
    QImage out(w, h, QImage::Format_RGB888);
    if (out.isNull())
        return {};
    for (int y = 0; y < h; ++y) {
        // Rows are fetched one by one because QImage pads them to four bytes: three RGB pixels
        // fill 9 of 12 bytes.
        const uchar *src = image.constScanLine(y);
        uchar *dst = out.scanLine(y);
        for (int k = 0; k < w; ++k) {
            // Source bytes 10, 20, 30 become the pixel 30, 20, 10.
            dst[3 * k] = src[3 * k + 2];
            dst[3 * k + 1] = src[3 * k + 1];
            dst[3 * k + 2] = src[3 * k];
        }
    }
    return out;
}

#include "moc_TrelImageSave.cpp"
