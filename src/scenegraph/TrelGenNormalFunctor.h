#pragma once

#include <QList>
#include <QVector3D>

// Normal of a triangle: (B - A) x (C - A), normalised with the squared length in
// double precision, so that small but valid triangles still get unit normals;
// a degenerate triangle keeps its (near-)zero cross product.
QVector3D trelTriangleNormal(const QVector3D &a, const QVector3D &b, const QVector3D &c);

// Corner normals: the triangle's normal once per corner, in corner order.
struct TrelGenNormalFunctor
{
    void operator()(const QVector3D &a, const QVector3D &b, const QVector3D &c)
    {
        if (!normals)
            return;
        const QVector3D n = trelTriangleNormal(a, b, c);
        normals->append(n);
        normals->append(n);
        normals->append(n);
    }

    QList<QVector3D> *normals = nullptr;
};

// Face normals: one per triangle.
struct TrelGenFaceNormalFunctor
{
    void operator()(const QVector3D &a, const QVector3D &b, const QVector3D &c)
    {
        if (normals)
            normals->append(trelTriangleNormal(a, b, c));
    }

    QList<QVector3D> *normals = nullptr;
};
