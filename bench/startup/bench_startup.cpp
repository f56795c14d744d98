// Start-up of the central widget against a bare window holding only the 3D view: the
// time from constructing each to its window's first painted frame, under the same
// display, in one run (the medians of a few turns). Prints both times and their ratio and fails
// when the central widget takes more than twice as long (or when the ratio cannot be measured).
//
// Runs in a temporary HOME (an empty settings store, as on a first start); needs a
// display with OpenGL (run under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1).
// Usage: bench_startup [aim] [runs of each, default 5]

#include "BenchWindowStart.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "view/TrelWorldView.h"
#include "workflow/TrelMainWidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Notes the first paint the window gets.
class FirstPaint : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Milliseconds from make() to the first frame of the window it returns; -1 when no
// frame came within 60 s.
double timeToFirstFrame(const std::function<std::unique_ptr<QWidget>()> &make)
{
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QWidget> window = make();
    FirstPaint paint;
    window->installEventFilter(&paint);
    window->resize(1280, 800);
    window->show();
    while (!paint.painted && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double ms = paint.painted ? double(clock.nsecsElapsed()) / 1e6 : -1.0;
    window->removeEventFilter(&paint);
    window.reset();
    QApplication::processEvents();
    return ms;
}

std::unique_ptr<QWidget> bareView()
{
    auto window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TrelWorldView(window.get()));
    return window;
}

std::unique_ptr<QWidget> centralWidget()
{
    auto widget = std::make_unique<TrelMainWidget>();
    widget->init();
    return widget;
}

// A failed measure (-1) sorts first, so it shows only when most runs failed.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const BenchWindowHome home;
    QApplication app(argc, argv);
    benchNameWindowApplication();
    const double aim = argc > 1 ? std::atof(argv[1]) : 2.0;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    // One bare window first, so that neither measure pays for the driver's and the
    // fonts' first use. Then the two in turn, so that a busy moment of the machine falls on
    // both alike, and the medians of each.
    timeToFirstFrame(bareView);
    std::vector<double> bares, centrals;
    for (int k = 0; k < runs; ++k) {
        bares.push_back(timeToFirstFrame(bareView));
        centrals.push_back(timeToFirstFrame(centralWidget));
    }
    const double bare = median(bares);
    const double central = median(centrals);
    if (bare <= 0.0 || central <= 0.0) {
        std::fprintf(stderr, "bench_startup: no frame (bare %.1f ms, central %.1f ms)\n", bare,
                     central);
        return 1;
    }
    const double ratio = central / bare;
    std::printf("bare 3D view window: %.1f ms\ncentral widget:      %.1f ms\nratio: %.2f (aim "
                "at most %.2f)\n",
                bare, central, ratio, aim);
    return ratio <= aim ? 0 : 1;
}
