// What the benches that run the whole window set up around their application, so that
// each starts as a first start does: a private, empty home, the view's depth buffer, and
// the application's names and printer type.
#pragma once

#include "printer/TrelPrinterTypeMgr.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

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

// Runs the event loop until done() holds or ms have passed; whether it holds.
inline bool benchWaitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(10);
    while (!done() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// The central widget shown at the File step as a user meets it, with its GL context, and
// the files loaded as the work-flow loads them: false, said on stderr, when either does
// not come within its time. Widget is the central widget's class, so that only the window
// benches need its header.
template<typename Widget>
bool benchShowWithModels(Widget &widget, const QStringList &paths, int loadMs)
{
    widget.init();
    widget.changeState(Widget::WorkFlowFile);
    widget.resize(1280, 800);
    widget.show();
    if (!benchWaitFor(
            [&] { return widget.view()->context() && widget.view()->context()->isValid(); },
            30000)) {
        std::fprintf(stderr, "no GL context\n");
        return false;
    }
    widget.loadingFiles(paths, false);
    if (!benchWaitFor(
            [&] {
                return widget.getModelInstanceManager()->getAllInstances().size() == paths.size();
            },
            loadMs)) {
        std::fprintf(stderr, "the models were not loaded\n");
        return false;
    }
    return true;
}
