/*
 * Reads printer XML files into DOM trees, keeps a few parsed trees in memory, and writes trees
 * back through a temporary file. readShared() lends a kept tree to a callback, while
 * readDocument() hands out a tree of the caller's own, cloned from a kept one or parsed afresh.
 * Both reuse a kept tree when size and modification time still match, and readShared() also
 * compares the bytes while that time is recent. One mutex guards the table of kept files, and
 * saveDocument() drops the entry of the path it tried to write, so the next read starts from the
 * disk.
 */
#include "printer/TrelPrinterFile.h"

#include "printer/TrelXmlDocument.h"
#include "printer/TrelXmlText.h"
#include "scene/TrelConstants.h"
#include "scene/TrelDirectory.h"
#include "scene/TrelRegularFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include <atomic>

namespace TrelPrinterFile {

namespace {

// A parsed file. A file's time has the resolution of a clock tick, so a rewrite
// of the same size within the tick of its time would pass size and time: until
// the time lies well behind the moment the file was read, the bytes are kept
// and compared as well.
struct KeptFile
{
    QDateTime modified;
    qint64 size = -1;
    // Held while timesSettled is false and cleared afterwards, since size and time then suffice.
    QByteArray bytes;
    bool timesSettled = false;
    QDomDocument doc;
    // Value of the use counter at the last readShared() of this file; keep() drops the entry with
    // the smallest one.
    quint64 lastUse = 0;
};

constexpr qint64 SettledAfterMs = 2000;
// The user file, the built-in printers and the indications, with room to spare.
constexpr int KeptFiles = 4;

// Guards the table and the trees in it. The mutex is not recursive, so a readShared() callback
// that reads or saves a printer file would wait for itself.
QMutex &cacheLock()
{
    static QMutex lock;
    return lock;
}

QHash<QString, KeptFile> &keptFiles()
{
    static QHash<QString, KeptFile> files;
    return files;
}

Result openFailure(const QString &path, const QString &why)
{
    return Result::failure(
        QStringLiteral("%1: cannot be opened: %2").arg(QDir::toNativeSeparators(path), why));
}

// Tells whether size and time alone can identify the content. A file changed 1500 ms before the
// read is not settled, one changed 2001 ms before is. An invalid time, or one ahead of the clock,
// does not settle either.
bool timesSettled(const QDateTime &modified, const QDateTime &readAt)
{
    return modified.isValid() && modified.msecsTo(readAt) > SettledAfterMs;
}

// Runs with the cache lock held. A fifth path pushes out the entry used longest ago, while a path
// already in the table just has its entry replaced.
void keep(const QString &path, KeptFile file)
{
    QHash<QString, KeptFile> &files = keptFiles();
    if (!files.contains(path) && files.size() >= KeptFiles) {
        auto oldest = files.begin();
        for (auto it = files.begin(); it != files.end(); ++it) {
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        }
        files.erase(oldest);
    }
    files.insert(path, std::move(file));
}

} // namespace

QString settingsDirectory()
{
    return CROSS_OS_GetDirectoryFromLocationTag(QLatin1String(Trel::LocationTag::Setting));
}

QString userPrinterFilePath()
{
    return settingsDirectory() + QLatin1Char('/') + QLatin1String(UserFileName);
}

Result parseDocument(const QByteArray &bytes, const QString &path, QDomDocument &doc)
{
    QString error;
    int line = 0;
    int column = 0;
    if (!trelSetXmlContent(doc, bytes, &error, &line, &column)) {
        return Result::failure(QStringLiteral("%1:%2:%3: %4")
                                   .arg(QDir::toNativeSeparators(path))
                                   .arg(line)
                                   .arg(column)
                                   .arg(error));
    }
    return Result::success();
}

Result checkDownloadedTree(const QDomDocument &doc, const QString &path)
{
    const QString devices = QLatin1String(PrinterTag::DEVICES);
    const QDomElement root = doc.documentElement();
    // A document without a root gives an empty tag name and fails here like one with a wrong root.
    if (root.tagName() != devices)
        return Result::failure(QStringLiteral("%1: root element \"%2\" where \"%3\" was expected")
                                   .arg(QDir::toNativeSeparators(path), root.tagName(), devices));
    const QString device = QLatin1String(PrinterTag::DEVICE);
    // One typed device among the direct children is enough; others without a type do not make the
    // tree fail.
    for (QDomElement child = root.firstChildElement(device); !child.isNull();
         child = child.nextSiblingElement(device)) {
        if (!child.attribute(QLatin1String(PrinterTag::DEVICE_TYPE)).isEmpty())
            return Result::success();
    }
    return Result::failure(QStringLiteral("%1: no \"%2\" element with a type")
                               .arg(QDir::toNativeSeparators(path), device));
}

Result checkDownloadedFile(const QByteArray &bytes, const QString &path)
{
    QDomDocument doc;
    const Result parsed = parseDocument(bytes, path, doc);
    if (!parsed)
        return parsed;
    return checkDownloadedTree(doc, path);
}

Result readShared(const QString &path, const std::function<void(const QDomDocument &)> &read)
{
    // Counts uses instead of reading a clock. It is raised under the lock taken next, so no two
    // reads get the same number.
    static quint64 useCount = 0;
    QMutexLocker locker(&cacheLock());
    QHash<QString, KeptFile> &files = keptFiles();

    // Size and time before the bytes: a change after them shows at the next read.
    const QFileInfo info(path);
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    auto kept = files.find(path);
    const bool sameTimes = kept != files.end() && kept->size == size && kept->modified == modified;
    if (sameTimes && kept->timesSettled) {
        kept->lastUse = ++useCount;
        read(kept->doc);
        return Result::success();
    }

    QFile file(path);
    const TrelOutcome opened = trelOpenRegularFile(file);
    if (!opened) {
        // A file that can no longer be opened must not leave an entry behind that a later read
        // could hand out.
        files.remove(path);
        return openFailure(path, opened.message);
    }
    QByteArray bytes = file.readAll();
    const QDateTime readAt = QDateTime::currentDateTimeUtc();
    // With equal times this is reached only for an entry not yet settled, so its bytes are still
    // there to compare. Equal bytes save the parse; different ones reveal a rewrite that size and
    // time did not show.
    if (sameTimes && bytes == kept->bytes) {
        kept->lastUse = ++useCount;
        if (timesSettled(modified, readAt)) {
            kept->timesSettled = true;
            kept->bytes.clear();
        }
        read(kept->doc);
        return Result::success();
    }

    KeptFile fresh;
    const Result parsed = parseDocument(bytes, path, fresh.doc);
    if (!parsed) {
        files.remove(path);
        return parsed;
    }
    fresh.modified = modified;
    fresh.size = size;
    fresh.timesSettled = timesSettled(modified, readAt);
    if (!fresh.timesSettled)
        fresh.bytes = std::move(bytes);
    fresh.lastUse = ++useCount;
    // This handle shares its tree with the kept entry and stays valid after fresh has been moved
    // into the table.
    const QDomDocument tree = fresh.doc;
    keep(path, std::move(fresh));
    read(tree);
    return Result::success();
}

void forgetCached(const QString &path)
{
    QMutexLocker locker(&cacheLock());
    keptFiles().remove(path);
}

Result readDocument(const QString &path, QDomDocument &doc)
{
    {
        // A deep copy of a kept tree costs less than a parse, and the caller's
        // changes never reach the kept tree.
        QMutexLocker locker(&cacheLock());
        const auto kept = keptFiles().constFind(path);
        // An unsettled entry is passed over, because confirming it would need the bytes; the file
        // is then parsed as if nothing were kept. The lookup does not raise lastUse, so it does
        // not keep the entry from being dropped by keep().
        if (kept != keptFiles().cend() && kept->timesSettled) {
            const QFileInfo info(path);
            if (info.size() == kept->size && info.lastModified() == kept->modified) {
                doc = kept->doc.cloneNode(true).toDocument();
                return Result::success();
            }
        }
    }
    // Not kept: most callers change the tree and save it, which drops it again.
    QFile file(path);
    const TrelOutcome opened = trelOpenRegularFile(file);
    if (!opened)
        return openFailure(path, opened.message);
    return parseDocument(file.readAll(), path, doc);
}

namespace {
std::atomic<int> s_committedSaves{0};

QString declaredEncoding(const QDomDocument &doc)
{
    // The DOM holds the XML declaration as a processing instruction named xml at the front of the
    // document. Without it, or without an encoding in it, the answer is empty and saveDocument()
    // writes UTF-8.
    const QDomNode first = doc.firstChild();
    if (!first.isProcessingInstruction() || first.nodeName() != QLatin1String("xml"))
        return QString();
    static const QRegularExpression encoding(
        QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    return encoding.match(first.toProcessingInstruction().data()).captured(1);
}
} // namespace

Result saveDocument(const QDomDocument &doc, const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);

    // Serialised as text first, and looked through: a character XML 1.0 cannot
    // hold, written anyway, would make the whole file unreadable.
    QString text;
    {
        QTextStream stream(&text);
        doc.save(stream, 4);
    }
    if (const qsizetype bad = TrelXmlText::firstUnwritable(text); bad >= 0) {
        return Result::failure(
            QStringLiteral("%1: not written: line %2 holds the character %3, which an XML file "
                           "cannot hold")
                .arg(native)
                .arg(text.left(bad).count(QLatin1Char('\n')) + 1)
                .arg(TrelXmlText::codePointAt(text, bad)));
    }
    QByteArray bytes;
    const QString encoding = declaredEncoding(doc);
    if (encoding.isEmpty() || encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0) {
        bytes = text.toUtf8();
    } else {
        // Another declared encoding: the stream picks it from the declaration.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Destroyed before the buffer at the end of the block, which flushes the remaining text
        // into bytes.
        QTextStream stream(&buffer);
        doc.save(stream, 4);
    }

    // The result is not looked at, because a folder that could not be made shows up as a failing
    // open below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Forgotten after every attempt, whatever its outcome.
    struct Forget
    {
        // Refers to the caller's path, which outlives this object. Declared before the QSaveFile,
        // the object is destroyed after it, so the entry is dropped once the file work has ended,
        // on every return below.
        const QString &path;
        ~Forget() { forgetCached(path); }
    } forget{path};
    QSaveFile file(path);
    // Unbuffered, so that a failing write reports the system's reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return Result::failure(
            QStringLiteral("%1: cannot be written: %2").arg(native, file.errorString()));
    }
    const qint64 written = file.write(bytes);
    if (written != bytes.size()) {
        // A short write (full disk, size limit) may come without an error code.
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : QStringLiteral("only %1 of %2 bytes could be written")
                                         .arg(qMax<qint64>(written, 0))
                                         .arg(bytes.size());
        // Gives the save up, so the temporary file is discarded and the old file stays.
        file.cancelWriting();
        return Result::failure(QStringLiteral("%1: writing failed: %2").arg(native, reason));
    }
    if (!file.commit()) {
        return Result::failure(
            QStringLiteral("%1: saving failed: %2").arg(native, file.errorString()));
    }
    // A plain tally that orders no other memory, so relaxed access is enough.
    s_committedSaves.fetch_add(1, std::memory_order_relaxed);
    return Result::success();
}

int committedSaves()
{
    return s_committedSaves.load(std::memory_order_relaxed);
}

QDomDocument newDocument()
{
    QDomDocument doc;
    // The declaration goes in first, where declaredEncoding() looks for it.
    doc.appendChild(doc.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    doc.appendChild(doc.createElement(QLatin1String(PrinterTag::DEVICES)));
    return doc;
}

QString freeSetAsidePath(const QString &dir)
{
    const QString base = dir + QLatin1Char('/') + QLatin1String(SetAsideFileBaseName);
    QString candidate = base + QStringLiteral(".xml");
    // The name is found but not reserved: no file is created here.
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = base + QStringLiteral("-%1.xml").arg(n);
    return candidate;
}

} // namespace TrelPrinterFile
