// The hollow as the window runs it: the shared arch opened in the central widget through its
// loader, selected, the hollow tool's panel opened, and hollowed through the panel's own
// request, timed from
// the request to the worker's hand-back, to the scene's adoption of the shell in place of
// the source, and to the first frame drawn after it (the GPU upload of the shell). The
// worker's own steps come from its timing log ("trel.hollow"). Prints each time and the
// whole as a ratio to the job alone, measured in the same run on the same snapshot, and the
// frames the window showed during the job beside those in which the view drew the scene, the
// process's CPU time over the road, its peak memory and the digest of the shell it adopted.
//
// Runs in a temporary HOME; needs a display with OpenGL (run under xvfb-run with
// LIBGL_ALWAYS_SOFTWARE=1).
// Usage: bench_hollowwindow [wall mm, default 3] [--defective]

#include "ArchMesh.h"
#include "BenchMemory.h"
#include "BenchWindowStart.h"
#include "MeshDigest.h"

#include "meshfix/TrelHollow.h"
#include "meshfix/TrelHollowJob.h"
#include "meshfix/ui/TrelHollowUI.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "view/TrelWorldView.h"
#include "workflow/TrelJobWorkers.h"
#include "workflow/TrelMainWidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

QStringList g_steps;

void keepHollowLines(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (context.category && std::strcmp(context.category, "trel.hollow") == 0)
        g_steps << text;
    else if (type >= QtWarningMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Sleeps in the event loop between events as the application's loop does. The timed form of
// processEvents does not wait for events: looping on it kept a core busy through the job,
// which on two cores made the job in the window twice the job alone.
} // namespace

int main(int argc, char **argv)
{
    const BenchWindowHome home;
    QApplication app(argc, argv);
    benchNameWindowApplication();
    qInstallMessageHandler(keepHollowLines);
    QLoggingCategory::setFilterRules(QStringLiteral("trel.hollow.debug=true"));

    double wall = 3.0;
    bool defective = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--defective") == 0)
            defective = true;
        else
            wall = std::atof(argv[i]);
    }
    const TrelBench::ArchMesh arch = TrelBench::makeDentalArch();
    const QString path = home.filePath(QStringLiteral("arch.stl"));
    if (!TrelBench::writeBinaryStl(path.toStdString(), defective ? TrelBench::defectiveSoup(arch)
                                                                 : TrelBench::soup(arch))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }

    TrelMainWidget widget;
    if (!benchShowWithModels(widget, QStringList{path}, 120000))
        return 1;
    TrelModelInstanceManager *manager = widget.getModelInstanceManager();
    TrelModelInstance *source = manager->getAllInstances().first();
    // As the user comes to the request: the model selected, the hollow tool's panel opened.
    manager->selectInstances({source});
    widget.onChangeOperationMode(TrelOperationMode::Hollow);
    TrelHollowUI *panel = widget.findChild<TrelHollowUI *>();
    if (!panel || !panel->isVisible()) {
        std::fprintf(stderr, "the hollow panel is not shown\n");
        return 1;
    }
    // Settle: the loaded model drawn, nothing queued.
    benchWaitFor([] { return false; }, 1500);

    // The job alone on the same snapshot, for the ratio.
    TrelGetModelDataVisitor visitor;
    source->accept(visitor);
    QMatrix4x4 toWorld;
    source->computeLocalToWorldMatrix(toWorld);
    QElapsedTimer jobClock;
    jobClock.start();
    const TrelHollowResult alone
        = hollowModel(makeHollowRequest(*visitor.modelData(), toWorld, toWorld.inverted(), wall));
    const double jobMs = double(jobClock.nsecsElapsed()) / 1e6;
    if (!alone.ok()) {
        std::fprintf(stderr, "the job failed: %s\n", qPrintable(alone.message));
        return 1;
    }
    benchWaitFor([] { return false; }, 500);

    trelHollow *worker = widget.jobs().hollowWorker();
    QObject probe;
    QElapsedTimer clock;
    double handBack = -1, finished = -1, adopted = -1, frame = -1;
    int framesDuring = 0;
    int drawnDuring = -1;
    const int drawnBefore = widget.view()->framesDrawn();
    QObject::connect(worker, &trelHollow::BoolOperateModelFinished, &probe, [&] {
        handBack = double(clock.nsecsElapsed()) / 1e6;
        drawnDuring = widget.view()->framesDrawn() - drawnBefore;
    });
    QObject::connect(worker, &trelHollow::sig_hollowFinished, &probe,
                     [&] { finished = double(clock.nsecsElapsed()) / 1e6; });
    QObject::connect(worker, &trelHollow::sig_DeleteSelectInstances, &probe,
                     [&] { adopted = double(clock.nsecsElapsed()) / 1e6; });
    QObject::connect(widget.view(), &QOpenGLWidget::frameSwapped, &probe, [&] {
        if (handBack < 0)
            ++framesDuring;
        if (adopted >= 0 && frame < 0)
            frame = double(clock.nsecsElapsed()) / 1e6;
    });
    const double cpuBefore = BenchMemory::processCpuSeconds();
    clock.start();
    // The panel's own request, as its button sends it.
    emit panel->sigHollow(wall, true);
    if (!benchWaitFor([&] { return frame >= 0; }, 300000)) {
        std::fprintf(stderr, "no frame after the hollow (hand-back %.0f, adopted %.0f ms)\n",
                     handBack, adopted);
        return 1;
    }
    const double cpu = BenchMemory::processCpuSeconds() - cpuBefore;
    const bool replaced
        = manager->getAllInstances().size() == 1 && manager->getAllInstances().first() != source;

    std::printf("arch%s, wall %.1f mm, the hollow in the window\n", defective ? " (defective)" : "",
                wall);
    for (const QString &step : std::as_const(g_steps))
        std::printf("  worker: %s\n", qPrintable(step));
    std::printf("  request to hand-back      %8.0f ms  (%d frames shown meanwhile, the scene drawn "
                "in %d)\n",
                handBack, framesDuring, drawnDuring);
    std::printf("  request to finished       %8.0f ms\n", finished);
    std::printf("  request to adoption       %8.0f ms\n", adopted);
    std::printf("  request to the next frame %8.0f ms\n", frame);
    std::printf("  the job alone             %8.0f ms\n", jobMs);
    std::printf("  window / job              %8.2f  (shell replaced the source: %s)\n",
                frame / jobMs, replaced ? "yes" : "no");
    std::printf("  CPU from the request to the next frame %.2f s; peak resident %.1f MB\n", cpu,
                peakMb());
    if (replaced) {
        TrelGetModelDataVisitor shell;
        manager->getAllInstances().first()->accept(shell);
        if (shell.modelData())
            TrelBench::printDigest("window shell", *shell.modelData());
    }
    return replaced ? 0 : 1;
}
