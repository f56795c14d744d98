/*
 * Turns colours read from a picking image back into triangles and works out where the mouse ray
 * meets them in world space. An instance node must be visited before its data node, because the
 * instance stores the world matrix that the data step reads. For a support the work ends with a
 * single hit point and normal. For a model, two hits start the curve, and the walk then moves from
 * triangle to triangle through the half-edge links at one fixed height. Results stay in members
 * until a later visit overwrites them.
 */
#include "labels/TrelTriangleIntersectFor3DVistor.h"

#include "render/TrelPickColor.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/HalfEdge.h"
#include "scenegraph/TrelGeometryUtils.h"
#include "support/TrelSupportData.h"
#include "support/TrelSupportInstance.h"

#include <QVector4D>

#include <algorithm>
#include <limits>

namespace {

// Multiplying by the normal matrix, the inverse transpose of the upper 3x3 part, keeps the normal
// perpendicular under uneven scaling. The result is not normalised: with scale (2, 1, 1), (1, 0,
// 0) becomes (0.5, 0, 0).
QVector3D mapNormal(const QMatrix4x4 &model, const QVector3D &raw)
{
    const QMatrix3x3 m = model.normalMatrix();
    QVector3D n;
    for (int row = 0; row < 3; ++row)
        n[row] = m(row, 0) * raw.x() + m(row, 1) * raw.y() + m(row, 2) * raw.z();
    return n;
}

} // namespace

TrelTriangleIntersectFor3DVistor::TrelTriangleIntersectFor3DVistor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{}

TrelTriangleIntersectFor3DVistor::~TrelTriangleIntersectFor3DVistor() = default;

bool TrelTriangleIntersectFor3DVistor::mirrored() const
{
    // From 0 to 7 these are the values with an odd number of bits set. The walk then flips both
    // its crossing test and its normals.
    return mirrorFlag == 1 || mirrorFlag == 2 || mirrorFlag == 4 || mirrorFlag == 7;
}

void TrelTriangleIntersectFor3DVistor::apply(TrelModelInstance &node)
{
    mirrorFlag = node.getMirrorFlag();
    instance = &node;
    QMatrix4x4 matrix;
    node.computeLocalToWorldMatrix(matrix);
    // Must be set before the traversal, which reaches the data node that maps its vertices with
    // it.
    modelMatrix = matrix;
    traverseByMode(node);
}

void TrelTriangleIntersectFor3DVistor::apply(TrelSupportInstance &node)
{
    QMatrix4x4 matrix;
    node.computeLocalToWorldMatrix(matrix);
    modelMatrix = matrix;
    traverseByMode(node);
}

void TrelTriangleIntersectFor3DVistor::apply(TrelModelData &node)
{
    usedHalfEdges = true;
    const QList<QVector3D> *vertices = node.getVertexArray();
    const QList<QVector3D> *normals = node.getNormalArray();
    const QList<unsigned int> *indices = node.getIndexArray();
    std::vector<HalfEdge> *edges = node.getHalfEdgeArray();
    if (!vertices || !normals || !indices || !edges)
        return;
    topoSuccessModel(*vertices, *normals, *indices, *edges);
}

// Only the hit point and normal are filled; the curve lists keep what they had.
void TrelTriangleIntersectFor3DVistor::apply(TrelSupportData &node)
{
    const QList<QVector3D> *vertices = node.getVertexArray();
    const QList<QVector3D> *normals = node.getNormalArray();
    const QList<unsigned int> *indices = node.getIndexArray();
    if (!vertices || !normals || !indices)
        return;
    hitOf(*vertices, *normals, *indices, triangleColor, mousePos, intersection, normal);
}

// Linear interpolation along a-b, whose heights must differ because their difference is the
// divisor. For a = (0, 0, 0), b = (4, 2, 2) and z = 1, t is 0.5 and the result (2, 1, 1).
QVector3D TrelTriangleIntersectFor3DVistor::CrossByZ(const QVector3D &a, const QVector3D &b,
                                                     float z)
{
    const float t = (z - a.z()) / (b.z() - a.z());
    return QVector3D(a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y()), z);
}

bool TrelTriangleIntersectFor3DVistor::hitOf(const QList<QVector3D> &vertices,
                                             const QList<QVector3D> &normals,
                                             const QList<unsigned int> &indices,
                                             const QColor &color, const QPoint &pos, QVector3D &hit,
                                             QVector3D &hitNormal) const
{
    // Id 4 gives corners 12 to 14. Normals are looked up by corner, vertices through the index
    // array. On false, hit and hitNormal are left unchanged.
    const qint64 first = 3 * qint64(TrelPickColor::colorToId(color));
    if (first + 2 >= indices.size() || first >= normals.size()
        || indices.at(first) >= vertices.size())
        return false;
    const QVector3D v = modelMatrix.map(vertices.at(indices.at(first)));
    const QVector3D n = mapNormal(modelMatrix, normals.at(first));
    const QVector4D plane(n, -QVector3D::dotProduct(n, v));
    // Window depth 0 and 1 give the two ends of the ray, on the near and far planes.
    const QVector3D nearPoint
        = inverseWindowMatrix.map(QVector3D(float(pos.x()), float(pos.y()), 0.0f));
    const QVector3D farPoint
        = inverseWindowMatrix.map(QVector3D(float(pos.x()), float(pos.y()), 1.0f));
    // A ray parallel to the plane keeps the point it had.
    TrelGeometryUtils::getPlaneLineIntersection(plane, nearPoint, farPoint, hit);
    hitNormal = n;
    return true;
}

void TrelTriangleIntersectFor3DVistor::topoSuccessModel(const QList<QVector3D> &vertices,
                                                        const QList<QVector3D> &normals,
                                                        const QList<unsigned int> &indices,
                                                        std::vector<HalfEdge> &edges)
{
    const qint64 t1 = TrelPickColor::colorToId(triangleColor);
    const qint64 t2 = TrelPickColor::colorToId(rightTriangleColor);
    // Both triangles are checked before anything is written, so a bad id leaves the previous curve
    // in place.
    for (const qint64 t : {t1, t2}) {
        const qint64 last = 3 * t + 2;
        if (last >= indices.size() || last >= normals.size())
            return;
        for (int j = 0; j < 3; ++j)
            if (indices.at(3 * t + j) >= vertices.size())
                return;
    }
    hitOf(vertices, normals, indices, triangleColor, mousePos, intersection, normal);
    hitOf(vertices, normals, indices, rightTriangleColor, rightMousePos, rightIntersection,
          rightNormal);
    // The first two entries are the raw hits, which may lie at different heights; walked points
    // follow them. This also means last() below has an entry to read.
    intersectionList = {intersection, rightIntersection};
    normalList = {normal, rightNormal};

    // The pick ray goes through the read pixel's corner, not its centre, so on triangles
    // smaller than a pixel its hit often lies just off the picked triangle, whose edges then
    // never cross the hit's height and no curve comes. The slice is kept inside the picked
    // triangle's height range, a little in from its ends so that it misses its corners.
    float z0 = intersection.z();
    {
        float low = std::numeric_limits<float>::max();
        float high = std::numeric_limits<float>::lowest();
        for (int j = 0; j < 3; ++j) {
            const float z = modelMatrix.map(vertices.at(indices.at(3 * t1 + j))).z();
            low = std::min(low, z);
            high = std::max(high, z);
        }
        // For heights 2 to 4 the inset is 0.02, so a hit at 4.3 is sliced at 3.98. A flat triangle
        // has no inset and keeps the hit's height.
        const float inset = 0.01f * (high - low);
        if (inset > 0.0f && (z0 < low || z0 >= high))
            z0 = std::clamp(z0, low + inset, high - inset);
    }
    const bool reversed = mirrored();
    const qint64 count = qint64(edges.size());
    const auto valid = [count](qint64 e) { return e >= 0 && e < count; };
    const auto vertexAt = [&](qint64 e, QVector3D &out) {
        const quint32 index = edges[size_t(e)].vertex;
        if (index == quint32(-1) || index >= quint32(vertices.size()))
            return false;
        out = modelMatrix.map(vertices.at(index));
        return true;
    };

    // Half-edges share the numbering of the index array, three per triangle.
    const qint64 start = 3 * t1;
    qint64 e = start;
    for (int step = 0; step < MaxSteps; ++step) {
        if (!valid(e))
            return;
        bool crossed = false;
        qint64 tried = e;
        // Tests the two edges after e, not e itself, which after a crossing is the edge the walk
        // came in by.
        for (int attempt = 0; attempt < 2; ++attempt) {
            tried = qint64(edges[size_t(tried)].next);
            if (!valid(tried))
                return;
            const qint64 b = qint64(edges[size_t(tried)].next);
            if (!valid(b))
                return;
            const qint64 a = qint64(edges[size_t(b)].next);
            if (!valid(a))
                return;
            QVector3D C, B, A;
            if (!vertexAt(tried, C) || !vertexAt(b, B) || !vertexAt(a, A))
                return;
            // Only edges rising from A to C count, or falling ones when mirrored, so the walk
            // keeps one direction. The half-open range gives a corner exactly at z0 to one side
            // only and rules out level edges, so the division below is never by zero.
            const bool qualifies
                = reversed ? (A.z() > z0 && z0 >= C.z()) : (A.z() <= z0 && z0 < C.z());
            if (!qualifies)
                continue;
            const float t = (z0 - C.z()) / (A.z() - C.z());
            QVector3D p = C + t * (A - C);
            // Pins the height exactly, since interpolation can round it.
            p.setZ(z0);
            QVector3D m = QVector3D::crossProduct(C - B, B - A).normalized();
            if (reversed)
                m = -m;
            // A repeated point is still added if its normal differs, as when the slice passes
            // through a corner shared by several triangles.
            if (p != intersectionList.last() || m != normalList.last()) {
                intersectionList.append(p);
                normalList.append(m);
            }
            edges[size_t(tried)].visited = true;
            e = edges[size_t(tried)].mirror;
            crossed = true;
            break;
        }
        // Neither edge qualified, so stepping to the second one makes e the first edge tested
        // next. From start 12 with edges linked 12, 13, 14, the next test is 12 again. In a flat
        // triangle e goes 14, 13, 12 and the walk ends.
        if (!crossed)
            e = tried;
        // Ends on returning to the starting half-edge, or at an open border where the mirror link
        // is negative.
        if (e == start || e < 0)
            return;
    }
}
