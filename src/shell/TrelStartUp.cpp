/*
 * Holds the pieces of the start sequence that work without a window: preparing command line
 * arguments, reading the style sheet, placing and titling the window, choosing the printer type
 * and probing the settings store. The functions keep no state of their own. Those for arguments,
 * geometry and title compute their result from the parameters, with resolveArguments() also asking
 * the file system, while the others act on process-wide objects such as the logging rules, the
 * printer type manager and the application's QSettings.
 */
#include "shell/TrelStartUp.h"

#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelConstants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>

#include <cstdlib>

namespace TrelStartUp {

QString joinArguments(const QStringList &argumentsAfterProgram)
{
    return argumentsAfterProgram.join(QLatin1Char('?'));
}

QStringList resolveArguments(const QStringList &argumentsAfterProgram, const QDir &startDir)
{
    QStringList result;
    result.reserve(argumentsAfterProgram.size());
    for (const QString &argument : argumentsAfterProgram) {
        // The test for empty is needed because an empty name resolves to startDir itself, which
        // exists, and would turn into that folder's path. A relative argument that names nothing
        // there is passed on unchanged.
        if (!argument.isEmpty() && QFileInfo(argument).isRelative()
            && QFileInfo::exists(startDir.absoluteFilePath(argument)))
            result.append(QDir::cleanPath(startDir.absoluteFilePath(argument)));
        else
            result.append(argument);
    }
    return result;
}

int executeFlagFor(const QStringList &argumentsAfterProgram)
{
    return argumentsAfterProgram.isEmpty() ? 1 : 2;
}

QString readStyleSheet(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    // Bytes "ab", zero, "cd" yield "ab"; without a zero byte indexOf() gives -1 and the whole file
    // is kept.
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return QString::fromLatin1(bytes);
}

// A plain qDebug() logs to the category "default", which the pattern trel.* does not match, hence
// two rules.
void quietDebugOutput()
{
    // Rules set here rank below the environment's, so a developer's rules win.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\ntrel.*.debug=false"));
}

QRect restoredWindowGeometry(const QRect &saved, const QRect &available)
{
    // A maximised window saves about the area's size; a few pixels of frame are forgiven.
    constexpr int kSlack = 40;
    if (saved.width() <= 0 || saved.height() <= 0 || available.isEmpty())
        return QRect();
    // Both sides must come close to the area. With 1920 x 1040 available, a saved 1885 x 1010
    // counts as maximised (1925 and 1050 with the slack), while a window of full height but half
    // the width keeps its rectangle.
    if (saved.width() + kSlack >= available.width()
        && saved.height() + kSlack >= available.height())
        return QRect();
    // The size is cut first, so that the moves below can always bring the whole rectangle inside.
    // A window 800 wide saved at x = 1800 on an area 1920 wide has its right edge at 2599; moving
    // that to 1919 puts the left edge at 1120.
    QRect placed(saved.topLeft(), saved.size().boundedTo(available.size()));
    if (placed.right() > available.right())
        placed.moveRight(available.right());
    if (placed.bottom() > available.bottom())
        placed.moveBottom(available.bottom());
    if (placed.left() < available.left())
        placed.moveLeft(available.left());
    if (placed.top() < available.top())
        placed.moveTop(available.top());
    return placed;
}

QString shownWindowTitle(const QString &title, bool modified)
{
    // As Qt does it: in a run of placeholders each pair stands for a literal "[*]" and an
    // odd one left over is the mark.
    QString shown = title;
    const QString placeholder = QStringLiteral("[*]");
    qsizetype index = 0;
    while ((index = shown.indexOf(placeholder, index)) >= 0) {
        // Length of the run of adjacent placeholders starting at index.
        qsizetype count = 1;
        while (shown.mid(index + count * 3, 3) == placeholder)
            ++count;
        const qsizetype pairs = count / 2;
        if (count % 2) {
            // The odd placeholder is the last of the run. It is replaced before the pairs shrink,
            // while its offset still counts from the full run.
            shown.replace(index + (count - 1) * 3, 3, modified ? QStringLiteral("*") : QString());
        }
        // Each pair collapses to one literal placeholder.
        for (qsizetype k = 0; k < pairs; ++k)
            shown.remove(index + k * 3, 3);
        // Steps over the literals just kept and the mark, otherwise the next search would find
        // those literals again. "a[*][*][*]" modified becomes "a[*]*" and index goes from 1 to 5.
        index += pairs * 3 + ((count % 2 && modified) ? 1 : 0);
    }
    return shown;
}

QString makeStoredPrinterTypeCurrent(const QString &storedType)
{
    TrelPrinterTypeMgr *types = TrelPrinterTypeMgr::getInstance();
    // An empty getPrinterType() after an update is taken to mean that no type became current; each
    // fallback runs only in that case.
    types->updatePrinterType(storedType);
    // Without a current type every hand-off would be dropped.
    if (types->getPrinterType().isEmpty())
        types->updatePrinterType(QLatin1String(Trel::SettingsKey::DefaultPrinterType));
    if (types->getPrinterType().isEmpty())
        types->updatePrinterType(Singleton<TrelPrinterPropertyManager>::getInstance()
                                     ->getFirstPrinterPropertyFromDefaultMemory(QString())
                                     .printerType.type);
    return types->getPrinterType();
}

QString settingsWriteProblem()
{
    QSettings settings;
    // sync() forces the write now, so that status() reports its outcome rather than that of some
    // later write.
    settings.sync();
    if (settings.isWritable() && settings.status() == QSettings::NoError)
        return QString();
    return QStringLiteral("The settings cannot be saved to %1; changes made now are lost when "
                          "the program ends.")
        .arg(QDir::toNativeSeparators(settings.fileName()));
}

} // namespace TrelStartUp

// With a = 2, b = 6 and r = 1073741824 (2^30) the result is 2 + 0.5 * 4 = 4. Where RAND_MAX is
// 2^31 - 1, the largest draws round up to 2^31 as floats, so b itself can be returned.
float RandomFloat(float a, float b)
{
    const float r = float(std::rand());
    return a + r * (1.0f / 2147483648.0f) * (b - a);
}
