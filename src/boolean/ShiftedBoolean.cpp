#include "boolean/ShiftedBoolean.h"

#include "boolean/FarPart.h"
#include "boolean/IsctProblem.h"
#include "boolean/KernelCancel.h"
#include "boolean/KernelError.h"
#include "boolean/VertexSets.h"

#include "scenegraph/TrelParallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>

namespace trelbool {

namespace {

// A shift in grid steps along every axis, unequal, so that a line or a
// plane of one operand that holds a line of the other leaves it whichever way
// they run; on each axis the sign decides which of two faces in one plane
// survives. The floor (z) goes first: for a union into the first operand's
// floor, so that a shared floor is kept once and a face laid on the first's
// from outside is glued away; for a difference or an intersection out of it,
// so that no shared face is left twice. The other signs are tried in turn.
std::vector<Vec3d> directions(CorefineOp op)
{
    const double first = op == CorefineOp::Union ? 1.0 : -1.0;
    std::vector<Vec3d> list;
    for (double z : {first, -first})
        for (double y : {1.0, -1.0})
            for (double x : {1.0, -1.0})
                list.push_back(Vec3d(x, 2 * y, 4 * z));
    return list;
}

double largestMagnitude(const Mesh &m)
{
    double largest = 0.0;
    for (const CorkVertex &v : m.verts)
        for (unsigned k = 0; k < 3; ++k)
            largest = std::max(largest, std::abs(v.position[k]));
    return largest;
}

// One step of the grid the search will use on the shifted pair.
double gridStep(const Mesh &a, const Mesh &b)
{
    double largest = std::max(largestMagnitude(a), largestMagnitude(b));
    if (const FarTriangles *far = farTrianglesOfThisThread())
        largest = std::max(largest, far->magnitude);
    int e = 0;
    std::frexp(largest, &e);
    std::frexp(largest + 8 * std::ldexp(1.0, e - 29), &e);
    return std::ldexp(1.0, e - 29);
}

void withLimits(Mesh &m)
{
    m.limits.resize(m.verts.size());
    for (std::size_t i = 0; i < m.verts.size(); ++i)
        m.limits[i] = Mesh::Limit{m.verts[i].position, false};
}

bool attempt(CorefineOp op, const Mesh &a0, const Mesh &b0, const Vec3d &d, double step, Mesh *out)
{
    Mesh a = a0, b = b0;
    withLimits(a);
    withLimits(b);
    for (CorkVertex &v : b.verts)
        v.position = v.position + d * step;
    const double tolerance = 4 * step;
    const auto grown = [&](BBox3d box) {
        box.lo = box.lo - Vec3d(tolerance, tolerance, tolerance);
        box.hi = box.hi + Vec3d(tolerance, tolerance, tolerance);
        return box;
    };
    BBox3d boxA, boxB, boxShifted;
    for (const CorkVertex &v : a0.verts)
        boxA.grow(v.position);
    for (const CorkVertex &v : b0.verts) {
        boxB.grow(v.position);
        boxShifted.grow(v.position + d * step);
    }
    const auto meet = [&](const BBox3d &p, const BBox3d &q) {
        return BBox3d(max(p.lo, q.lo), min(p.hi, q.hi));
    };
    // The operands cross each other only where their boxes meet; elsewhere
    // an operand is left as it is, whatever it does there itself (as the
    // corefinement leaves it).
    const SearchRegionScope region(grown(meet(boxA, boxShifted)));
    // The second's triangles set aside move with it for the rays.
    struct SecondShifted
    {
        FarTriangles *far = farTrianglesOfThisThread();
        explicit SecondShifted(const Vec3d &shift)
        {
            if (far)
                far->secondShift = shift;
        }
        ~SecondShifted()
        {
            if (far)
                far->secondShift = Vec3d(0, 0, 0);
        }
    };
    try {
        const SecondShifted shifted(d * step);
        switch (op) {
        case CorefineOp::Union:
            a.boolUnion(b, OnDegeneracy::Stop);
            break;
        case CorefineOp::Difference:
            a.boolDiff(b, OnDegeneracy::Stop);
            break;
        case CorefineOp::Intersection:
            a.boolIsct(b, OnDegeneracy::Stop);
            break;
        case CorefineOp::SymmetricDifference:
            return false;
        }
    } catch (const DegenerateConfiguration &) {
        return false;
    } catch (const KernelError &) {
        return false;
    }
    throwIfCancelled();
    std::vector<char> made(a.verts.size(), 0);
    for (std::size_t i = 0; i < a.verts.size(); ++i) {
        const Vec3d &p = a.limits[i].position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
        a.verts[i].position = p;
        made[i] = a.limits[i].made;
    }
    a.limits = decltype(a.limits)();
    // Crossings can only have come about where the two operands' boxes meet
    // (between faces of both, wherever the shift was taken back) or about the
    // points the operation made: the rest of each operand is as it was.
    BBox3d madeBox;
    for (std::size_t i = 0; i < a.verts.size(); ++i)
        if (made[i])
            madeBox.grow(a.verts[i].position);
    std::vector<BBox3d> regions;
    boxB.grow(boxShifted.lo);
    boxB.grow(boxShifted.hi);
    const BBox3d both = meet(boxA, boxB);
    if (!both.isEmpty())
        regions.push_back(grown(both));
    if (!madeBox.isEmpty())
        regions.push_back(grown(madeBox));
    // A few grid steps: a crossing point and the corner it meets in the limit
    // differ by the corner's rounding to the grid and the point's own.
    std::vector<char> madeAfter;
    if (!removeSlivers(a, made, tolerance, &madeAfter))
        return false;
    throwIfCancelled();
    // Each operand's corners but the made ones are where the operand had them
    // (the second's all moved back by one shift), so that only pairs with a
    // made corner or of both operands can cross now: the search found none
    // in the shifted pair.
    std::vector<std::uint8_t> kinds(a.verts.size(), 255);
    for (const Mesh::Tri &t : a.tris) {
        const std::uint8_t operand = t.data.boolLabel & 1;
        for (const std::uint32_t v : {t.a, t.b, t.c}) {
            std::uint8_t &k = kinds[v];
            if (madeAfter[v] || (k != 255 && k != operand))
                k = IsctProblem::changedKind;
            else
                k = operand;
        }
    }
    if (!isSoundSolid(a, regions, kinds))
        return false;
    *out = std::move(a);
    return true;
}

std::uint64_t key(std::uint32_t a, std::uint32_t b)
{
    return (std::uint64_t(a) << 32) | b;
}

} // namespace

bool booleanByShift(CorefineOp op, const Mesh &a, const Mesh &b, Mesh *out)
{
    if (op == CorefineOp::SymmetricDifference || a.tris.empty() || b.tris.empty())
        return false;
    const double step = gridStep(a, b);
    for (const Vec3d &d : directions(op)) {
        throwIfCancelled();
        if (attempt(op, a, b, d, step, out))
            return true;
    }
    return false;
}

bool removeSlivers(Mesh &mesh, const std::vector<char> &made, double tolerance,
                   std::vector<char> *madeAfter)
{
    auto &tris = mesh.tris;
    const auto at = [&](std::uint32_t v) -> const Vec3d & { return mesh.verts[v].position; };
    const double tol2 = tolerance * tolerance;

    // A corner no triangle used before stays, as it does in every operation.
    std::vector<char> usedBefore(mesh.verts.size(), 0);
    for (const Mesh::Tri &t : tris)
        usedBefore[t.a] = usedBefore[t.b] = usedBefore[t.c] = 1;
    VertexSets roots(mesh.verts.size());
    bool collapsed = false;
    for (const Mesh::Tri &t : tris) {
        const std::uint32_t c[3] = {t.a, t.b, t.c};
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t u = c[k], v = c[(k + 1) % 3];
            if ((made[u] || made[v]) && len2(at(u) - at(v)) <= tol2) {
                roots.unite(u, v);
                collapsed = true;
            }
        }
    }
    std::vector<char> madeCorner(mesh.verts.size(), 0);
    for (std::size_t v = 0; v < made.size(); ++v)
        if (made[v])
            madeCorner[roots.find(std::uint32_t(v))] = 1;
    if (collapsed) {
        std::size_t write = 0;
        for (Mesh::Tri t : tris) {
            t.a = roots.find(t.a);
            t.b = roots.find(t.b);
            t.c = roots.find(t.c);
            if (t.a != t.b && t.b != t.c && t.a != t.c)
                tris[write++] = t;
        }
        tris.resize(write);
    }

    // The corner of t that lies on the side between the other two, as its
    // place 0 to 2, when t has a made corner and no area to speak of.
    const auto flatCorner = [&](const Mesh::Tri &t) -> int {
        const std::uint32_t c[3] = {t.a, t.b, t.c};
        if (!madeCorner[c[0]] && !madeCorner[c[1]] && !madeCorner[c[2]])
            return -1;
        int longest = 0;
        double best = -1;
        for (int k = 0; k < 3; ++k) {
            const double l = len2(at(c[(k + 2) % 3]) - at(c[(k + 1) % 3]));
            if (l > best) {
                best = l;
                longest = k;
            }
        }
        const Vec3d &p = at(c[(longest + 1) % 3]), &q = at(c[(longest + 2) % 3]);
        const Vec3d &r = at(c[longest]);
        const double area2 = len2(cross(q - p, r - p));
        return area2 <= tol2 * best ? longest : -1;
    };

    std::vector<std::uint32_t> pending;
    for (std::uint32_t i = 0; i < tris.size(); ++i)
        if (flatCorner(tris[i]) >= 0)
            pending.push_back(i);
    if (!pending.empty()) {
        std::vector<char> near(mesh.verts.size(), 0);
        for (std::uint32_t i : pending)
            near[tris[i].a] = near[tris[i].b] = near[tris[i].c] = 1;
        std::unordered_map<std::uint64_t, std::uint32_t> sides;
        const auto enter = [&](std::uint32_t i) {
            const Mesh::Tri &t = tris[i];
            const std::uint32_t c[3] = {t.a, t.b, t.c};
            for (int k = 0; k < 3; ++k)
                if (!sides.emplace(key(c[k], c[(k + 1) % 3]), i).second)
                    return false;
            return true;
        };
        const auto leave = [&](std::uint32_t i) {
            const Mesh::Tri &t = tris[i];
            sides.erase(key(t.a, t.b));
            sides.erase(key(t.b, t.c));
            sides.erase(key(t.c, t.a));
        };
        for (std::uint32_t i = 0; i < tris.size(); ++i) {
            const Mesh::Tri &t = tris[i];
            if ((near[t.a] || near[t.b] || near[t.c]) && !enter(i))
                return false;
        }
        // A flat triangle (a, b, c) with c on its side a-b gives that side up:
        // the neighbour (b, a, w) across it is split at c into (b, c, w) and
        // (c, a, w), which take the two triangles' places.
        std::size_t rounds = 0;
        while (!pending.empty()) {
            throwIfCancelled();
            if (++rounds > 64)
                return false;
            std::vector<std::uint32_t> later;
            bool progress = false;
            for (std::uint32_t i : pending) {
                const int k = flatCorner(tris[i]);
                if (k < 0)
                    continue;
                const Mesh::Tri t = tris[i];
                const std::uint32_t c[3] = {t.a, t.b, t.c};
                const std::uint32_t cv = c[k], av = c[(k + 1) % 3], bv = c[(k + 2) % 3];
                const auto found = sides.find(key(bv, av));
                if (found == sides.end())
                    return false;
                const std::uint32_t j = found->second;
                if (flatCorner(tris[j]) >= 0) {
                    later.push_back(i);
                    continue;
                }
                const Mesh::Tri n = tris[j];
                const std::uint32_t nc[3] = {n.a, n.b, n.c};
                std::uint32_t w = nc[0];
                for (int m = 0; m < 3; ++m)
                    if (nc[m] != av && nc[m] != bv)
                        w = nc[m];
                leave(i);
                leave(j);
                Mesh::Tri first = t, second = n;
                first.a = bv;
                first.b = cv;
                first.c = w;
                second.a = cv;
                second.b = av;
                second.c = w;
                first.data = second.data = n.data;
                tris[i] = first;
                tris[j] = second;
                if (!enter(i) || !enter(j))
                    return false;
                near[w] = 1;
                progress = true;
                if (flatCorner(tris[i]) >= 0)
                    later.push_back(i);
                if (flatCorner(tris[j]) >= 0)
                    later.push_back(j);
            }
            if (!progress && !later.empty())
                return false;
            pending.swap(later);
        }
    }

    // The corners no triangle uses any more go.
    std::vector<std::uint32_t> index(mesh.verts.size(), ~0u);
    for (std::size_t v = 0; v < index.size(); ++v)
        if (!usedBefore[v])
            index[v] = 0;
    for (const Mesh::Tri &t : tris)
        index[t.a] = index[t.b] = index[t.c] = 0;
    std::uint32_t kept = 0;
    for (std::size_t v = 0; v < index.size(); ++v)
        if (index[v] == 0) {
            mesh.verts[kept] = mesh.verts[v];
            index[v] = kept++;
        }
    mesh.verts.resize(kept);
    if (madeAfter) {
        madeAfter->assign(kept, 0);
        for (std::size_t v = 0; v < index.size(); ++v)
            if (index[v] != ~0u && madeCorner[v])
                (*madeAfter)[index[v]] = 1;
    }
    for (Mesh::Tri &t : tris) {
        t.a = index[t.a];
        t.b = index[t.b];
        t.c = index[t.c];
    }
    return true;
}

namespace {

// Every directed edge once, and its way back there too; while triangles are set aside, a side
// between two corners where they join may lack its way back (a set-aside triangle has it).
bool closedAndManifold(const Mesh &mesh)
{
    const std::size_t nVerts = mesh.verts.size();
    std::vector<char> onSeam;
    if (const FarTriangles *far = farTrianglesOfThisThread(); far && !far->seam.empty()) {
        onSeam.resize(nVerts);
        for (std::size_t v = 0; v < nVerts; ++v)
            onSeam[v] = far->seam.count(keyOf(mesh.verts[v].position)) ? 1 : 0;
    }
    std::vector<std::uint32_t> start(nVerts + 1, 0);
    for (const Mesh::Tri &t : mesh.tris) {
        ++start[t.a + 1];
        ++start[t.b + 1];
        ++start[t.c + 1];
    }
    for (std::size_t v = 0; v < nVerts; ++v)
        start[v + 1] += start[v];
    std::vector<std::uint32_t> to(start[nVerts]);
    {
        std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
        for (const Mesh::Tri &t : mesh.tris) {
            to[fill[t.a]++] = t.b;
            to[fill[t.b]++] = t.c;
            to[fill[t.c]++] = t.a;
        }
    }
    // A vertex has few edges: its lists are searched as they stand, side by side.
    constexpr std::size_t chunk = 16384;
    std::atomic<bool> sound{true};
    TrelParallel::forEach(int((nVerts + chunk - 1) / chunk), [&](int c) {
        const std::size_t end = std::min(nVerts, (std::size_t(c) + 1) * chunk);
        for (std::size_t v = std::size_t(c) * chunk;
             v < end && sound.load(std::memory_order_relaxed); ++v) {
            const std::uint32_t *first = to.data() + start[v], *last = to.data() + start[v + 1];
            for (const std::uint32_t *p = first; p < last; ++p) {
                const std::uint32_t w = *p;
                const std::uint32_t *back = to.data() + start[w],
                                    *backEnd = to.data() + start[w + 1];
                if (std::find(p + 1, last, w) != last
                    || (std::find(back, backEnd, std::uint32_t(v)) == backEnd
                        && (onSeam.empty() || !onSeam[v] || !onSeam[w]))) {
                    sound = false;
                    return;
                }
            }
        }
    });
    return sound;
}

bool soundSolid(Mesh &mesh, const std::vector<BBox3d> *regions,
                const std::vector<std::uint8_t> *kinds)
{
    if (!closedAndManifold(mesh))
        return false;
    if (mesh.tris.empty())
        return true;
    if (!regions) {
        IsctProblem check(&mesh);
        return !check.hasIntersections();
    }
    Mesh near;
    near.verts = mesh.verts;
    for (const Mesh::Tri &t : mesh.tris) {
        const BBox3d box
            = boxOf(mesh.verts[t.a].position, mesh.verts[t.b].position, mesh.verts[t.c].position);
        for (const BBox3d &r : *regions)
            if (hasIsct(box, r)) {
                near.tris.push_back(t);
                break;
            }
    }
    if (near.tris.empty())
        return true;
    IsctProblem check(&near);
    return kinds ? !check.hasIntersectionsAcross(*kinds) : !check.hasIntersections();
}

} // namespace

bool isSoundSolid(Mesh &mesh)
{
    return soundSolid(mesh, nullptr, nullptr);
}

bool isSoundSolid(Mesh &mesh, const std::vector<BBox3d> &regions)
{
    return soundSolid(mesh, &regions, nullptr);
}

bool isSoundSolid(Mesh &mesh, const std::vector<BBox3d> &regions,
                  const std::vector<std::uint8_t> &kinds)
{
    return soundSolid(mesh, &regions, &kinds);
}

} // namespace trelbool
