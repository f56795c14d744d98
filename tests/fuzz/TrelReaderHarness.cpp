/*
 * Gives each Reader value one entry: read() takes raw bytes, hands them to the matching reader and
 * reduces the result to an Outcome. Some readers get the bytes from memory, others from a file in
 * workDir whose name stays the same and which the next call overwrites, so two calls must not
 * share a folder at the same time. The printer store used for exchange files is the one thing kept
 * between calls.
 */
#include "TrelReaderHarness.h"

#include "modelio/Trel3MFImporter.h"
#include "modelio/TrelAMFImporter.h"
#include "modelio/TrelOBJImporter.h"
#include "modelio/TrelRecentOpenHistoryManager.h"
#include "modelio/TrelSTLImporter.h"
#include "modelio/TrelSceneImporter.h"
#include "printer/TrelOutsideProfiles.h"
#include "printer/TrelPrinterFile.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "slice/TrelGcodeWriter.h"
#include "slice/TrelParseTcode.h"
#include "slice/TrelReadSLC.h"

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>

namespace TrelReaderHarness {
namespace {

// Truncating matters because the names are reused: without it a short case would keep the tail of
// a longer one before it. The path is returned whether or not the file could be opened.
QString writeFile(const QString &workDir, const QString &name, const QByteArray &bytes)
{
    const QString path = workDir + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

// The name supplies the suffix that a real file would have. The triangle count is that of the
// returned mesh even when the read was refused, so it is not -1 then.
Outcome readMesh(BaseImporter &importer, const QByteArray &bytes, const QString &name)
{
    QBuffer buffer;
    buffer.setData(bytes);
    const TrelMeshReadResult result = importer.read(buffer, name);
    return {result.isLoaded(), result.message, result.mesh.triangleCount()};
}

// The printer store's files: parsed, cleaned as an import cleans a subtree it
// takes whole, and written back, as the store does at every start.
Outcome readPrinterXml(const QByteArray &bytes, const QString &path)
{
    // The bytes are parsed from memory; the callers pass a bare file name as path and no file is
    // written for it.
    QDomDocument doc;
    const TrelPrinterFile::Result parsed = TrelPrinterFile::parseDocument(bytes, path, doc);
    if (!parsed)
        return {false, parsed.message};
    QDomElement root = doc.documentElement();
    TrelOutsideProfiles::cleanTree(root, path);
    // The text is thrown away; the call is there to run the writer over the cleaned tree.
    doc.toByteArray(4);
    return {true, QString()};
}

// A store whose files lie in the work folder, never in the user's own: an
// exchange file is imported as the editors import it.
TrelPrinterPropertyManager &isolatedStore(const QString &workDir)
{
    // Made at the first call and kept until the process ends, so only the first workDir counts. A
    // later call with another folder gets the store of the first one.
    static TrelPrinterPropertyManager *store = nullptr;
    if (!store) {
        const QString home = workDir + QStringLiteral("/home");
        QDir().mkpath(home);
        // The variables must be set before the store is constructed, because Qt derives the user's
        // data and configuration folders from them on Linux.
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
        store = new TrelPrinterPropertyManager;
    }
    return *store;
}

// The import of a profile or manufacturer file, then the printer program of
// every profile it gives, whose arithmetic a hostile value must not overflow.
// The printer named is in no user file: a manufacturer file merges nowhere.
void importExchangeFile(const QByteArray &bytes, const QString &workDir)
{
    const QString path = writeFile(workDir, QStringLiteral("case.tcfg"), bytes);
    QList<Profile> profiles;
    (void)isolatedStore(workDir).importProfile(path, profiles, QStringLiteral("KOVA"),
                                               QStringLiteral("fuzz"), QStringLiteral("fuzz"),
                                               QString(), QString());
    // The programs are built only to run their arithmetic, and their text is dropped. as_const
    // keeps the loop from detaching the shared list.
    for (const Profile &profile : std::as_const(profiles))
        (void)TrelGcodeWriter::build(3, profile, QStringLiteral("KOVA"));
}

} // namespace

QString nameOf(Reader reader)
{
    // The switch has no default, so a compiler that warns about unhandled enumerators points here
    // when a Reader is added. The names also serve as folder names when test cases are written
    // out.
    switch (reader) {
    case Reader::Stl:
        return QStringLiteral("stl");
    case Reader::Obj:
        return QStringLiteral("obj");
    case Reader::Amf:
        return QStringLiteral("amf");
    case Reader::ThreeMf:
        return QStringLiteral("3mf");
    case Reader::Project:
        return QStringLiteral("project");
    case Reader::SlicePackage:
        return QStringLiteral("slicepackage");
    case Reader::UserPrinterFile:
        return QStringLiteral("userprinterfile");
    case Reader::ExchangeFile:
        return QStringLiteral("exchangefile");
    case Reader::SupportParameters:
        return QStringLiteral("supportparameters");
    case Reader::RecentFiles:
        return QStringLiteral("recentfiles");
    case Reader::Slc:
        return QStringLiteral("slc");
    }
    return QString();
}

Outcome read(Reader reader, const QByteArray &bytes, const QString &workDir)
{
    switch (reader) {
    case Reader::Stl: {
        TrelSTLImporter importer;
        return readMesh(importer, bytes, QStringLiteral("case.stl"));
    }
    case Reader::Obj: {
        TrelOBJImporter importer;
        return readMesh(importer, bytes, QStringLiteral("case.obj"));
    }
    case Reader::Amf: {
        TrelAMFImporter importer;
        return readMesh(importer, bytes, QStringLiteral("case.amf"));
    }
    case Reader::ThreeMf: {
        Trel3MFImporter importer;
        return readMesh(importer, bytes, QStringLiteral("case.3mf"));
    }
    case Reader::Project: {
        QBuffer buffer;
        buffer.setData(bytes);
        TrelSceneImporter importer;
        const TrelSceneImporter::ReadResult result
            = importer.readScene(buffer, QStringLiteral("case.tpj"));
        // A project has no single mesh, so the triangle count stays at its default of -1.
        return {result.isRead(), result.message};
    }
    case Reader::SlicePackage: {
        TrelParseTcode parser;
        bool finished = false;
        // The flag stays false unless the signal arrives before executeParse() returns, which is
        // how a refusal is told from success.
        QObject::connect(&parser, &TrelParseTcode::taskFinished, [&finished] { finished = true; });
        parser.executeParse(writeFile(workDir, QStringLiteral("case.tcode"), bytes));
        // The outcome is taken before reset(), so the error text is read while it still belongs to
        // this run.
        const Outcome outcome{finished, parser.errorString()};
        parser.reset();
        return outcome;
    }
    case Reader::UserPrinterFile:
        return readPrinterXml(bytes, QStringLiteral("PrinterConfig_v2.xml"));
    case Reader::ExchangeFile: {
        // The bytes are used twice: parsed here for the outcome, then imported from a file. What
        // the import says is not part of the outcome.
        const Outcome parsed = readPrinterXml(bytes, QStringLiteral("case.mcfg"));
        importExchangeFile(bytes, workDir);
        return parsed;
    }
    case Reader::SupportParameters:
        return readPrinterXml(bytes, QStringLiteral("SupportsConfig.xml"));
    case Reader::RecentFiles: {
        const QString path = writeFile(workDir, QStringLiteral("Recent.xml"), bytes);
        TrelRecentOpenHistoryManager history(path);
        // Success means that at least one path came out. A history without entries therefore
        // counts as not read, and no message goes with it.
        const bool read = !history.getModelPathList().isEmpty();
        // Writing the history back runs its writer on whatever the reader kept.
        history.updateHistoryFile();
        return {read, QString()};
    }
    case Reader::Slc: {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        TrelReadSLC reader;
        const bool read = reader.readDevice(buffer);
        qint64 triangles = 0;
        // Three points make one triangle, so a layer of 6 points adds 2.
        for (const auto &layer : reader.getLayerTriangles())
            triangles += layer->size() / 3;
        return {read, reader.errorString(), triangles};
    }
    }
    return {};
}

} // namespace TrelReaderHarness
