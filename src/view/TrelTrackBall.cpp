/*
 * Draws a rotation handle: a translucent sphere with three rings about the axes, their outlines
 * and a dashed line along the pressed axis. build fills one vertex list in a fixed order and
 * records in m_starts where the parts begin; the range functions turn those offsets into draw
 * calls. The first draw after build uploads the list. draw layers the parts through the stencil
 * buffer, while drawForPicked paints the same ranges in flat colours that tell the rings apart.
 */
#include "view/TrelTrackBall.h"

#include "render/TrelRenderSceneVistor.h"
#include "scenegraph/TrelDrawableBuffers.h"
#include "scenegraph/TrelNodeVistor.h"
#include "scenegraph/TrelRenderInfo.h"
#include "scenegraph/TrelStateAttributes.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QQuaternion>
#include <QtMath>

namespace {

constexpr int kRingSegments = 100;
constexpr float kRingOffset = 1.5f; // centre line beyond the sphere
// With the offset of 1.5 the ring's inner side stays 0.5 clear of the sphere.
constexpr float kTubeRadius = 1.0f;

const QVector4D kTrackBallWhite(1, 1, 1, 1);
const QVector4D kHovered(0.8f, 0.8f, 0.8f, 1.0f);

// setAxisHovered calls this again on sets that already have a colour, so it relies on the new
// uniform taking the place of the old one.
void setColor(TrelStateSet &set, const QVector4D &color)
{
    set.addUniform(QSharedPointer<Uniform>::create(QStringLiteral("color"), color),
                   TrelStateAttribute::ON);
}

void setStencil(TrelStateSet &set, GLenum function, int reference)
{
    auto stencil = QSharedPointer<TrelStencil>::create();
    stencil->setFunction(function, reference, 0xFFFFFFFFu);
    // The reference is written only where a fragment passes both the stencil and the depth test;
    // elsewhere the old value stays.
    stencil->setOperation(GL_KEEP, GL_KEEP, GL_REPLACE);
    set.setMode(GL_STENCIL_TEST, TrelStateAttribute::ON);
    set.setAttribute(stencil);
}

void setCull(TrelStateSet &set, CullFace::Mode face)
{
    set.setMode(GL_CULL_FACE, TrelStateAttribute::ON);
    set.setAttribute(QSharedPointer<CullFace>::create(face));
}

void setOutline(TrelStateSet &set, float width)
{
    set.setAttribute(
        QSharedPointer<PolygonMode>::create(PolygonMode::FRONT_AND_BACK, PolygonMode::LINE));
    set.setAttribute(QSharedPointer<LineWidth>::create(width));
}

QSharedPointer<TrelStateSet> makeSet(TrelTrackBall::Part part)
{
    auto set = QSharedPointer<TrelStateSet>::create();
    switch (part) {
    case TrelTrackBall::X_RING:
    case TrelTrackBall::Y_RING:
    case TrelTrackBall::Z_RING:
        setCull(*set, CullFace::BACK);
        // Marks visible ring pixels with 2, which RING_OUTLINE later tests against.
        setStencil(*set, GL_ALWAYS, 2);
        set->setMode(GL_DEPTH_TEST, TrelStateAttribute::ON);
        setColor(*set, kTrackBallWhite);
        break;
    case TrelTrackBall::AXIS_LINE:
        // Without the depth test the line is not hidden by the ring drawn before it.
        set->setMode(GL_DEPTH_TEST, TrelStateAttribute::OFF);
        set->setMode(GL_LINE_STIPPLE, TrelStateAttribute::ON);
        // The pattern alternates four pixels on and four off.
        set->setAttribute(QSharedPointer<LineStipple>::create(1, 0x0F0F));
        set->setAttribute(QSharedPointer<LineWidth>::create(1.0f));
        setColor(*set, kTrackBallWhite);
        break;
    case TrelTrackBall::SPHERE:
        setCull(*set, CullFace::BACK);
        // Marks the sphere's pixels with 1, so SPHERE_OUTLINE can leave them out.
        setStencil(*set, GL_ALWAYS, 1);
        set->setMode(GL_DEPTH_TEST, TrelStateAttribute::ON);
        set->setMode(GL_BLEND, TrelStateAttribute::ON);
        set->setAttribute(QSharedPointer<BlendFunc>::create(GLenum(GL_SRC_ALPHA),
                                                            GLenum(GL_ONE_MINUS_SRC_ALPHA)));
        setColor(*set, QVector4D(0.9f, 0.9f, 0.9f, 0.4f));
        break;
    case TrelTrackBall::SPHERE_OUTLINE:
        // Draws the far-side faces as thick lines and rejects pixels marked 1, so only the part
        // sticking out past the sphere's silhouette remains as a rim.
        setCull(*set, CullFace::FRONT);
        setStencil(*set, GL_NOTEQUAL, 1);
        set->setMode(GL_DEPTH_TEST, TrelStateAttribute::OFF);
        setOutline(*set, 5.0f);
        setColor(*set, QVector4D(0.4f, 0.4f, 0.4f, 1.0f));
        break;
    case TrelTrackBall::RING_OUTLINE:
        setCull(*set, CullFace::FRONT);
        // Works like the sphere's rim, with 2 as the mark. Outline pixels that pass also write 2,
        // so a later outline does not paint them again.
        setStencil(*set, GL_NOTEQUAL, 2);
        set->setMode(GL_DEPTH_TEST, TrelStateAttribute::ON);
        setOutline(*set, 3.0f);
        setColor(*set, QVector4D(0.5f, 0.5f, 0.5f, 1.0f));
        break;
    case TrelTrackBall::PART_COUNT:
        break;
    }
    return set;
}

// With nothing pressed all rings show; during a press only the pressed one does.
bool ringShown(TrelCylinderAxis ring, TrelCylinderAxis pressed)
{
    return pressed == TrelCylinderAxes::NONE_AXIS || pressed == ring;
}

} // namespace

TrelTrackBall::TrelTrackBall()
{
    for (int part = 0; part < PART_COUNT; ++part)
        m_stateSets[part] = makeSet(Part(part));
}

TrelTrackBall::~TrelTrackBall()
{
    // Deleting a GL buffer needs a current context, so without one the destroy call is skipped.
    if (m_vertexBuffer.isCreated() && QOpenGLContext::currentContext())
        m_vertexBuffer.destroy();
}

void TrelTrackBall::accept(TrelNodeVistor &visitor)
{
    visitor.visit<TrelTrackBall, TrelDrawable>(*this);
}

// Only stores the value, as setRadius does; the geometry changes at the next build.
TrelTrackBall &TrelTrackBall::setNumSegments(unsigned segments)
{
    m_numSegments = segments;
    return *this;
}

TrelTrackBall &TrelTrackBall::setRadius(float radius)
{
    m_radius = radius;
    return *this;
}

// Recreates all vertices from the stored radius and segment count. The count must be above zero,
// because the angular steps divide by it.
void TrelTrackBall::build()
{
    const int n = int(m_numSegments);
    const float r = m_radius;
    m_vertices.clear();
    // Sphere, great circles, rings and axis lines in that order. For 50 segments that is 5100 +
    // 150 + 60600 + 6 = 65856 vertices.
    m_vertices.reserve(n * (2 * n + 2) + 3 * n + 3 * kRingSegments * 2 * (kRingSegments + 1) + 6);

    // Sphere: latitude bands from the south pole up, one quad strip each.
    const float band = float(M_PI) / float(n);
    const float step = 2.0f * float(M_PI) / float(n);
    for (int i = 0; i < n; ++i) {
        const float lat0 = -float(M_PI) / 2.0f + float(i) * band;
        const float lat1 = lat0 + band;
        const float r0 = r * std::cos(lat0), z0 = r * std::sin(lat0);
        const float r1 = r * std::cos(lat1), z1 = r * std::sin(lat1);
        for (int m = 0; m <= n; ++m) {
            // The last column reuses angle 0 instead of computing a full turn, so the seam closes
            // on identical coordinates.
            const float a = m == n ? 0.0f : float(m) * step;
            // Upper vertex first, then lower: this makes the quads counter-clockwise seen from
            // outside, which the culling in makeSet depends on.
            m_vertices.append(QVector3D(r1 * std::cos(a), r1 * std::sin(a), z1));
            m_vertices.append(QVector3D(r0 * std::cos(a), r0 * std::sin(a), z0));
        }
    }
    // The great circles start here. They still occupy their place in the list, so the later
    // offsets must count them.
    m_starts[0] = int(m_vertices.size());

    // Three great circles; nothing draws them.
    for (int plane = 0; plane < 3; ++plane) {
        for (int m = 0; m < n; ++m) {
            const float c = r * std::cos(float(m) * step), s = r * std::sin(float(m) * step);
            m_vertices.append(plane == 0   ? QVector3D(c, s, 0)
                              : plane == 1 ? QVector3D(c, 0, s)
                                           : QVector3D(0, c, s));
        }
    }

    // The z ring: a torus about z, one quad strip per segment around the tube.
    m_starts[1] = int(m_vertices.size());
    const float ringStep = 2.0f * float(M_PI) / float(kRingSegments);
    for (int s = 0; s < kRingSegments; ++s) {
        const float start = float(s) * ringStep, end = start + ringStep;
        for (int t = 0; t <= kRingSegments; ++t) {
            const float g = float(t) * ringStep;
            const float d = r + kRingOffset + kTubeRadius * std::cos(g);
            // The minus sign walks down the tube's outer side first; with the end vertex ahead of
            // the start vertex, the quads face outwards like the sphere's.
            const float z = -kTubeRadius * std::sin(g);
            m_vertices.append(QVector3D(d * std::cos(end), d * std::sin(end), z));
            m_vertices.append(QVector3D(d * std::cos(start), d * std::sin(start), z));
        }
    }
    const int ringCount = int(m_vertices.size()) - m_starts[1];
    // The other rings are turned copies of the z ring. A rotation keeps the winding, so the same
    // culling works for all three.
    const QQuaternion toY = QQuaternion::fromAxisAndAngle(1, 0, 0, 90);
    const QQuaternion toX = QQuaternion::fromAxisAndAngle(0, 1, 0, 90);
    m_starts[2] = int(m_vertices.size());
    for (int k = 0; k < ringCount; ++k)
        m_vertices.append(toY.rotatedVector(m_vertices.at(m_starts[1] + k)));
    m_starts[3] = int(m_vertices.size());
    for (int k = 0; k < ringCount; ++k)
        m_vertices.append(toX.rotatedVector(m_vertices.at(m_starts[1] + k)));

    // One pair of end points per axis, in the order z, y, x that axisLineRange expects.
    m_starts[4] = int(m_vertices.size());
    m_vertices << QVector3D(0, 0, -r) << QVector3D(0, 0, r);
    m_starts[5] = int(m_vertices.size());
    m_vertices << QVector3D(0, -r, 0) << QVector3D(0, r, 0);
    m_starts[6] = int(m_vertices.size());
    m_vertices << QVector3D(-r, 0, 0) << QVector3D(r, 0, 0);
    // Nothing is sent to the GPU here, so build needs no current context; the next draw or
    // drawForPicked uploads.
    m_geometryDirty = true;
}

TrelTrackBall::Range TrelTrackBall::ringRange(TrelCylinderAxis axis) const
{
    // All rings have the same number of vertices: 100 segments of 101 pairs, 20200 in all.
    const int count = m_starts[2] - m_starts[1];
    switch (axis) {
    case TrelCylinderAxes::Z_AXIS:
        return {m_starts[1], count};
    case TrelCylinderAxes::Y_AXIS:
        return {m_starts[2], count};
    case TrelCylinderAxes::X_AXIS:
        return {m_starts[3], count};
    default:
        return {};
    }
}

TrelTrackBall::Range TrelTrackBall::axisLineRange(TrelCylinderAxis axis) const
{
    switch (axis) {
    case TrelCylinderAxes::Z_AXIS:
        return {m_starts[4], 2};
    case TrelCylinderAxes::Y_AXIS:
        return {m_starts[5], 2};
    case TrelCylinderAxes::X_AXIS:
        return {m_starts[6], 2};
    default:
        return {};
    }
}

// Writes all three colours each time, so the ring hovered before falls back to white and NONE_AXIS
// clears the highlight.
void TrelTrackBall::setAxisHovered(TrelCylinderAxis axis)
{
    setColor(*m_stateSets[X_RING], axis == TrelCylinderAxes::X_AXIS ? kHovered : kTrackBallWhite);
    setColor(*m_stateSets[Y_RING], axis == TrelCylinderAxes::Y_AXIS ? kHovered : kTrackBallWhite);
    setColor(*m_stateSets[Z_RING], axis == TrelCylinderAxes::Z_AXIS ? kHovered : kTrackBallWhite);
}

// Returns whether a usable buffer exists. After a failure the dirty flag stays set, so the next
// draw tries again.
bool TrelTrackBall::upload()
{
    if (!m_geometryDirty)
        return m_vertexBuffer.isCreated();
    if (m_vertexBuffer.isCreated())
        m_vertexBuffer.destroy();
    if (!TrelDrawableBuffers::upload(m_vertexBuffer, m_vertices.constData(),
                                     int(m_vertices.size() * qsizetype(sizeof(QVector3D)))))
        return false;
    m_geometryDirty = false;
    return true;
}

void TrelTrackBall::draw(TrelRenderInfo &renderInfo)
{
    QOpenGLShaderProgram *program = renderInfo.getProgram();
    QOpenGLContext *context = QOpenGLContext::currentContext();
    TrelRenderSceneVistor *pass = renderInfo.getRenderVistor();
    // upload comes last because it needs the current context and some vertices, both checked
    // before it.
    if (!isShown() || !program || !context || !pass || m_vertices.isEmpty() || !upload())
        return;
    QOpenGLFunctions *f = context->functions();
    // glClear obeys the stencil mask, so the mask must be open first or marks from earlier drawing
    // could survive.
    f->glStencilMask(0xFF);
    f->glClear(GL_STENCIL_BUFFER_BIT);
    QList<int> enabled;
    TrelDrawableBuffers::bindAttribute(*program, "a_position", m_vertexBuffer, 3, enabled);

    const auto drawPart = [&](const QSharedPointer<TrelStateSet> &set, Range range, GLenum mode) {
        pass->pushStateSet(set);
        pass->applyState();
        f->glDrawArrays(mode, range.first, range.count);
        pass->popStateSet();
    };
    const TrelCylinderAxis p = m_pressedAxis;
    // The sphere goes before its outline, which needs the sphere's stencil marks. Both are left
    // out while an axis is pressed.
    if (p == TrelCylinderAxes::NONE_AXIS) {
        drawPart(m_stateSets[SPHERE], sphereRange(), GL_QUAD_STRIP);
        drawPart(m_stateSets[SPHERE_OUTLINE], sphereRange(), GL_QUAD_STRIP);
    }
    const TrelCylinderAxis rings[3]
        = {TrelCylinderAxes::Z_AXIS, TrelCylinderAxes::Y_AXIS, TrelCylinderAxes::X_AXIS};
    const Part ringSets[3] = {Z_RING, Y_RING, X_RING};
    // All visible rings are drawn before any outline, so the marks are complete and no outline
    // runs across another ring.
    for (int k = 0; k < 3; ++k) {
        if (ringShown(rings[k], p))
            drawPart(m_stateSets[ringSets[k]], ringRange(rings[k]), GL_QUAD_STRIP);
    }
    // The outlines share one state set, so it is applied once for the whole loop.
    pass->pushStateSet(m_stateSets[RING_OUTLINE]);
    pass->applyState();
    for (const TrelCylinderAxis ring : rings) {
        if (ringShown(ring, p)) {
            const Range range = ringRange(ring);
            f->glDrawArrays(GL_QUAD_STRIP, range.first, range.count);
        }
    }
    pass->popStateSet();
    if (p != TrelCylinderAxes::NONE_AXIS)
        drawPart(m_stateSets[AXIS_LINE], axisLineRange(p), GL_LINES);
    // The next drawable starts from the pass's own state again.
    pass->applyState();
    TrelDrawableBuffers::releaseAttributes(*program, enabled);
}

// Paints x red, y green, z blue and the sphere black, so a pixel read back names its ring. It
// ignores the pressed axis and draws all rings.
void TrelTrackBall::drawForPicked(QOpenGLShaderProgram &program)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!isShown() || !context || m_vertices.isEmpty() || !upload())
        return;
    QOpenGLFunctions *f = context->functions();
    QList<int> enabled;
    TrelDrawableBuffers::bindAttribute(program, "a_position", m_vertexBuffer, 3, enabled);
    f->glEnable(GL_DEPTH_TEST);
    const auto drawPart = [&](const QVector4D &color, Range range) {
        // Sets the uniform on the bound program, so the caller's program has to be bound by now.
        program.setUniformValue("color", color);
        f->glDrawArrays(GL_QUAD_STRIP, range.first, range.count);
    };
    // The sphere is drawn too, with depth testing on, so ring parts hidden behind it cannot be
    // picked.
    drawPart(QVector4D(0, 0, 0, 1), sphereRange());
    drawPart(QVector4D(0, 0, 1, 1), ringRange(TrelCylinderAxes::Z_AXIS));
    drawPart(QVector4D(0, 1, 0, 1), ringRange(TrelCylinderAxes::Y_AXIS));
    drawPart(QVector4D(1, 0, 0, 1), ringRange(TrelCylinderAxes::X_AXIS));
    // Depth testing is left off afterwards, whatever it was before the call.
    f->glDisable(GL_DEPTH_TEST);
    TrelDrawableBuffers::releaseAttributes(program, enabled);
}
