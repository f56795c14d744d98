#include "boolean/ExactCorefine.h"

#include "boolean/KernelCancel.h"
#include "meshlib/TrelMeshOperations.h"

#include <array>
#include <cstdint>
#include <vector>

namespace trelbool {

namespace {

std::vector<char> usedVertices(const Mesh &m)
{
    std::vector<char> used(m.verts.size(), 0);
    for (const Mesh::Tri &t : m.tris)
        used[t.a] = used[t.b] = used[t.c] = 1;
    return used;
}

// Only the vertices the triangles use: a corefinement keeps no isolated one.
TrelTriangleSoup usedSoup(const Mesh &m)
{
    TrelTriangleSoup soup;
    std::vector<std::uint32_t> index(m.verts.size(), 0);
    const std::vector<char> used = usedVertices(m);
    for (std::size_t i = 0; i < m.verts.size(); ++i)
        if (used[i]) {
            const Vec3d &p = m.verts[i].position;
            index[i] = std::uint32_t(soup.points.size());
            soup.points.push_back({p.x, p.y, p.z});
        }
    soup.triangles.reserve(m.tris.size());
    for (const Mesh::Tri &t : m.tris)
        soup.triangles.push_back({index[t.a], index[t.b], index[t.c]});
    return soup;
}

void append(const TrelTriangleSoup &soup, CorkRawMesh *raw)
{
    const std::uint32_t base = std::uint32_t(raw->vertices.size());
    for (const std::array<double, 3> &p : soup.points)
        raw->vertices.push_back(CorkVertex{Vec3d(p[0], p[1], p[2])});
    for (const std::array<std::uint32_t, 3> &corners : soup.triangles) {
        CorkTriangle t;
        t.a = base + corners[0];
        t.b = base + corners[1];
        t.c = base + corners[2];
        raw->triangles.push_back(t);
    }
}

} // namespace

bool corefineExactly(CorefineOp op, const Mesh &a, const Mesh &b, Mesh *out)
{
    // CGAL's order: union, intersection, first minus second, second minus first.
    std::array<bool, 4> wanted{false, false, false, false};
    switch (op) {
    case CorefineOp::Union:
        wanted[0] = true;
        break;
    case CorefineOp::Intersection:
        wanted[1] = true;
        break;
    case CorefineOp::Difference:
        wanted[2] = true;
        break;
    case CorefineOp::SymmetricDifference:
        wanted[2] = wanted[3] = true;
        break;
    }
    // The corefinement itself is meshlib's, which instantiates CGAL's for its own mesh type.
    std::array<TrelTriangleSoup, 4> results;
    if (!trelCorefineSoups(usedSoup(a), usedSoup(b), wanted, results, cancelFlagOfThisThread())) {
        // A cancel leaves by the kernel's own exception, as it does everywhere else.
        throwIfCancelled();
        return false;
    }
    CorkRawMesh raw;
    for (std::size_t k = 0; k < 4; ++k)
        if (wanted[k])
            append(results[k], &raw);
    // A vertex no triangle uses survives every operation of the kernel.
    for (const Mesh *m : {&a, &b}) {
        const std::vector<char> used = usedVertices(*m);
        for (std::size_t i = 0; i < used.size(); ++i)
            if (!used[i])
                raw.vertices.push_back(m->verts[i]);
    }
    *out = Mesh(raw);
    return true;
}

} // namespace trelbool
