/*
 * Braces neighbouring support bodies with slanting struts. Bodies that stand on a foot become
 * points in the XY plane, a Delaunay triangulation pairs them, filterTriangles thins the pairs,
 * and each remaining pair gets a zig-zag that climbs from the lower ends towards the upper ones.
 * New struts join m_treeDataList, which also keeps alive the bodies that the triangulation refers
 * to by raw pointer. A second entry point braces one given pair without the length and angle
 * filters.
 */
#include "support/TrelCreateSupportStrategy.h"

#include "meshlib/TrelDelaunay.h"
#include "support/TrelSupportTreeData.h"

#include <QVector2D>

#include <algorithm>

#include <cmath>

namespace {

using ConnectionDelaunay = trel::delaunay::Delaunay<float, TrelSupportTreeData *>;

// The triangulation's edges without those shorter than minimum or longer than maximum and
// without the longer of two edges of a triangle closer than about 20 degrees.
std::vector<ConnectionDelaunay::EdgeType> filterTriangles(const ConnectionDelaunay &triangulation,
                                                          float minimum, float maximum)
{
    using Edge = ConnectionDelaunay::EdgeType;
    using trel::delaunay::almost_equal;
    // Marks are gathered over all triangles before any edge is dropped, so an edge shared by two
    // triangles goes as soon as one of them marks it.
    std::vector<Edge> marked;
    for (const auto &triangle : triangulation.getTriangles()) {
        const Edge *e[3] = {&triangle.e1, &triangle.e2, &triangle.e3};
        float length[3];
        bool out[3];
        for (int i = 0; i < 3; ++i) {
            length[i] = e[i]->first.dist(e[i]->second);
            out[i] = length[i] < minimum || length[i] > maximum;
            if (out[i])
                marked.push_back(*e[i]);
        }
        // Pairs (e1, e2), (e2, e3), (e3, e1): the longer of two edges closer than about
        // 20 degrees goes.
        for (int p = 0; p < 3; ++p) {
            const int i = p, j = (p + 1) % 3;
            // An edge already out by its length cannot displace a usable neighbour. An edge marked
            // by an earlier pair still takes part, since out is not updated.
            if (out[i] || out[j])
                continue;
            const Edge &a = *e[i], &b = *e[j];
            const auto *shared
                = almost_equal(a.first, b.first) || almost_equal(a.first, b.second)     ? &a.first
                  : almost_equal(a.second, b.first) || almost_equal(a.second, b.second) ? &a.second
                                                                                        : nullptr;
            if (!shared)
                continue;
            const auto &farA = almost_equal(a.first, *shared) ? a.second : a.first;
            const auto &farB = almost_equal(b.first, *shared) ? b.second : b.first;
            // Both directions lead away from the shared corner, so the dot product is the cosine
            // of the angle there. With that corner at (0, 0) and far ends (10, 0) and (10, 3) it
            // is about 0.958, above the limit, and the edge of length 10.44 is marked, not the one
            // of 10.
            const QVector2D ua = QVector2D(farA.x - shared->x, farA.y - shared->y).normalized();
            const QVector2D ub = QVector2D(farB.x - shared->x, farB.y - shared->y).normalized();
            if (QVector2D::dotProduct(ua, ub) <= 0.939f)
                continue;
            // At equal lengths: e2 of the first pair, e3 of the other two.
            if (length[i] > length[j] || (length[i] == length[j] && p == 2))
                marked.push_back(a);
            else
                marked.push_back(b);
        }
    }
    std::vector<Edge> kept;
    for (const Edge &edge : triangulation.getEdges()) {
        const bool remove = std::any_of(marked.begin(), marked.end(),
                                        [&](const Edge &m) { return almost_equal(edge, m); });
        if (!remove)
            kept.push_back(edge);
    }
    return kept;
}

// A zig-zag climbs at least a millimetre a strut on a body leaning down; this bounds the
// walk for bodies that would not let it climb.
constexpr int maxStruts = 1000;

} // namespace

void TrelCreateSupportStrategy::generateSupportConnectionTreeData()
{
    using Delaunay = ConnectionDelaunay;
    std::vector<Delaunay::VertexType> points;
    for (const QSharedPointer<TrelSupportTreeData> &node : std::as_const(m_treeDataList)) {
        const auto below = node->nextNode.toStrongRef();
        const bool standing = node->type == TrelSupportTreeData::SUPPORT_BODY && below
                              && below->type == TrelSupportTreeData::SUPPORT_FOOT;
        if (standing && node->length < 6.0f)
            continue;
        if (standing)
            points.emplace_back(node->startPoint.x(), node->startPoint.y(), node.data());
        throwIfCanceled();
    }
    if (points.empty())
        return;
    Delaunay triangulation;
    triangulation.triangulate(points);
    // With a body radius of 0.5 and a point spacing of 5, edges from 1 to 15 pass the length test,
    // both limits included.
    const std::vector<Delaunay::EdgeType> edges = filterTriangles(
        triangulation, 2.0f * m_params.supportBodyRadius, 3.0f * m_params.supportPointSpace);
    for (const Delaunay::EdgeType &edge : edges) {
        TrelSupportTreeData *n1 = edge.first.data;
        TrelSupportTreeData *n2 = edge.second.data;
        if (!n1 || !n2)
            continue;
        // Horizontal distance only. Subtracting a downward direction moves up the body: with d =
        // 10, vertical bodies and both lower ends at z = 0, a lies at z = 1 and b at z = 11, so
        // the first strut rises as much as it runs.
        const float d = n1->startPoint.toVector2D().distanceToPoint(n2->startPoint.toVector2D());
        QVector3D a = n1->endPoint - n1->direction;
        QVector3D b = n2->endPoint - (1.0f + d) * n2->direction;
        generateSupportConnectionTreeData(a, b, n1, n2, d);
    }
    throwIfCanceled();
}

// Registers the strut with both bodies, which must not be null, but leaves adding it to
// m_treeDataList to the caller.
QSharedPointer<TrelSupportTreeData>
TrelCreateSupportStrategy::makeConnection(const QVector3D &a, const QVector3D &b,
                                          TrelSupportTreeData *first, TrelSupportTreeData *second,
                                          float radius, TrelSupportParam::SupportShape shape)
{
    auto connection = QSharedPointer<TrelSupportTreeData>::create();
    connection->type = TrelSupportTreeData::SUPPORT_CONNECTION;
    connection->startPoint = a;
    connection->endPoint = b;
    connection->direction = (b - a).normalized();
    connection->startRadius = connection->endRadius = radius;
    connection->length = (a - b).length();
    connection->shape = shape;
    connection->connectedBodies = {first, second};
    first->connections.append(connection);
    second->connections.append(connection);
    return connection;
}

void TrelCreateSupportStrategy::generateSupportConnectionTreeData(TrelSupportTreeData *first,
                                                                  TrelSupportTreeData *second)
{
    if (!first || !second)
        return;
    const float d = first->startPoint.toVector2D().distanceToPoint(second->startPoint.toVector2D());
    QVector3D a = first->endPoint - first->direction;
    QVector3D b = second->endPoint - (1.0f + d) * second->direction;
    generateSupportConnectionTreeData(a, b, first, second, d);
}

// At the start of each pass a lies on n1 and b on n2. Both are references, so the caller's points
// move along with the climb.
void TrelCreateSupportStrategy::generateSupportConnectionTreeData(QVector3D &a, QVector3D &b,
                                                                  TrelSupportTreeData *first,
                                                                  TrelSupportTreeData *second,
                                                                  float distance)
{
    if (!first || !second)
        return;
    const float r = m_params.supportBodyRadius;
    const TrelSupportParam::SupportShape shape = m_params.supportShape;
    TrelSupportTreeData *n1 = first;
    TrelSupportTreeData *n2 = second;
    // The zig-zag climbs only along bodies whose direction points down.
    if (!(n1->direction.z() < 0.0f) || !(n2->direction.z() < 0.0f))
        return;
    for (int strut = 0; strut < maxStruts; ++strut) {
        if (!(a.z() + 1.0f <= n1->startPoint.z() && b.z() + 1.0f <= n2->startPoint.z()))
            return;
        bool blocked = false;
        isConflict(a, b, 2.4f * n1->startRadius, blocked, TrelConflictVisitor::ORTHOGRAPHIC);
        QVector3D nextA, nextB;
        if (!blocked) {
            m_treeDataList.append(makeConnection(a, b, n1, n2, r, shape));
            // Continuing with d = 10, a.z = 1 and b.z = 11, the next strut runs from z = 16 on the
            // second body to z = 26 on the first. With both tops at z = 30 the one after would
            // start at 31, so the walk ends with two struts.
            nextA = b - 5.0f * n2->direction;
            nextB = a - (2.0f * distance + 5.0f) * n1->direction;
        } else {
            // A blocked strut is left out and the next try starts just above it: the same numbers
            // give z = 12 and z = 23.
            nextA = b - n2->direction;
            nextB = a - 2.0f * (distance + 1.0f) * n1->direction;
        }
        a = nextA;
        b = nextB;
        // The new a was measured along n2 and the new b along n1, so the bodies must change roles
        // too.
        std::swap(n1, n2);
    }
}
