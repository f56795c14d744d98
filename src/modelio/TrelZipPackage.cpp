/*
 * Reads single entries out of a zip archive through QuaZip without taking the sizes it declares on
 * trust. Once the archive is open, an entry is made current by name or as the first one, its
 * directory record is checked, and a forward-only device is handed out that counts its bytes up to
 * the declared size. The archive object has one current entry, so the package keeps at most one
 * entry device and drops it before moving on. Failures up to the opening of an entry go to
 * errorString(); failures while reading stay in the entry device and show through entryError().
 */
#include "modelio/TrelZipPackage.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

constexpr int methodStored = 0;
constexpr int methodDeflated = 8;
// Deflate cannot expand more than about 1032 to 1; the slack covers tiny entries.
constexpr qint64 deflateMaximumRatio = 1032;
constexpr qint64 deflateRatioSlack = 4096;

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

// The inflated bytes of one entry, no more than its declared size. At the declared end
// the entry is closed, which checks its CRC; an entry that ends early, does not inflate
// or fails its CRC makes the read fail with -1.
class TrelZipEntryDevice final : public QIODevice
{
public:
    // The file object reads whatever entry is current in zip, so the caller selects it first; name
    // only serves the messages. The zip must outlive this device.
    TrelZipEntryDevice(QuaZip *zip, const QString &name, qint64 declaredSize)
        : m_file(zip)
        , m_name(name)
        , m_declared(declaredSize)
    {}

    ~TrelZipEntryDevice() override
    {
        if (m_file.isOpen())
            m_file.close();
    }

    bool openEntry()
    {
        if (!m_file.open(QIODevice::ReadOnly)) {
            setErrorString(QStringLiteral("entry %1 cannot be opened (zip error %2)")
                               .arg(quoted(m_name))
                               .arg(m_file.getZipError()));
            return false;
        }
        return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // Inflating runs forward only, so there is no seeking; the length comes from the package's
    // entrySize().
    bool isSequential() const override { return true; }
    bool hasFailed() const { return m_failed; }

protected:
    // Passes inflated bytes through while counting them in m_read. A failure is sticky: every
    // later read returns -1 again, whereas reads after a good end return 0.
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_failed)
            return -1;
        if (m_done)
            return 0;
        // Never asks past the declared size: with 100 bytes declared and 90 read, a request for 64
        // becomes one for 10.
        const qint64 wanted = std::min(maxSize, m_declared - m_read);
        // An entry declared with 0 bytes gets here on its first read, so it is closed and checked
        // like the others.
        if (wanted <= 0)
            return finish() ? 0 : -1;
        const qint64 got = m_file.read(data, wanted);
        // A read of 0 bytes is ambiguous; the zip error tells damaged data from a plain early end,
        // which is handled next.
        if (got < 0 || (got == 0 && m_file.getZipError() != UNZ_OK))
            return failWith(
                QStringLiteral("entry %1 is damaged after %2 of its %3 bytes (zip error %4)")
                    .arg(quoted(m_name))
                    .arg(m_read)
                    .arg(m_declared)
                    .arg(m_file.getZipError()));
        if (got == 0)
            return failWith(QStringLiteral("entry %1 ends after %2 of its %3 bytes")
                                .arg(quoted(m_name))
                                .arg(m_read)
                                .arg(m_declared));
        m_read += got;
        // The read that completes the entry also checks it. On a mismatch it returns -1 although
        // its bytes are already in data, so the last part is not delivered as good.
        if (m_read == m_declared && !finish())
            return -1;
        return got;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // Closes the entry and takes the checksum verdict from the close. The zip library compares the
    // CRC only when the entry was read to its end, which is why an entry dropped halfway gives no
    // verdict.
    bool finish()
    {
        m_done = true;
        m_file.close();
        if (m_file.getZipError() != UNZ_OK) {
            failWith(QStringLiteral("entry %1 is damaged: its content does not match its "
                                    "checksum (zip error %2)")
                         .arg(quoted(m_name))
                         .arg(m_file.getZipError()));
            return false;
        }
        return true;
    }

    // Returns -1 so that readData can hand the result straight on.
    qint64 failWith(const QString &message)
    {
        m_failed = true;
        setErrorString(message);
        return -1;
    }

    QuaZipFile m_file;
    QString m_name;
    qint64 m_declared;
    qint64 m_read = 0;
    // The file is closed once this is set, so readData must test it before touching m_file.
    bool m_done = false;
    bool m_failed = false;
};

TrelZipPackage::TrelZipPackage(QIODevice &device)
    : m_device(device)
{}

TrelZipPackage::~TrelZipPackage()
{
    close();
}

bool TrelZipPackage::hasZipSignature(QIODevice &device)
{
    // A local header, or the end record that is all an empty archive holds.
    char magic[4] = {};
    const bool zip = device.seek(0) && device.read(magic, 4) == 4 && magic[0] == 'P'
                     && magic[1] == 'K'
                     && ((magic[2] == 3 && magic[3] == 4) || (magic[2] == 5 && magic[3] == 6));
    device.seek(0);
    return zip;
}

bool TrelZipPackage::open()
{
    // Reopening drops the former archive and its entry, so entry devices handed out earlier become
    // invalid.
    close();
    m_zip = std::make_unique<QuaZip>(&m_device);
    // Without this, closing the archive would close the caller's device too.
    m_zip->setAutoClose(false);
    if (!m_zip->open(QuaZip::mdUnzip)) {
        char magic[4] = {};
        const bool empty = m_device.seek(0) && m_device.read(magic, 4) == 4
                           && std::memcmp(magic, "PK\x05\x06", 4) == 0;
        m_device.seek(0);
        // QuaZip does not open an archive of no entries at all.
        m_error = empty ? QStringLiteral("the archive holds no entry")
                        : QStringLiteral("it is no readable zip archive (zip error %1); it may be "
                                         "truncated or damaged")
                              .arg(m_zip->getZipError());
        // The zip error has to be read into the message before the archive object goes.
        m_zip.reset();
        return false;
    }
    return true;
}

void TrelZipPackage::close()
{
    // The entry goes first: its destructor closes a file that still works on the archive object.
    m_entry.reset();
    if (m_zip) {
        m_zip->close();
        m_zip.reset();
    }
}

QString TrelZipPackage::entryError() const
{
    return m_entry && m_entry->hasFailed() ? m_entry->errorString() : QString();
}

QStringList TrelZipPackage::entryNames() const
{
    return m_zip ? m_zip->getFileNameList() : QStringList();
}

QIODevice *TrelZipPackage::openEntry(const QString &name, bool anyCase)
{
    // The old entry is closed before the archive's current entry changes under it.
    m_entry.reset();
    m_entryName = name;
    m_entrySize = 0;
    if (!m_zip) {
        m_error = QStringLiteral("the archive is not open");
        return nullptr;
    }
    // The exact spelling is tried first, so with both "A.xml" and "a.xml" present a request for
    // "a.xml" gets its own entry even with anyCase.
    if (!m_zip->setCurrentFile(name, QuaZip::csSensitive)
        && (!anyCase || !m_zip->setCurrentFile(name, QuaZip::csInsensitive))) {
        m_error = QStringLiteral("the archive has no entry %1").arg(quoted(name));
        return nullptr;
    }
    return openCurrentEntry();
}

QIODevice *TrelZipPackage::openFirstEntry()
{
    m_entry.reset();
    m_entryName.clear();
    m_entrySize = 0;
    if (!m_zip || !m_zip->goToFirstFile()) {
        m_error = QStringLiteral("the archive holds no entry");
        return nullptr;
    }
    return openCurrentEntry();
}

// Checks the current entry's declared sizes from the directory alone, before a byte is inflated,
// and opens it only when every check passes. Callers have already dropped the previous entry and
// set m_entrySize to 0, which is what a refusal leaves behind.
QIODevice *TrelZipPackage::openCurrentEntry()
{
    QuaZipFileInfo64 info;
    if (!m_zip->getCurrentFileInfo(&info)) {
        m_error = QStringLiteral("the archive's directory cannot be read (zip error %1)")
                      .arg(m_zip->getZipError());
        return nullptr;
    }
    // The archive's own spelling replaces the requested one, which can differ in case, and it
    // stays set when a check below refuses the entry.
    m_entryName = info.name;
    const qint64 archiveBytes = m_device.size();
    const qint64 packed = qint64(info.compressedSize);
    const qint64 inflated = qint64(info.uncompressedSize);
    const QString name = quoted(info.name);
    // Bit 0 of the flags marks an encrypted entry in the zip format.
    if (info.flags & 1) {
        m_error = QStringLiteral("entry %1 is encrypted").arg(name);
        return nullptr;
    }
    if (info.method != methodStored && info.method != methodDeflated) {
        m_error = QStringLiteral("entry %1 uses compression method %2, which is not supported")
                      .arg(name)
                      .arg(info.method);
        return nullptr;
    }
    if (packed > archiveBytes) {
        m_error = QStringLiteral("entry %1 declares %2 compressed bytes, but the archive has only "
                                 "%3 bytes; it is truncated or damaged")
                      .arg(name)
                      .arg(packed)
                      .arg(archiveBytes);
        return nullptr;
    }
    if (inflated > maximumEntryBytes) {
        m_error
            = QStringLiteral("entry %1 declares %2 bytes, more than the %3 bytes an entry may have")
                  .arg(name)
                  .arg(inflated)
                  .arg(maximumEntryBytes);
        return nullptr;
    }
    // Stored data is a plain copy, so both sizes must agree. A deflated entry of 10 compressed
    // bytes may declare up to 10 * 1032 + 4096 = 14416 bytes; 14417 is refused.
    if ((info.method == methodStored && inflated != packed)
        || (info.method == methodDeflated
            && inflated > packed * deflateMaximumRatio + deflateRatioSlack)) {
        m_error = QStringLiteral("entry %1 declares %2 bytes from %3 compressed bytes, which its "
                                 "compression cannot give; it is damaged")
                      .arg(name)
                      .arg(inflated)
                      .arg(packed);
        return nullptr;
    }
    // Measured by the entry's own compressed bytes as well: padding the archive with other
    // entries must not buy one entry the time and memory of inflating and parsing more.
    if (inflated > TrelReadBudget::inflatedBytesFor(packed)
        && inflated <= TrelReadBudget::inflatedBytesFor(archiveBytes)) {
        // Reached only while the entry is within the whole archive's allowance; beyond that, the
        // next check reports the archive's limit instead.
        m_error = QStringLiteral("entry %1 declares %2 bytes, more than the %3 bytes its %4 "
                                 "compressed bytes may inflate to")
                      .arg(name)
                      .arg(inflated)
                      .arg(TrelReadBudget::inflatedBytesFor(packed))
                      .arg(packed);
        return nullptr;
    }
    if (inflated > TrelReadBudget::inflatedBytesFor(archiveBytes)) {
        m_error = QStringLiteral("entry %1 declares %2 bytes, more than the %3 bytes an archive "
                                 "of %4 bytes may inflate to")
                      .arg(name)
                      .arg(inflated)
                      .arg(TrelReadBudget::inflatedBytesFor(archiveBytes))
                      .arg(archiveBytes);
        return nullptr;
    }
    auto entry = std::make_unique<TrelZipEntryDevice>(m_zip.get(), info.name, inflated);
    if (!entry->openEntry()) {
        m_error = entry->errorString();
        return nullptr;
    }
    // Set only after the entry has opened, so a failed opening leaves the size at 0.
    m_entrySize = inflated;
    m_entry = std::move(entry);
    return m_entry.get();
}
