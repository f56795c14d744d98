#include "meshlib/TrelMeshOpenings.h"

#include "scene/TrelModelData.h"
#include "scenegraph/TrelParallel.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <numeric>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

QString tr(const char *text, int n = -1)
{
    return QCoreApplication::translate("TrelMeshOpenings", text, nullptr, n);
}

// Disjoint sets over dense numbers, with path halving: the census runs on meshes of
// millions of triangles.
struct DenseSets
{
    std::vector<unsigned> parent;

    explicit DenseSets(size_t n)
        : parent(n)
    {
        std::iota(parent.begin(), parent.end(), 0u);
    }
    unsigned find(unsigned x)
    {
        while (parent[x] != x) {
            parent[x] = parent[parent[x]];
            x = parent[x];
        }
        return x;
    }
    void unite(unsigned a, unsigned b) { parent[find(a)] = find(b); }
};

// Disjoint sets that several threads join at once: a set's root is its lowest member, so
// every link points to a lower number and no thread can close a loop; a root is linked
// only while it is one (compare and swap), and halving a path writes only a member's
// ancestor over its parent, which any thread may do. Which member is a set's root does
// not depend on the threads' order.
struct SharedSets
{
    std::vector<unsigned> parent;

    explicit SharedSets(size_t n)
        : parent(n)
    {
        std::iota(parent.begin(), parent.end(), 0u);
    }
    unsigned load(unsigned x) const { return __atomic_load_n(&parent[x], __ATOMIC_RELAXED); }
    unsigned find(unsigned x)
    {
        for (;;) {
            const unsigned up = load(x);
            if (up == x)
                return x;
            const unsigned upper = load(up);
            if (upper != up)
                __atomic_store_n(&parent[x], upper, __ATOMIC_RELAXED);
            x = upper;
        }
    }
    void unite(unsigned a, unsigned b)
    {
        for (;;) {
            a = find(a);
            b = find(b);
            if (a == b)
                return;
            if (a < b)
                std::swap(a, b);
            unsigned root = a;
            if (__atomic_compare_exchange_n(&parent[a], &root, b, false, __ATOMIC_RELAXED,
                                            __ATOMIC_RELAXED))
                return;
        }
    }
    // Every other member lies below its parent.
    bool isRoot(unsigned x) const { return load(x) == x; }
};

struct EdgeUse
{
    unsigned from = 0; // the first use's direction
    unsigned to = 0;
    int uses = 0;
    int sameWay = 0; // later uses running from -> to
};

// Rounded to hundredths first, so that a centre a hair below zero reads 0.00, not -0.00.
double hundredths(float v)
{
    return std::round(double(v) * 100.0) / 100.0 + 0.0;
}

QString point(const QVector3D &p)
{
    return QStringLiteral("(%1, %2, %3)")
        .arg(hundredths(p.x()), 0, 'f', 2)
        .arg(hundredths(p.y()), 0, 'f', 2)
        .arg(hundredths(p.z()), 0, 'f', 2);
}

// The index list as both counts read it: whole triangles only, and a triangle readable when
// each corner names a vertex.
struct Corners
{
    const unsigned *corner = nullptr;
    size_t vertexCount = 0;
    size_t cornerSlots = 0;
    bool readable(size_t k) const
    {
        return corner[k] < vertexCount && corner[k + 1] < vertexCount
               && corner[k + 2] < vertexCount;
    }
};

bool cornersOf(const TrelModelData &mesh, Corners &out)
{
    const QList<unsigned int> *indices = mesh.getIndexArray();
    const QList<QVector3D> *vertices = mesh.getVertexArray();
    if (!indices || !vertices)
        return false;
    out.vertexCount = size_t(vertices->size());
    out.corner = indices->constData();
    out.cornerSlots = size_t(indices->size() / 3) * 3;
    return true;
}

} // namespace

TrelMeshOpenings trelFindOpenings(const TrelModelData &mesh)
{
    TrelMeshOpenings out;
    Corners cs;
    if (!cornersOf(mesh, cs))
        return out;
    const size_t vertexCount = cs.vertexCount;
    const unsigned *corner = cs.corner;
    const size_t cornerSlots = cs.cornerSlots;
    const QList<QVector3D> *vertices = mesh.getVertexArray();
    const auto readable = [&cs](size_t k) { return cs.readable(k); };

    // The edges bucketed by their lower vertex, each bucket in the order the triangles
    // give them: two passes over the index list and no hash table, which on a mesh of
    // half a million triangles cost more than the rest of the census together.
    std::vector<unsigned> bucketStart(vertexCount + 1, 0);
    DenseSets parts(vertexCount);
    for (size_t k = 0; k < cornerSlots; k += 3) {
        if (!readable(k))
            continue;
        ++out.triangles;
        for (size_t c = 0; c < 3; ++c) {
            const unsigned a = corner[k + c], b = corner[k + (c + 1) % 3];
            if (a != b) // a collapsed corner is no edge
                ++bucketStart[std::min(a, b) + 1];
        }
        parts.unite(corner[k], corner[k + 1]);
        parts.unite(corner[k + 1], corner[k + 2]);
    }
    for (size_t v = 0; v < vertexCount; ++v)
        bucketStart[v + 1] += bucketStart[v];
    // A side is the index slot of the corner an edge leaves; the edge runs to the next
    // corner of its triangle.
    const auto endOf = [corner](unsigned slot) { return corner[slot - slot % 3 + (slot + 1) % 3]; };
    const auto upperOf = [&](unsigned slot) { return std::max(corner[slot], endOf(slot)); };
    std::vector<unsigned> sides(bucketStart.back());
    {
        std::vector<unsigned> fill(bucketStart.begin(), bucketStart.end() - 1);
        for (size_t k = 0; k < cornerSlots; k += 3) {
            if (!readable(k))
                continue;
            for (size_t c = 0; c < 3; ++c) {
                const unsigned a = corner[k + c], b = corner[k + (c + 1) % 3];
                if (a != b)
                    sides[fill[std::min(a, b)]++] = unsigned(k + c);
            }
        }
    }

    // Each edge once, in bucket order: its uses counted, its first use's direction kept.
    DenseSets holes(vertexCount);
    std::vector<char> defectivePart(vertexCount, 0);
    std::vector<std::pair<unsigned, unsigned>> openEdges;
    for (size_t v = 0; v < vertexCount; ++v) {
        unsigned *begin = sides.data() + bucketStart[v];
        unsigned *end = sides.data() + bucketStart[v + 1];
        // Buckets are a vertex's few edges: sorted in place by upper vertex, the uses of
        // one edge in triangle order.
        std::sort(begin, end, [&](unsigned x, unsigned y) {
            const unsigned ux = upperOf(x), uy = upperOf(y);
            return ux != uy ? ux < uy : x < y;
        });
        for (unsigned *at = begin; at != end;) {
            EdgeUse use;
            use.from = corner[*at];
            use.to = endOf(*at);
            const unsigned upper = upperOf(*at);
            for (; at != end && upperOf(*at) == upper; ++at) {
                if (use.uses > 0 && corner[*at] == use.from)
                    ++use.sameWay;
                ++use.uses;
            }
            if (use.uses == 1) {
                openEdges.emplace_back(use.from, use.to);
                holes.unite(use.from, use.to);
            } else if (use.uses == 2 && use.sameWay > 0) {
                ++out.misorientedEdges;
            } else if (use.uses >= 3) {
                ++out.nonManifoldEdges;
            } else {
                continue;
            }
            defectivePart[parts.find(use.from)] = 1;
        }
    }
    std::vector<unsigned>().swap(sides);
    out.openEdges = int(openEdges.size());

    std::vector<char> used(vertexCount, 0);
    for (size_t k = 0; k < cornerSlots; k += 3)
        if (readable(k))
            for (size_t c = 0; c < 3; ++c)
                used[corner[k + c]] = 1;
    for (unsigned v = 0; v < vertexCount; ++v) {
        if (used[v] && parts.find(v) == v) {
            ++out.parts;
            out.partsWithDefects += defectivePart[v];
        }
    }

    // A hole's corners, each once, summed per hole.
    struct Hole
    {
        QVector3D sum;
        int corners = 0;
        int edges = 0;
    };
    std::unordered_map<unsigned, Hole> byRoot;
    std::vector<char> counted(vertexCount, 0);
    for (const auto &e : openEdges) {
        Hole &hole = byRoot[holes.find(e.first)];
        ++hole.edges;
        for (unsigned v : {e.first, e.second}) {
            if (!counted[v]) {
                counted[v] = 1;
                hole.sum += (*vertices)[qsizetype(v)];
                ++hole.corners;
            }
        }
    }
    std::vector<Hole> list;
    list.reserve(byRoot.size());
    for (const auto &entry : byRoot)
        list.push_back(entry.second);
    std::stable_sort(list.begin(), list.end(), [](const Hole &a, const Hole &b) {
        if (a.edges != b.edges)
            return a.edges > b.edges;
        // Equal lengths in a fixed order, whatever the hash table's.
        const QVector3D ca = a.sum / float(a.corners), cb = b.sum / float(b.corners);
        return std::make_tuple(ca.x(), ca.y(), ca.z()) < std::make_tuple(cb.x(), cb.y(), cb.z());
    });
    out.holes = int(list.size());
    for (const Hole &hole : list) {
        out.holeCentres << hole.sum / float(hole.corners);
        out.holeEdges << hole.edges;
    }
    return out;
}

TrelMeshOpenings trelFindOpeningsOfPaired(const TrelModelData &mesh)
{
    TrelMeshOpenings out;
    Corners cs;
    if (!cornersOf(mesh, cs))
        return out;
    const size_t vertexCount = cs.vertexCount;
    const unsigned *corner = cs.corner;
    const size_t triangles = cs.cornerSlots / 3;
    // Counted as the census counts them: parts are triangles joined at a vertex. The
    // triangles are joined side by side: on a mesh of half a million triangles, one core
    // took as long as the rest of the census's callers' work after the repair.
    SharedSets parts(vertexCount);
    std::vector<char> used(vertexCount, 0);
    constexpr size_t block = size_t(1) << 15;
    const int blocks = int((triangles + block - 1) / block);
    std::vector<int> readableIn(size_t(blocks), 0);
    std::atomic<bool> collapsed{false};
    const auto join = [&](int chunk) {
        int readable = 0;
        const size_t end = std::min(triangles, (size_t(chunk) + 1) * block);
        for (size_t k = 3 * size_t(chunk) * block; k < 3 * end; k += 3) {
            const unsigned a = corner[k], b = corner[k + 1], c = corner[k + 2];
            if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
                continue;
            // A collapsed corner makes no half-edge but an edge of the census: counted
            // in full.
            if (a == b || b == c || a == c) {
                collapsed.store(true, std::memory_order_relaxed);
                return;
            }
            ++readable;
            parts.unite(a, b);
            parts.unite(b, c);
            for (const unsigned v : {a, b, c})
                __atomic_store_n(&used[v], char(1), __ATOMIC_RELAXED);
        }
        readableIn[size_t(chunk)] = readable;
    };
    if (blocks == 1)
        join(0);
    else
        TrelParallel::forEach(blocks, join);
    if (collapsed.load())
        return trelFindOpenings(mesh);
    for (const int readable : readableIn)
        out.triangles += readable;
    for (unsigned v = 0; v < vertexCount; ++v)
        if (used[v] && parts.isRoot(v))
            ++out.parts;
    return out;
}

QString TrelMeshOpenings::describe() const
{
    QStringList parts_;
    if (openEdges > 0) {
        QString text = tr("%n hole(s)", holes) + QStringLiteral(" (")
                       + tr("%n open edge(s)", openEdges) + QStringLiteral(")");
        if (!holeCentres.isEmpty())
            text += (holes > 1 ? tr(", the largest at ") : tr(" at ")) + point(holeCentres.first());
        parts_ << text;
    }
    if (nonManifoldEdges > 0)
        parts_ << tr("%n non-manifold edge(s)", nonManifoldEdges);
    if (misorientedEdges > 0)
        parts_ << tr("%n wrongly oriented edge(s)", misorientedEdges);
    if (pinchedVertices > 0)
        parts_ << tr("%n vertex/vertices where the surface touches itself", pinchedVertices);
    if (selfIntersections > 0) {
        QString text = tr("%n pair(s) of crossing triangles", selfIntersections);
        if (!selfIntersectionPlaces.isEmpty())
            text += tr(", the first at ") + point(selfIntersectionPlaces.first());
        parts_ << text;
    }
    if (!unchecked.isEmpty())
        parts_ << unchecked;
    if (parts_.isEmpty())
        return QString();
    if (partsWithDefects == 0) // crossings alone, which the census does not place in parts
        return parts_.join(QStringLiteral("; "));
    return parts_.join(QStringLiteral("; ")) + QStringLiteral("; ")
           + tr("in %1 of %2 part(s)").arg(partsWithDefects).arg(parts);
}
