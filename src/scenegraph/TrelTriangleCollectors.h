#pragma once

#include <QList>
#include <QVector3D>

// Expands a mesh into a flat position list, three positions per triangle.
struct CollectVertexesFunctor
{
    void operator()(const QVector3D &a, const QVector3D &b, const QVector3D &c)
    {
        vertices.append(a);
        vertices.append(b);
        vertices.append(c);
    }

    QList<QVector3D> vertices;
};

// Collects the triangles of tessellated outlines with the winding reversed,
// skipping triangles with a repeated index.
struct CollectTriangleIndicesFunctor
{
    void operator()(unsigned p1, unsigned p2, unsigned p3)
    {
        if (p1 == p2 || p2 == p3 || p1 == p3)
            return;
        indices.append(p1);
        indices.append(p3);
        indices.append(p2);
    }

    QList<unsigned> indices;
};

// As CollectTriangleIndicesFunctor, with the winding kept.
struct CollectTriangleIndicesFunctorEdge
{
    void operator()(unsigned p1, unsigned p2, unsigned p3)
    {
        if (p1 == p2 || p2 == p3 || p1 == p3)
            return;
        indices.append(p1);
        indices.append(p2);
        indices.append(p3);
    }

    QList<unsigned> indices;
};

// Distinct names for the base builder, the slice viewer and the SLC reader.
struct TrelTriangleIndicesFunctor : CollectTriangleIndicesFunctor
{
};

struct TrelTriangleIndicesFunctorEdge : CollectTriangleIndicesFunctorEdge
{
};
