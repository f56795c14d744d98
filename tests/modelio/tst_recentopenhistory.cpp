/*
 * Checks TrelRecentOpenHistoryManager on two sides: the list it holds in memory and the XML file
 * it keeps in step with that list. Most slots build a manager on a path in a temporary folder, add
 * paths and then read the file with the helpers here, not with the manager. Because init() removes
 * the usual history file before each slot, a slot that needs earlier entries writes them before it
 * builds the manager.
 */
#include "TrelTestMain.h"

#include "modelio/TrelRecentOpenHistoryManager.h"
#include "scene/Singleton.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A missing or malformed file gives a marker entry, so it cannot be mistaken for a history without
// entries. Only File elements directly below the root count, whatever the root is called.
QStringList pathsIn(const QString &historyFile)
{
    QFile file(historyFile);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return {QStringLiteral("<unreadable>")};
    QStringList paths;
    for (QDomElement e = document.documentElement().firstChildElement(QStringLiteral("File"));
         !e.isNull(); e = e.nextSiblingElement(QStringLiteral("File")))
        paths << e.attribute(QStringLiteral("path"));
    return paths;
}

// Empty for a missing file as well as for an empty one.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stops the whole run on failure, as a slot without its prepared file would test nothing. QFile
// creates the file but not its folder, so the folder must exist by then.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Both ends are included: numbered(2, 11) is ten paths.
QStringList numbered(int from, int to)
{
    QStringList out;
    for (int k = from; k <= to; ++k)
        out << QStringLiteral("/lab/case%1.stl").arg(k);
    return out;
}

} // namespace

class tst_RecentOpenHistory : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString historyFile() const { return m_dir.filePath(QStringLiteral("history/Recent.xml")); }

private slots:
    // Qt Test calls this before each slot. Removing a file that is not there just returns false,
    // and the folder around it stays.
    void init() { QFile::remove(historyFile()); }

    void keepsTheTenNewestOldestFirst()
    {
        TrelRecentOpenHistoryManager history(historyFile());
        // Eleven paths for ten places: case1 has to drop out, leaving case2 to case11.
        for (const QString &path : numbered(1, 11))
            history.addModelPathItem(path);
        QCOMPARE(history.getModelPathList(), numbered(2, 11));
        QCOMPARE(pathsIn(historyFile()), numbered(2, 11));
        // A second manager reads what the first wrote.
        QCOMPARE(TrelRecentOpenHistoryManager(historyFile()).getModelPathList(), numbered(2, 11));
    }

    void reopenedFileBecomesNewest()
    {
        TrelRecentOpenHistoryManager history(historyFile());
        history.addModelPathItem("/lab/a.stl");
        history.addModelPathItem("/lab/b.stl");
        history.addModelPathItem("/lab/A.stl");
        // The list before this is a, b, A. Adding a again takes out its old entry and appends it,
        // giving b, A, a; A stays because paths that differ in case are different entries.
        history.addModelPathItem("/lab/a.stl");
        const QStringList expected = {"/lab/b.stl", "/lab/A.stl", "/lab/a.stl"};
        QCOMPARE(history.getModelPathList(), expected);
        QCOMPARE(pathsIn(historyFile()), expected);
    }

    void emptyPathClearsListAndFile()
    {
        writeFile(historyFile(),
                  "<Recent>\n    <Note text=\"kept only when after the last entry\"/>\n"
                  "    <File path=\"/lab/a.stl\"/>\n    <File path=\"/lab/b.stl\"/>\n"
                  "    <Other/>\n</Recent>\n");
        TrelRecentOpenHistoryManager history(historyFile());
        QCOMPARE(history.getModelPathList(), (QStringList{"/lab/a.stl", "/lab/b.stl"}));
        // An empty path is the command to clear, not an entry.
        history.addModelPathItem(QString());
        QVERIFY(history.getModelPathList().isEmpty());
        QDomDocument document;
        QVERIFY(document.setContent(contentOf(historyFile())));
        QCOMPARE(document.documentElement().tagName(), QStringLiteral("Recent"));
        // Just Other, which follows the last entry, is left; Note stands before the entries and
        // goes with them. The line breaks and indents between elements do not count as nodes.
        QCOMPARE(document.documentElement().childNodes().size(), 1);
        QCOMPARE(document.documentElement().firstChildElement().tagName(), QStringLiteral("Other"));
    }

    void readsOnlyFileElements()
    {
        writeFile(historyFile(),
                  "<?xml version=\"1.0\"?>\n<History>\n    <File path=\"/a.obj\"/>\n"
                  "    <Folder path=\"/lab\"/>\n    <File/>\n    <file path=\"/c.3mf\"/>\n"
                  "    <File path=\"/b.amf\"/>\n</History>\n");
        TrelRecentOpenHistoryManager history(historyFile());
        // Folder and the lower-case file are passed over, while File without a path still gives an
        // entry, an empty one. The root may be called History.
        QCOMPARE(history.getModelPathList(), (QStringList{"/a.obj", "", "/b.amf"}));
    }

    void makesFolderAndFileOnFirstWrite()
    {
        const QString nested = m_dir.filePath(QStringLiteral("fresh/history/Recent.xml"));
        TrelRecentOpenHistoryManager history(nested);
        QVERIFY(history.getModelPathList().isEmpty());
        // Building a manager and reading its list must leave the disk untouched; the two missing
        // folders come with the first added path.
        QVERIFY(!QFile::exists(nested));
        history.addModelPathItem("/lab/first.stl");
        QCOMPARE(pathsIn(nested), QStringList{"/lab/first.stl"});
        QVERIFY(contentOf(nested).contains("\n    <File path=\"/lab/first.stl\"/>"));
    }

    // A history that cannot be parsed is left as it is; the list still works.
    void brokenFileIsLeftAlone()
    {
        // File is not closed before Recent ends, so the XML does not parse.
        const QByteArray broken = "<Recent><File path=\"/lab/a.stl\"></Recent>";
        writeFile(historyFile(), broken);
        TrelRecentOpenHistoryManager history(historyFile());
        QVERIFY(history.getModelPathList().isEmpty());
        history.addModelPathItem("/lab/b.stl");
        // A second add, because the file has to survive later writes too, not just the first.
        history.addModelPathItem("/lab/c.stl");
        QCOMPARE(history.getModelPathList(), (QStringList{"/lab/b.stl", "/lab/c.stl"}));
        QCOMPARE(contentOf(historyFile()), broken);
    }

    void unwritablePlaceKeepsListInMemory()
    {
        // A plain file stands where a folder would be needed, so creating the path fails whatever
        // rights the user running the test has.
        writeFile(m_dir.filePath(QStringLiteral("plain-file")), "x");
        TrelRecentOpenHistoryManager history(
            m_dir.filePath(QStringLiteral("plain-file/history/Recent.xml")));
        history.addModelPathItem("/lab/a.stl");
        history.addModelPathItem("/lab/b.stl");
        QCOMPARE(history.getModelPathList(), (QStringList{"/lab/a.stl", "/lab/b.stl"}));
    }

    void listIsTheUsersOwn()
    {
        // Never beside the program, where every user would share it.
        const QString path = TrelRecentOpenHistoryManager::defaultHistoryFilePath();
        QCOMPARE(path, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                           + QStringLiteral("/history/Recent.xml"));
        // The slash limits the match to the program's own folder: without it, /opt/app would also
        // match /opt/app-data.
        QVERIFY(!path.startsWith(QCoreApplication::applicationDirPath() + QLatin1Char('/')));
    }

    void reachedAsSingleton()
    {
        // Reset first so that the instance is made here, and again at the end so that none is left
        // behind. Nothing is added in between, since this manager uses the default path and not
        // the temporary folder.
        Singleton<TrelRecentOpenHistoryManager>::resetForTest();
        auto *history = Singleton<TrelRecentOpenHistoryManager>::getInstance();
        QCOMPARE(history, Singleton<TrelRecentOpenHistoryManager>::getInstance());
        QCOMPARE(history->historyFilePath(),
                 TrelRecentOpenHistoryManager::defaultHistoryFilePath());
        Singleton<TrelRecentOpenHistoryManager>::resetForTest();
    }
};

TREL_TEST_GUILESS_MAIN(tst_RecentOpenHistory)
#include "tst_recentopenhistory.moc"
