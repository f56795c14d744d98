/*
 * Builds a camera's matrix from a position, an attitude turned about a pivot and an accumulated
 * rotation. Both turn methods read the combined rotation but put their turn in front of the
 * attitude alone. Each accepted change ends with dirtyBound(); a refused one leaves the state as
 * it was.
 */
#include "scenegraph/TrelWorldViewTransfrom.h"

#include "scenegraph/TrelFinite.h"

#include <cmath>

namespace {

const int kPitchTries = 10;

} // namespace

TrelWorldViewTransfrom::TrelWorldViewTransfrom()
{
    reset();
}

TrelWorldViewTransfrom::~TrelWorldViewTransfrom() = default;

QQuaternion TrelWorldViewTransfrom::defaultAttitude()
{
    return QQuaternion::fromAxisAndAngle(1, 0, 0, 295)
           * QQuaternion::fromAxisAndAngle(0, 0, 1, 205);
}

void TrelWorldViewTransfrom::reset()
{
    m_viewRotatePivot = QVector3D(0, 0, 0);
    m_accumulatedRotation.setToIdentity();
    m_position = QVector3D(0, 0, 0);
    m_attitude = defaultAttitude();
    dirtyBound();
}

QMatrix4x4 TrelWorldViewTransfrom::obtainCurrentRotMatrix() const
{
    // QMatrix4x4 multiplies each call on the right, so the last one reaches a point first: pivot
    // to the origin, turn, and back.
    QMatrix4x4 p;
    p.translate(m_viewRotatePivot);
    p.rotate(m_attitude);
    p.translate(-m_viewRotatePivot);
    return p;
}

void TrelWorldViewTransfrom::computeLocalToWorldMatrix(QMatrix4x4 &matrix) const
{
    matrix.translate(m_position);
    matrix *= obtainCurrentRotMatrix();
    matrix *= m_accumulatedRotation;
}

void TrelWorldViewTransfrom::computeWorldToLocalMatrix(QMatrix4x4 &matrix) const
{
    QMatrix4x4 local;
    computeLocalToWorldMatrix(local);
    matrix *= local.inverted();
}

void TrelWorldViewTransfrom::rotatePitch(float angle)
{
    const QMatrix4x4 current = obtainCurrentRotMatrix() * m_accumulatedRotation;
    float a = angle;
    for (int i = 0; i < kPitchTries; ++i, a *= 0.5f) {
        const QQuaternion q = QQuaternion::fromAxisAndAngle(1, 0, 0, a);
        QMatrix4x4 turned(q.toRotationMatrix());
        turned *= current;
        // Screen-up part of the scene's up axis after the turn; NaN fails as well.
        const float up = turned(1, 2);
        // From the default attitude a pitch of 90 gives up = -0.42 and fails; the next try, 45,
        // gives 0.34 and is taken.
        if (up > 0.0f) {
            m_attitude = (q * m_attitude).normalized();
            dirtyBound();
            return;
        }
    }
}

void TrelWorldViewTransfrom::rotateYaw(float angle)
{
    if (!std::isfinite(angle))
        return;
    const QMatrix4x4 current = obtainCurrentRotMatrix() * m_accumulatedRotation;
    const QVector3D axis = current.column(2).toVector3D();
    // A turn about the image of the z axis leaves that axis in place, so yaw cannot break the
    // limit kept by rotatePitch.
    const QQuaternion q = QQuaternion::fromAxisAndAngle(axis, angle);
    m_attitude = (q * m_attitude).normalized();
    dirtyBound();
}

void TrelWorldViewTransfrom::move(const QVector3D &delta)
{
    if (!trelIsFinite(delta))
        return;
    m_position += delta;
    dirtyBound();
}

void TrelWorldViewTransfrom::setPosition(const QVector3D &position)
{
    if (!trelIsFinite(position))
        return;
    m_position = position;
    dirtyBound();
}

void TrelWorldViewTransfrom::setAttitude(const QQuaternion &attitude)
{
    if (!trelIsFinite(attitude))
        return;
    m_attitude = attitude;
    m_accumulatedRotation.setToIdentity();
    m_viewRotatePivot = QVector3D(0, 0, 0);
    dirtyBound();
}

void TrelWorldViewTransfrom::setViewRotatePivot(const QVector3D &pivot)
{
    if (!trelIsFinite(pivot))
        return;
    // The whole rotation moves into the accumulated part before the attitude is cleared, or the
    // turn would be lost. The pivot is mapped by that new value, and with an identity attitude P
    // is the identity, so the product is unchanged.
    m_accumulatedRotation = obtainCurrentRotMatrix() * m_accumulatedRotation;
    m_viewRotatePivot = m_accumulatedRotation.map(pivot);
    m_attitude = QQuaternion();
    dirtyBound();
}
