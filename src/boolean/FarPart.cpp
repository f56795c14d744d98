/*
 * Splits two operands of a boolean into triangles near the other operand and triangles far from
 * it, so that a search can run on the near ones alone, and joins the far ones back to its result.
 * splitFar copies the near triangles into smaller meshes and records the seam, where kept far
 * triangles meet near ones. joinFar finds the seam corners in the near result by exact position,
 * checks that the sides fit and builds one record. Both need the same keepFar, and the operands'
 * arrays must outlive the split, which points into them. A FarScope publishes far triangles to
 * code on its own thread.
 */
#include "boolean/FarPart.h"

#include "boolean/BBox3.h"

#include "scenegraph/TrelParallel.h"

#include <algorithm>

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace trelbool {

PositionKey keyOf(const Vec3d &p)
{
    PositionKey k;
    // +0 and -0 are one place.
    const double x = p.x + 0.0, y = p.y + 0.0, z = p.z + 0.0;
    std::memcpy(&k.x, &x, 8);
    std::memcpy(&k.y, &y, 8);
    std::memcpy(&k.z, &z, 8);
    return k;
}

std::size_t PositionKeyHash::operator()(const PositionKey &k) const
{
    // Coordinates such as 1.0 end in many zero bits, and a product keeps them: the low bits of h
    // would hardly vary, so the last step folds the high bits down into them.
    std::uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
    h ^= (k.y + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    h ^= (k.z + 0x165667B19E3779F9ull) * 0x94D049BB133111EBull;
    return std::size_t(h ^ (h >> 31));
}

// Returns a reference so that FarScope can set the pointer. Another thread has its own, which
// starts as null.
FarTriangles *&farOfThisThread()
{
    thread_local FarTriangles *far = nullptr;
    return far;
}

FarTriangles *farTrianglesOfThisThread()
{
    return farOfThisThread();
}

// The outer pointer is read before the new one replaces it, so scopes nest and must end in reverse
// order. The scope does not own the triangles.
FarScope::FarScope(FarTriangles *far)
    : m_outer(farOfThisThread())
{
    farOfThisThread() = far;
}

FarScope::~FarScope()
{
    farOfThisThread() = m_outer;
}

namespace {

// A directed side: the start in the high half, the end in the low half. Two neighbours of
// consistent orientation run their common side in opposite directions, so their keys differ.
std::uint64_t sideKey(std::uint32_t from, std::uint32_t to)
{
    return (std::uint64_t(from) << 32) | to;
}

// The cast keeps the low half, the old end, which becomes the new start: the back of 3 to 7 is 7
// to 3.
std::uint64_t backOf(std::uint64_t side)
{
    return sideKey(std::uint32_t(side), std::uint32_t(side >> 32));
}

Vec3d pointOf(const CorkTriMesh &m, std::uint32_t v)
{
    return Vec3d(m.vertices[3 * v], m.vertices[3 * v + 1], m.vertices[3 * v + 2]);
}

// The box of every vertex; false where a coordinate is not finite.
bool boxOfAll(const CorkTriMesh &m, BBox3d *box)
{
    // Takes in vertices without a triangle too, which can make the box larger but never too small.
    for (std::uint32_t v = 0; v < m.vertexCount; ++v) {
        const Vec3d p = pointOf(m, v);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
        box->grow(p);
    }
    return true;
}

// Marks the triangles of m whose box misses `other`; their count, or -1 where a triangle has
// a corner out of range or repeated.
long markFar(const CorkTriMesh &m, const BBox3d &other, std::vector<char> *isFar)
{
    isFar->assign(m.triangleCount, 0);
    constexpr std::size_t chunk = 65536;
    // Rounded up: 100000 triangles make two chunks, the second ending at 100000. A chunk writes
    // its own count and its own bytes of isFar, so chunks share no element they write.
    const int chunks = int((std::size_t(m.triangleCount) + chunk - 1) / chunk);
    std::vector<long> counts(std::size_t(chunks), 0);
    TrelParallel::forEach(chunks, [&](int c) {
        const std::size_t end
            = std::min(std::size_t(m.triangleCount), (std::size_t(c) + 1) * chunk);
        long count = 0;
        for (std::size_t i = std::size_t(c) * chunk; i < end; ++i) {
            const std::uint32_t *t = m.triangles + 3 * i;
            // The range test comes before pointOf reads the corners. A bad triangle ends its own
            // chunk, and the -1 then decides the whole count.
            if (t[0] >= m.vertexCount || t[1] >= m.vertexCount || t[2] >= m.vertexCount
                || t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) {
                counts[std::size_t(c)] = -1;
                return;
            }
            const BBox3d box = boxOf(pointOf(m, t[0]), pointOf(m, t[1]), pointOf(m, t[2]));
            if (!hasIsct(box, other)) {
                (*isFar)[i] = 1;
                ++count;
            }
        }
        counts[std::size_t(c)] = count;
    });
    long total = 0;
    for (long c : counts) {
        if (c < 0)
            return -1;
        total += c;
    }
    return total;
}

// The near triangles with the corners they use, in the order the whole had both.
void nearPart(const CorkTriMesh &whole, const std::vector<char> &isFar,
              const std::vector<std::uint8_t> &use, std::uint32_t farCount, Mesh *near)
{
    // Corners without a near triangle keep ~0u; the loop that fills the triangles never looks them
    // up, since bit 1 of use marks every corner of a near triangle.
    std::vector<std::uint32_t> index(whole.vertexCount, ~0u);
    std::uint32_t kept = 0;
    for (std::size_t v = 0; v < index.size(); ++v)
        if (use[v] & 1)
            index[v] = kept++;
    near->verts.resize(kept);
    for (std::uint32_t v = 0; v < whole.vertexCount; ++v)
        if (use[v] & 1)
            near->verts[index[v]].position = pointOf(whole, v);
    near->tris.resize(whole.triangleCount - farCount);
    std::size_t write = 0;
    for (std::size_t i = 0; i < whole.triangleCount; ++i)
        if (!isFar[i]) {
            Mesh::Tri &t = near->tris[write++];
            t.a = index[whole.triangles[3 * i]];
            t.b = index[whole.triangles[3 * i + 1]];
            t.c = index[whole.triangles[3 * i + 2]];
        }
}

} // namespace

// True when two faces of the boxes lie in one plane and the boxes overlap by more than a line in
// the other two axes. Unit cubes side by side at x = 1 answer true; cubes that share just an edge
// answer false, because one of the other axes merely touches.
bool shareABoxPlane(const BBox3d &a, const BBox3d &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    for (unsigned k = 0; k < 3; ++k) {
        if (!(a.lo[k] == b.lo[k] || a.hi[k] == b.hi[k] || a.lo[k] == b.hi[k] || a.hi[k] == b.lo[k]))
            continue;
        bool across = true;
        for (unsigned j = 0; j < 3; ++j)
            if (j != k && (a.hi[j] <= b.lo[j] || b.hi[j] <= a.lo[j]))
                across = false;
        if (across)
            return true;
    }
    return false;
}

// Needs a fresh split, since the seam lists are appended to and not cleared here. After false the
// split may be partly filled and must not be joined.
bool splitFar(CorkTriMesh a, CorkTriMesh b, const bool keepFar[2], FarSplit *split)
{
    if (a.triangleCount == 0 || b.triangleCount == 0)
        return false;
    const CorkTriMesh operands[2] = {a, b};
    BBox3d boxes[2];
    for (int k = 0; k < 2; ++k)
        if (!boxOfAll(operands[k], &boxes[k]))
            return false;
    // Compared before the boxes are widened: the margin would move a.hi and b.lo apart and hide
    // faces that touch.
    split->sharePlane = shareABoxPlane(boxes[0], boxes[1]);
    double magnitude = 0.0;
    for (const BBox3d &box : boxes)
        for (unsigned k = 0; k < 3; ++k)
            magnitude = std::max({magnitude, std::abs(box.lo[k]), std::abs(box.hi[k])});
    int e = 0;
    // For a magnitude of 100, e is 7 and the margin 2^-22 * 4096 = 2^-10, about 0.001.
    std::frexp(magnitude, &e);
    // Far beyond every shift, tolerance and rounding the search and its checks allow
    // themselves, which are a few steps of its grid.
    const double margin = std::ldexp(1.0, e - 29) * 4096;
    for (BBox3d &box : boxes) {
        box.lo = box.lo - Vec3d(margin, margin, margin);
        box.hi = box.hi + Vec3d(margin, margin, margin);
    }
    long farCount[2];
    for (int k = 0; k < 2; ++k) {
        farCount[k] = markFar(operands[k], boxes[1 - k], &split->isFar[k]);
        if (farCount[k] < 0)
            return false;
    }
    // Setting aside costs a few passes over the operands; a search over most of them saves
    // nothing.
    const std::size_t total = std::size_t(a.triangleCount) + b.triangleCount;
    // Less than a quarter far is refused: of 1000 triangles, 249 give 996 < 1000 and stop here,
    // 250 go on.
    if (4 * std::size_t(farCount[0] + farCount[1]) < total)
        return false;

    split->far.magnitude = magnitude;
    for (int k = 0; k < 2; ++k) {
        const CorkTriMesh &whole = operands[k];
        const std::vector<char> &isFar = split->isFar[k];
        split->farCount[k] = std::uint32_t(farCount[k]);
        split->far.whole[k] = whole;
        // Points at the marks inside this split, so the split must stay in place while far is in
        // use.
        split->far.isFar[k] = &isFar;
        std::vector<std::uint8_t> &use = split->use[k];
        use.assign(whole.vertexCount, 0);
        for (std::size_t i = 0; i < whole.triangleCount; ++i) {
            // Bit 1 stands for a near triangle and bit 2 for a far one, so 3 is a seam corner and
            // 0 a corner no triangle uses.
            const std::uint8_t bit = isFar[i] ? 2 : 1;
            for (int j = 0; j < 3; ++j)
                use[whole.triangles[3 * i + j]] |= bit;
        }
        nearPart(whole, isFar, use, split->farCount[k], &split->near[k]);
        // Far triangles that are dropped need no seam, as nothing will be joined to them.
        if (!keepFar[k] || farCount[k] == 0)
            continue;
        for (std::uint32_t v = 0; v < whole.vertexCount; ++v)
            if (use[v] == 3) {
                split->seamCorners[k].push_back(v);
                // Two seam corners in one place could not be told apart when joining.
                if (!split->far.seam.insert(keyOf(pointOf(whole, v))).second)
                    return false;
            }
        // The far triangles' sides between seam corners, then the near ones that run them
        // back: the sides the two parts meet along.
        std::unordered_set<std::uint64_t> farSides;
        std::vector<std::uint64_t> nearSides;
        for (std::size_t i = 0; i < whole.triangleCount; ++i) {
            const std::uint32_t *c = whole.triangles + 3 * i;
            for (int j = 0; j < 3; ++j) {
                const std::uint32_t u = c[j], w = c[(j + 1) % 3];
                // Two seam corners do not yet make a seam side: the side may run between two near
                // or two far triangles. Hence the later match of near sides against the backs of
                // far ones.
                if (use[u] != 3 || use[w] != 3)
                    continue;
                if (isFar[i])
                    farSides.insert(sideKey(u, w));
                else
                    nearSides.push_back(sideKey(u, w));
            }
        }
        for (std::uint64_t side : nearSides)
            if (farSides.count(backOf(side)))
                split->seamSides[k].push_back(side);
        split->seamFarSides[k].assign(farSides.begin(), farSides.end());
    }
    return true;
}

bool joinFar(const FarSplit &split, const bool keepFar[2], const Mesh &nearResult, CorkTriMesh *out)
{
    std::unordered_map<PositionKey, std::uint32_t, PositionKeyHash> seamIndex;
    std::unordered_set<std::uint64_t> seamSides, farSides;
    std::vector<std::uint32_t> index[2];
    std::uint32_t farVerts = 0, farTris = 0;
    for (int k = 0; k < 2; ++k) {
        const CorkTriMesh &whole = split.far.whole[k];
        const std::vector<std::uint8_t> &use = split.use[k];
        // keepFar must be the one splitFar had; for an operand it did not keep, no seam was
        // recorded.
        const bool keep = keepFar[k] && split.farCount[k] > 0;
        // A corner no triangle had stays, as in every operation.
        index[k].assign(whole.vertexCount, ~0u);
        for (std::uint32_t v = 0; v < whole.vertexCount; ++v)
            if (use[v] == 0 || (keep && (use[v] & 2)))
                index[k][v] = farVerts++;
        if (!keep)
            continue;
        farTris += split.farCount[k];
        for (std::uint32_t v : split.seamCorners[k])
            seamIndex.emplace(keyOf(pointOf(whole, v)), index[k][v]);
        // Turns a side from the operand's numbering into the joined one, keeping its direction.
        // Seam corners have bit 2 set, so both ends have an index here.
        const auto mapped = [&](std::uint64_t side) {
            return sideKey(index[k][std::uint32_t(side >> 32)], index[k][std::uint32_t(side)]);
        };
        for (std::uint64_t side : split.seamSides[k])
            seamSides.insert(mapped(side));
        for (std::uint64_t side : split.seamFarSides[k])
            farSides.insert(mapped(side));
    }
    // Every seam corner must come back once, from the near part's result, for the two to join.
    std::vector<std::uint32_t> nearIndex(nearResult.verts.size());
    std::vector<char> met(farVerts, 0);
    std::size_t seamMet = 0;
    std::uint32_t verts = farVerts;
    for (std::size_t v = 0; v < nearResult.verts.size(); ++v) {
        const auto found = seamIndex.empty() ? seamIndex.end()
                                             : seamIndex.find(keyOf(nearResult.verts[v].position));
        if (found == seamIndex.end()) {
            nearIndex[v] = verts++;
            continue;
        }
        // Two result vertices in one seam corner would pinch the surface there.
        if (met[found->second])
            return false;
        met[found->second] = 1;
        ++seamMet;
        nearIndex[v] = found->second;
    }
    if (seamMet != seamIndex.size())
        return false;
    // The near result is closed and manifold but for the seam, and there it runs back exactly
    // the sides the far triangles run.
    std::unordered_set<std::uint64_t> sides;
    sides.reserve(3 * nearResult.tris.size());
    // A side run twice in one direction, within the near result or by a far triangle as well,
    // would not be manifold after joining.
    for (const Mesh::Tri &t : nearResult.tris) {
        const std::uint32_t a = nearIndex[t.a], b = nearIndex[t.b], c = nearIndex[t.c];
        for (const std::uint64_t side : {sideKey(a, b), sideKey(b, c), sideKey(c, a)})
            if (!sides.insert(side).second || farSides.count(side))
                return false;
    }
    // A side without its back must be a seam side. As sides holds each once, equal counts mean
    // that the whole seam is open and waits for the far triangles; with no seam the near result
    // must be closed.
    std::size_t open = 0;
    for (std::uint64_t side : sides)
        if (!sides.count(backOf(side))) {
            if (!seamSides.count(side))
                return false;
            ++open;
        }
    if (open != seamSides.size())
        return false;

    // Every refusal lies before this point, so false leaves *out as it was with nothing to
    // release. The new arrays pass to the caller.
    CorkTriMesh joined;
    joined.vertexCount = verts;
    joined.triangleCount = farTris + std::uint32_t(nearResult.tris.size());
    joined.vertices = new double[3 * std::size_t(joined.vertexCount)];
    joined.triangles = new std::uint32_t[3 * std::size_t(joined.triangleCount)];
    std::size_t tri = 0;
    for (int k = 0; k < 2; ++k) {
        const CorkTriMesh &whole = split.far.whole[k];
        // Copied before the test of keepFar, because corners without a triangle stay even when the
        // operand's far part is dropped.
        for (std::uint32_t v = 0; v < whole.vertexCount; ++v)
            if (index[k][v] != ~0u)
                std::copy_n(whole.vertices + 3 * std::size_t(v), 3,
                            joined.vertices + 3 * std::size_t(index[k][v]));
        if (!keepFar[k] || split.farCount[k] == 0)
            continue;
        for (std::size_t i = 0; i < whole.triangleCount; ++i)
            if (split.isFar[k][i]) {
                for (int j = 0; j < 3; ++j)
                    joined.triangles[3 * tri + j] = index[k][whole.triangles[3 * i + j]];
                ++tri;
            }
    }
    // Indices under farVerts are seam corners, already written from the operand; the others are
    // new.
    for (std::size_t v = 0; v < nearResult.verts.size(); ++v)
        if (nearIndex[v] >= farVerts) {
            const Vec3d &p = nearResult.verts[v].position;
            double *to = joined.vertices + 3 * std::size_t(nearIndex[v]);
            to[0] = p.x;
            to[1] = p.y;
            to[2] = p.z;
        }
    for (const Mesh::Tri &t : nearResult.tris) {
        joined.triangles[3 * tri] = nearIndex[t.a];
        joined.triangles[3 * tri + 1] = nearIndex[t.b];
        joined.triangles[3 * tri + 2] = nearIndex[t.c];
        ++tri;
    }
    *out = joined;
    return true;
}

} // namespace trelbool
