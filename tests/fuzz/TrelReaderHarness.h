#pragma once

#include <QByteArray>
#include <QString>

// Every reader of outside files, fed with bytes as a file would give them: for
// the fuzz targets and for the replay of the hostile corpus.
namespace TrelReaderHarness {

enum class Reader {
    Stl,
    Obj,
    Amf,
    ThreeMf,
    Project,
    SlicePackage,
    UserPrinterFile,
    ExchangeFile,
    SupportParameters,
    RecentFiles,
    Slc,
};

inline constexpr Reader allReaders[] = {
    Reader::Stl,
    Reader::Obj,
    Reader::Amf,
    Reader::ThreeMf,
    Reader::Project,
    Reader::SlicePackage,
    Reader::UserPrinterFile,
    Reader::ExchangeFile,
    Reader::SupportParameters,
    Reader::RecentFiles,
    Reader::Slc,
};

QString nameOf(Reader reader);

struct Outcome
{
    bool read = false; // read in full; otherwise refused with message
    QString message;
    qint64 triangles = -1; // of a mesh read, or of an SLC file's layer outlines
};

// Reads bytes with the reader. Readers that take a path get a file of the
// reader's own name in workDir, which must exist and be writable.
Outcome read(Reader reader, const QByteArray &bytes, const QString &workDir);

} // namespace TrelReaderHarness
