#pragma once

#include "scenegraph/TrelTransform.h"

#include <QMatrix4x4>
#include <QQuaternion>
#include <QVector3D>

// The camera of a 3D view: the viewing rotation and pan of everything beneath it.
// Local matrix T(position) * P * accumulatedRotation, where
// P = T(viewRotatePivot) * R(attitude) * T(-viewRotatePivot). Angles in degrees.
// Values that are not finite are ignored, so the picture can never be lost to a NaN.
class TrelWorldViewTransfrom : public TrelTransform
{
public:
    TrelWorldViewTransfrom();
    ~TrelWorldViewTransfrom() override;

    // The scene turned 205 degrees about its z axis, then 295 about the eye's x axis.
    static QQuaternion defaultAttitude();

    void reset();

    void computeLocalToWorldMatrix(QMatrix4x4 &matrix) const override;
    void computeWorldToLocalMatrix(QMatrix4x4 &matrix) const override;

    // P, the rotation about the pivot.
    QMatrix4x4 obtainCurrentRotMatrix() const;

    // About the eye's x axis; cut to the first of a, a/2, ... a/512 that keeps the
    // scene's up axis pointing up on screen, or dropped.
    void rotatePitch(float angle);
    // About the scene's vertical axis as it now lies in eye space; no limit.
    void rotateYaw(float angle);
    void move(const QVector3D &delta);
    void setPosition(const QVector3D &position);
    // Clears the pivot and the accumulated rotation: the matrix becomes T(position) * R(q).
    void setAttitude(const QQuaternion &attitude);
    // Makes the scene point p the centre of later turns without moving the picture.
    void setViewRotatePivot(const QVector3D &pivot);

    QVector3D getViewRotatePivot() const { return m_viewRotatePivot; }
    QMatrix4x4 getAccumulatedRotation() const { return m_accumulatedRotation; }
    QVector3D getPosition() const { return m_position; }
    QQuaternion getAttitude() const { return m_attitude; }

private:
    QVector3D m_viewRotatePivot;
    QMatrix4x4 m_accumulatedRotation;
    QVector3D m_position;
    QQuaternion m_attitude;
};
