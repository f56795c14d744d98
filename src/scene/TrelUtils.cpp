/*
 * Pixel tests, hex formatting, address lookup, stored settings and a scanner that finds layer
 * markers in slice files. The helpers keep no state between calls; what must last goes through
 * QSettings. Those objects are built without arguments, so the application's organization and name
 * must be set before the first call.
 */
#include "TrelUtils.h"

#include "TrelConstants.h"

#include <QFile>
#include <QNetworkInterface>
#include <QSettings>
#include <QtEndian>

namespace {

// The version is part of the key, so after an update no flag is found and getShowHello answers
// true again.
QString showHelloKey()
{
    // "VERSION:2.5.1.9" without its "VERSION:" prefix.
    return QString::fromLatin1(Trel::VersionString).mid(8)
           + QLatin1String(Trel::SettingsKey::ShowHelloSuffix);
}

QString readPrinterType()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Trel::SettingsKey::DeviceGroup));
    return settings
        .value(QLatin1String(Trel::SettingsKey::DeviceModel),
               QString::fromLatin1(Trel::SettingsKey::DefaultPrinterType))
        .toString();
}

// Scans the file in chunks; the chunk size is a multiple of the word size so that
// words stay aligned to the start of the file.
template<typename Word>
bool indexMarkers(const QString &path, const QSharedPointer<QList<LayerMetaInfo>> &index,
                  Word marker)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 chunkSize = qint64(1) << 20;
    static_assert(chunkSize % sizeof(Word) == 0, "chunks must keep words aligned");
    quint64 base = 0;
    for (;;) {
        const QByteArray chunk = file.read(chunkSize);
        if (chunk.isEmpty()) {
            // An empty read means either end of file or an error, and only the error code tells
            // them apart. Entries appended before a failure stay in the list.
            if (file.error() != QFileDevice::NoError)
                return false;
            break;
        }
        // Bytes at the end that do not fill a word are ignored: 5 bytes give two 16-bit words.
        const qsizetype words = chunk.size() / qsizetype(sizeof(Word));
        for (qsizetype i = 0; i < words; ++i) {
            const Word value = qFromLittleEndian<Word>(chunk.constData() + i * sizeof(Word));
            // With a null list the file is still read to the end, and the result only says whether
            // that worked.
            if (value == marker && index) {
                LayerMetaInfo info;
                // Counted from the start of the file. The 16-bit word with i = 3 in the second
                // chunk has offset 1048576 + 6 = 1048582.
                info.offset = quint32(base + quint64(i) * sizeof(Word));
                index->append(info);
            }
        }
        base += quint64(chunk.size());
        if (chunk.size() < chunkSize)
            break;
    }
    return true;
}

} // namespace

bool TrelUtils::IsWhite(const unsigned int &pixel)
{
    // The mask removes alpha, so transparent white counts as white too.
    return (pixel & 0xFFFFFFu) == 0xFFFFFFu;
}

bool TrelUtils::IsBlack(const unsigned int &pixel)
{
    return (pixel & 0xFFFFFFu) == 0u;
}

bool TrelUtils::IsBackGround(const unsigned int &pixel)
{
    // Below 0x1000000 the alpha byte is zero: 0x00123456 is background, 0x01123456 is not.
    return pixel < 0x1000000u || IsWhite(pixel);
}

QString TrelUtils::Convert2Hex(int value, int width)
{
    return QString::number(value, 16).rightJustified(width, QLatin1Char('0'));
}

QList<QHostAddress> TrelUtils::getLocalAddresses()
{
    QList<QHostAddress> result;
    const QList<QHostAddress> all = QNetworkInterface::allAddresses();
    for (const QHostAddress &address : all) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isNull()
            && !address.isLoopback())
            result.append(address);
    }
    return result;
}

QHostAddress TrelUtils::getLocalAddress()
{
    const QList<QHostAddress> addresses = getLocalAddresses();
    // Without a usable address the result is a null QHostAddress, which callers can test with
    // isNull().
    return addresses.isEmpty() ? QHostAddress() : addresses.first();
}

QString TrelUtils::loadStyleSheet(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool TrelUtils::genSliceFileIndex(const QString &path, QSharedPointer<QList<LayerMetaInfo>> index)
{
    // In the file the marker is the byte 1A followed by FF.
    return indexMarkers<quint16>(path, index, quint16(0xFF1A));
}

bool TrelUtils::genSliceFileIndex2(const QString &path, QSharedPointer<QList<LayerMetaInfo>> index)
{
    return indexMarkers<quint32>(path, index, quint32(0xFFFFFF1Au));
}

// Reads the same setting as getPrinterTypeValue, so setPrinterTypeName changes the answer of both.
QString TrelUtils::getPrinterTypeName()
{
    return readPrinterType();
}

QString TrelUtils::getPrinterTypeValue()
{
    return readPrinterType();
}

void TrelUtils::setPrinterTypeName(const QString &name)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Trel::SettingsKey::DeviceGroup));
    settings.setValue(QLatin1String(Trel::SettingsKey::DeviceModel), name);
}

bool TrelUtils::getShowHello()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Trel::SettingsKey::DesktopGroup));
    return settings.value(showHelloKey(), true).toBool();
}

void TrelUtils::setShowHello(bool show)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(Trel::SettingsKey::DesktopGroup));
    const QString key = showHelloKey();
    // False is always written, true only when the key does not exist yet.
    if (!show || !settings.contains(key))
        settings.setValue(key, show);
}

#include "moc_TrelUtils.cpp"
