// The plan outline of a raft: bars between the feet, grown by twice the support radius and
// united into separate parts with their holes.

#include "support/TrelSupportBaseBuilder.h"

#include "meshlib/TrelDelaunay.h"
#include "scene/Kruskal.h"

#include <clipper.hpp>

#include <QVector2D>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

struct TrelSupportBaseBuilder::PolygonsPart
{
    ClipperLib::Paths paths;
};

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
using Point2 = trel::delaunay::Vector2<float>;
using Edge2 = trel::delaunay::Edge<Point2>;
using Triangle2 = trel::delaunay::Triangle<Point2>;

// Clipper works in hundredths of a millimetre.
constexpr float kClipperScale = 100.0f;
// Feet farther out than this (far beyond any tray) cannot be scaled into Clipper's range.
constexpr float kMaxCoordinate = 1.0e7f;

IntPoint floorPoint(float x, float y)
{
    return IntPoint(cInt(std::floor(x * kClipperScale)), cInt(std::floor(y * kClipperScale)));
}

IntPoint truncatedPoint(float x, float y)
{
    return IntPoint(cInt(x * kClipperScale), cInt(y * kClipperScale));
}

std::uint64_t bits(const Point2 &p)
{
    std::uint32_t x, y;
    std::memcpy(&x, &p.x, sizeof x);
    std::memcpy(&y, &p.y, sizeof y);
    // +0 and -0 are one point.
    if (p.x == 0.0f)
        x = 0;
    if (p.y == 0.0f)
        y = 0;
    return (std::uint64_t(x) << 32) | y;
}

struct EdgeKey
{
    std::uint64_t a;
    std::uint64_t b;
    bool operator==(const EdgeKey &o) const { return a == o.a && b == o.b; }
};

struct EdgeKeyHash
{
    std::size_t operator()(const EdgeKey &k) const
    {
        return std::hash<std::uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b);
    }
};

EdgeKey directed(const Edge2 &e)
{
    return {bits(e.first), bits(e.second)};
}

EdgeKey reversed(const Edge2 &e)
{
    return {bits(e.second), bits(e.first)};
}

EdgeKey undirected(const Edge2 &e)
{
    const std::uint64_t a = bits(e.first), b = bits(e.second);
    return a < b ? EdgeKey{a, b} : EdgeKey{b, a};
}

// Finds points near a query: a hash grid whose cells are at least as wide as the nearness
// asked for, so the 3 x 3 cells around the query hold every candidate.
class PointGrid
{
public:
    explicit PointGrid(double cell)
        : m_cell(cell)
    {}
    void insert(const Point2 &p) { m_cells[key(cellOf(p.x), cellOf(p.y))].push_back(p); }
    template<typename Near>
    bool anyNear(const Point2 &p, Near near) const
    {
        const std::int64_t cx = cellOf(p.x), cy = cellOf(p.y);
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dx = -1; dx <= 1; ++dx) {
                const auto it = m_cells.find(key(cx + dx, cy + dy));
                if (it == m_cells.end())
                    continue;
                for (const Point2 &q : it->second)
                    if (near(p, q))
                        return true;
            }
        return false;
    }

private:
    std::int64_t cellOf(float v) const { return std::int64_t(std::floor(double(v) / m_cell)); }
    static std::uint64_t key(std::int64_t x, std::int64_t y)
    {
        return (std::uint64_t(x) << 32) ^ (std::uint64_t(y) & 0xffffffffu);
    }
    double m_cell;
    std::unordered_map<std::uint64_t, std::vector<Point2>> m_cells;
};

// Cell width that covers almost_equal for coordinates up to maxAbs.
double almostEqualCell(float maxAbs)
{
    return std::max(4.0 * double(std::numeric_limits<float>::epsilon()) * double(maxAbs) * 1.01,
                    1e-30);
}

float maxAbsCoordinate(const std::vector<Triangle2> &triangles)
{
    float m = 0.0f;
    for (const Triangle2 &t : triangles)
        for (const Point2 *p : {&t.first, &t.second, &t.third})
            m = std::max({m, std::fabs(p->x), std::fabs(p->y)});
    return m;
}

// A. Under Triangular and Full: when every three consecutive feet lie on one line, the
// middle foot of each triple goes, so only the two outermost stay.
void dropCollinearMiddles(QList<QVector3D> &points)
{
    const qsizetype n = points.size();
    if (n < 3)
        return;
    std::vector<bool> marked(std::size_t(n), false);
    for (qsizetype i = 0; i + 2 < n; ++i) {
        const QVector3D &p = points[i];
        const QVector3D u = (p - points[i + 1]).normalized();
        const QVector3D w = (p - points[i + 2]).normalized();
        if ((u - w).length() < 0.05f) {
            const bool farther = (p - points[i + 1]).length() > (p - points[i + 2]).length();
            marked[std::size_t(farther ? i + 2 : i + 1)] = true;
        } else if ((u + w).length() < 0.05f) {
            marked[std::size_t(i)] = true;
        } else {
            return; // not all on one line: nothing is dropped
        }
    }
    for (qsizetype i = n - 1; i >= 0; --i)
        if (marked[std::size_t(i)])
            points.removeAt(i);
}

// E, style 3: the edges of a chosen subset of the triangles.
void latticeBars(const std::vector<Triangle2> &triangles, const std::vector<Edge2> &edges,
                 Paths &paths)
{
    const std::size_t edgeCount = edges.size();
    std::vector<float> length(edgeCount);
    float sum = 0.0f;
    for (std::size_t i = 0; i < edgeCount; ++i) {
        length[i] = edges[i].first.dist(edges[i].second);
        sum += length[i];
    }
    const float longest = sum / float(edgeCount) * 1.5f;

    std::vector<bool> marked(edgeCount, false);
    std::vector<bool> kept(triangles.size(), false);
    const std::size_t triangleCount = edgeCount / 3;
    if (edgeCount >= 3) {
        std::unordered_map<EdgeKey, int, EdgeKeyHash> uses;
        for (const Edge2 &e : edges)
            ++uses[undirected(e)];
        for (std::size_t t = 0; t < triangleCount; ++t) {
            int c = 0;
            bool allShort = true;
            for (std::size_t k = 3 * t; k < 3 * t + 3; ++k) {
                c += uses[undirected(edges[k])];
                allShort = allShort && length[k] < longest;
            }
            if (c <= 4 || allShort) {
                kept[t] = true;
                marked[3 * t] = marked[3 * t + 1] = marked[3 * t + 2] = true;
            }
        }
    }

    PointGrid keptCorners(almostEqualCell(maxAbsCoordinate(triangles)));
    const auto almost
        = [](const Point2 &a, const Point2 &b) { return trel::delaunay::almost_equal(a, b); };
    for (std::size_t t = 0; t < triangleCount; ++t)
        if (kept[t])
            for (const Point2 *p : {&triangles[t].first, &triangles[t].second, &triangles[t].third})
                keptCorners.insert(*p);
    for (std::size_t t = 0; t < triangleCount; ++t) {
        if (kept[t])
            continue;
        const Triangle2 &tri = triangles[t];
        const bool covered = keptCorners.anyNear(tri.first, almost)
                             && keptCorners.anyNear(tri.second, almost)
                             && keptCorners.anyNear(tri.third, almost);
        if (covered)
            continue;
        kept[t] = true;
        marked[3 * t] = marked[3 * t + 1] = marked[3 * t + 2] = true;
        for (const Point2 *p : {&tri.first, &tri.second, &tri.third})
            keptCorners.insert(*p);
    }

    std::unordered_set<EdgeKey, EdgeKeyHash> earlier;
    for (std::size_t i = 0; i < edgeCount; ++i) {
        if (!marked[i])
            continue;
        const bool twin = earlier.count(reversed(edges[i])) != 0;
        earlier.insert(directed(edges[i]));
        if (twin)
            continue;
        paths.push_back({floorPoint(edges[i].first.x, edges[i].first.y),
                         floorPoint(edges[i].second.x, edges[i].second.y)});
    }
}

// E, style 4: the boundary of the triangulated area as one closed polygon.
void fullBoundary(const std::vector<Triangle2> &triangles, Paths &paths)
{
    std::vector<Point2> vertices;
    std::unordered_map<std::uint64_t, int> numberOf;
    std::vector<int> index;
    index.reserve(triangles.size() * 3);
    for (const Triangle2 &t : triangles)
        for (const Point2 *p : {&t.first, &t.second, &t.third}) {
            const auto [it, fresh] = numberOf.emplace(bits(*p), int(vertices.size()));
            if (fresh)
                vertices.push_back(*p);
            index.push_back(it->second);
        }

    const int count = int(index.size());
    const auto next = [](int k) { return k % 3 == 2 ? k - 2 : k + 1; };
    const auto pairKey
        = [](int a, int b) { return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b); };
    std::unordered_map<std::uint64_t, int> halfEdgeOf;
    halfEdgeOf.reserve(std::size_t(count));
    for (int k = 0; k < count; ++k)
        halfEdgeOf.emplace(pairKey(index[std::size_t(k)], index[std::size_t(next(k))]), k);
    std::vector<int> twin(std::size_t(count), -1);
    int start = -1;
    for (int k = 0; k < count; ++k) {
        const auto it
            = halfEdgeOf.find(pairKey(index[std::size_t(next(k))], index[std::size_t(k)]));
        if (it != halfEdgeOf.end())
            twin[std::size_t(k)] = it->second;
        else if (start < 0)
            start = k;
    }
    if (start < 0)
        return;

    Path path;
    const auto add = [&](int vertex) {
        const Point2 &p = vertices[std::size_t(vertex)];
        path.push_back(truncatedPoint(p.x, p.y));
    };
    add(index[std::size_t(start)]);
    add(index[std::size_t(next(start))]);
    // A mesh that is not a clean disc (repeated or flipped triangles) could keep the walk
    // from ever coming back: every step is bounded by the number of half-edges.
    long long budget = 4LL * count + 8;
    int h = start;
    while (budget-- > 0) {
        int n = next(h);
        while (twin[std::size_t(n)] >= 0 && budget-- > 0)
            n = next(twin[std::size_t(n)]);
        if (n == start || budget <= 0)
            break;
        add(index[std::size_t(next(n))]);
        h = n;
    }
    paths.push_back(std::move(path));
}

// E, style 2: bars along a minimum spanning tree, without the long edges between groups.
// Returns false when no edge or no tree remains (the outline is then empty).
bool linearBars(const std::vector<Edge2> &edges, Paths &paths)
{
    // Of two opposite edges the later one goes.
    std::vector<const Edge2 *> kept;
    {
        std::unordered_set<EdgeKey, EdgeKeyHash> earlier;
        earlier.reserve(edges.size());
        for (const Edge2 &e : edges) {
            if (!earlier.count(reversed(e)))
                kept.push_back(&e);
            earlier.insert(directed(e));
        }
    }
    if (kept.empty())
        return false;

    std::vector<Point2> points;
    std::unordered_map<std::uint64_t, int> numberOf;
    const auto number = [&](const Point2 &p) {
        const auto [it, fresh] = numberOf.emplace(bits(p), int(points.size()));
        if (fresh)
            points.push_back(p);
        return it->second;
    };
    std::vector<Kruskal::Edge> graph;
    graph.reserve(kept.size());
    std::map<std::pair<int, int>, float> lengthOf;
    float sum = 0.0f;
    for (const Edge2 *e : kept) {
        const int u = number(e->first);
        const int v = number(e->second);
        const float length = e->first.dist(e->second);
        sum += length;
        graph.push_back({int(length * 10.0f), {u, v}});
        lengthOf.emplace(std::make_pair(u, v), length);
    }
    const int m = int(kept.size());
    std::sort(graph.begin(), graph.end());

    Kruskal kruskal;
    kruskal.setNumberOfVertex(int(points.size()));
    kruskal.setNumberOfEdge(m);
    kruskal.setGpaph(std::move(graph));
    std::vector<std::pair<int, int>> tree;
    kruskal.execute(tree);
    if (tree.empty())
        return false;

    using TreeEdge = std::pair<int, int>;
    std::vector<std::vector<TreeEdge>> adjacency(points.size());
    for (const TreeEdge &e : tree) {
        adjacency[std::size_t(e.first)].push_back(e);
        adjacency[std::size_t(e.second)].push_back(e);
    }
    const float average = sum / float(m);
    std::map<TreeEdge, float> longEdges;
    for (const TreeEdge &e : tree) {
        const float length = lengthOf[e];
        if (double(length) > double(average) * 1.5)
            longEdges.emplace(e, length);
    }
    // A long edge to a foot at the end of a chain stays.
    for (const TreeEdge &e : tree) {
        if (longEdges.count(e)
            && (adjacency[std::size_t(e.first)].size() == 1
                || adjacency[std::size_t(e.second)].size() == 1))
            longEdges.erase(e);
    }

    const auto removeFirst = [](std::vector<TreeEdge> &list, const TreeEdge &e) {
        const auto it = std::find(list.begin(), list.end(), e);
        if (it != list.end())
            list.erase(it);
    };
    const auto neighbourIsLong = [&](std::vector<TreeEdge> list, const TreeEdge &e, TreeEdge &f) {
        removeFirst(list, e);
        if (list.empty())
            return false;
        f = *std::max_element(list.begin(), list.end());
        return longEdges.count(f) != 0;
    };
    const auto bar = [&](const TreeEdge &e) {
        const Point2 &a = points[std::size_t(e.first)];
        const Point2 &b = points[std::size_t(e.second)];
        paths.push_back({floorPoint(a.x, a.y), floorPoint(b.x, b.y)});
    };
    for (const TreeEdge &e : tree) {
        const auto isLong = longEdges.find(e);
        if (isLong == longEdges.end()) {
            bar(e);
            continue;
        }
        const float length = isLong->second;
        TreeEdge fu, fv;
        const bool uLong = neighbourIsLong(adjacency[std::size_t(e.first)], e, fu);
        const bool vLong = neighbourIsLong(adjacency[std::size_t(e.second)], e, fv);
        bool drop = false;
        if (!uLong && !vLong) {
            drop = true;
        } else if ((uLong && length > longEdges[fu]) || (vLong && length > longEdges[fv])) {
            drop = true;
            longEdges.erase(e);
        }
        if (drop) {
            removeFirst(adjacency[std::size_t(e.first)], e);
            removeFirst(adjacency[std::size_t(e.second)], e);
        } else {
            bar(e);
        }
    }
    return true;
}

Path hexagon(const QVector3D &centre)
{
    const double pi = 3.1415926535;
    Path path;
    for (int k = 0; k < 6; ++k) {
        const double angle = k * pi / 3.0;
        path.push_back(floorPoint(float(centre.x() + 0.1 * std::cos(angle)),
                                  float(centre.y() + 0.1 * std::sin(angle))));
    }
    return path;
}

// G. One foot: a small hexagon; two feet: a bar 0.4 mm wide, or a hexagon when they
// coincide (the bar has no direction then).
void fewPoints(const QList<QVector3D> &points, Paths &paths)
{
    if (points.size() == 1) {
        paths.push_back(hexagon(points[0]));
    } else if (points.size() == 2) {
        const QVector2D p0(points[0].toVector2D()), p1(points[1].toVector2D());
        const QVector2D d = p1 - p0;
        const float length = d.length();
        if (!(length > 0.0f)) {
            paths.push_back(hexagon(points[0]));
            return;
        }
        const QVector2D n = QVector2D(-d.y(), d.x()) / length * 0.2f;
        Path bar;
        for (const QVector2D &q : {p0 + n, p1 + n, p1 - n, p0 - n})
            bar.push_back(floorPoint(q.x(), q.y()));
        paths.push_back(std::move(bar));
    }
}

// Every distinct end point of the bars, as a path of one point.
Paths barEnds(const Paths &bars)
{
    Paths ends;
    std::set<std::pair<cInt, cInt>> seen;
    for (const Path &bar : bars)
        for (const IntPoint &p : bar)
            if (seen.emplace(p.X, p.Y).second)
                ends.push_back({p});
    return ends;
}

QList<QVector3D> toContour(const Path &path)
{
    QList<QVector3D> contour;
    contour.reserve(qsizetype(path.size()));
    for (const IntPoint &p : path)
        contour.append(QVector3D(float(double(p.X) / 100.0), float(double(p.Y) / 100.0), 0.0f));
    return contour;
}

} // namespace

void TrelSupportBaseBuilder::splitIntoParts_processPolyTreeNode(
    const ClipperLib::PolyNode &node, std::vector<PolygonsPart> &parts) const
{
    for (const ClipperLib::PolyNode *outer : node.Childs) {
        PolygonsPart part;
        part.paths.push_back(outer->Contour);
        for (const ClipperLib::PolyNode *hole : outer->Childs) {
            part.paths.push_back(hole->Contour);
            splitIntoParts_processPolyTreeNode(*hole, parts);
        }
        parts.push_back(std::move(part));
    }
}

TrelSupportBaseBuilder::Outline
TrelSupportBaseBuilder::buildSubface(TrelSupportParam::BaseStyle style)
{
    Outline outline;
    const bool lattice = style == TrelSupportParam::BASE_TRIANGULAR;
    const bool full = style == TrelSupportParam::BASE_FULL;
    const bool linear = style == TrelSupportParam::BASE_LINEAR;
    if (!(lattice || full || linear) || !hasUsableSize())
        return outline;

    // Feet that are not finite (or far outside Clipper's range) take no part.
    m_points.erase(std::remove_if(m_points.begin(), m_points.end(),
                                  [](const QVector3D &p) {
                                      return !(std::fabs(p.x()) <= kMaxCoordinate)
                                             || !(std::fabs(p.y()) <= kMaxCoordinate)
                                             || !std::isfinite(p.z());
                                  }),
                   m_points.end());
    if (m_points.isEmpty())
        return outline;

    Paths paths;
    Paths bars;
    std::vector<QVector3D> isolated;
    bool few = false;
    if ((lattice || full) && m_points.size() >= 3) {
        dropCollinearMiddles(m_points);
        few = m_points.size() < 3;
    }

    if (!few) {
        std::vector<Point2> input;
        input.reserve(std::size_t(m_points.size()));
        for (const QVector3D &p : std::as_const(m_points))
            input.emplace_back(p.x(), p.y());
        trel::delaunay::Delaunay<float> delaunay;
        const std::vector<Triangle2> &triangles = delaunay.triangulate(input);
        const std::vector<Edge2> &edges = delaunay.getEdges();

        PointGrid corners(1.0e-3);
        for (const Triangle2 &t : triangles)
            for (const Point2 *p : {&t.first, &t.second, &t.third})
                corners.insert(*p);
        for (qsizetype i = 0; i < m_points.size(); ++i) {
            const bool near
                = corners.anyNear(input[std::size_t(i)], [](const Point2 &a, const Point2 &b) {
                      return a.dist(b) < 1.0e-5f;
                  });
            if (!near)
                isolated.push_back(m_points[i]);
        }

        if (edges.size() <= 1) {
            few = true;
        } else if (lattice) {
            latticeBars(triangles, edges, bars);
        } else if (full) {
            fullBoundary(triangles, paths);
        } else if (!linearBars(edges, bars)) {
            return outline;
        }
    }
    if (few)
        fewPoints(m_points, paths);
    for (const QVector3D &p : isolated)
        paths.push_back(hexagon(p));

    ClipperLib::ClipperOffset offsetter(2.0, 0.25);
    const ClipperLib::EndType ends = linear    ? ClipperLib::etOpenRound
                                     : lattice ? ClipperLib::etClosedLine
                                               : ClipperLib::etClosedPolygon;
    offsetter.AddPaths(paths, ClipperLib::jtRound, ends);
    // A bar grown with round ends (or as a closed line) is a rectangle with a disc at each
    // end. Growing the rectangles and one disc per foot instead gives the same plate, while
    // the caps of all the bars meeting at a foot, nearly on top of one another, made the
    // union many times slower.
    offsetter.AddPaths(bars, ClipperLib::jtRound, ClipperLib::etOpenButt);
    offsetter.AddPaths(barEnds(bars), ClipperLib::jtRound, ClipperLib::etOpenRound);
    // The offsetter unites what it grows.
    ClipperLib::PolyTree tree;
    offsetter.Execute(tree, 2.0 * double(m_radius * kClipperScale));

    std::vector<PolygonsPart> parts;
    splitIntoParts_processPolyTreeNode(tree, parts);
    for (const PolygonsPart &part : parts) {
        if (part.paths.empty())
            continue;
        // The union's tree already gives the outer contour (positive area) and its holes
        // (negative), none overlapping: subtracting the holes from the outer contour would
        // give these same contours again.
        const Paths &kept = part.paths;
        QList<QList<QVector3D>> contours;
        for (const Path &path : kept) {
            const float area = float(ClipperLib::Area(path));
            if (area > -100.0f && area < 0.0f)
                continue; // a hole under 0.01 mm² is filled
            contours.append(toContour(path));
            if (full)
                break;
        }
        if (!contours.isEmpty())
            outline.append(contours);
    }
    return outline;
}
