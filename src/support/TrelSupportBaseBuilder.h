#pragma once

#include "support/TrelSupportBuilder.h"

#include <QList>
#include <QSharedPointer>
#include <QVector3D>

#include <vector>

namespace ClipperLib {
class PolyNode;
}
class TrelModelData;

// Builds the base plate (raft) under the feet of a model's supports: the plan outline of the
// plate from the feet (buildSubface) and the closed slab over it (buildRaftFace), put into
// the mesh handed over by setSupportData. Styles other than Linear, Triangular and Full, no
// usable feet, or a radius or thickness that is not positive leave that mesh as it was.
class TrelSupportBaseBuilder : public TrelSupportBuilder
{
public:
    // Parts, each its closed contours (the outer one first, then its holes), each a list of
    // points with z = 0 that does not repeat its first point.
    using Outline = QList<QList<QList<QVector3D>>>;
    // One part of the outline as Clipper paths, the outer contour first.
    struct PolygonsPart;

    TrelSupportBaseBuilder();
    ~TrelSupportBaseBuilder();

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

    // The plate outline for style; under Triangular and Full it first drops the middle feet
    // of a row in which every three consecutive feet lie on one line.
    Outline buildSubface(TrelSupportParam::BaseStyle style);
    // Appends the parts below node: each outer contour with its holes, islands inside holes
    // as parts of their own, nested parts before the part that encloses them.
    void splitIntoParts_processPolyTreeNode(const ClipperLib::PolyNode &node,
                                            std::vector<PolygonsPart> &parts) const;
    // Appends the slab of every part: tessellated bottom and top, vertical walls, and under
    // Triangular and Full a sloped skirt around the outer contour.
    void buildRaftFace(const Outline &outline, TrelSupportParam::BaseStyle style,
                       QSharedPointer<QList<QVector3D>> &vertices,
                       QSharedPointer<QList<unsigned int>> &indices) const;
    // Replaces both lists by the slab over the points (taken as one closed contour, as thick
    // as the builder's thickness, from the tray up) cut to a honeycomb: the slab intersected
    // with the pattern resource, centred on the middle of the first points' box. Both lists
    // come back empty when the points enclose no area, the thickness is not positive, the
    // pattern cannot be read or the intersection fails.
    void getCounterGeometry(QSharedPointer<QList<QVector3D>> &vertices,
                            QSharedPointer<QList<unsigned int>> &indices);
    // A new scene mesh holding copies of both lists, one picked-face entry (0, 0) per index.
    static QSharedPointer<TrelModelData>
    toModelData(const QSharedPointer<QList<QVector3D>> &vertices,
                const QSharedPointer<QList<unsigned int>> &indices);

private:
    bool hasUsableSize() const;

    QList<QVector3D> m_points;
    TrelSupportParam::BaseStyle m_baseType = TrelSupportParam::BASE_POINT;
    float m_thickness = 0.0f;
    float m_radius = 0.0f;
    QSharedPointer<TrelSupportData> m_supportData;
};
