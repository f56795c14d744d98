#pragma once

#include <QString>
#include <QStringList>

class QDomDocument;

// The recently opened files of the "Open Recent" menu, oldest first, at most ten. They
// are kept in "history/Recent.xml" beside the executable, one "File" element with a
// "path" attribute each; where that folder cannot be written (an installed program),
// in the same place below the per-user application data folder instead. The folder and
// the file are made on the first write. A file that cannot be read or is no well-formed
// XML is left alone: the list then lives in memory only. Every write goes to a temporary
// file that replaces the old one, so a crash never leaves half a history.
//
// Reached through Singleton<TrelRecentOpenHistoryManager>; GUI thread only.
class TrelRecentOpenHistoryManager
{
public:
    static constexpr int maximumEntries = 10;

    // Reads the history at defaultHistoryFilePath().
    TrelRecentOpenHistoryManager();
    // Reads, and later writes, the history at historyFilePath.
    explicit TrelRecentOpenHistoryManager(const QString &historyFilePath);

    QStringList getModelPathList() const { return m_paths; }
    // Records that path was opened (it becomes the newest entry); an empty path clears
    // the history.
    void addModelPathItem(const QString &path);

    // Reads the file into the list; the list stays as it is when the file cannot be read.
    void parseRecentOpenHistory();
    // Removes every entry from the file; its root element stays.
    void clearHistoryFile();
    // Appends one entry to the file.
    void writeModelPathInFile(const QString &path);
    // Rewrites the file from the list. False when the file could not be written.
    bool updateHistoryFile();

    QString historyFilePath() const { return m_filePath; }

    // "/history/Recent.xml" below the per-user application data folder.
    static QString defaultHistoryFilePath();

private:
    enum class Load { Read, Missing, Broken };
    Load loadDocument(QDomDocument &document) const;
    bool saveDocument(const QDomDocument &document) const;
    static void removeEntries(QDomDocument &document);

    QString m_filePath;
    QStringList m_paths;
};
