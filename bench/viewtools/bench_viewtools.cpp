// The in-view tools on one dental arch of the support bench (about 566k triangles), each
// step against one frame (paintGL through a framebuffer grab) in the same run:
// - a hover step of the text tool: the surface walk under the mouse and the letters laid
//   along it (DejaVu Sans from the system's fonts, copied into a temporary "fonts/");
// - a hover step of the split tool: the cast, the selection's box and the plane placed;
// - one snapshot of the package preview (640 x 480, the fixed corner view).
// Aim: each hover within 3 frames, the snapshot within 2.
//
// Usage: xvfb-run -a bench_viewtools [steps] [width] [height]
#include "ArchSceneMesh.h"

#include "labels/TrelFontProperty.h"
#include "labels/TrelText3dModelInstance.h"
#include "meshtools/TrelModeSpliteHelper.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QSurfaceFormat>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

double msPerStep(const std::function<void(int)> &step, int steps)
{
    step(0); // warm up: uploads, the picking target
    QElapsedTimer timer;
    timer.start();
    for (int k = 1; k <= steps; ++k)
        step(k);
    return double(timer.nsecsElapsed()) / 1e6 / steps;
}

void hover(QWidget &w, const QPoint &pos)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), w.mapToGlobal(QPointF(pos)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

// The pixel of the arch's highest point, which lies on a crown in sight from above.
QPoint crownPixel(TrelWorldView &view, TrelModelInstance *arch, const TrelModelData &mesh)
{
    QVector3D top(0, 0, -1e30f);
    for (const QVector3D &v : *mesh.getVertexArray())
        if (v.z() > top.z())
            top = v;
    QMatrix4x4 toWorld;
    arch->computeLocalToWorldMatrix(toWorld);
    const QVector3D world = toWorld.map(top);
    const QVector3D w = view.obtainWorldViewTrayMVPWMatrix().map(world);
    return QPoint(int(w.x()), view.height() - 1 - int(w.y()));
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

    // The text preview opens its font relative to the working directory.
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    if (!work.isValid() || !QDir(work.path()).mkdir(QStringLiteral("fonts"))
        || !QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                        work.filePath(QStringLiteral("fonts/dejavusans.ttf")))
        || !QDir::setCurrent(work.path())) {
        std::fprintf(stderr, "no DejaVu Sans (fonts-dejavu-core) or no temporary folder\n");
        return 1;
    }

    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
    TrelWorldView view;
    view.resize(width, height);
    view.show();
    while (!view.context() || !view.isValid())
        app.processEvents();

    const QSharedPointer<TrelModelData> mesh
        = TrelBench::sceneMeshOf(TrelBench::makeDentalArch(), true);
    const qsizetype triangles = mesh->getIndexArray()->size() / 3;
    auto arch = QSharedPointer<TrelModelInstance>::create();
    arch->addChild(mesh);
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    manager->addInstanceEntry(arch);
    manager->selectInstanceWithClear(arch.data());
    const double frame = msPerStep([&](int) { view.grabFramebuffer(); }, steps);
    const QPoint crown = crownPixel(view, arch.data(), *mesh);

    TrelText3dModelInstance::registerMetaTypes();
    view.onOperationModeChanged(TrelOperationMode::Text);
    view.onChangeFontProperty(
        {QStringLiteral("DejaVuSans.ttf"), QStringLiteral("TREL"), 2.0f, 1.0f, 1.0f});
    TrelText3dModelInstance &text = *view.privateData()->_text3d;
    // The letters need a slice long enough for them: the first of a few points spread over
    // the arch where they are laid, else the highest point (the step still casts, picks and
    // walks).
    QPoint textPoint = crown;
    const QList<QVector3D> &corners = *mesh->getVertexArray();
    QMatrix4x4 toWorld;
    arch->computeLocalToWorldMatrix(toWorld);
    for (qsizetype k = 0; k < 16 && !text.isShown(); ++k) {
        const QVector3D w = view.obtainWorldViewTrayMVPWMatrix().map(
            toWorld.map(corners.at(k * (corners.size() / 16))));
        const QPoint candidate(int(w.x()), view.height() - 1 - int(w.y()));
        hover(view, candidate);
        if (text.isShown())
            textPoint = candidate;
    }
    int textShown = 0;
    const double textHover = msPerStep(
        [&](int k) {
            hover(view, textPoint + QPoint(k % 3, k % 2));
            textShown += text.isShown() ? 1 : 0;
        },
        steps);

    view.onOperationModeChanged(TrelOperationMode::Split);
    TrelModeSpliteHelper *split = TrelModeSpliteHelper::GetInstance();
    int planeShown = 0;
    const double splitHover = msPerStep(
        [&](int k) {
            hover(view, crown + QPoint(k % 3, k % 2));
            planeShown += split->isPreviewVisible() ? 1 : 0;
        },
        steps);
    view.onOperationModeChanged(TrelOperationMode::Default);

    QImage picture;
    const double snapshot = msPerStep(
        [&](int) { picture = view.spawnViewImage(TrelWorldView::ViewPerspective); }, steps);

    std::printf("arch %lld triangles, view %d x %d, steps %d: frame %.1f ms\n",
                static_cast<long long>(triangles), width, height, steps, frame);
    std::printf("text hover %.1f ms (ratio %.2f, letters shown %d of %d)\n", textHover,
                textHover / frame, textShown, steps + 1);
    std::printf("split hover %.1f ms (ratio %.2f, plane shown %d of %d)\n", splitHover,
                splitHover / frame, planeShown, steps + 1);
    std::printf("snapshot %.1f ms (ratio %.2f, %d x %d)\n", snapshot, snapshot / frame,
                picture.width(), picture.height());
    QDir::setCurrent(previous);
    return 0;
}
