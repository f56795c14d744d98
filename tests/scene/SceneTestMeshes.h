/*
 * Builds small triangle meshes from vertices and indices and fills in normals, pick colours, half
 * edges, overlaps and faces by running one functor after another over the triangles. The ready
 * shapes all go through makeMesh(), so they differ only in their input. Vertices and indices have
 * to be set first, because accept() walks the triangles they describe.
 */
#pragma once

#include "scene/TrelGenFaceArrayFunctor.h"
#include "scene/TrelModelData.h"
#include "scenegraph/TrelGenNormalFunctor.h"
#include "scenegraph/TrelGeneratePickColorFunctor.h"
#include "scenegraph/TrelTopologyFunctor.h"
#include "scenegraph/TriangleFunctor.h"

#include <QSharedPointer>

// Small meshes with every derived array built the way the loaders build them.
namespace SceneTestMeshes {

inline QSharedPointer<TrelModelData> makeMesh(const QList<QVector3D> &vertices,
                                              const QList<unsigned int> &indices,
                                              bool withPicked = true)
{
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(vertices));
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(indices));
    // One zeroed entry per index, not per vertex: strip() has 6 vertices but gets 12 entries.
    // Without the flag the array is not set.
    if (withPicked) {
        mesh->setPickedFaceArray(
            QSharedPointer<QList<QVector2D>>::create(indices.size(), QVector2D(0.0f, 0.0f)));
    }

    auto normals = QSharedPointer<QList<QVector3D>>::create();
    TriangleFunctor<TrelGenNormalFunctor> normalFunctor;
    // The functor writes through a raw pointer; the shared pointer above owns the list and is
    // handed to the mesh after the pass.
    normalFunctor.normals = normals.data();
    mesh->accept(normalFunctor);
    mesh->setNormalArray(normals);

    auto colors = QSharedPointer<QList<QVector4D>>::create();
    TriangleIndexFunctor<TrelGeneratePickColorFunctor> colorFunctor;
    colorFunctor.colors = colors.data();
    mesh->accept(colorFunctor);
    mesh->setColorArray(colors);

    auto halfEdges = QSharedPointer<std::vector<HalfEdge>>::create();
    auto overlap = QSharedPointer<QMultiMap<unsigned int, unsigned int>>::create();
    TriangleIndexFunctor<TrelTopologyFunctor> topology;
    // One pass fills both results, so both pointers must be set before accept().
    topology.halfEdges = halfEdges.data();
    topology.overlap = overlap.data();
    mesh->accept(topology);
    mesh->setHalfEdgeArray(halfEdges);
    mesh->setOverlapTriangle(overlap);

    TriangleIndexFunctor<TrelGenFaceArrayFunctor> faces;
    faces.faces = QSharedPointer<std::vector<FacetTri>>::create();
    mesh->accept(faces);
    mesh->setFaceArray(faces.faces);
    mesh->setValueUnit(QStringLiteral("millimeter"));
    return mesh;
}

// Two unit squares side by side in z = 0, two triangles each, facing +z:
// triangles (0, 1, 4), (0, 4, 3), (1, 2, 5), (1, 5, 4).
inline QSharedPointer<TrelModelData> strip()
{
    // The squares meet at edge 1-4, which runs 1 to 4 in the first triangle and 4 to 1 in the
    // last, as neighbours with the same winding do.
    return makeMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                    {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4});
}

// Closed octahedron: top 0, bottom 1, ring 2 (+x), 3 (+y), 4 (-x), 5 (-y); outward winding.
inline QSharedPointer<TrelModelData> octahedron()
{
    return makeMesh({{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
                    {0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 2, 1, 3, 2, 1, 4, 3, 1, 5, 4, 1, 2, 5});
}

// A square from (x0, y0) to (x1, y1) in the plane z, facing +z.
inline QSharedPointer<TrelModelData> square(float x0, float y0, float x1, float y1, float z,
                                            bool withPicked = true)
{
    // The diagonal from corner 0 to corner 2 splits the square. It faces +z while x0 < x1 and y0 <
    // y1; swapping one pair turns it to -z.
    return makeMesh({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}, {0, 1, 2, 0, 2, 3},
                    withPicked);
}

} // namespace SceneTestMeshes
