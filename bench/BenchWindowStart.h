// What the benches that run the whole window set up around their application, so that
// each starts as a first start does: a private, empty home, the view's depth buffer, and
// the application's names and printer type.
#pragma once

#include "printer/TrelPrinterTypeMgr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSurfaceFormat>
#include <QTemporaryDir>

// Made before the application: HOME and the XDG folders point at this fresh folder, removed
// with it.
struct BenchWindowHome : QTemporaryDir
{
    BenchWindowHome()
        : QTemporaryDir(QDir::tempPath() + QStringLiteral("/trel-bench-XXXXXX"))
    {
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, QFile::encodeName(path()));
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setDepthBufferSize(24);
        QSurfaceFormat::setDefaultFormat(format);
    }
};

// Called once the application exists.
inline void benchNameWindowApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Trel Dental"));
    QCoreApplication::setApplicationName(QStringLiteral("Trel Dental"));
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
}
