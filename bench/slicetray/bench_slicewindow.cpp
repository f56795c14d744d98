// Slicing as the window runs it: the tray's four arches opened in the central widget through
// its loader, placed on a 2 x 2 grid, the slicing step chosen on the work-flow bar and Slice
// pressed on the tool bar as a user presses it,
// timed from the click to the first frame the preview draws with its first layer. The same
// scene is sliced by the job alone in the same run (snapshot, collection and both stages on
// this thread), for the ratio. The worker's steps come from its timing log ("trel.slice"),
// "Preprocessing" among them; also printed: the process's CPU time over the road and its
// peak memory.
//
//   bench_slicewindow [--supports] [--rounds N]
//
// --supports hollows the first arch through the hollow panel's request and then generates
// supports on all four through the support panel's request, before anything is timed.
// --rounds slices N times in turn (job alone, then the window) and prints the medians.
//
// Runs in a temporary HOME; needs a display with OpenGL (run under xvfb-run with
// LIBGL_ALWAYS_SOFTWARE=1).

#include "ArchMesh.h"
#include "BenchMemory.h"
#include "BenchWindowStart.h"

#include "meshfix/TrelHollow.h"
#include "meshfix/ui/TrelHollowUI.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelParallel.h"
#include "slice/TrelSliceJob.h"
#include "slice/TrelSliceSceneCollector.h"
#include "slice/TrelSliceWoker.h"
#include "slice/TrelSupportSliceSource.h"
#include "slice/ui/TrelSlice3DViewer.h"
#include "slice/ui/TrelSliceView.h"
#include "support/TrelCreateSupports.h"
#include "support/TrelSupportManager.h"
#include "support/ui/TrelSupportUIContainer.h"
#include "view/TrelWorldView.h"
#include "workflow/RightTools.h"
#include "workflow/TrelJobWorkers.h"
#include "workflow/TrelMainWidget.h"
#include "workflow/TrelPrintJobs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMap>
#include <QOpenGLContext>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

QStringList g_steps;
// Started at the click: each line of the worker's log is stamped with its time on it.
QElapsedTimer g_sinceClick;

void keepSliceLines(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (context.category && std::strcmp(context.category, "trel.slice") == 0)
        g_steps << QStringLiteral("%1 (at %2 ms)")
                       .arg(text)
                       .arg(g_sinceClick.isValid() ? g_sinceClick.elapsed() : -1);
    else if (type >= QtWarningMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Sleeps in the event loop between events as the application's loop does, so that the wait
// costs no core.
// The GUI thread's time over the road, by what kept it: every event handled outside any
// other, under the class of its receiver and the event's type, and the widgets' paints
// (inside the window's update) under their own class.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool recording = false;
    QMap<QString, double> busyMs;
    QMap<QString, int> busyCount;
    double totalMs = 0;
    // The outer events of 3 ms or more, with when they began on this clock.
    const QElapsedTimer *since = nullptr;
    QStringList timeline;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!recording || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const bool outer = m_depth == 0;
        const bool paint = event->type() == QEvent::Paint && receiver->isWidgetType();
        if (!outer && !paint) {
            ++m_depth;
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        QElapsedTimer clock;
        clock.start();
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const QString what = QStringLiteral("%1 %2%3")
                                 .arg(QString::fromLatin1(receiver->metaObject()->className()))
                                 .arg(int(event->type()))
                                 .arg(outer ? QString() : QStringLiteral(" (paint inside)"));
        busyMs[what] += ms;
        ++busyCount[what];
        if (outer && ms >= 3.0 && since && since->isValid())
            timeline << QStringLiteral("%1 at %2 ms: %3 ms")
                            .arg(what)
                            .arg(double(since->nsecsElapsed()) / 1e6 - ms, 0, 'f', 0)
                            .arg(ms, 0, 'f', 1);
        if (outer)
            totalMs += ms;
        return handled;
    }

private:
    int m_depth = 0;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The job alone on the scene as it stands: what the worker does, on this thread, without
// the window's hand-over.
double sliceAlone(TrelModelInstanceManager &manager, const TrelSliceSupportSource *supports,
                  const Profile &profile, const TrelPrinterProperty &printer, int *layers)
{
    QElapsedTimer clock;
    clock.start();
    TrelSliceJob job;
    job.profile = profile;
    job.printer = printer;
    const float zScale = profile.slice.offset_z;
    TrelSliceSnapshot snapshot = TrelSliceSceneCollector::takeSnapshot(manager, supports, zScale);
    float top = 0.0f;
    TrelSliceScene scene = TrelSliceSceneCollector::collect(snapshot, zScale, &top);
    snapshot = TrelSliceSnapshot();
    job.updateSliceHeight(top);
    SliceInfo info;
    try {
        job.run(std::move(scene), info, nullptr);
    } catch (const TrelSliceJob::WorkStatus &status) {
        std::fprintf(stderr, "the job alone failed with status %d\n", status.code);
        return -1;
    }
    job.modelLayers.clear();
    job.supportLayers.clear();
    TrelParallel::releaseFreeMemory();
    *layers = info.layerCount;
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    const BenchWindowHome home;
    TimedApplication app(argc, argv);
    benchNameWindowApplication();
    qInstallMessageHandler(keepSliceLines);
    QLoggingCategory::setFilterRules(QStringLiteral("trel.slice.debug=true"));

    bool withSupports = false;
    int rounds = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--supports") == 0)
            withSupports = true;
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
    }

    // The tray's arches, as the tray bench makes them.
    QStringList paths;
    float extentX = 0, extentY = 0;
    for (int k = 0; k < 4; ++k) {
        const TrelBench::ArchMesh arch = TrelBench::makeDentalArch(1400, 200, uint32_t(7 + k));
        float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        for (size_t v = 0; v + 2 < arch.vertices.size(); v += 3) {
            for (int a = 0; a < 2; ++a) {
                lo[a] = std::min(lo[a], arch.vertices[v + size_t(a)]);
                hi[a] = std::max(hi[a], arch.vertices[v + size_t(a)]);
            }
        }
        extentX = std::max(extentX, hi[0] - lo[0]);
        extentY = std::max(extentY, hi[1] - lo[1]);
        const QString path = home.filePath(QStringLiteral("arch%1.stl").arg(k + 1));
        if (!TrelBench::writeBinaryStl(path.toStdString(), TrelBench::soup(arch))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        paths << path;
    }

    TrelMainWidget widget;
    if (!benchShowWithModels(widget, paths, 300000))
        return 1;
    TrelModelInstanceManager *manager = widget.getModelInstanceManager();
    // A 2 x 2 grid around the tray centre, 3 mm between neighbours, as the tray bench has it.
    {
        const QList<TrelModelInstance *> all = manager->getAllInstances();
        const float pitchX = extentX + 3.0f, pitchY = extentY + 3.0f;
        for (int k = 0; k < int(all.size()); ++k) {
            TrelModelInstance *instance = all.at(k);
            const TrelBoundingBoxf box = instance->computeBoundingBox(QMatrix4x4());
            const QVector3D centre((box.xMin() + box.xMax()) * 0.5f,
                                   (box.yMin() + box.yMax()) * 0.5f, box.zMin());
            const QVector3D to(((k % 2) - 0.5f) * pitchX, ((k / 2) - 0.5f) * pitchY, 0.0f);
            instance->setPosition(instance->getPosition() + to - centre);
        }
    }

    if (withSupports) {
        TrelModelInstance *first = manager->getAllInstances().first();
        manager->selectInstances({first});
        widget.onChangeOperationMode(TrelOperationMode::Hollow);
        TrelHollowUI *hollowPanel = widget.findChild<TrelHollowUI *>();
        if (!hollowPanel) {
            std::fprintf(stderr, "no hollow panel\n");
            return 1;
        }
        bool hollowed = false;
        QObject hollowProbe;
        QObject::connect(widget.jobs().hollowWorker(), &trelHollow::sig_hollowFinished,
                         &hollowProbe, [&] { hollowed = true; });
        emit hollowPanel->sigHollow(3.0, true);
        if (!benchWaitFor([&] { return hollowed && manager->getAllInstances().size() == 4; },
                          600000)) {
            std::fprintf(stderr, "the hollow did not finish\n");
            return 1;
        }
        widget.onChangeOperationMode(TrelOperationMode::Default);
        benchWaitFor([] { return false; }, 500);

        manager->selectAllInstances();
        widget.onChangeOperationMode(TrelOperationMode::AutoSupport);
        TrelSupportUIContainer *supportPanel = widget.findChild<TrelSupportUIContainer *>();
        if (!supportPanel) {
            std::fprintf(stderr, "no support panel\n");
            return 1;
        }
        bool generated = false, failed = false;
        QObject supportProbe;
        TrelCreateSupports *generator = widget.jobs().createSupports();
        QObject::connect(generator, &TrelCreateSupports::sig_generateFinish, &supportProbe,
                         [&] { generated = true; });
        QObject::connect(generator, &TrelCreateSupports::sig_generateFailed, &supportProbe,
                         [&] { failed = true; });
        QObject::connect(generator, &TrelCreateSupports::sig_cancelSupportTask, &supportProbe,
                         [&] { failed = true; });
        emit supportPanel->sig_startGenerateSupport();
        if (!benchWaitFor([&] { return generated || failed; }, 900000) || failed) {
            std::fprintf(stderr, "the supports were not generated\n");
            return 1;
        }
        widget.onChangeOperationMode(TrelOperationMode::Default);
    }
    // Into the slicing step through the work-flow bar, where the user finds the Slice
    // button.
    if (QAbstractButton *step = widget.findChild<QAbstractButton *>(QStringLiteral("mSlicebtn")))
        step->click();
    // Settle: the scene drawn, nothing queued.
    benchWaitFor([] { return false; }, 1500);

    QAbstractButton *sliceButton = widget.findChild<QAbstractButton *>(QStringLiteral("SliceBtn"));
    TrelSlice3DViewer *preview = widget.findChild<TrelSlice3DViewer *>();
    TrelSliceWoker *worker = widget.jobs().sliceWorker();
    if (!sliceButton || !preview || !worker) {
        std::fprintf(stderr, "no Slice button, preview or slicing worker\n");
        return 1;
    }
    const Profile profile = widget.rightPanel()->currentProfile();
    const TrelPrinterProperty printer = worker->getPrinterProperty();
    int supportPieces = 0;
    for (const auto &pieces : widget.getSupportManager()->getAllSupports())
        supportPieces += pieces ? int(pieces->size()) : 0;

    std::vector<double> alone, road, roadCpu;
    QStringList lastSteps;
    QMap<QString, double> lastBusy;
    QMap<QString, int> lastBusyCount;
    QStringList lastTimeline;
    double lastBusyTotal = 0;
    int layers = 0;
    for (int round = 0; round < rounds; ++round) {
        g_sinceClick.invalidate();
        const double jobMs = sliceAlone(*manager, widget.printJobs()->sliceSupportSource(), profile,
                                        printer, &layers);
        if (jobMs < 0)
            return 1;
        alone.push_back(jobMs);
        benchWaitFor([] { return false; }, 300);

        g_steps.clear();
        QObject probe;
        QElapsedTimer clock;
        double finished = -1, frame = -1;
        bool failed = false;
        const int drawnBefore = widget.view()->framesDrawn();
        int drawnDuring = 0;
        QObject::connect(worker, &TrelSliceWoker::sliceWorkFinished, &probe, [&] {
            finished = double(clock.nsecsElapsed()) / 1e6;
            drawnDuring = widget.view()->framesDrawn() - drawnBefore;
        });
        QObject::connect(worker, &TrelSliceWoker::sliceWorkFailed, &probe, [&] { failed = true; });
        QStringList viewFrames;
        QObject::connect(widget.view(), &QOpenGLWidget::frameSwapped, &probe,
                         [&] { viewFrames << QString::number(clock.nsecsElapsed() / 1000000); });
        QObject::connect(preview, &QOpenGLWidget::frameSwapped, &probe, [&] {
            if (finished >= 0 && frame < 0)
                frame = double(clock.nsecsElapsed()) / 1e6;
        });
        app.busyMs.clear();
        app.busyCount.clear();
        app.totalMs = 0;
        app.timeline.clear();
        app.since = &clock;
        app.recording = true;
        const double cpuBefore = BenchMemory::processCpuSeconds();
        clock.start();
        g_sinceClick.start();
        sliceButton->click();
        const double clickHandled = double(clock.nsecsElapsed()) / 1e6;
        if (!benchWaitFor([&] { return frame >= 0 || failed; }, 600000) || failed) {
            std::fprintf(stderr, "no preview frame after Slice (finished %.0f ms%s)\n", finished,
                         failed ? ", the job failed" : "");
            return 1;
        }
        app.recording = false;
        app.since = nullptr;
        roadCpu.push_back(BenchMemory::processCpuSeconds() - cpuBefore);
        lastBusy = app.busyMs;
        lastBusyCount = app.busyCount;
        lastBusyTotal = app.totalMs;
        lastTimeline = app.timeline;
        road.push_back(frame);
        lastSteps = g_steps;
        lastSteps << QStringLiteral("the view's frames shown at %1 ms")
                         .arg(viewFrames.isEmpty() ? QStringLiteral("-")
                                                   : viewFrames.join(QStringLiteral(", ")));
        // What a frame of the preview costs once it is up: the first one's surplus is its
        // one-time work (buffers, programs).
        QElapsedTimer again;
        bool swapped = false;
        QObject::connect(preview, &QOpenGLWidget::frameSwapped, &probe, [&] { swapped = true; });
        again.start();
        preview->update();
        benchWaitFor([&] { return swapped; }, 60000);
        const double nextFrame = double(again.nsecsElapsed()) / 1e6;
        std::printf(
            "  the preview's next frame %.0f ms; it shares the view's GL objects: %s\n", nextFrame,
            preview->context()->shareGroup() == widget.view()->context()->shareGroup() ? "yes"
                                                                                       : "no");
        std::printf("round %d: job alone %8.0f ms, window %8.0f ms (click handled in %.0f ms, "
                    "finished at %.0f ms, the scene drawn %d times meanwhile), %.2fx\n",
                    round + 1, jobMs, frame, clickHandled, finished, drawnDuring, frame / jobMs);
        std::fflush(stdout);

        // Back to the scene for the next round, as the Back button does.
        emit widget.rightPanel()->updateUI_back();
        benchWaitFor([] { return false; }, 500);
    }

    std::printf("4 arches%s, %d support pieces, %d layers, %d threads\n",
                withSupports ? " (first hollowed, supports on all)" : "", supportPieces, layers,
                TrelParallel::threadCount());
    for (const QString &step : std::as_const(lastSteps))
        std::printf("  worker: %s\n", qPrintable(step));
    std::printf("  the GUI thread busy %.0f ms of the last road (events by receiver and type, "
                "1 ms or more):\n",
                lastBusyTotal);
    for (auto it = lastBusy.cbegin(); it != lastBusy.cend(); ++it)
        if (it.value() >= 1.0)
            std::printf("    %-50s %8.1f ms in %d\n", qPrintable(it.key()), it.value(),
                        lastBusyCount.value(it.key()));
    std::printf("  the GUI thread's events of 3 ms or more, from the click:\n");
    for (const QString &line : std::as_const(lastTimeline))
        std::printf("    %s\n", qPrintable(line));
    const double a = median(alone), w = median(road);
    std::printf("  the job alone (median of %d)       %8.0f ms\n", rounds, a);
    std::printf("  click to the preview's frame       %8.0f ms\n", w);
    std::printf("  window / job                       %8.2f\n", w / a);
    std::printf("  CPU from the click to the frame %.2f s; peak resident %.1f MB\n",
                median(roadCpu), double(BenchMemory::peakKb()) / 1024.0);
    return 0;
}
