/*
 * Builds zip archives in memory and then damages or measures them byte by byte. package3mf() wraps
 * a model and its relationships into entries for zip(), which returns the finished archive as
 * bytes. patchSizes() and entryData() work on such bytes: both find the entry through
 * centralRecord() and follow the offset stored there to its local header. Nothing is kept between
 * calls, and only patchSizes() changes the array it is given.
 */
#pragma once

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

// Zip archives and 3MF packages built in the tests, and ways to damage them.
namespace ModelioZip {

struct Entry
{
    QString name;
    QByteArray data;
    bool stored = false; // else deflated
};

// The inner scope ends the archive's life before the bytes are taken, and close() must have run by
// then because it writes the central directory. Auto-close is off so that closing the archive
// leaves the buffer open. A failure aborts the test program through qFatal.
inline QByteArray zip(const QList<Entry> &entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        QuaZip archive(&buffer);
        archive.setAutoClose(false);
        if (!archive.open(QuaZip::mdCreate))
            qFatal("cannot create a zip archive");
        for (const Entry &entry : entries) {
            QuaZipFile file(&archive);
            // Method 0 with level 0 stores the bytes as they are; method 8 is deflate, here at
            // level 6.
            if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.name), nullptr, 0,
                           entry.stored ? 0 : 8, entry.stored ? 0 : 6)
                || file.write(entry.data) != entry.data.size())
                qFatal("cannot write zip entry %s", qPrintable(entry.name));
            file.close();
        }
        archive.close();
    }
    return buffer.data();
}

// The thumbnail relationship comes first and package3mf() packs no such entry, so a reader has to
// choose by type, not by position. The target goes into the XML unescaped.
inline QByteArray relationships(const QString &target)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
           "  <Relationship Target=\"/Metadata/thumbnail.png\" Id=\"rel0\" "
           "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
           "thumbnail\"/>\n"
           "  <Relationship Target=\""
           + target.toUtf8()
           + "\" Id=\"rel1\" "
             "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>\n"
             "</Relationships>\n";
}

// A 3MF package: content types, relationships naming target and the model part at
// partName (target without its leading "/" unless given).
inline QByteArray package3mf(const QByteArray &model, const QString &target = "/3D/3dmodel.model",
                             QString partName = QString())
{
    // Entry names in a zip have no leading slash. A partName that differs from target makes the
    // relationships and the archive disagree on purpose.
    if (partName.isEmpty())
        partName = target.startsWith(QLatin1Char('/')) ? target.mid(1) : target;
    const QByteArray types
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/"
          "vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"model\" ContentType=\"application/"
          "vnd.ms-package.3dmanufacturing-3dmodel+xml\"/></Types>";
    return zip({{"[Content_Types].xml", types},
                {"_rels/.rels", relationships(target)},
                {partName, model}});
}

// Offset of the central directory record of the entry name, or -1.
inline qsizetype centralRecord(const QByteArray &archive, const QByteArray &name)
{
    // The signature can also turn up by chance inside compressed data, so a hit counts only when
    // the name behind it matches in full.
    for (qsizetype at = archive.indexOf("PK\x01\x02"); at >= 0;
         at = archive.indexOf("PK\x01\x02", at + 4)) {
        const quint16 length = qFromLittleEndian<quint16>(archive.constData() + at + 28);
        if (archive.mid(at + 46, length) == name)
            return at;
    }
    return -1;
}

// Rewrites the sizes the archive declares for an entry (in its central directory and,
// unless it uses a data descriptor, in its local header); a negative size is kept.
inline void patchSizes(QByteArray &archive, const QString &entryName, qint64 compressed,
                       qint64 uncompressed)
{
    const QByteArray name = entryName.toUtf8();
    const qsizetype central = centralRecord(archive, name);
    if (central < 0)
        qFatal("no entry %s to patch", name.constData());
    char *data = archive.data();
    // The central record holds the offset of the local header at byte 42, and the flags are at
    // byte 6 of that header.
    const quint32 local = qFromLittleEndian<quint32>(data + central + 42);
    const quint16 flags = qFromLittleEndian<quint16>(data + local + 6);
    const auto put = [&](qsizetype at, qint64 value) {
        if (value >= 0)
            qToLittleEndian(quint32(value), data + at);
    };
    put(central + 20, compressed);
    put(central + 24, uncompressed);
    // Flag bit 3 means the sizes follow the data in a descriptor, so the local header's size
    // fields are left alone.
    if (!(flags & 8)) {
        put(local + 18, compressed);
        put(local + 22, uncompressed);
    }
}

// Offset and size of an entry's stored data.
inline std::pair<qsizetype, qsizetype> entryData(const QByteArray &archive,
                                                 const QString &entryName)
{
    const qsizetype central = centralRecord(archive, entryName.toUtf8());
    const char *data = archive.constData();
    const quint32 local = qFromLittleEndian<quint32>(data + central + 42);
    const quint16 nameLength = qFromLittleEndian<quint16>(data + local + 26);
    const quint16 extraLength = qFromLittleEndian<quint16>(data + local + 28);
    // The data starts after the 30 fixed bytes, the name and the extra field of the local header:
    // a 16-byte name without extra field puts it 46 bytes in. The size comes from the central
    // record, which holds it even when a data descriptor is used.
    return {qsizetype(local) + 30 + nameLength + extraLength,
            qsizetype(qFromLittleEndian<quint32>(data + central + 20))};
}

} // namespace ModelioZip
