/*
 * Gives a tray model its local matrix, including the mirror flips, and prepares the matrix and
 * texture of a projected marker. Whatever changes the flips must also mark the bound dirty,
 * because the box depends on the matrix. The marker matrix is built from the current bounding box,
 * so it has to be set again after the model moves.
 */
#include "scene/TrelModelInstance.h"

#include "scenegraph/Texture2D.h"
#include "scenegraph/TrelNodeVistor.h"

#include <QImage>

TrelModelInstance::TrelModelInstance() = default;

TrelModelInstance::TrelModelInstance(const TrelModelInstance &other)
    : TrelPositionAttitudeTransfrom(other)
    , m_unitScale(other.m_unitScale)
    , m_valueUnit(other.m_valueUnit)
    , m_mirrorFlag(other.m_mirrorFlag)
    , m_needRepairTopoFlag(other.m_needRepairTopoFlag)
    , m_removeIntersectFaceFlag(other.m_removeIntersectFaceFlag)
{}

TrelModelInstance::~TrelModelInstance() = default;

void TrelModelInstance::accept(TrelNodeVistor &visitor)
{
    visitor.visit<TrelModelInstance, TrelTransform>(*this);
}

// Each call multiplies on the right of the matrix passed in, so that matrix stays the outer frame
// and a vertex is scaled first and translated last. Flags 5 (X and Z) give the factors -1, 1, -1.
void TrelModelInstance::computeLocalToWorldMatrix(QMatrix4x4 &matrix) const
{
    matrix.translate(m_position);
    matrix.scale((m_mirrorFlag & MIRROR_X) ? -1.0f : 1.0f, (m_mirrorFlag & MIRROR_Y) ? -1.0f : 1.0f,
                 (m_mirrorFlag & MIRROR_Z) ? -1.0f : 1.0f);
    matrix.rotate(m_attitude);
    matrix.scale(m_scale);
}

void TrelModelInstance::setMirrorFlag(int mirrorFlag)
{
    m_mirrorFlag = mirrorFlag;
    dirtyBound();
}

void TrelModelInstance::setTexMPVMatrix(const QVector3D &, const QVector3D &)
{
    const TrelBoundingBoxf box = getBoundingBox();
    // An empty box has no centre; keep the last matrix rather than fill it with NaN.
    if (!box.valid())
        return;
    const QVector3D centre = box.center();
    const float height = box.zMax() - box.zMin();

    QMatrix4x4 view;
    view.lookAt(centre, centre + QVector3D(0.0f, 0.0f, height), QVector3D(0.0f, 1.0f, 0.0f));
    QMatrix4x4 projection;
    projection.ortho(-100.0f, 100.0f, -100.0f, 100.0f, 0.001f, 1000.0f);
    // Maps clip space to texture space as 0.5 * (v + 1): -1 becomes 0, and 1 stays 1.
    QMatrix4x4 bias;
    bias.scale(0.5f);
    bias.translate(1.0f, 1.0f, 1.0f);
    m_texMPVMatrix = bias * projection * view;
}

void TrelModelInstance::setTexCircle()
{
    auto texture
        = QSharedPointer<Texture2D>::create(QImage(QStringLiteral(":/image/move_indicator.png")));
    texture->setMagnificationFilter(QOpenGLTexture::Linear);
    texture->setMinificationFilter(QOpenGLTexture::LinearMipMapLinear);
    texture->setWrapMode(QOpenGLTexture::DirectionS, QOpenGLTexture::ClampToEdge);
    texture->setWrapMode(QOpenGLTexture::DirectionT, QOpenGLTexture::ClampToEdge);
    texture->setMaximumAnisotropy(16.0f);
    m_texture = texture;
    // Loading leaves the marker off; setTexShowFlag turns it on.
    m_texShowFlag = false;
}
