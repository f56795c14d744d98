// One hover step in the position mode (model, triangle, ring and handle picks) and one
// rubber-band step over the whole view, on a 2.3-million-triangle scene, each against one
// frame (paintGL through a framebuffer grab) in the same run. Run under a real display
// (xvfb-run for llvmpipe). Arguments: [steps] [width] [height].
#include "BenchSheet.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "view/TrelWorldView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QVector4D>

#include <cstdio>
#include <functional>

namespace {

// The bench sheet with a pick colour per triangle.
QSharedPointer<TrelModelData> sheet(int n, float size)
{
    QSharedPointer<TrelModelData> mesh = benchSheet(n, size);
    const qsizetype corners = mesh->getIndexArray()->size();
    auto colours = QSharedPointer<QList<QVector4D>>::create();
    colours->reserve(corners);
    for (qsizetype k = 0; k < corners; ++k) {
        const quint32 t = quint32(k / 3);
        colours->append(QVector4D(float(t & 0xFF) / 255.0f, float((t >> 8) & 0xFF) / 255.0f,
                                  float((t >> 16) & 0xFF) / 255.0f, 1.0f));
    }
    mesh->setColorArray(colours);
    return mesh;
}

double msPerStep(const std::function<void(int)> &step, int steps)
{
    step(0); // warm up: uploads, the picking target
    QElapsedTimer timer;
    timer.start();
    for (int k = 1; k <= steps; ++k)
        step(k);
    return double(timer.nsecsElapsed()) / 1e6 / steps;
}

void send(QWidget &w, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
          Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), w.mapToGlobal(QPointF(pos)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

} // namespace

int main(int argc, char **argv)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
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

    const int n = 1073; // 2 n^2 = 2.30 million triangles
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(sheet(n, 100.0f));
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    manager->addInstanceEntry(instance);
    manager->selectInstanceWithClear(instance.data());
    view.onOperationModeChanged(2);

    const double frame = msPerStep([&](int) { view.grabFramebuffer(); }, steps);
    const QPoint centre(width / 2, height / 2);
    const double hover = msPerStep(
        [&](int k) {
            send(view, QEvent::MouseMove, centre + QPoint(k % 7, k % 5), Qt::NoButton,
                 Qt::NoButton);
        },
        steps);
    send(view, QEvent::MouseButtonPress, QPoint(0, 0), Qt::LeftButton, Qt::LeftButton);
    const double band = msPerStep(
        [&](int k) {
            send(view, QEvent::MouseMove, QPoint(width - 1 - k % 3, height - 1 - k % 3),
                 Qt::NoButton, Qt::LeftButton);
        },
        steps);
    send(view, QEvent::MouseButtonRelease, QPoint(width - 1, height - 1), Qt::LeftButton,
         Qt::NoButton);
    std::printf("triangles %d, view %d x %d, steps %d: frame %.1f ms, hover %.1f ms (ratio %.2f), "
                "rubber band %.1f ms (ratio %.2f)\n",
                2 * n * n, width, height, steps, frame, hover, hover / frame, band, band / frame);
    return 0;
}
