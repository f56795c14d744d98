#include "meshlib/TrelMeshFinish.h"

#include "meshlib/TrelBoxPairs.h"
#include "meshlib/TrelEdgeTable.h"
#include "scene/TrelModelData.h"
#include "scenegraph/TrelBigBuffer.h"
#include "scenegraph/TrelGenNormalFunctor.h"
#include "scenegraph/TrelParallel.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Intersections_2/Segment_2_Triangle_2.h>
#include <CGAL/Intersections_2/Triangle_2_Triangle_2.h>
#include <CGAL/Intersections_3/Segment_3_Triangle_3.h>
#include <CGAL/Intersections_3/Triangle_3_Triangle_3.h>

#include <QCoreApplication>
#include <QLocale>
#include <QVector2D>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using Kernel = CGAL::Epick;
using KPoint = Kernel::Point_3;
using Tri = std::array<std::uint32_t, 3>;
constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

// The triangles as the index list holds them, three corners each, read and changed where
// they lie: a copy of its own cost the stage as much memory as the list.
class TriList
{
public:
    explicit TriList(QList<unsigned int> &list)
        : m_list(&list)
        , m_at(reinterpret_cast<Tri *>(list.data()))
    {}
    // Read only, where they lie in a list that others may share: the whole-mesh search
    // reads a scene's list, and a copy of its own cost it as much as its filing.
    explicit TriList(const QList<unsigned int> &list)
        : m_size(std::size_t(list.size() / 3))
        , m_at(const_cast<Tri *>(reinterpret_cast<const Tri *>(list.constData())))
    {}
    std::size_t size() const { return m_list ? std::size_t(m_list->size() / 3) : m_size; }
    std::size_t capacity() const { return std::size_t(m_list->capacity() / 3); }
    void reserve(std::size_t n)
    {
        m_list->reserve(qsizetype(3 * n));
        m_at = reinterpret_cast<Tri *>(m_list->data());
    }
    Tri &operator[](std::size_t t) { return m_at[t]; }
    const Tri &operator[](std::size_t t) const { return m_at[t]; }
    void push_back(const Tri &t)
    {
        const Tri corners = t; // t may lie in the list
        *m_list << corners[0] << corners[1] << corners[2];
        m_at = reinterpret_cast<Tri *>(m_list->data());
    }
    void truncate(std::size_t n) { m_list->resize(qsizetype(3 * n)); }

private:
    // None where read only: then only the const members are called.
    QList<unsigned int> *m_list = nullptr;
    std::size_t m_size = 0;
    Tri *m_at;
};
static_assert(sizeof(Tri) == 3 * sizeof(unsigned int), "a triangle is its three index slots");

struct Work;
using Edges = TrelEdgeTable<Work>;

struct Work
{
    const QList<QVector3D> &vertices;
    TriList tris;
    std::vector<char> dead;
    std::vector<char> turned;
    // Corners of what changed, for the next search.
    std::vector<QVector3D> changedAt;
    // Scratch of the part search, per triangle.
    std::vector<std::uint32_t> partOf;
    std::vector<char> flip;
    TrelMeshFinishResult result;
    // The stage's edge table, once built: told of every cut triangle.
    Edges *edges = nullptr;

    // What the edge table reads.
    const Tri &triangle(std::size_t t) const { return tris[t]; }
    std::size_t triangleCount() const { return tris.size(); }
    bool isDead(std::size_t t) const { return dead[t] != 0; }
    std::size_t vertexCount() const { return std::size_t(vertices.size()); }

    KPoint point(std::uint32_t v) const
    {
        const QVector3D &p = vertices[qsizetype(v)];
        return KPoint(double(p.x()), double(p.y()), double(p.z()));
    }
    void kill(std::uint32_t t)
    {
        if (dead[t])
            return;
        dead[t] = 1;
        ++result.removedTriangles;
        for (std::uint32_t v : tris[t])
            changedAt.push_back(vertices[qsizetype(v)]);
        if (edges && edges->built())
            edges->cut(t);
    }
    // The edge table files what was added when told (fileAdded), so that the fills of one
    // round all read it as it stood before them.
    void add(const Tri &t)
    {
        tris.push_back(t);
        dead.push_back(0);
        turned.push_back(0);
        ++result.addedTriangles;
        for (std::uint32_t v : t)
            changedAt.push_back(vertices[qsizetype(v)]);
    }
};

bool stop(const TrelMeshFinishOptions &options)
{
    return options.cancel && options.cancel->load();
}

// Triangles on edges of three or more go, all of them: which of them belong together
// cannot be told from the edge, and the filling closes what is left.
bool cutCrowdedEdges(Work &work, Edges &edges)
{
    const std::vector<Edges::Edge> crowded = edges.crowdedEdges();
    std::vector<std::uint32_t> cut;
    for (const Edges::Edge &e : crowded)
        edges.onEdge(e.first, e.second, [&cut](std::uint32_t side) { cut.push_back(side / 3); });
    std::sort(cut.begin(), cut.end());
    for (const std::uint32_t t : cut)
        work.kill(t);
    return !crowded.empty();
}

// Parts across shared edges: triangles turned like each part's first, what cannot be
// turned alike cut out, closed parts without volume cut out and closed parts turned inwards
// turned out. True when a triangle was cut.
bool orientParts(Work &work, const Edges &edges)
{
    const std::size_t n = work.tris.size();
    // The work's scratch, let go by the caller once the parts are known.
    std::vector<std::uint32_t> &part = work.partOf;
    std::vector<char> &flip = work.flip;
    part.reserve(work.tris.capacity());
    flip.reserve(work.tris.capacity());
    part.assign(n, none);
    flip.assign(n, 0);
    struct Part
    {
        double volume = 0;
        double area = 0;
        bool closed = true;
        double box[6] = {std::numeric_limits<double>::max(),  std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::max(),  -std::numeric_limits<double>::max(),
                         -std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
        std::uint32_t first = 0;
        bool conflicted = false;
        bool joined = false; // some triangle has a neighbour
    };
    std::vector<Part> parts;
    std::vector<std::uint32_t> queue;
    std::vector<std::uint32_t> conflicts;
    // The walk sets each triangle's part and turn only; what a part bounds is summed after.
    for (std::size_t seed = 0; seed < n; ++seed) {
        if (work.dead[seed] || part[seed] != none)
            continue;
        const std::uint32_t id = std::uint32_t(parts.size());
        parts.emplace_back();
        Part &p = parts.back();
        p.first = std::uint32_t(seed);
        part[seed] = id;
        queue.assign(1, std::uint32_t(seed));
        while (!queue.empty()) {
            const std::uint32_t t = queue.back();
            queue.pop_back();
            for (std::uint32_t k = 0; k < 3; ++k) {
                const std::uint32_t other = edges.across[3 * t + k];
                // A partner cut out since the table was built leaves the side open.
                if (other == none || work.dead[other / 3]) {
                    p.closed = false;
                    continue;
                }
                p.joined = true;
                const std::uint32_t u = other / 3;
                // Neighbours turned alike run their shared edge opposite ways.
                const bool sameWay = edges.from(3 * t + k) == edges.from(other);
                const char want = char(flip[t] ^ (sameWay ? 1 : 0));
                if (part[u] == none) {
                    part[u] = id;
                    flip[u] = want;
                    queue.push_back(u);
                } else if (flip[u] != want && t < u) {
                    conflicts.push_back(t);
                    conflicts.push_back(u);
                    p.conflicted = true;
                }
            }
        }
    }
    std::vector<std::uint32_t>().swap(queue);
    // Volume, area and box per part, in blocks of triangles side by side: each block sums
    // the runs of triangles of one part it holds, and the runs are added up in block order,
    // so the sums come out the same on any number of cores.
    struct Run
    {
        std::uint32_t part;
        double volume = 0;
        double area = 0;
        double box[6] = {std::numeric_limits<double>::max(),  std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::max(),  -std::numeric_limits<double>::max(),
                         -std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
    };
    constexpr std::size_t sumBlock = std::size_t(1) << 14;
    const int sumBlocks = int((n + sumBlock - 1) / sumBlock);
    std::vector<std::vector<Run>> runsIn(static_cast<std::size_t>(sumBlocks));
    TrelParallel::forEach(sumBlocks, [&](int b) {
        std::vector<Run> &runs = runsIn[std::size_t(b)];
        const std::size_t end = std::min(n, (std::size_t(b) + 1) * sumBlock);
        QVector3D origin;
        for (std::size_t t = std::size_t(b) * sumBlock; t < end; ++t) {
            if (work.dead[t] || part[t] == none)
                continue;
            if (runs.empty() || runs.back().part != part[t]) {
                runs.push_back(Run{part[t]});
                origin = work.vertices[qsizetype(work.tris[parts[part[t]].first][0])];
            }
            Run &r = runs.back();
            Tri corners = work.tris[t];
            if (flip[t])
                std::swap(corners[1], corners[2]);
            const QVector3D a = work.vertices[qsizetype(corners[0])] - origin,
                            b = work.vertices[qsizetype(corners[1])] - origin,
                            c = work.vertices[qsizetype(corners[2])] - origin;
            const double ax = a.x(), ay = a.y(), az = a.z(), bx = b.x(), by = b.y(), bz = b.z(),
                         cx = c.x(), cy = c.y(), cz = c.z();
            r.volume
                += (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx))
                   / 6.0;
            const double ux = bx - ax, uy = by - ay, uz = bz - az, vx = cx - ax, vy = cy - ay,
                         vz = cz - az;
            const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            r.area += 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
            for (const std::uint32_t v : corners) {
                const QVector3D &q = work.vertices[qsizetype(v)];
                const double xyz[3] = {q.x(), q.y(), q.z()};
                for (int k = 0; k < 3; ++k) {
                    r.box[k] = std::min(r.box[k], xyz[k]);
                    r.box[k + 3] = std::max(r.box[k + 3], xyz[k]);
                }
            }
        }
    });
    for (std::vector<Run> &runs : runsIn) {
        for (const Run &r : runs) {
            Part &p = parts[r.part];
            p.volume += r.volume;
            p.area += r.area;
            for (int k = 0; k < 3; ++k) {
                p.box[k] = std::min(p.box[k], r.box[k]);
                p.box[k + 3] = std::max(p.box[k + 3], r.box[k + 3]);
            }
        }
        std::vector<Run>().swap(runs);
    }
    bool cut = false;
    for (const std::uint32_t t : conflicts) {
        work.kill(t);
        cut = true;
    }
    // Closed parts that bound no volume go; a closed part turned inwards is turned out
    // unless it lies inside another closed part (the inner wall of a hollowed model).
    std::vector<std::uint32_t> closedParts;
    for (std::uint32_t id = 0; id < parts.size(); ++id)
        if (parts[id].closed && !parts[id].conflicted)
            closedParts.push_back(id);
    std::sort(closedParts.begin(), closedParts.end(), [&parts](std::uint32_t a, std::uint32_t b) {
        return std::abs(parts[a].volume) > std::abs(parts[b].volume);
    });
    std::vector<char> dropPart(parts.size(), 0), turnPart(parts.size(), 0);
    // A loose triangle bounds nothing and borders nothing: it goes, unless the mesh is
    // nothing else (a soup of such is left for the caller to refuse).
    std::size_t loose = 0;
    for (const Part &p : parts)
        loose += p.joined ? 0 : 1;
    if (loose < parts.size())
        for (std::uint32_t id = 0; id < parts.size(); ++id)
            if (!parts[id].joined) {
                dropPart[id] = 1;
                ++work.result.looseTriangles;
            }
    // Flat shells go beside a part that bounds a volume; a mesh that is nothing else is
    // left for the report.
    bool solid = false;
    for (const std::uint32_t id : closedParts)
        solid = solid || std::abs(parts[id].volume) > 1e-5 * std::pow(parts[id].area, 1.5);
    for (std::size_t i = 0; i < closedParts.size(); ++i) {
        const Part &p = parts[closedParts[i]];
        if (std::abs(p.volume) <= 1e-5 * std::pow(p.area, 1.5)) {
            if (!solid)
                continue;
            dropPart[closedParts[i]] = 1;
            ++work.result.zeroVolumeShells;
            continue;
        }
        if (p.volume > 0)
            continue;
        bool inside = false;
        for (std::size_t j = 0; j < std::min<std::size_t>(i, 64) && !inside; ++j) {
            const Part &o = parts[closedParts[j]];
            inside = o.box[0] <= p.box[0] && o.box[1] <= p.box[1] && o.box[2] <= p.box[2]
                     && o.box[3] >= p.box[3] && o.box[4] >= p.box[4] && o.box[5] >= p.box[5];
        }
        turnPart[closedParts[i]] = !inside;
    }
    // Turned side by side; the parts that go are cut out in turn, in triangle order.
    std::vector<int> turnedIn(static_cast<std::size_t>(sumBlocks), 0);
    std::vector<std::vector<std::uint32_t>> dropIn(static_cast<std::size_t>(sumBlocks));
    TrelParallel::forEach(sumBlocks, [&](int b) {
        const std::size_t end = std::min(n, (std::size_t(b) + 1) * sumBlock);
        // Counted and listed here, stored once: the blocks' counts share cache lines.
        int turned = 0;
        std::vector<std::uint32_t> drop;
        for (std::size_t t = std::size_t(b) * sumBlock; t < end; ++t) {
            if (work.dead[t] || part[t] == none)
                continue;
            if (dropPart[part[t]]) {
                drop.push_back(std::uint32_t(t));
                continue;
            }
            if (flip[t] ^ turnPart[part[t]]) {
                std::swap(work.tris[t][1], work.tris[t][2]);
                work.turned[t] ^= 1;
                ++turned;
            }
        }
        turnedIn[std::size_t(b)] = turned;
        dropIn[std::size_t(b)] = std::move(drop);
    });
    for (int b = 0; b < sumBlocks; ++b) {
        work.result.turnedTriangles += turnedIn[std::size_t(b)];
        for (const std::uint32_t t : dropIn[std::size_t(b)]) {
            work.kill(t);
            cut = true;
        }
    }
    return cut;
}

// Whether r and s, in one plane with p and q (p, q, r not on a line), lie on one side of the
// line pq: the plane seen along the first axis that shows p, q and r apart, as the kernel's
// own test of that looks at it, but with the plane's points filtered like any other of
// the kernel's exact tests. The kernel's test took interval arithmetic at once, and the
// neighbours of a flat part (a base) all come here.
bool sameSideInPlane(const KPoint &p, const KPoint &q, const KPoint &r, const KPoint &s)
{
    using P2 = Kernel::Point_2;
    for (const auto &[i, j] : {std::pair<int, int>(0, 1), {1, 2}, {0, 2}}) {
        const P2 pp(p[i], p[j]), qq(q[i], q[j]);
        const CGAL::Orientation o = CGAL::orientation(pp, qq, P2(r[i], r[j]));
        if (o != CGAL::COLLINEAR)
            return o == CGAL::orientation(pp, qq, P2(s[i], s[j]));
    }
    return false;
}

// The bound of the kernel's float filter for an orientation of four points, doubled for the
// order in which the tests below evaluate it, over the product of the coordinates' spans.
constexpr double orientationBound = 1.0221425565994660e-14;
// The same for an orientation of three points in a plane (the shadows' turns), over the
// product of the two coordinates' spans, and the spans within which it holds: outside them
// such a test decides nothing.
constexpr double orientation2Bound = 1.7774411474518560e-15;
constexpr double orientation2Least = 1e-146, orientation2Most = 1e153;

// The side of points to the plane through a triangle's corners, as CGAL::orientation tells
// it, with the plane's edges and their cross product taken once for all the points asked:
// the kernel's own float filter, with twice its bound for this order of evaluation, and the
// kernel's exact test where that does not decide. Neighbours sharing a corner come here by
// the million, and the kernel's test took their differences and its bound anew each time.
class PlaneSide
{
public:
    explicit PlaneSide(const double (&corners)[3][3])
        : m_p(corners)
    {
        for (int k = 0; k < 3; ++k) {
            m_a[k] = corners[1][k] - corners[0][k];
            m_b[k] = corners[2][k] - corners[0][k];
            m_max[k] = std::max(std::abs(m_a[k]), std::abs(m_b[k]));
        }
        m_n[0] = m_a[1] * m_b[2] - m_a[2] * m_b[1];
        m_n[1] = m_a[2] * m_b[0] - m_a[0] * m_b[2];
        m_n[2] = m_a[0] * m_b[1] - m_a[1] * m_b[0];
    }
    CGAL::Orientation operator()(const double (&s)[3]) const
    {
        double c[3], m[3];
        for (int k = 0; k < 3; ++k) {
            c[k] = s[k] - m_p[0][k];
            m[k] = std::max(m_max[k], std::abs(c[k]));
        }
        const double least = std::min({m[0], m[1], m[2]}), most = std::max({m[0], m[1], m[2]});
        // The four points share a coordinate (a flat base's triangles and what lies in its
        // plane): in one plane, exactly, where the kernel's filter would give up.
        if (least == 0)
            return CGAL::COPLANAR;
        if (least >= 1e-97 && most < 1e102) {
            const double det = m_n[0] * c[0] + m_n[1] * c[1] + m_n[2] * c[2];
            const double eps = orientationBound * m[0] * m[1] * m[2];
            if (det > eps)
                return CGAL::POSITIVE;
            if (det < -eps)
                return CGAL::NEGATIVE;
        }
        const auto point = [](const double(&q)[3]) { return KPoint(q[0], q[1], q[2]); };
        return CGAL::orientation(point(m_p[0]), point(m_p[1]), point(m_p[2]), point(s));
    }

private:
    const double (&m_p)[3][3];
    double m_a[3], m_b[3], m_n[3], m_max[3];
};

// The sign of CGAL::orientation(p, q, r, s) where the same float filter decides it, else 0.
int filteredOrientation(const double (&p)[3], const double (&q)[3], const double (&r)[3],
                        const double (&s)[3])
{
    double u[3], v[3], w[3], m[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = q[k] - p[k];
        v[k] = r[k] - p[k];
        w[k] = s[k] - p[k];
        m[k] = std::max({std::abs(u[k]), std::abs(v[k]), std::abs(w[k])});
    }
    const double least = std::min({m[0], m[1], m[2]}), most = std::max({m[0], m[1], m[2]});
    if (!(least >= 1e-97 && most < 1e102))
        return 0;
    const double det = w[0] * (u[1] * v[2] - u[2] * v[1]) + w[1] * (u[2] * v[0] - u[0] * v[2])
                       + w[2] * (u[0] * v[1] - u[1] * v[0]);
    const double eps = orientationBound * m[0] * m[1] * m[2];
    return det > eps ? 1 : det < -eps ? -1 : 0;
}

// The sign of CGAL::orientation of three points seen along axis `drop`, where the kernel's
// float filter for that test (with twice its bound) decides it, else 0.
int filteredOrientation2(const double (&p)[3], const double (&q)[3], const double (&r)[3], int drop)
{
    const int i = drop == 0 ? 1 : 0, j = drop == 2 ? 1 : 2;
    const double ux = q[i] - p[i], uy = q[j] - p[j], vx = r[i] - p[i], vy = r[j] - p[j];
    const double mx = std::max(std::abs(ux), std::abs(vx)),
                 my = std::max(std::abs(uy), std::abs(vy));
    const double least = std::min(mx, my), most = std::max(mx, my);
    if (!(least >= orientation2Least && most < orientation2Most))
        return 0;
    const double det = ux * vy - uy * vx;
    const double eps = orientation2Bound * mx * my;
    return det > eps ? 1 : det < -eps ? -1 : 0;
}

// Whether the filter shows triangles x and y apart as seen along axis `drop`: the line of an
// edge of one with the other's corners all strictly on the side away from its own third
// corner. Triangles whose shadows part cannot meet.
bool shadowsPart(const double (&x)[3][3], const double (&y)[3][3], int drop)
{
    const auto parts = [drop](const double(&t)[3][3], const double(&o)[3][3]) {
        for (int e = 0; e < 3; ++e) {
            const double(&p)[3] = t[e];
            const double(&q)[3] = t[(e + 1) % 3];
            const int own = filteredOrientation2(p, q, t[(e + 2) % 3], drop);
            if (own == 0)
                continue;
            bool beyond = true;
            for (int k = 0; k < 3 && beyond; ++k)
                beyond = filteredOrientation2(p, q, o[k], drop) == -own;
            if (beyond)
                return true;
        }
        return false;
    };
    return parts(x, y) || parts(y, x);
}

// The live triangles round each vertex, counted and filed side by side, each as its two
// far corners in its own turn from the vertex (taken where the triangles are read in turn;
// looked up from the vertex, they cost the test a third of its time). The whole search
// counts and files them in its own two passes over the triangles, in the same blocks, each
// live triangle handed on to it where the fans read it: one loop reads each triangle once
// for both (a pass of its own cost as much in its threads' start as in its reading).
class Fans
{
public:
    // Small enough that the steps of many cores end together.
    static constexpr std::size_t block = std::size_t(1) << 12;

    explicit Fans(const Work &work);

    // Counts block b's live triangles, each handed to take(t, tri) in turn. Made in the
    // caller's step, whose own counts then stay in registers.
    template<typename Take>
    [[gnu::always_inline]] inline void count(int b, const Take &take);
    // Once every block is counted, before any is filed.
    void counted();
    // Files block b's live triangles, each handed to take(t, tri) in turn.
    template<typename Take>
    [[gnu::always_inline]] inline void file(int b, const Take &take);
    // Once every block is filed, side by side: per vertex of step b's, whether its fan is
    // clear. Fewer vertices a step than triangles: a vertex costs more than a triangle's
    // filing.
    static constexpr std::size_t vertexBlock = std::size_t(1) << 10;
    int testSteps() const;
    void test(int b, char *clear) const;

private:
    // A block's triangles mostly use vertices numbered near each other: their corners in a
    // window round the first one are counted in the step's own slots, and each vertex's count
    // is added in once, which tells where the block's entries start in the vertex's run (a
    // fifth of the atomic adds of one a corner, and none in the filing). Corners outside the
    // window are counted one by one, each keeping its own place.
    static constexpr std::uint32_t window = 1u << 13;
    struct Places
    {
        std::uint32_t base = 0, lo = 0;
        std::vector<std::uint32_t> inWindow; // from lo on
        std::vector<std::uint32_t> outside;  // in the order of the corners
    };

    const Work &m_work;
    const std::size_t m_vertexCount;
    // A vertex's slot holds its count, then where its run begins, so that the run of v is
    // [begin[v], begin[v + 1]). The buffers are the kernel's zeroed pages, first touched by
    // the threads that fill them.
    TrelBigBuffer<std::uint32_t> begin;
    TrelBigBuffer<std::uint64_t> round;
    std::vector<Places> placesIn;
};

Fans::Fans(const Work &work)
    : m_work(work)
    , m_vertexCount(std::size_t(work.vertices.size()))
    , begin(m_vertexCount + 1)
    , placesIn((work.tris.size() + block - 1) / block)
{}

template<typename Take>
void Fans::count(int b, const Take &take)
{
    const std::size_t end = std::min(m_work.tris.size(), (std::size_t(b) + 1) * block);
    Places places;
    const std::uint32_t first = m_work.tris[std::size_t(b) * block][0];
    places.base = first > window / 2 ? first - window / 2 : 0;
    std::uint32_t local[window];
    std::memset(local, 0, sizeof local);
    std::uint32_t lo = window, hi = 0;
    for (std::size_t t = std::size_t(b) * block; t < end; ++t) {
        if (m_work.dead[t])
            continue;
        const Tri &tri = m_work.tris[t];
        take(t, tri);
        for (const std::uint32_t v : tri) {
            const std::uint32_t at = v - places.base;
            if (at < window) {
                ++local[at];
                lo = std::min(lo, at);
                hi = std::max(hi, at + 1);
            } else {
                places.outside.push_back(__atomic_fetch_add(&begin[v], 1u, __ATOMIC_RELAXED));
            }
        }
    }
    if (lo < hi) {
        places.lo = lo;
        places.inWindow.assign(local + lo, local + hi);
        for (std::uint32_t &count : places.inWindow)
            if (count != 0)
                count = __atomic_fetch_add(
                    &begin[places.base + lo + std::uint32_t(&count - places.inWindow.data())],
                    count, __ATOMIC_RELAXED);
    }
    placesIn[std::size_t(b)] = std::move(places);
}

void Fans::counted()
{
    std::uint32_t sum = 0;
    for (std::size_t v = 0; v <= m_vertexCount; ++v)
        sum += std::exchange(begin[v], sum);
    round = TrelBigBuffer<std::uint64_t>(sum, trelWrittenFirst);
}

template<typename Take>
void Fans::file(int b, const Take &take)
{
    const std::size_t end = std::min(m_work.tris.size(), (std::size_t(b) + 1) * block);
    Places &places = placesIn[std::size_t(b)];
    std::uint32_t at[window];
    for (std::size_t i = 0; i < places.inWindow.size(); ++i)
        at[places.lo + i] = begin[places.base + places.lo + i] + places.inWindow[i];
    const std::uint32_t *outside = places.outside.data();
    for (std::size_t t = std::size_t(b) * block; t < end; ++t) {
        if (m_work.dead[t])
            continue;
        const Tri &tri = m_work.tris[t];
        take(t, tri);
        for (int k = 0; k < 3; ++k) {
            // The far corners, the one after the vertex in the low half.
            const std::uint64_t far = std::uint64_t(tri[k == 2 ? 0 : k + 1])
                                      | std::uint64_t(tri[k == 0 ? 2 : k - 1]) << 32;
            const std::uint32_t v = tri[k], in = v - places.base;
            if (in < window)
                round[at[in]++] = far;
            else
                round[begin[v] + *outside++] = far;
        }
    }
    places = Places();
}

int Fans::testSteps() const
{
    return int((m_vertexCount + vertexBlock - 1) / vertexBlock);
}

// Per vertex, whether the live triangles round it lie as one fan that its shadow along an
// axis shows without overlap: each triangle turned the same way in the shadow, the far edges
// closing one loop (each corner once at either end) that winds round the vertex once. Two
// such triangles then meet in the shadow only in the vertex or along the edge they share,
// and each shows its own points apart, so in space too they meet in no more: no pair that
// shares a corner of a clear fan crosses. The turns are the filtered ones (undecided leaves
// the fan unclear); the winding counts the far edges that pass the shadow's half-line from
// the vertex along the first axis kept, from below to above, which a turn of less than half
// a circle can do only there.
void Fans::test(int b, char *clear) const
{
    const std::size_t vertexCount = m_vertexCount;
    const QVector3D *vertex = m_work.vertices.constData();
    const std::size_t end = std::min(vertexCount, (std::size_t(b) + 1) * vertexBlock);
    constexpr std::uint32_t widest = 64;
    std::uint32_t from[widest], to[widest];
    QVector3D fromAt[widest], toAt[widest];
    for (std::size_t v = std::size_t(b) * vertexBlock; v < end; ++v) {
        const std::uint32_t first = begin[v], m = begin[v + 1] - first;
        if (m < 3 || m > widest)
            continue;
        const QVector3D centre = vertex[v];
        QVector3D normal;
        bool apart = true; // no far corner is the vertex itself
        for (std::uint32_t i = 0; i < m; ++i) {
            from[i] = std::uint32_t(round[first + i]);
            to[i] = std::uint32_t(round[first + i] >> 32);
            apart = apart && from[i] != v && to[i] != v;
            fromAt[i] = vertex[from[i]];
            toAt[i] = vertex[to[i]];
            normal += QVector3D::crossProduct(fromAt[i] - centre, toAt[i] - centre);
        }
        if (!apart)
            continue;
        // One loop, each far corner once at either end: with each far end matched to
        // the first near end that is the same vertex, the matches take every triangle
        // once exactly where the near ends differ and the far ends are the same corners.
        std::uint64_t matched = 0;
        bool loop = true;
        for (std::uint32_t i = 0; i < m && loop; ++i) {
            std::uint32_t j = 0;
            while (j < m && from[j] != to[i])
                ++j;
            const std::uint64_t bit = std::uint64_t(1) << (j & (widest - 1));
            loop = j < m && !(matched & bit);
            matched |= bit;
        }
        if (!loop)
            continue;
        const float nx = std::abs(normal.x()), ny = std::abs(normal.y()), nz = std::abs(normal.z());
        const int drop = nx >= ny && nx >= nz ? 0 : ny >= nz ? 1 : 2;
        const int x = drop == 0 ? 1 : 0, y = drop == 2 ? 1 : 2;
        const double cx = double(centre[x]), cy = double(centre[y]);
        // The turns as filteredOrientation2(centre, from, to, drop) gives them, from the
        // same differences, all at once. A difference in double of two coordinates is 0
        // exactly where they are equal and has the sign of theirs, so the side of the
        // half-line is read from it too.
        std::uint32_t positive = 0, negative = 0, winding = 0;
        for (std::uint32_t i = 0; i < m; ++i) {
            const double ux = double(fromAt[i][x]) - cx, uy = double(fromAt[i][y]) - cy,
                         vx = double(toAt[i][x]) - cx, vy = double(toAt[i][y]) - cy;
            const double mx = std::max(std::abs(ux), std::abs(vx)),
                         my = std::max(std::abs(uy), std::abs(vy));
            const bool filtered
                = std::min(mx, my) >= orientation2Least && std::max(mx, my) < orientation2Most;
            const double det = ux * vy - uy * vx;
            const double eps = orientation2Bound * mx * my;
            const bool up = filtered && det > eps, down = filtered && det < -eps;
            positive += up;
            negative += down;
            const bool fromAbove = uy > 0 || (uy == 0 && ux > 0),
                       toAbove = vy > 0 || (vy == 0 && vx > 0);
            // Counter-clockwise, a far edge passes the half-line from below to above;
            // clockwise, from above to below.
            winding += fromAbove != toAbove && (up ? toAbove : fromAbove);
        }
        clear[v] = (positive == m || negative == m) && winding == 1;
    }
}

// How many corners two triangles share, and one shared corner in each (-1 where none).
struct SharedCorners
{
    int count = 0;
    int ia = -1;
    int ib = -1;
};

SharedCorners sharedCorners(const Tri &a, const Tri &b)
{
    SharedCorners shared;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (a[i] == b[j]) {
                ++shared.count;
                shared.ia = i;
                shared.ib = j;
            }
    return shared;
}

// Every corner but skip strictly on one side of a plane (side gives the orientation of a
// point to it); one on the plane leaves the question open.
template<typename Side, typename Corners>
bool allOnOneSide(const Side &side, const Corners &corners, int skip)
{
    CGAL::Orientation first = CGAL::COPLANAR;
    for (int i = 0; i < 3; ++i) {
        if (i == skip)
            continue;
        const CGAL::Orientation o = side(corners[i]);
        if (o == CGAL::COPLANAR || (first != CGAL::COPLANAR && o != first))
            return false;
        first = o;
    }
    return true;
}

// What the float filter alone tells of a segment whose ends lie strictly on either side of
// a triangle's plane: it passes through the triangle where its line turns alike round the
// three edges, and misses it where the line turns one way round one edge and the other way
// round another.
enum class Verdict { apart, crossing, open };

Verdict segmentThrough(const double (&u)[3], const double (&w)[3], const double (&t)[3][3])
{
    bool positive = false, negative = false, open = false;
    for (int i = 0; i < 3; ++i) {
        const int o = filteredOrientation(u, w, t[i], t[(i + 1) % 3]);
        positive = positive || o > 0;
        negative = negative || o < 0;
        open = open || o == 0;
        if (positive && negative)
            return Verdict::apart;
    }
    return open ? Verdict::open : Verdict::crossing;
}

// Two live triangles' verdict from the planes' sides of their corners (each side taken once,
// exactly) and the filtered turns of the edges that pass through the other's plane, before
// the full test of crossing, which decides the same where these do not (open): corners apart
// from the edge two neighbours share off its plane, or one triangle's corners (bar a shared
// one) all on one side of the other's plane; else, with no corner in the other's plane,
// triangles not in one plane meet exactly where an edge of one passes through the other
// (bar the edges at a shared corner, which the shared corner alone joins). Triangles that
// truly cross (many on one spot) are decided here too, and so are never tested twice.
Verdict quickVerdict(const Work &work, const Tri &a, const Tri &b, const SharedCorners &corners)
{
    const int shared = corners.count, ia = corners.ia, ib = corners.ib;
    if (shared >= 3)
        return Verdict::open;
    double pa[3][3], pb[3][3];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            pa[i][k] = double(work.vertices[qsizetype(a[i])][k]);
            pb[i][k] = double(work.vertices[qsizetype(b[i])][k]);
        }
    const PlaneSide planeA(pa);
    if (shared == 2) {
        int ob = 0;
        for (int i = 0; i < 3; ++i)
            if (b[i] != a[0] && b[i] != a[1] && b[i] != a[2])
                ob = i;
        // The plane of a's corners, which holds the shared edge: b's far corner off it.
        return planeA(pb[ob]) != CGAL::COPLANAR ? Verdict::apart : Verdict::open;
    }
    // The sides of each one's corners to the other's plane; a shared corner lies in both.
    const auto sidesOf
        = [shared](const PlaneSide &plane, const double(&p)[3][3], int skip, int(&side)[3]) {
              bool positive = false, negative = false, inPlane = false;
              for (int i = 0; i < 3; ++i) {
                  side[i] = shared == 1 && i == skip ? 0 : int(plane(p[i]));
                  if (shared == 1 && i == skip)
                      continue;
                  positive = positive || side[i] > 0;
                  negative = negative || side[i] < 0;
                  inPlane = inPlane || side[i] == 0;
              }
              return std::array<bool, 3>{positive, negative, inPlane};
          };
    int sb[3], sa[3];
    const std::array<bool, 3> ofB = sidesOf(planeA, pb, ib, sb);
    if (!ofB[2] && !(ofB[0] && ofB[1]))
        return Verdict::apart;
    const PlaneSide planeB(pb);
    const std::array<bool, 3> ofA = sidesOf(planeB, pa, ia, sa);
    if (!ofA[2] && !(ofA[0] && ofA[1]))
        return Verdict::apart;
    if (ofA[2] || ofB[2]) {
        // Apart, not neighbours, in one plane (a flat base's triangles): their shadows along
        // the axis a faces most, where no test in space decides.
        if (shared == 0 && ofB[2] && !ofB[0] && !ofB[1]) {
            double u[3], v[3];
            for (int k = 0; k < 3; ++k) {
                u[k] = pa[1][k] - pa[0][k];
                v[k] = pa[2][k] - pa[0][k];
            }
            const double n[3]
                = {std::abs(u[1] * v[2] - u[2] * v[1]), std::abs(u[2] * v[0] - u[0] * v[2]),
                   std::abs(u[0] * v[1] - u[1] * v[0])};
            const int drop = n[0] >= n[1] && n[0] >= n[2] ? 0 : n[1] >= n[2] ? 1 : 2;
            if (shadowsPart(pa, pb, drop))
                return Verdict::apart;
        }
        return Verdict::open;
    }
    // Every corner (bar a shared one) strictly off the other's plane, and some on either side.
    bool open = false;
    const auto through
        = [&](const double(&p)[3][3], const int(&side)[3], int skip, const double(&other)[3][3]) {
              for (int i = 0; i < 3; ++i) {
                  const int j = (i + 1) % 3;
                  if ((shared == 1 && (i == skip || j == skip)) || side[i] == side[j])
                      continue;
                  const Verdict v = segmentThrough(p[i], p[j], other);
                  if (v == Verdict::crossing)
                      return true;
                  open = open || v == Verdict::open;
              }
              return false;
          };
    if (through(pa, sa, ia, pb) || through(pb, sb, ib, pa))
        return Verdict::crossing;
    return open ? Verdict::open : Verdict::apart;
}

// Two triangles' shadows along an axis, lying apart each side of the line of an edge of one:
// the pairs of a smooth surface that share no corner are its neighbours' neighbours, and a
// flat base's lie in one plane, far from the plane tests' reach (the corners lie on both
// sides of the other's plane, or in it) but plainly apart in the shadow along the axis
// the first faces most. The turns are filtered as filteredOrientation2 filters them (the
// kernel's bound for the orientation of three points, twice over), but with one bound for
// all of a pair's turns, over the spans of its six corners in place of the differences of
// each turn: no difference of two of them is longer, rounded or not, and a larger bound
// only decides less. The range keeps the products clear of underflow and overflow, so that
// the bound holds; out of it the bound is infinite. The differences between the two
// triangles' corners serve both triangles' edges (b - a is -(a - b) to the bit, so a turn
// about b's edge is the negated product of the same differences), and a triangle's own turn,
// the same about each of its edges, is taken once. A lane of the kernel is a pair: where
// the processor takes two doubles a step, two pairs go at once.
template<typename V>
struct ShadowLanes;

template<>
struct ShadowLanes<double>
{
    static double min(double a, double b) { return b < a ? b : a; }
    static double max(double a, double b) { return a < b ? b : a; }
    // +1, -1 or 0 (undecided) by the bound.
    static double sign(double det, double eps) { return det > eps ? 1.0 : det < -eps ? -1.0 : 0.0; }
    static double bound(double spanX, double spanY)
    {
        const bool inRange
            = min(spanX, spanY) >= orientation2Least && max(spanX, spanY) < orientation2Most;
        return inRange ? orientation2Bound * spanX * spanY
                       : std::numeric_limits<double>::infinity();
    }
    static unsigned apart(double ma, double mb, double eps) { return (ma < -eps) | (mb > eps); }
};

#if defined(__SSE2__)
struct Two
{
    __m128d v;
};
inline Two operator-(Two a, Two b)
{
    return {_mm_sub_pd(a.v, b.v)};
}
inline Two operator*(Two a, Two b)
{
    return {_mm_mul_pd(a.v, b.v)};
}

template<>
struct ShadowLanes<Two>
{
    static Two min(Two a, Two b) { return {_mm_min_pd(b.v, a.v)}; }
    static Two max(Two a, Two b) { return {_mm_max_pd(b.v, a.v)}; }
    static Two sign(Two det, Two eps)
    {
        const __m128d above = _mm_cmpgt_pd(det.v, eps.v),
                      below = _mm_cmplt_pd(det.v, _mm_xor_pd(eps.v, _mm_set1_pd(-0.0)));
        return {
            _mm_or_pd(_mm_and_pd(above, _mm_set1_pd(1.0)), _mm_and_pd(below, _mm_set1_pd(-1.0)))};
    }
    static Two bound(Two spanX, Two spanY)
    {
        const __m128d least = _mm_min_pd(spanX.v, spanY.v), most = _mm_max_pd(spanX.v, spanY.v);
        const __m128d inRange = _mm_and_pd(_mm_cmpge_pd(least, _mm_set1_pd(orientation2Least)),
                                           _mm_cmplt_pd(most, _mm_set1_pd(orientation2Most)));
        const __m128d eps
            = _mm_mul_pd(_mm_mul_pd(_mm_set1_pd(orientation2Bound), spanX.v), spanY.v);
        return {_mm_or_pd(
            _mm_and_pd(inRange, eps),
            _mm_andnot_pd(inRange, _mm_set1_pd(std::numeric_limits<double>::infinity())))};
    }
    static unsigned apart(Two ma, Two mb, Two eps)
    {
        const __m128d minusEps = _mm_xor_pd(eps.v, _mm_set1_pd(-0.0));
        return unsigned(
            _mm_movemask_pd(_mm_or_pd(_mm_cmplt_pd(ma.v, minusEps), _mm_cmpgt_pd(mb.v, eps.v))));
    }
};
#endif

// The lanes (a bit each) whose shadows lie apart: x, y of a's corners, u, w of b's.
template<typename V>
unsigned shadowsApartIn(const V (&x)[3], const V (&y)[3], const V (&u)[3], const V (&w)[3])
{
    using L = ShadowLanes<V>;
    const V loX = L::min(L::min(L::min(x[0], x[1]), L::min(x[2], u[0])), L::min(u[1], u[2]));
    const V hiX = L::max(L::max(L::max(x[0], x[1]), L::max(x[2], u[0])), L::max(u[1], u[2]));
    const V loY = L::min(L::min(L::min(y[0], y[1]), L::min(y[2], w[0])), L::min(w[1], w[2]));
    const V hiY = L::max(L::max(L::max(y[0], y[1]), L::max(y[2], w[0])), L::max(w[1], w[2]));
    const V eps = L::bound(hiX - loX, hiY - loY);
    // The edges, each from its own corner to the next; a triangle's own turn from corner
    // 0 (to 1, then to 2 as the negated edge back from 2).
    const V aex[3] = {x[1] - x[0], x[2] - x[1], x[0] - x[2]},
            aey[3] = {y[1] - y[0], y[2] - y[1], y[0] - y[2]};
    const V bex[3] = {u[1] - u[0], u[2] - u[1], u[0] - u[2]},
            bey[3] = {w[1] - w[0], w[2] - w[1], w[0] - w[2]};
    const V ta = L::sign(aex[2] * aey[0] - aey[2] * aex[0], eps);
    const V tb = L::sign(bex[2] * bey[0] - bey[2] * bex[0], eps);
    // dx[c][k], dy[c][k]: b's corner k less a's corner c.
    V dx[3][3], dy[3][3];
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) {
            dx[c][k] = u[k] - x[c];
            dy[c][k] = w[k] - y[c];
        }
    // b's corners beyond the line of a's edge e (the side away from a's own turn, ta): the
    // largest of their turns times ta below -eps; a's beyond b's edge e, their turns about
    // it the negated ones of the same differences: the least times tb above eps. An
    // undecided own turn is 0, which leaves its edges deciding nothing.
    V ma = {}, mb = {};
    for (int e = 0; e < 3; ++e) {
        V wa = (aex[e] * dy[e][0] - aey[e] * dx[e][0]) * ta;
        V wb = (bex[e] * dy[0][e] - bey[e] * dx[0][e]) * tb;
        for (int k = 1; k < 3; ++k) {
            wa = L::max(wa, (aex[e] * dy[e][k] - aey[e] * dx[e][k]) * ta);
            wb = L::min(wb, (bex[e] * dy[k][e] - bey[e] * dx[k][e]) * tb);
        }
        ma = e == 0 ? wa : L::min(ma, wa);
        mb = e == 0 ? wb : L::max(mb, wb);
    }
    return L::apart(ma, mb, eps);
}

// Per pair of `pairs`, whether it shares no corner and its shadows lie apart (1, else 0).
void shadowsApartBatch(const Work &work, const TrelBoxPairs::Pair *pairs, std::size_t count,
                       char *apart)
{
    // The corners a batch at a time, a row per coordinate, so that the kernel reads lanes
    // side by side; a pair that shares a corner gets no span, which decides nothing.
    constexpr std::size_t lanes = 64;
    const QVector3D *vertex = work.vertices.constData();
    alignas(16) double ax[3][lanes], ay[3][lanes], bx[3][lanes], by[3][lanes];
    for (std::size_t first = 0; first < count; first += lanes) {
        const std::size_t m = std::min(lanes, count - first);
        for (std::size_t q = 0; q < m; ++q) {
            const Tri &a = work.tris[pairs[first + q].first],
                      &b = work.tris[pairs[first + q].second];
            // Counted rather than tested one by one: nine compares with no branch between.
            int shared = 0;
            for (int c = 0; c < 3; ++c)
                shared += int(a[c] == b[0]) + int(a[c] == b[1]) + int(a[c] == b[2]);
            const QVector3D &a0 = vertex[a[0]];
            const QVector3D n = QVector3D::crossProduct(vertex[a[1]] - a0, vertex[a[2]] - a0);
            const float nx = std::abs(n.x()), ny = std::abs(n.y()), nz = std::abs(n.z());
            const int drop = nx >= ny && nx >= nz ? 0 : ny >= nz ? 1 : 2;
            const int i = drop == 0 ? 1 : 0, j = drop == 2 ? 1 : 2;
            for (int c = 0; c < 3; ++c) {
                const QVector3D &p = vertex[a[c]], &r = vertex[b[c]];
                ax[c][q] = shared ? 0.0 : double(p[i]);
                ay[c][q] = shared ? 0.0 : double(p[j]);
                bx[c][q] = shared ? 0.0 : double(r[i]);
                by[c][q] = shared ? 0.0 : double(r[j]);
            }
        }
        std::size_t q = 0;
#if defined(__SSE2__)
        for (; q + 2 <= m; q += 2) {
            Two x[3], y[3], u[3], w[3];
            for (int c = 0; c < 3; ++c) {
                x[c].v = _mm_load_pd(&ax[c][q]);
                y[c].v = _mm_load_pd(&ay[c][q]);
                u[c].v = _mm_load_pd(&bx[c][q]);
                w[c].v = _mm_load_pd(&by[c][q]);
            }
            const unsigned both = shadowsApartIn(x, y, u, w);
            apart[first + q] = char(both & 1);
            apart[first + q + 1] = char(both >> 1 & 1);
        }
#endif
        for (; q < m; ++q) {
            double x[3], y[3], u[3], w[3];
            for (int c = 0; c < 3; ++c) {
                x[c] = ax[c][q];
                y[c] = ay[c][q];
                u[c] = bx[c][q];
                w[c] = by[c][q];
            }
            apart[first + q] = char(shadowsApartIn(x, y, u, w));
        }
    }
}

// Whether two live triangles cross beyond the corners and edge they share, as CGAL's test
// of a surface mesh counts them.
bool crossing(const Work &work, std::uint32_t s, std::uint32_t t)
{
    const Tri &a = work.tris[s], &b = work.tris[t];
    const SharedCorners corners = sharedCorners(a, b);
    const Verdict verdict = quickVerdict(work, a, b, corners);
    if (verdict != Verdict::open)
        return verdict == Verdict::crossing;
    const int shared = corners.count, ia = corners.ia, ib = corners.ib;
    const KPoint pa[3] = {work.point(a[0]), work.point(a[1]), work.point(a[2])};
    const KPoint pb[3] = {work.point(b[0]), work.point(b[1]), work.point(b[2])};
    if (shared >= 3)
        return true; // the same triangle twice
    if (shared == 2) {
        // Folded onto each other: the corners apart lie on one side of the edge, in its plane.
        int oa = 0, ob = 0;
        for (int i = 0; i < 3; ++i) {
            if (a[i] != b[0] && a[i] != b[1] && a[i] != b[2])
                oa = i;
            if (b[i] != a[0] && b[i] != a[1] && b[i] != a[2])
                ob = i;
        }
        const KPoint &p = pa[(oa + 1) % 3], &q = pa[(oa + 2) % 3];
        if (!CGAL::coplanar(p, q, pa[oa], pb[ob]))
            return false;
        return sameSideInPlane(p, q, pa[oa], pb[ob]);
    }
    // Corners of one triangle all on one side of the other's plane, apart from a shared
    // corner, leave them apart: the one meets that plane at most in the shared corner, which
    // the other's far side does not hold. Most pairs of neighbours part here, before the
    // costlier tests below.
    const auto apart = [shared](const KPoint plane[3], const KPoint corners[3], int skip) {
        const auto side = [plane](const KPoint &p) {
            return CGAL::orientation(plane[0], plane[1], plane[2], p);
        };
        return allOnOneSide(side, corners, shared == 1 ? skip : -1);
    };
    if (apart(pa, pb, ib) || apart(pb, pa, ia))
        return false;
    // In one plane (the neighbours of a flat base): the plane seen along an axis that shows
    // a as a triangle, which shows b as one too and keeps what meets, so the plane's own
    // filtered tests decide; the kernel's tests of triangles in one plane in space took
    // interval arithmetic at once.
    bool flat = true;
    for (int i = 0; i < 3 && flat; ++i)
        flat = (shared == 1 && i == ib)
               || CGAL::orientation(pa[0], pa[1], pa[2], pb[i]) == CGAL::COPLANAR;
    if (flat) {
        using P2 = Kernel::Point_2;
        for (const auto &[i, j] : {std::pair<int, int>(0, 1), {1, 2}, {0, 2}}) {
            const auto seen = [i = i, j = j](const KPoint &p) { return P2(p[i], p[j]); };
            if (CGAL::collinear(seen(pa[0]), seen(pa[1]), seen(pa[2])))
                continue;
            const Kernel::Triangle_2 fa(seen(pa[0]), seen(pa[1]), seen(pa[2])),
                fb(seen(pb[0]), seen(pb[1]), seen(pb[2]));
            if (shared == 1)
                return CGAL::do_intersect(
                           Kernel::Segment_2(seen(pa[(ia + 1) % 3]), seen(pa[(ia + 2) % 3])), fb)
                       || CGAL::do_intersect(
                           Kernel::Segment_2(seen(pb[(ib + 1) % 3]), seen(pb[(ib + 2) % 3])), fa);
            return CGAL::do_intersect(fa, fb);
        }
    }
    const Kernel::Triangle_3 ta(pa[0], pa[1], pa[2]), tb(pb[0], pb[1], pb[2]);
    if (shared == 1) {
        const Kernel::Segment_3 oppositeA(pa[(ia + 1) % 3], pa[(ia + 2) % 3]);
        const Kernel::Segment_3 oppositeB(pb[(ib + 1) % 3], pb[(ib + 2) % 3]);
        return CGAL::do_intersect(oppositeA, tb) || CGAL::do_intersect(oppositeB, ta);
    }
    return CGAL::do_intersect(ta, tb);
}

// Cell keys of points, for the "near what changed" test, in an open-addressed table of
// their own: a node-based set cost more than the rest of the test.
struct Cells
{
    double size = 1;
    static constexpr std::uint64_t empty = ~std::uint64_t(0);
    std::vector<std::uint64_t> table;
    std::uint64_t mask = 0;
    std::size_t count = 0; // keys filed

    static std::uint64_t key(std::int64_t x, std::int64_t y, std::int64_t z)
    {
        return (std::uint64_t(x & 0x1fffff) << 42) | (std::uint64_t(y & 0x1fffff) << 21)
               | std::uint64_t(z & 0x1fffff);
    }
    static std::uint64_t slot(std::uint64_t k) { return trelCellSlot(k); }
    std::int64_t cell(float v) const
    {
        return std::int64_t(std::floor(std::clamp(double(v) / size, -1e6, 1e6)));
    }
    void reserve(std::size_t keys)
    {
        std::size_t n = 64;
        while (n < 2 * keys)
            n *= 2;
        table.assign(n, empty);
        mask = n - 1;
        count = 0;
    }
    void insert(std::uint64_t k)
    {
        for (std::uint64_t at = slot(k) & mask;; at = (at + 1) & mask) {
            if (table[at] == k)
                return;
            if (table[at] == empty) {
                table[at] = k;
                ++count;
                return;
            }
        }
    }
    // The 27 cells around the cell of key k (the key's fields wrap as key() wraps them).
    void addAroundKey(std::uint64_t k)
    {
        const std::int64_t x = std::int64_t(k >> 42 & 0x1fffff),
                           y = std::int64_t(k >> 21 & 0x1fffff), z = std::int64_t(k & 0x1fffff);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz)
                    insert(key(x + dx, y + dy, z + dz));
    }
    bool hasKey(std::uint64_t k) const
    {
        for (std::uint64_t at = slot(k) & mask;; at = (at + 1) & mask) {
            if (table[at] == k)
                return true;
            if (table[at] == empty)
                return false;
        }
    }
    bool has(const QVector3D &p) const
    {
        return hasKey(key(cell(p.x()), cell(p.y()), cell(p.z())));
    }
    void addOwn(const QVector3D &p) { insert(key(cell(p.x()), cell(p.y()), cell(p.z()))); }
    bool hasAround(const QVector3D &p) const
    {
        const std::int64_t x = cell(p.x()), y = cell(p.y()), z = cell(p.z());
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz)
                    if (hasKey(key(x + dx, y + dy, z + dz)))
                        return true;
        return false;
    }
};

// The median edge length of a sample of the triangles: the cell of the "near" test, which a
// few long triangles (a flat base) must not widen.
double typicalEdge(const Work &work)
{
    std::vector<float> lengths;
    const std::size_t n = work.tris.size();
    const std::size_t stride = std::max<std::size_t>(1, n / 4096);
    for (std::size_t t = 0; t < n; t += stride) {
        if (work.dead[t])
            continue;
        const Tri &tri = work.tris[t];
        for (int k = 0; k < 3; ++k)
            lengths.push_back(
                (work.vertices[qsizetype(tri[k])] - work.vertices[qsizetype(tri[(k + 1) % 3])])
                    .length());
    }
    if (lengths.empty())
        return 1.0;
    std::nth_element(lengths.begin(), lengths.begin() + std::ptrdiff_t(lengths.size() / 2),
                     lengths.end());
    return std::max(double(lengths[lengths.size() / 2]), 1e-6);
}

// Per vertex, whether it lies near one of places.
std::vector<char> nearPlaces(const Work &work, const std::vector<QVector3D> &places,
                             double cellSize)
{
    std::vector<char> near(std::size_t(work.vertices.size()), 0);
    if (places.empty())
        return near;
    // A vertex is near a place when their cells are neighbours, which can be asked from
    // either side: the places' cells file their neighbourhoods (27 cells each) and each
    // vertex asks for its own cell, or the places file their own cells and each vertex asks
    // around itself (27 lookups). The first is taken while its table stays within a few
    // bytes a vertex (the later rounds', the first round's of a mesh with a few thousand
    // holes): on two cores every vertex's 27 lookups cost more than the rest of a round.
    // Many places (a mesh of a million holes) take the second, whose lookups stay in the
    // cache and run on every core.
    Cells cells;
    cells.size = cellSize;
    cells.reserve(places.size());
    for (const QVector3D &p : places)
        cells.addOwn(p);
    const bool around = 27 * cells.count <= near.size();
    if (around) {
        Cells neighbourhoods;
        neighbourhoods.size = cellSize;
        neighbourhoods.reserve(27 * cells.count);
        for (const std::uint64_t k : cells.table)
            if (k != Cells::empty)
                neighbourhoods.addAroundKey(k);
        cells = std::move(neighbourhoods);
    }
    // The vertices ask side by side: the table is only read now.
    const QVector3D *vertex = work.vertices.constData();
    const std::size_t count = near.size();
    constexpr std::size_t block = 1 << 15;
    TrelParallel::forEach(int((count + block - 1) / block), [&](int b) {
        const std::size_t end = std::min(count, (std::size_t(b) + 1) * block);
        for (std::size_t v = std::size_t(b) * block; v < end; ++v)
            near[v] = around ? cells.has(vertex[v]) : cells.hasAround(vertex[v]);
    });
    return near;
}

struct Crossing
{
    std::uint32_t first;
    std::uint32_t second;
    bool near; // one of the two lies near a change
};

struct Crossings
{
    std::vector<Crossing> pairs; // those kept, in the order of their triangles
    std::uint64_t found = 0;     // kept or only counted
    bool beyondKept = false;
    bool beyondTests = false;
    bool cancelled = false;

    bool complete() const { return !beyondKept && !beyondTests && !cancelled; }
};

// The crossing pairs among the live triangles, all of them (whole) or those near places;
// a degenerate triangle is a pair with itself. In the order of their triangles, whatever
// the order the boxes met in. Within the options' bounds: the boxes that meet come a batch
// at a time, the pairs past the kept ones are only counted, and the search stops once its
// tests are spent or the cancel flag is set.
Crossings findCrossings(const Work &work, bool whole, const std::vector<char> &near,
                        const TrelMeshFinishOptions &options, std::uint64_t budget,
                        std::uint64_t &spentBefore)
{
    // A whole search may be given no places to be near (an empty list).
    const auto isNear = [&near](const Tri &tri) {
        return !near.empty() && (near[tri[0]] || near[tri[1]] || near[tri[2]]);
    };
    const std::size_t n = work.tris.size();
    Crossings search;
    if (n == 0)
        return search;
    const std::uint64_t maxKept = std::uint64_t(std::max(0, options.maxCrossingPairs));
    // Which triangles take part, and which are degenerate: counted per block side by side,
    // then filed side by side where the counts before them put each block's. Degenerate
    // ones are few, a list of their own per block that has any. The count bounds the filed
    // triangles' corners for the tree; over the whole mesh, where every live triangle takes
    // part, the fans are counted and filed in the same two passes, which read each triangle
    // once for both (a pass costs its threads' start even when it has little to do).
    constexpr std::size_t block = Fans::block;
    const int blocks = int((n + block - 1) / block);
    std::vector<std::size_t> filedBefore(static_cast<std::size_t>(blocks) + 1, 0);
    std::vector<std::vector<Crossing>> pairsIn(static_cast<std::size_t>(blocks));
    std::vector<TrelBoxPairs::Bounds> boundsIn(static_cast<std::size_t>(blocks));
    std::optional<Fans> fans;
    if (whole)
        fans.emplace(work);
    // Over the whole mesh every live triangle takes part, handed on where the fans read it;
    // else those near the places.
    const auto eachNear = [&](int b, const auto &take) {
        const std::size_t end = std::min(n, (std::size_t(b) + 1) * block);
        for (std::size_t t = std::size_t(b) * block; t < end; ++t)
            if (!work.dead[t] && isNear(work.tris[t]))
                take(t, work.tris[t]);
    };
    const QVector3D *vertex = work.vertices.constData();
    TrelParallel::forEach(blocks, [&](int b) {
        std::size_t count = 0;
        // Moved in once: the lists of neighbouring blocks share cache lines, and growing
        // them in place made the threads wait on each other.
        std::vector<Crossing> pairsHere;
        constexpr float inf = std::numeric_limits<float>::infinity();
        TrelBoxPairs::Bounds box = {{inf, inf, inf}, {-inf, -inf, -inf}};
        const auto take = [&](std::size_t t, const Tri &tri) {
            if (CGAL::collinear(work.point(tri[0]), work.point(tri[1]), work.point(tri[2]))) {
                pairsHere.push_back({std::uint32_t(t), std::uint32_t(t), isNear(tri)});
                return;
            }
            ++count;
            const QVector3D &p = vertex[tri[0]], &q = vertex[tri[1]], &r = vertex[tri[2]];
            for (int k = 0; k < 3; ++k) {
                box.lo[k] = std::min({box.lo[k], p[k], q[k], r[k]});
                box.hi[k] = std::max({box.hi[k], p[k], q[k], r[k]});
            }
        };
        if (fans)
            fans->count(b, take);
        else
            eachNear(b, take);
        filedBefore[std::size_t(b) + 1] = count;
        boundsIn[std::size_t(b)] = box;
        if (!pairsHere.empty())
            pairsIn[std::size_t(b)] = std::move(pairsHere);
    });
    TrelBoxPairs::Bounds bounds = boundsIn[0];
    for (int b = 0; b < blocks; ++b) {
        filedBefore[std::size_t(b) + 1] += filedBefore[std::size_t(b)];
        search.found += pairsIn[std::size_t(b)].size();
        for (const Crossing &pair : pairsIn[std::size_t(b)])
            if (search.pairs.size() < maxKept)
                search.pairs.push_back(pair);
        for (int k = 0; k < 3; ++k) {
            bounds.lo[k] = std::min(bounds.lo[k], boundsIn[std::size_t(b)].lo[k]);
            bounds.hi[k] = std::max(bounds.hi[k], boundsIn[std::size_t(b)].hi[k]);
        }
    }
    search.beyondKept = search.found > maxKept;
    const auto inOrder = [](const Crossing &a, const Crossing &b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    };
    if (filedBefore.back() < 2) {
        std::sort(search.pairs.begin(), search.pairs.end(), inOrder);
        return search;
    }
    // The boxes that meet are found in a tree of boxes, part by part side by side, and
    // each part's pairs are tested exactly a batch at a time: every triangle's box meets
    // its neighbours', so the pairs are many more than the triangles and are never all
    // held. Where the triangles crowd (many on one spot, long ones whose boxes all meet)
    // the pairs grow with the square of the triangles: the tests spent are added up across
    // the parts and the stage's searches, and all stop once they pass the bound.
    // Over the whole mesh, most pairs whose boxes meet share a corner: those round a clear
    // fan are left out by the tree itself, and count only in the bound. The tree's first
    // pass is the filing's second, and the fans are tested side by side with its next.
    TrelBoxPairs::Filing filing;
    filing.run = [&](int b, std::uint64_t *into) {
        auto degenerate = pairsIn[std::size_t(b)].cbegin();
        const auto take = [&](std::size_t t, const Tri &) {
            if (degenerate != pairsIn[std::size_t(b)].cend() && degenerate->first == t)
                ++degenerate;
            else
                *into++ = t;
        };
        if (fans)
            fans->file(b, take);
        else
            eachNear(b, take);
    };
    filing.bounds = bounds;
    std::vector<char> clear;
    if (fans) {
        fans->counted();
        clear.assign(std::size_t(work.vertices.size()), 0);
        filing.sideSteps = fans->testSteps();
        filing.side = [&](int b) { fans->test(b, clear.data()); };
        filing.sideDone = [&] { fans.reset(); };
    }
    filing.starts = std::move(filedBefore);
    const TrelBoxPairs tree(work.vertices.constData(), work.tris[0].data(), filing,
                            clear.empty() ? nullptr : clear.data());
    pairsIn = {};
    std::atomic<std::uint64_t> spent{spentBefore}, found{search.found};
    std::atomic<bool> halt{false}, beyondKept{search.beyondKept}, beyondTests{false},
        cancelled{false};
    std::vector<std::vector<Crossing>> crossedIn(static_cast<std::size_t>(tree.parts()));
    TrelParallel::forEach(tree.parts(), [&](int part) {
        if (halt.load(std::memory_order_relaxed))
            return;
        std::vector<Crossing> &crossed = crossedIn[std::size_t(part)];
        std::vector<char> apart;
        tree.pairsOf(
            part, 4096,
            [&](const std::vector<TrelBoxPairs::Pair> &candidates, std::uint64_t tests,
                std::uint64_t partedByFans) {
                if (halt.load(std::memory_order_relaxed))
                    return false;
                if (stop(options)) {
                    cancelled = true;
                    halt = true;
                    return false;
                }
                const std::uint64_t cost
                    = tests
                      + TrelMeshFinishOptions::pairTestWeight * (candidates.size() + partedByFans);
                if (spent.fetch_add(cost, std::memory_order_relaxed) + cost > budget) {
                    beyondTests = true;
                    halt = true;
                    return false;
                }
                // Most pairs share no corner, and their shadows show them apart, two at a
                // time.
                apart.resize(candidates.size());
                shadowsApartBatch(work, candidates.data(), candidates.size(), apart.data());
                for (std::size_t k = 0; k < candidates.size(); ++k) {
                    const auto &[s, t] = candidates[k];
                    if (apart[k] || !crossing(work, s, t))
                        continue;
                    if (found.fetch_add(1, std::memory_order_relaxed) < maxKept)
                        crossed.push_back({s, t, isNear(work.tris[s]) || isNear(work.tris[t])});
                    else
                        beyondKept = true;
                }
                return true;
            });
    });
    spentBefore = spent.load();
    search.found = found.load();
    search.beyondKept = beyondKept.load();
    search.beyondTests = beyondTests.load();
    search.cancelled = cancelled.load();
    for (const std::vector<Crossing> &crossed : crossedIn)
        search.pairs.insert(search.pairs.end(), crossed.begin(), crossed.end());
    std::sort(search.pairs.begin(), search.pairs.end(), inOrder);
    return search;
}

// The holes bordered by open sides, each as the corners of the patch that closes it, in
// the patch's turn; a corner met twice (a pinched hole) closes the loop there.
std::vector<std::vector<std::uint32_t>> holeLoops(Edges &edges)
{
    // A patch side runs against each open side: from its end to its start.
    const std::vector<std::uint32_t> &open = edges.openSides();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> patchSides; // from, open side
    patchSides.reserve(open.size());
    for (const std::uint32_t s : open)
        patchSides.emplace_back(edges.to(s), s);
    std::sort(patchSides.begin(), patchSides.end());
    std::vector<char> used(patchSides.size(), 0);
    const auto firstFrom = [&](std::uint32_t v) -> std::size_t {
        auto at = std::lower_bound(patchSides.begin(), patchSides.end(),
                                   std::make_pair(v, std::uint32_t(0)));
        for (; at != patchSides.end() && at->first == v; ++at)
            if (!used[std::size_t(at - patchSides.begin())])
                return std::size_t(at - patchSides.begin());
        return none;
    };
    std::vector<std::vector<std::uint32_t>> loops;
    for (std::size_t i = 0; i < patchSides.size(); ++i) {
        if (used[i])
            continue;
        std::vector<std::uint32_t> loop;
        std::size_t at = i;
        const std::uint32_t begin = patchSides[i].first;
        while (at != none) {
            used[at] = 1;
            loop.push_back(patchSides[at].first);
            const std::uint32_t next = edges.from(patchSides[at].second);
            if (next == begin)
                break;
            at = firstFrom(next);
        }
        if (at == none)
            continue; // the border ends at a vertex it cannot leave
        // A corner met twice pinches the hole: each stretch between two visits is a hole
        // of its own.
        std::vector<std::uint32_t> stack;
        std::unordered_map<std::uint32_t, std::size_t> seen;
        for (const std::uint32_t v : loop) {
            const auto found = seen.find(v);
            if (found == seen.end()) {
                seen.emplace(v, stack.size());
                stack.push_back(v);
                continue;
            }
            std::vector<std::uint32_t> inner(stack.begin() + std::ptrdiff_t(found->second),
                                             stack.end());
            for (std::size_t k = found->second + 1; k < stack.size(); ++k)
                seen.erase(stack[k]);
            stack.resize(found->second + 1);
            if (inner.size() >= 3)
                loops.push_back(std::move(inner));
        }
        if (stack.size() >= 3)
            loops.push_back(std::move(stack));
    }
    return loops;
}

// The patch of least total area over the loop, with no diagonal on an edge the mesh has
// already and no triangle the mesh has already; false when there is none.
bool fillLoop(Work &work, const Edges &edges, const std::vector<std::uint32_t> &loop)
{
    const int n = int(loop.size());
    std::vector<QVector3D> corner;
    corner.resize(std::size_t(n));
    for (int k = 0; k < n; ++k)
        corner[std::size_t(k)] = work.vertices[qsizetype(loop[std::size_t(k)])];
    const auto at = [n](int a, int c) { return std::size_t(a) * std::size_t(n) + std::size_t(c); };
    constexpr double blocked = std::numeric_limits<double>::infinity();
    std::vector<double> weight(std::size_t(n) * std::size_t(n), 0.0);
    std::vector<int> split(std::size_t(n) * std::size_t(n), -1);
    const auto area = [&](int a, int m, int c) {
        const QVector3D u = corner[std::size_t(m)] - corner[std::size_t(a)],
                        v = corner[std::size_t(c)] - corner[std::size_t(a)];
        return 0.5 * double(QVector3D::crossProduct(u, v).length());
    };
    const auto usable = [&](int a, int c) {
        // A diagonal may not repeat a corner nor run along an edge there is already.
        if (c - a < 2 || (a == 0 && c == n - 1))
            return true;
        return loop[std::size_t(a)] != loop[std::size_t(c)]
               && !edges.hasEdge(loop[std::size_t(a)], loop[std::size_t(c)]);
    };
    for (int gap = 2; gap < n; ++gap)
        for (int a = 0; a + gap < n; ++a) {
            const int c = a + gap;
            double best = blocked;
            int bestSplit = -1;
            if (usable(a, c)) {
                for (int m = a + 1; m < c; ++m) {
                    const double w = weight[at(a, m)] + weight[at(m, c)];
                    if (w == blocked)
                        continue;
                    const std::uint32_t p = loop[std::size_t(a)], q = loop[std::size_t(m)],
                                        r = loop[std::size_t(c)];
                    if (p == q || q == r || p == r)
                        continue;
                    const double sum = w + area(a, m, c);
                    if (sum < best) {
                        best = sum;
                        bestSplit = m;
                    }
                }
            }
            weight[at(a, c)] = best;
            split[at(a, c)] = bestSplit;
        }
    if (split[at(0, n - 1)] < 0)
        return false;
    std::vector<Tri> patch;
    std::vector<std::pair<int, int>> ranges{{0, n - 1}};
    while (!ranges.empty()) {
        const auto [a, c] = ranges.back();
        ranges.pop_back();
        if (c - a < 2)
            continue;
        const int m = split[at(a, c)];
        if (m < 0)
            return false;
        patch.push_back({loop[std::size_t(a)], loop[std::size_t(m)], loop[std::size_t(c)]});
        ranges.emplace_back(a, m);
        ranges.emplace_back(m, c);
    }
    for (const Tri &t : patch)
        if (edges.hasTriangle(t[0], t[1], t[2]))
            return false; // the loop is a triangle's own rim: closing it makes a flat shell
    for (const Tri &t : patch)
        work.add(t);
    return true;
}

// The index list holds the stage's triangles, the added ones after the given: the live ones
// move down in order (an output slot never passes its input slot), and every list is
// compacted where it lies.
void writeBack(TrelModelData &mesh, const Work &work, std::vector<std::uint32_t> *origins,
               std::size_t inputs)
{
    QList<unsigned int> &indices = *mesh.getIndexArray();
    QList<QVector3D> *normals = mesh.getNormalArray();
    QList<QVector2D> *picked = mesh.getPickedFaceArray();
    const qsizetype corners = 3 * qsizetype(inputs);
    const bool normalsInStep = normals && normals->size() == corners;
    const bool pickedInStep = picked && picked->size() == corners;
    std::uint32_t *origin = origins && origins->size() == inputs ? origins->data() : nullptr;
    unsigned int *index = indices.data();
    QVector3D *normal = normalsInStep ? normals->data() : nullptr;
    QVector2D *pick = pickedInStep ? picked->data() : nullptr;
    // The live triangles between two cut ones move down together (nothing moves before the
    // first cut one), then the turned ones among them take their new normal and origin:
    // taken triangle by triangle, the pass took three times as long on a large mesh.
    const char *dead = work.dead.data();
    const char *turned = work.turned.data();
    // Entries `per` to a triangle, `run` triangles from triangle `from` to triangle `to`.
    const auto moveDown
        = [](auto *list, std::size_t per, std::size_t run, qsizetype to, std::size_t from) {
              if (list && qsizetype(from) != to)
                  std::memmove(list + per * std::size_t(to), list + per * from,
                               per * run * sizeof(*list));
          };
    qsizetype out = 0;
    for (std::size_t t = 0; t < inputs;) {
        const void *cut = std::memchr(dead + t, 1, inputs - t);
        const std::size_t end = cut ? std::size_t(static_cast<const char *>(cut) - dead) : inputs;
        const std::size_t run = end - t;
        moveDown(index, 3, run, out, t);
        moveDown(normal, 3, run, out, t);
        moveDown(pick, 3, run, out, t);
        moveDown(origin, 1, run, out, t);
        for (const char *at = turned + t;
             (at = static_cast<const char *>(std::memchr(at, 1, std::size_t(turned + end - at))));
             ++at) {
            const qsizetype to = out + (at - (turned + t));
            if (normal) {
                const Tri &tri = work.tris[std::size_t(to)];
                const QVector3D n = trelTriangleNormal(work.vertices[qsizetype(tri[0])],
                                                       work.vertices[qsizetype(tri[1])],
                                                       work.vertices[qsizetype(tri[2])]);
                normal[3 * to] = normal[3 * to + 1] = normal[3 * to + 2] = n;
            }
            if (origin)
                origin[to] = TrelMeshFinishOptions::originNew;
        }
        out += qsizetype(run);
        t = end + 1;
    }
    if (origin)
        origins->resize(std::size_t(out));
    if (normalsInStep)
        normals->resize(3 * out);
    if (pickedInStep)
        picked->resize(3 * out);
    for (std::size_t t = inputs; t < work.tris.size(); ++t) {
        if (work.dead[t])
            continue;
        const Tri tri = work.tris[t];
        for (int k = 0; k < 3; ++k)
            index[3 * out + k] = tri[std::size_t(k)];
        ++out;
        if (origin)
            origins->push_back(TrelMeshFinishOptions::originNew);
        if (normalsInStep) {
            const QVector3D n = trelTriangleNormal(work.vertices[qsizetype(tri[0])],
                                                   work.vertices[qsizetype(tri[1])],
                                                   work.vertices[qsizetype(tri[2])]);
            *normals << n << n << n;
        }
        if (pickedInStep)
            *picked << QVector2D() << QVector2D() << QVector2D();
    }
    indices.resize(3 * out);
}

// The partners of the half-edges of the live triangles in their written order, from the
// stage's edge table as it stands: half-edge 3 T + k runs from corner k + 2 of triangle T to
// its corner k, so it is side 3 t + (k + 2) mod 3 of the stage's triangle t. False where an
// edge is not shared by exactly two triangles run opposite ways, or a triangle has a
// repeated corner, which the builder treats otherwise; the table's partners go once they
// are handed on.
bool mirrorsOf(Work &work, Edges &edges, std::vector<std::uint32_t> &mirrors)
{
    const std::size_t n = work.tris.size();
    std::vector<std::uint32_t> &rank = work.partOf; // scratch of the part search
    rank.assign(n, none);
    // In blocks side by side: each block's live triangles counted, then ranked from the
    // block's start, then paired into a list of their own (the partners read are other
    // blocks' too, so the table cannot be overwritten as it is read).
    constexpr std::size_t block = std::size_t(1) << 15;
    const int blocks = int((n + block - 1) / block);
    const auto blockEnd = [n](int b) { return std::min(n, (std::size_t(b) + 1) * block); };
    std::vector<std::uint32_t> liveBefore(std::size_t(blocks) + 1, 0);
    std::atomic<bool> refused{false};
    TrelParallel::forEach(blocks, [&](int b) {
        std::uint32_t live = 0;
        for (std::size_t t = std::size_t(b) * block; t < blockEnd(b); ++t) {
            if (work.dead[t])
                continue;
            const Tri &tri = work.tris[t];
            if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2])
                refused = true;
            ++live;
        }
        liveBefore[std::size_t(b) + 1] = live;
    });
    if (refused)
        return false;
    for (int b = 0; b < blocks; ++b)
        liveBefore[std::size_t(b) + 1] += liveBefore[std::size_t(b)];
    TrelParallel::forEach(blocks, [&](int b) {
        std::uint32_t next = liveBefore[std::size_t(b)];
        for (std::size_t t = std::size_t(b) * block; t < blockEnd(b); ++t)
            if (!work.dead[t])
                rank[t] = next++;
    });
    const std::vector<std::uint32_t> &across = edges.across;
    mirrors.assign(3 * std::size_t(liveBefore.back()), none);
    TrelParallel::forEach(blocks, [&](int b) {
        for (std::size_t t = std::size_t(b) * block; t < blockEnd(b) && !refused; ++t) {
            if (work.dead[t])
                continue;
            for (std::uint32_t k = 0; k < 3; ++k) {
                const std::uint32_t side = std::uint32_t(3 * t) + (k + 2) % 3;
                const std::uint32_t other = across[side];
                if (other == none || work.dead[other / 3] || edges.from(other) != edges.to(side)) {
                    refused = true;
                    break;
                }
                mirrors[3 * std::size_t(rank[t]) + k] = 3 * rank[other / 3] + (other % 3 + 1) % 3;
            }
        }
    });
    if (refused) {
        std::vector<std::uint32_t>().swap(mirrors);
        return false;
    }
    std::vector<std::uint32_t>().swap(edges.across);
    return true;
}

} // namespace

TrelMeshFinishResult trelFinishRepair(TrelModelData &mesh, const TrelMeshFinishOptions &options)
{
    if (options.mirrors)
        options.mirrors->clear();
    const QList<QVector3D> *vertices = mesh.getVertexArray();
    QList<unsigned int> *indices = mesh.getIndexArray();
    if (!vertices || !indices || indices->size() % 3 != 0)
        return {};
    const qsizetype vertexCount = vertices->size();
    for (const unsigned int v : std::as_const(*indices))
        if (qsizetype(v) >= vertexCount)
            return {};
    // A coordinate that is no number has no cell, no box and no side of a plane: every
    // search here would read it as some place it is not.
    for (const QVector3D &p : *vertices)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z())) {
            TrelMeshFinishResult refused;
            refused.nonFinite = true;
            return refused;
        }
    Work work{*vertices, TriList(*indices), {}, {}, {}, {}, {}, {}, nullptr};
    const std::size_t n = std::size_t(indices->size() / 3);
    // Room for what the rounds add (a small share of the mesh), asked for once: growing the
    // triangles and every table sized by them would copy each beside itself.
    const std::size_t room = n + std::max<std::size_t>(1024, n / 64);
    work.tris.reserve(room);
    work.dead.reserve(room);
    work.turned.reserve(room);
    work.dead.assign(n, 0);
    work.turned.assign(n, 0);
    // A stage that does not keep its work leaves the list as it came: the turned triangles
    // turned back, the added ones gone.
    const auto restore = [&work, n] {
        for (std::size_t t = 0; t < n; ++t)
            if (work.turned[t])
                std::swap(work.tris[t][1], work.tris[t][2]);
        work.tris.truncate(n);
    };

    const bool whole = qsizetype(n) <= options.wholeSearchTriangles;
    work.result.searchedWhole = whole;
    const double cellSize = 0.5 * typicalEdge(work);
    std::vector<QVector3D> places = options.around;
    places.erase(std::remove_if(places.begin(), places.end(),
                                [](const QVector3D &p) {
                                    return !std::isfinite(p.x()) || !std::isfinite(p.y())
                                           || !std::isfinite(p.z());
                                }),
                 places.end());
    // The centres of the first few pairs, while the triangles are the stage's.
    const auto placesOf = [&work](const std::vector<Crossing> &pairs) {
        QList<QVector3D> centres;
        for (const Crossing &pair : pairs) {
            if (centres.size() >= 20)
                break;
            QVector3D centre;
            for (const std::uint32_t t : {pair.first, pair.second})
                for (const std::uint32_t v : work.tris[t])
                    centre += work.vertices[qsizetype(v)];
            centres.append(centre / 6.0f);
        }
        return centres;
    };
    // A search that could not finish within its bounds leaves nothing to go by: the mesh
    // stays as the repair left it, with what was counted. The tests are bounded for the
    // stage, its rounds' searches together.
    const std::uint64_t budget = options.baseTests + options.testsPerTriangle * n;
    std::uint64_t spent = 0;
    const auto search = [&](const std::vector<char> &near, std::vector<Crossing> &into,
                            TrelMeshFinishResult &left) {
        Crossings found = findCrossings(work, whole, near, options, budget, spent);
        if (found.complete()) {
            into = std::move(found.pairs);
            return true;
        }
        left = TrelMeshFinishResult();
        left.searchedWhole = whole;
        left.cancelled = found.cancelled;
        left.beyondBounds = !found.cancelled;
        left.crossingsBeyondKept = found.beyondKept;
        left.selfIntersections = int(
            std::min<std::uint64_t>(found.found, std::uint64_t(std::numeric_limits<int>::max())));
        left.selfIntersectionPlaces = placesOf(found.pairs);
        restore();
        return false;
    };
    TrelMeshFinishResult left;
    Edges edges(work);
    work.edges = &edges;
    std::vector<Crossing> crossings;
    // What the mesh had before this stage, for a stage that cannot end clean.
    std::vector<Crossing> firstCrossings;
    for (int round = 0; round <= options.rounds; ++round) {
        if (stop(options)) {
            restore();
            TrelMeshFinishResult cancelled;
            cancelled.cancelled = true;
            return cancelled;
        }
        work.changedAt.clear();
        // Crossings are cut out only near what the repair changed: elsewhere they are the
        // model's own (parts placed through each other), counted but left as they are.
        const std::vector<char> near = nearPlaces(work, places, cellSize);
        const bool searched = whole || !places.empty();
        if (round == options.rounds) {
            if (searched && !search(near, crossings, left))
                return left;
            break;
        }
        // The crossings are searched before this round's cuts, and the pairs those take away
        // dropped after: a pair is the same whichever others are searched beside it, and in
        // the first round the search's boxes then come before the edge table, not beside it.
        crossings.clear();
        if (searched && !search(near, crossings, left))
            return left;
        // Built once, and kept true from here on as triangles are cut, turned and added.
        if (!edges.built())
            edges.build(work.tris.capacity());
        bool cut = cutCrowdedEdges(work, edges);
        const int turnedBefore = work.result.turnedTriangles;
        std::vector<char> wasTurned = work.turned;
        cut = orientParts(work, edges) || cut;
        // The part search's scratch is made again in the next round, not held through the
        // crossing search.
        std::vector<std::uint32_t>().swap(work.partOf);
        std::vector<char>().swap(work.flip);
        if (work.result.turnedTriangles != turnedBefore)
            for (std::size_t t = 0; t < wasTurned.size(); ++t)
                if (wasTurned[t] != work.turned[t])
                    edges.turned(std::uint32_t(t));
        std::vector<char>().swap(wasTurned);
        crossings.erase(std::remove_if(crossings.begin(), crossings.end(),
                                       [&work](const Crossing &pair) {
                                           return work.dead[pair.first] || work.dead[pair.second];
                                       }),
                        crossings.end());
        if (round == 0)
            firstCrossings = crossings;
        bool crossingsLeft = false;
        // From the second round on, crossings that came back take the triangles around
        // them too, so that a stray corner (a vertex nudged off its place) leaves the hole.
        std::vector<char> ring(round > 0 ? std::size_t(work.vertices.size()) : 0, 0);
        for (const Crossing &pair : crossings) {
            if (!pair.near) {
                crossingsLeft = true;
                continue;
            }
            for (const std::uint32_t t : {pair.first, pair.second}) {
                if (!ring.empty())
                    for (const std::uint32_t v : work.tris[t])
                        ring[v] = 1;
                work.kill(t);
            }
            cut = true;
        }
        if (!ring.empty() && cut)
            for (std::size_t t = 0; t < work.tris.size(); ++t)
                if (!work.dead[t]
                    && (ring[work.tris[t][0]] || ring[work.tris[t][1]] || ring[work.tris[t][2]]))
                    work.kill(std::uint32_t(t));
        if (stop(options)) {
            restore();
            TrelMeshFinishResult cancelled;
            cancelled.cancelled = true;
            return cancelled;
        }
        bool filled = false;
        for (const std::vector<std::uint32_t> &loop : holeLoops(edges)) {
            // A fill's cost grows with the cube of its loop: the next round's start stops.
            if (stop(options))
                break;
            if (int(loop.size()) <= options.maxHoleEdges)
                filled = fillLoop(work, edges, loop) || filled;
        }
        edges.fileAdded();
        if (!cut && !filled) {
            if (!crossingsLeft)
                crossings.clear();
            break;
        }
        places = work.changedAt; // the next round looks where this one changed things
    }
    if (options.rounds == 0)
        firstCrossings = crossings;
    // A stage that cut triangles out and still does not end with a closed surface free of
    // crossings would only have made the mesh different, not better: the mesh stays as the
    // repair left it, and what it has is reported.
    bool endsClean = crossings.empty();
    if (endsClean) {
        if (!edges.built())
            edges.build();
        endsClean = edges.openSides().empty() && edges.crowdedEdges().empty();
    }
    std::size_t live = 0;
    for (const char d : work.dead)
        live += d ? 0 : 1;
    // Cutting out most of the mesh is no repair (a soup of loose triangles, a flat sheet
    // capped over itself): the mesh stays as the repair left it and is reported refused.
    const bool refuse = live == 0 || work.result.removedTriangles > std::max<int>(64, int(n / 4));
    if (refuse || (!endsClean && work.result.removedTriangles > 0)) {
        TrelMeshFinishResult kept;
        kept.refused = refuse;
        kept.removedTriangles = refuse ? work.result.removedTriangles : 0;
        kept.searchedWhole = whole;
        kept.selfIntersections = int(firstCrossings.size());
        kept.selfIntersectionPlaces = placesOf(firstCrossings);
        restore();
        return kept;
    }
    // Pairs that share a triangle count once per pair, as CGAL lists them.
    work.result.selfIntersections = int(crossings.size());
    work.result.selfIntersectionPlaces = placesOf(crossings);
    // The partners come from the table while it still names the stage's triangles.
    if (options.mirrors && endsClean) {
        edges.releaseLookup();
        std::vector<char>().swap(work.flip);
        if (!mirrorsOf(work, edges, *options.mirrors))
            options.mirrors->clear();
    }
    if (work.result.changed())
        writeBack(mesh, work, options.origins, n);

    return work.result;
}

QString trelFinishLeftMessage(const TrelMeshFinishResult &result)
{
    const QLocale locale;
    if (result.nonFinite)
        return QCoreApplication::translate("TrelMeshFinish",
                                           "This model has coordinates that are not numbers; "
                                           "the repair left it as it was.");
    if (!result.beyondBounds)
        return QString();
    if (result.crossingsBeyondKept)
        return QCoreApplication::translate("TrelMeshFinish",
                                           "At least %1 pairs of crossing triangles, more "
                                           "than the repair takes out: it left this model as "
                                           "it was.")
            .arg(locale.toString(result.selfIntersections));
    return QCoreApplication::translate("TrelMeshFinish",
                                       "Its triangles crowd so that the search for crossing "
                                       "triangles stopped at its bound: the repair left this "
                                       "model as it was.");
}

TrelMeshFinishResult trelCountCrossings(TrelModelData &mesh, int bound,
                                        const std::atomic<bool> *cancel)
{
    TrelMeshFinishOptions count;
    count.rounds = 0;
    count.wholeSearchTriangles = std::numeric_limits<int>::max();
    count.maxCrossingPairs = bound;
    count.cancel = cancel;
    return trelFinishRepair(mesh, count);
}

TrelCrossingSearch trelFindCrossings(const TrelModelData &mesh,
                                     const std::vector<std::pair<QVector3D, QVector3D>> *within)
{
    TrelCrossingSearch found;
    const QList<QVector3D> *vertices = mesh.getVertexArray();
    const QList<unsigned int> *indices = mesh.getIndexArray();
    if (!vertices || !indices || indices->isEmpty())
        return found;
    const qsizetype vertexCount = vertices->size();
    if (indices->size() % 3 != 0) {
        found.pairs = 1;
        return found;
    }
    // Corners past the vertices, and coordinates that are no number (no cell, no box):
    // such a mesh cannot be checked. Side by side, a block of each list per step.
    constexpr qsizetype checkBlock = qsizetype(1) << 16;
    const qsizetype cornerBlocks = (indices->size() + checkBlock - 1) / checkBlock,
                    vertexBlocks = (vertexCount + checkBlock - 1) / checkBlock;
    std::atomic<bool> pastTheVertices{false}, noNumber{false};
    TrelParallel::forEach(int(cornerBlocks + vertexBlocks), [&](int step) {
        bool bad = false;
        if (step < cornerBlocks) {
            const unsigned int *corner = indices->constData();
            const qsizetype end = std::min(indices->size(), (step + 1) * checkBlock);
            for (qsizetype k = step * checkBlock; k < end; ++k)
                bad |= qsizetype(corner[k]) >= vertexCount;
            if (bad)
                pastTheVertices = true;
            return;
        }
        const QVector3D *p = vertices->constData();
        const qsizetype first = (step - cornerBlocks) * checkBlock,
                        end = std::min(vertexCount, first + checkBlock);
        for (qsizetype v = first; v < end; ++v)
            bad |= !std::isfinite(p[v].x()) || !std::isfinite(p[v].y()) || !std::isfinite(p[v].z());
        if (bad)
            noNumber = true;
    });
    if (pastTheVertices || noNumber) {
        found.pairs = 1;
        found.complete = pastTheVertices || !noNumber;
        return found;
    }
    const Work work{*vertices,
                    TriList(*indices),
                    std::vector<char>(std::size_t(indices->size() / 3), 0),
                    {},
                    {},
                    {},
                    {},
                    {},
                    nullptr};
    // The whole search asks of no places: it fills no list.
    std::vector<char> near(within ? std::size_t(vertexCount) : 0, 0);
    if (within)
        for (qsizetype v = 0; v < vertexCount; ++v) {
            const QVector3D &p = (*vertices)[v];
            for (const auto &[lo, hi] : *within)
                if (p.x() >= lo.x() && p.y() >= lo.y() && p.z() >= lo.z() && p.x() <= hi.x()
                    && p.y() <= hi.y() && p.z() <= hi.z()) {
                    near[std::size_t(v)] = 1;
                    break;
                }
        }
    // Within the stage's own bounds, so that a crowded mesh is told as one that could not
    // be checked rather than searched for minutes.
    const TrelMeshFinishOptions options;
    const std::uint64_t budget
        = options.baseTests + options.testsPerTriangle * std::uint64_t(work.tris.size());
    std::uint64_t spent = 0;
    const Crossings crossings = findCrossings(work, !within, near, options, budget, spent);
    found.pairs = int(
        std::min<std::uint64_t>(crossings.found, std::uint64_t(std::numeric_limits<int>::max())));
    found.complete = crossings.complete();
    if (!found.complete)
        found.pairs = std::max(found.pairs, 1);
    for (const Crossing &pair : crossings.pairs) {
        if (found.places.size() >= 20)
            break;
        QVector3D centre;
        for (const std::uint32_t t : {pair.first, pair.second})
            for (const std::uint32_t v : work.tris[t])
                centre += work.vertices[qsizetype(v)];
        found.places.append(centre / 6.0f);
    }
    return found;
}

QString TrelOpenEdgeShare::message() const
{
    const QLocale locale;
    return QCoreApplication::translate("TrelMeshFinish",
                                       "This model cannot be closed: it has %1 holes, and %2 of "
                                       "its %3 edges are open (%4 triangles).")
        .arg(locale.toString(holes), locale.toString(openEdges), locale.toString(edges),
             locale.toString(triangles));
}

TrelOpenEdgeShare trelMeasureOpenEdges(const TrelModelData &mesh, const std::atomic<bool> *cancel)
{
    TrelOpenEdgeShare share;
    const auto stop = [cancel, &share] {
        if (cancel && cancel->load())
            share.cancelled = true;
        return share.cancelled;
    };
    const QList<unsigned int> *indexArray = mesh.getIndexArray();
    const QList<QVector3D> *vertexArray = mesh.getVertexArray();
    if (stop() || !indexArray || !vertexArray)
        return share;
    const QList<unsigned int> &indices = *indexArray;
    const std::size_t n = std::size_t(vertexArray->size());
    const std::size_t corners = std::size_t(indices.size()) / 3 * 3;
    if (n >= none || corners >= none)
        return share;
    share.triangles = qsizetype(corners / 3);
    const auto next = [](std::size_t c) { return c - c % 3 + (c % 3 + 1) % 3; };
    const auto from = [&indices](std::size_t c) { return std::uint32_t(indices[qsizetype(c)]); };
    const auto to = [&](std::size_t c) { return from(next(c)); };
    // Triangles that cannot be read (a corner past the vertices, a repeated corner) are
    // left out.
    const auto readable = [&](std::size_t c) {
        const std::size_t first = c - c % 3;
        const std::uint32_t a = from(first), b = from(first + 1), d = from(first + 2);
        return a < n && b < n && d < n && a != b && b != d && a != d;
    };
    constexpr std::size_t pollEvery = 1 << 16;
    // Counting passes file each corner (the edge it starts) twice: under its lower vertex,
    // to find edges used once, and under its start, to walk round a vertex.
    std::vector<std::uint32_t> lowStart(n + 1, 0), outStart(n + 1, 0);
    for (std::size_t c = 0; c < corners; ++c) {
        if (c % pollEvery == 0 && stop())
            return share;
        if (!readable(c))
            continue;
        ++lowStart[std::min(from(c), to(c)) + 1];
        ++outStart[from(c) + 1];
    }
    for (std::size_t v = 0; v < n; ++v) {
        lowStart[v + 1] += lowStart[v];
        outStart[v + 1] += outStart[v];
    }
    std::vector<std::uint32_t> low(lowStart[n]), out(outStart[n]);
    {
        std::vector<std::uint32_t> lowFill(lowStart.begin(), lowStart.end() - 1);
        std::vector<std::uint32_t> outFill(outStart.begin(), outStart.end() - 1);
        for (std::size_t c = 0; c < corners; ++c) {
            if (c % pollEvery == 0 && stop())
                return share;
            if (!readable(c))
                continue;
            low[lowFill[std::min(from(c), to(c))]++] = std::uint32_t(c);
            out[outFill[from(c)]++] = std::uint32_t(c);
        }
    }
    std::vector<char> open(corners, 0);
    for (std::size_t v = 0; v < n; ++v) {
        if (v % pollEvery == 0 && stop())
            return share;
        const auto first = low.begin() + lowStart[v];
        const auto last = low.begin() + lowStart[v + 1];
        const auto upper = [&](std::uint32_t c) { return std::max(from(c), to(c)); };
        std::sort(first, last, [&](std::uint32_t x, std::uint32_t y) {
            return upper(x) < upper(y) || (upper(x) == upper(y) && x < y);
        });
        for (auto run = first; run != last;) {
            const auto end
                = std::find_if(run, last, [&](std::uint32_t c) { return upper(c) != upper(*run); });
            ++share.edges;
            if (end - run == 1) {
                ++share.openEdges;
                open[*run] = 1;
            }
            run = end;
        }
    }
    // A hole is a loop of open edges: from an open edge into vertex b on to an open edge
    // out of b. Round b across its shared edges one comes to the open edge at the far end
    // of the same fan of triangles; where holes touch at b (two fans), the hole goes on
    // at the other fan's, so touching holes stay apart as the repairs fill them.
    const auto acrossFan = [&](std::uint32_t e) -> std::uint32_t {
        std::uint32_t at = std::uint32_t(next(e));
        for (int guard = 0; guard < 256; ++guard) {
            if (open[at])
                return at;
            const std::uint32_t b = from(at), c = to(at);
            std::uint32_t twin = none;
            for (std::uint32_t k = outStart[c]; k < outStart[c + 1]; ++k)
                if (to(out[k]) == b && out[k] / 3 != at / 3) {
                    twin = out[k];
                    break;
                }
            if (twin == none)
                return none;
            at = std::uint32_t(next(twin));
        }
        return none;
    };
    std::vector<char> walked(corners, 0);
    const auto successor = [&](std::uint32_t e) -> std::uint32_t {
        const std::uint32_t fan = acrossFan(e);
        const std::uint32_t b = to(e);
        std::uint32_t other = none;
        for (std::uint32_t k = outStart[b]; k < outStart[b + 1] && other == none; ++k)
            if (open[out[k]] && out[k] != fan && !walked[out[k]])
                other = out[k];
        return other != none ? other : fan;
    };
    for (std::size_t c = 0; c < corners; ++c) {
        if (c % pollEvery == 0 && stop())
            return share;
        if (!open[c] || walked[c])
            continue;
        ++share.holes;
        for (std::uint32_t e = std::uint32_t(c); e != none && !walked[e]; e = successor(e))
            walked[e] = 1;
    }
    return share;
}
