// One hover step in the position mode (model, triangle, ring and handle picks) and one
// rubber-band step over the whole view, on a 2.3-million-triangle scene, each against one
// frame (paintGL through a framebuffer grab) in the same run; then the same scene with 1000
// supports in support editing: one hover step (model and support lines) and one support
// band step. Run under a real display (xvfb-run for llvmpipe). Arguments: [steps] [width]
// [height].
#include "BenchSheet.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportPieceBuilder.h"
#include "support/TrelSupportTreeData.h"
#include "view/TrelWorldView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QUndoStack>
#include <QVector4D>

#include <cmath>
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
        // The triangle number is split into bytes, low byte in red: triangle 70 000 (0x011170)
        // gives 112, 17, 1. Dividing by 255 lets an 8-bit colour target return the same bytes.
        // Three bytes tell 16 777 216 triangles apart, enough for this sheet.
        colours->append(QVector4D(float(t & 0xFF) / 255.0f, float((t >> 8) & 0xFF) / 255.0f,
                                  float((t >> 16) & 0xFF) / 255.0f, 1.0f));
    }
    mesh->setColorArray(colours);
    return mesh;
}

// Hands step its number, 0 for the untimed warm-up and then 1 to steps, so that callers can move
// the pointer between calls. Returns the mean in milliseconds; steps must be above zero.
double msPerStep(const std::function<void(int)> &step, int steps)
{
    step(0); // warm up: uploads, the picking target
    QElapsedTimer timer;
    timer.start();
    for (int k = 1; k <= steps; ++k)
        step(k);
    return double(timer.nsecsElapsed()) / 1e6 / steps;
}

// sendEvent() runs the handlers before it returns, so their work falls inside the timed step; a
// posted event would wait for the event loop. button is the one that changed, which is none for a
// move, and buttons are those held down.
void send(QWidget &w, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
          Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), w.mapToGlobal(QPointF(pos)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

using Node = TrelSupportTreeData;

QSharedPointer<Node> chainNode(Node::SupportDataType type, QVector3D start, QVector3D end, float r1,
                               float r2)
{
    auto n = QSharedPointer<Node>::create();
    n->type = type;
    n->startPoint = start;
    n->endPoint = end;
    n->startRadius = r1;
    n->endRadius = r2;
    // A head points back from its end to its start, the other types from start to end: a head from
    // z 12 to 11 gets (0, 0, 1), a body from 11 to 2 gets (0, 0, -1). Touch and joint start and
    // end at one point, so theirs is the zero vector.
    n->direction = (type == Node::SUPPORT_HEAD ? start - end : end - start).normalized();
    // A touch has no extent between its points, so its radius stands in as the length.
    n->length = type == Node::SUPPORT_TOUCH ? r1 : (end - start).length();
    return n;
}

// count posts in a grid over the sheet, each touch, head, joint, body and foot from z 12.
void givePosts(TrelModelInstance *instance, int count, float size)
{
    auto group = QSharedPointer<TrelGroup>::create();
    auto pieces = QSharedPointer<TrelSupportList>::create();
    TrelGeneralSupportFactory1 factory;
    TrelSupportPieceBuilder builder(factory, instance, group, pieces);
    // The smallest square grid that holds count posts: 1000 gives side 32, with 24 of the 1024
    // cells left empty.
    const int side = int(std::ceil(std::sqrt(double(count))));
    QList<QSharedPointer<Node>> keep;
    for (int k = 0; k < count; ++k) {
        // The remainder picks the column and the quotient the row, and the half puts the post in
        // the middle of its cell. With size 90 and side 32, post 0 lands at x = y = -43.6 and post
        // 33, in column 1 and row 1, at -40.8.
        const float x = size * (float(k % side) + 0.5f) / side - size / 2;
        const float y = size * (float(k / side) + 0.5f) / side - size / 2;
        const QVector3D t(x, y, 12), h(x, y, 11), b(x, y, 2), f(x, y, 0);
        const QList<QSharedPointer<Node>> nodes{chainNode(Node::SUPPORT_TOUCH, t, t, 0.3f, 0.3f),
                                                chainNode(Node::SUPPORT_HEAD, t, h, 0.3f, 0.5f),
                                                chainNode(Node::SUPPORT_JOINT, h, h, 0.5f, 0.5f),
                                                chainNode(Node::SUPPORT_BODY, h, b, 0.5f, 0.5f),
                                                chainNode(Node::SUPPORT_FOOT, b, f, 0.5f, 0.5f)};
        // Links run both ways, nextNode towards the foot and preNodes towards the touch. The whole
        // chain is linked before the first build() call, so the builder can follow it from any
        // node.
        for (qsizetype i = 1; i < nodes.size(); ++i) {
            nodes[i - 1]->nextNode = nodes[i];
            nodes[i]->preNodes.append(nodes[i - 1]);
        }
        for (const QSharedPointer<Node> &n : nodes)
            builder.build(n);
    }
    // One call after the loop hands over all the posts, the group and the pieces each paired with
    // the same instance.
    TrelSupportManager::getInstance()->internalAddSupportByInstance({{instance, group}},
                                                                    {{instance, pieces}});
}

} // namespace

int main(int argc, char **argv)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication app(argc, argv);
    // The arguments are positional, so a height needs steps and width before it. atoi() turns text
    // that is no number into 0.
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

    // Taken with the model selected and the mode already set, so that the hover and band steps are
    // compared with a frame of the same scene.
    const double frame = msPerStep([&](int) { view.grabFramebuffer(); }, steps);
    const QPoint centre(width / 2, height / 2);
    const double hover = msPerStep(
        [&](int k) {
            // The offsets repeat as a pair only after 35 steps, so successive moves land on
            // different pixels: step 8 is at (1, 3) from the centre.
            send(view, QEvent::MouseMove, centre + QPoint(k % 7, k % 5), Qt::NoButton,
                 Qt::NoButton);
        },
        steps);
    // The press is outside the timing; the moves that follow keep the left button held and only
    // stretch the band.
    send(view, QEvent::MouseButtonPress, QPoint(0, 0), Qt::LeftButton, Qt::LeftButton);
    const double band = msPerStep(
        [&](int k) {
            // The far corner shifts by up to two pixels, so each move changes the rectangle while
            // it still spans nearly the whole view.
            send(view, QEvent::MouseMove, QPoint(width - 1 - k % 3, height - 1 - k % 3),
                 Qt::NoButton, Qt::LeftButton);
        },
        steps);
    // Ends the drag before the next part, whose hover moves need the button up.
    send(view, QEvent::MouseButtonRelease, QPoint(width - 1, height - 1), Qt::LeftButton,
         Qt::NoButton);

    QUndoStack undo;
    // Set before givePosts() adds supports through the same manager.
    TrelSupportManager::getInstance()->setUndoRedoStack(&undo);
    givePosts(instance.data(), 1000, 90.0f);
    view.onOperationModeChanged(6);
    // The supports add to what is drawn, so this half gets a frame time of its own, and its ratios
    // divide by that one.
    const double editFrame = msPerStep([&](int) { view.grabFramebuffer(); }, steps);
    const double editHover = msPerStep(
        [&](int k) {
            send(view, QEvent::MouseMove, centre + QPoint(k % 7, k % 5), Qt::NoButton,
                 Qt::NoButton);
        },
        steps);
    // Brings the pointer to the corner with no button held, so the press does not come straight
    // from the last hover point.
    send(view, QEvent::MouseMove, QPoint(1, 1), Qt::NoButton, Qt::NoButton);
    send(view, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
    const double supportBand = msPerStep(
        [&](int k) {
            send(view, QEvent::MouseMove, QPoint(width - 1 - k % 3, height - 1 - k % 3),
                 Qt::NoButton, Qt::LeftButton);
        },
        steps);
    send(view, QEvent::MouseButtonRelease, QPoint(width - 1, height - 1), Qt::LeftButton,
         Qt::NoButton);
    // Ratios are step over frame: a hover of 5 ms against a frame of 20 ms prints 0.25, and above
    // 1 the step costs more than a frame.
    std::printf("support editing, 1000 supports: frame %.1f ms, hover %.1f ms (ratio %.2f), "
                "support band %.1f ms (ratio %.2f)\n",
                editFrame, editHover, editHover / editFrame, supportBand, supportBand / editFrame);
    std::printf("triangles %d, view %d x %d, steps %d: frame %.1f ms, hover %.1f ms (ratio %.2f), "
                "rubber band %.1f ms (ratio %.2f)\n",
                2 * n * n, width, height, steps, frame, hover, hover / frame, band, band / frame);
    return 0;
}
