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

void normals(TrelModelData &mesh)
{
    auto list = QSharedPointer<QList<QVector3D>>::create();
    list->reserve(cornerCount(mesh));
    TriangleFunctor<TrelGenNormalFunctor> pass;
    pass.normals = list.data();
    mesh.accept(pass);
    mesh.setNormalArray(list);
}

void colors(TrelModelData &mesh)
{
    auto list = QSharedPointer<QList<QVector4D>>::create();
    list->reserve(cornerCount(mesh));
    TriangleIndexFunctor<TrelGeneratePickColorFunctor> pass;
    pass.colors = list.data();
    mesh.accept(pass);
    mesh.setColorArray(list);
}

bool topology(TrelModelData &mesh)
{
    auto halfEdges = QSharedPointer<std::vector<HalfEdge>>::create();
    auto overlap = QSharedPointer<QMultiMap<unsigned int, unsigned int>>::create();
    halfEdges->reserve(size_t(cornerCount(mesh)));
    TriangleIndexFunctor<TrelTopologyFunctor> pass;
    pass.edgeMap.reserve(cornerCount(mesh) / 2 + 1);
    pass.halfEdges = halfEdges.data();
    pass.overlap = overlap.data();
    mesh.accept(pass);
    const bool closed = pass.completeClosedTest();
    mesh.setHalfEdgeArray(halfEdges);
    mesh.setOverlapTriangle(overlap);
    return closed;
}

void faces(TrelModelData &mesh)
{
    TriangleIndexFunctor<TrelGenFaceArrayFunctor> pass;
    pass.faces = QSharedPointer<std::vector<FacetTri>>::create();
    pass.faces->reserve(size_t(cornerCount(mesh) / 3));
    mesh.accept(pass);
    mesh.setFaceArray(pass.faces);
}

bool all(TrelModelData &mesh)
{
    normals(mesh);
    colors(mesh);
    const bool closed = topology(mesh);
    faces(mesh);
    return closed;
}

bool hasOpenEdge(const TrelModelData &mesh)
{
    const std::vector<HalfEdge> *halfEdges = mesh.getHalfEdgeArray();
    return halfEdges && std::any_of(halfEdges->begin(), halfEdges->end(), [](const HalfEdge &e) {
               return e.mirror < 0;
           });
}

} // namespace TrelMeshRebuild
