#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

// A small 2D Delaunay triangulator by the Bowyer-Watson method over float (or double). It
// uses no robust predicates: a tolerant point comparison and single-precision circumcircles
// are enough to connect support feet. The result keeps the insertion order of the plain
// method (survivors in list order, new triangles appended), so callers may rely on the
// order of triangles and edges; candidates are found through a grid of circumcircle boxes,
// which only saves tests and never changes a result.
//
// A point may carry a payload (for instance the support node it stands for); the corners of
// the super-triangle carry a value-initialised one.
namespace trel::delaunay {

template<typename T>
T halfNumber(T x)
{
    return T(0.5) * x;
}

template<typename T>
typename std::enable_if<!std::numeric_limits<T>::is_integer, bool>::type almost_equal(T x, T y)
{
    const T diff = std::fabs(x - y);
    return diff <= std::numeric_limits<T>::epsilon() * std::fabs(x + y) * T(2)
           || diff < std::numeric_limits<T>::min();
}

template<typename P>
struct PayloadHolder
{
    P data{};
};

template<>
struct PayloadHolder<void>
{
};

template<typename T, typename P = void>
struct Vector2 : PayloadHolder<P>
{
    using Coordinate = T;
    using Payload = P;

    Vector2() = default;
    Vector2(T vx, T vy)
        : x(vx)
        , y(vy)
    {}
    template<typename Q = P, typename = std::enable_if_t<!std::is_void<Q>::value>>
    Vector2(T vx, T vy, Q payload)
        : PayloadHolder<P>{payload}
        , x(vx)
        , y(vy)
    {}

    T dist2(const Vector2 &v) const
    {
        const T dx = x - v.x;
        const T dy = y - v.y;
        return dx * dx + dy * dy;
    }
    T dist(const Vector2 &v) const { return std::hypot(x - v.x, y - v.y); }
    T norm2() const { return x * x + y * y; }

    T x{};
    T y{};
};

template<typename T, typename P>
bool almost_equal(const Vector2<T, P> &a, const Vector2<T, P> &b)
{
    return almost_equal(a.x, b.x) && almost_equal(a.y, b.y);
}

template<typename V>
struct Edge
{
    using VertexType = V;

    Edge() = default;
    Edge(const V &a, const V &b)
        : first(a)
        , second(b)
    {}

    V first;
    V second;
    bool isBad = false;
};

template<typename V>
bool almost_equal(const Edge<V> &a, const Edge<V> &b)
{
    return (almost_equal(a.first, b.first) && almost_equal(a.second, b.second))
           || (almost_equal(a.first, b.second) && almost_equal(a.second, b.first));
}

template<typename V>
struct Triangle
{
    using VertexType = V;
    using EdgeType = Edge<V>;

    Triangle() = default;
    Triangle(const V &a, const V &b, const V &c)
        : first(a)
        , second(b)
        , third(c)
        , e1(a, b)
        , e2(b, c)
        , e3(c, a)
    {}

    // Corners only: a point almost equal to one of the three.
    bool containsVertex(const V &v) const
    {
        return almost_equal(first, v) || almost_equal(second, v) || almost_equal(third, v);
    }

    V first;
    V second;
    V third;
    EdgeType e1;
    EdgeType e2;
    EdgeType e3;
    bool isBad = false;
};

// One object serves one triangulate call: its lists are not cleared first.
template<typename T, typename P = void>
class Delaunay
{
public:
    using VertexType = Vector2<T, P>;
    using EdgeType = Edge<VertexType>;
    using TriangleType = Triangle<VertexType>;

    // @pre points is not empty (an empty list gives no triangles).
    const std::vector<TriangleType> &triangulate(const std::vector<VertexType> &points);

    const std::vector<TriangleType> &getTriangles() const { return triangles; }
    const std::vector<EdgeType> &getEdges() const { return edges; }
    const std::vector<VertexType> &getVertices() const { return vertices; }

private:
    struct Slot
    {
        TriangleType triangle;
        T cx{};
        T cy{};
        T radius2{};
        bool alive = true;
    };

    struct Grid
    {
        T minX{};
        T minY{};
        double cell = 1.0;
        int nx = 1;
        int ny = 1;
        std::vector<std::vector<std::uint32_t>> cells;
        static int clampCell(double c, int n)
        {
            return c > 0.0 ? int(std::min(c, double(n - 1))) : 0; // NaN goes to 0 as well
        }
        int cellX(double x) const { return clampCell(std::floor((x - double(minX)) / cell), nx); }
        int cellY(double y) const { return clampCell(std::floor((y - double(minY)) / cell), ny); }
    };

    void addTriangle(const VertexType &a, const VertexType &b, const VertexType &c);

    std::vector<TriangleType> triangles;
    std::vector<EdgeType> edges;
    std::vector<VertexType> vertices;

    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_wide;
    Grid m_grid;
};

template<typename T, typename P>
void Delaunay<T, P>::addTriangle(const VertexType &a, const VertexType &b, const VertexType &c)
{
    Slot slot;
    slot.triangle = TriangleType(a, b, c);
    // The circumcircle exactly as the plain method computes it for every test.
    const T ab = a.norm2();
    const T cd = b.norm2();
    const T ef = c.norm2();
    const T circumX = (ab * (c.y - b.y) + cd * (a.y - c.y) + ef * (b.y - a.y))
                      / (a.x * (c.y - b.y) + b.x * (a.y - c.y) + c.x * (b.y - a.y));
    const T circumY = (ab * (c.x - b.x) + cd * (a.x - c.x) + ef * (b.x - a.x))
                      / (a.y * (c.x - b.x) + b.y * (a.x - c.x) + c.y * (b.x - a.x));
    const VertexType centre(halfNumber(circumX), halfNumber(circumY));
    slot.cx = centre.x;
    slot.cy = centre.y;
    slot.radius2 = a.dist2(centre);

    const auto id = std::uint32_t(m_slots.size());
    m_slots.push_back(slot);

    // Register the circle's box (with a margin for rounding) in the grid; circles that are
    // not finite or cover much of it are tested for every point instead.
    const double r = std::sqrt(double(slot.radius2));
    const double margin = r * 1e-4 + m_grid.cell * 1e-3;
    if (!std::isfinite(double(slot.cx)) || !std::isfinite(double(slot.cy)) || !std::isfinite(r)) {
        m_wide.push_back(id);
        return;
    }
    const int x0 = m_grid.cellX(double(slot.cx) - r - margin);
    const int x1 = m_grid.cellX(double(slot.cx) + r + margin);
    const int y0 = m_grid.cellY(double(slot.cy) - r - margin);
    const int y1 = m_grid.cellY(double(slot.cy) + r + margin);
    if (std::int64_t(x1 - x0 + 1) * std::int64_t(y1 - y0 + 1) > 64) {
        m_wide.push_back(id);
        return;
    }
    for (int gy = y0; gy <= y1; ++gy)
        for (int gx = x0; gx <= x1; ++gx)
            m_grid.cells[std::size_t(gy) * std::size_t(m_grid.nx) + std::size_t(gx)].push_back(id);
}

template<typename T, typename P>
const std::vector<typename Delaunay<T, P>::TriangleType> &
Delaunay<T, P>::triangulate(const std::vector<VertexType> &points)
{
    vertices = points;
    if (vertices.empty())
        return triangles;

    T minX = vertices[0].x;
    T minY = vertices[0].y;
    T maxX = minX;
    T maxY = minY;
    for (const VertexType &pt : vertices) {
        minX = std::min(minX, pt.x);
        minY = std::min(minY, pt.y);
        maxX = std::max(maxX, pt.x);
        maxY = std::max(maxY, pt.y);
    }
    const T dx = maxX - minX;
    const T dy = maxY - minY;
    const T deltaMax = std::max(dx, dy);
    const T midx = halfNumber(minX + maxX);
    const T midy = halfNumber(minY + maxY);

    const VertexType p1(midx - 20 * deltaMax, midy - deltaMax);
    const VertexType p2(midx, midy + 20 * deltaMax);
    const VertexType p3(midx + 20 * deltaMax, midy - deltaMax);

    // About two points a cell.
    m_grid.minX = minX;
    m_grid.minY = minY;
    const double side = std::max(1.0, std::ceil(std::sqrt(double(vertices.size()) / 2.0)));
    m_grid.cell
        = deltaMax > T(0) && std::isfinite(double(deltaMax)) ? double(deltaMax) / side : 1.0;
    m_grid.nx = std::max(1, std::min(int(side) + 1, int(double(dx) / m_grid.cell) + 1));
    m_grid.ny = std::max(1, std::min(int(side) + 1, int(double(dy) / m_grid.cell) + 1));
    m_grid.cells.assign(std::size_t(m_grid.nx) * std::size_t(m_grid.ny), {});
    m_slots.clear();
    m_wide.clear();
    m_slots.reserve(vertices.size() * 2 + 8);

    addTriangle(p1, p2, p3);

    std::vector<std::uint32_t> bad;
    std::vector<EdgeType> polygon;
    for (const VertexType &pt : vertices) {
        bad.clear();
        const auto test = [&](std::vector<std::uint32_t> &ids) {
            std::size_t keep = 0;
            for (std::size_t k = 0; k < ids.size(); ++k) {
                const std::uint32_t id = ids[k];
                Slot &slot = m_slots[id];
                if (!slot.alive)
                    continue;
                ids[keep++] = id;
                const T ddx = pt.x - slot.cx;
                const T ddy = pt.y - slot.cy;
                if (ddx * ddx + ddy * ddy <= slot.radius2)
                    bad.push_back(id);
            }
            ids.resize(keep);
        };
        const double px = double(pt.x);
        const double py = double(pt.y);
        test(m_grid.cells[std::size_t(m_grid.cellY(py)) * std::size_t(m_grid.nx)
                          + std::size_t(m_grid.cellX(px))]);
        test(m_wide);
        // The plain method meets the bad triangles in list order, which is id order.
        std::sort(bad.begin(), bad.end());

        polygon.clear();
        for (const std::uint32_t id : bad) {
            Slot &slot = m_slots[id];
            slot.alive = false;
            polygon.push_back(slot.triangle.e1);
            polygon.push_back(slot.triangle.e2);
            polygon.push_back(slot.triangle.e3);
        }

        for (std::size_t i = 0; i < polygon.size(); ++i) {
            for (std::size_t j = i + 1; j < polygon.size(); ++j) {
                if (almost_equal(polygon[i], polygon[j])) {
                    polygon[i].isBad = true;
                    polygon[j].isBad = true;
                }
            }
        }

        for (const EdgeType &e : polygon) {
            if (!e.isBad)
                addTriangle(e.first, e.second, pt);
        }
    }

    triangles.reserve(m_slots.size());
    for (const Slot &slot : m_slots) {
        if (!slot.alive)
            continue;
        const TriangleType &t = slot.triangle;
        if (t.containsVertex(p1) || t.containsVertex(p2) || t.containsVertex(p3))
            continue;
        triangles.push_back(t);
    }
    edges.reserve(triangles.size() * 3);
    for (const TriangleType &t : triangles) {
        edges.push_back(t.e1);
        edges.push_back(t.e2);
        edges.push_back(t.e3);
    }

    m_slots.clear();
    m_slots.shrink_to_fit();
    m_wide.clear();
    m_grid.cells.clear();
    return triangles;
}

} // namespace trel::delaunay
