// The right-hand panel's model list on the real instance manager: adds 30 models in one
// step and selects them all, then 300 the same way, and compares the time per model.
// Fails when the second takes more than 1.5 times the first per model, which a step
// quadratic in the rows would.
//
// Offscreen unless QT_QPA_PLATFORM says otherwise.
// Usage: bench_modellist [rounds]

#include "ModelListScene.h"
#include "workflow/RightTools.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Milliseconds per model of adding count models at once and selecting them all, the
// best of rounds.
double perModel(int count, int rounds)
{
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        ModelListTest::Scene scene;
        RightTools panel;
        panel.init();
        panel.show();
        scene.manager.setModelManagerWid(&panel);
        TrelModelInstanceManager::EntryList entries;
        for (int i = 0; i < count; ++i) {
            auto entry = TrelModelInstanceManager::EntryPtr::create();
            entry->instance = ModelListTest::makeBox(5.0f, QStringLiteral("m%1").arg(i));
            entry->filePath = QStringLiteral("/models/m%1.stl").arg(i);
            entries << entry;
        }
        QElapsedTimer timer;
        timer.start();
        scene.manager.addInstanceEntryListWithoutLocation(entries);
        scene.manager.deselectInstances(scene.manager.getAllInstances());
        scene.manager.selectAllInstances();
        QCoreApplication::processEvents();
        const double ms = timer.nsecsElapsed() / 1e6;
        if (panel.modelItemCount() != count) {
            std::fprintf(stderr, "the list holds %d rows, not %d\n", panel.modelItemCount(), count);
            return -1.0;
        }
        scene.manager.setModelManagerWid(nullptr);
        best = std::min(best, ms / count);
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    perModel(30, 1); // warms up styles and caches
    const double small = perModel(30, rounds);
    const double large = perModel(300, rounds);
    if (small <= 0.0 || large <= 0.0)
        return 2;
    const double ratio = large / small;
    std::printf("30 models: %.3f ms per model\n300 models: %.3f ms per model\nratio %.2f (aim at "
                "most 1.5)\n",
                small, large, ratio);
    return ratio <= 1.5 ? 0 : 1;
}
