/*
 * Reads a slice package front to back in one pass: a scrambled header, the job XML, the G-code and
 * then one record per image, each section introduced by a token. executeParse opens the file,
 * hands it to readPackage and turns the returned code, or an exception, into the closing signal.
 * The stages build on each other through members: the job section supplies the layer count, screen
 * and printer type that readImageRecords uses for its previews, and checkJobValues compares the
 * job with what the G-code and images turned out to hold. readLayerImage stands apart and later
 * fetches one full-size picture by a recorded offset.
 */
#include "slice/TrelParseTcode.h"

#include "modelio/TrelLoadingError.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scenegraph/TrelProgressHandler.h"
#include "slice/TrelSlicePackage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

// Debug lines (the whole job text among them) only when asked for.
Q_LOGGING_CATEGORY(lcSliceRead, "trel.slice.read", QtInfoMsg)

namespace {

// Image ids use 24 bits, with the layer number above the lowest byte, so the highest layer an id
// can name is 0xFFFFFF >> 8 = 65535.
constexpr quint32 MaxImageId = 0xFFFFFF;
// Layer images are screen-sized; the largest screen the writer renders for.
constexpr qint64 MinDecodePixelLimit = qint64(5760) * 3600;
// The previews of a 500-layer job on the largest screen take about 1 GB; a
// package asking for more than this is damaged or forged.
constexpr qint64 PreviewByteBudget = qint64(2) << 30;
// Far above the screens of the series, whose layer images are allocated at this size.
constexpr int LargestScreenSide = 16384;
// Upper bound, itself allowed, for the first profile's layer thickness in checkJobValues.
constexpr double ThickestLayerMm = 10.0;
// Units of the G-code section read at a time.
constexpr qint64 GcodeChunkUnits = qint64(1) << 19;

// Used for the counts, lengths and ids of the package: bytes 00 00 01 2C give 300. The cast to
// uchar keeps bytes of 0x80 and above from being sign-extended, and widening to quint32 before the
// shift keeps the top byte out of the sign bit of an int.
quint32 bigEndian(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

// Used for the section tokens, which are stored in the opposite byte order to the numbers: bytes
// 01 02 00 00 give 513. The caller must have made sure that four bytes are there.
qint32 littleEndian(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return qint32(quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16)
                  | (quint32(u[3]) << 24));
}

// Reads exactly count bytes, or nothing when the device holds fewer, so that no
// buffer is ever sized by an unchecked number.
bool readExactly(QIODevice &device, qint64 count, QByteArray *out)
{
    // A refusal here leaves both the position and *out as they were, so a caller can still report
    // device.pos(). A count of 0 passes and yields an empty array.
    if (count < 0 || count > device.size() - device.pos())
        return false;
    *out = device.read(count);
    // The size check above does not cover a read error, which shows up here as a short result.
    return out->size() == count;
}

// Linear scale of the previews, falling as the layer count grows because all of them are held in
// memory together. The limits are exclusive: 500 layers still get 0.3, 501 get 0.15. The memory
// per picture falls with the square, so halving the scale quarters it.
float previewScale(int layers)
{
    if (layers > 5000)
        return 0.05f;
    if (layers > 3000)
        return 0.08f;
    if (layers > 1000)
        return 0.1f;
    if (layers > 500)
        return 0.15f;
    return 0.3f;
}

QString place(const QString &filePath, qint64 offset)
{
    return QStringLiteral("%1 at byte %2").arg(QDir::toNativeSeparators(filePath)).arg(offset);
}

} // namespace

// Gives a null image for empty, unreadable or oversized data alike; the caller does not learn
// which.
QImage TrelParseTcode::decodePng(const QByteArray &png, qint64 pixelLimit)
{
    if (png.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // The size comes from the PNG header, before any pixel is decoded, which is what lets the
    // limit act ahead of the allocation.
    const QSize size = reader.size();
    // The product is formed in 64 bits, since two large int sides would overflow before the
    // comparison.
    if (!size.isValid() || qint64(size.width()) * size.height() > pixelLimit)
        return QImage();
    return reader.read();
}

TrelParseTcode::TrelParseTcode(QObject *parent)
    : QObject(parent)
    , m_layerInfos(QSharedPointer<QList<LayerInfo>>::create())
    , m_progress(new TrelDefaltProgressHandler())
{
    m_progress->info = tr("Loading Slice File");
    m_progress->stage = 1;
    m_progress->stageCount = 1;
    // The current printer type has observers on the GUI thread, so the change
    // asked for by a package's Device element is carried out there.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // With the application object as context, the queued lambda runs on that object's thread
        // and not on the reader's. Without an application there is no event loop to deliver to,
        // and no connection is made.
        connect(
            this, &TrelParseTcode::printerTypeFound, app,
            [](const QString &type) { TrelPrinterTypeMgr::getInstance()->updatePrinterType(type); },
            Qt::QueuedConnection);
    }
    qCDebug(lcSliceRead) << "Loading Slice File";
}

TrelParseTcode::~TrelParseTcode()
{
    removeUnzipDir();
}

// Only raises a flag; the read notices it at its next throwIfCanceled. executeParse lowers the
// flag on entry, so a request concerns the read in progress.
void TrelParseTcode::cancel()
{
    m_cancelRequested = true;
}

// The job figures, printer property and layer timings stay until clearResults starts the next
// read.
void TrelParseTcode::reset()
{
    m_images.clear();
    m_layerOffsets.clear();
}

TrelParseTcode::JobInfo TrelParseTcode::getJobInfo() const
{
    return m_jobInfo;
}

TrelPrinterProperty TrelParseTcode::getPrinterProperty() const
{
    return m_printerProperty;
}

QList<QImage> TrelParseTcode::getImages() const
{
    return m_images;
}

QMap<int, qint64> TrelParseTcode::getLayerOffsets() const
{
    return m_layerOffsets;
}

// Hands out the shared list itself and not a copy of its entries.
QSharedPointer<QList<TrelParseTcode::LayerInfo>> TrelParseTcode::getLayerInfos() const
{
    return m_layerInfos;
}

QString TrelParseTcode::getFilePath() const
{
    return m_filePath;
}

QString TrelParseTcode::getUnzipDir() const
{
    return m_unzipDir;
}

QString TrelParseTcode::getTaskFilePath() const
{
    return m_taskFilePath;
}

QString TrelParseTcode::getGcodeFilePath() const
{
    return m_gcodeFilePath;
}

QString TrelParseTcode::errorString() const
{
    // The returned copy is made before the guard is released, so the caller never holds a string
    // that is still being written.
    std::lock_guard<std::mutex> guard(m_errorLock);
    return m_error;
}

void TrelParseTcode::setError(const QString &error)
{
    std::lock_guard<std::mutex> guard(m_errorLock);
    m_error = error;
}

// The thrown enum is no std::exception, which is how executeParse tells a cancelled read from a
// failed one.
void TrelParseTcode::throwIfCanceled() const
{
    if (m_cancelRequested)
        throw WorkCanceled;
}

void TrelParseTcode::updateProgress(float fraction)
{
    m_progress->updateProgress(fraction);
}

// Every read starts from nothing: values of a package read earlier must never
// show up as those of the next one.
void TrelParseTcode::clearResults()
{
    m_images.clear();
    m_layerOffsets.clear();
    m_jobInfo = JobInfo();
    m_unreadableJobValue.clear();
    m_printerProperty = TrelPrinterProperty();
    // A new list replaces the old one instead of clearing it, so an owner still holding the
    // previous pointer keeps the previous package's timings unchanged.
    m_layerInfos = QSharedPointer<QList<LayerInfo>>::create();
    m_readPrinterType.clear();
    m_previewBytes = 0;
    m_gcodeLayers = 0;
    // While this is false, checkJobValues leaves out the screen and thickness checks.
    m_deviceRead = false;
    setError(QString());
}

// Returning the code lets a stage record the message and leave in one statement. It needs
// m_filePath to be set already, since the message names the file.
QString TrelParseTcode::failure(const QString &code, qint64 offset, const QString &what)
{
    setError(QStringLiteral("%1: %2").arg(place(m_filePath, offset), what));
    qCWarning(lcSliceRead).noquote() << "slice package" << code << m_error;
    return code;
}

// Order matters at the start: old results go first, then the path is set, because the failures
// below build their message from it. Each way out emits one signal and returns or ends.
void TrelParseTcode::executeParse(const QString &path)
{
    clearResults();
    m_filePath = path;
    m_cancelRequested = false;

    // Read-only: viewing a package must work on write-protected media as well.
    QFile file(path);
    if (trelIsUnreadableKind(path)) {
        failure(QStringLiteral("1001"), 0, trelNotRegularFileText().trimmed());
        emit taskFailed(QStringLiteral("1001"));
        return;
    }
    const TrelOutcome opened = trelOpenRegularFile(file);
    if (!opened) {
        failure(QStringLiteral("1001"), 0, opened.message);
        emit taskFailed(QStringLiteral("1001"));
        return;
    }

    QString code;
    try {
        code = readPackage(file);
    } catch (WorkStatus) {
        // The file is closed before the signal goes out, here and on the normal way out, so the
        // reader no longer holds it open when a receiver reacts.
        file.close();
        emit taskCanceled();
        return;
    } catch (const std::exception &e) {
        // Out of memory in a stage still ends the read with that stage's code.
        code = failure(m_stageCode, file.pos(), QString::fromLocal8Bit(e.what()));
    }
    file.close();
    if (code.isEmpty())
        emit taskFinished(m_filePath);
    else
        emit taskFailed(code);
}

// Sections up to the images are counted in units of two stored bytes, which unscramble turns back
// into content; the image records are read as they are. The device is left at the end of one
// section for the next to start from, so the stages cannot be reordered.
QString TrelParseTcode::readPackage(QIODevice &device)
{
    using namespace TrelSlicePackage;

    // Set ahead of each stage's work, so that an exception such as a failed allocation is reported
    // by executeParse under the stage it struck.
    m_stageCode = QStringLiteral("2001");
    QByteArray units;
    if (!readExactly(device, HeaderSectionSize, &units))
        return failure(QStringLiteral("2001"), 0,
                       QStringLiteral("the header needs %1 bytes, the file has %2")
                           .arg(HeaderSectionSize)
                           .arg(device.size()));
    const QByteArray header = unscramble(units, HeaderKey);
    // The token is compared before the other fields are used: with a wrong one the counts behind
    // it mean nothing.
    if (littleEndian(header.constData()) != HeaderToken)
        return failure(QStringLiteral("2002"), 0, QStringLiteral("no slice package header"));
    const quint32 version = bigEndian(header.constData() + 4);
    const qint32 jobUnits = qint32(bigEndian(header.constData() + 8));
    const qint32 gcodeUnits = qint32(bigEndian(header.constData() + 12));
    const qint32 imageCount = qint32(bigEndian(header.constData() + 16));
    qCDebug(lcSliceRead) << "version" << version * 0.1 << "job" << jobUnits << "gcode" << gcodeUnits
                         << "images" << imageCount;

    updateProgress(0.01f);
    m_stageCode = QStringLiteral("3001");
    const qint64 jobStart = device.pos();
    // Widening before doubling keeps the largest count from overflowing; 1200 units ask for 2400
    // bytes. A count with its top bit set has become negative and is refused first.
    if (jobUnits < 0 || !readExactly(device, 2 * qint64(jobUnits), &units))
        return failure(QStringLiteral("3001"), jobStart,
                       QStringLiteral("the job section of %1 units runs past the end of the file")
                           .arg(jobUnits));
    QByteArray content = unscramble(units, JobKey);
    // The stored form is twice as long as the text and is dropped before the XML parser needs
    // memory.
    units.clear();
    // The size test must come first: a section of 0 units passes the read above and has no token
    // to look at.
    if (content.size() < TokenSize || littleEndian(content.constData()) != JobToken)
        return failure(QStringLiteral("3002"), jobStart, QStringLiteral("no job section token"));
    if (!parseTaskByContent(
            QString::fromUtf8(content.constData() + TokenSize, content.size() - TokenSize)))
        return failure(QStringLiteral("3003"), jobStart + 2 * TokenSize,
                       QStringLiteral("the job description is not XML"));
    content.clear();

    updateProgress(0.02f);
    m_stageCode = QStringLiteral("4001");
    const QString gcodeFailure = readGcodeSection(device, gcodeUnits);
    if (!gcodeFailure.isEmpty())
        return gcodeFailure;

    updateProgress(0.03f);
    m_stageCode = QStringLiteral("5003");
    // A count of 0 or less skips the records and leaves no offsets, so a job that claims layers is
    // then refused by checkJobValues.
    if (imageCount >= 1) {
        const QString code = readImageRecords(device, imageCount);
        if (!code.isEmpty())
            return code;
    }
    return checkJobValues();
}

// A forged or damaged job would show times, volumes and heights that are no numbers
// and still be offered for saving and sending; its values are checked once the
// package has shown what it holds.
QString TrelParseTcode::checkJobValues()
{
    const auto refuse
        = [this](const QString &what) { return failure(QStringLiteral("3005"), 0, what); };
    // Gives an empty string for an acceptable value, like the stages themselves; 0 passes, while
    // NaN, infinities and negative values do not.
    const auto measure = [&](const char *name, double value) {
        if (std::isfinite(value) && value >= 0.0)
            return QString();
        return refuse(QStringLiteral("the job's %1 %2 is not a finite number of 0 or more")
                          .arg(QLatin1String(name))
                          .arg(value));
    };
    const JobInfo &job = m_jobInfo;
    // A layer counts only as far as both sources reach: 300 G-code layers and 298 image offsets
    // hold 298, so a job of 298 or fewer passes and one of 300 is refused.
    const qint64 held = std::min<qint64>(m_gcodeLayers, m_layerOffsets.size());
    // No layers at all is the page's own "no layers" warning.
    if (!m_unreadableJobValue.isEmpty())
        return refuse(QStringLiteral("the job's %1 is not a whole number of seconds from 0 to %2")
                          .arg(m_unreadableJobValue)
                          .arg(std::numeric_limits<int>::max()));
    // The message says what the value is and what is allowed.
    if (job.layers < 0 || (job.layers > 0 && job.layers > held))
        return refuse(QStringLiteral("the job's layer count %1 is outside 0 to %2, the layers the "
                                     "G-code and the layer images hold")
                          .arg(job.layers)
                          .arg(held));
    if (job.time < 0)
        return refuse(QStringLiteral("the job's time %1 s is negative; 0 s or more is allowed")
                          .arg(job.time));
    for (const auto &[name, value] :
         {std::pair{"volume", job.volume}, {"price", job.price}, {"weight", job.weight}}) {
        const QString code = measure(name, double(value));
        if (!code.isEmpty())
            return code;
    }
    // Without a Device element the current printer type stands in.
    const TrelPrinterProperty::PrinterType &screen = m_printerProperty.printerType;
    if (!m_deviceRead)
        return QString();
    if (screen.width <= 0 || screen.height <= 0 || screen.width > LargestScreenSide
        || screen.height > LargestScreenSide)
        return refuse(QStringLiteral("the screen of %1 x %2 pixels is not one of 1 to %3 pixels "
                                     "a side")
                          .arg(screen.width)
                          .arg(screen.height)
                          .arg(LargestScreenSide));
    // Written as a negated acceptance so that NaN, for which the comparison is false, lands among
    // the refused values.
    if (!(std::isfinite(screen.pixel_size) && screen.pixel_size >= 0.0f))
        return refuse(QStringLiteral("the screen's pixel size %1 is not a number of 0 or more")
                          .arg(double(screen.pixel_size)));
    // Only the first profile is looked at; 0.05 mm passes, 0 and 12 mm do not.
    if (!m_printerProperty.profiles.isEmpty()) {
        const double thickness = m_printerProperty.profiles.first().slice.thickness;
        if (!(std::isfinite(thickness) && thickness > 0.0 && thickness <= ThickestLayerMm))
            return refuse(QStringLiteral("the layer thickness %1 mm is not more than 0 and at "
                                         "most %2 mm")
                              .arg(thickness)
                              .arg(ThickestLayerMm));
    }
    return QString();
}

// The section in pieces of a megabyte: a package's G-code may hold hundreds of
// megabytes, of which only the layer timings are kept.
QString TrelParseTcode::readGcodeSection(QIODevice &device, qint32 units)
{
    using namespace TrelSlicePackage;
    // Kept for the messages: a fault in a later piece is still reported at the start of the
    // section.
    const qint64 start = device.pos();
    const QString pastTheEnd
        = QStringLiteral("the G-code section of %1 units runs past the end of the file").arg(units);
    // The whole section is measured before the first piece is handed over, so a cut-off file fails
    // before any timing is parsed.
    if (units < 0 || 2 * qint64(units) > device.size() - start)
        return failure(QStringLiteral("4001"), start, pastTheEnd);
    QString code;
    qint64 left = units;
    bool first = true;
    QByteArray stored;
    // The G-code reader pulls pieces by calling this function until it gives false. False means
    // both the end and a fault; the captured code tells them apart afterwards.
    parseGcodePieces([&](QByteArray &piece) {
        // The test on first lets a section of 0 units through once, so that it fails the token
        // check with 4002 instead of passing as an empty success.
        if (left <= 0 && !first)
            return false;
        // For 600000 units the first call takes 524288 and the second the remaining 75712; the
        // third ends the reading.
        const qint64 take = std::min(left, GcodeChunkUnits);
        if (!readExactly(device, 2 * take, &stored)) {
            code = failure(QStringLiteral("4001"), start, pastTheEnd);
            return false;
        }
        piece = unscramble(stored, GcodeKey);
        left -= take;
        if (first) {
            first = false;
            if (piece.size() < TokenSize || littleEndian(piece.constData()) != GcodeToken) {
                code = failure(QStringLiteral("4002"), start,
                               QStringLiteral("no G-code section token"));
                return false;
            }
            // Only the first piece carries the token, which must not reach the parser as G-code
            // text.
            piece.remove(0, TokenSize);
        }
        return true;
    });
    return code;
}

QString TrelParseTcode::readImageRecords(QIODevice &device, int imageCount)
{
    using namespace TrelSlicePackage;

    // A header that counts more records than the job has layers must not buy
    // larger previews.
    const float scale = previewScale(std::max(m_jobInfo.layers, imageCount - 1));
    const TrelPrinterProperty::PrinterType &screen = m_printerProperty.printerType;
    // These sides come straight from the job, as checkJobValues runs only after the records;
    // negative ones therefore count as 0. The floor of 5760 x 3600 = 20736000 pixels applies when
    // the job names a smaller screen or none.
    const qint64 pixelLimit = std::max(MinDecodePixelLimit, qint64(std::max(screen.width, 0))
                                                                * std::max(screen.height, 0));
    // Decided by the package's own printer type: the change of the current type
    // that it asked for happens later, on the GUI thread.
    const QString printerType = m_readPrinterType.isEmpty()
                                    ? TrelPrinterTypeMgr::getInstance()->getPrinterType()
                                    : m_readPrinterType;
    // Previews are always flipped vertically; types with this prefix are flipped horizontally too,
    // which together is a half turn.
    const bool turnBoth = printerType.startsWith(QLatin1String("KOVA"));

    // Starts at the 0.03 readPackage has just reported. The first report thus needs a fraction
    // above 0.04, giving more than 0.032, and progress does not step back.
    float lastFraction = 0.03f;
    for (int i = 0; i < imageCount; ++i) {
        throwIfCanceled();
        // Taken before the record header is read, because readLayerImage expects the offset of the
        // token.
        const qint64 recordStart = device.pos();
        QByteArray head;
        if (!readExactly(device, ImageRecordHeaderSize, &head))
            return failure(
                QStringLiteral("5001"), recordStart,
                QStringLiteral("image record %1 of %2 is cut off").arg(i + 1).arg(imageCount));
        if (littleEndian(head.constData()) != ImageToken)
            return failure(QStringLiteral("5002"), recordStart,
                           QStringLiteral("image record %1 has no record token").arg(i + 1));

        const float fraction = float(i) / float(imageCount);
        if (fraction - lastFraction > 0.01f) {
            // Images fill the range up to 0.8: the record with i = 20 of 40 reports 0.4.
            updateProgress(0.8f * fraction);
            lastFraction = fraction;
        }

        const quint32 id = bigEndian(head.constData() + 4);
        // A length of 2^31 or more turns negative here and is refused below.
        const qint32 length = qint32(bigEndian(head.constData() + 8));
        QByteArray png;
        if (length < 0 || !readExactly(device, length, &png))
            return failure(QStringLiteral("5003"), recordStart + ImageRecordHeaderSize,
                           QStringLiteral("image record %1 declares %2 PNG bytes, the file has %3")
                               .arg(i + 1)
                               .arg(length)
                               .arg(device.size() - device.pos()));

        // The lowest byte of the id is dropped: 0x000C01 is layer 12.
        const int layer = int(id >> 8);
        // Ids below 256 give layer 0 and are passed over. The PNG bytes were read before this
        // point, so the device already stands at the next record.
        if (id > MaxImageId || layer <= 0)
            continue;
        // A second record for the same layer replaces the offset, so the map's size, used by
        // checkJobValues, counts distinct layers. The offset is kept even when the picture cannot
        // be decoded.
        m_layerOffsets.insert(layer, recordStart);
        QImage image = decodePng(png, pixelLimit);
        png.clear();
        if (!image.isNull()) {
            // A 1440 x 2560 picture at scale 0.3 becomes 432 x 768. The fast transformation picks
            // existing pixels without smoothing.
            image = image.scaled(int(image.width() * scale), int(image.height() * scale),
                                 Qt::IgnoreAspectRatio, Qt::FastTransformation);
            image = image.mirrored(turnBoth, true);
        }
        // The sum is checked after each preview is made, so at most one preview goes beyond the
        // budget before the read ends. A null image adds 0.
        m_previewBytes += image.sizeInBytes();
        if (m_previewBytes > PreviewByteBudget)
            return failure(
                QStringLiteral("5003"), recordStart,
                QStringLiteral("the layer previews exceed %1 MiB").arg(PreviewByteBudget >> 20));
        // A null image is appended as well, which keeps the previews in step with the layer
        // records.
        m_images.append(image);
    }
    return QString();
}

// Works without any member of a reader, on a device the caller has opened. Since the offset was
// recorded earlier, the position, token and length are all checked again.
TrelOutcome TrelParseTcode::readLayerImage(QIODevice &device, qint64 offset, QImage *image)
{
    using namespace TrelSlicePackage;
    auto fail = [&](const QString &what) {
        return TrelOutcome::failure(
            QStringLiteral("slice package at byte %1: %2").arg(offset).arg(what));
    };
    *image = QImage();
    // An offset equal to the file size gets past this line and fails at the record header, where
    // no bytes are left.
    if (offset < 0 || offset > device.size() || !device.seek(offset))
        return fail(QStringLiteral("no image record here"));
    QByteArray head;
    if (!readExactly(device, ImageRecordHeaderSize, &head))
        return fail(QStringLiteral("the image record is cut off"));
    if (littleEndian(head.constData()) != ImageToken)
        return fail(QStringLiteral("no image record token"));
    const qint32 length = qint32(bigEndian(head.constData() + 8));
    QByteArray png;
    if (length < 0 || !readExactly(device, length, &png))
        return fail(
            QStringLiteral("the PNG data of %1 bytes runs past the end of the file").arg(length));
    // The buffer refers to png without copying it, so png must outlive the read below.
    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    *image = QImageReader(&buffer, "png").read();
    return TrelOutcome::success();
}

#include "moc_TrelParseTcode.cpp"
