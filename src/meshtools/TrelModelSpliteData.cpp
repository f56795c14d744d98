/*
 * Pairs a cut-plane drawable with a transform above it and forwards each call to one of the two:
 * visibility goes to the drawable, while position, scale, attitude and the matrix go to the
 * transform.
 */
#include "meshtools/TrelModelSpliteData.h"

#include "meshtools/TrelBoolModel.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"

TrelModelSpliteData::TrelModelSpliteData()
    : m_drawable(QSharedPointer<TrelBoolModel>::create(TrelCutterResources::cutPlane))
    , m_transform(QSharedPointer<TrelPositionAttitudeTransfrom>::create())
{
    // Without this link the transform's position, scale and attitude would not reach the square,
    // because SetPosition, SetScale and setAttitude change only the transform.
    m_transform->addChild(m_drawable);
}

TrelModelSpliteData::~TrelModelSpliteData() = default;

void TrelModelSpliteData::SetModeVisible(bool visible)
{
    m_drawable->setVisible(visible);
    // Switched on whatever the argument is, so a call with false leaves blending on as well.
    m_drawable->setBlendMode(true);
}

bool TrelModelSpliteData::isModeVisible() const
{
    return m_drawable->getVisible();
}

void TrelModelSpliteData::SetPosition(QVector3D &position)
{
    m_transform->setPosition(position);
}

void TrelModelSpliteData::SetScale(QVector3D &scale)
{
    m_transform->setScale(scale);
}

void TrelModelSpliteData::setAttitude(QQuaternion &attitude)
{
    m_transform->setAttitude(attitude);
}

QQuaternion TrelModelSpliteData::getAttitude() const
{
    return m_transform->getAttitude();
}

void TrelModelSpliteData::GetTransformMatrix(QMatrix4x4 &matrix)
{
    m_transform->computeLocalToWorldMatrix(matrix);
}

TrelModeQieFen::TrelModeQieFen() = default;

void TrelModeQieFen::QieFen(QVector3D &, QVector3D &, TrelModelInstance &) {}

#include "moc_TrelModelSpliteData.cpp"
