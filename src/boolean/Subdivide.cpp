// The second half of intersection resolving: every cut triangle is
// triangulated in its own plane so that its crossing segments become edges,
// every glue point becomes one mesh vertex, and the pieces replace their
// triangle in the topology cache with its label.

#include "boolean/IsctProblem.h"
#include "boolean/KernelCancel.h"
#include "boolean/KernelError.h"
#include "boolean/Triangulate2d.h"

#include <algorithm>
#include <cmath>

namespace trelbool {

namespace {

// New edges by their two vertices, in an open-addressed table keyed by the
// pair (smaller index, larger index); edges from before resolving are not in
// it. Only the cut triangles' pieces come here, a small part of a large mesh.
class EdgeCache
{
public:
    EdgeCache(IsctProblem *iprob, std::size_t expected)
        : m_iprob(iprob)
    {
        std::size_t size = 16;
        while (size < 2 * expected)
            size *= 2;
        m_slots.assign(size, Slot{emptyKey, noTopo});
    }

    std::uint32_t operator()(std::uint32_t a, std::uint32_t b)
    {
        const std::uint64_t key = keyOf(a, b);
        std::size_t at = slotOf(key);
        if (m_slots[at].key == key)
            return m_slots[at].edge;
        if (2 * (m_used + 1) > m_slots.size()) {
            grow();
            at = slotOf(key);
        }
        const std::uint32_t e = m_iprob->newEdge(a, b);
        m_slots[at] = Slot{key, e};
        ++m_used;
        return e;
    }

    std::uint32_t find(std::uint32_t a, std::uint32_t b) const
    {
        const std::uint64_t key = keyOf(a, b);
        const Slot &slot = m_slots[slotOf(key)];
        return slot.key == key ? slot.edge : noTopo;
    }

private:
    static constexpr std::uint64_t emptyKey = ~std::uint64_t(0);
    struct Slot
    {
        std::uint64_t key;
        std::uint32_t edge;
    };

    static std::uint64_t keyOf(std::uint32_t a, std::uint32_t b)
    {
        return a < b ? (std::uint64_t(a) << 32 | b) : (std::uint64_t(b) << 32 | a);
    }

    // The slot holding key, or the empty slot where it would go.
    std::size_t slotOf(std::uint64_t key) const
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t at = std::size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
        while (m_slots[at].key != key && m_slots[at].key != emptyKey)
            at = (at + 1) & mask;
        return at;
    }

    void grow()
    {
        std::vector<Slot> old(2 * m_slots.size(), Slot{emptyKey, noTopo});
        old.swap(m_slots);
        for (const Slot &s : old)
            if (s.key != emptyKey)
                m_slots[slotOf(s.key)] = s;
    }

    IsctProblem *m_iprob;
    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

void createRealPtFromGluePt(IsctProblem *iprob, GluePointMarker *glue)
{
    TRELBOOL_ENSURE(glue->copies.size() > 0);
    const std::uint32_t v = iprob->newVert();
    iprob->mesh->verts[v].position = glue->copies[0]->coord;
    if (!iprob->mesh->limits.empty())
        iprob->mesh->limits[v] = Mesh::Limit{iprob->limitOf(*glue), true};
    for (IsctVertType *copy : glue->copies)
        copy->mesh_vert = v;
}

void createRealTriangles(IsctProblem *iprob, TriangleProblem *p, EdgeCache &cache)
{
    const std::uint8_t label = iprob->mesh->tris[p->the_tri].data.boolLabel;
    for (GenericTriType *piece : p->pieces) {
        std::uint32_t v[3];
        for (unsigned k = 0; k < 3; ++k)
            v[k] = piece->corners[k]->mesh_vert;
        std::uint32_t e[3];
        for (unsigned k = 0; k < 3; ++k)
            e[k] = cache(v[(k + 1) % 3], v[(k + 2) % 3]);
        const std::uint32_t t = iprob->newTri(v[0], v[1], v[2], e);
        piece->mesh_tri = t;
        iprob->mesh->tris[t].data.boolLabel = label;
    }
    iprob->deleteTri(p->the_tri);
}

} // namespace

void IsctProblem::resolveAllIntersections()
{
    subdivideAll();
    std::size_t pieces = 0;
    tri_problems.for_each([&](TriangleProblem *p) { pieces += p->pieces.size(); });
    mesh->verts.reserve(mesh->verts.size() + glue_points.size());
    mesh->tris.reserve(mesh->tris.size() + pieces);
    reserve(glue_points.size(), pieces, 3 * pieces);
    glue_points.for_each([&](GluePointMarker *g) { createRealPtFromGluePt(this, g); });
    EdgeCache cache(this, 3 * pieces);
    tri_problems.for_each([&](TriangleProblem *p) {
        throwIfCancelled();
        createRealTriangles(this, p, cache);
    });
    isct_edges.for_each([&](IsctEdgeType *s) {
        TRELBOOL_ENSURE(cache.find(s->ends[0]->mesh_vert, s->ends[1]->mesh_vert) != noTopo);
    });
    split_edges.for_each([&](SplitEdgeType *s) {
        TRELBOOL_ENSURE(cache.find(s->ends[0]->mesh_vert, s->ends[1]->mesh_vert) != noTopo);
    });
}

// A subdivision that cannot be triangulated without new points fails the
// attempt before anything in the topology changed; the search then perturbs
// and tries again, within the same budget of attempts.
void IsctProblem::subdivideAll()
{
    for (;;) {
        try {
            tri_problems.for_each([&](TriangleProblem *p) {
                throwIfCancelled();
                p->subdivide(this);
            });
            return;
        } catch (const TriangulationFailure &) {
            // Asked to stop, the search leaves such operands to the caller's
            // exact way rather than perturbing them.
            if (m_stopAtDegeneracy)
                throw DegenerateConfiguration{m_ctx.degeneracy_count};
            reset();
            perturbPositions();
            findIntersections(); // throws once the attempts are used up
        }
    }
}

void TriangleProblem::subdivide(IsctProblem *iprob)
{
    ShortVec<GenericVertType *, 7> points;
    for (OrigVertType *c : orig_corners)
        points.push_back(c);
    for (IsctVertType *v : isct_points)
        points.push_back(v);
    for (unsigned i = 0; i < points.size(); ++i)
        points[i]->index = i;

    ShortVec<GenericEdgeType *, 8> segments;
    for (OrigEdgeType *&side : orig_sides) {
        subdivideEdge(iprob, side, segments);
        side = nullptr;
    }
    for (IsctEdgeType *&s : isct_segments) {
        subdivideEdge(iprob, s, segments);
        s = nullptr;
    }
    for (unsigned i = 0; i < segments.size(); ++i)
        segments[i]->index = i;

    const Vec3d &c0 = orig_corners[0]->coord;
    const Vec3d n = cross(orig_corners[1]->coord - c0, orig_corners[2]->coord - c0);
    const double ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
    const unsigned axis = (ax >= ay && ax >= az) ? 0u : (ay >= az ? 1u : 2u);
    const unsigned u = (axis + 1) % 3, w = (axis + 2) % 3;
    const double flip = n[axis] < 0 ? -1.0 : 1.0;

    PlaneProblem plane;
    plane.points.reserve(points.size());
    unsigned boundary = 0;
    for (GenericVertType *v : points) {
        plane.points.push_back({v->coord[u], flip * v->coord[w]});
        boundary += v->on_boundary;
    }
    plane.segments.reserve(segments.size());
    for (GenericEdgeType *s : segments)
        plane.segments.push_back({s->ends[0]->index, s->ends[1]->index});

    const std::vector<std::array<unsigned, 3>> triangles = triangulateConstrained(plane);

    // A simple polygon of b corners with i points inside has b + 2i - 2
    // triangles when every point is used; anything else means a point fell
    // outside the chain of sides.
    const unsigned inner = points.size() - boundary;
    if (triangles.size() != boundary + 2 * inner - 2)
        throw TriangulationFailure("a subdivision does not use every point once");
    std::vector<char> used(points.size(), 0);
    for (const auto &tri : triangles)
        for (unsigned k : tri)
            used[k] = 1;
    if (std::find(used.begin(), used.end(), 0) != used.end())
        throw TriangulationFailure("a subdivision left a point unused");

    pieces.resize(unsigned(triangles.size()));
    for (unsigned k = 0; k < triangles.size(); ++k) {
        GenericTriType *piece = iprob->newGenericTri();
        for (int c = 0; c < 3; ++c)
            piece->corners[c] = points[triangles[k][c]];
        pieces[k] = piece;
    }
}

void TriangleProblem::subdivideEdge(IsctProblem *iprob, GenericEdgeType *edge,
                                    ShortVec<GenericEdgeType *, 8> &segments)
{
    const unsigned n = edge->interior.size();
    if (n == 0) {
        segments.push_back(edge);
        return;
    }
    GenericVertType *first = edge->ends[0], *last = edge->ends[1];
    const bool boundary = edge->on_boundary;
    if (n == 1) {
        segments.push_back(iprob->newSplitEdge(first, edge->interior[0], boundary));
        segments.push_back(iprob->newSplitEdge(edge->interior[0], last, boundary));
        iprob->releaseEdge(edge);
        return;
    }
    const Vec3d d = last->coord - first->coord;
    const double dx = std::abs(d.x), dy = std::abs(d.y), dz = std::abs(d.z);
    const unsigned axis = (dx > dy && dx > dz) ? 0u : (dy > dz ? 1u : 2u);
    const double sign = d[axis] > 0 ? 1.0 : -1.0;
    std::vector<IsctVertType *> chain(edge->interior.begin(), edge->interior.end());
    std::sort(chain.begin(), chain.end(), [&](const IsctVertType *a, const IsctVertType *b) {
        const double ka = sign * a->coord[axis], kb = sign * b->coord[axis];
        if (ka != kb)
            return ka < kb;
        return std::less<const IsctVertType *>()(a, b);
    });
    GenericVertType *from = first;
    for (IsctVertType *p : chain) {
        segments.push_back(iprob->newSplitEdge(from, p, boundary));
        from = p;
    }
    segments.push_back(iprob->newSplitEdge(from, last, boundary));
    iprob->releaseEdge(edge);
}

} // namespace trelbool
