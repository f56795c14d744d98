/*
 * Cleans, measures, splits and generates indexed triangle meshes. Merging and compacting both
 * build an old-to-new vertex table, slide the kept vertices forward in place, and leave cutting
 * the list and renumbering the corners to one shared helper. Splitting first needs a neighbour
 * table: a vertex-to-faces index is built, each edge looks up its partner through it, and a
 * sequential pass links the pairs. Outside that index, corner numbers are used directly as
 * subscripts, so the meshes passed in must refer to existing vertices.
 */
#include "meshlib/TriangleMesh.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Slic3r {

namespace {

// A strict weak order on points that also holds for NaN coordinates (they sort last), so
// sorting never misbehaves; NaN points never compare equal, so they never merge.
bool coordinateLess(float a, float b)
{
    const bool aNan = std::isnan(a), bNan = std::isnan(b);
    // Two NaNs give false both ways, so the sort moves on to the next coordinate. For 1 against
    // NaN the result is true, for NaN against 1 it is false.
    if (aNan || bNan)
        return !aNan && bNan;
    return a < b;
}

// Each corner must be a valid position in newNumber. A -1 stored for an unused vertex is never
// read, because no corner refers to it.
void renumberCorners(indexed_triangle_set &its, const std::vector<int> &newNumber)
{
    for (stl_triangle_vertex_indices &t : its.indices)
        for (int k = 0; k < 3; ++k)
            t[k] = newNumber[size_t(t[k])];
}

// Cuts the list to the vertices kept (moved down to the front) and renumbers the corners.
int dropVertices(indexed_triangle_set &its, size_t kept, const std::vector<int> &newNumber,
                 bool shrink_to_fit)
{
    const int removed = int(its.vertices.size() - kept);
    // When nothing was removed, each vertex kept its number, so renumbering would change nothing
    // and is skipped.
    if (removed > 0) {
        its.vertices.resize(kept);
        renumberCorners(its, newNumber);
        if (shrink_to_fit)
            its.vertices.shrink_to_fit();
    }
    return removed;
}

} // namespace

// Vertices with exactly equal coordinates collapse onto the one with the lowest index, and the
// survivors keep their order. For points A, B, A with A sorting before B, order is 0, 2, 1, mapTo
// is -1, -1, 0, newNumber becomes 0, 1, 0 and 1 is returned. Triangles whose corners fall together
// stay in the list.
int its_merge_vertices(indexed_triangle_set &its, bool shrink_to_fit)
{
    const size_t count = its.vertices.size();
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&its](int a, int b) {
        const stl_vertex &p = its.vertices[size_t(a)], &q = its.vertices[size_t(b)];
        for (int k = 0; k < 3; ++k) {
            if (coordinateLess(p[k], q[k]))
                return true;
            if (coordinateLess(q[k], p[k]))
                return false;
        }
        // The index breaks ties, so the head of each run of equal points is its lowest index. The
        // renumbering pass below depends on that.
        return a < b;
    });
    std::vector<int> mapTo(count, -1);
    for (size_t i = 0; i < count;) {
        size_t j = i + 1;
        // Comparing with the head of the run maps each duplicate straight to its survivor, so
        // there are no chains to follow.
        while (j < count && its.vertices[size_t(order[j])] == its.vertices[size_t(order[i])]) {
            mapTo[size_t(order[j])] = order[i];
            ++j;
        }
        i = j;
    }
    std::vector<int> newNumber(count);
    size_t next = 0;
    for (size_t v = 0; v < count; ++v) {
        if (mapTo[v] == -1) {
            // next never exceeds v, so this overwrites only slots that have already been read.
            its.vertices[next] = its.vertices[v];
            newNumber[v] = int(next++);
        } else {
            // The survivor has a lower index than v, so its new number is already set.
            newNumber[v] = newNumber[size_t(mapTo[v])];
        }
    }
    return dropVertices(its, next, newNumber, shrink_to_fit);
}

// Drops the vertices that no triangle uses; the rest keep their order. With four vertices and the
// single triangle 0, 2, 3, newNumber is 0, -1, 1, 2, the triangle becomes 0, 1, 2 and 1 is
// returned. A mesh without triangles loses all its vertices.
int its_compactify_vertices(indexed_triangle_set &its, bool shrink_to_fit)
{
    const size_t count = its.vertices.size();
    std::vector<char> used(count, 0);
    for (const stl_triangle_vertex_indices &t : its.indices)
        for (int k = 0; k < 3; ++k)
            used[size_t(t[k])] = 1;
    std::vector<int> newNumber(count, -1);
    size_t next = 0;
    for (size_t v = 0; v < count; ++v) {
        if (!used[v])
            continue;
        its.vertices[next] = its.vertices[v];
        newNumber[v] = int(next++);
    }
    return dropVertices(its, next, newNumber, shrink_to_fit);
}

// Adds up signed tetrahedra between the first vertex and each triangle. A triangle facing away
// from p0 adds and one facing it subtracts, so a closed mesh wound outward gives its enclosed
// volume, and one wound inward the negative. With p0 at the origin and a triangle at distance 1 on
// the x, y and z axes, area is sqrt(3)/2 and height 1/sqrt(3), which adds 1/6.
float its_volume(const indexed_triangle_set &its)
{
    if (its.indices.empty() || its.vertices.empty())
        return 0.f;
    const stl_vertex p0 = its.vertices.front();
    float volume = 0.f;
    for (const stl_triangle_vertex_indices &t : its.indices) {
        const stl_vertex &v0 = its.vertices[size_t(t[0])], &v1 = its.vertices[size_t(t[1])],
                         &v2 = its.vertices[size_t(t[2])];
        const stl_vertex n = (v1 - v0).cross(v2 - v0);
        const float length = n.norm();
        // A triangle without area has a zero normal; dividing it by its length would give NaN and
        // spoil the whole sum. Left as it is, it adds 0.
        const stl_vertex unit = n.squaredNorm() > 0.f ? stl_vertex(n / length) : n;
        const float height = (v0 - p0).dot(unit);
        const float area = 0.5f * length;
        volume += area * height / 3.f;
    }
    return volume;
}

// Groups the triangles by vertex with a counting sort. Afterwards the faces of vertex v lie in
// faces from offsets[v] up to offsets[v + 1], in ascending order. For one triangle 0, 1, 2 on
// three vertices, offsets goes from counts 0, 1, 1, 1 to starts 0, 1, 2, 3, then to 1, 2, 3, 3
// while filling, and back to 0, 1, 2, 3.
void VertexFaceIndex::create(const indexed_triangle_set &its)
{
    const size_t vertices = its.vertices.size();
    offsets.assign(vertices + 1, 0);
    // Corners outside the vertex list belong to no vertex.
    auto inside = [vertices](int v) { return v >= 0 && size_t(v) < vertices; };
    // Counts go one slot late, so that the running sum turns them into start positions.
    for (const stl_triangle_vertex_indices &t : its.indices)
        for (int k = 0; k < 3; ++k)
            if (inside(t[k]))
                ++offsets[size_t(t[k]) + 1];
    for (size_t i = 2; i < offsets.size(); ++i)
        offsets[i] += offsets[i - 1];
    faces.assign(offsets.back(), 0);
    // offsets[v] serves as the write cursor of vertex v here and ends up where the faces of v + 1
    // start.
    for (size_t t = 0; t < its.indices.size(); ++t)
        for (int k = 0; k < 3; ++k)
            if (inside(its.indices[t][k]))
                faces[offsets[size_t(its.indices[t][k])]++] = t;
    // Moves the advanced cursors up one slot to restore the starts. It has to run from the back,
    // since going forward would copy the first value into all the others.
    for (size_t i = offsets.size() - 1; i > 0; --i)
        offsets[i] = offsets[i - 1];
    offsets[0] = 0;
}

namespace {

// The partner of one edge. corner is where the partner's copy of the edge starts, which is also
// its edge number there; -1 means no partner.
struct Match
{
    int triangle = -1;
    int corner = -1;
};

// The first later triangle that runs edge j of triangle i the other way.
Match findNeighbor(const indexed_triangle_set &its, const VertexFaceIndex &index, size_t i, int j)
{
    // Edge j runs from corner j to the next one, and triangles with the same winding run a shared
    // edge in opposite directions. For triangles 0, 1, 2 and 2, 1, 3, edge 1 of the first goes
    // from 1 to 2 and matches corner 0 of the second.
    const int a = its.indices[i][j], b = its.indices[i][(j + 1) % 3];
    if (a < 0 || size_t(a) >= index.size())
        return {};
    for (const size_t *it = index.begin(size_t(a)); it != index.end(size_t(a)); ++it) {
        const size_t t = *it;
        // The pair is found from its lower-numbered triangle, and linkMatches fills in both sides.
        if (t <= i)
            continue;
        const stl_triangle_vertex_indices &other = its.indices[t];
        const int k = other[0] == b ? 0 : other[1] == b ? 1 : other[2] == b ? 2 : -1;
        if (k >= 0 && other[(k + 1) % 3] == a)
            return {int(t), k};
    }
    return {};
}

// Records the matches in triangle order, so that where more than two triangles share an
// edge the outcome is the sequential one.
std::vector<Vec3i> linkMatches(size_t triangles, const std::vector<Match> &matches)
{
    std::vector<Vec3i> result(triangles, Vec3i(-1, -1, -1));
    for (size_t i = 0; i < triangles; ++i) {
        for (int j = 0; j < 3; ++j) {
            const Match &m = matches[3 * i + size_t(j)];
            // A slot that an earlier triangle has already linked keeps that link.
            if (result[i][j] != -1 || m.triangle < 0)
                continue;
            result[i][j] = m.triangle;
            // The partner's slot is written without a check. If triangles 0 and 1 both match the
            // same edge of triangle 2, both point at 2, while 2 points at 1, the later writer.
            result[size_t(m.triangle)][m.corner] = int(i);
        }
    }
    return result;
}

// Gives one entry per triangle, whose slot j holds the triangle across edge j or -1. A mesh
// lacking vertices or triangles gives an empty table.
std::vector<Vec3i> neighborsIndex(const indexed_triangle_set &its, bool parallel)
{
    if (its.vertices.empty() || its.indices.empty())
        return {};
    VertexFaceIndex index;
    index.create(its);
    const size_t triangles = its.indices.size();
    // Phase one reads only the shared index and writes each triangle's own slots; phase two
    // is a cheap ordered pass. No two threads ever touch one entry.
    std::vector<Match> matches(triangles * 3);
    auto body = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            for (int j = 0; j < 3; ++j)
                matches[3 * i + size_t(j)] = findNeighbor(its, index, i, j);
    };
    // Both branches fill the same slots with the same values, so the table does not depend on the
    // thread count.
    if (parallel) {
        const size_t grain = size_t(std::max(1, tbb::this_task_arena::max_concurrency()));
        tbb::parallel_for(tbb::blocked_range<size_t>(0, triangles, grain),
                          [&](const tbb::blocked_range<size_t> &r) { body(r.begin(), r.end()); });
    } else {
        body(0, triangles);
    }
    return linkMatches(triangles, matches);
}

} // namespace

std::vector<Vec3i> its_create_neighbors_index(const indexed_triangle_set &its)
{
    return neighborsIndex(its, false);
}

std::vector<Vec3i> its_create_neighbors_index_par(const indexed_triangle_set &its)
{
    return neighborsIndex(its, true);
}

// Parts are connected across shared edges; triangles that merely touch at a vertex end up apart,
// each part with its own copy of that vertex. Parts come in the order of their lowest-numbered
// triangle.
std::vector<indexed_triangle_set> its_split(const indexed_triangle_set &its)
{
    std::vector<indexed_triangle_set> parts;
    parts.reserve(3);
    const size_t triangles = its.indices.size();
    const std::vector<Vec3i> neighbors = its_create_neighbors_index_par(its);
    // Triangles without any vertices yield an empty table, and so no parts.
    if (neighbors.size() != triangles)
        return parts;
    // part records which part last copied the vertex, and number is valid only while it matches.
    // This spares clearing the records between parts.
    struct VertexRecord
    {
        int64_t part = -1;
        int number = 0;
    };
    std::vector<VertexRecord> records(its.vertices.size());
    std::vector<char> visited(triangles, 0);
    std::vector<size_t> stack, listed;
    size_t seed = 0;
    for (int64_t part = 0;; ++part) {
        // seed never moves back, so finding all the seeds takes a single sweep over the triangles.
        while (seed < triangles && visited[seed])
            ++seed;
        if (seed == triangles)
            break;
        listed.clear();
        visited[seed] = 1;
        listed.push_back(seed);
        stack.push_back(seed);
        while (!stack.empty()) {
            const size_t t = stack.back();
            stack.pop_back();
            for (int j = 0; j < 3; ++j) {
                const int n = neighbors[t][j];
                if (n < 0 || visited[size_t(n)])
                    continue;
                // Marking on push rather than on pop keeps a triangle reached from two neighbours
                // from being listed twice.
                visited[size_t(n)] = 1;
                stack.push_back(size_t(n));
                listed.push_back(size_t(n));
            }
        }
        indexed_triangle_set out;
        out.indices.reserve(listed.size());
        out.vertices.reserve(std::min(its.vertices.size(), 3 * listed.size()));
        for (size_t t : listed) {
            stl_triangle_vertex_indices corners;
            for (int k = 0; k < 3; ++k) {
                VertexRecord &r = records[size_t(its.indices[t][k])];
                if (r.part != part) {
                    r.part = part;
                    r.number = int(out.vertices.size());
                    out.vertices.push_back(its.vertices[size_t(its.indices[t][k])]);
                }
                corners[k] = r.number;
            }
            out.indices.push_back(corners);
        }
        parts.push_back(std::move(out));
    }
    return parts;
}

// Builds a pole vertex at each end with rings of sectors vertices between them, fa being the
// largest angular step in radians. For fa = pi / 2 there are 4 sectors and 2 stacks, so 6 vertices
// and 8 triangles. From fa = pi upwards only the two poles remain, without triangles.
indexed_triangle_set its_make_sphere(double radius, double fa)
{
    indexed_triangle_set mesh;
    // The negated test also catches NaN, which would otherwise reach the conversion to int.
    if (!(fa > 0) || !std::isfinite(fa))
        return mesh;
    const int sectors = int(std::ceil(2. * M_PI / fa));
    const int stacks = int(std::ceil(M_PI / fa));
    const float sectorStep = float(2. * M_PI / sectors);
    const float stackStep = float(M_PI / stacks);
    mesh.vertices.reserve(size_t((stacks - 1) * sectors + 2));
    mesh.indices.reserve(size_t(2 * (stacks - 1) * sectors));
    for (int i = 0; i <= stacks; ++i) {
        // The angle falls from pi / 2 to -pi / 2, so vertex 0 is the first pole and the last
        // vertex the other one.
        const double angle = M_PI / 2. - double(float(i) * stackStep);
        const double xy = radius * std::cos(angle), z = radius * std::sin(angle);
        if (i == 0 || i == stacks) {
            mesh.vertices.emplace_back(float(xy), 0.f, float(z));
            continue;
        }
        for (int j = 0; j < sectors; ++j) {
            const double sectorAngle = double(float(j) * sectorStep);
            mesh.vertices.emplace_back(float(xy * std::cos(sectorAngle)),
                                       float(xy * std::sin(sectorAngle)), float(z));
        }
    }
    for (int i = 0; i < stacks; ++i) {
        int k1 = i == 0 ? 0 : 1 + (i - 1) * sectors;
        // In the last stack this is the index of the final pole: 1 + 1 * 4 = 5 in the six-vertex
        // sphere.
        int k2 = 1 + i * sectors;
        for (int j = 0; j < sectors; ++j) {
            const bool last = j == sectors - 1;
            int k1n = k1;
            // Next to a pole one side of the quad shrinks to a point, so the triangle that would
            // use it is left out and the pole index stays put. Elsewhere the last sector wraps
            // round to the start of its ring.
            if (i != 0) {
                k1n = last ? 1 + (i - 1) * sectors : k1 + 1;
                mesh.indices.emplace_back(k1, k2, k1n);
            }
            int k2n = k2;
            if (i != stacks - 1) {
                k2n = last ? 1 + i * sectors : k2 + 1;
                mesh.indices.emplace_back(k1n, k2, k2n);
            }
            k1 = k1n;
            k2 = k2n;
        }
    }
    return mesh;
}

} // namespace Slic3r
