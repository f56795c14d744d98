#include "scenegraph/TrelMeshArrays.h"

#include "scenegraph/PrimitiveFunctor.h"
#include "scenegraph/TrelGenNormalFunctor.h"
#include "scenegraph/TrelGeneratePickColorFunctor.h"
#include "scenegraph/TrelTriangleCollectors.h"
#include "scenegraph/TriangleFunctor.h"

#include <qopengl.h>

#include <limits>

namespace TrelMeshArrays {

namespace {

template<typename Functor>
void walk(const QList<QVector3D> *vertices, const QList<unsigned int> *indices, Functor &functor)
{
    if (!vertices || vertices->isEmpty() || !indices || indices->isEmpty())
        return;
    // The walkers count in int; a longer list is walked as far as int reaches.
    const qsizetype count = qMin<qsizetype>(indices->size(), std::numeric_limits<int>::max());
    functor.setVertexArray(unsigned(vertices->size()), vertices->constData());
    functor.drawElements(GL_TRIANGLES, int(count), indices->constData());
}

} // namespace

void walkTriangles(const QList<QVector3D> *vertices, const QList<unsigned int> *indices,
                   PrimitiveFunctor &functor)
{
    walk(vertices, indices, functor);
}

void walkTriangles(const QList<QVector3D> *vertices, const QList<unsigned int> *indices,
                   PrimitiveIndexFunctor &functor)
{
    walk(vertices, indices, functor);
}

TrelBoundingBoxf boundingBox(const QList<QVector3D> *vertices, const QMatrix4x4 &matrix)
{
    TrelBoundingBoxf box;
    if (!vertices)
        return box;
    for (const QVector3D &v : *vertices)
        box.expandBy(matrix.map(v));
    return box;
}

void expandBox(TrelBoundingBoxf &box, const QList<QVector3D> *vertices)
{
    if (!vertices)
        return;
    for (const QVector3D &v : *vertices)
        box.expandBy(v);
}

bool centreOnOrigin(QList<QVector3D> *vertices, TrelBoundingBoxf &box)
{
    if (!vertices || vertices->isEmpty())
        return false;
    expandBox(box, vertices);
    const QVector3D centre = box.center();
    for (QVector3D &v : *vertices)
        v -= centre;
    box.translate(-centre);
    return true;
}

QList<QVector3D> cornerPositions(const QList<QVector3D> *vertices,
                                 const QList<unsigned int> *indices)
{
    TriangleFunctor<CollectVertexesFunctor> collect;
    walkTriangles(vertices, indices, collect);
    return std::move(collect.CollectVertexesFunctor::vertices);
}

QList<QVector3D> cornerNormals(const QList<QVector3D> *vertices, const QList<unsigned int> *indices)
{
    QList<QVector3D> normals;
    TriangleFunctor<TrelGenNormalFunctor> pass;
    pass.normals = &normals;
    walkTriangles(vertices, indices, pass);
    return normals;
}

QList<QVector4D> pickColors(const QList<QVector3D> *vertices, const QList<unsigned int> *indices)
{
    QList<QVector4D> colors;
    TriangleIndexFunctor<TrelGeneratePickColorFunctor> pass;
    pass.colors = &colors;
    walkTriangles(vertices, indices, pass);
    return colors;
}

} // namespace TrelMeshArrays
