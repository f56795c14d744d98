// The face tools against one frame (paintGL through a framebuffer grab) in the same run: one
// 20 mm brush step (the circle, the triangle-code pick and the region walk) on a scan of
// 500 000 triangles, each on unmarked triangles, and one lasso over the whole view applied
// to a mesh of a million triangles. Aims: the brush step at most 2 frames, the lasso at
// most 10. Run under a real display (xvfb-run for llvmpipe). Arguments: [steps] [width]
// [height].
#include "BenchSheet.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scene/TrelSceneQueryVisitors.h"
#include "view/TrelWorldView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QVector2D>

#include <cstdio>
#include <functional>

namespace {

qsizetype markedOf(TrelModelInstance &instance)
{
    TrelCollectModelVisitor collect;
    instance.accept(collect);
    return collect.getModelData() ? collect.getModelData()->getSelectedVertics().size() / 3 : 0;
}

// The bench sheet with what the face tools need: half-edges, normals and marks.
QSharedPointer<TrelModelInstance> surface(int n, float size)
{
    QSharedPointer<TrelModelData> mesh = benchSheet(n, size);
    TrelMeshPreparation::rebuildArrays(*mesh);
    mesh->setPickedFaceArray(
        QSharedPointer<QList<QVector2D>>::create(mesh->getIndexArray()->size()));
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    return instance;
}

void send(QWidget &w, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), w.mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

// The mean of steps timed runs of step, each after an untimed prepare.
double msPerStep(const std::function<void()> &prepare, const std::function<void()> &step, int steps)
{
    prepare();
    step(); // warm up: uploads, the picking target
    qint64 total = 0;
    for (int k = 0; k < steps; ++k) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        step();
        total += timer.nsecsElapsed();
    }
    return double(total) / 1e6 / steps;
}

double frameMs(TrelWorldView &view, int steps)
{
    return msPerStep([] {}, [&view] { view.grabFramebuffer(); }, steps);
}

} // namespace

int main(int argc, char **argv)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication app(argc, argv);
    const int steps = argc > 1 ? atoi(argv[1]) : 10;
    const int width = argc > 2 ? atoi(argv[2]) : 1920;
    const int height = argc > 3 ? atoi(argv[3]) : 1080;
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
    TrelWorldView view;
    view.resize(width, height);
    view.show();
    while (!view.context() || !view.isValid())
        app.processEvents();
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();

    // 2 x 500^2 triangles over 100 mm: cells of 0.2 mm, about 16 000 under the brush.
    QSharedPointer<TrelModelInstance> scan = surface(500, 100.0f);
    manager->addInstanceEntry(scan);
    manager->selectInstanceWithClear(scan.data());
    view.onOperationModeChanged(TrelOperationMode::Trimming);
    view.onSelectTrangleFaceType(2);
    view.OnSetSelectAreaDiam(20.0f);
    const double scanFrame = frameMs(view, steps);
    const QVector3D middle = view.obtainWorldViewTrayMVPWMatrix().map(QVector3D(0, 0, 1));
    const QPoint onScan(int(middle.x()), height - 1 - int(middle.y()));
    const double brush = msPerStep(
        [&] {
            view.unSelectModelTrangleFace(1);
            view.grabFramebuffer();
        },
        [&] {
            send(view, QEvent::MouseButtonPress, onScan, Qt::LeftButton);
            send(view, QEvent::MouseButtonRelease, onScan, Qt::NoButton);
        },
        steps);
    const qsizetype brushed = markedOf(*scan);
    manager->removeAllInstanceEntryList();

    // 2 x 707^2 triangles: a million.
    QSharedPointer<TrelModelInstance> big = surface(707, 100.0f);
    manager->addInstanceEntry(big);
    manager->selectInstanceWithClear(big.data());
    view.onSelectTrangleFaceType(1);
    const double bigFrame = frameMs(view, steps);
    const QList<QPoint> outline{QPoint(width - 2, 1), QPoint(width - 2, height - 2),
                                QPoint(1, height - 2), QPoint(1, 1)};
    const double lasso = msPerStep(
        [&] {
            view.unSelectModelTrangleFace(1);
            view.grabFramebuffer();
            send(view, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton);
            for (const QPoint &p : outline)
                send(view, QEvent::MouseMove, p, Qt::LeftButton);
        },
        [&] { send(view, QEvent::MouseButtonRelease, QPoint(1, 1), Qt::NoButton); }, steps);
    const qsizetype lassoed = markedOf(*big);
    manager->removeAllInstanceEntryList();

    std::printf("frame, 500k triangles     %8.2f ms\n", scanFrame);
    std::printf("brush step, 20 mm         %8.2f ms  %5.2f frames (aim <= 2), %lld marked\n", brush,
                brush / scanFrame, static_cast<long long>(brushed));
    std::printf("frame, 1M triangles       %8.2f ms\n", bigFrame);
    std::printf("lasso over the whole view %8.2f ms  %5.2f frames (aim <= 10), %lld marked\n",
                lasso, lasso / bigFrame, static_cast<long long>(lassoed));
    return 0;
}
