/*
 * Finds the application's standard folders, runs the save dialog with its overwrite question,
 * reads quoted words from text and sets the waiting cursor. Folder lookups start from the
 * platform's documents and application data locations and create the standard sub-folders on the
 * way. Dialogs go through TrelDialogs, so the installed provider decides how they appear, and an
 * empty path means that the user gave up.
 */
#include "TrelDirectory.h"

#include "TrelConstants.h"
#include "TrelDialogs.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>

namespace {

QString documentsBase()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/')
           + QLatin1String(Trel::DocumentsFolderName);
}

QString appDataBase()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString applicationResourcesDir()
{
    QDir dir(QCoreApplication::applicationDirPath());
    // With the executable in /opt/app/bin this moves to /opt/app, and the next step to
    // /opt/app/Resources. A failed cd leaves the directory where it was.
    dir.cdUp();
    // Without a "Resources" sub-folder the level above the executable's folder is used.
    dir.cd(QStringLiteral("Resources"));
    return dir.path();
}

} // namespace

// Creates all five standard folders on every call, whichever tag is asked for, so a folder deleted
// while the program runs comes back at the next lookup. mkpath also succeeds when the folder
// already exists.
QString CROSS_OS_GetDirectoryFromLocationTag(const QString &tag)
{
    const QString documents = documentsBase();
    const QString appData = appDataBase();

    // Failures are ignored: users of a missing folder fail when they open files in it.
    QDir().mkpath(documents + QStringLiteral("/Models"));
    QDir().mkpath(documents + QStringLiteral("/Reports"));
    QDir().mkpath(appData + QStringLiteral("/Logs"));
    QDir().mkpath(appData + QStringLiteral("/Settings"));
    QDir().mkpath(appData + QStringLiteral("/Temp"));

    QString path;
    if (tag == QLatin1String(Trel::LocationTag::Application))
        path = applicationResourcesDir();
    else if (tag == QLatin1String(Trel::LocationTag::Executable))
        path = QCoreApplication::applicationDirPath();
    else if (tag == QLatin1String(Trel::LocationTag::Create))
        path = appData + QStringLiteral("/Temp");
    else if (tag == QLatin1String(Trel::LocationTag::Documents))
        path = documents + QStringLiteral("/Models");
    else if (tag == QLatin1String(Trel::LocationTag::Reports))
        path = documents + QStringLiteral("/Reports");
    else if (tag == QLatin1String(Trel::LocationTag::Log))
        path = appData + QStringLiteral("/Logs");
    else if (tag == QLatin1String(Trel::LocationTag::Setting))
        path = appData + QStringLiteral("/Settings");

    // The empty path of an unknown tag resolves to the current directory.
    return QDir(path).absolutePath();
}

// Prefers the remembered folder, but only while it still exists as a directory; a deleted folder
// or an unplugged drive falls back to the Models folder. The default QSettings object depends on
// the organization and application names being set beforehand.
QString trelDialogStartFolder()
{
    const QString last = QSettings().value(QStringLiteral("WorkingDir")).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return CROSS_OS_GetDirectoryFromLocationTag(QLatin1String(Trel::LocationTag::Documents));
}

QString CROSS_OS_GetSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter, const QList<QString> &extensions)
{
    QString path = TrelDialogs::getSaveFileName(parent, caption, dir, filter);
    if (path.isEmpty())
        return QString();

    if (!extensions.isEmpty()) {
        // With "stl" first in the list, "part" becomes "part.stl" and "part.stl" stays. For
        // "/a.b/part" the last piece is "b/part", which is no match, so a dot in a folder name
        // does not pass for an extension.
        const QStringList parts = path.split(QLatin1Char('.'), Qt::KeepEmptyParts);
        if (parts.size() < 2 || parts.last() != extensions.first())
            path += QLatin1Char('.') + extensions.first();
    }

    // Checked after the extension is added, because the dialog saw only the name as typed and
    // could not ask about the final one.
    if (QFileInfo::exists(path)) {
        TrelMessageRequest request;
        request.kind = TrelMessageRequest::Warning;
        request.text = QCoreApplication::translate("CROSS_OS", "The file '") + path
                       + QCoreApplication::translate("CROSS_OS", "' already exists");
        request.informativeText
            = QCoreApplication::translate("CROSS_OS", "Do you want to replace the existing file?");
        request.buttons = TrelMessageRequest::Yes | TrelMessageRequest::No;
        request.defaultButton = TrelMessageRequest::No;
        // Only an explicit Yes replaces the file; a closed box keeps it.
        if (TrelDialogs::message(request) != TrelMessageYes)
            return QString();
    }
    return path;
}

// Reads one word, or several when a quoted phrase contains spaces: from "my part" in quotes the
// stream first yields a word with one quote mark, and words are added until the closing one,
// giving my part. White space inside the phrase, line breaks included, shrinks to a single space.
// Without a closing quote everything up to the end of the stream is taken.
QString StreamInTextQuotes(QTextStream &stream)
{
    QString word;
    stream >> word;
    const qsizetype quotes = word.count(QLatin1Char('"'));
    if (quotes == 1) {
        QString result = word;
        while (!stream.atEnd()) {
            QString next;
            stream >> next;
            if (next.isEmpty())
                break; // only white space was left
            result += QLatin1Char(' ') + next;
            if (next.contains(QLatin1Char('"')))
                break;
        }
        result.remove(QLatin1Char('"'));
        return result;
    }
    // Both quotes sit in the same word, so nothing more is read; a bare pair of quotes gives an
    // empty string. Words with no quotes or more than two are returned unchanged.
    if (quotes == 2)
        word.remove(QLatin1Char('"'));
    return word;
}

void Enable_User_Waiting_Cursor()
{
    // Cursors need a GUI application. Under a plain QCoreApplication, or with no application
    // object at all, the cast gives null and the call does nothing.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void Disable_User_Waiting_Cursor()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
}

void getDiskFreeSpace(const QString &path)
{
    Q_UNUSED(path)
}
