#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

class QDir;

// The steps of the start sequence that need no window, for main_impl and the tests.
namespace TrelStartUp {

// The arguments after the program joined with "?"; empty without any.
QString joinArguments(const QStringList &argumentsAfterProgram);

// Relative paths that name a file seen from startDir, made absolute: the running
// instance works in its own folder. Everything else (the scanner keyword, an empty
// argument) stays as it is.
QStringList resolveArguments(const QStringList &argumentsAfterProgram, const QDir &startDir);

// 1 without arguments after the program, 2 with.
int executeFlagFor(const QStringList &argumentsAfterProgram);

// The style sheet: the file's bytes as Latin-1 up to the first zero byte; empty when
// it cannot be opened.
QString readStyleSheet(const QString &path);

// Debug lines, bare or of the libraries' categories (trel.*), stay out of the user's
// terminal; warnings stay. QT_LOGGING_RULES (for example "trel.*.debug=true") still turns
// them on.
void quietDebugOutput();

// Where the window reopens from the saved rectangle and the screen's available area. An
// empty rectangle means maximised: nothing usable was saved, or the saved window filled the
// screen. Otherwise the saved size, no larger than the area, moved until it lies inside.
QRect restoredWindowGeometry(const QRect &saved, const QRect &available);

// The title as a system title bar shows it: the window title with its "[*]" placeholder
// replaced by "*" when modified, removed otherwise.
QString shownWindowTitle(const QString &title, bool modified);

// Makes the stored printer type current; one that is not built in gives way to "KOVA",
// or to the first built-in type, so that a type is always current. Returns it.
QString makeStoredPrinterTypeCurrent(const QString &storedType);

// Why the settings cannot be saved (their file named), or empty: settings are written
// behind the scenes, so without this every change of this session is lost in silence.
QString settingsWriteProblem();

} // namespace TrelStartUp

// The whole start sequence; the process's exit code.
int main_impl(int argc, char *argv[]);

// a + r * 2^-31 * (b - a) for the C library's rand() r; nothing in the start uses it.
float RandomFloat(float a, float b);
