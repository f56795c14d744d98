/*
 * Derives a mesh's normals, pick colours, half-edges and face array by walking its triangles with
 * one functor per array. Each fill helper empties a list, reserves room from the index count,
 * points the functor at the list and lets the mesh drive it through accept(). The rebuilding calls
 * differ in where the list comes from: a new one handed to the mesh once filled, or the mesh's own
 * one refilled. The vertex and index lists must be final before a rebuild.
 */
#include "meshlib/TrelMeshRebuild.h"

#include "scene/TrelGenFaceArrayFunctor.h"
#include "scene/TrelModelData.h"
#include "scenegraph/TrelGenNormalFunctor.h"
#include "scenegraph/TrelGeneratePickColorFunctor.h"
#include "scenegraph/TrelTopologyFunctor.h"
#include "scenegraph/TriangleFunctor.h"

#include <algorithm>

namespace {

qsizetype cornerCount(const TrelModelData &mesh)
{
    return mesh.getIndexArray() ? mesh.getIndexArray()->size() : 0;
}

} // namespace

namespace TrelMeshRebuild {

namespace {

void fillNormals(const TrelModelData &mesh, QList<QVector3D> &list)
{
    list.clear();
    list.reserve(cornerCount(mesh));
    TriangleFunctor<TrelGenNormalFunctor> pass;
    pass.normals = &list;
    mesh.accept(pass);
}

void fillColors(const TrelModelData &mesh, QList<QVector4D> &list)
{
    list.clear();
    list.reserve(cornerCount(mesh));
    TriangleIndexFunctor<TrelGeneratePickColorFunctor> pass;
    pass.colors = &list;
    mesh.accept(pass);
}

bool fillTopology(const TrelModelData &mesh, std::vector<HalfEdge> &halfEdges,
                  QMultiMap<unsigned int, unsigned int> *overlap)
{
    halfEdges.clear();
    if (overlap)
        overlap->clear();
    halfEdges.reserve(size_t(cornerCount(mesh)));
    TriangleIndexFunctor<TrelTopologyFunctor> pass;
    // Half as many edges as corners, the ratio of a closed triangle mesh, plus one: a
    // tetrahedron's 12 corners reserve 7. This is capacity only, so an open mesh may have more.
    pass.edgeMap.reserve(cornerCount(mesh) / 2 + 1);
    pass.halfEdges = &halfEdges;
    pass.overlap = overlap;
    mesh.accept(pass);
    return pass.completeClosedTest();
}

// Takes the shared pointer, unlike the other helpers, because the functor is handed one; it must
// not be null.
void fillFaces(const TrelModelData &mesh, const QSharedPointer<std::vector<FacetTri>> &faces)
{
    faces->clear();
    faces->reserve(size_t(cornerCount(mesh) / 3));
    TriangleIndexFunctor<TrelGenFaceArrayFunctor> pass;
    pass.faces = faces;
    mesh.accept(pass);
}

} // namespace

void normals(TrelModelData &mesh)
{
    auto list = QSharedPointer<QList<QVector3D>>::create();
    fillNormals(mesh, *list);
    mesh.setNormalArray(list);
}

void colors(TrelModelData &mesh)
{
    auto list = QSharedPointer<QList<QVector4D>>::create();
    fillColors(mesh, *list);
    mesh.setColorArray(list);
}

bool topology(TrelModelData &mesh)
{
    auto halfEdges = QSharedPointer<std::vector<HalfEdge>>::create();
    auto overlap = QSharedPointer<QMultiMap<unsigned int, unsigned int>>::create();
    const bool closed = fillTopology(mesh, *halfEdges, overlap.data());
    mesh.setHalfEdgeArray(halfEdges);
    mesh.setOverlapTriangle(overlap);
    return closed;
}

void faces(TrelModelData &mesh)
{
    auto list = QSharedPointer<std::vector<FacetTri>>::create();
    fillFaces(mesh, list);
    mesh.setFaceArray(list);
}

bool all(TrelModelData &mesh)
{
    normals(mesh);
    colors(mesh);
    const bool closed = topology(mesh);
    faces(mesh);
    return closed;
}

bool allInPlace(TrelModelData &mesh)
{
    if (QList<QVector3D> *list = mesh.getNormalArray())
        fillNormals(mesh, *list);
    else
        normals(mesh);
    if (QList<QVector4D> *list = mesh.getColorArray())
        fillColors(mesh, *list);
    else
        colors(mesh);
    bool closed = false;
    // Without a half-edge array topology() replaces the overlap map too, even if the mesh had one,
    // so that both come from the same pass.
    if (std::vector<HalfEdge> *halfEdges = mesh.getHalfEdgeArray())
        closed = fillTopology(mesh, *halfEdges, mesh.getOverlapTriangle());
    else
        closed = topology(mesh);
    if (const QSharedPointer<std::vector<FacetTri>> list = mesh.getFaceArray2())
        fillFaces(mesh, list);
    else
        faces(mesh);
    return closed;
}

// Reads the stored half-edges without rebuilding them: after a change of the indices the answer
// stays the old one until topology() or a full rebuild has run.
bool hasOpenEdge(const TrelModelData &mesh)
{
    const std::vector<HalfEdge> *halfEdges = mesh.getHalfEdgeArray();
    return halfEdges && std::any_of(halfEdges->begin(), halfEdges->end(), [](const HalfEdge &e) {
               return e.mirror < 0;
           });
}

} // namespace TrelMeshRebuild
