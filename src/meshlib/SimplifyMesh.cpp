/*
 * Simplifies a triangle mesh in place by collapsing edges whose quadric error does not exceed
 * DBL_EPSILON. Each pass of simplify_mesh_lossless calls update_mesh to rebuild the table of
 * corners around each vertex, then tests cheap edges with calculate_error and flipped, and lets
 * update_triangles rewire the surviving faces. Quadrics, normals and border flags are set up in
 * pass 0; later passes live on the sums that the collapses leave behind. Faces are merely marked
 * deleted during a pass, and the mesh arrays keep their old numbering until compact rewrites both
 * at the end.
 */
#include "meshlib/SimplifyMesh.h"

#include <QtGlobal>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Slic3r {

namespace SimplifyMesh::implementation {

namespace {

// A cap on the passes; the loop normally ends earlier, at the first pass that deletes no triangle.
constexpr int kMaxPasses = 9999;

Eigen::Vector3d toDouble(const stl_vertex &v)
{
    return v.cast<double>();
}

// Computes v * Q * v for v = (x, y, z, 1). An off-diagonal entry is stored once but stands for two
// cells, hence the factors of 2. For the plane z = 2 the nonzero entries are m[7] = 1, m[8] = -2
// and m[9] = 4, so a point at z = 5 gives 25 - 20 + 4 = 9, the square of its distance 3.
double vertexError(const SymetricMatrix &q, const stl_vertex &p)
{
    const double x = p.x(), y = p.y(), z = p.z();
    const double *m = q.m;
    return m[0] * x * x + 2 * m[1] * x * y + 2 * m[2] * x * z + 2 * m[3] * x + m[4] * y * y
           + 2 * m[5] * y * z + 2 * m[6] * y + m[7] * z * z + 2 * m[8] * z + m[9];
}

} // namespace

// The product of (a, b, c, d) with itself. The result measures squared distance just when (a, b,
// c) has unit length, so callers normalize first. The order of the values is the one vertexError
// and the index lists passed to det rely on.
SymetricMatrix SymetricMatrix::plane(double a, double b, double c, double d)
{
    SymetricMatrix q;
    const double values[10]
        = {a * a, a * b, a * c, a * d, b * b, b * c, b * d, c * c, c * d, d * d};
    std::copy(values, values + 10, q.m);
    return q;
}

// Determinant of a 3 x 3 matrix whose cells are named, row by row, by their index in m. Mirrored
// cells repeat an index because the lower triangle is not stored: 0, 1, 2, 1, 4, 5, 2, 5, 7 is the
// upper left block.
double SymetricMatrix::det(int a11, int a12, int a13, int a21, int a22, int a23, int a31, int a32,
                           int a33) const
{
    return m[a11] * m[a22] * m[a33] + m[a13] * m[a21] * m[a32] + m[a12] * m[a23] * m[a31]
           - m[a13] * m[a22] * m[a31] - m[a11] * m[a23] * m[a32] - m[a12] * m[a21] * m[a33];
}

// Keeps the pointer, so the mesh must outlive this object. A face's idx is its row in
// mesh->indices; it equals the position in m_faceinfo until deleted faces are first erased, after
// which only idx leads to the right row.
SimplifiableMesh<indexed_triangle_set>::SimplifiableMesh(indexed_triangle_set *mesh)
    : m_mesh(mesh)
{
    m_faceinfo.resize(mesh->indices.size());
    for (size_t i = 0; i < m_faceinfo.size(); ++i)
        m_faceinfo[i].idx = i;
    m_vertexinfo.resize(mesh->vertices.size());
    for (size_t i = 0; i < m_vertexinfo.size(); ++i)
        m_vertexinfo[i].idx = i;
}

// err[j] belongs to the edge from corner j to corner j + 1, and err[3] is the smallest of the
// three, which lets the main loop skip a face with one comparison. The collapse point p is dropped
// here and computed again when an edge is really collapsed.
void SimplifiableMesh<indexed_triangle_set>::updateFaceErrors(FaceInfo &face)
{
    stl_vertex p;
    for (int j = 0; j < 3; ++j)
        face.err[j] = calculate_error(size_t(faceVertex(face, size_t(j))),
                                      size_t(faceVertex(face, size_t((j + 1) % 3))), p);
    face.err[3] = std::min(face.err[0], std::min(face.err[1], face.err[2]));
}

// Runs passes until one finds nothing to collapse. The progress callback, when set, receives the
// pass number rather than a percentage.
void SimplifiableMesh<indexed_triangle_set>::simplify_mesh_lossless(
    const std::function<void(int)> &progress)
{
    for (FaceInfo &face : m_faceinfo)
        face.deleted = false;
    std::vector<int> deleted0, deleted1;
    int deleted_triangles = 0;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        if (progress)
            progress(pass);
        update_mesh(pass);
        // A face rewired during a pass is left alone for the rest of it and becomes a candidate
        // again in the next one.
        for (FaceInfo &face : m_faceinfo)
            face.dirty = false;
        const double threshold = DBL_EPSILON;
        for (size_t t = 0; t < m_faceinfo.size(); ++t) {
            const FaceInfo &face = m_faceinfo[t];
            if (face.err[3] > threshold || face.deleted || face.dirty)
                continue;
            for (size_t j = 0; j < 3; ++j) {
                if (m_faceinfo[t].err[j] > threshold)
                    continue;
                const size_t i0 = size_t(faceVertex(m_faceinfo[t], j));
                const size_t i1 = size_t(faceVertex(m_faceinfo[t], (j + 1) % 3));
                VertexInfo &v0 = m_vertexinfo[i0];
                const VertexInfo &v1 = m_vertexinfo[i1];
                // Merging a border vertex with an inner one could pull the border inward. As both
                // flags are equal past this point, the surviving vertex needs no new flag.
                if (v0.border != v1.border)
                    continue;
                stl_vertex p;
                calculate_error(i0, i1, p);
                // One flag per entry in the vertex's stretch of m_refs. Old values can survive
                // just at entries whose face is already deleted, and update_triangles skips those.
                deleted0.resize(v0.tcount);
                deleted1.resize(v1.tcount);
                // Both ends move to p, so the faces around each of them have to pass; either
                // refusal leaves the mesh untouched.
                if (flipped(p, i0, i1, v0, v1, deleted0) || flipped(p, i1, i0, v1, v0, deleted1))
                    continue;
                // The new position and the summed quadric must be in place before
                // update_triangles, which measures the errors of the surviving faces from them.
                m_mesh->vertices[i0] = p;
                v0.q += v1.q;
                const size_t start = m_refs.size();
                update_triangles(i0, v0, deleted0, deleted_triangles);
                update_triangles(i0, m_vertexinfo[i1], deleted1, deleted_triangles);
                const size_t added = m_refs.size() - start;
                // The surviving corners of both vertices now stand at the end of m_refs. They are
                // copied over v0's old stretch if they fit; otherwise v0 is pointed at the new
                // one. With six faces around each end and two shared, 4 + 4 = 8 entries do not fit
                // into 6, so tstart moves.
                if (added <= v0.tcount) {
                    if (added > 0)
                        std::copy(m_refs.begin() + std::ptrdiff_t(start), m_refs.end(),
                                  m_refs.begin() + std::ptrdiff_t(v0.tstart));
                } else {
                    v0.tstart = start;
                }
                v0.tcount = added;
                // Face t contained both ends and is now deleted, so its remaining edges must not
                // be tried.
                break;
            }
        }
        // Each collapse deletes at least the face it started from, so a count of zero means that
        // no edge was collapsed and another pass would change nothing.
        if (deleted_triangles == 0)
            break;
        deleted_triangles = 0;
    }
    compact();
}

// Prepares a pass. Erasing faces shifts their positions in m_faceinfo, which makes all of m_refs
// stale, so the table is rebuilt each time.
void SimplifiableMesh<indexed_triangle_set>::update_mesh(int pass)
{
    if (pass > 0)
        m_faceinfo.erase(std::remove_if(m_faceinfo.begin(), m_faceinfo.end(),
                                        [](const FaceInfo &f) { return f.deleted; }),
                         m_faceinfo.end());
    Q_ASSERT(m_mesh->vertices.size() == m_vertexinfo.size());

    if (pass == 0) {
        // Every face's plane goes in before any error is measured: errors taken from the
        // planes seen so far would call the first faces' edges flat whatever surrounds them.
        for (VertexInfo &v : m_vertexinfo)
            v.q = SymetricMatrix();
        for (FaceInfo &face : m_faceinfo) {
            const stl_vertex &p0 = m_mesh->vertices[size_t(faceVertex(face, 0))];
            const stl_vertex &p1 = m_mesh->vertices[size_t(faceVertex(face, 1))];
            const stl_vertex &p2 = m_mesh->vertices[size_t(faceVertex(face, 2))];
            const stl_vertex cross = (p1 - p0).cross(p2 - p0);
            const Eigen::Vector3d n = toDouble(cross).normalized();
            // The normal is taken once and kept through all passes, so flipped compares later
            // shapes with the input orientation and small turns cannot add up unnoticed.
            face.n = n.cast<float>();
            const SymetricMatrix q
                = SymetricMatrix::plane(n.x(), n.y(), n.z(), -n.dot(toDouble(p0)));
            for (size_t k = 0; k < 3; ++k)
                m_vertexinfo[size_t(faceVertex(face, k))].q += q;
        }
    }

    for (VertexInfo &v : m_vertexinfo) {
        v.tstart = 0;
        v.tcount = 0;
    }
    for (const FaceInfo &face : m_faceinfo)
        for (size_t k = 0; k < 3; ++k)
            ++m_vertexinfo[size_t(faceVertex(face, k))].tcount;
    // Turns the counts into start offsets: counts 2, 3, 1 give tstart 0, 2, 5. tcount is then
    // zeroed and serves as the fill position below, which brings it back to the full count.
    size_t start = 0;
    for (VertexInfo &v : m_vertexinfo) {
        v.tstart = start;
        start += v.tcount;
        v.tcount = 0;
    }
    // Three entries per face; this also cuts off what the collapses of the previous pass appended.
    m_refs.resize(m_faceinfo.size() * 3);
    for (size_t i = 0; i < m_faceinfo.size(); ++i) {
        for (size_t k = 0; k < 3; ++k) {
            VertexInfo &v = m_vertexinfo[size_t(faceVertex(m_faceinfo[i], k))];
            const size_t position = v.tstart + v.tcount;
            Q_ASSERT(position < m_refs.size());
            m_refs[position] = {i, k};
            ++v.tcount;
        }
    }

    if (pass == 0) {
        // A vertex that only one face around some vertex uses lies on the border.
        for (VertexInfo &v : m_vertexinfo)
            v.border = false;
        std::vector<int> ids, counts;
        for (const VertexInfo &v : m_vertexinfo) {
            ids.clear();
            counts.clear();
            for (size_t j = 0; j < v.tcount; ++j) {
                const FaceInfo &face = m_faceinfo[m_refs[v.tstart + j].face];
                for (size_t k = 0; k < 3; ++k) {
                    const int id = faceVertex(face, k);
                    const auto it = std::find(ids.begin(), ids.end(), id);
                    if (it == ids.end()) {
                        ids.push_back(id);
                        counts.push_back(1);
                    } else {
                        ++counts[size_t(it - ids.begin())];
                    }
                }
            }
            // Around v, a neighbor inside a closed fan is met in two faces. For the faces (v, a,
            // b) and (v, b, c) the counts are a 1, b 2, c 1, so a and c are marked.
            for (size_t j = 0; j < ids.size(); ++j)
                if (counts[j] == 1)
                    m_vertexinfo[size_t(ids[j])].border = true;
        }
        // Needs the face normals, the corner table and the border flags from above, and has to
        // precede the errors, which would otherwise miss the cost of leaving the border.
        addBorderPlanes();
        for (FaceInfo &face : m_faceinfo)
            updateFaceErrors(face);
    }
}

void SimplifiableMesh<indexed_triangle_set>::addBorderPlanes()
{
    // An open edge gets the plane through it upright on its face, so that moving a border
    // vertex off the border's line costs error and corners stay where they are.
    for (const FaceInfo &face : m_faceinfo) {
        for (size_t j = 0; j < 3; ++j) {
            const int a = faceVertex(face, j), b = faceVertex(face, (j + 1) % 3);
            const VertexInfo &va = m_vertexinfo[size_t(a)];
            if (!va.border || !m_vertexinfo[size_t(b)].border)
                continue;
            // Two border vertices can also be joined by an inner edge, such as the diagonal of a
            // square made of two triangles. That edge is found in two faces and gets no plane.
            int faces = 0;
            for (size_t k = 0; k < va.tcount; ++k) {
                const FaceInfo &other = m_faceinfo[m_refs[va.tstart + k].face];
                for (size_t c = 0; c < 3; ++c)
                    if (faceVertex(other, c) == b)
                        ++faces;
            }
            if (faces != 1)
                continue;
            const Eigen::Vector3d pa = toDouble(m_mesh->vertices[size_t(a)]);
            const Eigen::Vector3d edge = toDouble(m_mesh->vertices[size_t(b)]) - pa;
            // Perpendicular to both the edge and the face normal, so it lies in the face and
            // points across the edge.
            const Eigen::Vector3d n = edge.cross(toDouble(face.n)).normalized();
            // A NaN added to a quadric would remain in each later sum built from it.
            if (!n.allFinite())
                continue;
            const SymetricMatrix q = SymetricMatrix::plane(n.x(), n.y(), n.z(), -n.dot(pa));
            m_vertexinfo[size_t(a)].q += q;
            m_vertexinfo[size_t(b)].q += q;
        }
    }
}

// Returns the error of merging i0 and i1 and stores in point the position that gives it. The two
// quadrics are added, so the error counts the planes gathered by both ends.
double SimplifiableMesh<indexed_triangle_set>::calculate_error(size_t i0, size_t i1,
                                                               stl_vertex &point) const
{
    SymetricMatrix q = m_vertexinfo[i0].q;
    q += m_vertexinfo[i1].q;
    const bool border = m_vertexinfo[i0].border && m_vertexinfo[i1].border;
    const double det = q.det(0, 1, 2, 1, 4, 5, 2, 5, 7);
    // In a flat region all planes are parallel and the determinant is about zero, so there is no
    // single best point. Such edges, and those between two border vertices, choose among the two
    // ends and the middle instead.
    if (!border && !(std::abs(det) < 1e-8)) {
        // Cramer's rule for the point where the gradient of the quadric is zero. The right-hand
        // side is the negated fourth column, and its place as the last column gives the signs -,
        // +, -. The planes x = 1, y = 2, z = 3 yield det = 1 and the point (1, 2, 3).
        point = stl_vertex(float(-1 / det * q.det(1, 2, 3, 4, 5, 6, 5, 7, 8)),
                           float(1 / det * q.det(0, 2, 3, 1, 5, 6, 2, 7, 8)),
                           float(-1 / det * q.det(0, 1, 3, 1, 4, 6, 2, 5, 8)));
        return vertexError(q, point);
    }
    const stl_vertex &p1 = m_mesh->vertices[i0], &p2 = m_mesh->vertices[i1];
    const stl_vertex p3 = (p1 + p2) * 0.5f;
    // On a flat patch all three errors are near zero and the middle is taken. If p1 is a border
    // corner and p2 lies 2 along one side, the other side's plane costs about 0 at p1, 4 at p2 and
    // 1 in the middle, so the corner stays.
    const double e1 = vertexError(q, p1), e2 = vertexError(q, p2), e3 = vertexError(q, p3);
    const double error = std::min(e1, std::min(e2, e3));
    // The last candidate within reach of the smallest error wins.
    point = p1;
    if (std::abs(e1 - error) < 1e-8)
        point = p1;
    if (std::abs(e2 - error) < 1e-8)
        point = p2;
    if (std::abs(e3 - error) < 1e-8)
        point = p3;
    return error;
}

// Tells whether moving the vertex of v0 to point would spoil a face around it. i1 is the other end
// of the edge, and deleted must hold v0.tcount entries. On a true result the flags are incomplete
// and must not be used.
bool SimplifiableMesh<indexed_triangle_set>::flipped(const stl_vertex &point, size_t /*i0*/,
                                                     size_t i1, const VertexInfo &v0,
                                                     const VertexInfo & /*v1*/,
                                                     std::vector<int> &deleted) const
{
    for (size_t k = 0; k < v0.tcount; ++k) {
        Q_ASSERT(v0.tstart + k < m_refs.size());
        const Ref &ref = m_refs[v0.tstart + k];
        const FaceInfo &face = m_faceinfo[ref.face];
        if (face.deleted)
            continue;
        const int id1 = faceVertex(face, (ref.corner + 1) % 3);
        const int id2 = faceVertex(face, (ref.corner + 2) % 3);
        // A face that holds both ends shrinks to a line in the collapse, so it is flagged for
        // deletion and its shape is not tested.
        if (size_t(id1) == i1 || size_t(id2) == i1) {
            deleted[k] = 1;
            continue;
        }
        const Eigen::Vector3d p = toDouble(point);
        const Eigen::Vector3d d1 = (toDouble(m_mesh->vertices[size_t(id1)]) - p).normalized();
        const Eigen::Vector3d d2 = (toDouble(m_mesh->vertices[size_t(id2)]) - p).normalized();
        // The two sides leaving the new point are within about 2.6 degrees of one line, so the
        // face would become a sliver.
        if (std::abs(d1.dot(d2)) > 0.999)
            return true;
        deleted[k] = 0;
        const Eigen::Vector3d n = d1.cross(d2).normalized();
        // Refuses a turn of more than about 78 degrees from the stored normal, as the cosine then
        // drops below 0.2.
        if (n.dot(toDouble(face.n)) < 0.2)
            return true;
    }
    return false;
}

// Handles the faces around one end of a collapsed edge; i0 is the surviving vertex for both ends.
// A face shared by them is deleted in the first call and skipped in the second, so it is counted
// once.
void SimplifiableMesh<indexed_triangle_set>::update_triangles(size_t i0, VertexInfo &v,
                                                              const std::vector<int> &deleted,
                                                              int &deleted_triangles)
{
    for (size_t k = 0; k < v.tcount; ++k) {
        Q_ASSERT(v.tstart + k < m_refs.size());
        // Copied, because the push_back below may reallocate m_refs.
        const Ref ref = m_refs[v.tstart + k];
        FaceInfo &face = m_faceinfo[ref.face];
        if (face.deleted)
            continue;
        if (deleted[k]) {
            face.deleted = true;
            ++deleted_triangles;
            continue;
        }
        m_mesh->indices[face.idx][int(ref.corner)] = int(i0);
        face.dirty = true;
        updateFaceErrors(face);
        m_refs.push_back(ref);
    }
}

// Drops deleted faces and unused vertices from the mesh. tcount now means "in use" and tstart
// holds the new vertex number. The face records keep their old idx, so they no longer describe the
// mesh afterwards.
void SimplifiableMesh<indexed_triangle_set>::compact()
{
    for (VertexInfo &v : m_vertexinfo)
        v.tcount = 0;
    m_faceinfo.erase(std::remove_if(m_faceinfo.begin(), m_faceinfo.end(),
                                    [](const FaceInfo &f) { return f.deleted; }),
                     m_faceinfo.end());
    for (const FaceInfo &face : m_faceinfo)
        for (size_t k = 0; k < 3; ++k)
            m_vertexinfo[size_t(faceVertex(face, k))].tcount = 1;
    size_t dst = 0;
    for (size_t i = 0; i < m_vertexinfo.size(); ++i) {
        if (!m_vertexinfo[i].tcount)
            continue;
        m_vertexinfo[i].tstart = dst;
        // dst never exceeds i, so moving forward in place overwrites no vertex that is still to be
        // read. If vertices 1 and 3 of five are unused, 0, 2, 4 become 0, 1, 2.
        m_mesh->vertices[dst++] = m_mesh->vertices[i];
    }
    size_t out = 0;
    for (const FaceInfo &face : m_faceinfo) {
        stl_triangle_vertex_indices corners;
        for (int k = 0; k < 3; ++k)
            corners[k] = int(m_vertexinfo[size_t(m_mesh->indices[face.idx][k])].tstart);
        // Faces keep their order, so out is at most face.idx and rows still to be read stay
        // intact.
        m_mesh->indices[out++] = corners;
    }
    m_mesh->vertices.resize(dst);
    m_mesh->indices.resize(out);
}

} // namespace SimplifyMesh::implementation

// Works in place and renumbers the vertices, so indices held elsewhere become invalid. Vertices
// that no face uses disappear too, unless the mesh has no faces at all.
void simplify_mesh(indexed_triangle_set &its)
{
    // Nothing to collapse; compaction would otherwise drop the unused vertices.
    if (its.indices.empty())
        return;
    SimplifyMesh::implementation::SimplifiableMesh<indexed_triangle_set> mesh(&its);
    mesh.simplify_mesh_lossless();
}

} // namespace Slic3r
