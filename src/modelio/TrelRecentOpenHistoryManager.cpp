/*
 * Holds the opened paths in memory and mirrors them to a small XML file. The methods that write
 * load the document from disk, change its entries and save it whole, so the root element already
 * there is kept. What loadDocument returns decides how they go on: a missing file comes back as a
 * fresh document with an empty root, while one that cannot be opened or parsed stops them before
 * anything is written. addModelPathItem changes the list first and the file second, so after a
 * failed write the new list still stands in memory.
 */
#include "modelio/TrelRecentOpenHistoryManager.h"

#include "printer/TrelXmlDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

constexpr char historyFile[] = "/history/Recent.xml";
constexpr char fileTag[] = "File";
constexpr char pathAttribute[] = "path";
constexpr char rootTag[] = "RecentFiles";

} // namespace

TrelRecentOpenHistoryManager::TrelRecentOpenHistoryManager()
    : TrelRecentOpenHistoryManager(defaultHistoryFilePath())
{}

TrelRecentOpenHistoryManager::TrelRecentOpenHistoryManager(const QString &historyFilePath)
    : m_filePath(historyFilePath)
{
    parseRecentOpenHistory();
}

QString TrelRecentOpenHistoryManager::defaultHistoryFilePath()
{
    // Each user's own list, in the user's data folder: beside the program it was shared by
    // every user and refused on an installation that cannot be written.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
           + QLatin1String(historyFile);
}

void TrelRecentOpenHistoryManager::addModelPathItem(const QString &path)
{
    if (path.isEmpty()) {
        m_paths.clear();
        clearHistoryFile();
        return;
    }
    // A path already listed moves to the end instead of appearing twice: with A, B, C listed,
    // opening B again gives A, C, B. The match is on the exact string, so two spellings of one
    // file make two entries.
    const qsizetype known = m_paths.indexOf(path);
    if (known >= 0) {
        m_paths.removeAt(known);
    } else {
        // A loop, because parsing takes over as many entries as the file holds: a list of 12 loses
        // its 3 oldest, and the new path then makes ten.
        while (m_paths.size() >= maximumEntries)
            m_paths.removeFirst();
    }
    m_paths.append(path);
    // Read back only what was written: a stale file must not undo this call.
    if (updateHistoryFile())
        parseRecentOpenHistory();
}

void TrelRecentOpenHistoryManager::parseRecentOpenHistory()
{
    QDomDocument document;
    // Missing returns here as well, so a deleted history file does not empty the list in memory.
    if (loadDocument(document) != Load::Read)
        return;
    QStringList paths;
    const QDomElement root = document.documentElement();
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QLatin1String(fileTag))
            paths.append(e.attribute(QLatin1String(pathAttribute)));
    }
    m_paths = paths;
}

void TrelRecentOpenHistoryManager::clearHistoryFile()
{
    QDomDocument document;
    // A missing file passes this check, so clearing then creates a file that holds just the root.
    if (loadDocument(document) == Load::Broken)
        return;
    removeEntries(document);
    saveDocument(document);
}

void TrelRecentOpenHistoryManager::writeModelPathInFile(const QString &path)
{
    QDomDocument document;
    if (loadDocument(document) == Load::Broken)
        return;
    QDomElement entry = document.createElement(QLatin1String(fileTag));
    entry.setAttribute(QLatin1String(pathAttribute), path);
    document.documentElement().appendChild(entry);
    saveDocument(document);
}

bool TrelRecentOpenHistoryManager::updateHistoryFile()
{
    // As clearing the file and appending every entry, in one write.
    QDomDocument document;
    if (loadDocument(document) == Load::Broken)
        return false;
    removeEntries(document);
    QDomElement root = document.documentElement();
    for (const QString &path : std::as_const(m_paths)) {
        QDomElement entry = document.createElement(QLatin1String(fileTag));
        entry.setAttribute(QLatin1String(pathAttribute), path);
        root.appendChild(entry);
    }
    return saveDocument(document);
}

TrelRecentOpenHistoryManager::Load
TrelRecentOpenHistoryManager::loadDocument(QDomDocument &document) const
{
    QFile file(m_filePath);
    if (!file.exists()) {
        // The root is made here because the writers append to documentElement() without testing it
        // for null.
        document = QDomDocument();
        document.appendChild(document.createElement(QLatin1String(rootTag)));
        return Load::Missing;
    }
    if (!file.open(QIODevice::ReadOnly) || !trelSetXmlContent(document, file.readAll())
        || document.documentElement().isNull())
        return Load::Broken;
    return Load::Read;
}

bool TrelRecentOpenHistoryManager::saveDocument(const QDomDocument &document) const
{
    // QSaveFile does not create folders, so the path must exist before the file is opened.
    if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath()))
        return false;
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = document.toByteArray(4);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// While any "File" element is left, the root's first child goes, so whatever stands
// before the last entry goes with the entries; the root itself stays.
void TrelRecentOpenHistoryManager::removeEntries(QDomDocument &document)
{
    QDomElement root = document.documentElement();
    // The search covers the whole document, at any depth. With children A, File, B, File, C the
    // first four go and C stays. The test for child nodes ends the loop when the root itself is
    // named "File", since the search would then never come back empty.
    while (!document.elementsByTagName(QLatin1String(fileTag)).isEmpty() && root.hasChildNodes())
        root.removeChild(root.firstChild());
}
