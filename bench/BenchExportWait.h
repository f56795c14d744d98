#pragma once

// Runs an export to its end, blocking in the event loop as the window does: a polling loop
// would keep a core busy that the image threads need.

#include "slice/TrelExportSlice.h"

#include <QEventLoop>
#include <QObject>
#include <QString>

namespace BenchExportWait {

// True when the export ended in success; a failure or a cancel is false.
inline bool exportAndWait(TrelExportSlice &exporter, const QString &path)
{
    QEventLoop wait;
    bool done = false;
    bool ok = false;
    const auto finish = [&](bool succeeded) {
        done = true;
        ok = succeeded;
        wait.quit();
    };
    QObject::connect(&exporter, &TrelExportSlice::exportSuccessful, &wait, [&] { finish(true); });
    QObject::connect(&exporter, &TrelExportSlice::exportFailed, &wait, [&] { finish(false); });
    QObject::connect(&exporter, &TrelExportSlice::exportSliceCanceled, &wait,
                     [&] { finish(false); });
    exporter.startExport(path);
    if (!done)
        wait.exec();
    return ok;
}

} // namespace BenchExportWait
