#pragma once

#include "support/TrelSupportBuilder.h"

#include <QList>
#include <QVector3D>

// Builds the base plate (raft) under the feet of a model's supports into the mesh handed
// over by setSupportData. The plate outline and its mesh are not built yet: the mesh is
// returned as it was handed over (empty), which is also the result for the "Point" style.
class TrelSupportBaseBuilder : public TrelSupportBuilder
{
public:
    TrelSupportBaseBuilder() = default;

    void setPoints(const QList<QVector3D> &points) { m_points = points; }
    void setBaseType(TrelSupportParam::BaseStyle type) { m_baseType = type; }
    void setThickness(float thickness) { m_thickness = thickness; }
    void setRadius(float radius) { m_radius = radius; }
    void setSupportData(QSharedPointer<TrelSupportData> data) override;
    QSharedPointer<TrelSupportData> FormSupportData(TrelSupportParam::SupportShape shape) override;

    const QList<QVector3D> &points() const { return m_points; }
    TrelSupportParam::BaseStyle baseType() const { return m_baseType; }
    float thickness() const { return m_thickness; }
    float radius() const { return m_radius; }

private:
    QList<QVector3D> m_points;
    TrelSupportParam::BaseStyle m_baseType = TrelSupportParam::BASE_POINT;
    float m_thickness = 0.0f;
    float m_radius = 0.0f;
    QSharedPointer<TrelSupportData> m_supportData;
};
