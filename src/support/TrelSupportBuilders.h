#pragma once

#include "support/TrelSupportBuilder.h"

#include <QString>
#include <QVector3D>

// Resource meshes shared by every piece of a kind and shape. Each is made once per process,
// also when several threads ask for it first at the same moment, and lives to its end; it
// must never be changed in place. A resource that cannot be read leaves its mesh empty.
namespace TrelSupportMeshResources {
inline const QString touch = QStringLiteral(":/Resources/SUPPORT_Touch.stl");
inline const QString joint = QStringLiteral(":/Resources/SUPPORT_Joint.stl");
inline const QString body = QStringLiteral(":/Resources/SUPPORT_Body.STL");
inline const QString bodyOctagon = QStringLiteral(":/Resources/SUPPORT_Body_Octagon.STL");
inline const QString foot = QStringLiteral(":/Resources/SUPPORT_Foot.STL");
inline const QString footOctagon = QStringLiteral(":/Resources/SUPPORT_Foot_Octagon.STL");
} // namespace TrelSupportMeshResources

class TrelSupportTouchPointBuilder : public TrelSupportBuilder
{
public:
    // The one touch-point mesh, whatever the shape.
    QSharedPointer<TrelSupportData> FormSupportData(TrelSupportParam::SupportShape shape) override;
    // A new mesh read from the resource.
    void fromSTL(QSharedPointer<TrelSupportData> &data);
    // A new generated sphere of radius 1: 7 rings of 8 points.
    void formBall(QSharedPointer<TrelSupportData> &data);
};

class TrelSupportJointBuilder : public TrelSupportBuilder
{
public:
    QSharedPointer<TrelSupportData> FormSupportData(TrelSupportParam::SupportShape shape) override;
    void fromSTL(QSharedPointer<TrelSupportData> &data);
    // A new generated sphere of radius 1.05: 9 rings of 10 points.
    void formBall(QSharedPointer<TrelSupportData> &data);
};

// Octagon for shape 2, the plus-shaped prism for any other shape.
class TrelSupportBodyBuilder : public TrelSupportBuilder
{
public:
    QSharedPointer<TrelSupportData> FormSupportData(TrelSupportParam::SupportShape shape) override;
};

// Shape 0: the octagon body prism (a mesh of its own, equal to the body's); 1: the plus
// frustum, named "Foot"; 2 and any other shape: the octagon frustum, each with its own mesh.
class TrelSupportFootBuilder : public TrelSupportBuilder
{
public:
    QSharedPointer<TrelSupportData> FormSupportData(TrelSupportParam::SupportShape shape) override;
};

// A tapered octagonal head, made anew into the mesh handed over by setSupportData, in the
// head's own frame: axis +Z from the down centre to the up centre, centred on the origin.
class TrelSupportHeadBuilder : public TrelSupportBuilder
{
public:
    TrelSupportHeadBuilder() = default;

    void setUpCenter(const QVector3D &center) { m_upCenter = center; }
    void setDownCenter(const QVector3D &center) { m_downCenter = center; }
    void setUpRadius(float radius) { m_upRadius = radius; }
    void setDownRadius(float radius) { m_downRadius = radius; }
    void setSupportData(QSharedPointer<TrelSupportData> data) override;
    // Null when no mesh was handed over. Equal centres give a flat head whose degenerate
    // triangles the weld drops.
    QSharedPointer<TrelSupportData> FormSupportData(TrelSupportParam::SupportShape shape) override;

private:
    QVector3D m_upCenter{0.0f, 0.0f, 0.0f};
    QVector3D m_downCenter{0.0f, 0.0f, 0.0f};
    float m_upRadius = 0.0f;
    float m_downRadius = 0.0f;
    QSharedPointer<TrelSupportData> m_supportData;
};

// Connections are body pieces and take the body builder's meshes; this builder only names
// the kind.
class TrelSupportConnectionBuilder : public TrelSupportBuilder
{
public:
    using TrelSupportBuilder::FormSupportData;
    QSharedPointer<TrelSupportData> FormSupportData() { return {}; }

protected:
    TrelSupportConnectionBuilder() = default;
};
