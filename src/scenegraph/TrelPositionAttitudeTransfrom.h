#pragma once

#include "scenegraph/TrelTransform.h"

#include <QQuaternion>
#include <QVector3D>

// Local matrix T(position) * R(attitude) * S(scale), acting about the local origin.
class TrelPositionAttitudeTransfrom : public TrelTransform
{
public:
    TrelPositionAttitudeTransfrom();
    TrelPositionAttitudeTransfrom(const TrelPositionAttitudeTransfrom &other);
    ~TrelPositionAttitudeTransfrom() override;

    // A pure translation shifts the cached box and leaves only the parents stale.
    void setPosition(const QVector3D &position);
    void setAttitude(const QQuaternion &attitude);
    void setScale(const QVector3D &scale);
    // Store only; no box is touched.
    void setPosition2(const QVector3D &position) { m_position = position; }
    void setAttitude2(const QQuaternion &attitude) { m_attitude = attitude; }

    QVector3D getPosition() const { return m_position; }
    QQuaternion getAttitude() const { return m_attitude; }
    QVector3D getScale() const { return m_scale; }

    void computeLocalToWorldMatrix(QMatrix4x4 &matrix) const override;
    // Inverse of the local matrix built on the identity; the identity when it is singular.
    void computeWorldToLocalMatrix(QMatrix4x4 &matrix) const override;

protected:
    QVector3D m_position{0.0f, 0.0f, 0.0f};
    QQuaternion m_attitude;
    QVector3D m_scale{1.0f, 1.0f, 1.0f};
};
