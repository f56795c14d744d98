// Off-screen pictures of the scene from fixed viewpoints: the slice package's preview and
// the triangle codes of one model.

#include "render/TrelPickVistors.h"
#include "render/TrelRenderSceneVistor.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelSceneQueryVisitors.h"
#include "scenegraph/TrelGroup.h"
#include "slice/TrelSliceExportHelper.h"
#include "view/TrelViewToolRules.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"

#include <QDebug>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>

namespace {

// The clear colour belongs to the OpenGL context, not to a framebuffer, so both snapshot functions
// set this grey again after clearing with their own colour.
constexpr float kViewClear = 0.10196f;
// The picture is drawn at twice its size and scaled down, four samples a pixel: Mesa's
// software rasteriser multisamples a dental arch about five times slower than it draws it,
// more than a whole frame of the view, while the larger single-sampled pass costs far less.
constexpr int kSnapshotSupersampling = 2;

} // namespace

QImage TrelWorldView::spawnViewImage(ViewType type)
{
    // Hangs the models under _threeViewNode, draws them off screen and returns the scaled picture.
    // A null image means a type outside 0 to 3, failed OpenGL or no framebuffer; a scene without
    // models still gives a picture.
    TrelWorldViewPrivate &d = *_d;
    if (int(type) < 0 || int(type) > 3 || m_glFailed)
        return {};
    TrelGroup &group = *d._threeViewNode;
    group.removeAllChildren();
    for (const auto &entry : d._instanceManager->getAllInstanceEntryList())
        group.addChild(entry->instance);
    // The box is taken once the models are in the group, because the camera and the frame's edges
    // are derived from it.
    TrelComputeInstanceBoundVistor bound;
    group.accept(bound);
    const TrelViewToolRules::SnapshotFrame frame
        = TrelViewToolRules::snapshotFrame(int(type), bound.getBoundingBox());

    // Creating the framebuffer needs the view's context, and this function may run outside
    // painting.
    makeCurrent();
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    const int drawnWidth = kSnapshotWidth * kSnapshotSupersampling;
    const int drawnHeight = kSnapshotHeight * kSnapshotSupersampling;
    QImage image;
    {
        // The inner block destroys the framebuffer while the context is still current. If it
        // cannot be made, image stays null but the clear colour, viewport and group are still put
        // right below.
        QOpenGLFramebufferObject target(drawnWidth, drawnHeight, format);
        if (!target.isValid() || !target.bind()) {
            qWarning("TrelWorldView: the snapshot's framebuffer could not be made");
        } else {
            glViewport(0, 0, drawnWidth, drawnHeight);
            const QColor &bg = frame.background;
            glClearColor(float(bg.redF()), float(bg.greenF()), float(bg.blueF()), 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // Without a model the picture is the background alone.
            if (bound.getBoundingBox().valid()) {
                QMatrix4x4 view, projection;
                view.lookAt(frame.eye, frame.centre, frame.up);
                // In an orthographic projection the near distance may be negative: parts up to 500
                // units behind the eye are drawn as well, so a large scene is not cut off at the
                // eye.
                projection.ortho(frame.left, frame.right, frame.bottom, frame.top, -500.0f,
                                 5000.0f);
                TrelRenderSceneVistor &pass = *d._renderVisitor;
                pass.reset();
                pass.pushProjectionMatrix(projection);
                pass.pushModelViewMatrix(view);
                pass.pushViewMatrix(view);
                group.accept(pass);
                pass.popModelViewMatrix();
                pass.popProjectionMatrix();
                pass.ClearAllStateSet();
            }
            // OpenGL counts rows from the bottom; true asks for the usual order with the top row
            // first.
            image = target.toImage(true);
            target.release();
        }
    }
    glClearColor(kViewClear, kViewClear, kViewClear, 1.0f);
    const qreal ratio = devicePixelRatioF();
    // The viewport is measured in device pixels: a view 800 wide at a ratio of 1.5 needs 1200.
    glViewport(0, 0, int(width() * ratio), int(height() * ratio));
    // The models keep one parent, and a model removed later is freed with its mesh.
    group.removeAllChildren();
    // RGB32 has no alpha, so blended models cannot leave see-through spots in the picture. The
    // smooth scaling then averages the extra pixels into the final ones.
    if (!image.isNull())
        image = image.convertToFormat(QImage::Format_RGB32)
                    .scaled(kSnapshotWidth, kSnapshotHeight, Qt::IgnoreAspectRatio,
                            Qt::SmoothTransformation);
    return image;
}

void TrelWorldView::savePerspectivImage(QString)
{
    // The argument plays no part: the picture goes to the export helper under one fixed name.
    // Without a picture the helper is not called.
    const QImage image = spawnViewImage(ViewPerspective);
    if (image.isNull()) {
        qWarning("TrelWorldView: the slice package gets no preview picture");
        return;
    }
    TrelSliceExportHelper::GetInstance()->SetImage(QStringLiteral("preview.png"), image);
}

void TrelWorldView::saveFboImg(QImage &img, TrelModelInstance *instance)
{
    // Draws with the view's own size and current matrices, so a pixel of img matches the same
    // device pixel of the view. On failure img is left as the caller passed it.
    TrelWorldViewPrivate &d = *_d;
    if (m_glFailed || !d._pickFaceProgram)
        return;
    makeCurrent();
    const qreal ratio = devicePixelRatioF();
    const QSize size(int(width() * ratio), int(height() * ratio));
    // This framebuffer has one sample per pixel. Multisampling would mix the colours of
    // neighbouring triangles at their edges and produce codes that belong to neither.
    QOpenGLFramebufferObject target(size, QOpenGLFramebufferObject::Depth);
    if (!target.isValid() || !target.bind()) {
        qWarning("TrelWorldView: the triangle-code framebuffer could not be made");
        return;
    }
    glEnable(GL_DEPTH_TEST);
    glViewport(0, 0, size.width(), size.height());
    // White marks the pixels where no triangle was drawn.
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    d._pickFaceProgram->bind();
    TrelRenderInstancePickedVistor pass;
    pass.setProgram(d._pickFaceProgram.data());
    pass.setProjectionMatrix(d._projectionMatrix);
    pass.setViewMatrix(d._viewMatrix);
    pass.setRenderedInstance(instance);
    // The walk starts at the root, so transforms above the model are passed through; the visitor
    // is told which instance is wanted.
    d._root->accept(pass);
    d._pickFaceProgram->release();
    img = target.toImage(true);
    glDisable(GL_DEPTH_TEST);
    target.release();
    glClearColor(kViewClear, kViewClear, kViewClear, 1.0f);
}
