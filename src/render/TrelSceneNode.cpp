/*
 * Walks its children with the clip planes, support-edit colours and white-line band in force
 * around them. A render visitor gets these as state sets pushed for the walk; the instance picking
 * visitor gets just the clip planes, as uniforms. When the band is drawn, the children are walked
 * twice, first clipped to the band and then in full. The view matrix decides how far supports
 * fade.
 */
#include "render/TrelSceneNode.h"

#include "render/TrelPickVistors.h"
#include "render/TrelRenderSceneVistor.h"
#include "scene/TrelColorSetting.h"
#include "scenegraph/TrelMatrixUtils.h"
#include "scenegraph/TrelStateAttributes.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"

#include <QQuaternion>

#include <cmath>
#include <limits>

namespace {

template<class T>
void addUniform(TrelStateSet &set, const char *name, const T &value, unsigned flags)
{
    set.addUniform(QSharedPointer<Uniform>::create(QString::fromLatin1(name), value), flags);
}

bool planeOff(const QVector4D &plane)
{
    // Only the normal counts: (0, 0, 0, 5) is off as well.
    return plane.toVector3D().length() < std::numeric_limits<float>::epsilon();
}

} // namespace

TrelSceneNode::TrelSceneNode()
    : m_noClipStateSet(QSharedPointer<TrelStateSet>::create())
{
    updateWhiteLineSegment();
    addUniform(*m_noClipStateSet, "u_clipPlane", QVector4D(), TrelStateAttribute::ON);
    addUniform(*m_noClipStateSet, "d_clipPlane", QVector4D(), TrelStateAttribute::ON);
}

TrelSceneNode::~TrelSceneNode() = default;

void TrelSceneNode::setWhiteLineHeight(double height)
{
    m_whiteLineHeight = height;
    updateWhiteLineSegment();
}

void TrelSceneNode::setWhiteLineSize(double size)
{
    m_whiteLineSize = size;
    updateWhiteLineSegment();
}

void TrelSceneNode::updateWhiteLineSegment()
{
    m_whiteLineColor = QVector3D(1.0f, 1.0f, 1.0f);
    // A clip plane keeps the side where its value is not negative: -z + height + size >= 0 and z +
    // size - height >= 0. Height 10 and size 0.5 keep z from 9.5 to 10.5, a band twice the size
    // thick.
    m_whiteLineUpPlane = QVector4D(0, 0, -1, float(m_whiteLineHeight + m_whiteLineSize));
    m_whiteLineDownPlane = QVector4D(0, 0, 1, float(m_whiteLineSize - m_whiteLineHeight));
}

float TrelSceneNode::supportAlphaForAngle(float angle)
{
    if (angle <= 0.0f)
        return 1.0f;
    // This is -log10(angle) / 2, where angle is the cosine from viewingValues: 0.01 gives 1, 0.1
    // gives 0.5, and values above about 0.63 fall under 0.1 and become 0. The return above keeps
    // zero and negative values out of the logarithm.
    const float a = float(double(std::log(angle)) / -std::log(10.0) / 2.0);
    if (a < 0.1f)
        return 0.0f;
    return std::min(a, 1.0f);
}

bool TrelSceneNode::whiteLineInsideClipRange() const
{
    // The offset |w| is taken as a height, which fits planes with a unit normal along z. A line
    // exactly at a plane's height counts as outside.
    const bool upOk = planeOff(m_upClipPlane) || m_whiteLineHeight < std::fabs(m_upClipPlane.w());
    const bool downOk
        = planeOff(m_downClipPlane) || m_whiteLineHeight > std::fabs(m_downClipPlane.w());
    return upOk && downOk;
}

void TrelSceneNode::viewingValues(const QMatrix4x4 &modelView)
{
    const QQuaternion q = TrelMatrixUtils::getRotate(modelView).normalized();
    const QVector3D r1 = q.rotatedVector(QVector3D(0, 0, 1));
    // r2 comes to (0, 0, -1), so m_angle is the negated z of r1. An unrotated view gives -1 and
    // full alpha; a half turn about x gives 1 and alpha 0.
    const QVector3D r2 = QQuaternion::fromAxisAndAngle(QVector3D(1, 0, 0), 180.0f)
                             .rotatedVector(QVector3D(0, 0, 1));
    m_angle = QVector3D::dotProduct(r1, r2);

    const float lengthSquared = q.lengthSquared();
    if (lengthSquared <= 1e-12f) {
        m_facingScreenNormal = QVector3D();
    } else {
        const QQuaternion inverse = q.conjugated() / lengthSquared;
        m_facingScreenNormal = inverse.rotatedVector(QVector3D(0, 0, 1));
    }
}

void TrelSceneNode::traverse(TrelNodeVistor &visitor)
{
    // A program keeps the planes of its last frame: with the clip display off the planes
    // sent are zero, which cut nothing, rather than none.
    const QVector4D up = m_showClipEnable ? m_upClipPlane : QVector4D();
    const QVector4D down = m_showClipEnable ? m_downClipPlane : QVector4D();
    TrelRenderSceneVistor *render = visitor.asRenderSceneVistor();
    if (!render) {
        if (TrelRenderInstancePickedVistor *picked = visitor.asRenderSceneInstancePickedVistor()) {
            picked->setUniform(QStringLiteral("u_clipPlane"), up);
            picked->setUniform(QStringLiteral("d_clipPlane"), down);
        }
        TrelGroup::traverse(visitor);
        return;
    }

    if (!m_showClipEnable && !m_supportEditShowEnable && !m_whiteLineEnable) {
        render->pushStateSet(m_noClipStateSet.data());
        TrelGroup::traverse(visitor);
        render->popStateSet();
        return;
    }

    // Must outlive the matching popStateSet, as the visitor stacks raw pointers into it.
    auto scene = QSharedPointer<TrelStateSet>::create();
    const QMatrix4x4 modelView = render->getModelViewMatrix();
    // Planes transform by the inverse transpose, which keeps plane . point the same when the point
    // goes through modelView.
    const QMatrix4x4 normalMatrix = modelView.inverted().transposed();

    addUniform(*scene, "u_clipPlane", up, TrelStateAttribute::ON);
    addUniform(*scene, "d_clipPlane", down, TrelStateAttribute::ON);
    float alpha = 1.0f;
    if (m_supportEditShowEnable) {
        viewingValues(modelView);
        alpha = supportAlphaForAngle(m_angle);
        const QColor &c = TrelColorSetting::EDIT_SUPPORT_MODE_COLOR;
        const QVector3D editColor(float(c.redF()), float(c.greenF()), float(c.blueF()));
        addUniform(*scene, "material.ambient", editColor, TrelStateAttribute::OVERRIDE);
        addUniform(*scene, "material.diffuse", editColor, TrelStateAttribute::OVERRIDE);
    }
    render->setSupportColorAlpha(alpha);
    m_supportColorAlpha = alpha;
    addUniform(*scene, "labelSupportArea", m_supportAreaEnable, TrelStateAttribute::ON);

    render->setWhiteLine(m_whiteLineEnable);
    if (m_whiteLineEnable && whiteLineInsideClipRange()) {
        // Eye-space planes: the lighting shader clips its eye-space vertex with them.
        auto band = QSharedPointer<TrelStateSet>::create();
        band->setAttribute(
            QSharedPointer<ClipPlane>::create(0u, normalMatrix * m_whiteLineUpPlane));
        band->setMode(GL_CLIP_PLANE0, TrelStateAttribute::ON);
        band->setAttribute(
            QSharedPointer<ClipPlane>::create(1u, normalMatrix * m_whiteLineDownPlane));
        band->setMode(GL_CLIP_PLANE1, TrelStateAttribute::ON);
        // The negative offset pulls the band towards the viewer, so that the same surfaces drawn
        // in the second walk do not cover it under the usual depth test.
        band->setAttribute(QSharedPointer<PolygonOffset>::create(-1.0f, -1.0f));
        band->setMode(GL_POLYGON_OFFSET_FILL, TrelStateAttribute::ON);
        addUniform(*band, "material.ambient", m_whiteLineColor, TrelStateAttribute::OVERRIDE);
        addUniform(*band, "material.diffuse", m_whiteLineColor, TrelStateAttribute::OVERRIDE);
        addUniform(*band, "u_clipPlane", up, TrelStateAttribute::ON);
        addUniform(*band, "d_clipPlane", down, TrelStateAttribute::ON);
        render->pushStateSet(band.data());
        TrelGroup::traverse(visitor);
        render->popStateSet();
    }
    // Cleared before the second walk, or applySupportPiece would leave the supports out there too.
    render->setWhiteLine(false);
    render->pushStateSet(scene.data());
    TrelGroup::traverse(visitor);
    render->popStateSet();
}
