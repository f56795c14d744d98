/*
 * Computes the union, difference, intersection or symmetric difference of two triangle meshes,
 * leaving the result in the first. Each operation runs through runBool: doSetup merges and labels
 * the meshes, cuts them where they meet and decides which triangles lie inside the other operand,
 * then doDeleteAndFlip keeps, drops or reverses each triangle by its label. What joins the steps
 * is the label byte, in which bit 0 names the operand and bit 1 means inside the other one. The
 * edge graph is built after the cutting, serves only the classification and is released before the
 * result is written, so the two steps must run in that order.
 */
#include "boolean/BoolProblem.h"

#include "boolean/FarPart.h"
#include "boolean/IsctProblem.h"
#include "boolean/KernelCancel.h"
#include "boolean/KernelError.h"
#include "boolean/KernelStats.h"
#include "boolean/Timer.h"
#include "boolean/TopoCache.h"
#include "boolean/VertexSets.h"

#include <deque>
#include <numeric>

namespace trelbool {

namespace {

constexpr double randScale = 4.656612875245797e-10; // 1 / 2147483647

// A ray that meets a triangle's side or corner is cast again, up to this
// many times; the last direction is then taken as it is.
constexpr int maxRecasts = 64;

} // namespace

BoolProblem::~BoolProblem() = default;

KernelStats &lastKernelStats()
{
    // One record a thread: the figures must be read on the thread that ran the operation, and
    // before its next one, since findAndResolve resets them.
    thread_local KernelStats stats;
    return stats;
}

namespace {

void findAndResolve(Mesh *mesh, KernelRandom *random, OnDegeneracy mode)
{
    KernelStats &stats = lastKernelStats();
    stats = KernelStats();
    Timer timer;
    IsctProblem iprob(mesh, random);
    iprob.setStopAtDegeneracy(mode == OnDegeneracy::Stop);
    // Set ahead of the search, so that a run ended by an exception still shows one attempt; the
    // real number replaces it below.
    stats.attempts = 1;
    iprob.findIntersections();
    stats.findMs = timer.lap();
    iprob.resolveAllIntersections();
    iprob.commit();
    stats.resolveMs = timer.stop() - stats.findMs;
    stats.attempts = iprob.attempts();
    stats.predicateCalls = iprob.context().callcount;
    stats.exactCount = iprob.context().exact_count;
    stats.degeneracyCount = iprob.context().degeneracy_count;
}

} // namespace

// Afterwards every label is 0 to 3, operand plus inside bit. A piece is a set of triangles of one
// operand joined along edges, so a single ray test on one of its triangles settles the whole
// piece, and the flood fill carries the answer on, inverting it at each crossing edge. The labels
// of other are overwritten too.
void BoolProblem::doSetup(Mesh &other, OnDegeneracy mode)
{
    for (Mesh::Tri &t : m_mesh->tris)
        t.data.boolLabel = 0;
    // Both lists are labelled before the merge, because afterwards nothing but this bit tells the
    // operands apart.
    for (Mesh::Tri &t : other.tris)
        t.data.boolLabel = 1;
    m_mesh->disjointUnion(other);

    // The cutting must come before the edge graph: the fill changes sides only at edges the two
    // operands share, and such edges exist only once the surfaces are cut along their
    // intersection.
    findAndResolve(m_mesh, &m_random, mode);
    Timer timer;

    throwIfCancelled();
    buildEdgeGraph();
    throwIfCancelled();

    const std::uint32_t n = std::uint32_t(m_mesh->tris.size());
    // The sets hold triangle indices here, not vertices.
    VertexSets uf(n);
    // Along a crossing edge only the triangles of one operand are joined.
    for (std::uint32_t e = 0; e < m_edges.higher.size(); ++e) {
        const std::uint32_t *first = m_edges.tris.data() + m_edges.firstTri[e];
        const std::uint32_t *last = m_edges.tris.data() + m_edges.firstTri[e + 1];
        if (!m_edges.crossing[e]) {
            // An edge that is not crossing has triangles of one label only, so joining them all
            // cannot mix the operands in a piece.
            for (const std::uint32_t *t = first + 1; t < last; ++t)
                uf.unite(*first, *t);
            continue;
        }
        // The first triangle met of each operand, to which that operand's later ones are joined.
        std::uint32_t seen[2] = {~0u, ~0u};
        for (const std::uint32_t *t = first; t < last; ++t) {
            std::uint32_t &head = seen[m_mesh->tris[*t].data.boolLabel & 1];
            if (head == ~0u)
                head = *t;
            else
                uf.unite(head, *t);
        }
    }

    // Pieces are numbered by their lowest triangle and list their triangles in ascending order, so
    // the rays below are drawn in a fixed order.
    std::vector<std::uint32_t> pieceOfRoot(n, ~0u);
    std::vector<std::vector<std::uint32_t>> pieces;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t root = uf.find(i);
        if (pieceOfRoot[root] == ~0u) {
            pieceOfRoot[root] = std::uint32_t(pieces.size());
            pieces.emplace_back();
        }
        pieces[pieceOfRoot[root]].push_back(i);
    }

    std::vector<char> visited(n, 0);
    for (const std::vector<std::uint32_t> &piece : pieces) {
        throwIfCancelled();
        // The piece's answer hangs on this one triangle, so the largest is taken rather than a
        // sliver. The length of the cross product is twice the area, which is enough for
        // comparing; if all areas are zero the first triangle stays.
        std::uint32_t seed = piece[0];
        double best = 0.0;
        for (std::uint32_t t : piece) {
            const Mesh::Tri &tri = m_mesh->tris[t];
            const Vec3d &a = m_mesh->verts[tri.a].position;
            const double area
                = len(cross(m_mesh->verts[tri.b].position - a, m_mesh->verts[tri.c].position - a));
            if (area > best) {
                best = area;
                seed = t;
            }
        }
        const std::uint8_t operand = m_mesh->tris[seed].data.boolLabel;
        if (isInside(seed, operand))
            m_mesh->tris[seed].data.boolLabel |= 2;
        visited[seed] = 1;
        std::deque<std::uint32_t> queue{seed};
        while (!queue.empty()) {
            const std::uint32_t t = queue.front();
            queue.pop_front();
            const Mesh::Tri &tri = m_mesh->tris[t];
            const std::uint32_t corners[3] = {tri.a, tri.b, tri.c};
            for (int j = 0; j < 3; ++j) {
                // A triangle with a repeated corner finds its edge as well, since the graph also
                // holds edges from a vertex to itself.
                const std::uint32_t e = m_edges.find(corners[j], corners[(j + 1) % 3]);
                // For example, from a triangle labelled 3 the flag is 2 and a neighbour of operand
                // 1 becomes 3; over a crossing edge the flag turns to 0 and the neighbour stays 1.
                std::uint8_t flag = m_mesh->tris[t].data.boolLabel & 2;
                if (m_edges.crossing[e])
                    flag ^= 2;
                for (std::uint32_t at = m_edges.firstTri[e]; at < m_edges.firstTri[e + 1]; ++at) {
                    const std::uint32_t u = m_edges.tris[at];
                    if (visited[u] || (m_mesh->tris[u].data.boolLabel & 1) != operand)
                        continue;
                    // An unvisited triangle still has its inside bit clear, so setting bits is
                    // enough.
                    m_mesh->tris[u].data.boolLabel |= flag;
                    visited[u] = 1;
                    queue.push_back(u);
                }
            }
        }
    }
    lastKernelStats().classifyMs = timer.stop();
    lastKernelStats().rayRecasts = m_recasts;
}

// The graph is two nested index lists: firstEdge gives a vertex's range of edges, firstTri an
// edge's range in tris. Triangles (0,1,2) and (1,3,2) give start 0,2,5,6,6, higher 1,2,2,3,3,
// firstEdge 0,2,4,5,5 and firstTri 0,1,2,4,5,6; edge 2, from vertex 1 to 2, thus holds positions 2
// and 3 of tris, which are triangles 0 and 1.
void BoolProblem::buildEdgeGraph()
{
    // Each triangle enters every edge it runs along, under the edge's lower
    // vertex, once for each of its corner pairs that goes from lower to higher
    // (both ways for a corner repeated); in triangle order, so that a stable
    // sort by the higher vertex leaves every edge's triangles ascending.
    const std::uint32_t nVerts = std::uint32_t(m_mesh->verts.size());
    const std::uint32_t nTris = std::uint32_t(m_mesh->tris.size());
    auto forEachEntry = [&](std::uint32_t i, auto enter) {
        const Mesh::Tri &t = m_mesh->tris[i];
        const std::uint32_t pairs[6][2]
            = {{t.a, t.b}, {t.b, t.a}, {t.a, t.c}, {t.c, t.a}, {t.b, t.c}, {t.c, t.b}};
        for (const auto &p : pairs)
            if (p[0] <= p[1])
                enter(p[0], p[1]);
    };
    EdgeGraph::Array<std::uint32_t> start(std::size_t(nVerts) + 1, 0);
    // Counts go one slot up, so that the running sum turns start[v] into the first position of
    // vertex v. The range check must come first, as the counting indexes by corner.
    for (std::uint32_t i = 0; i < nTris; ++i) {
        const Mesh::Tri &t = m_mesh->tris[i];
        if (t.a >= nVerts || t.b >= nVerts || t.c >= nVerts)
            TRELBOOL_FAIL("mesh triangle refers to a vertex out of range");
        forEachEntry(i, [&](std::uint32_t lo, std::uint32_t) { ++start[lo + 1]; });
    }
    for (std::uint32_t v = 0; v < nVerts; ++v)
        start[v + 1] += start[v];
    EdgeGraph::Array<std::uint32_t> other(start[nVerts]);
    m_edges.tris.resize(start[nVerts]);
    {
        // A copy that moves on as entries are written; start itself is needed unchanged for the
        // sort.
        EdgeGraph::Array<std::uint32_t> fill(start.begin(), start.end() - 1);
        for (std::uint32_t i = 0; i < nTris; ++i) {
            forEachEntry(i, [&](std::uint32_t lo, std::uint32_t hi) {
                other[fill[lo]] = hi;
                m_edges.tris[fill[lo]++] = i;
            });
        }
    }

    m_edges.firstEdge.resize(std::size_t(nVerts) + 1);
    m_edges.higher.clear();
    m_edges.firstTri.clear();
    // A closed mesh has two entries for every edge.
    m_edges.higher.reserve(start[nVerts] / 2 + 16);
    m_edges.firstTri.reserve(start[nVerts] / 2 + 17);
    for (std::uint32_t v = 0; v < nVerts; ++v) {
        if (v % 4096 == 0)
            throwIfCancelled();
        m_edges.firstEdge[v] = std::uint32_t(m_edges.higher.size());
        const std::uint32_t b = start[v], e = start[v + 1];
        // Insertion sort by the higher vertex, stable: a vertex has few edges.
        for (std::uint32_t k = b + 1; k < e; ++k) {
            const std::uint32_t o = other[k], t = m_edges.tris[k];
            std::uint32_t j = k;
            for (; j > b && other[j - 1] > o; --j) {
                other[j] = other[j - 1];
                m_edges.tris[j] = m_edges.tris[j - 1];
            }
            other[j] = o;
            m_edges.tris[j] = t;
        }
        for (std::uint32_t k = b; k < e; ++k) {
            // A change of higher vertex begins a new edge, whose first triangle position is k.
            if (k == b || other[k] != other[k - 1]) {
                m_edges.higher.push_back(other[k]);
                m_edges.firstTri.push_back(k);
            }
        }
    }
    // The closing entries of both lists let readers take the next entry as the end, even for the
    // last vertex and the last edge.
    m_edges.firstEdge[nVerts] = std::uint32_t(m_edges.higher.size());
    m_edges.firstTri.push_back(std::uint32_t(m_edges.tris.size()));

    // Whole labels can be compared because the inside bits are not set until the classification;
    // run after it, this would mark edges within one operand too.
    m_edges.crossing.assign(m_edges.higher.size(), 0);
    for (std::uint32_t e = 0; e < m_edges.higher.size(); ++e) {
        const std::uint32_t first = m_edges.firstTri[e], last = m_edges.firstTri[e + 1];
        if (last - first < 2)
            continue;
        const std::uint8_t label = m_mesh->tris[m_edges.tris[first]].data.boolLabel;
        for (std::uint32_t k = first + 1; k < last; ++k)
            if (m_mesh->tris[m_edges.tris[k]].data.boolLabel != label)
                m_edges.crossing[e] = 1;
    }
}

// The corners may come in either order. A missing edge is an error, not a result, because every
// triangle entered all its sides.
std::uint32_t BoolProblem::EdgeGraph::find(std::uint32_t a, std::uint32_t b) const
{
    const std::uint32_t lo = std::min(a, b), hi = std::max(a, b);
    for (std::uint32_t e = firstEdge[lo]; e < firstEdge[lo + 1]; ++e)
        if (higher[e] == hi)
            return e;
    TRELBOOL_FAIL("the edge graph has no edge between two corners of a triangle");
}

// Casts a ray from the triangle's centroid and adds up the signed hits on the other operand. With
// closed surfaces facing outwards, a ray leaving the solid adds 1 and one entering takes 1 away,
// so a point inside ends at 1 and one outside at 0.
bool BoolProblem::isInside(std::uint32_t t, std::uint8_t operand)
{
    const Mesh::Tri &tri = m_mesh->tris[t];
    const auto &P = m_mesh->verts;
    const Vec3d p = (Vec3d() + P[tri.a].position + P[tri.b].position + P[tri.c].position) / 3.0;

    for (int cast = 0;; ++cast) {
        throwIfCancelled();
        Vec3d r;
        // A draw of 0 gives a component of 0.5, one of 2147483647 gives 1.5, so the direction
        // cannot come out as zero.
        r.x = 0.5 + m_random.next() * randScale;
        r.y = 0.5 + m_random.next() * randScale;
        r.z = 0.5 + m_random.next() * randScale;

        int winding = 0;
        bool grazed = false;
        // The corners in ascending order, so that a side two triangles share is met alike by
        // both; s keeps the triangle's facing.
        const auto cast1 = [&](const std::uint32_t corners[3], auto at) {
            // Each swap reverses the facing, which s undoes in the hit's sign. Corners 7,3,5 take
            // two swaps to reach 3,5,7, so s returns to 1.
            std::uint32_t idx[3] = {corners[0], corners[1], corners[2]};
            int s = 1;
            if (idx[1] < idx[0]) {
                std::swap(idx[0], idx[1]);
                s = -s;
            }
            if (idx[2] < idx[1]) {
                std::swap(idx[1], idx[2]);
                s = -s;
            }
            if (idx[1] < idx[0]) {
                std::swap(idx[0], idx[1]);
                s = -s;
            }
            const Vec3d P0 = at(idx[0]), P1 = at(idx[1]), P2 = at(idx[2]);
            const Vec3d a0 = P0 - p, a1 = P1 - p, a2 = P2 - p;
            const Vec3d a01 = cross(a0, a1);
            // The signs of s12, -s02 and s01 relative to vol are those of the hit point's weights
            // on P0, P1 and P2. With p at the origin, r = (1,1,1) and corners (3,0,0), (0,3,0),
            // (0,0,3), vol is 27, s01 and s12 are 9 and s02 is -9: all three products are
            // positive, so the ray's line meets the triangle.
            const double vol = dot(a2, a01);
            const double s01 = dot(r, a01);
            const double s12 = dot(r, cross(a1, a2));
            const double s02 = dot(r, cross(a0, a2));
            // Written as a negated test so that a NaN counts as a miss.
            if (!(vol * s01 >= 0 && vol * s12 >= 0 && -vol * s02 >= 0))
                return;
            // The hit lies at p + r * (vol / d), in the example 27 / 27 = 1, the point (1,1,1). A
            // zero d is a ray parallel to the triangle's plane; a ratio not above zero is a hit
            // behind p or at p itself.
            const double d = s01 + s12 - s02;
            if (d == 0 || !(vol / d > 0))
                return;
            // Through a side or a corner: two triangles would count the hit.
            if (s01 == 0 || s12 == 0 || s02 == 0)
                grazed = true;
            if (s * dot(cross(P1 - P0, P2 - P0), r) > 0)
                ++winding;
            else
                --winding;
        };
        const auto atMesh = [&](std::uint32_t v) -> const Vec3d & { return P[v].position; };
        // Only bit 0 is compared, since pieces classified earlier may already carry the inside
        // bit.
        for (const Mesh::Tri &u : m_mesh->tris)
            if ((u.data.boolLabel & 1) != (operand & 1)) {
                const std::uint32_t corners[3] = {u.a, u.b, u.c};
                cast1(corners, atMesh);
            }
        if (const FarTriangles *far = farTrianglesOfThisThread()) {
            // The other operand's triangles set aside, where the whole operand has them.
            const int other = (operand & 1) ^ 1;
            const CorkTriMesh &whole = far->whole[other];
            const std::vector<char> &isFar = *far->isFar[other];
            const Vec3d offset = other == 1 ? far->secondShift : Vec3d(0, 0, 0);
            const auto atWhole = [&](std::uint32_t v) {
                // The coordinates lie flat, three a vertex, as the corner indices do three a
                // triangle. The second operand's need the shift to stand in the same frame as p.
                const double *c = whole.vertices + 3 * std::size_t(v);
                return Vec3d(c[0], c[1], c[2]) + offset;
            };
            for (std::size_t i = 0; i < whole.triangleCount; ++i)
                if (isFar[i])
                    cast1(whole.triangles + 3 * i, atWhole);
        }
        // The first cast is number 0, so a ray that always grazes is cast 65 times and counted as
        // 64 recasts.
        if (!grazed || cast >= maxRecasts)
            return winding > 0;
        ++m_recasts;
    }
}

void BoolProblem::doDeleteAndFlip(Classifier classify)
{
    // The edge graph is done with; the result is written without it.
    m_edges = EdgeGraph();

    // What a topology cache would leave after deleting the doomed triangles and
    // committing, written straight into the lists: kept triangles in their order,
    // flipped ones with their first two corners swapped; a vertex goes when every
    // triangle it had is deleted, while one that never had a triangle (or only
    // triangles with a repeated corner, which are dropped) stays.
    constexpr std::uint32_t removed = ~std::uint32_t(0);
    // A vertex ends at 0 if no proper triangle used it, 1 if all of its triangles were deleted and
    // 3 if one was kept; only an exact 1 is dropped below.
    constexpr std::uint8_t hadTriangle = 1, keptTriangle = 2;
    std::vector<Mesh::Tri, BigAllocator<Mesh::Tri>> &tris = m_mesh->tris;
    std::vector<std::uint8_t> use(m_mesh->verts.size(), 0);
    std::size_t write = 0;
    for (std::size_t read = 0; read < tris.size(); ++read) {
        Mesh::Tri t = tris[read];
        if (t.a >= use.size() || t.b >= use.size() || t.c >= use.size())
            TRELBOOL_FAIL("mesh triangle refers to a vertex out of range");
        if (t.a == t.b || t.b == t.c || t.a == t.c)
            continue;
        use[t.a] |= hadTriangle;
        use[t.b] |= hadTriangle;
        use[t.c] |= hadTriangle;
        const TriCode code = classify(t.data.boolLabel);
        if (code == DELETE_TRI)
            continue;
        // Swapping two corners reverses the facing, so that a surface taken from inside the other
        // solid faces outwards in the result.
        if (code == FLIP_TRI)
            std::swap(t.a, t.b);
        use[t.a] |= keptTriangle;
        use[t.b] |= keptTriangle;
        use[t.c] |= keptTriangle;
        // The write position never passes the read position, so the list can be compacted in
        // place.
        tris[write++] = t;
    }
    tris.resize(write);

    std::vector<std::uint32_t> vmap(use.size(), removed);
    std::uint32_t kept = 0;
    for (std::uint32_t v = 0; v < use.size(); ++v) {
        if (use[v] == hadTriangle)
            continue;
        // In place again, as kept never exceeds v. The limits, when there are any, run parallel to
        // the vertices and must move with them.
        m_mesh->verts[kept] = m_mesh->verts[v];
        if (!m_mesh->limits.empty())
            m_mesh->limits[kept] = m_mesh->limits[v];
        vmap[v] = kept++;
    }
    m_mesh->verts.resize(kept);
    if (!m_mesh->limits.empty())
        m_mesh->limits.resize(kept);
    // No corner can map to removed here: every triangle still listed marked its corners as kept.
    for (Mesh::Tri &t : tris) {
        t.a = vmap[t.a];
        t.b = vmap[t.b];
        t.c = vmap[t.c];
    }
}

namespace {

BoolProblem::TriCode unionCode(std::uint8_t label)
{
    return label & 2 ? BoolProblem::DELETE_TRI : BoolProblem::KEEP_TRI;
}

BoolProblem::TriCode isctCode(std::uint8_t label)
{
    return label & 2 ? BoolProblem::KEEP_TRI : BoolProblem::DELETE_TRI;
}

BoolProblem::TriCode xorCode(std::uint8_t label)
{
    return label & 2 ? BoolProblem::FLIP_TRI : BoolProblem::KEEP_TRI;
}

// First operand minus second: 0 (first, outside) is kept, 2 (first, inside the second) and 1
// (second, outside) go, and 3 (second, inside the first) is flipped to form the wall of the
// cavity.
BoolProblem::TriCode diffCode(std::uint8_t label)
{
    if (label == 1 || label == 2)
        return BoolProblem::DELETE_TRI;
    if (label == 3)
        return BoolProblem::FLIP_TRI;
    return BoolProblem::KEEP_TRI;
}

// The result replaces a; b is not restored, its triangles keep the labels doSetup gave them.
void runBool(Mesh *a, Mesh &b, BoolProblem::Classifier classify, OnDegeneracy mode)
{
    BoolProblem problem(a);
    problem.doSetup(b, mode);
    problem.doDeleteAndFlip(classify);
}

} // namespace

void Mesh::boolUnion(Mesh &other, OnDegeneracy mode)
{
    runBool(this, other, unionCode, mode);
}
// The only one of the four where the order of the operands matters: other is taken away from this
// mesh.
void Mesh::boolDiff(Mesh &other, OnDegeneracy mode)
{
    runBool(this, other, diffCode, mode);
}
void Mesh::boolIsct(Mesh &other, OnDegeneracy mode)
{
    runBool(this, other, isctCode, mode);
}
void Mesh::boolXor(Mesh &other, OnDegeneracy mode)
{
    runBool(this, other, xorCode, mode);
}

// Merges and cuts without classifying, so the triangles of both meshes stay, inside ones included,
// and no labels are assigned.
void Mesh::resolveIntersections(Mesh &other)
{
    disjointUnion(other);
    KernelRandom random;
    findAndResolve(this, &random, OnDegeneracy::Perturb);
}

} // namespace trelbool
