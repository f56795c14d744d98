#pragma once

#include <QList>
#include <QString>

class QTextStream;
class QWidget;

// Maps a location tag ("SETTING_DIR", "LOG_DIR", ...) to an absolute folder and
// makes sure the application's standard folders exist. The paths are worked out
// afresh on every call, so they follow HOME and the XDG variables of the moment.
// An unknown tag gives the current directory.
QString CROSS_OS_GetDirectoryFromLocationTag(const QString &tag);

// Where the file dialogs open: the folder of the last opened file ("WorkingDir") while it
// exists, else the user's models folder; never the program's folder, the current directory.
QString trelDialogStartFolder();

// Save dialog through TrelDialogs: appends the first of `extensions` when the
// chosen name does not end in it, and asks before a file would be replaced.
// Returns the empty string on cancel or when the user declines to overwrite.
QString CROSS_OS_GetSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter, const QList<QString> &extensions);

// Next whitespace-separated word, or a whole "quoted phrase" without its quotes.
// A phrase left open at the end of the stream returns what was read.
QString StreamInTextQuotes(QTextStream &stream);

// Push a wait / arrow cursor on the application's override-cursor stack. They do
// nothing in a process without a QGuiApplication.
void Enable_User_Waiting_Cursor();
void Disable_User_Waiting_Cursor();

// Placeholder kept for callers of the old interface; it has no result.
void getDiskFreeSpace(const QString &path);
