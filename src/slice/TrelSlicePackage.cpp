/*
 * Builds the sections of a slice package and reads a whole package back. In file order these are a
 * scrambled header, the scrambled job and G-code texts, the plain image records and a trailer
 * token. The header holds the lengths of both texts and the number of images, so these must be
 * known before it is built. decode walks the same order with a running position and checks each
 * length against the rest of the file before using it. Tokens are stored little-endian, the other
 * numbers big-endian.
 */
#include "slice/TrelSlicePackage.h"

#include <QBuffer>
#include <QIODevice>
#include <QStringList>

namespace TrelSlicePackage {

namespace {

void appendBigEndian(QByteArray &out, quint32 value)
{
    out.append(char((value >> 24) & 0xFF));
    out.append(char((value >> 16) & 0xFF));
    out.append(char((value >> 8) & 0xFF));
    out.append(char(value & 0xFF));
}

quint32 readBigEndian(const char *p)
{
    // Read as unsigned, since a plain char of 0x80 or more could be sign-extended and spill ones
    // into the higher bytes.
    const auto *u = reinterpret_cast<const uchar *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

qint32 readLittleEndian(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return qint32(quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16)
                  | (quint32(u[3]) << 24));
}

// Reads "decimal integer that fits a signed 32-bit integer", else 0.
int decimalOrZero(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

QString place(const QString &fileName, qint64 offset)
{
    return QStringLiteral("%1 at byte %2")
        .arg(fileName.isEmpty() ? QStringLiteral("slice package") : fileName)
        .arg(offset);
}

} // namespace

// Turns each byte into a 16-bit little-endian unit, so the result is twice as long. With key 3 and
// offset 5, byte 0x41 becomes 0x42, doubled 132, plus 5 is 137, stored as 89 00.
QByteArray scramble(const QByteArray &content, ScrambleKey key)
{
    QByteArray out;
    out.resize(content.size() * 2);
    char *dst = out.data();
    for (const char byte : content) {
        // Sign-extended on every platform, whether char is signed or not, so bytes from 0x80 up
        // give the same units everywhere.
        const qint32 v = qint32(qint8(byte));
        const quint32 w = quint32((v ^ key.key) * 2 + key.offset);
        *dst++ = char(w & 0xFF);
        *dst++ = char((w >> 8) & 0xFF);
    }
    return out;
}

// Undoes scramble step by step in reverse; an odd last byte is ignored.
QByteArray unscramble(const QByteArray &units, ScrambleKey key)
{
    const int count = units.size() / 2;
    QByteArray out;
    out.resize(count);
    const auto *src = reinterpret_cast<const uchar *>(units.constData());
    for (int i = 0; i < count; ++i) {
        const quint32 u = quint32(src[2 * i]) | (quint32(src[2 * i + 1]) << 8);
        // The mask makes the subtraction wrap at 16 bits, which units of negative values need.
        // With key 3 and offset 5, byte 0xFF is stored as 0xFFFD; less 5 and halved it is 0x7FFC,
        // and the XOR leaves 0xFF in the low byte.
        const quint32 shifted = ((u - quint32(key.offset)) & 0xFFFF) >> 1;
        out[i] = char((shifted ^ quint32(key.key)) & 0xFF);
    }
    return out;
}

QByteArray tokenBytes(qint32 token)
{
    const quint32 u = quint32(token);
    QByteArray out(TokenSize, '\0');
    out[0] = char(u & 0xFF);
    out[1] = char((u >> 8) & 0xFF);
    out[2] = char((u >> 16) & 0xFF);
    out[3] = char((u >> 24) & 0xFF);
    return out;
}

// The token is scrambled together with the text. The length that belongs in the header counts
// units, token included and text in UTF-8 bytes: "G1" makes 6 units, or 12 bytes in the file.
QByteArray textSection(qint32 token, const QString &text, ScrambleKey key)
{
    return scramble(tokenBytes(token) + text.toUtf8(), key);
}

// The order of the fields must match the offsets 4, 8, 12 and 16 that decode reads.
QByteArray headerSection(quint32 jobUnits, quint32 gcodeUnits, quint32 imageCount)
{
    QByteArray content = tokenBytes(HeaderToken);
    appendBigEndian(content, FormatVersion);
    appendBigEndian(content, jobUnits);
    appendBigEndian(content, gcodeUnits);
    appendBigEndian(content, imageCount);
    // Zeros fill the header up to its fixed size, so the job text starts at the same position in
    // every package.
    content.append(HeaderContentSize - content.size(), '\0');
    return scramble(content, HeaderKey);
}

// Packs "layer.sub" into one number with the sub-index in the low byte: "12.3" gives 12 * 256 + 3
// = 3075 and "12" gives 3072. A piece that is no number counts as 0, and a sub-index above 255
// keeps just its low byte.
quint32 imageIdFromName(const QString &name)
{
    // Empty parts are kept, so even an empty name yields one piece and at(0) is valid.
    const QStringList pieces = name.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (pieces.size() > 2)
        return 0;
    const quint32 layer = quint32(decimalOrZero(pieces.at(0)));
    const quint32 sub = pieces.size() == 2 ? quint32(decimalOrZero(pieces.at(1))) : 0u;
    return (layer * 256u) | (sub & 0xFFu);
}

// Goes in front of the PNG bytes, unscrambled; pngLength does not include this header.
QByteArray imageRecordHeader(quint32 id, quint32 pngLength)
{
    QByteArray out = tokenBytes(ImageToken);
    appendBigEndian(out, id);
    appendBigEndian(out, pngLength);
    return out;
}

namespace {

bool decode(QIODevice &device, const QString &fileName, Content *content, QString *error,
            bool loadImages)
{
    Content result;
    const qint64 fileSize = device.size();
    qint64 pos = 0;
    // Returns false so that a check can report and leave in one statement; error may be null.
    auto fail = [&](const QString &what, qint64 at) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(place(fileName, at), what);
        return false;
    };
    auto readExactly = [&](qint64 count, QByteArray *out) {
        // Tested before the read, so a wrong length in the file cannot ask for a buffer larger
        // than the file. pos moves on only after a full read.
        if (count < 0 || count > fileSize - pos)
            return false;
        *out = device.read(count);
        if (out->size() != count)
            return false;
        pos += count;
        return true;
    };

    // The seek also turns away sequential devices, which cannot go back to the start or skip
    // images.
    if (!device.isReadable() || !device.seek(0))
        return fail(QStringLiteral("cannot be read"), 0);

    QByteArray units;
    if (!readExactly(HeaderSectionSize, &units))
        return fail(QStringLiteral("header is truncated"), 0);
    const QByteArray header = unscramble(units, HeaderKey);
    if (readLittleEndian(header.constData()) != HeaderToken)
        return fail(QStringLiteral("header token is missing"), 0);
    result.version = readBigEndian(header.constData() + 4);
    result.jobUnits = readBigEndian(header.constData() + 8);
    result.gcodeUnits = readBigEndian(header.constData() + 12);
    result.imageCount = readBigEndian(header.constData() + 16);

    auto readText
        = [&](quint32 unitCount, qint32 token, ScrambleKey key, const char *name, QString *text) {
              const qint64 at = pos;
              // A section shorter than its token is refused, as the token is read from it next.
              // The count is widened before doubling, since twice a large 32-bit count would wrap.
              if (unitCount < quint32(TokenSize) || !readExactly(2 * qint64(unitCount), &units))
                  return fail(QStringLiteral("%1 section of %2 units does not fit the file")
                                  .arg(QLatin1String(name))
                                  .arg(unitCount),
                              at);
              const QByteArray plain = unscramble(units, key);
              if (readLittleEndian(plain.constData()) != token)
                  return fail(QStringLiteral("%1 token is missing").arg(QLatin1String(name)), at);
              *text = QString::fromUtf8(plain.constData() + TokenSize, plain.size() - TokenSize);
              return true;
          };
    if (!readText(result.jobUnits, JobToken, JobKey, "job", &result.jobText))
        return false;
    if (!readText(result.gcodeUnits, GcodeToken, GcodeKey, "G-code", &result.gcodeText))
        return false;

    QByteArray bytes;
    for (quint32 i = 0; i < result.imageCount; ++i) {
        Content::Image image;
        // Position of the record's header, not of the PNG, which starts ImageRecordHeaderSize
        // bytes later.
        image.offset = pos;
        if (!readExactly(ImageRecordHeaderSize, &bytes))
            return fail(QStringLiteral("image record %1 of %2 is truncated")
                            .arg(i + 1)
                            .arg(result.imageCount),
                        image.offset);
        if (readLittleEndian(bytes.constData()) != ImageToken)
            return fail(QStringLiteral("image record %1 has no image token").arg(i + 1),
                        image.offset);
        image.id = readBigEndian(bytes.constData() + 4);
        const qint64 length = readBigEndian(bytes.constData() + 8);
        // Needed for the skipping branch above all: a file can be seeked past its end without an
        // error.
        if (length > fileSize - pos)
            return fail(QStringLiteral("image record %1 claims %2 bytes, more than the file holds")
                            .arg(i + 1)
                            .arg(length),
                        image.offset);
        if (loadImages) {
            if (!readExactly(length, &image.png))
                return fail(QStringLiteral("image record %1 is truncated").arg(i + 1),
                            image.offset);
        } else {
            // The png field stays empty here; id and offset are still filled in.
            pos += length;
            if (!device.seek(pos))
                return fail(QStringLiteral("image record %1 is truncated").arg(i + 1),
                            image.offset);
        }
        result.images.append(image);
    }

    const qint64 trailerAt = pos;
    if (!readExactly(TrailerSize, &bytes) || readLittleEndian(bytes.constData()) != TrailerToken)
        return fail(QStringLiteral("trailer token is missing"), trailerAt);
    // The trailer must end the file exactly; the message gives the number of bytes left over.
    if (pos != fileSize)
        return fail(QStringLiteral("%1 unexpected bytes follow the trailer").arg(fileSize - pos),
                    pos);

    // Copied out only after every check has passed, so a failed decode leaves the caller's content
    // as it was. A null content just validates the package.
    if (content)
        *content = result;
    return true;
}

} // namespace

TrelOutcome decodeSlicePackage(QIODevice &device, const QString &fileName, Content *content,
                               bool loadImages)
{
    QString error;
    if (!decode(device, fileName, content, &error, loadImages))
        return TrelOutcome::failure(error);
    return TrelOutcome::success();
}

TrelOutcome decodeSlicePackage(const QByteArray &bytes, Content *content, bool loadImages)
{
    // QBuffer takes a pointer to a non-const array; the copy shares its data with bytes, so this
    // costs little. Without a file name, errors speak of "slice package".
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return decodeSlicePackage(buffer, QString(), content, loadImages);
}

} // namespace TrelSlicePackage
