/*
 * Computes the convex hull of a point cloud and returns its corner points. The cloud is first
 * sorted by dimension: a single point, a line or a plane is answered directly, and only a solid
 * cloud goes through the half-edge mesh. That mesh starts as a tetrahedron and grows by one
 * outside point at a time, replacing the faces the point sees with a fan of new ones. Faces,
 * half-edges and points refer to each other by index, so points must stay unchanged while a hull
 * is built, and freed faces and half-edges are reused through free lists.
 */
#include "TrelQuickHull.h"

#include "scenegraph/TrelScenegraphLog.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using Face = TrelMeshBuilder::Face;
constexpr std::uint32_t Disabled = TrelMeshBuilder::Disabled;

// The normal is not of unit length, so the result is the distance times twice the face's area: for
// the corners (0,0,0), (2,0,0), (0,2,0) the normal is (0,0,4) and a point at z = 0.5 gives 2. The
// sign holds everywhere, but sizes compare only within one face.
float signedDistance(const Face &face, const QVector3D &p)
{
    return QVector3D::dotProduct(face.normal, p) + face.offset;
}

} // namespace

// ---------------------------------------------------------------------------------
// TrelMeshBuilder

TrelMeshBuilder::TrelMeshBuilder(unsigned a, unsigned b, unsigned c, unsigned d)
{
    // vertex, opposite, face, next
    halfEdges = {
        {b, 6, 0, 1},  {c, 9, 0, 2},  {a, 3, 0, 0},  // a b c
        {c, 2, 1, 4},  {d, 11, 1, 5}, {a, 7, 1, 3},  // a c d
        {a, 0, 2, 7},  {d, 5, 2, 8},  {b, 10, 2, 6}, // b a d
        {b, 1, 3, 10}, {d, 8, 3, 11}, {c, 4, 3, 9},  // c b d
    };
    // Face i owns half-edges 3i to 3i + 2. A half-edge stores the vertex it ends at and starts
    // where its opposite ends: half-edge 0 ends at b and its opposite, 6, ends at a, so it runs
    // from a to b.
    faces.resize(4);
    for (unsigned i = 0; i < 4; ++i)
        faces[i].halfEdge = 3 * i;
}

// Takes a freed index before growing the list; the caller must fill in the half-edge and the
// plane. Growing may move the faces, so no Face reference may be held across this call.
unsigned TrelMeshBuilder::addFace()
{
    if (!disabledFaces.empty()) {
        const unsigned index = disabledFaces.back();
        disabledFaces.pop_back();
        // The outside list already left with disableFace, and farthestPoint is set by the first
        // point accepted above distance 0. The queued flag must stay, because the old index may
        // still wait in the face queue.
        faces[index].farthestDistance = 0.0f;
        return index;
    }
    faces.emplace_back();
    return unsigned(faces.size() - 1);
}

unsigned TrelMeshBuilder::addHalfEdge()
{
    if (!disabledHalfEdges.empty()) {
        const unsigned index = disabledHalfEdges.back();
        disabledHalfEdges.pop_back();
        return index;
    }
    halfEdges.emplace_back();
    return unsigned(halfEdges.size() - 1);
}

// Marks the face as dead, frees its index and passes its outside points to the caller, who must
// hand them to other faces or they drop out of the hull.
std::unique_ptr<std::vector<unsigned>> TrelMeshBuilder::disableFace(unsigned face)
{
    Face &f = faces[face];
    f.halfEdge = Disabled;
    disabledFaces.push_back(face);
    return std::move(f.outsidePoints);
}

void TrelMeshBuilder::disableHalfEdge(unsigned halfEdge)
{
    halfEdges[halfEdge].vertex = Disabled;
    disabledHalfEdges.push_back(halfEdge);
}

std::array<unsigned, 3> TrelMeshBuilder::getVertexIndicesOfFace(const Face &face) const
{
    // Each half-edge gives its end vertex, so the first face of the tetrahedron comes out as b, c,
    // a: turned by one place, but with the same winding.
    const HalfEdge &first = halfEdges[face.halfEdge];
    const HalfEdge &second = halfEdges[first.next];
    const HalfEdge &third = halfEdges[second.next];
    return {first.vertex, second.vertex, third.vertex};
}

// ---------------------------------------------------------------------------------
// TrelQuickHull

std::vector<QVector3D> TrelQuickHull::getConvexHull(const std::vector<QVector3D> &cloud, bool flag)
{
    Q_UNUSED(flag)
    return buildMesh(cloud, false);
}

// Indices of the extreme points in the order max x, min x, max y, min y, max z, min z. For x
// values 1, 4, -2 the first two entries are 1 and 2. On a tie the lowest index stays, and fewer
// than two points give all zeros.
std::array<std::uint32_t, 6> TrelQuickHull::getExtremeValues() const
{
    std::array<std::uint32_t, 6> result{};
    if (points.size() < 2)
        return result;
    float extremeValue[6];
    for (int axis = 0; axis < 3; ++axis)
        extremeValue[2 * axis] = extremeValue[2 * axis + 1] = points[0][axis];
    for (std::size_t i = 1; i < points.size(); ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            const float value = points[i][axis];
            // Both extremes start at point 0, so the minimum never exceeds the maximum and one
            // value cannot beat both; that is why else suffices.
            if (value > extremeValue[2 * axis]) {
                extremeValue[2 * axis] = value;
                result[2 * axis] = std::uint32_t(i);
            } else if (value < extremeValue[2 * axis + 1]) {
                extremeValue[2 * axis + 1] = value;
                result[2 * axis + 1] = std::uint32_t(i);
            }
        }
    }
    return result;
}

// The largest absolute coordinate of the cloud. It must lie at one of the six extremes, so no
// other point is looked at: x values from -7 to 3 contribute 7.
float TrelQuickHull::getScale(const std::array<std::uint32_t, 6> &extremeIndices) const
{
    float scale = 0.0f;
    if (points.empty())
        return scale;
    for (int i = 0; i < 6; ++i) {
        const std::uint32_t index = extremeIndices[i];
        if (index < points.size())
            scale = std::max(scale, std::fabs(points[index][i / 2]));
    }
    return scale;
}

// Returns the dimension of the cloud: -1 empty, 0 a point, 1 a line, 2 a plane, 3 a solid. Only
// the first dimension + 1 entries of chosen then mean anything. It reads extremes, which must have
// been computed for the current points.
int TrelQuickHull::chooseInitialPoints(std::array<unsigned, 4> &chosen) const
{
    chosen = {0, 0, 0, 0};
    if (points.empty())
        return -1;

    // The two extremes farthest apart along one axis.
    int bestAxis = -1;
    float bestExtent = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float extent
            = points[extremes[2 * axis]][axis] - points[extremes[2 * axis + 1]][axis];
        if (extent > bestExtent) {
            bestExtent = extent;
            bestAxis = axis;
        }
    }
    if (bestAxis < 0)
        return 0;
    chosen[0] = extremes[2 * bestAxis + 1];
    chosen[1] = extremes[2 * bestAxis];

    // The point farthest from the line through them.
    const QVector3D a = points[chosen[0]];
    const QVector3D ab = points[chosen[1]] - a;
    float best = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The squared length of the cross product is the squared distance from the line times the
        // squared length of ab; that factor is the same for every point, so the largest value
        // still marks the farthest point.
        const float d = QVector3D::crossProduct(points[i] - a, ab).lengthSquared();
        if (d > best) {
            best = d;
            chosen[2] = unsigned(i);
        }
    }
    // An exact test without tolerance: the slightest computed deviation from the line already
    // makes the cloud at least planar.
    if (best == 0.0f)
        return 1;

    // The point farthest from their plane.
    const QVector3D n = QVector3D::crossProduct(ab, points[chosen[2]] - a);
    best = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float d = std::fabs(QVector3D::dotProduct(n, points[i] - a));
        if (d > best) {
            best = d;
            chosen[3] = unsigned(i);
        }
    }
    if (best == 0.0f)
        return 2;

    // All four faces must face outwards: the fourth point below the plane of the first three.
    if (QVector3D::dotProduct(n, points[chosen[3]] - a) > 0.0f)
        std::swap(chosen[0], chosen[1]);
    return 3;
}

// Builds the four starting faces and gives each remaining point to the first face that sees it. A
// point that no face sees lies inside and is never looked at again.
TrelMeshBuilder TrelQuickHull::getInitialTetrahedron()
{
    std::array<unsigned, 4> chosen;
    if (chooseInitialPoints(chosen) < 3)
        return TrelMeshBuilder();

    TrelMeshBuilder mesh(chosen[0], chosen[1], chosen[2], chosen[3]);
    for (Face &face : mesh.faces) {
        const std::array<unsigned, 3> v = mesh.getVertexIndicesOfFace(face);
        const QVector3D va = points[v[0]];
        const QVector3D vb = points[v[1]];
        const QVector3D vc = points[v[2]];
        // The same winding rule as for the faces added later, so each normal points out of the
        // hull and a positive distance means outside.
        face.normal = QVector3D::crossProduct(va - vc, vb - vc);
        face.offset = -QVector3D::dotProduct(face.normal, va);
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The corners lie on their faces; rounding must not make them outside points.
        if (std::find(chosen.begin(), chosen.end(), unsigned(i)) != chosen.end())
            continue;
        for (Face &face : mesh.faces) {
            if (addPointToFace(face, unsigned(i)))
                break;
        }
    }
    return mesh;
}

bool TrelQuickHull::addPointToFace(TrelMeshBuilder::Face &face, unsigned pointIndex)
{
    const float d = signedDistance(face, points[pointIndex]);
    // Written as a negation so that a NaN distance is refused too. Points exactly on the plane
    // count as inside.
    if (!(d > 0.0f))
        return false;
    if (!face.outsidePoints)
        face.outsidePoints = std::make_unique<std::vector<unsigned>>();
    face.outsidePoints->push_back(pointIndex);
    if (d > face.farthestDistance) {
        face.farthestDistance = d;
        face.farthestPoint = pointIndex;
    }
    return true;
}

// Sorts the edges in place into a closed loop, each starting where the one before ends. Returns
// false when they form no single loop, and the order is then only partly changed.
bool TrelQuickHull::reorderHorizonEdges(std::vector<unsigned> &horizonEdges) const
{
    const std::size_t count = horizonEdges.size();
    if (count < 3)
        return false;
    const auto &halfEdges = builder.halfEdges;
    const auto startOf
        = [&halfEdges](unsigned edge) { return halfEdges[halfEdges[edge].opposite].vertex; };
    // The edges 1-2, 3-1, 2-3 show the step: the first ends at 2, so 2-3 is swapped into second
    // place, which leaves 3-1 last and closes the loop at 1.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const unsigned endVertex = halfEdges[horizonEdges[i]].vertex;
        std::size_t j = i + 1;
        while (j < count && startOf(horizonEdges[j]) != endVertex)
            ++j;
        if (j == count)
            return false;
        std::swap(horizonEdges[i + 1], horizonEdges[j]);
    }
    // The last edge must lead back to the first.
    return halfEdges[horizonEdges[count - 1]].vertex == startOf(horizonEdges[0]);
}

void TrelQuickHull::dropActivePoint(unsigned faceIndex, unsigned pointIndex)
{
    // A step that cannot close its horizon gives up this point, so the hull still
    // makes progress instead of retrying it for ever.
    Face &face = builder.faces[faceIndex];
    if (!face.outsidePoints)
        return;
    std::vector<unsigned> &list = *face.outsidePoints;
    // A point stands in the list of one face only, so erasing it here removes it from the whole
    // run. The farthest point must then be found anew from what is left.
    list.erase(std::remove(list.begin(), list.end(), pointIndex), list.end());
    face.farthestDistance = 0.0f;
    for (unsigned index : list) {
        const float d = signedDistance(face, points[index]);
        if (d > face.farthestDistance) {
            face.farthestDistance = d;
            face.farthestPoint = index;
        }
    }
    if (list.empty()) {
        face.outsidePoints.reset();
    } else if (!face.queued) {
        face.queued = 1;
        m_faceQueue.push_back(faceIndex);
    }
}

// Takes faces from a queue until none has outside points. Each step adds the farthest point of one
// face: it finds the faces that see the point, removes them, closes the hole with a fan around the
// point and shares out the points that lost their face.
void TrelQuickHull::createConvexHalfEdgeMesh()
{
    builder = getInitialTetrahedron();
    m_faceQueue.clear();
    for (unsigned i = 0; i < builder.faces.size(); ++i) {
        Face &face = builder.faces[i];
        if (face.outsidePoints && !face.outsidePoints->empty()) {
            face.queued = 1;
            m_faceQueue.push_back(i);
        }
    }

    struct StackEntry
    {
        unsigned face;
        unsigned enteredFrom;
    };
    std::vector<StackEntry> stack;
    std::vector<unsigned> visibleFaces;
    std::vector<unsigned> horizonEdges;
    std::uint64_t iteration = 0;

    while (!m_faceQueue.empty()) {
        ++iteration;
        const unsigned t = m_faceQueue.front();
        m_faceQueue.pop_front();
        {
            Face &face = builder.faces[t];
            face.queued = 0;
            // Disabled faces are not taken out of the queue, so an entry may name a dead face, or
            // one reused without outside points.
            if (face.halfEdge == Disabled || !face.outsidePoints || face.outsidePoints->empty())
                continue;
        }
        const unsigned active = builder.faces[t].farthestPoint;
        const QVector3D P = points[active];

        // Visible faces and the horizon, by a depth-first walk from t.
        visibleFaces.clear();
        horizonEdges.clear();
        stack.clear();
        // Disabled in place of an edge marks the face the walk starts from, which was entered
        // through none.
        stack.push_back({t, Disabled});
        bool broken = false;
        while (!stack.empty()) {
            const StackEntry entry = stack.back();
            stack.pop_back();
            Face &face = builder.faces[entry.face];
            // A visible face is expanded only once, but a hidden face may be reached over several
            // edges, and each of those belongs to the horizon, so only the visible case is
            // skipped.
            if (face.visitedIteration == iteration) {
                if (face.visible)
                    continue;
            } else {
                face.visitedIteration = iteration;
                if (signedDistance(face, P) > 0.0f) {
                    face.visible = 1;
                    face.horizonMask = 0;
                    visibleFaces.push_back(entry.face);
                    unsigned he = face.halfEdge;
                    for (int k = 0; k < 3; ++k) {
                        const TrelMeshBuilder::HalfEdge &edge = builder.halfEdges[he];
                        // Leaves out the edge by which the walk came in, as the face behind it has
                        // been handled already.
                        if (edge.opposite != entry.enteredFrom)
                            stack.push_back({builder.halfEdges[edge.opposite].face, he});
                        he = edge.next;
                    }
                    continue;
                }
                face.visible = 0;
            }
            if (entry.enteredFrom == Disabled) {
                broken = true; // the face itself does not see its farthest point
                break;
            }
            // The stored horizon edge is the half-edge on the visible side; its opposite lies on a
            // hidden face that stays.
            horizonEdges.push_back(entry.enteredFrom);
            Face &owner = builder.faces[builder.halfEdges[entry.enteredFrom].face];
            unsigned he = owner.halfEdge;
            // Notes which of the owner's three half-edges is on the horizon, counted from its
            // first one. The recycling loop below counts the same way and spares the marked ones.
            for (unsigned position = 0; position < 3; ++position) {
                if (he == entry.enteredFrom) {
                    owner.horizonMask |= 1u << position;
                    break;
                }
                he = builder.halfEdges[he].next;
            }
        }

        // Nothing has been unlinked up to here, so giving up the point leaves the faces and their
        // links as they were.
        if (broken || !reorderHorizonEdges(horizonEdges)) {
            dropActivePoint(t, active);
            continue;
        }

        // Recycle the inner half-edges of the visible faces and disable those faces.
        const std::size_t horizonCount = horizonEdges.size();
        newFaces.clear();
        newHalfEdges.clear();
        orphanPointLists.clear();
        for (unsigned visible : visibleFaces) {
            unsigned he = builder.faces[visible].halfEdge;
            const unsigned mask = builder.faces[visible].horizonMask;
            for (unsigned k = 0; k < 3; ++k) {
                const unsigned next = builder.halfEdges[he].next;
                if (!(mask & (1u << k))) {
                    // A fan over n horizon edges needs 2n new half-edges; only the surplus goes to
                    // the free list. With v visible faces, 3v - n inner ones are at hand, so there
                    // is a surplus only when v is larger than n.
                    if (newHalfEdges.size() < 2 * horizonCount)
                        newHalfEdges.push_back(he);
                    else
                        builder.disableHalfEdge(he);
                }
                he = next;
            }
            std::unique_ptr<std::vector<unsigned>> orphans = builder.disableFace(visible);
            if (orphans && !orphans->empty())
                orphanPointLists.push_back(std::move(orphans));
        }
        // Two visible faces sharing an edge leave a horizon of 4 edges and 2 inner half-edges, so
        // 6 of the 8 needed are fetched here. Doing so before the fan is linked keeps the
        // half-edge list from moving meanwhile.
        while (newHalfEdges.size() < 2 * horizonCount)
            newHalfEdges.push_back(builder.addHalfEdge());

        // One new face from each horizon edge to the active point.
        for (std::size_t i = 0; i < horizonCount; ++i) {
            // The horizon half-edge moves into the new face but keeps its end vertex and its
            // opposite, and so ties the fan to the remaining hull.
            const unsigned ab = horizonEdges[i];
            const unsigned a = builder.halfEdges[builder.halfEdges[ab].opposite].vertex;
            const unsigned b = builder.halfEdges[ab].vertex;
            const unsigned f = builder.addFace();
            newFaces.push_back(f);
            const unsigned ca = newHalfEdges[2 * i];
            const unsigned bc = newHalfEdges[2 * i + 1];
            auto &edges = builder.halfEdges;
            edges[ab].next = bc;
            edges[bc].next = ca;
            edges[ca].next = ab;
            edges[ab].face = edges[bc].face = edges[ca].face = f;
            edges[ca].vertex = a;
            edges[bc].vertex = active;
            // Neighbouring fan faces share an edge at the active point: ca pairs with bc of the
            // face before, bc with ca of the face after. With 3 horizon edges, entry 0 pairs with
            // 5, 1 with 2 and 3 with 4. This works only because the horizon was put in loop order.
            edges[ca].opposite = newHalfEdges[i > 0 ? 2 * i - 1 : 2 * horizonCount - 1];
            edges[bc].opposite = newHalfEdges[(2 * i + 2) % (2 * horizonCount)];
            Face &face = builder.faces[f];
            face.halfEdge = ab;
            face.normal = QVector3D::crossProduct(points[a] - P, points[b] - P);
            face.offset = -QVector3D::dotProduct(face.normal, P);
        }

        // Hand the orphaned points to the new faces; the rest are inside.
        for (const auto &list : orphanPointLists) {
            for (unsigned index : *list) {
                // The active point is a corner of every new face; rounding could otherwise make it
                // an outside point of one of them.
                if (index == active)
                    continue;
                for (unsigned f : newFaces) {
                    if (addPointToFace(builder.faces[f], index))
                        break;
                }
            }
        }
        orphanPointLists.clear();

        for (unsigned f : newFaces) {
            Face &face = builder.faces[f];
            // A reused face index may still be queued from its earlier life; that entry then
            // serves the new face, and a second one is not needed.
            if (face.outsidePoints && !face.outsidePoints->empty() && !face.queued) {
                face.queued = 1;
                m_faceQueue.push_back(f);
            }
        }
    }
}

std::vector<QVector3D> TrelQuickHull::planarHull(const std::array<unsigned, 4> &chosen) const
{
    // Monotone chain in a basis of the cloud's plane; collinear points are dropped.
    const QVector3D origin = points[chosen[0]];
    const QVector3D ab = points[chosen[1]] - origin;
    const QVector3D n = QVector3D::crossProduct(ab, points[chosen[2]] - origin);
    const QVector3D u = ab.normalized();
    // u, v and n form a right-handed basis, so the corners come out counter-clockwise when seen
    // from the side n points to.
    const QVector3D v = QVector3D::crossProduct(n, u).normalized();

    struct Planar
    {
        double x, y;
        unsigned index;
    };
    std::vector<Planar> planar;
    planar.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QVector3D d = points[i] - origin;
        planar.push_back({QVector3D::dotProduct(d, u), QVector3D::dotProduct(d, v), unsigned(i)});
    }
    // The chain needs the points from left to right, with equal x ordered by y.
    std::sort(planar.begin(), planar.end(), [](const Planar &l, const Planar &r) {
        return l.x < r.x || (l.x == r.x && l.y < r.y);
    });
    const auto cross = [](const Planar &o, const Planar &a, const Planar &b) {
        // Twice the signed area of the triangle o, a, b: positive for a left turn, zero when the
        // three are collinear.
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // The lower chain holds at most all points and the way back adds at most all but one, so twice
    // the count is enough.
    std::vector<Planar> hull(2 * planar.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < planar.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], planar[i]) <= 0.0)
            --k;
        hull[k++] = planar[i];
    }
    // The limit lower keeps the way back from removing corners of the finished lower chain. For
    // the unit square that chain is (0,0), (1,0), (1,1) with k = 3, so nothing is popped until k
    // reaches 4.
    for (std::size_t i = planar.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], planar[i - 1]) <= 0.0)
            --k;
        hull[k++] = planar[i - 1];
    }
    std::vector<QVector3D> result;
    for (std::size_t i = 0; i + 1 < k; ++i) // the last entry repeats the first
        result.push_back(points[hull[i].index]);
    return result;
}

// Clears the mesh of an earlier run, keeps its own copy of the cloud and picks the method by
// dimension. An empty cloud gives an empty result, and a cloud of equal points gives one point.
std::vector<QVector3D> TrelQuickHull::buildMesh(const std::vector<QVector3D> &cloud, bool flag)
{
    Q_UNUSED(flag)
    builder = TrelMeshBuilder();
    m_faceQueue.clear();
    if (cloud.empty()) {
        points.clear();
        extremes = {};
        return {};
    }
    points = cloud;
    // Must follow the copy and come before chooseInitialPoints, which looks up the extremes by
    // index in points.
    extremes = getExtremeValues();

    std::array<unsigned, 4> chosen;
    switch (chooseInitialPoints(chosen)) {
    case 0:
        return {points[0]};
    case 1:
        return {points[chosen[0]], points[chosen[1]]};
    case 2:
        return planarHull(chosen);
    default:
        break;
    }

    createConvexHalfEdgeMesh();
    qCDebug(lcTrelScenegraph) << "building success...";

    std::vector<QVector3D> result;
    // A corner is shared by several faces; this lets it into the result once.
    std::vector<bool> seen(points.size(), false);
    // Goes from the last face to the first, testing i before it is lowered, so the unsigned
    // counter ends cleanly at 0 and an empty list is passed over.
    for (std::size_t i = builder.faces.size(); i-- > 0;) {
        const Face &face = builder.faces[i];
        if (face.halfEdge == Disabled)
            continue;
        for (unsigned index : builder.getVertexIndicesOfFace(face)) {
            if (!seen[index]) {
                seen[index] = true;
                result.push_back(points[index]);
            }
        }
    }
    return result;
}
