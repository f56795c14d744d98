#pragma once

#include "scenegraph/TrelGroup.h"

#include <QSharedPointer>
#include <QVector3D>
#include <QVector4D>

class TrelStateSet;

// The group at the top of the printable scene: every placed model, support group and gum
// line hangs directly under it. In a render pass it adds the scene-wide state: two clip
// planes (a point stays where a x + b y + c z + d >= 0; a zero plane cuts nothing), the
// support-edit colouring with a support transparency that follows the viewing direction,
// the overhang labelling switch and a white band at one height. The single-instance
// picking pass receives the clip planes; every other visitor passes as through a group.
// With the clip display off, zero planes are sent so that no earlier cut lingers.
class TrelSceneNode : public TrelGroup
{
public:
    TrelSceneNode();
    ~TrelSceneNode() override;

    void traverse(TrelNodeVistor &visitor) override;

    // Stored for the next traversal; the caller asks its view for a repaint.
    void setShowClipEnable(bool enable) { m_showClipEnable = enable; }
    bool getShowClipEnable() const { return m_showClipEnable; }
    void setSupportEditShowEnable(bool enable) { m_supportEditShowEnable = enable; }
    bool getSupportEditShowEnable() const { return m_supportEditShowEnable; }
    void setSupportAreaEnable(bool enable) { m_supportAreaEnable = enable; }
    bool getSupportAreaEnable() const { return m_supportAreaEnable; }
    void setWhiteLineEnable(bool enable) { m_whiteLineEnable = enable; }
    bool getWhiteLineEnable() const { return m_whiteLineEnable; }
    void setUpClipPlane(const QVector4D &plane) { m_upClipPlane = plane; }
    QVector4D getUpClipPlane() const { return m_upClipPlane; }
    void setDownClipPlane(const QVector4D &plane) { m_downClipPlane = plane; }
    QVector4D getDownClipPlane() const { return m_downClipPlane; }

    void setWhiteLineHeight(double height);
    double getWhiteLineHeight() const { return m_whiteLineHeight; }
    void setWhiteLineSize(double size);
    double getWhiteLineSize() const { return m_whiteLineSize; }
    // Band colour back to white and the two band planes from the height and size.
    void updateWhiteLineSegment();
    QVector4D getWhiteLineUpPlane() const { return m_whiteLineUpPlane; }
    QVector4D getWhiteLineDownPlane() const { return m_whiteLineDownPlane; }
    QVector3D getWhiteLineColor() const { return m_whiteLineColor; }

    // Left by the last render traversal.
    float getSupportColorAlpha() const { return m_supportColorAlpha; }
    float getAngle() const { return m_angle; }
    QVector3D getFacingScreenNormal() const { return m_facingScreenNormal; }

    // The support transparency for a viewing value: 1 up to 0.01, -log10(angle) / 2 above,
    // 0 once that falls under 0.1.
    static float supportAlphaForAngle(float angle);
    // The band is drawn only where neither clip plane hides it.
    bool whiteLineInsideClipRange() const;

private:
    void viewingValues(const QMatrix4x4 &modelView);

    bool m_showClipEnable = true;
    QVector4D m_upClipPlane;
    QVector4D m_downClipPlane;
    bool m_supportEditShowEnable = false;
    QVector3D m_whiteLineColor{1.0f, 1.0f, 1.0f};
    QVector4D m_whiteLineUpPlane;
    QVector4D m_whiteLineDownPlane;
    double m_whiteLineHeight = 0.0;
    double m_whiteLineSize = 0.0;
    bool m_whiteLineEnable = false;
    bool m_supportAreaEnable = false;
    float m_angle = 0.0f;
    float m_supportColorAlpha = 1.0f;
    QVector3D m_facingScreenNormal;
    QSharedPointer<TrelStateSet> m_noClipStateSet;
};
