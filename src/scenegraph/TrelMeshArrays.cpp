#include "scenegraph/TrelMeshArrays.h"

#include "scenegraph/PrimitiveFunctor.h"
#include "scenegraph/TrelGenNormalFunctor.h"
#include "scenegraph/TrelGeneratePickColorFunctor.h"
#include "scenegraph/TrelParallel.h"
#include "scenegraph/TrelTriangleCollectors.h"
#include "scenegraph/TriangleFunctor.h"

#include <qopengl.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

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
    // Four placed arches took a Slice press 15 ms on one core before the job could start;
    // boxes of parts merge to the same box in any order.
    constexpr qsizetype kVerticesPerPart = 1 << 16;
    const qsizetype n = vertices->size();
    const int parts
        = int(std::min<qsizetype>(n / kVerticesPerPart, qsizetype(TrelParallel::threadCount())));
    const QVector3D *v = vertices->constData();
    if (parts < 2) {
        for (qsizetype k = 0; k < n; ++k)
            box.expandBy(matrix.map(v[k]));
        return box;
    }
    std::vector<TrelBoundingBoxf> boxes(static_cast<size_t>(parts));
    TrelParallel::forEach(
        parts,
        [&](int part) {
            TrelBoundingBoxf &own = boxes[size_t(part)];
            for (qsizetype k = n * part / parts, end = n * (part + 1) / parts; k < end; ++k)
                own.expandBy(matrix.map(v[k]));
        },
        {}, parts);
    for (const TrelBoundingBoxf &part : boxes)
        box.expandBy(part);
    return box;
}

namespace {

constexpr qsizetype kVerticesPerShare = 1 << 16;

// The shares a pass over n vertices is cut into: one below two shares' worth.
int sharesOf(qsizetype n)
{
    return int(std::clamp<qsizetype>(n / kVerticesPerShare, 1, TrelParallel::threadCount()));
}

template<typename Body>
void eachShare(qsizetype n, int shares, const Body &body)
{
    if (shares < 2) {
        body(0, qsizetype(0), n);
        return;
    }
    TrelParallel::forEach(
        shares, [&](int share) { body(share, n * share / shares, n * (share + 1) / shares); }, {},
        shares);
}

} // namespace

void expandBox(TrelBoundingBoxf &box, const QList<QVector3D> *vertices)
{
    if (!vertices)
        return;
    const qsizetype n = vertices->size();
    const QVector3D *v = vertices->constData();
    const int shares = sharesOf(n);
    std::vector<TrelBoundingBoxf> boxes(static_cast<size_t>(shares));
    eachShare(n, shares, [&](int share, qsizetype begin, qsizetype end) {
        TrelBoundingBoxf &own = boxes[size_t(share)];
        for (qsizetype k = begin; k < end; ++k)
            own.expandBy(v[k]);
    });
    // Axis by axis and in order, each bound taken only when strictly beyond: the box one
    // pass in vertex order gives, to the sign of a zero (an empty axis of a share, at the
    // empty bounds, is never beyond).
    float low[3] = {box.xMin(), box.yMin(), box.zMin()};
    float high[3] = {box.xMax(), box.yMax(), box.zMax()};
    for (const TrelBoundingBoxf &own : boxes) {
        const float ownLow[3] = {own.xMin(), own.yMin(), own.zMin()};
        const float ownHigh[3] = {own.xMax(), own.yMax(), own.zMax()};
        for (int axis = 0; axis < 3; ++axis) {
            if (ownLow[axis] < low[axis])
                low[axis] = ownLow[axis];
            if (ownHigh[axis] > high[axis])
                high[axis] = ownHigh[axis];
        }
    }
    box = TrelBoundingBoxf(low[0], low[1], low[2], high[0], high[1], high[2]);
}

bool centreOnOrigin(QList<QVector3D> *vertices, TrelBoundingBoxf &box)
{
    if (!vertices || vertices->isEmpty())
        return false;
    expandBox(box, vertices);
    const QVector3D centre = box.center();
    // A mesh centred already (a repaired one, say) is left unwritten: writing would copy a
    // list shared with its original for nothing. Only +0 is passed over, as subtracting it
    // leaves every value's bits as they are (-0 would turn -0 into +0).
    static const QVector3D zero;
    if (std::memcmp(&centre, &zero, sizeof(QVector3D)) != 0) {
        QVector3D *v = vertices->data();
        const qsizetype n = vertices->size();
        eachShare(n, sharesOf(n), [&](int, qsizetype begin, qsizetype end) {
            for (qsizetype k = begin; k < end; ++k)
                v[k] -= centre;
        });
    }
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
