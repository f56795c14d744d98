/*
 * Takes a job's zip archive apart. parseTaskOnly unpacks the job description and parses it,
 * reporting by signal; extractFileNameFromTcode unpacks description and G-code and leaves their
 * paths in members; readArchiveLayerImage decodes one layer picture in memory. All three position
 * a QuaZip on an entry and then go through readCurrentEntry, which lets checkDeclaredSize judge
 * the entry first. The two unpacking paths share m_unzipDir, so starting either one deletes the
 * folder that the previous one made.
 */
#include "slice/TrelParseTcode.h"

#include "modelio/TrelReadBudget.h"

#include "printer/TrelXmlDocument.h"
#include "scene/TrelConstants.h"
#include "scene/TrelDirectory.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <exception>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

Q_DECLARE_LOGGING_CATEGORY(lcSliceRead)

namespace {

const QString TaskEntry = QStringLiteral("task.xml");
const QString GcodeEntry = QStringLiteral("lcd.gcode");

// Largest entries taken from an archive. A job description is a few kilobytes
// and a G-code line per layer is under 200 bytes; a screen PNG is at most a
// few tens of megabytes even without any compression.
constexpr qint64 TaskSizeLimit = qint64(16) << 20;
constexpr qint64 GcodeSizeLimit = qint64(256) << 20;
// Bounds both the PNG file taken from the archive and, passed on to decodePng, the decoding of it.
constexpr qint64 ImageSizeLimit = qint64(64) << 20;
// Deflate cannot expand data by more than about 1032:1.
constexpr quint64 MaxDeflateRatio = 1100;
constexpr qint64 ChunkSize = 64 * 1024;

// Checks the sizes that the archive declares for its current entry against the
// archive's own size and the entry's limit, before anything is read.
bool checkDeclaredSize(QuaZip &zip, qint64 archiveSize, qint64 sizeLimit, quint64 *size,
                       QString *error)
{
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info)) {
        *error = QStringLiteral("the entry's directory record cannot be read");
        return false;
    }
    const bool stored = info.method == 0;
    // The order matters: once compressedSize is bounded by the real file size, the product in the
    // last test cannot realistically wrap. A stored entry must declare equal sizes. 1000
    // compressed bytes may declare up to 1100000; an entry of 0 compressed bytes counts as 1, so
    // it may declare up to 1100.
    if (info.compressedSize > quint64(archiveSize)
        || (stored && info.uncompressedSize != info.compressedSize)
        || info.uncompressedSize > std::max<quint64>(info.compressedSize, 1) * MaxDeflateRatio) {
        *error = QStringLiteral("entry \"%1\" declares %2 bytes from %3 compressed bytes in an "
                                "archive of %4 bytes")
                     .arg(info.name)
                     .arg(info.uncompressedSize)
                     .arg(info.compressedSize)
                     .arg(archiveSize);
        return false;
    }
    const qint64 budget = TrelReadBudget::inflatedBytesFor(archiveSize);
    // The ratio test above looks at the entry alone; this one ties the result to the size of the
    // whole archive, so a small archive gets a small allowance even if the entry's own limit is
    // far higher.
    if (info.uncompressedSize > quint64(budget)) {
        *error = QStringLiteral("entry \"%1\" declares %2 bytes, more than the %3 bytes an "
                                "archive of %4 bytes may inflate to")
                     .arg(info.name)
                     .arg(info.uncompressedSize)
                     .arg(budget)
                     .arg(archiveSize);
        return false;
    }
    if (info.uncompressedSize > quint64(sizeLimit)) {
        *error = QStringLiteral("entry \"%1\" of %2 bytes is larger than %3 bytes")
                     .arg(info.name)
                     .arg(info.uncompressedSize)
                     .arg(sizeLimit);
        return false;
    }
    *size = info.uncompressedSize;
    return true;
}

// Reads the current entry in chunks, never more than it declared; its checksum
// is verified when it is closed.
bool readCurrentEntry(QuaZip &zip, qint64 archiveSize, qint64 sizeLimit, QIODevice *sink,
                      QString *error)
{
    // The zip must already stand on the wanted entry. What the sink received before a failure
    // stays there, so the caller has to discard it.
    quint64 declared = 0;
    if (!checkDeclaredSize(zip, archiveSize, sizeLimit, &declared, error))
        return false;
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly)) {
        qCDebug(lcSliceRead) << "ZipFile open fail!";
        *error = QStringLiteral("entry \"%1\" cannot be opened").arg(zip.getCurrentFileName());
        return false;
    }
    QByteArray chunk;
    quint64 total = 0;
    while (total < declared) {
        // The last read asks only for the rest: 150000 declared bytes come as 65536, 65536 and
        // 18928.
        chunk = entry.read(std::min<qint64>(ChunkSize, qint64(declared - total)));
        // An empty chunk means a read error or an early end. Both leave total short of declared,
        // which is reported after the loop.
        if (chunk.isEmpty())
            break;
        total += quint64(chunk.size());
        if (sink->write(chunk) != chunk.size()) {
            *error = QStringLiteral("entry \"%1\" cannot be written out")
                         .arg(zip.getCurrentFileName());
            return false;
        }
    }
    // Closing must come before getZipError is asked, since a checksum mismatch is only found by
    // the close. The byte count is compared as well, because the checksum is judged only for an
    // entry read to its end.
    entry.close();
    if (total != declared || entry.getZipError() != UNZ_OK) {
        *error = QStringLiteral("entry \"%1\" is damaged (%2 of %3 bytes)")
                     .arg(zip.getCurrentFileName())
                     .arg(total)
                     .arg(declared);
        return false;
    }
    return true;
}

} // namespace

bool TrelParseTcode::makeUnzipDir()
{
    // Each unpack gets its own folder; the previous one is ours and goes.
    removeUnzipDir();
    // The timestamp follows "tmp" without a separator, so the folder is named "tmp" plus 17 digits
    // and lies directly in the create location. The milliseconds keep quick successive unpacks
    // apart.
    m_unzipDir = CROSS_OS_GetDirectoryFromLocationTag(QLatin1String(Trel::LocationTag::Create))
                 + QStringLiteral("/tmp")
                 + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    QDir dir(m_unzipDir);
    // A folder that already existed is used but not marked as created here, so removeUnzipDir will
    // leave it and its contents alone.
    m_unzipDirCreated = !dir.exists();
    if (m_unzipDirCreated && !dir.mkpath(QStringLiteral("."))) {
        m_unzipDirCreated = false;
        return false;
    }
    return true;
}

// Deletes only a folder that makeUnzipDir created. The test for an empty path matters because QDir
// takes an empty path as the working directory. Clearing the flag makes a second call do nothing.
void TrelParseTcode::removeUnzipDir()
{
    if (m_unzipDirCreated && !m_unzipDir.isEmpty())
        QDir(m_unzipDir).removeRecursively();
    m_unzipDirCreated = false;
}

// Copies the zip's current entry to target, setting the error text on failure. The archive's size
// is taken from m_filePath, so that member must name the file the zip was opened on.
bool TrelParseTcode::unpackEntry(QuaZip &zip, const QString &target, qint64 sizeLimit)
{
    // Removed up front so that a failed unpack cannot leave an older file to be taken for the new
    // one.
    QFile::remove(target);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        setError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(target), out.errorString()));
        return false;
    }
    QString what;
    if (!readCurrentEntry(zip, QFileInfo(m_filePath).size(), sizeLimit, &out, &what)) {
        out.cancelWriting();
        setError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_filePath), what));
        return false;
    }
    // QSaveFile writes to a temporary file and renames it here, so target appears only when
    // complete. Late write errors also show up at this point.
    if (!out.commit()) {
        setError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(target), out.errorString()));
        return false;
    }
    return true;
}

void TrelParseTcode::parseTaskOnly(const QString &path)
{
    clearResults();
    m_filePath = path;
    m_cancelRequested = false;

    const QString code = QStringLiteral("3004");
    // Logs m_error, so setError has to run before each call.
    auto fail = [this](const QString &failureCode) {
        qCWarning(lcSliceRead).noquote() << "slice archive" << failureCode << m_error;
        emit taskFailed(failureCode);
    };
    // A caller waits for exactly one signal, so failing to open is reported too.
    QuaZip zip(path);
    if (path.isEmpty() || !QFileInfo::exists(path) || !zip.open(QuaZip::mdUnzip)) {
        setError(
            QStringLiteral("%1: not a readable zip archive").arg(QDir::toNativeSeparators(path)));
        fail(QStringLiteral("1001"));
        return;
    }
    if (!makeUnzipDir()) {
        setError(QStringLiteral("%1: cannot be created").arg(QDir::toNativeSeparators(m_unzipDir)));
        fail(code);
        return;
    }

    try {
        // The loop does not stop at a match: a second entry of the same name would be unpacked
        // over the first and parsed as well. With no such entry the run still ends in
        // taskFinished, with the results as clearResults left them.
        for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
            if (zip.getCurrentFileName() != TaskEntry)
                continue;
            const QString target = m_unzipDir + QLatin1Char('/') + TaskEntry;
            if (!unpackEntry(zip, target, TaskSizeLimit)) {
                fail(code);
                return;
            }
            m_taskFilePath = target;
            if (!parseTask()) {
                fail(code);
                return;
            }
        }
    } catch (WorkStatus) {
        // A WorkStatus thrown while parsing ends the run as canceled, without an error text or a
        // failure code.
        emit taskCanceled();
        return;
    } catch (const std::exception &e) {
        // Other exceptions become an ordinary failure, so the waiting caller still gets its one
        // signal.
        setError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                              QString::fromLocal8Bit(e.what())));
        fail(code);
        return;
    }
    emit taskFinished(m_filePath);
}

bool TrelParseTcode::parseTask()
{
    QFile file(m_taskFilePath);
    // readAll takes the whole file into memory, so its size is tested before it is opened.
    if (!file.exists() || file.size() > TaskSizeLimit || !file.open(QIODevice::ReadOnly)) {
        setError(
            QStringLiteral("%1: cannot be read").arg(QDir::toNativeSeparators(m_taskFilePath)));
        return false;
    }
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!trelSetXmlContent(document, file.readAll(), &message, &line, &column)) {
        setError(QStringLiteral("%1:%2:%3: %4")
                     .arg(QDir::toNativeSeparators(m_taskFilePath))
                     .arg(line)
                     .arg(column)
                     .arg(message));
        return false;
    }
    file.close();

    return parseTaskDocument(document.documentElement());
}

// True only when the G-code entry was unpacked; m_taskFilePath may be set even when the result is
// false.
bool TrelParseTcode::extractFileNameFromTcode()
{
    m_taskFilePath.clear();
    m_gcodeFilePath.clear();
    if (!QFileInfo::exists(m_filePath))
        return false;
    QuaZip zip(m_filePath);
    if (!zip.open(QuaZip::mdUnzip)) {
        qCCritical(lcSliceRead) << "Could not open tcode.";
        return false;
    }
    if (!makeUnzipDir())
        return false;

    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        if (name == TaskEntry) {
            const QString target = m_unzipDir + QLatin1Char('/') + TaskEntry;
            if (!unpackEntry(zip, target, TaskSizeLimit))
                return false;
            m_taskFilePath = target;
        } else if (name == GcodeEntry) {
            const QString target = m_unzipDir + QLatin1Char('/') + GcodeEntry;
            if (!unpackEntry(zip, target, GcodeSizeLimit))
                return false;
            m_gcodeFilePath = target;
            // The scan ends here, so the job description is picked up only if it comes earlier in
            // the archive.
            return true;
        }
    }
    return false;
}

TrelOutcome TrelParseTcode::readArchiveLayerImage(const QString &archivePath, int layer,
                                                  QImage *image)
{
    *image = QImage();
    QString what;
    QuaZip zip(archivePath);
    // The number is used as given, without padding: layer 12 is "12.png".
    const QString entry = QString::number(layer) + QStringLiteral(".png");
    if (!zip.open(QuaZip::mdUnzip)) {
        what = QStringLiteral("not a readable zip archive");
    } else if (!zip.setCurrentFile(entry)) {
        what = QStringLiteral("no entry \"%1\"").arg(entry);
    } else {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (readCurrentEntry(zip, QFileInfo(archivePath).size(), ImageSizeLimit, &buffer, &what)) {
            buffer.close();
            *image = decodePng(png, ImageSizeLimit);
            return TrelOutcome::success();
        }
    }
    // Every failure above arrives here with its reason in what, and the image is still the null
    // one set at the start.
    return TrelOutcome::failure(
        QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(archivePath), what));
}
