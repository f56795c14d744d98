#pragma once

// Small nodes for the scene-graph tests.

#include "scenegraph/TrelDrawable.h"

#include <QList>
#include <QVector3D>

// Stands in for a mesh: its box is the box of its points under the matrix it is given.
class PointsDrawable : public TrelDrawable
{
public:
    explicit PointsDrawable(const QList<QVector3D> &points = {})
        : m_points(points)
    {}

    // A mesh edit: the new points and the invalidation a mesh owes its ancestors.
    void setPoints(const QList<QVector3D> &points)
    {
        m_points = points;
        dirtyBound();
    }

    TrelBoundingBoxf computeBoundingBox(const QMatrix4x4 &matrix) const override
    {
        ++computeCount;
        TrelBoundingBoxf box;
        for (const QVector3D &point : m_points)
            box.expandBy(matrix.map(point));
        return box;
    }

    mutable int computeCount = 0;

private:
    QList<QVector3D> m_points;
};

inline QSharedPointer<PointsDrawable> makeCube(float lo, float hi)
{
    return QSharedPointer<PointsDrawable>::create(
        QList<QVector3D>{QVector3D(lo, lo, lo), QVector3D(hi, hi, hi)});
}
