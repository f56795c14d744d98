/*
 * Computes the geometry behind the surface tools as free functions that keep no state between
 * calls. Most are pure calculations on vectors and boxes; growRegion is the exception, as it
 * writes visited flags into the caller's half-edges and appends to the caller's lists. brushCircle
 * builds on inPlaneDirection, and faceDownRotation on mirrorMatrix.
 */
#include "view/TrelSurfaceToolRules.h"

#include <QBrush>
#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace TrelSurfaceToolRules {

QMatrix4x4 mirrorMatrix(int mirrorFlags)
{
    QMatrix4x4 m;
    // Flags 5, for example, give the scale (-1, 1, -1).
    m.scale((mirrorFlags & 1) ? -1.0f : 1.0f, (mirrorFlags & 2) ? -1.0f : 1.0f,
            (mirrorFlags & 4) ? -1.0f : 1.0f);
    return m;
}

QQuaternion faceDownRotation(const QVector3D &normal, int mirrorFlags)
{
    const QMatrix4x4 back = mirrorMatrix(mirrorFlags).inverted();
    // The turn acts inside the mirror: under a z mirror the tray lies at +z there, and a
    // face turned to -z would end up facing away from it.
    return QQuaternion::rotationTo(back.mapVector(normal), back.mapVector(QVector3D(0, 0, -1)));
}

QVector3D inPlaneDirection(const QVector3D &n)
{
    // The z is chosen to make the dot product with n vanish: x + y - (x + y) = 0. For n = (0, 0,
    // 1) this gives (1, 1, 0).
    if (std::abs(n.z()) > 1e-6f)
        return QVector3D(1.0f, 1.0f, -(n.x() + n.y()) / n.z());
    // (1, 1, -(x + y) / z) divides by zero here: a horizontal direction across the normal.
    const QVector3D across(-n.y(), n.x(), 0.0f);
    return across.isNull() ? QVector3D(1, 0, 0) : across;
}

QList<QVector3D> brushCircle(const QVector3D &hit, const QVector3D &normal, float diameter)
{
    const QVector3D n = normal.normalized();
    const QVector3D centre = hit + 0.5f * n;
    const QVector3D w = inPlaneDirection(n);
    const float radius = diameter * 0.5f + 0.2f;
    // w is not of unit length, hence the division. With diameter 4 and n = (0, 0, 1) the radius is
    // 2.2 and the first point lies about (1.556, 1.556, 0) from the centre.
    const QVector3D first = centre + w * (radius / w.length());
    QList<QVector3D> circle;
    circle.reserve(361);
    circle.append(first);
    // Each point is turned from the first one by whole degrees, so rounding errors do not add up
    // around the circle.
    for (int i = 1; i < 360; ++i)
        circle.append(
            centre + QQuaternion::fromAxisAndAngle(normal, float(i)).rotatedVector(first - centre));
    circle.append(first);
    return circle;
}

namespace {

constexpr quint32 kUnset = 0xFFFFFFFFu;

bool within(const QVector3D &p, const QVector3D &centre, double radius)
{
    const double dx = double(p.x()) - centre.x(), dy = double(p.y()) - centre.y(),
                 dz = double(p.z()) - centre.z();
    // Strictly less: a vertex exactly at the radius counts as outside.
    return std::sqrt(dx * dx + dy * dy + dz * dz) < radius;
}

} // namespace

void growRegion(const QList<QVector3D> &vertices, std::vector<HalfEdge> &halfEdges,
                const QVector3D &centre, unsigned int seed, float radius, QList<int> &marked,
                QList<int> &border)
{
    const size_t count = halfEdges.size();
    if (seed >= count || halfEdges[seed].visited)
        return;
    // Relies on each triangle owning three consecutive half-edges: 7 belongs to the triangle
    // starting at 6, whose corners are 6, 7 and 8.
    const auto triangleOf = [](size_t h) { return int(h - h % 3); };
    const int first = triangleOf(seed);
    // The seed's triangle is marked without a radius test.
    marked << first << first + 1 << first + 2;

    // One frame per entered half-edge: which of its triangle's three edges comes next.
    struct Frame
    {
        size_t edge;
        int step;
    };
    std::vector<Frame> stack;
    halfEdges[seed].visited = true;
    stack.push_back({seed, 0});
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.step == 3) {
            stack.pop_back();
            continue;
        }
        // Follows next from the entered edge, step times: step 0 is the entered edge itself, 1 and
        // 2 the other two.
        size_t e = top.edge;
        for (int i = 0; i < top.step && e < count; ++i)
            e = halfEdges[e].next;
        // Advanced before any continue or push, so the frame resumes at its next edge when the
        // walk comes back to it.
        ++top.step;
        if (e >= count)
            continue;
        // The entered edge was flagged when its frame was pushed, so testing it here would skip
        // it; for the seed that would lose the neighbour across its own edge.
        if (e != top.edge) {
            if (halfEdges[e].visited)
                continue;
            halfEdges[e].visited = true;
        }
        const qint32 o = halfEdges[e].mirror;
        if (o < 0 || size_t(o) >= count || halfEdges[size_t(o)].vertex == kUnset
            || halfEdges[size_t(o)].vertex >= quint32(vertices.size())) {
            border << int(e);
            continue;
        }
        HalfEdge &opposite = halfEdges[size_t(o)];
        if (opposite.visited)
            continue;
        // The opposite half-edge stays unvisited here, so its triangle can still be entered across
        // another edge.
        if (!within(vertices[int(opposite.vertex)], centre, radius)) {
            border << int(e);
            continue;
        }
        // Flags are kept per half-edge, not per triangle: a triangle entered again across another
        // edge appends its corners again.
        const int t = triangleOf(size_t(o));
        marked << t << t + 1 << t + 2;
        opposite.visited = true;
        stack.push_back({size_t(o), 0}); // top may dangle now; it is not used again
    }
}

QImage lassoMask(const QList<QPoint> &points, const QSize &size)
{
    QImage mask(size, QImage::Format_RGB32);
    mask.fill(Qt::white);
    if (points.size() < 3)
        return mask;
    QPainter painter(&mask);
    // Without a pen only the filled interior turns black; an outline would widen the mask.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter.drawPolygon(QPolygon(points), Qt::WindingFill);
    return mask;
}

QVector3D planeNormal(const QVector3D &p0, const QVector3D &p1, const QVector3D &p2, bool down)
{
    // For (0,0,0), (1,0,0), (0,1,0) this is (0, 0, 1), and down turns it to (0, 0, -1).
    QVector3D n = QVector3D::crossProduct(p0 - p1, p0 - p2);
    const double squared = double(n.x()) * n.x() + double(n.y()) * n.y() + double(n.z()) * n.z();
    if (std::abs(squared) < 1e-12)
        return QVector3D(0, 0, 0);
    if (std::abs(squared - 1.0) >= 1e-12)
        n /= float(std::sqrt(squared));
    if (down && n.z() > 0)
        n = -n;
    return n;
}

int lowestPoint(const QList<QVector3D> &points)
{
    // Stays -1 for an empty list, so callers must check before indexing.
    int lowest = -1;
    for (int i = 0; i < points.size(); ++i)
        if (lowest < 0 || points.at(i).z() <= points.at(lowest).z())
            lowest = i;
    return lowest;
}

float clampHelperHeight(float z, const TrelBoundingBoxf &box)
{
    double h = z;
    // For a box from 0 to 20, a z of 25 becomes 19.9 and -3 becomes 0.1.
    if (h >= double(box.zMax()) - 0.1)
        h = double(box.zMax()) - 0.1;
    else if (h <= double(box.zMin()) + 0.1)
        h = double(box.zMin()) + 0.1;
    return float(h);
}

QVector3D helperPlaneScale(const TrelBoundingBoxf &box)
{
    // A 40 by 20 box gives (10.2, 5.2, 1).
    return QVector3D((box.xMax() - box.xMin()) * 0.25f + 0.2f,
                     (box.yMax() - box.yMin()) * 0.25f + 0.2f, 1.0f);
}

bool pointsInLowerHalf(float meanHeight, const TrelBoundingBoxf &box)
{
    return (box.zMax() - box.zMin()) * 0.5f > meanHeight;
}

} // namespace TrelSurfaceToolRules
