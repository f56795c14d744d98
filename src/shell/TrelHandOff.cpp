/*
 * One message string is sorted into a plan without opening a file or touching the window, so the
 * caller carries out the result. The checks run in order: start state, printer type, lone path,
 * scanner list, plain list.
 */
#include "shell/TrelHandOff.h"

TrelHandOffPlan TrelHandOffPlan::plan(const QString &message, int executeFlag, bool hasPrinterType)
{
    TrelHandOffPlan result;
    if (executeFlag <= 0)
        return result;
    if (!hasPrinterType) {
        result.kind = NoPrinterType;
        return result;
    }
    // A path that holds "?" is split there: the channel knows no other separator.
    const QStringList parts = message.split(QLatin1Char('?'));
    result.kind = Paths;
    if (parts.size() == 1) {
        const QString &part = parts.first();
        if (part.endsWith(QLatin1String(".printRequest"))) {
            result.kind = PrintRequest;
            result.printRequest = part;
        } else if (!part.endsWith(QLatin1String(".json"))) {
            result.paths = parts;
        }
        return result;
    }
    // "a.stl?medit" opens a.stl directly, while "a.stl?b.stl?medit" asks the user to choose. A
    // lone "medit" was already handled above as a path.
    if (parts.last() == QLatin1String(scannerKeyword)) {
        const QStringList scans = parts.mid(0, parts.size() - 1);
        if (scans.size() == 1) {
            result.paths = scans;
        } else {
            result.kind = ChooseScans;
            result.scans = scans;
        }
        return result;
    }
    result.paths = parts;
    return result;
}
