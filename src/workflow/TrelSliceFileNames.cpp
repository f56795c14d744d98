/*
 * Builds file names by string work alone, without touching the disk; the proposed save name rests
 * on the plain-name rule, while the two suffix rules stand on their own.
 */
#include "workflow/TrelSliceFileNames.h"

#include <QStringList>

namespace TrelSliceFileNames {

QString withSliceSuffix(const QString &path)
{
    const QLatin1String suffix(SliceSuffix);
    if (path.endsWith(suffix, Qt::CaseSensitive))
        return path;
    // Reached by a spelling such as "a.TSLR", which becomes "a.tslr" and not "a.TSLR.tslr".
    if (path.endsWith(suffix, Qt::CaseInsensitive))
        return path.left(path.size() - suffix.size()) + suffix;
    return path + suffix;
}

QString withoutModelSuffix(const QString &name)
{
    // Each entry must be four characters long, because the cut below is a fixed 4. One suffix goes
    // per call: "a.stl.obj" gives "a.stl".
    static const QStringList fourCharacter{QStringLiteral(".stl"), QStringLiteral(".obj"),
                                           QStringLiteral(".3mf"), QStringLiteral(".amf"),
                                           QStringLiteral(".slc")};
    for (const QString &suffix : fourCharacter) {
        if (name.endsWith(suffix, Qt::CaseInsensitive))
            return name.left(name.size() - 4);
    }
    if (name.endsWith(QLatin1String(".tprj"), Qt::CaseInsensitive))
        return name.left(name.size() - 5);
    return name;
}

QString plainFileName(const QString &name)
{
    // Without a separator both searches give -1, so the copy starts at 0 and keeps the whole name.
    const qsizetype cut
        = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    QString plain;
    for (const QChar c : name.mid(cut + 1)) {
        if (c.category() != QChar::Other_Control)
            plain.append(c);
    }
    if (plain == QLatin1String(".") || plain == QLatin1String(".."))
        return QString();
    return plain.left(200);
}

QString proposedSaveName(const QString &taskName, const QString &resultName,
                         const QString &printerType)
{
    const QString task = plainFileName(taskName);
    if (!task.isEmpty())
        return task;
    // With no task name, "jobs/arch" and "P1" give "arch-P1".
    return plainFileName(resultName) + QLatin1Char('-') + plainFileName(printerType);
}

} // namespace TrelSliceFileNames
