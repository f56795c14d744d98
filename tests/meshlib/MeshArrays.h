#pragma once

// The arrays a scene mesh derives from its vertices and triangles, compared array by array:
// a mesh a job hands over is the mesh a fresh preparation of its triangles makes.

#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"

#include <QTest>
#include <QVector2D>

namespace MeshlibTest {

// Every array of got equal to want's; half-edges and faces field by field. Not const: the
// colour list has no const accessor.
inline void compareEveryArray(TrelModelData &got, TrelModelData &want)
{
    QCOMPARE(*got.getVertexArray(), *want.getVertexArray());
    QCOMPARE(*got.getIndexArray(), *want.getIndexArray());
    QCOMPARE(*got.getNormalArray(), *want.getNormalArray());
    QCOMPARE(*got.getColorArray(), *want.getColorArray());
    QCOMPARE(*got.getPickedFaceArray(), *want.getPickedFaceArray());
    QCOMPARE(*got.getOverlapTriangle(), *want.getOverlapTriangle());
    QCOMPARE(got.getHalfEdgeArray()->size(), want.getHalfEdgeArray()->size());
    for (size_t h = 0; h < want.getHalfEdgeArray()->size(); ++h) {
        const HalfEdge &a = (*got.getHalfEdgeArray())[h];
        const HalfEdge &b = (*want.getHalfEdgeArray())[h];
        QCOMPARE(a.vertex, b.vertex);
        QCOMPARE(a.mirror, b.mirror);
        QCOMPARE(a.next, b.next);
    }
    QCOMPARE(got.getFaceArray()->size(), want.getFaceArray()->size());
    for (size_t k = 0; k < want.getFaceArray()->size(); ++k)
        QCOMPARE((*got.getFaceArray())[k].firstHalfEdge, (*want.getFaceArray())[k].firstHalfEdge);
}

// A fresh preparation of mesh's vertices and triangles where they stand: every derived
// array built anew, every corner unpicked.
inline TrelModelData freshlyPrepared(const TrelModelData &mesh)
{
    TrelModelData fresh;
    fresh.setVertexArray(QSharedPointer<QList<QVector3D>>::create(*mesh.getVertexArray()));
    fresh.setIndiceArray(QSharedPointer<QList<unsigned int>>::create(*mesh.getIndexArray()));
    fresh.setPickedFaceArray(
        QSharedPointer<QList<QVector2D>>::create(mesh.getIndexArray()->size(), QVector2D(0, 0)));
    TrelMeshPreparation::rebuildArrays(fresh);
    return fresh;
}

} // namespace MeshlibTest
