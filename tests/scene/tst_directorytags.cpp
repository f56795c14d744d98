/*
 * Checks how location tags become folders, how a chosen save name gets its extension and overwrite
 * question, how quoted phrases are read from a stream, and how the waiting cursor stacks. The
 * folder tests work on real directories below the current home and data locations, so they depend
 * on the environment at the time of each call. Dialogs are answered by a scripted provider that
 * must exist before the save function is called.
 */
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"
#include "scene/TrelDirectory.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Worked out anew on each call, because one test changes HOME while running; a stored path would
// go stale.
QString documents()
{
    return QDir::homePath() + QStringLiteral("/Documents/TREL Dental");
}

QString appData()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace

class tst_DirectoryTags : public QObject
{
    Q_OBJECT
private slots:
    void tags_data();
    void tags();
    void createsStandardFolders();
    void followsHomeAtCallTime();
    void applicationDirPrefersResources();
    void saveFileName_data();
    void saveFileName();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void quotedWords_data();
    void quotedWords();
    void waitingCursor();
};

void tst_DirectoryTags::tags_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("expected");

    const QString data = appData();
    QTest::newRow("settings") << "SETTING_DIR" << data + "/Settings";
    QTest::newRow("logs") << "LOG_DIR" << data + "/Logs";
    QTest::newRow("temp") << "CREATE_DIR" << data + "/Temp";
    QTest::newRow("models") << "DOCUMENTS_DIR" << documents() + "/Models";
    QTest::newRow("reports") << "REPORTS_DIR" << documents() + "/Reports";
    QTest::newRow("executable") << "EXECUTABLE_DIR" << QCoreApplication::applicationDirPath();
    // Tags match by exact case. One that is not recognised, or is empty, yields the current
    // directory instead of an empty path.
    QTest::newRow("lower case is unknown") << "setting_dir" << QDir::currentPath();
    QTest::newRow("unknown") << "NO_SUCH_DIR" << QDir::currentPath();
    QTest::newRow("empty") << "" << QDir::currentPath();
}

void tst_DirectoryTags::tags()
{
    QFETCH(QString, tag);
    QFETCH(QString, expected);
    const QString path = CROSS_OS_GetDirectoryFromLocationTag(tag);
    QCOMPARE(path, expected);
    QVERIFY(QDir::isAbsolutePath(path));
    QVERIFY(!path.endsWith(QLatin1Char('/')));
}

// Both trees are deleted for good before the call, so the home and data locations must be scratch
// folders when this runs.
void tst_DirectoryTags::createsStandardFolders()
{
    QDir(documents()).removeRecursively();
    QDir(appData()).removeRecursively();
    // Even an unrecognised tag creates the five folders: creation does not depend on which tag is
    // asked for.
    CROSS_OS_GetDirectoryFromLocationTag(QStringLiteral("unknown"));
    const QStringList folders{documents() + "/Models", documents() + "/Reports",
                              appData() + "/Logs", appData() + "/Settings", appData() + "/Temp"};
    for (const QString &folder : folders)
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
}

void tst_DirectoryTags::followsHomeAtCallTime()
{
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir other;
    qputenv("HOME", QFile::encodeName(other.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(other.path() + "/data"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(other.path() + "/config"));
    const QString settings = CROSS_OS_GetDirectoryFromLocationTag(QStringLiteral("SETTING_DIR"));
    const QString models = CROSS_OS_GetDirectoryFromLocationTag(QStringLiteral("DOCUMENTS_DIR"));
    // The environment is restored before the first check, since a failing QCOMPARE returns at once
    // and would leave the later tests with a home that no longer exists.
    qputenv("HOME", oldHome);
    qputenv("XDG_DATA_HOME", oldData);
    qputenv("XDG_CONFIG_HOME", oldConfig);

    // The doubled name is the organisation followed by the application, which Qt appends to the
    // data location.
    QCOMPARE(settings, other.path() + "/data/Trel Dental/Trel Dental/Settings");
    QCOMPARE(models, other.path() + "/Documents/TREL Dental/Models");
    QVERIFY(QFileInfo(settings).isDir());
    // With the old values back, the same tag must give another path, which a result cached from
    // the first call would not.
    QVERIFY(CROSS_OS_GetDirectoryFromLocationTag(QStringLiteral("SETTING_DIR")) != settings);
}

// With the executable in /a/bin, the tag gives /a, or /a/Resources once that folder exists.
void tst_DirectoryTags::applicationDirPrefersResources()
{
    QDir up(QCoreApplication::applicationDirPath());
    QVERIFY(up.cdUp());
    const QString resources = up.filePath(QStringLiteral("Resources"));
    if (QFileInfo::exists(resources))
        QSKIP("A Resources folder already exists beside the test's folder");

    QCOMPARE(CROSS_OS_GetDirectoryFromLocationTag(QStringLiteral("APPLICATION_DIR")), up.path());
    QVERIFY(up.mkdir(QStringLiteral("Resources")));
    const QString withResources
        = CROSS_OS_GetDirectoryFromLocationTag(QStringLiteral("APPLICATION_DIR"));
    // Removed before the comparison: a failure there returns early, and a leftover folder would
    // make the next run skip this test.
    up.rmdir(QStringLiteral("Resources"));
    QCOMPARE(withResources, resources);
}

void tst_DirectoryTags::saveFileName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("extensions");
    QTest::addColumn<QString>("expected");

    const QStringList tslr{"tslr", "stl"};
    QTest::newRow("no extension") << "/x/model" << tslr << "/x/model.tslr";
    QTest::newRow("matching extension") << "/x/model.tslr" << tslr << "/x/model.tslr";
    // Only the first extension in the list counts. A name ending in .stl still gets .tslr
    // appended, and the old ending is kept rather than replaced.
    QTest::newRow("second entry is not enough") << "/x/model.stl" << tslr << "/x/model.stl.tslr";
    QTest::newRow("case-sensitive") << "/x/model.STL" << QStringList{"stl"} << "/x/model.STL.stl";
    QTest::newRow("empty list") << "/x/model.stl" << QStringList{} << "/x/model.stl";
    // The dot in my.cases must not be taken for the start of an extension.
    QTest::newRow("dot in folder only")
        << "/x/my.cases/model" << QStringList{"stl"} << "/x/my.cases/model.stl";
    // An empty choice means the dialog was cancelled; adding an extension would turn it into a
    // bogus file name.
    QTest::newRow("cancelled") << "" << tslr << "";
}

void tst_DirectoryTags::saveFileName()
{
    QFETCH(QString, chosen);
    QFETCH(QStringList, extensions);
    QFETCH(QString, expected);

    TrelScriptedDialogs dialogs;
    dialogs.saveFileNames << chosen;
    QCOMPARE(CROSS_OS_GetSaveFileName(nullptr, "Save", "/x", "STL (*.stl)", extensions), expected);
    QCOMPARE(dialogs.fileDialogCount, 1);
    QVERIFY(dialogs.messages.isEmpty()); // none of these files exists
}

void tst_DirectoryTags::overwriteQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("yes") << int(TrelMessageYes) << true;
    QTest::newRow("no") << int(TrelMessageNo) << false;
    QTest::newRow("closed keeps the file") << int(TrelMessageClosed) << false;
}

// The dialog returns "case" while the file on disk is "case.stl", so the question appears only if
// existence is checked after the extension is added.
void tst_DirectoryTags::overwriteQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("case.stl"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    TrelScriptedDialogs dialogs;
    dialogs.saveFileNames << dir.filePath(QStringLiteral("case"));
    dialogs.messageAnswers << answer;
    // Anything but Yes gives an empty string, the same result as cancelling the file dialog.
    QCOMPARE(CROSS_OS_GetSaveFileName(nullptr, "Save", dir.path(), "", {"stl"}),
             replaced ? path : QString());

    QCOMPARE(dialogs.messages.size(), 1);
    const TrelMessageRequest &request = dialogs.messages.first();
    QCOMPARE(request.kind, TrelMessageRequest::Warning);
    QVERIFY(!request.parent);
    QCOMPARE(request.text, "The file '" + path + "' already exists");
    QCOMPARE(request.informativeText, QStringLiteral("Do you want to replace the existing file?"));
    QCOMPARE(request.buttons, TrelMessageRequest::Yes | TrelMessageRequest::No);
    QCOMPARE(request.defaultButton, int(TrelMessageRequest::No));
}

void tst_DirectoryTags::quotedWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("phrase then word") << "\"my model\" next" << QStringList{"my model", "next"};
    // Each run of blanks inside a phrase comes back as one space.
    QTest::newRow("phrase over spaces") << "\"my   lower   jaw\"" << QStringList{"my lower jaw"};
    QTest::newRow("single quoted word") << "\"model\"" << QStringList{"model"};
    QTest::newRow("plain words") << "upper lower" << QStringList{"upper", "lower"};
    // A quote inside a word does not open a phrase; the text comes back whole, quotes included.
    QTest::newRow("three quotes unchanged") << "a\"b\"c\"" << QStringList{"a\"b\"c\""};
    QTest::newRow("open phrase at the end")
        << "\"never closed words" << QStringList{"never closed words"};
    // Blanks and the line break after an unclosed phrase add nothing to it, not even a trailing
    // space.
    QTest::newRow("open phrase, trailing blanks") << "\"open   \n " << QStringList{"open"};
}

void tst_DirectoryTags::quotedWords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    // The stream keeps a pointer to text and its position between calls, so each call below
    // resumes where the last one stopped.
    QTextStream stream(&text, QIODevice::ReadOnly);
    for (const QString &word : words)
        QCOMPARE(StreamInTextQuotes(stream), word);
    // An empty result marks the end of the input, and also shows that no row yields more words
    // than listed.
    QVERIFY(StreamInTextQuotes(stream).isEmpty());
}

void tst_DirectoryTags::waitingCursor()
{
    Enable_User_Waiting_Cursor();
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Disable_User_Waiting_Cursor();
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    // Both push; neither pops.
    QGuiApplication::restoreOverrideCursor();
    // Taking off the arrow uncovers the wait cursor beneath it, so one Enable and Disable pair
    // needs two restores.
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QGuiApplication::restoreOverrideCursor();
    QVERIFY(!QGuiApplication::overrideCursor());
    // The result is not compared, as free space differs between machines; the call only has to
    // return.
    getDiskFreeSpace(QDir::tempPath());
}

// Override cursors belong to QGuiApplication, so this test needs the GUI main.
TREL_TEST_GUI_MAIN(tst_DirectoryTags)
#include "tst_directorytags.moc"
