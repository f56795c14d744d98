#pragma once

#include "scenegraph/TrelNodeVistor.h"

#include <QColor>
#include <QMatrix4x4>
#include <QPoint>
#include <QVector3D>

// The exact point under the mouse on the triangle a triangle-code pass found: the plane of
// that triangle's first corner and stored normal, moved to world space, met by the mouse's
// view line. Accept it on the picked instance or support piece itself. Triangle codes wrap
// at 2^24, so on larger meshes a code names the lower triangle it aliases.
class TrelTriangleIntersectVistor : public TrelNodeVistor
{
public:
    TrelTriangleIntersectVistor();
    ~TrelTriangleIntersectVistor() override;

    using TrelNodeVistor::apply;
    void apply(TrelModelInstance &node) override;
    void apply(TrelModelData &node) override;
    void apply(TrelSupportInstance &node) override;
    void apply(TrelSupportData &node) override;

    void setTriangleColor(const QColor &color) { m_triangleColor = color; }
    QColor getTriangleColor() const { return m_triangleColor; }
    // Stored inverted.
    void setMVPWMatrix(const QMatrix4x4 &matrix) { m_inverseWindowMatrix = matrix.inverted(); }
    // Window coordinates: y counted from the bottom.
    void setMousePos(const QPoint &pos) { m_mousePos = pos; }
    QVector3D getIntersection() const { return m_intersection; }
    // Unit length, also on scaled models.
    QVector3D getNormal() const { return m_normal; }
    bool found() const { return m_found; }
    quint32 getTriangleIndex() const { return m_triangleIndex; }
    TrelModelInstance *getVisitedInstance() const { return m_visitedInstance; }

    // The hit of the line through the window point with the triangle k of the arrays, in
    // the frame of the model matrix; false for an index beyond the arrays or a line parallel
    // to the plane.
    static bool intersect(const QList<QVector3D> &vertices, const QList<unsigned int> &indices,
                          const QList<QVector3D> &normals, quint32 k, const QMatrix4x4 &model,
                          const QMatrix4x4 &inverseWindow, const QPoint &mouse, QVector3D &hit,
                          QVector3D &normal);

private:
    void intersectMesh(const QList<QVector3D> *vertices, const QList<unsigned int> *indices,
                       const QList<QVector3D> *normals);

    QColor m_triangleColor;
    QMatrix4x4 m_modelMatrix;
    QMatrix4x4 m_inverseWindowMatrix;
    QVector3D m_intersection;
    QVector3D m_normal;
    bool m_found = false;
    quint32 m_triangleIndex = 0;
    TrelModelInstance *m_visitedInstance = nullptr;
    QPoint m_mousePos{-1, -1};
};
