/*
 * Decides whether a model is in the way of a segment by drawing its faces, coloured by number, as
 * seen along the segment and looking for a face among sampled pixels. The setters describe the
 * view first, then an instance accepts the visitor, and the result stays until the next visit. The
 * segment probe at the end packs that order into one call with a fresh visitor, so that nothing
 * but the shared mesh and target carries over between segments.
 */
#include "support/TrelConflictVisitor.h"

#include "render/TrelPickingFramebuffer.h"
#include "scene/TrelModelInstance.h"
#include "support/TrelSupportProbeVisitors.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <cmath>

TrelConflictVisitor::TrelConflictVisitor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{}

TrelConflictVisitor::~TrelConflictVisitor() = default;

void TrelConflictVisitor::setEyesAndDirectionAndLength(const QVector3D &start,
                                                       const QVector3D &direction, float length,
                                                       float nearDistance)
{
    // The view width must already be set, because the angle below is computed from it here and not
    // at drawing time.
    m_start = start;
    m_direction = direction.normalized();
    m_near = nearDistance;
    m_far = length + nearDistance;
    // The angle in degrees at which the view is as wide as the view width at the far plane: width
    // 2 and far 10 give 2 x atan(0.1), about 11.4 degrees.
    m_fieldOfView = m_far > 0.0f ? 2.0f * std::atan(m_viewWidth / m_far / 2.0f) * 57.29578f : 0.0f;
}

void TrelConflictVisitor::apply(TrelModelInstance &instance)
{
    m_instance = &instance;
    m_result = false;
    QOpenGLContext *context = QOpenGLContext::currentContext();
    // A segment of no length has a null direction and far equal to near, so it is not drawn and
    // counts as no conflict.
    const bool usable = context && m_far > m_near && std::isfinite(m_far) && m_viewWidth > 0.0f
                        && !m_direction.isNull();
    TrelPickingFramebuffer own(true);
    TrelPickingFramebuffer &target = m_target ? *m_target : own;
    if (!usable || !target.begin(QSize(64, 64), Qt::white))
        return;
    QOpenGLFunctions *f = context->functions();
    const QMatrix4x4 view = TrelSupportProbe::lookAlong(m_start, m_direction, m_far);
    QMatrix4x4 projection;
    if (m_mode == ORTHOGRAPHIC) {
        const float half = m_viewWidth / 2.0f;
        projection.ortho(-half, half, -half, half, 0.001f, m_far);
    } else {
        projection.perspective(m_fieldOfView, 1.0f, m_near, m_far);
    }
    f->glEnable(GL_DEPTH_TEST);
    if (m_cull) {
        f->glEnable(GL_CULL_FACE);
        f->glCullFace(GL_BACK);
        // An odd number of mirrorings reverses the winding of the triangles, so the front side has
        // to be swapped or culling would drop the wrong faces.
        f->glFrontFace(TrelSupportProbe::isOddMirrored(instance.getMirrorFlag()) ? GL_CW : GL_CCW);
    } else {
        f->glDisable(GL_CULL_FACE);
    }
    TrelRendSupportFilterFaceVisitor filter;
    filter.setViewMatrix(view);
    filter.setProjectionMatrix(projection);
    if (m_probe)
        filter.drawProbe(*m_probe);
    else
        instance.accept(filter);
    const QImage image = target.image();
    target.end();
    const int face = getFaceIndexByImage(image);
    // Both -1 (nothing opaque) and 0xFFFFFF (background) mean that no face was seen.
    m_result = face >= 0 && face != 0xFFFFFF;
    f->glClearColor(0.941f, 0.949f, 0.961f, 1.0f);
    f->glDisable(GL_CULL_FACE);
    f->glFrontFace(GL_CCW);
}

int TrelConflictVisitor::getFaceIndexByImage(const QImage &image) const
{
    int found = -1;
    // Goes from the centre column outwards, x = 32, 39, 25, 46, 18 and so on to 60 and 4, and
    // likewise in y, so the face returned is the first in this order, not the nearest in depth.
    for (int a = 0; a <= 4; ++a) {
        for (int x : {32 + 7 * a, 32 - 7 * a}) {
            for (int i = 0; i <= 4; ++i) {
                for (int y : {32 + 7 * i, 32 - 7 * i}) {
                    if (!image.valid(x, y))
                        continue;
                    const QRgb p = image.pixel(x, y);
                    if (qAlpha(p) != 255)
                        continue;
                    // Red is the lowest byte: a pixel of (1, 2, 0) is face 1 + 2 x 256 = 513.
                    const int face = qRed(p) + 256 * qGreen(p) + 65536 * qBlue(p);
                    if (face != 0xFFFFFF)
                        return face;
                    found = face;
                }
            }
        }
    }
    return found;
}

int TrelConflictVisitor::getFaceIndex() const
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return -1;
    QImage image(64, 64, QImage::Format_RGBA8888);
    context->functions()->glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    // OpenGL returns the bottom row first and QImage starts at the top, hence the vertical flip.
    return getFaceIndexByImage(image.mirrored(false, true).convertToFormat(QImage::Format_ARGB32));
}

TrelGLSegmentProbe::TrelGLSegmentProbe(TrelModelInstance *instance, TrelProbeMesh *mesh,
                                       TrelPickingFramebuffer *target)
    : m_instance(instance)
    , m_mesh(mesh)
    , m_target(target)
{}

bool TrelGLSegmentProbe::conflicts(const QVector3D &from, const QVector3D &to, float viewWidth,
                                   TrelConflictVisitor::OBSERVATION_MODE mode)
{
    // Counted before the null check, so calls without an instance are in testCount too.
    ++m_tests;
    if (!m_instance)
        return false;
    TrelConflictVisitor visitor;
    // Without culling, faces seen from behind count as a conflict as well.
    visitor.setGlCullFace(false);
    visitor.setViewPort(viewWidth);
    visitor.setProjectMode(mode);
    visitor.setProbeMesh(m_mesh);
    visitor.setTarget(m_target);
    visitor.setEyesAndDirectionAndLength(from, to - from, (to - from).length(), 0.001f);
    m_instance->accept(visitor);
    return visitor.isConflict();
}
