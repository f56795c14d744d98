#pragma once

#include "scenegraph/TrelNodeVistor.h"

#include <QColor>
#include <QList>
#include <QMatrix4x4>
#include <QPoint>
#include <QVector3D>

struct HalfEdge;

// Where the mouse is on a model and the horizontal slice of its surface through that point:
// the two picked triangles (colours read under the mouse and 5 pixels to its right, the
// positions in window pixels with y from the bottom) give two hit points, then the walk over
// the half-edges from the first triangle adds one point per crossed edge with the right-hand
// normal of its triangle. Accept it on the picked instance itself.
class TrelTriangleIntersectFor3DVistor : public TrelNodeVistor
{
public:
    TrelTriangleIntersectFor3DVistor();
    ~TrelTriangleIntersectFor3DVistor() override;

    using TrelNodeVistor::apply;
    void apply(TrelModelInstance &node) override;
    void apply(TrelModelData &node) override;
    void apply(TrelSupportInstance &node) override;
    void apply(TrelSupportData &node) override;

    void setTriangleColor(const QColor &color) { triangleColor = color; }
    QColor getTriangleColor() const { return triangleColor; }
    void setRightTriangleColor(const QColor &color) { rightTriangleColor = color; }
    void setMousePos(const QPoint &pos) { mousePos = pos; }
    void setRightMousePos(const QPoint &pos) { rightMousePos = pos; }
    // Stored inverted: the pick rays run from window pixels back into the world.
    void setMVPWMatrix(const QMatrix4x4 &matrix) { inverseWindowMatrix = matrix.inverted(); }

    QVector3D getIntersection() const { return intersection; }
    QVector3D getNormal() const { return normal; }
    QList<QVector3D> getIntersectionList() const { return intersectionList; }
    QList<QVector3D> getNormalList() const { return normalList; }

    static QVector3D CrossByZ(const QVector3D &a, const QVector3D &b, float z);

    // Set when the curve came from the half-edge walk; the view passes it on as the curve
    // kind, read directly.
    bool usedHalfEdges = false;

    // The most steps the walk makes; a closed slice re-entering the picked triangle through
    // another edge is walked lap after lap until then.
    static constexpr int MaxSteps = 300;

private:
    void topoSuccessModel(const QList<QVector3D> &vertices, const QList<QVector3D> &normals,
                          const QList<unsigned int> &indices, std::vector<HalfEdge> &edges);
    bool hitOf(const QList<QVector3D> &vertices, const QList<QVector3D> &normals,
               const QList<unsigned int> &indices, const QColor &color, const QPoint &pos,
               QVector3D &hit, QVector3D &hitNormal) const;
    bool mirrored() const;

    QColor triangleColor;
    QColor rightTriangleColor;
    QMatrix4x4 modelMatrix;
    QMatrix4x4 inverseWindowMatrix;
    QVector3D intersection;
    QVector3D rightIntersection;
    QVector3D normal;
    QVector3D rightNormal;
    TrelModelInstance *instance = nullptr;
    QPoint mousePos{-1, -1};
    QPoint rightMousePos{-1, -1};
    QList<QVector3D> intersectionList;
    QList<QVector3D> normalList;
    int mirrorFlag = 0;
};
