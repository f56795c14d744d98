#pragma once

#include "scene/TrelInstancePointer.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"

#include <QMatrix4x4>
#include <QSharedPointer>
#include <QString>
#include <QVector4D>

class Texture2D;

// One model placed on the build tray: a position-attitude transform over the model's
// mesh, with its unit, mirror bits, selection and the flags the mesh tools leave on it.
// Local matrix T(position) * F(mirror) * R(attitude) * S(scale); the unit scale is a
// record for the scale commands and takes no part in it.
class TrelModelInstance : public TrelPositionAttitudeTransfrom
{
public:
    enum MirrorBit { MIRROR_X = 1, MIRROR_Y = 2, MIRROR_Z = 4 };

    TrelModelInstance();
    // The duplicate's copy: placement, unit, mirror bits and repair flags; not selected,
    // no boolean-result flag, no colouring plane and no projected texture. The children
    // are shared with the source.
    TrelModelInstance(const TrelModelInstance &other);
    ~TrelModelInstance() override;

    void accept(TrelNodeVistor &visitor) override;
    // With the mirror flips; the inverse comes from the base class over this matrix.
    void computeLocalToWorldMatrix(QMatrix4x4 &matrix) const override;

    void setValueUnit(QString unit) { m_valueUnit = std::move(unit); }
    QString getValueUnit() const { return m_valueUnit; }
    void setUnitScale(float unitScale) { m_unitScale = unitScale; }
    float getUnitScale() const { return m_unitScale; }

    void setSelectFlag(bool selected) { m_selectFlag = selected ? 1 : 0; }
    bool getSelectFlag() const { return m_selectFlag != 0; }

    void setMirrorFlag(int mirrorFlag);
    int getMirrorFlag() const { return m_mirrorFlag; }

    void setNeedRepairTopoFlag(bool need) { m_needRepairTopoFlag = need; }
    bool getNeedRepairTopoFlag() const { return m_needRepairTopoFlag; }
    void setrevmoveIntersectFaceFlag(bool remove) { m_removeIntersectFaceFlag = remove; }
    bool getrevmoveIntersectFaceFlag() const { return m_removeIntersectFaceFlag; }
    void setBoolResultFlag(bool result) { m_boolResultFlag = result; }
    bool getBoolResultFlag() const { return m_boolResultFlag; }

    void setClipColorPlane(const QVector4D &plane) { m_clipColorPlane = plane; }
    QVector4D getClipColorPlane() const { return m_clipColorPlane; }

    // Projected marker; the view sets these, nothing draws them yet.
    void setTexMPVMatrix(const QVector3D &hitPoint, const QVector3D &hitNormal);
    QMatrix4x4 getTexMPVMatrix() const { return m_texMPVMatrix; }
    void setTexCircle();
    QSharedPointer<Texture2D> getTexture() const { return m_texture; }
    void setTexShowFlag(bool show) { m_texShowFlag = show; }
    bool getTexShowFlag() const { return m_texShowFlag; }
    // Set while the view's brush is over the model.
    void setBrushFlag(bool on) { m_brushFlag = on; }
    bool getBrushFlag() const { return m_brushFlag; }

private:
    float m_unitScale = 1.0f;
    QString m_valueUnit;
    int m_mirrorFlag = 0;
    int m_selectFlag = 0;
    bool m_needRepairTopoFlag = false;
    bool m_removeIntersectFaceFlag = false;
    bool m_boolResultFlag = false;
    QVector4D m_clipColorPlane;
    bool m_texShowFlag = false;
    bool m_brushFlag = false;
    QMatrix4x4 m_texMPVMatrix;
    QSharedPointer<Texture2D> m_texture;
};
