/*
 * Keeps a node's position, rotation and scale and builds its matrices from them on request. Moving
 * the node shifts the cached box by the difference, while a new rotation or scale marks the box
 * for recomputation.
 */
#include "scenegraph/TrelPositionAttitudeTransfrom.h"

#include <cmath>

TrelPositionAttitudeTransfrom::TrelPositionAttitudeTransfrom() = default;

TrelPositionAttitudeTransfrom::TrelPositionAttitudeTransfrom(
    const TrelPositionAttitudeTransfrom &other)
    = default;

TrelPositionAttitudeTransfrom::~TrelPositionAttitudeTransfrom() = default;

void TrelPositionAttitudeTransfrom::setPosition(const QVector3D &position)
{
    // Taken before m_position is overwritten, since the box moves by new minus old.
    const QVector3D delta = position - m_position;
    m_position = position;
    const bool finite
        = std::isfinite(delta.x()) && std::isfinite(delta.y()) && std::isfinite(delta.z());
    if (!finite) {
        // A NaN or infinite shift would poison the cached box for good; recompute instead.
        dirtyBound();
        return;
    }
    // An empty box stays empty under a shift.
    if (m_boundingBox.valid())
        m_boundingBox.translate(delta);
    dirtyParentBound();
}

void TrelPositionAttitudeTransfrom::setAttitude(const QQuaternion &attitude)
{
    m_attitude = attitude;
    dirtyBound();
}

void TrelPositionAttitudeTransfrom::setScale(const QVector3D &scale)
{
    m_scale = scale;
    dirtyBound();
}

void TrelPositionAttitudeTransfrom::computeLocalToWorldMatrix(QMatrix4x4 &matrix) const
{
    // Each call multiplies onto what matrix already holds, so points are scaled first and moved
    // last: with scale 2, no rotation and position (5, 0, 0), the point (1, 0, 0) lands at (7, 0,
    // 0).
    matrix.translate(m_position);
    matrix.rotate(m_attitude);
    matrix.scale(m_scale);
}

void TrelPositionAttitudeTransfrom::computeWorldToLocalMatrix(QMatrix4x4 &matrix) const
{
    QMatrix4x4 local;
    computeLocalToWorldMatrix(local);
    matrix = local.inverted();
}
