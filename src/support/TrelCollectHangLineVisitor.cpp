/*
 * Finds the places where a model hangs lowest locally and adds points along the long down-facing
 * creases that start there. apply(TrelModelData&) starts a downhill walk from each face with
 * getDownVertex, which turns to ringTest once it has circled a vertex; addCreasePoints then goes
 * round each vertex found. The half-edges give the connections and m_worldPoints the heights, so
 * that list must follow the mesh's vertex numbering. A half-edge's vertex is the one it points to:
 * its next leaves that vertex, and the mirror of next comes back to it in the neighbouring face.
 */
#include "support/TrelCollectHangLineVisitor.h"

#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/HalfEdge.h"
#include "support/TrelSupportProbeVisitors.h"
#include "support/TrelSupportRunParams.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float unset = std::numeric_limits<float>::max();
// Distinct floats of 1 and more lie at least this far apart, so at such heights only equal values
// pass as flat.
constexpr float flatEpsilon = 1.1920929e-7f;

bool validEdge(const std::vector<HalfEdge> &edges, qint64 h)
{
    return h >= 0 && size_t(h) < edges.size();
}

} // namespace

TrelCollectHangLineVisitor::TrelCollectHangLineVisitor(QList<QVector3D> worldPoints, double angle)
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
    , m_angle(angle)
    , m_worldPoints(std::move(worldPoints))
    , m_spacing(TrelSupportRunParams::current().supportPointSpace)
{}

TrelCollectHangLineVisitor::~TrelCollectHangLineVisitor() = default;

void TrelCollectHangLineVisitor::apply(TrelModelInstance &instance)
{
    m_instance = &instance;
    traverseByMode(instance);
}

bool TrelCollectHangLineVisitor::pointOf(unsigned int vertex, QVector3D &p) const
{
    if (vertex >= unsigned(m_worldPoints.size()))
        return false;
    p = m_worldPoints[vertex];
    return true;
}

void TrelCollectHangLineVisitor::apply(TrelModelData &mesh)
{
    m_oddMirrored = m_instance && TrelSupportProbe::isOddMirrored(m_instance->getMirrorFlag());
    const std::vector<HalfEdge> *meshEdges = mesh.getHalfEdgeArray();
    const std::vector<FacetTri> *faces = mesh.getFaceArray();
    if (!meshEdges || !faces)
        return;
    // The marks of the copy serve the walks; the model's own stay as they are.
    std::vector<HalfEdge> edges = *meshEdges;

    QList<std::pair<unsigned int, unsigned int>> lowest;
    for (const FacetTri &face : *faces) {
        QSet<unsigned int> walkSet;
        float height = unset;
        std::pair<unsigned int, unsigned int> result;
        if (getDownVertex(edges, walkSet, face.firstHalfEdge, height, result))
            lowest.append(result);
    }

    // The negated test catches NaN as well; addCreasePoints divides by the spacing.
    if (!(m_spacing > 0.0f) || !std::isfinite(m_spacing))
        m_spacing = TrelSupportParam::defaultSupportPointSpace;
    for (const auto &[vertex, halfEdge] : lowest) {
        QVector3D p;
        if (!pointOf(vertex, p))
            continue;
        m_hangPoints.append(QSharedPointer<TouchPoint>::create(p, QVector3D(0.0f, 0.0f, -1.0f)));
        addCreasePoints(edges, halfEdge);
    }
}

bool TrelCollectHangLineVisitor::getDownVertex(std::vector<HalfEdge> &edges,
                                               QSet<unsigned int> &walkSet, unsigned int start,
                                               float &lowest,
                                               std::pair<unsigned int, unsigned int> &result)
{
    unsigned int h0 = start;
    // Each step enters through an unexplored half-edge and marks it; the bound holds even
    // for half-edges that do not pair up as they should.
    for (size_t step = 0; step <= edges.size(); ++step) {
        if (!validEdge(edges, h0))
            return false;
        const unsigned int h1 = edges[h0].next;
        if (!validEdge(edges, h1))
            return false;
        const unsigned int h2 = edges[h1].next;
        if (!validEdge(edges, h2))
            return false;
        QVector3D p0, p1, p2;
        if (!pointOf(edges[h0].vertex, p0) || !pointOf(edges[h1].vertex, p1)
            || !pointOf(edges[h2].vertex, p2))
            return false;
        const float z0 = p0.z(), z1 = p1.z(), z2 = p2.z();

        // lowest is unset only on the first step, so this skips a starting face that an earlier
        // walk has been through.
        if (edges[h0].visited && lowest == unset)
            return false;
        edges[h0].visited = edges[h1].visited = edges[h2].visited = true;
        if (std::fabs(z0 - z1) < flatEpsilon && std::fabs(z0 - z2) < flatEpsilon)
            return false;

        // k is the lowest corner, and of equally low ones the later: heights 5, 3, 3 give 2.
        int k;
        if (z1 <= z0)
            k = z1 < z2 ? 1 : 2;
        else
            k = z2 <= z0 ? 2 : 0;
        const float zk = k == 0 ? z0 : (k == 1 ? z1 : z2);
        const unsigned int hk = k == 0 ? h0 : (k == 1 ? h1 : h2);
        if (lowest == unset)
            lowest = zk;

        const unsigned int out = edges[hk].next;
        if (!validEdge(edges, out))
            return false;
        // Crossing this edge turns the walk about the lowest corner into the next face, where a
        // still lower corner may take over.
        const qint64 t = edges[out].mirror;
        if (!validEdge(edges, t))
            return false;
        // The set holds the half-edges of the faces met since the lowest height last fell. Meeting
        // one of them means the circle round the vertex is closed; another marked half-edge
        // belongs to ground already walked, and the search ends without a result.
        if (edges[size_t(t)].visited) {
            if (walkSet.contains(unsigned(t)))
                return ringTest(edges, hk, zk, lowest, result);
            return false;
        }
        if (zk < lowest) {
            walkSet = {h0, h1, h2};
            lowest = zk;
        } else {
            walkSet.insert(h0);
            walkSet.insert(h1);
            walkSet.insert(h2);
        }
        h0 = unsigned(t);
    }
    return false;
}

bool TrelCollectHangLineVisitor::ringTest(const std::vector<HalfEdge> &edges, unsigned int hk,
                                          float zk, float &lowest,
                                          std::pair<unsigned int, unsigned int> &result) const
{
    double sum = 0.0;
    qint64 c = hk;
    for (size_t step = 0; step <= edges.size(); ++step) {
        const unsigned int n1 = edges[size_t(c)].next;
        if (!validEdge(edges, n1) || !validEdge(edges, edges[n1].next))
            return false;
        QVector3D a, b, d;
        if (!pointOf(edges[size_t(c)].vertex, a) || !pointOf(edges[n1].vertex, b)
            || !pointOf(edges[edges[n1].next].vertex, d))
            return false;
        // A level face at the lowest height means a flat underside or ledge rather than a hanging
        // point.
        if (std::fabs(a.z() - lowest) < flatEpsilon && std::fabs(b.z() - lowest) < flatEpsilon
            && std::fabs(d.z() - lowest) < flatEpsilon)
            return false;
        // Adds minus the z part of the face's cross product, which is positive for a face pointing
        // down. Corners a (0, 0), b (0, 1), d (1, 0) give +1. A negative total means the ring
        // faces mostly up, as at the bottom of a bowl, and is rejected.
        sum += double((b.y() - a.y()) * (d.x() - a.x()) - (b.x() - a.x()) * (d.y() - a.y()));
        c = edges[n1].mirror;
        if (!validEdge(edges, c) || c == qint64(hk))
            break;
    }
    // An odd mirroring turns the winding over and with it the sign.
    if (m_oddMirrored)
        sum = -sum;
    if (sum < 0.0)
        return false;
    lowest = zk;
    result = {edges[hk].vertex, hk};
    return true;
}

void TrelCollectHangLineVisitor::addCreasePoints(const std::vector<HalfEdge> &edges, unsigned int e)
{
    QVector3D p;
    if (!validEdge(edges, e) || !pointOf(edges[e].vertex, p))
        return;
    const double pi = 3.1415926535;
    qint64 c = e;
    for (size_t step = 0; step <= edges.size(); ++step) {
        const unsigned int t = edges[size_t(c)].next;
        if (!validEdge(edges, t))
            return;
        QVector3D b;
        if (!pointOf(edges[t].vertex, b))
            return;
        const qint64 w = edges[t].mirror;
        const float length = (b - p).length();
        if (length > m_spacing) {
            if (!validEdge(edges, w))
                return;
            const QVector3D u = (b - p).normalized();
            QVector3D d, d2;
            if (!validEdge(edges, edges[t].next) || !validEdge(edges, edges[size_t(w)].next)
                || !pointOf(edges[edges[t].next].vertex, d)
                || !pointOf(edges[edges[size_t(w)].next].vertex, d2))
                return;
            // Both products are ordered to give the outward normals of the two faces that meet in
            // the edge.
            QVector3D n1 = QVector3D::crossProduct(u, d - p);
            QVector3D n2 = QVector3D::crossProduct(d2 - p, u);
            if (m_oddMirrored) {
                n1 = -n1;
                n2 = -n2;
            }
            n1 = n1.normalized();
            n2 = n2.normalized();
            const double angle
                = std::acos(std::clamp(double(QVector3D::dotProduct(n1, n2)), -1.0, 1.0));
            const double eps = double(flatEpsilon);
            const double beta = std::acos(std::clamp(double(u.z()), -1.0, 1.0));
            // The faces must together point down and meet at an angle more than 0.05 rad away from
            // both flat and fully folded, and the edge must lean more than 45 degrees from
            // straight up.
            if (double(n1.z()) + double(n2.z()) < -0.01 && angle + eps > 0.05
                && std::fabs(angle + eps - pi) > 0.05 && beta > 0.785398163375) {
                // The edge is divided by its horizontal run. A level edge of 10 mm at a spacing of
                // 3 mm gives n = 4 and points at 2.5, 5 and 7.5 mm; the ends get none here, and p
                // already has its own.
                const int n = int(std::ceil(std::sin(float(beta)) * length / m_spacing));
                for (int i = 1; i < n; ++i) {
                    const QVector3D q = p + (float(i) / float(n)) * (b - p);
                    m_hangPoints.append(QSharedPointer<TouchPoint>::create(q, n1 + n2));
                }
            }
        }
        c = w;
        if (!validEdge(edges, c) || c == qint64(e))
            return;
    }
}
