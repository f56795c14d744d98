#include "boolean/IsctProblem.h"

#include "boolean/Aabvh.h"
#include "boolean/FarPart.h"
#include "boolean/GridOrient.h"
#include "boolean/KernelCancel.h"
#include "boolean/KernelError.h"
#include "scenegraph/TrelParallel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <stdexcept>

namespace trelbool {

namespace {

constexpr const char *outOfTries = "Ran out of tries to perturb the mesh";

// Quantised coordinates stay inside the predicates' input range
// [-2^30, 2^30) grid steps with a wide margin.
constexpr double gridLimit = 1073741824.0 - 65536.0;

BBox3d edgeBox(const IsctProblem &p, std::uint32_t e)
{
    return trelbool::boxOf(p.qpos(p.edgeVert(e, 0)), p.qpos(p.edgeVert(e, 1)));
}

BBox3d triBox(const IsctProblem &p, std::uint32_t t)
{
    return trelbool::boxOf(p.qpos(p.triVert(t, 0)), p.qpos(p.triVert(t, 1)),
                           p.qpos(p.triVert(t, 2)));
}

const BBox3d *&regionOfThisThread()
{
    thread_local const BBox3d *region = nullptr;
    return region;
}

} // namespace

SearchRegionScope::SearchRegionScope(const BBox3d &region)
    : m_outer(regionOfThisThread())
    , m_region(region)
{
    regionOfThisThread() = &m_region;
}

SearchRegionScope::~SearchRegionScope()
{
    regionOfThisThread() = m_outer;
}

IsctProblem::IsctProblem(Mesh *m, KernelRandom *random)
    : TopoCache(m)
    , m_random(random)
{
    if (!m_random) {
        m_ownRandom = std::make_unique<KernelRandom>();
        m_random = m_ownRandom.get();
    }
    m_tprob.assign(mesh->tris.size(), nullptr);

    double maxMagnitude = 0.0;
    for (const CorkVertex &v : mesh->verts) {
        for (unsigned k = 0; k < 3; ++k) {
            const double c = v.position[k];
            if (!std::isfinite(c))
                TRELBOOL_FAIL("mesh has a vertex with a coordinate that is not a finite number");
            maxMagnitude = std::max(maxMagnitude, std::abs(c));
        }
    }
    // Triangles set aside still hold the grid at the size the whole operands give it.
    if (const FarTriangles *far = farTrianglesOfThisThread())
        maxMagnitude = std::max(maxMagnitude, far->magnitude);
    int e = 0;
    std::frexp(maxMagnitude, &e);
    m_ctx.magnify = std::ldexp(1.0, 29 - e);
    m_ctx.reshrink = std::ldexp(1.0, e - 29);

    quantized_coords.resize(mesh->verts.size());
    for (std::size_t v = 0; v < quantized_coords.size(); ++v) {
        const Vec3d &p = mesh->verts[v].position;
        quantized_coords[v] = Vec3d(quantize(p.x), quantize(p.y), quantize(p.z));
    }
    if (const BBox3d *region = regionOfThisThread()) {
        m_inRegion = true;
        // Rounded outward: a box on the grid that holds the region.
        const double step = m_ctx.reshrink;
        for (unsigned k = 0; k < 3; ++k) {
            m_region.lo[k] = quantize(region->lo[k]) - step;
            m_region.hi[k] = quantize(region->hi[k]) + step;
        }
    }
}

IsctProblem::~IsctProblem() = default;

double IsctProblem::quantize(double c) const
{
    return double(std::int32_t(c * m_ctx.magnify)) * m_ctx.reshrink;
}

template<class Action>
void IsctProblem::bvh_edge_tri(Action action)
{
    // A mesh without edges has nothing to cross, and the tree needs an item.
    if (edges.size() == 0)
        return;
    // The tree's items in the order of the edges' walk; their exact boxes come
    // from the quantised positions rather than from the tree.
    std::vector<std::uint32_t, BigAllocator<std::uint32_t>> items;
    items.reserve(edges.size());
    edges.for_each([&](std::uint32_t e) {
        if (!m_inRegion || hasIsct(edgeBox(*this, e), m_region))
            items.push_back(e);
    });
    if (items.empty())
        return;
    const auto boxOfEdge = [this](std::uint32_t e) { return edgeBox(*this, e); };
    const AABVH<std::uint32_t> tree(
        unsigned(items.size()), [&](unsigned i) { return boxOfEdge(items[i]); },
        [&](unsigned i) { return items[i]; }, *m_random);
    items = decltype(items)();

    std::vector<std::uint32_t, BigAllocator<std::uint32_t>> walk;
    walk.reserve(tris.size());
    tris.for_each([&](std::uint32_t t) {
        if (!m_inRegion || hasIsct(triBox(*this, t), m_region))
            walk.push_back(t);
    });
    walkPairs(
        tree, walk, [](std::uint32_t, std::uint32_t) { return true; }, action);
}

template<class Accept, class Action>
bool IsctProblem::walkPairs(const AABVH<std::uint32_t> &tree,
                            const std::vector<std::uint32_t, BigAllocator<std::uint32_t>> &walk,
                            Accept accept, Action action)
{
    // The tree's queries and the plain separation test only read, so they run
    // side by side, a round of blocks of triangles at a time; the action then
    // sees each triangle's edges in the walk's order, as one query after
    // another gives them, and after an action says stop no triangle after
    // the current one is seen.
    const auto boxOfEdge = [this](std::uint32_t e) { return edgeBox(*this, e); };
    // What the predicate said of a candidate and what it counted, asked on
    // the block's thread with a context of its own; the counts join the
    // problem's in the walk's order, as if it had been asked there.
    struct Verdict
    {
        bool crosses = false;
        std::uint8_t calls = 0, exact = 0, degenerate = 0;
    };
    struct Block
    {
        std::vector<std::uint32_t> edges; // the candidates of its triangles in turn
        std::vector<Verdict> verdicts;    // the same
        std::vector<std::uint32_t> ends;  // where each triangle's end
    };
    constexpr std::size_t blockTris = 1024;
    const int threads = TrelParallel::threadCount();
    const std::size_t roundBlocks = std::size_t(threads) * 4;
    std::vector<Block> blocks(roundBlocks);
    bool stop = false;
    for (std::size_t first = 0; first < walk.size() && !stop; first += blockTris * roundBlocks) {
        const std::size_t count
            = std::min(roundBlocks, (walk.size() - first + blockTris - 1) / blockTris);
        TrelParallel::forEach(
            int(count),
            [&](int b) {
                Block &block = blocks[std::size_t(b)];
                block.edges.clear();
                block.verdicts.clear();
                block.ends.clear();
                Empty3d::Context local;
                local.magnify = m_ctx.magnify;
                local.reshrink = m_ctx.reshrink;
                const std::size_t from = first + std::size_t(b) * blockTris;
                const std::size_t to = std::min(from + blockTris, walk.size());
                for (std::size_t j = from; j < to; ++j) {
                    const std::uint32_t t = walk[j];
                    const BBox3d box = triBox(*this, t);
                    const std::uint32_t c0 = triVert(t, 0), c1 = triVert(t, 1), c2 = triVert(t, 2);
                    // Most edges near a triangle are its own or its neighbours':
                    // a shared corner (plainly apart) is told before the exact box.
                    tree.for_each_near(box, [&](std::uint32_t e) {
                        const std::uint32_t a = edgeVert(e, 0), b = edgeVert(e, 1);
                        if (a == c0 || a == c1 || a == c2 || b == c0 || b == c1 || b == c2)
                            return;
                        if (!hasIsct(boxOfEdge(e), box) || !accept(e, t) || plainlyApart(e, t))
                            return;
                        const Empty3d::Context before = local;
                        Verdict v;
                        v.crosses = !Empty3d::emptyExact(edgeTriInput(e, t), local);
                        v.calls = std::uint8_t(local.callcount - before.callcount);
                        v.exact = std::uint8_t(local.exact_count - before.exact_count);
                        v.degenerate
                            = std::uint8_t(local.degeneracy_count - before.degeneracy_count);
                        block.edges.push_back(e);
                        block.verdicts.push_back(v);
                    });
                    block.ends.push_back(std::uint32_t(block.edges.size()));
                }
            },
            // The cancel flag is this thread's.
            [](int) { throwIfCancelled(); }, threads, 20);
        for (std::size_t b = 0; b < count && !stop; ++b) {
            const Block &block = blocks[b];
            const std::size_t from = first + b * blockTris;
            std::uint32_t at = 0;
            for (std::size_t i = 0; i < block.ends.size() && !stop; ++i) {
                throwIfCancelled();
                const std::uint32_t t = walk[from + i];
                for (; at < block.ends[i]; ++at) {
                    const Verdict &v = block.verdicts[at];
                    m_ctx.callcount += v.calls;
                    m_ctx.exact_count += v.exact;
                    m_ctx.degeneracy_count += v.degenerate;
                    if (!action(block.edges[at], t, v.crosses))
                        stop = true;
                }
            }
        }
    }
    return !stop;
}

void IsctProblem::findIntersections()
{
    // Attempts count across calls: a failed subdivision comes back here.
    while (m_attempts < maxAttempts) {
        ++m_attempts;
        if (tryToFindIntersections()) {
            tri_problems.for_each([&](TriangleProblem *p) { p->consolidate(this); });
            return;
        }
        if (m_stopAtDegeneracy)
            throw DegenerateConfiguration{m_ctx.degeneracy_count};
        reset();
        perturbPositions();
    }
    TRELBOOL_ERROR(outOfTries);
    throw std::runtime_error(outOfTries);
}

bool IsctProblem::tryToFindIntersections()
{
    m_ctx.degeneracy_count = 0;
    bvh_edge_tri([this](std::uint32_t e, std::uint32_t t, bool crosses) {
        if (crosses) {
            GluePointMarker *glue = newGluePt();
            glue->is_edge_tri = true;
            glue->edge = e;
            glue->tris[0] = t;
            IsctVertType *p = getTprob(t)->addInteriorEndpoint(this, e, glue);
            for (const std::uint32_t s : edgeTris(e))
                getTprob(s)->addBoundaryEndpoint(this, t, e, p);
        }
        return m_ctx.degeneracy_count <= 0;
    });
    if (m_ctx.degeneracy_count > 0)
        return false;
    findTriplePoints();
    return m_ctx.degeneracy_count <= 0;
}

void IsctProblem::findTriplePoints()
{
    struct Triple
    {
        std::uint32_t t0, t1, t2;
    };
    std::vector<Triple> candidates;
    tri_problems.for_each([&](TriangleProblem *p) {
        const std::uint32_t t0 = p->the_tri;
        const unsigned n = p->isct_segments.size();
        for (unsigned i = 0; i < n; ++i) {
            for (unsigned j = i + 1; j < n; ++j) {
                const std::uint32_t t1 = p->isct_segments[i]->other_tri;
                const std::uint32_t t2 = p->isct_segments[j]->other_tri;
                // Each triple once, from its first triangle.
                if (!(t0 < t1 && t0 < t2))
                    continue;
                const TriangleProblem *p1 = m_tprob[t1];
                if (!p1)
                    continue;
                for (const IsctEdgeType *s : p1->isct_segments)
                    if (s->other_tri == t2)
                        candidates.push_back({t0, t1, t2});
            }
        }
    });
    for (const Triple &c : candidates) {
        throwIfCancelled();
        if (!checkIsct(c.t0, c.t1, c.t2))
            continue;
        if (m_ctx.degeneracy_count > 0)
            return;
        GluePointMarker *glue = newGluePt();
        glue->is_edge_tri = false;
        glue->tris[0] = c.t0;
        glue->tris[1] = c.t1;
        glue->tris[2] = c.t2;
        getTprob(c.t0)->addInteriorPoint(this, c.t1, c.t2, glue);
        getTprob(c.t1)->addInteriorPoint(this, c.t0, c.t2, glue);
        getTprob(c.t2)->addInteriorPoint(this, c.t0, c.t1, glue);
    }
}

bool IsctProblem::checkIsct(std::uint32_t e, std::uint32_t t)
{
    for (unsigned k = 0; k < 3; ++k)
        if (edgeVert(e, 0) == triVert(t, k) || edgeVert(e, 1) == triVert(t, k))
            return false;
    if (!hasIsct(edgeBox(*this, e), triBox(*this, t)))
        return false;
    return crossesBoxed(e, t);
}

bool IsctProblem::crossesBoxed(std::uint32_t e, std::uint32_t t)
{
    return !plainlyApart(e, t) && crossesExactly(e, t);
}

bool IsctProblem::plainlyApart(std::uint32_t e, std::uint32_t t) const
{
    const std::uint32_t e0v = edgeVert(e, 0), e1v = edgeVert(e, 1);
    const std::uint32_t t0v = triVert(t, 0), t1v = triVert(t, 1), t2v = triVert(t, 2);
    if (e0v == t0v || e0v == t1v || e0v == t2v || e1v == t0v || e1v == t1v || e1v == t2v)
        return true;
    // Most pairs from the box query miss each other plainly; exact integer
    // signs answer those at once, and they do not count an edge parallel to
    // the plane or lying beside the triangle in it as a degeneracy.
    const double mag = m_ctx.magnify;
    const GridPoint e0 = toGrid(qpos(e0v), mag), e1 = toGrid(qpos(e1v), mag);
    const GridPoint p0 = toGrid(qpos(t0v), mag), p1 = toGrid(qpos(t1v), mag),
                    p2 = toGrid(qpos(t2v), mag);
    return separate(e0, e1, p0, p1, p2) == EdgeTriSeparation::Separate;
}

Empty3d::TriEdgeIn IsctProblem::edgeTriInput(std::uint32_t e, std::uint32_t t) const
{
    Empty3d::TriEdgeIn in;
    for (unsigned k = 0; k < 3; ++k)
        in.tri[k] = qpos(triVert(t, k));
    in.edge[0] = qpos(edgeVert(e, 0));
    in.edge[1] = qpos(edgeVert(e, 1));
    return in;
}

bool IsctProblem::crossesExactly(std::uint32_t e, std::uint32_t t)
{
    return !Empty3d::emptyExact(edgeTriInput(e, t), m_ctx);
}

bool IsctProblem::checkIsct(std::uint32_t t0, std::uint32_t t1, std::uint32_t t2)
{
    std::uint32_t common = noTopo;
    for (unsigned i = 0; i < 3 && common == noTopo; ++i)
        for (unsigned j = 0; j < 3 && common == noTopo; ++j)
            if (triVert(t0, i) == triVert(t1, j))
                common = triVert(t0, i);
    if (common != noTopo)
        for (unsigned k = 0; k < 3; ++k)
            if (triVert(t2, k) == common)
                return false;
    Empty3d::TriTriTriIn in;
    const std::uint32_t ts[3] = {t0, t1, t2};
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned k = 0; k < 3; ++k)
            in.tri[i][k] = qpos(triVert(ts[i], k));
    return !Empty3d::emptyExact(in, m_ctx);
}

void IsctProblem::reset()
{
    tri_problems.for_each([this](TriangleProblem *p) { m_tprob[p->the_tri] = nullptr; });
    glue_points.clear();
    tri_problems.clear();
    isct_verts.clear();
    orig_verts.clear();
    isct_edges.clear();
    orig_edges.clear();
    split_edges.clear();
    piece_tris.clear();
}

void IsctProblem::perturbPositions()
{
    // The offsets are whole grid steps, about 1e-5 model units where the grid
    // allows it, but never none (large models) and never so many that the
    // predicates' range is left (small models). They do not accumulate.
    double steps = std::floor(1e-5 * m_ctx.magnify);
    steps = std::min(std::max(steps, 16.0), 1024.0);
    const unsigned maxSteps = unsigned(steps);
    // Only this writes the coordinates, so before the first perturbation they
    // are still the unperturbed ones; most operations never need the copy.
    if (m_unperturbed.empty())
        m_unperturbed = quantized_coords;
    // From the newest vertex down, the order the offsets were always drawn in.
    for (std::size_t i = quantized_coords.size(); i-- > 0;) {
        for (unsigned k = 0; k < 3; ++k) {
            const unsigned r = unsigned(m_random->next());
            double offset = double(1 + (r >> 1) % maxSteps);
            if (r & 1u)
                offset = -offset;
            const double grid = m_unperturbed[i][k] * m_ctx.magnify;
            if (std::abs(grid + offset) > gridLimit)
                offset = -offset;
            quantized_coords[i][k] = (grid + offset) * m_ctx.reshrink;
        }
    }
}

bool IsctProblem::hasIntersections()
{
    m_ctx.degeneracy_count = 0;
    bool found = false;
    bvh_edge_tri([&](std::uint32_t, std::uint32_t, bool crosses) {
        if (crosses) {
            found = true;
            return false;
        }
        return m_ctx.degeneracy_count <= 0;
    });
    if (m_ctx.degeneracy_count > 0 || found)
        std::cout << "This self-intersection might be spurious. Degeneracies were detected."
                  << std::endl;
    return found || m_ctx.degeneracy_count > 0;
}

bool IsctProblem::hasIntersectionsAcross(const std::vector<std::uint8_t> &kindOfVertex)
{
    m_ctx.degeneracy_count = 0;
    TRELBOOL_ENSURE(kindOfVertex.size() >= quantized_coords.size());
    // The kind of an edge or a triangle: its corners' when they agree,
    // otherwise changed.
    const auto edgeKind = [&](std::uint32_t e) {
        const std::uint8_t k = kindOfVertex[edgeVert(e, 0)];
        return k == kindOfVertex[edgeVert(e, 1)] ? k : changedKind;
    };
    const auto triKind = [&](std::uint32_t t) {
        const std::uint8_t k = kindOfVertex[triVert(t, 0)];
        return k == kindOfVertex[triVert(t, 1)] && k == kindOfVertex[triVert(t, 2)] ? k
                                                                                    : changedKind;
    };
    // Per operand the edges a triangle of it must be tried against: those of
    // the other operand and the changed ones.
    using List = std::vector<std::uint32_t, BigAllocator<std::uint32_t>>;
    List items[2], walk[3];
    edges.for_each([&](std::uint32_t e) {
        if (m_inRegion && !hasIsct(edgeBox(*this, e), m_region))
            return;
        const std::uint8_t k = edgeKind(e);
        if (k != 0)
            items[0].push_back(e);
        if (k != 1)
            items[1].push_back(e);
    });
    tris.for_each([&](std::uint32_t t) {
        if (!m_inRegion || hasIsct(triBox(*this, t), m_region))
            walk[std::min(triKind(t), changedKind)].push_back(t);
    });
    // The two trees are built side by side, each on a sequence of its own: a
    // yes or no does not depend on the trees' layout.
    std::unique_ptr<AABVH<std::uint32_t>> trees[2];
    KernelRandom random[2] = {KernelRandom(1), KernelRandom(2)};
    const auto boxOfEdge = [this](std::uint32_t e) { return edgeBox(*this, e); };
    TrelParallel::forEach(2, [&](int k) {
        if (items[k].empty())
            return;
        const List &list = items[k];
        trees[k] = std::make_unique<AABVH<std::uint32_t>>(
            unsigned(list.size()), [&](unsigned i) { return boxOfEdge(list[i]); },
            [&](unsigned i) { return list[i]; }, random[k]);
    });
    bool found = false;
    const auto action = [&](std::uint32_t, std::uint32_t, bool crosses) {
        if (crosses) {
            found = true;
            return false;
        }
        return m_ctx.degeneracy_count <= 0;
    };
    const auto any = [](std::uint32_t, std::uint32_t) { return true; };
    // An operand's triangle against the other's edges and the changed ones; a
    // changed triangle against every edge, the changed ones once.
    const bool clear
        = (!trees[0] || walkPairs(*trees[0], walk[0], any, action))
          && (!trees[1] || walkPairs(*trees[1], walk[1], any, action))
          && (!trees[0] || walkPairs(*trees[0], walk[changedKind], any, action))
          && (!trees[1]
              || walkPairs(
                  *trees[1], walk[changedKind],
                  [&](std::uint32_t e, std::uint32_t) { return edgeKind(e) == 0; }, action));
    (void)clear;
    if (m_ctx.degeneracy_count > 0 || found)
        std::cout << "This self-intersection might be spurious. Degeneracies were detected."
                  << std::endl;
    return found || m_ctx.degeneracy_count > 0;
}

Vec3d IsctProblem::limitOf(const GluePointMarker &glue) const
{
    const auto at = [this](std::uint32_t v) {
        const Vec3d &p = mesh->limits[v].position;
        return Vec3d(quantize(p.x), quantize(p.y), quantize(p.z));
    };
    if (glue.is_edge_tri) {
        Empty3d::TriEdgeIn in;
        for (unsigned k = 0; k < 3; ++k)
            in.tri[k] = at(triVert(glue.tris[0], k));
        in.edge[0] = at(edgeVert(glue.edge, 0));
        in.edge[1] = at(edgeVert(glue.edge, 1));
        return Empty3d::coordsExact(in, m_ctx);
    }
    Empty3d::TriTriTriIn in;
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned k = 0; k < 3; ++k)
            in.tri[i][k] = at(triVert(glue.tris[i], k));
    return Empty3d::coordsExact(in, m_ctx);
}

TriangleProblem *IsctProblem::getTprob(std::uint32_t t)
{
    if (m_tprob[t])
        return m_tprob[t];
    TriangleProblem *p = tri_problems.alloc();
    p->the_tri = t;
    m_tprob[t] = p;
    for (unsigned k = 0; k < 3; ++k)
        p->orig_corners[k] = newOrigVert(triVert(t, k));
    p->orig_sides[0] = newOrigEdge(triEdge(t, 0), p->orig_corners[1], p->orig_corners[2]);
    p->orig_sides[1] = newOrigEdge(triEdge(t, 1), p->orig_corners[2], p->orig_corners[0]);
    p->orig_sides[2] = newOrigEdge(triEdge(t, 2), p->orig_corners[0], p->orig_corners[1]);
    return p;
}

GluePointMarker *IsctProblem::newGluePt()
{
    return glue_points.alloc();
}

OrigVertType *IsctProblem::newOrigVert(std::uint32_t v)
{
    OrigVertType *o = orig_verts.alloc();
    o->mesh_vert = v;
    o->coord = qpos(v);
    o->on_boundary = true;
    return o;
}

namespace {

template<class Edge>
Edge *withEnds(Edge *s, GenericVertType *a, GenericVertType *b, bool onBoundary)
{
    s->on_boundary = onBoundary;
    s->ends[0] = a;
    s->ends[1] = b;
    a->edges.push_back(s);
    b->edges.push_back(s);
    return s;
}

} // namespace

OrigEdgeType *IsctProblem::newOrigEdge(std::uint32_t e, OrigVertType *a, OrigVertType *b)
{
    OrigEdgeType *o = withEnds(orig_edges.alloc(), a, b, true);
    o->mesh_edge = e;
    return o;
}

IsctEdgeType *IsctProblem::newIsctEdge(IsctVertType *p, std::uint32_t t)
{
    IsctEdgeType *ie = isct_edges.alloc();
    ie->on_boundary = false;
    ie->ends[0] = p;
    p->edges.push_back(ie);
    ie->other_tri = t;
    return ie;
}

IsctVertType *IsctProblem::newIsctVert(GluePointMarker *glue)
{
    IsctVertType *v = isct_verts.alloc();
    v->glue = glue;
    glue->copies.push_back(v);
    return v;
}

SplitEdgeType *IsctProblem::newSplitEdge(GenericVertType *a, GenericVertType *b, bool onBoundary)
{
    return withEnds(split_edges.alloc(), a, b, onBoundary);
}

GenericTriType *IsctProblem::newGenericTri()
{
    return piece_tris.alloc();
}

void IsctProblem::releaseEdge(GenericEdgeType *edge)
{
    edge->ends[0]->edges.erase(edge);
    edge->ends[1]->edges.erase(edge);
    for (IsctVertType *p : edge->interior)
        p->edges.erase(edge);
    if (auto *ie = dynamic_cast<IsctEdgeType *>(edge)) {
        isct_edges.free(ie);
        return;
    }
    auto *oe = dynamic_cast<OrigEdgeType *>(edge);
    TRELBOOL_ENSURE(oe);
    orig_edges.free(oe);
}

} // namespace trelbool
