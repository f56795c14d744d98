#pragma once

#include "scenegraph/TrelResult.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

// Byte layout of the slice package (".tslr"): a 64-byte scrambled header, the
// scrambled job and G-code sections, plain image records and the trailer token.
// Tokens are little-endian int32; every other number is a big-endian uint32.
namespace TrelSlicePackage {

inline constexpr qint32 HeaderToken = -246;
inline constexpr qint32 JobToken = -245;
inline constexpr qint32 GcodeToken = -244;
inline constexpr qint32 TrailerToken = -243;
inline constexpr qint32 ImageToken = -230;

inline constexpr quint32 FormatVersion = 10;
inline constexpr int HeaderContentSize = 32;
inline constexpr int HeaderSectionSize = 64;
inline constexpr int TokenSize = 4;
inline constexpr int ImageRecordHeaderSize = 12;
inline constexpr int TrailerSize = 4;

// Scrambling of one section: each content byte b becomes the 16-bit unit
// ((int8(b) XOR key) * 2 + offset) stored little-endian.
struct ScrambleKey
{
    int key;    // 0 .. 127
    int offset; // -128 .. 127
};

// This system's own keys; writer and reader must agree on them.
inline constexpr ScrambleKey HeaderKey{0x35, -75};
inline constexpr ScrambleKey JobKey{0x5C, 33};
inline constexpr ScrambleKey GcodeKey{0x17, -98};

QByteArray scramble(const QByteArray &content, ScrambleKey key);
// Inverse of scramble(); an odd trailing byte is ignored.
QByteArray unscramble(const QByteArray &units, ScrambleKey key);

QByteArray tokenBytes(qint32 token);

// A job or G-code section: the token, then the text as UTF-8 bytes, scrambled.
// Its N (content values, token included) is half its byte length.
QByteArray textSection(qint32 token, const QString &text, ScrambleKey key);

// The 64-byte header section for the given counts.
QByteArray headerSection(quint32 jobUnits, quint32 gcodeUnits, quint32 imageCount);

// Image id from a store name: "12" -> 12 * 256, "12.3" -> 12 * 256 + 3, "preview.png" -> 0.
quint32 imageIdFromName(const QString &name);

// The 12 bytes that precede an image's PNG data.
QByteArray imageRecordHeader(quint32 id, quint32 pngLength);

// What a package holds, as decodeSlicePackage() reads it.
struct Content
{
    struct Image
    {
        quint32 id = 0;
        qint64 offset = 0; // byte offset of the record's token from the start of the file
        QByteArray png;    // empty when the images were not loaded
    };

    quint32 version = 0;
    quint32 jobUnits = 0;
    quint32 gcodeUnits = 0;
    quint32 imageCount = 0;
    QString jobText;
    QString gcodeText;
    QList<Image> images;
};

// Walks a whole package and checks every token and size against the bytes that
// remain. A failure's message names the file and the byte offset; nothing is
// allocated from an unchecked size.
TrelOutcome decodeSlicePackage(QIODevice &device, const QString &fileName, Content *content,
                               bool loadImages = true);
TrelOutcome decodeSlicePackage(const QByteArray &bytes, Content *content, bool loadImages = true);

} // namespace TrelSlicePackage
