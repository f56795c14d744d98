#include "meshlib/TrelSoupRepair.h"
#include "meshlib/TrelEdgeTable.h"

#include "meshlib/cgal/TrelCgalTypes.h"
#include "meshlib/cgal/TrelSoupCheck.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scenegraph/TrelParallel.h"

#include <CGAL/Polygon_mesh_processing/border.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <map>
#include <new>
#include <numeric>
#include <type_traits>
#include <vector>

namespace PMP = CGAL::Polygon_mesh_processing;

namespace {

// Three words mixed into one for an open-addressed table's slot.
std::uint64_t hashOfThree(std::uint64_t a, std::uint64_t b, std::uint64_t c)
{
    std::uint64_t h = a * 0x9e3779b97f4a7c15ULL;
    h = (h ^ (h >> 29) ^ b) * 0xbf58476d1ce4e5b9ULL;
    h = (h ^ (h >> 32) ^ c) * 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
}

using TrelCgal::Mesh;
using TrelCgal::Point;
using Polygon = std::vector<std::size_t>;

struct Steps
{
    const TrelSoupRepairOptions &options;

    void report(float fraction) const
    {
        if (options.progress)
            options.progress(fraction);
    }
    bool cancelled() const { return options.cancel && options.cancel->load(); }
};

int cycleLength(const Mesh &mesh, Mesh::Halfedge_index start)
{
    int n = 0;
    Mesh::Halfedge_index h = start;
    do {
        ++n;
        h = mesh.next(h);
    } while (h != start && n <= int(mesh.number_of_halfedges()));
    return n;
}

// Reads the soup; false (nothing read) when an index is out of range, the index count is
// not a multiple of three or a coordinate is not a number.
bool readSoup(const TrelModelData &mesh, std::vector<Point> &points,
              std::vector<TrelTriangle> &polygons, const Steps &steps)
{
    const QList<QVector3D> *vertices = mesh.getVertexArray();
    const QList<unsigned int> *indices = mesh.getIndexArray();
    const qsizetype n = vertices ? vertices->size() : 0;
    const qsizetype k = indices ? indices->size() : 0;
    if (k % 3 != 0)
        return false;

    points.reserve(std::size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QVector3D &p = vertices->at(i);
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z()))
            return false;
        points.emplace_back(double(p.x()), double(p.y()), double(p.z()));
        if ((i + 1) % 1000 == 0)
            steps.report(0.1f * float(i + 1) / float(n));
    }
    const qsizetype triangles = k / 3;
    polygons.reserve(std::size_t(triangles));
    for (qsizetype t = 0; t < triangles; ++t) {
        const unsigned a = indices->at(3 * t), b = indices->at(3 * t + 1),
                       c = indices->at(3 * t + 2);
        if (qsizetype(a) >= n || qsizetype(b) >= n || qsizetype(c) >= n)
            return false;
        polygons.push_back({a, b, c});
        if ((t + 1) % 1000 == 0)
            steps.report(0.1f + 0.3f * float(t + 1) / float(triangles));
    }
    return true;
}

// The corners of polygons, as small numbers where the soup allows them.
bool polygonHasRepeatedCorner(const Polygon &polygon)
{
    const std::size_t n = polygon.size();
    if (n == 3)
        return polygon[0] == polygon[1] || polygon[1] == polygon[2] || polygon[0] == polygon[2];
    Polygon sorted = polygon;
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

} // namespace

namespace {

// A vertex whose polygons make more than one fan, and how many.
struct Pinch
{
    std::uint32_t vertex;
    std::uint32_t fans;
};

// The polygon-mesh test on a soup of n points (every index below n), with in *reversed
// whether two polygons are one triangle in both orientations: such a pair passes the test
// (each of its corners is one closed fan) but CGAL's soup repair removes one of the two.
// Given pinches, a vertex of several fans does not fail the test but is listed there, in
// rising order.
template<typename Range>
bool fansAreDiscs(const Range &polygons, std::size_t n, std::size_t corners, bool *reversed,
                  std::vector<Pinch> *pinches = nullptr, bool *bordered = nullptr)
{
    // Every corner as the edge it leaves, filed by its vertex: where the edge goes and
    // where the polygon came from.
    struct Leaving
    {
        std::uint32_t to;
        std::uint32_t from;
    };
    std::vector<std::uint32_t> start(n + 1, 0);
    for (const auto &polygon : polygons)
        for (std::size_t v : polygon)
            ++start[v + 1];
    for (std::size_t v = 0; v < n; ++v)
        start[v + 1] += start[v];
    std::vector<Leaving> leaving(corners);
    {
        std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
        for (const auto &polygon : polygons) {
            const std::size_t k = polygon.size();
            for (std::size_t j = 0; j < k; ++j)
                leaving[fill[polygon[j]]++] = Leaving{std::uint32_t(polygon[(j + 1) % k]),
                                                      std::uint32_t(polygon[(j + k - 1) % k])};
        }
    }

    // Each vertex's corners are its own: the vertices are taken in blocks side by side.
    std::atomic<bool> failed{false}, twin{false}, border{false};
    constexpr std::size_t blockSize = 1 << 15;
    const std::size_t blocks = (n + blockSize - 1) / blockSize;
    std::vector<std::vector<Pinch>> pinchedIn(pinches ? blocks : 0);
    const auto checkBlock = [&](std::size_t first, std::size_t last) {
        std::vector<std::uint32_t> parent;
        for (std::size_t v = first; v < last; ++v) {
            Leaving *begin = leaving.data() + start[v];
            Leaving *end = leaving.data() + start[v + 1];
            const std::size_t k = std::size_t(end - begin);
            if (k == 0)
                continue; // an isolated point
            std::sort(begin, end, [](const Leaving &a, const Leaving &b) { return a.to < b.to; });
            for (const Leaving *at = begin + 1; at < end; ++at)
                if (at->to == (at - 1)->to) {
                    failed = true; // a directed edge used twice
                    return;
                }
            // The polygons at v joined across the edges they share: the polygon leaving v
            // towards w meets the one arriving from w.
            parent.resize(k);
            std::iota(parent.begin(), parent.end(), 0u);
            const auto root = [&parent](std::uint32_t x) {
                while (parent[x] != x)
                    x = parent[x] = parent[parent[x]];
                return x;
            };
            std::size_t fans = k;
            for (std::size_t j = 0; j < k; ++j) {
                const std::uint32_t w = begin[j].from;
                const Leaving *other = std::lower_bound(
                    begin, end, w, [](const Leaving &a, std::uint32_t x) { return a.to < x; });
                if (other == end || other->to != w) {
                    // The edge from w to v has no edge back: it borders a hole.
                    border.store(true, std::memory_order_relaxed);
                    continue;
                }
                if (other->from == begin[j].to)
                    twin = true;
                const std::uint32_t a = root(std::uint32_t(j)),
                                    b = root(std::uint32_t(other - begin));
                if (a != b) {
                    parent[a] = b;
                    --fans;
                }
            }
            if (fans != 1 && pinches) {
                pinchedIn[first / blockSize].push_back(
                    Pinch{std::uint32_t(v), std::uint32_t(fans)});
            } else if (fans != 1) {
                failed = true; // the vertex would have to be split
                return;
            }
            if (failed.load(std::memory_order_relaxed))
                return;
        }
    };
    if (blocks <= 1)
        checkBlock(0, n);
    else
        TrelParallel::forEach(int(blocks), [&](int b) {
            if (!failed)
                checkBlock(std::size_t(b) * blockSize, std::min(n, std::size_t(b + 1) * blockSize));
        });
    if (reversed)
        *reversed = twin;
    if (bordered)
        *bordered = border;
    if (pinches)
        for (const std::vector<Pinch> &list : pinchedIn)
            pinches->insert(pinches->end(), list.begin(), list.end());
    return !failed;
}

template<typename Range>
bool soupIsPolygonMesh(const Range &polygons)
{
    if (polygons.empty())
        return true;
    std::size_t maxId = 0;
    std::size_t corners = 0;
    for (const auto &polygon : polygons) {
        if (polygon.size() < 3)
            return false;
        if constexpr (std::is_same_v<std::decay_t<decltype(polygon)>, Polygon>) {
            if (polygonHasRepeatedCorner(polygon))
                return false;
        } else if (polygon[0] == polygon[1] || polygon[1] == polygon[2]
                   || polygon[0] == polygon[2]) {
            return false;
        }
        corners += polygon.size();
        maxId = std::max(maxId, *std::max_element(polygon.begin(), polygon.end()));
    }
    constexpr std::size_t narrow = std::numeric_limits<std::uint32_t>::max();
    if (maxId >= narrow || corners >= narrow)
        return PMP::is_polygon_soup_a_polygon_mesh(polygons);
    return fansAreDiscs(polygons, maxId + 1, corners, nullptr);
}

// No two points equal as CGAL's merge of duplicate points compares them (coordinate by
// coordinate, so -0 equals 0), found through a hash table of point numbers.
bool pointsAreDistinct(const std::vector<Point> &points)
{
    const std::size_t n = points.size();
    constexpr std::uint32_t empty = std::numeric_limits<std::uint32_t>::max();
    std::size_t capacity = 16;
    while (capacity < 2 * n)
        capacity <<= 1;
    std::vector<std::uint32_t> table(capacity, empty);
    const auto bits = [](double x) {
        std::uint64_t b;
        x += 0.0; // -0 hashes as 0
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const Point &p = points[i];
        const std::uint64_t h = hashOfThree(bits(p.x()), bits(p.y()), bits(p.z()));
        for (std::size_t s = std::size_t(h) & (capacity - 1);; s = (s + 1) & (capacity - 1)) {
            const std::uint32_t at = table[s];
            if (at == empty) {
                table[s] = std::uint32_t(i);
                break;
            }
            const Point &q = points[at];
            if (q.x() == p.x() && q.y() == p.y() && q.z() == p.z())
                return false;
        }
    }
    return true;
}

} // namespace

bool trelSoupIsPolygonMesh(const std::vector<Polygon> &polygons)
{
    return soupIsPolygonMesh(polygons);
}

bool trelSoupIsPolygonMesh(const std::vector<TrelTriangle> &triangles)
{
    return soupIsPolygonMesh(triangles);
}

bool trelTriangleSoupIsClean(const std::vector<Point> &points,
                             const std::vector<TrelTriangle> &triangles, bool *closed)
{
    constexpr std::size_t narrow = std::numeric_limits<std::uint32_t>::max() / 4;
    const std::size_t n = points.size();
    if (n >= narrow || triangles.size() >= narrow)
        return false;
    std::vector<bool> used(n, false);
    for (const TrelTriangle &t : triangles) {
        if (t[0] >= n || t[1] >= n || t[2] >= n || t[0] == t[1] || t[1] == t[2] || t[0] == t[2])
            return false;
        used[t[0]] = used[t[1]] = used[t[2]] = true;
    }
    if (std::find(used.begin(), used.end(), false) != used.end())
        return false;
    if (!pointsAreDistinct(points))
        return false;
    bool reversed = false;
    bool bordered = false;
    if (!fansAreDiscs(triangles, n, 3 * triangles.size(), &reversed, nullptr, &bordered)
        || reversed)
        return false;
    if (closed)
        *closed = !bordered;
    return true;
}

namespace {

// Splits the pinched vertices of a soup turned alike (every other vertex one fan) as CGAL's
// orientation does, by that orientation run on the triangles near them alone: their
// vertices numbered in the same order, so that the points it adds come in the same order,
// at the end of the soup's. The triangles at a pinched vertex come with those at their other
// corners, and a ring more while the cut-off rim of the patch is itself split (a vertex
// whose triangles in the patch touch only at it). False, with the soup unchanged, when it
// never did just split the pinched vertices into their fans.
bool splitPinches(std::vector<Point> &points, std::vector<TrelTriangle> &triangles,
                  const std::vector<Pinch> &pinches)
{
    const std::size_t n = points.size();
    std::vector<std::uint32_t> fansOf(n, 0);
    std::size_t added = 0;
    for (const Pinch &p : pinches) {
        fansOf[p.vertex] = p.fans;
        added += p.fans - 1;
    }
    std::vector<char> near(n, 0);
    for (const Pinch &p : pinches)
        near[p.vertex] = 1;
    constexpr std::uint32_t unused = std::numeric_limits<std::uint32_t>::max();
    for (int ring = 0; ring < 4; ++ring) {
        std::vector<std::uint32_t> around; // triangle numbers, rising
        for (std::size_t t = 0; t < triangles.size(); ++t) {
            const TrelTriangle &tri = triangles[t];
            if (near[tri[0]] || near[tri[1]] || near[tri[2]])
                around.push_back(std::uint32_t(t));
        }
        for (const std::uint32_t t : around)
            for (const std::size_t v : triangles[t])
                near[v] = 1;
        if (ring == 0)
            continue; // the full fans of the pinched vertices' neighbours first
        std::vector<std::uint32_t> local(n, unused);
        for (const std::uint32_t t : around)
            for (const std::size_t v : triangles[t])
                local[v] = 0;
        std::vector<std::size_t> global;
        std::vector<Point> localPoints;
        for (std::size_t v = 0; v < n; ++v)
            if (local[v] != unused) {
                local[v] = std::uint32_t(global.size());
                global.push_back(v);
                localPoints.push_back(points[v]);
            }
        std::vector<TrelTriangle> localTriangles;
        localTriangles.reserve(around.size());
        for (const std::uint32_t t : around) {
            const TrelTriangle &tri = triangles[t];
            localTriangles.push_back({local[tri[0]], local[tri[1]], local[tri[2]]});
        }
        const std::vector<TrelTriangle> before = localTriangles;
        PMP::orient_polygon_soup(localPoints, localTriangles);
        // Only corners at pinched vertices may have moved, each to a new point at its place.
        const std::size_t first = global.size();
        if (localTriangles.size() != before.size())
            return false;
        bool split = localPoints.size() == first + added;
        for (std::size_t k = 0; k < before.size() && split; ++k)
            for (int c = 0; c < 3; ++c) {
                const std::size_t was = before[k][c], now = localTriangles[k][c];
                if (now != was
                    && (now < first || !fansOf[global[was]]
                        || localPoints[now] != localPoints[was]))
                    split = false;
            }
        if (!split)
            continue;
        points.insert(points.end(), localPoints.begin() + std::ptrdiff_t(first), localPoints.end());
        for (std::size_t k = 0; k < around.size(); ++k)
            for (int c = 0; c < 3; ++c) {
                const std::size_t now = localTriangles[k][c];
                triangles[around[k]][c] = now < first ? global[now] : n + (now - first);
            }
        return true;
    }
    return false;
}

// After splitPinches: the polygon-mesh test where the split changed anything. A vertex
// keeps its fan when a neighbour is split (two triangles on an edge to it are in one fan of
// the neighbour, so they keep the edge), and renumbering uses no directed edge twice, so
// only the pinched vertices and their new points (from `first` to `count`) are tested, on
// the triangles at them; the other corners of those triangles may show parts of fans there.
bool splitFansAreDiscs(const std::vector<TrelTriangle> &triangles, std::size_t first,
                       std::size_t count, const std::vector<Pinch> &pinches)
{
    std::vector<char> split(count, 0);
    for (const Pinch &p : pinches)
        split[p.vertex] = 1;
    std::fill(split.begin() + std::ptrdiff_t(first), split.end(), 1);
    std::vector<TrelTriangle> around;
    for (const TrelTriangle &t : triangles)
        if (split[t[0]] || split[t[1]] || split[t[2]])
            around.push_back(t);
    std::vector<Pinch> fans;
    if (!fansAreDiscs(around, count, 3 * around.size(), nullptr, &fans))
        return false;
    return std::none_of(fans.begin(), fans.end(),
                        [&split](const Pinch &p) { return split[p.vertex] != 0; });
}

// A soup's triangles as the edge table reads them; none is cut.
struct SoupSides
{
    const std::vector<TrelTriangle> &triangles;
    std::size_t points;
    std::array<std::uint32_t, 3> triangle(std::size_t t) const
    {
        const TrelTriangle &c = triangles[t];
        return {std::uint32_t(c[0]), std::uint32_t(c[1]), std::uint32_t(c[2])};
    }
    std::size_t triangleCount() const { return triangles.size(); }
    bool isDead(std::size_t) const { return false; }
    std::size_t vertexCount() const { return points; }
};
using SoupEdges = TrelEdgeTable<SoupSides>;

// Orients a triangle soup in place the way CGAL's orientation of polygon soups does when
// every edge joins at most two triangles and the result is a polygon mesh: each part
// joined across shared edges keeps the turn of its first triangle, and a triangle turned
// against a neighbour is reversed. False, with the soup as it was, where that does not
// settle it (an edge of three or more triangles, a part that cannot be turned alike, a
// vertex left pinched): CGAL's own orientation, which splits such vertices, takes those.
// *polygonMesh tells whether the soup it leaves is known to pass the polygon-mesh test;
// *rim is rimVertices() of the soup it leaves.
bool orientSimpleSoup(std::vector<Point> &points, std::vector<TrelTriangle> &triangles,
                      bool *polygonMesh, std::vector<char> *rim)
{
    const std::size_t pointCount = points.size();
    const std::size_t n = triangles.size();
    if (n >= std::numeric_limits<std::uint32_t>::max() / 4
        || pointCount >= std::numeric_limits<std::uint32_t>::max())
        return false;
    // The side across each side (or none): slot 3 t + k is side k of triangle t, from corner
    // k to corner k + 1. An edge of three or more sides cannot be oriented here.
    constexpr std::uint32_t none = SoupEdges::none;
    const SoupSides soup{triangles, pointCount};
    std::vector<std::uint32_t> across;
    {
        SoupEdges table(soup);
        table.build();
        if (!table.crowdedEdges().empty())
            return false;
        across = std::move(table.across);
    }
    const auto from = [&](std::uint32_t slot) { return triangles[slot / 3][slot % 3]; };
    // The corners at the ends of a side with none across, which borders a hole.
    std::vector<char> border;
    for (std::size_t slot = 0; slot < 3 * n; ++slot)
        if (across[slot] == none) {
            if (border.empty())
                border.assign(3 * n, 0);
            border[slot] = 1;
            border[slot - slot % 3 + (slot % 3 + 1) % 3] = 1;
        }
    // Each part from its first triangle: a neighbour whose shared side runs the same way
    // as this one's is turned the other way.
    std::vector<char> turn(n, -1);
    std::vector<std::uint32_t> queue;
    for (std::size_t seed = 0; seed < n; ++seed) {
        if (turn[seed] >= 0)
            continue;
        turn[seed] = 0;
        queue.assign(1, std::uint32_t(seed));
        while (!queue.empty()) {
            const std::uint32_t t = queue.back();
            queue.pop_back();
            for (std::uint32_t k = 0; k < 3; ++k) {
                const std::uint32_t other = across[3 * t + k];
                if (other == none)
                    continue;
                const bool sameWay = from(3 * t + k) == from(other);
                const char want = char(turn[t] ^ (sameWay ? 1 : 0));
                const std::uint32_t u = other / 3;
                if (turn[u] < 0) {
                    turn[u] = want;
                    queue.push_back(u);
                } else if (turn[u] != want) {
                    return false;
                }
            }
        }
    }
    const auto reverseTurned = [&] {
        for (std::size_t t = 0; t < n; ++t)
            if (turn[t] == 1)
                std::reverse(triangles[t].begin(), triangles[t].end());
    };
    reverseTurned();
    std::vector<Pinch> pinches;
    if (!fansAreDiscs(triangles, pointCount, 3 * n, nullptr, &pinches)) {
        reverseTurned();
        return false;
    }
    // Without a pinch the fan test above is the polygon-mesh test.
    *polygonMesh = pinches.empty();
    if (pinches.empty() || splitPinches(points, triangles, pinches)) {
        if (!pinches.empty())
            *polygonMesh = splitFansAreDiscs(triangles, pointCount, points.size(), pinches);
        // The same corners, in a triangle turned at the mirrored place, and with the
        // vertex of the fan it now has where a pinch was split.
        rim->clear();
        if (!border.empty()) {
            rim->assign(points.size(), 0);
            for (std::size_t slot = 0; slot < 3 * n; ++slot)
                if (border[slot]) {
                    const std::size_t t = slot / 3, k = slot % 3;
                    (*rim)[triangles[t][turn[t] == 1 ? 2 - k : k]] = 1;
                }
        }
        return true;
    }
    reverseTurned();
    return false;
}

// A hole whose rim passes one point twice: two holes that meet at a corner, whose shared
// corner the orientation split into one vertex per fan. Filled as one hole, its patch
// would run across the surface from one of them to the other; split at that point, each
// stretch between two visits is a hole of its own. Those stretches are closed here with
// the patch of least area over their corners, and the copies of the point are made one
// vertex again, around which the fans and patches now close. True when the soup changed;
// it is then still a polygon mesh (else it is left as it was), and *around has the
// patches' corners.
bool closePinchedRims(std::vector<Point> &points, std::vector<TrelTriangle> &triangles,
                      std::vector<QVector3D> *around)
{
    constexpr std::size_t narrow = std::numeric_limits<std::uint32_t>::max() / 4;
    if (points.size() >= narrow || triangles.size() >= narrow)
        return false;
    const SoupSides soup{triangles, points.size()};
    SoupEdges table(soup);
    table.build();
    const std::vector<std::uint32_t> &open = table.openSides();
    if (open.empty())
        return false;
    // The point of each rim vertex as a key: a rim that meets itself meets at one point.
    struct Key
    {
        double x, y, z;
        bool operator<(const Key &o) const
        {
            return x != o.x ? x < o.x : (y != o.y ? y < o.y : z < o.z);
        }
    };
    const auto keyOf = [&points](std::size_t v) {
        const Point &p = points[v];
        return Key{p.x() + 0.0, p.y() + 0.0, p.z() + 0.0};
    };
    {
        std::vector<std::pair<Key, std::uint32_t>> rim;
        rim.reserve(open.size());
        for (const std::uint32_t side : open)
            rim.emplace_back(keyOf(table.from(side)), table.from(side));
        std::sort(rim.begin(), rim.end(), [](const auto &a, const auto &b) {
            return a.first < b.first || (!(b.first < a.first) && a.second < b.second);
        });
        bool meets = false;
        for (std::size_t k = 1; k < rim.size() && !meets; ++k)
            meets = !(rim[k - 1].first < rim[k].first);
        if (!meets)
            return false;
    }
    // The rims in the patches' turn: a patch side runs against each open side.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> patchSides; // from, to
    patchSides.reserve(open.size());
    for (const std::uint32_t side : open)
        patchSides.emplace_back(table.to(side), table.from(side));
    std::sort(patchSides.begin(), patchSides.end());
    std::vector<char> used(patchSides.size(), 0);
    constexpr std::size_t missing = std::numeric_limits<std::size_t>::max();
    const auto firstFrom = [&](std::uint32_t v) {
        auto at = std::lower_bound(patchSides.begin(), patchSides.end(),
                                   std::make_pair(v, std::uint32_t(0)));
        for (; at != patchSides.end() && at->first == v; ++at)
            if (!used[std::size_t(at - patchSides.begin())])
                return std::size_t(at - patchSides.begin());
        return missing;
    };
    std::vector<std::size_t> same(points.size());
    std::iota(same.begin(), same.end(), std::size_t(0));
    std::vector<TrelTriangle> added;
    bool split = false;
    for (std::size_t i = 0; i < patchSides.size(); ++i) {
        if (used[i])
            continue;
        std::vector<std::uint32_t> loop;
        std::size_t at = i;
        const std::uint32_t begin = patchSides[i].first;
        while (at != missing) {
            used[at] = 1;
            loop.push_back(patchSides[at].first);
            if (patchSides[at].second == begin)
                break;
            at = firstFrom(patchSides[at].second);
        }
        if (at == missing)
            continue; // a rim that does not close is the filling's to judge
        std::vector<std::uint32_t> stack;
        std::map<Key, std::size_t> seen;
        for (const std::uint32_t v : loop) {
            const Key key = keyOf(v);
            const auto found = seen.find(key);
            if (found == seen.end()) {
                seen.emplace(key, stack.size());
                stack.push_back(v);
                continue;
            }
            std::vector<std::uint32_t> inner(stack.begin() + std::ptrdiff_t(found->second),
                                             stack.end());
            for (std::size_t k = found->second + 1; k < stack.size(); ++k)
                seen.erase(keyOf(stack[k]));
            stack.resize(found->second + 1);
            same[v] = stack.back();
            split = true;
            if (inner.size() < 3)
                continue; // two sides back and forth: they pair once the copies are one
            std::vector<Point> polyline;
            for (const std::uint32_t c : inner)
                polyline.push_back(points[c]);
            std::vector<CGAL::Triple<int, int, int>> patch;
            PMP::triangulate_hole_polyline(polyline, std::back_inserter(patch));
            if (patch.size() != inner.size() - 2)
                return false;
            for (const CGAL::Triple<int, int, int> &t : patch) {
                std::array<int, 3> c{t.first, t.second, t.third};
                // A triangle of a polygon's triangulation, corners in the polygon's order,
                // runs the polygon's way: against the open sides.
                std::sort(c.begin(), c.end());
                added.push_back(
                    {inner[std::size_t(c[0])], inner[std::size_t(c[1])], inner[std::size_t(c[2])]});
            }
        }
    }
    if (!split)
        return false;
    std::vector<TrelTriangle> joined = triangles;
    joined.insert(joined.end(), added.begin(), added.end());
    const auto root = [&same](std::size_t v) {
        while (same[v] != v)
            v = same[v];
        return v;
    };
    for (TrelTriangle &t : joined)
        for (std::size_t &v : t)
            v = root(v);
    joined.erase(std::remove_if(joined.begin(), joined.end(),
                                [](const TrelTriangle &t) {
                                    return t[0] == t[1] || t[1] == t[2] || t[2] == t[0];
                                }),
                 joined.end());
    if (!trelSoupIsPolygonMesh(joined))
        return false;
    triangles = std::move(joined);
    if (around)
        for (const TrelTriangle &t : added)
            for (const std::size_t v : t) {
                const Point &p = points[v];
                around->emplace_back(float(p.x()), float(p.y()), float(p.z()));
            }
    return true;
}

// CGAL's merge of duplicate polygons for triangles: the first of the triangles on one set
// of three corners (in either turn) is kept, the others go, the order of the rest kept.
void mergeDuplicateTriangles(std::vector<TrelTriangle> &triangles)
{
    const std::size_t n = triangles.size();
    constexpr std::uint32_t empty = std::numeric_limits<std::uint32_t>::max();
    std::size_t capacity = 16;
    while (capacity < 2 * n)
        capacity <<= 1;
    std::vector<std::uint32_t> table(capacity, empty);
    const auto sorted = [](const TrelTriangle &t) {
        std::array<std::size_t, 3> k{t[0], t[1], t[2]};
        std::sort(k.begin(), k.end());
        return k;
    };
    std::vector<char> drop(n, 0);
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        const std::array<std::size_t, 3> k = sorted(triangles[i]);
        const std::uint64_t h = hashOfThree(k[0], k[1], k[2]);
        for (std::size_t s = std::size_t(h) & (capacity - 1);; s = (s + 1) & (capacity - 1)) {
            const std::uint32_t at = table[s];
            if (at == empty) {
                table[s] = std::uint32_t(i);
                break;
            }
            if (sorted(triangles[at]) == k) {
                drop[i] = 1;
                any = true;
                break;
            }
        }
    }
    if (!any)
        return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (!drop[i])
            triangles[out++] = triangles[i];
    triangles.resize(out);
}

// What the filling of a soup's holes adds, numbered after the soup's points and triangles.
struct Fill
{
    std::vector<Point> points;
    std::vector<TrelTriangle> triangles;
    int holes = 0;
    int holesLeftOpen = 0;
};

// The vertices on an edge that one triangle alone uses, in a soup that is a polygon mesh
// (no directed edge used twice): the rims of its holes. Empty when there is none.
std::vector<char> rimVertices(const std::vector<TrelTriangle> &triangles, std::size_t pointCount)
{
    const SoupSides soup{triangles, pointCount};
    SoupEdges table(soup);
    table.build();
    std::vector<char> rim;
    for (const std::uint32_t side : table.openSides()) {
        if (rim.empty())
            rim.assign(pointCount, 0);
        rim[table.from(side)] = rim[table.to(side)] = 1;
    }
    return rim;
}

// The filling of every boundary cycle, in the order extract_boundary_cycles gives them on
// the surface mesh of the whole soup, each with its first halfedge there.
bool fillCycles(Mesh &mesh, const std::vector<Mesh::Halfedge_index> &cycles,
                const TrelSoupRepairOptions &options, std::vector<QVector3D> &around,
                const Steps &steps, Fill &fill)
{
    fill.holes = int(cycles.size());
    for (const Mesh::Halfedge_index h : cycles) {
        Mesh::Halfedge_index at = h;
        int guard = 0;
        do {
            const Point &p = mesh.point(mesh.target(at));
            around.emplace_back(float(p.x()), float(p.y()), float(p.z()));
            at = mesh.next(at);
        } while (at != h && ++guard < 100000);
    }
    for (const Mesh::Halfedge_index h : cycles) {
        if (steps.cancelled())
            return false;
        // An earlier patch may have closed this cycle too (cycles sharing a vertex).
        if (!mesh.is_border(h))
            continue;
        std::vector<Mesh::Face_index> faces;
        std::vector<Mesh::Vertex_index> vertices;
        if (cycleLength(mesh, h) > options.maxCubicHoleEdges) {
            PMP::triangulate_and_refine_hole(mesh, h, std::back_inserter(faces),
                                             std::back_inserter(vertices),
                                             CGAL::parameters::do_not_use_cubic_algorithm(true));
        } else {
            PMP::triangulate_and_refine_hole(mesh, h, std::back_inserter(faces),
                                             std::back_inserter(vertices));
        }
        if (faces.empty())
            ++fill.holesLeftOpen;
        for (const Mesh::Vertex_index v : vertices) {
            const Point &p = mesh.point(v);
            around.emplace_back(float(p.x()), float(p.y()), float(p.z()));
        }
    }
    return true;
}

enum class Filled { Done, Cancelled, NotHere };

// The holes filled as on the surface mesh of the whole soup, on a surface mesh of only the
// triangles that touch a hole's rim: every rim vertex there has all its triangles, so the cycles,
// the patches, their refinement (which weighs the edges at the rim) and the order of what
// is made are those of the whole mesh, for the cost of a few rings around the holes. The
// whole soup's mesh was a fifth of the job and most of its peak memory. Vertices away from
// the rims whose triangles there touch only at the vertex get a point per fan, as a polygon
// mesh needs; the filling never reaches them. NotHere (nothing made) where the patch mesh
// does not keep the soup's triangles as they are: the whole mesh then takes them.
Filled fillNearRims(const std::vector<Point> &points, const std::vector<TrelTriangle> &triangles,
                    const std::vector<char> &rim, const TrelSoupRepairOptions &options,
                    std::vector<QVector3D> &around, const Steps &steps, Fill &fill)
{
    constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> near; // triangle numbers, rising
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        const TrelTriangle &tri = triangles[t];
        if (rim[tri[0]] || rim[tri[1]] || rim[tri[2]])
            near.push_back(std::uint32_t(t));
    }
    // The patch's points in the soup's order, so that every comparison of vertices inside
    // CGAL goes as on the whole mesh.
    std::vector<std::uint32_t> local(points.size(), none);
    for (const std::uint32_t t : near)
        for (const std::size_t v : triangles[t])
            local[v] = 0;
    std::vector<std::uint32_t> global;
    for (std::size_t v = 0; v < points.size(); ++v)
        if (local[v] != none) {
            local[v] = std::uint32_t(global.size());
            global.push_back(std::uint32_t(v));
        }
    const std::size_t patchPoints = global.size();

    // Corners joined across the patch's shared edges, to tell apart the fans of a vertex
    // off the rims.
    const std::size_t corners = 3 * near.size();
    std::vector<std::uint32_t> parent(corners);
    std::iota(parent.begin(), parent.end(), 0u);
    const auto root = [&parent](std::uint32_t x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    };
    {
        struct Directed
        {
            std::uint32_t from, to, corner;
            bool operator<(const Directed &o) const
            {
                return from != o.from ? from < o.from : to < o.to;
            }
        };
        std::vector<Directed> edges;
        edges.reserve(corners);
        for (std::size_t f = 0; f < near.size(); ++f)
            for (int k = 0; k < 3; ++k) {
                const TrelTriangle &tri = triangles[near[f]];
                edges.push_back(
                    Directed{local[tri[k]], local[tri[(k + 1) % 3]], std::uint32_t(3 * f + k)});
            }
        std::sort(edges.begin(), edges.end());
        for (const Directed &e : edges) {
            if (e.from > e.to)
                continue; // each shared edge once
            const auto back
                = std::lower_bound(edges.begin(), edges.end(), Directed{e.to, e.from, 0});
            if (back == edges.end() || back->from != e.to || back->to != e.from)
                continue;
            const auto nextOf = [](std::uint32_t c) { return c - c % 3 + (c % 3 + 1) % 3; };
            // From e.from in one triangle to e.to and back in the other: the corners at each
            // end meet.
            const auto join = [&](std::uint32_t a, std::uint32_t b) {
                const std::uint32_t ra = root(a), rb = root(b);
                if (ra != rb)
                    parent[ra] = rb;
            };
            join(e.corner, nextOf(back->corner));
            join(nextOf(e.corner), back->corner);
        }
    }
    std::vector<Point> patchPointList;
    patchPointList.reserve(patchPoints);
    for (const std::uint32_t v : global)
        patchPointList.push_back(points[v]);
    std::vector<std::uint32_t> fanRoot(patchPoints, none), fanPoint(corners, none);
    std::vector<TrelTriangle> patch(near.size());
    for (std::size_t f = 0; f < near.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            const std::size_t v = triangles[near[f]][k];
            std::uint32_t id = local[v];
            if (!rim[v]) {
                const std::uint32_t r = root(std::uint32_t(3 * f + k));
                if (fanRoot[id] == none) {
                    fanRoot[id] = r;
                } else if (fanRoot[id] != r) {
                    if (fanPoint[r] == none) {
                        fanPoint[r] = std::uint32_t(patchPointList.size());
                        patchPointList.push_back(points[v]);
                        global.push_back(std::uint32_t(v));
                    }
                    id = fanPoint[r];
                }
            }
            patch[f][k] = id;
        }
    std::vector<std::uint32_t>().swap(parent);
    std::vector<std::uint32_t>().swap(fanPoint);
    if (!trelSoupIsPolygonMesh(patch))
        return Filled::NotHere;
    const std::size_t patchVertices = patchPointList.size();

    Mesh mesh;
    PMP::polygon_soup_to_polygon_mesh(patchPointList, patch, mesh);
    if (mesh.number_of_faces() != near.size() || mesh.number_of_vertices() != patchVertices)
        return Filled::NotHere;
    std::vector<Mesh::Halfedge_index> cycles, holes;
    PMP::extract_boundary_cycles(mesh, std::back_inserter(cycles));
    // The patch's own rim runs through no vertex of a hole's rim.
    for (const Mesh::Halfedge_index h : cycles) {
        const std::size_t v = std::size_t(mesh.target(h));
        if (v < patchPoints && rim[global[v]])
            holes.push_back(h);
    }
    std::vector<QVector3D> nearHoles;
    if (!fillCycles(mesh, holes, options, nearHoles, steps, fill))
        return Filled::Cancelled;
    if (mesh.number_of_removed_vertices() || mesh.number_of_removed_faces())
        return Filled::NotHere;

    // What the filling made follows the soup, in the mesh's order; the patch's own
    // triangles must have come through as they were.
    const auto corner = [&](Mesh::Vertex_index v) -> std::size_t {
        const std::size_t id = std::size_t(v);
        return id < patchVertices ? std::size_t(global[id]) : points.size() + (id - patchVertices);
    };
    for (const Mesh::Vertex_index v : mesh.vertices())
        if (std::size_t(v) >= patchVertices)
            fill.points.push_back(mesh.point(v));
    for (const Mesh::Face_index f : mesh.faces()) {
        const Mesh::Halfedge_index h0 = mesh.halfedge(f);
        const Mesh::Halfedge_index h1 = mesh.next(h0), h2 = mesh.next(h1);
        if (mesh.next(h2) != h0)
            return Filled::NotHere;
        const TrelTriangle tri{corner(mesh.target(h0)), corner(mesh.target(h1)),
                               corner(mesh.target(h2))};
        const std::size_t id = std::size_t(f);
        if (id < near.size()) {
            if (tri != triangles[near[id]])
                return Filled::NotHere;
        } else {
            fill.triangles.push_back(tri);
        }
    }
    around.insert(around.end(), nearHoles.begin(), nearHoles.end());
    return Filled::Done;
}

// The repaired soup and what the filling made, written into the mesh's own lists: the
// first kept vertices of the soup are the mesh's own already and stay, the rest follow
// them; the triangles are written over the old ones and the picked marks reset, one
// unpicked mark a corner. The lists keep their storage unless shared.
void writeSoup(TrelModelData &mesh, std::vector<Point> &points,
               std::vector<TrelTriangle> &triangles, const Fill &fill, std::size_t kept)
{
    QList<QVector3D> *vertices = mesh.getVertexArray();
    if (!vertices) {
        mesh.setVertexArray(QSharedPointer<QList<QVector3D>>::create());
        vertices = mesh.getVertexArray();
    }
    vertices->resize(qsizetype(kept));
    vertices->reserve(qsizetype(points.size() + fill.points.size()));
    const auto toFloat
        = [](const Point &p) { return QVector3D(float(p.x()), float(p.y()), float(p.z())); };
    for (std::size_t v = kept; v < points.size(); ++v)
        vertices->append(toFloat(points[v]));
    for (const Point &p : fill.points)
        vertices->append(toFloat(p));
    std::vector<Point>().swap(points);

    const qsizetype corners = qsizetype(3 * (triangles.size() + fill.triangles.size()));
    QList<unsigned int> *indices = mesh.getIndexArray();
    if (!indices) {
        mesh.setIndiceArray(QSharedPointer<QList<unsigned int>>::create());
        indices = mesh.getIndexArray();
    }
    indices->resize(corners);
    unsigned int *out = indices->data();
    for (const std::vector<TrelTriangle> *list :
         {const_cast<const std::vector<TrelTriangle> *>(&triangles), &fill.triangles})
        for (const TrelTriangle &t : *list) {
            *out++ = unsigned(t[0]);
            *out++ = unsigned(t[1]);
            *out++ = unsigned(t[2]);
        }
    std::vector<TrelTriangle>().swap(triangles);

    if (QList<QVector2D> *picked = mesh.getPickedFaceArray()) {
        picked->clear();
        picked->resize(corners);
    } else {
        mesh.setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(corners));
    }
}

// The write-back of a clean soup as it stands: unpicked marks, one a corner, and every
// derived array rebuilt; true when every half-edge found a partner. The vertex and index
// arrays are not touched.
bool closedAsItStands(TrelModelData &mesh)
{
    const qsizetype corners = mesh.getIndexArray() ? mesh.getIndexArray()->size() : 0;
    // Refilled in place, as the write-back of the repaired mesh does, for its holders.
    if (QList<QVector2D> *picked = mesh.getPickedFaceArray()) {
        picked->clear();
        picked->resize(corners);
    } else {
        mesh.setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(corners));
    }
    return TrelMeshPreparation::rebuildArrays(mesh);
}

// Vertices whose triangles make more than one fan, in a mesh where no directed edge is
// used twice.
int pinchedVerticesOf(const TrelModelData &mesh)
{
    const QList<unsigned int> *indices = mesh.getIndexArray();
    const qsizetype n = mesh.getVertexArray() ? mesh.getVertexArray()->size() : 0;
    if (!indices || indices->isEmpty()
        || n >= qsizetype(std::numeric_limits<std::uint32_t>::max() / 4)
        || indices->size() >= qsizetype(std::numeric_limits<std::uint32_t>::max() / 4))
        return 0;
    std::vector<TrelTriangle> triangles(std::size_t(indices->size() / 3));
    for (std::size_t t = 0; t < triangles.size(); ++t)
        triangles[t] = {indices->at(qsizetype(3 * t)), indices->at(qsizetype(3 * t + 1)),
                        indices->at(qsizetype(3 * t + 2))};
    std::vector<Pinch> pinches;
    if (!fansAreDiscs(triangles, std::size_t(n), 3 * triangles.size(), nullptr, &pinches))
        return 0; // a directed edge twice: the census of edges tells that already
    return int(pinches.size());
}

TrelSoupRepairResult failure(const TrelOutcome &why)
{
    TrelSoupRepairResult result;
    static_cast<TrelOutcome &>(result) = why;
    return result;
}

TrelSoupRepairResult repairSoup(TrelModelData &target, const TrelSoupRepairOptions &options)
{
    const Steps steps{options};
    TrelSoupRepairResult cancelled;
    cancelled.status = TrelResultStatus::Cancelled;
    // Before the mesh is touched: a mesh too open to close is refused as it stands.
    const TrelOpenEdgeShare share = trelMeasureOpenEdges(target, options.cancel);
    if (share.cancelled)
        return cancelled;
    if (share.beyondRepair()) {
        TrelSoupRepairResult refused = failure(TrelOutcome::failure(share.message()));
        refused.finish.refused = true;
        refused.left.triangles = int(share.triangles);
        refused.left.openEdges = int(share.openEdges);
        refused.left.holes = int(share.holes);
        return refused;
    }

    // The arrays that derive from the triangles are built anew at the write-back. Held
    // beside the working copies they were most of the job's peak (a loaded arch's
    // normals, pick colours and half-edges are three quarters of its size), so they go
    // first and are built again from the unchanged triangles if the job ends before the
    // write-back (a mesh that had none is left without them). A caller that prepares the
    // mesh next keeps them while the soup may still turn out clean and closed.
    const std::vector<HalfEdge> *loadedHalfEdges = target.getHalfEdgeArray();
    const QList<unsigned int> *loadedIndices = target.getIndexArray();
    const bool knownOpen = options.welded && loadedHalfEdges && loadedIndices
                           && qsizetype(loadedHalfEdges->size()) == loadedIndices->size()
                           && TrelMeshPreparation::hasOpenEdge(target);
    struct DerivedArraysBack
    {
        TrelModelData &mesh;
        bool armed;
        ~DerivedArraysBack()
        {
            if (!armed)
                return;
            try {
                TrelMeshPreparation::rebuildArrays(mesh);
                mesh.setBuffersCreated(false);
            } catch (...) {
                qWarning("trelRepairSoup: the mesh's derived arrays could not be rebuilt");
            }
        }
    } derivedBack{target, target.getNormalArray() || target.getColorArray()
                              || target.getHalfEdgeArray() || target.getOverlapTriangle()
                              || target.getFaceArray()};
    const auto dropDerived = [&target] {
        target.setNormalArray({});
        target.setColorArray({});
        target.setHalfEdgeArray({});
        target.setOverlapTriangle({});
        target.setFaceArray({});
    };
    if (!options.preparedNext)
        dropDerived();

    // Triangles as fixed arrays, not one vector each: half a million small allocations and
    // their copies in the repair's duplicate search were a fifth of the job.
    std::vector<Point> points;
    std::vector<TrelTriangle> polygons;
    if (!readSoup(target, points, polygons, steps))
        return failure(trelCgalInvalidInput());
    steps.report(0.4f);
    if (steps.cancelled())
        return cancelled;

    // A welded manifold soup is what both CGAL steps leave as it is, and when it is closed
    // too (a hollowed shell is) the surface mesh would hand back the same arrays with no
    // hole to fill: the arrays stay, and only what derives from them is rebuilt, or nothing
    // when the caller prepares the mesh next. Testing for it costs a fraction of either
    // step. In such a soup every edge but a border joins two triangles turned alike, so the
    // half-edges find a partner exactly when no edge borders a hole; a soup with a hole is
    // left untouched for the filling below.
    bool closed = false;
    // The loader's half-edges are in step with its triangles: one without a partner tells
    // that the soup is no clean closed surface, without the test.
    const bool clean = !knownOpen && trelTriangleSoupIsClean(points, polygons, &closed);
    if (clean && closed && (options.preparedNext || closedAsItStands(target))) {
        derivedBack.armed = false; // built again, or untouched for the caller
        TrelSoupRepairResult result;
        result.status = TrelResultStatus::Ok;
        result.closed = true;
        if (!options.preparedNext)
            target.setBuffersCreated(false);
        result.left = trelFindOpenings(target);
        if (!options.preparedNext) {
            // Nothing to change, but parts placed through each other are counted where the
            // mesh is small enough to be searched whole.
            TrelMeshFinishOptions count;
            count.rounds = 0;
            count.cancel = options.cancel;
            result.finish = trelFinishRepair(target, count);
            if (result.finish.cancelled)
                return cancelled;
            result.left.selfIntersections = result.finish.selfIntersections;
            result.left.selfIntersectionPlaces = result.finish.selfIntersectionPlaces;
            result.left.unchecked = trelFinishLeftMessage(result.finish);
        }
        // The stages the repair would have passed.
        for (const float fraction : {0.5f, 0.6f, 0.7f, 0.8f, 1.0f})
            steps.report(fraction);
        return result;
    }
    dropDerived();
    // The soup's points are the mesh's vertices, in their order, until a step merges,
    // drops or renumbers them; points a step adds come after them.
    const std::size_t vertexCount = points.size();
    bool renumbered = false;
    bool polygonMesh = false;
    std::vector<char> rim;
    bool rimKnown = false;
    std::vector<QVector3D> pinchedPatches;
    if (!clean) {
        // repair_polygon_soup's steps as it takes them for polygons of any size, in its order:
        // merge equal points; drop triangles with a repeated corner (its simplification leaves
        // them two corners, and its removal of invalid polygons takes them; a triangle cannot be
        // pinched); merge duplicate triangles; remove isolated points. For fixed-size polygons
        // it would skip the corner steps, hence the explicit sequence. The merge of points
        // changes nothing when no two are equal, which the loader's welding leaves as a rule;
        // telling so by hash costs a thirtieth of the merge's ordered search.
        if (!pointsAreDistinct(points)) {
            PMP::merge_duplicate_points_in_polygon_soup(points, polygons);
            renumbered = true;
        }
        polygons.erase(std::remove_if(polygons.begin(), polygons.end(),
                                      [](const TrelTriangle &t) {
                                          return t[0] == t[1] || t[1] == t[2] || t[2] == t[0];
                                      }),
                       polygons.end());
        // The loader drops every triangle that repeats another in any order, and with the
        // points as it welded them there is none to find.
        const bool loaderDropped = options.welded && !renumbered;
        if (loaderDropped) {
            // nothing repeats
        } else if (options.welded && points.size() < std::numeric_limits<std::uint32_t>::max()
                   && polygons.size() < std::numeric_limits<std::uint32_t>::max()) {
            mergeDuplicateTriangles(polygons);
        } else {
            PMP::merge_duplicate_polygons_in_polygon_soup(points, polygons);
        }
        if (PMP::remove_isolated_points_in_polygon_soup(points, polygons) > 0)
            renumbered = true;
        // Triangles that all lie on a point or a line make no surface: a mesh the repair
        // would leave without a triangle stays as it was.
        if (polygons.empty())
            return failure(TrelOutcome::failure(QCoreApplication::translate(
                "TrelSoupRepair",
                "Nothing of this model would be left: none of its triangles has an area.")));
        // CGAL's orientation keeps a record per vertex and per edge: on a dental arch it took
        // a third of the repair and its peak memory. A soup it would only turn is turned here.
        rimKnown = orientSimpleSoup(points, polygons, &polygonMesh, &rim);
        if (!rimKnown) {
            PMP::orient_polygon_soup(points, polygons);
            polygonMesh = false;
            renumbered = true; // it may split and renumber vertices
        }
        // Only an orientation that split a vertex leaves a rim through one point twice.
        if ((points.size() > vertexCount || renumbered)
            && closePinchedRims(points, polygons, &pinchedPatches)) {
            rimKnown = false;
            polygonMesh = true;
            if (PMP::remove_isolated_points_in_polygon_soup(points, polygons) > 0)
                renumbered = true;
        }
    }
    steps.report(0.5f);
    if (steps.cancelled())
        return cancelled;

    // CGAL checks this only in debug builds; a soup that fails it would corrupt the mesh.
    if (!polygonMesh && !trelSoupIsPolygonMesh(polygons))
        return failure(trelCgalInvalidSoup());

    TrelSoupRepairResult result;
    // Where the soup was open, and what the filling adds, for the last stage's search.
    TrelMeshFinishOptions finish;
    finish.cancel = options.cancel;
    Fill fill;
    const auto nearPinches = [&finish, &pinchedPatches] {
        finish.around.insert(finish.around.end(), pinchedPatches.begin(), pinchedPatches.end());
    };
    Filled filled = Filled::Done;
    {
        constexpr std::size_t narrow = std::numeric_limits<std::uint32_t>::max() / 4;
        const bool patchable = points.size() < narrow && polygons.size() < narrow;
        if (patchable && !rimKnown)
            rim = rimVertices(polygons, points.size());
        steps.report(0.6f);
        steps.report(0.7f);
        if (!patchable)
            filled = Filled::NotHere;
        else if (!rim.empty())
            filled = fillNearRims(points, polygons, rim, options, finish.around, steps, fill);
    }
    if (filled == Filled::Cancelled || steps.cancelled())
        return cancelled;
    if (filled == Filled::NotHere) {
        // The surface mesh of the whole soup, filled and written back as it stands.
        Mesh mesh;
        PMP::polygon_soup_to_polygon_mesh(points, polygons, mesh);
        std::vector<Point>().swap(points);
        std::vector<TrelTriangle>().swap(polygons);
        std::vector<Mesh::Halfedge_index> cycles;
        PMP::extract_boundary_cycles(mesh, std::back_inserter(cycles));
        fill = Fill();
        finish.around.clear();
        if (!fillCycles(mesh, cycles, options, finish.around, steps, fill) || steps.cancelled())
            return cancelled;
        derivedBack.armed = false;
        TrelCgal::meshToModelData(mesh, target);
    } else {
        derivedBack.armed = false;
        writeSoup(target, points, polygons, fill, renumbered ? 0 : vertexCount);
    }
    result.holes = fill.holes;
    result.holesLeftOpen = fill.holesLeftOpen;
    steps.report(0.8f);

    result.status = TrelResultStatus::Ok;
    nearPinches();
    // A cancel here leaves the mesh as the filling wrote it, which every caller drops.
    result.finish = trelFinishRepair(target, finish);
    if (result.finish.cancelled)
        return cancelled;
    // The census reads only the vertex and index lists: it runs before the derived arrays
    // are built, so that its tables come and go below their peak.
    result.left = trelFindOpenings(target);
    result.left.selfIntersections = result.finish.selfIntersections;
    result.left.selfIntersectionPlaces = result.finish.selfIntersectionPlaces;
    result.left.unchecked = trelFinishLeftMessage(result.finish);
    // Where every edge is sound a vertex may still join two fans, which the census of
    // edges cannot see and a surface mesh cannot hold.
    if (result.left.openEdges == 0 && result.left.nonManifoldEdges == 0
        && result.left.misorientedEdges == 0)
        result.left.pinchedVertices = pinchedVerticesOf(target);
    // What the working copies and the last stage freed stays with the process otherwise,
    // and the derived arrays would be built on top of it.
    TrelParallel::releaseFreeMemory();
    // Half-edges first, as the preparation of a new model takes them: the builder's own
    // tables then come and go while the mesh is still small.
    result.closed = TrelMeshPreparation::topology(target);
    TrelMeshPreparation::normals(target);
    TrelMeshPreparation::colors(target);
    TrelMeshPreparation::faces(target);
    target.setBuffersCreated(false);
    steps.report(1.0f);
    return result;
}

} // namespace

TrelSoupRepairResult trelRepairSoup(TrelModelData &mesh, const TrelSoupRepairOptions &options)
{
    try {
        return repairSoup(mesh, options);
    } catch (const std::bad_alloc &) {
        return failure(trelCgalFailed());
    } catch (const std::exception &e) {
        qWarning().noquote() << "trelRepairSoup:" << e.what();
        return failure(trelCgalFailed());
    }
}

bool repairModelData(TrelModelData &mesh)
{
    const TrelSoupRepairResult result = trelRepairSoup(mesh);
    if (!result.ok())
        qWarning().noquote() << "repairModelData:" << result.message;
    return result.ok() && result.closed;
}
