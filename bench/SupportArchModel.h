/*
 * Converts the flat arrays of a generated arch into Qt lists and derives the remaining arrays from
 * them. The vertices and indices are stored first, because the passes over the mesh that follow
 * work from them. Each pass gives a functor a container to fill, runs it through accept and then
 * hands the filled container to the mesh.
 */
#pragma once

// The synthetic dental arch of the support benches as a model with every array a loaded
// model carries.

#include "ArchMesh.h"

#include "scene/TrelGenFaceArrayFunctor.h"
#include "scene/TrelModelData.h"
#include "scenegraph/TrelGenNormalFunctor.h"
#include "scenegraph/TrelGeneratePickColorFunctor.h"
#include "scenegraph/TrelTopologyFunctor.h"
#include "scenegraph/TriangleFunctor.h"

#include <QSharedPointer>
#include <QVector2D>
#include <QVector4D>

namespace {

// Every array a loaded model carries.
inline QSharedPointer<TrelModelData> modelData(QList<QVector3D> vertices,
                                               QList<unsigned int> indices)
{
    auto mesh = QSharedPointer<TrelModelData>::create();
    // Taken before indices is moved into the mesh, since the moved-from list can no longer be
    // relied on for its size.
    const qsizetype corners = indices.size();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(std::move(vertices)));
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(std::move(indices)));
    mesh->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(corners, QVector2D()));
    auto normals = QSharedPointer<QList<QVector3D>>::create();
    TriangleFunctor<TrelGenNormalFunctor> normalFunctor;
    // The functor holds a bare pointer, so the shared pointer has to outlive the pass. The colour
    // and half-edge passes work likewise.
    normalFunctor.normals = normals.data();
    mesh->accept(normalFunctor);
    mesh->setNormalArray(normals);
    auto colors = QSharedPointer<QList<QVector4D>>::create();
    TriangleIndexFunctor<TrelGeneratePickColorFunctor> colorFunctor;
    colorFunctor.colors = colors.data();
    mesh->accept(colorFunctor);
    mesh->setColorArray(colors);
    auto halfEdges = QSharedPointer<std::vector<HalfEdge>>::create();
    TriangleIndexFunctor<TrelTopologyFunctor> topology;
    topology.halfEdges = halfEdges.data();
    mesh->accept(topology);
    mesh->setHalfEdgeArray(halfEdges);
    TriangleIndexFunctor<TrelGenFaceArrayFunctor> faces;
    // Here the functor itself holds the shared pointer, so the result is read back from it after
    // the pass.
    faces.faces = QSharedPointer<std::vector<FacetTri>>::create();
    mesh->accept(faces);
    mesh->setFaceArray(faces.faces);
    return mesh;
}

inline QSharedPointer<TrelModelData> cleanArch(uint32_t seed)
{
    // This grid gives 280,000 top vertices and 2,800 at the base. The seed alters just the heights
    // of the top points.
    const TrelBench::ArchMesh arch = TrelBench::makeDentalArch(1400, 200, seed);
    QList<QVector3D> vertices;
    vertices.reserve(qsizetype(arch.vertices.size() / 3));
    for (size_t i = 0; i + 2 < arch.vertices.size(); i += 3)
        vertices.append(QVector3D(arch.vertices[i], arch.vertices[i + 1], arch.vertices[i + 2]));
    QList<unsigned int> indices(arch.triangles.begin(), arch.triangles.end());
    return modelData(std::move(vertices), std::move(indices));
}

} // namespace
