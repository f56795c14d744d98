#include "meshfix/Hollowing.h"

#include "meshfix/OpenVDBUtils.h"
#include "meshfix/TrelMeshfixLog.h"
#include "meshlib/SimplifyMesh.h"

#include <QDebug>

#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

namespace Slic3r::sla {

struct InteriorGrid
{
    explicit InteriorGrid(openvdb::FloatGrid::Ptr grid)
        : grid(std::move(grid))
    {}

    openvdb::FloatGrid::Ptr grid;
    std::optional<openvdb::FloatGrid::ConstAccessor> accessor;
};

void Interior::reset_accessor()
{
    if (gridptr && gridptr->grid)
        gridptr->accessor.emplace(gridptr->grid->getConstAccessor());
}

void InteriorDeleter::operator()(Interior *interior) const
{
    if (!interior)
        return;
    if (interior->gridptr)
        interior->gridptr->accessor.reset();
    delete interior;
}

HollowingParameters hollowing_parameters(const HollowingConfig &config)
{
    HollowingParameters p;
    p.voxel_scale = 3.5 + 4.5 * config.quality;
    p.offset = config.wall_thickness * p.voxel_scale;
    p.closing_distance = config.closing_offset * p.voxel_scale;
    p.band_out = float(p.offset) * 0.1f;
    p.band_in = float(p.offset + p.closing_distance) * 1.1f;
    p.redistance_iso = -(p.offset + p.closing_distance);
    p.extraction_iso = p.closing_distance;
    // A crossing edge of the extraction at the closing distance D has both corners within a
    // voxel of it, so only voxels less than D + 1 from the offset surface are read. The
    // conversion's first sweep gives the exact distance of every voxel closer than 1.5 to a
    // polygon (each lies beside a voxel within half a voxel diagonal of it), so for D below
    // half a voxel a band of D + 1.1 holds every value read, and being under two voxels it
    // skips the band expansion. Wider closings keep the expanded band.
    p.surface_band = p.closing_distance < 0.5 ? float(p.closing_distance) + 1.1f
                                              : float(p.closing_distance) + 2.0f;
    return p;
}

namespace {

void reverseFaces(indexed_triangle_set &its)
{
    for (stl_triangle_vertex_indices &t : its.indices)
        std::swap(t[0], t[2]);
}

// The iso-surface can hold tiny closed bubbles beside the cavity walls, flat
// pairs of triangles that enclose nothing. A component that encloses less
// than one voxel cannot be a cavity the grid resolved; it is dropped, so that
// the hollowed model is the outer surface and its real cavities only.
void dropStrayShells(indexed_triangle_set &its, double voxelVolume)
{
    std::vector<std::size_t> parent(its.vertices.size());
    std::iota(parent.begin(), parent.end(), std::size_t(0));
    const auto find = [&parent](std::size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    for (const stl_triangle_vertex_indices &t : its.indices) {
        const std::size_t a = find(std::size_t(t[0]));
        parent[find(std::size_t(t[1]))] = a;
        parent[find(std::size_t(t[2]))] = a;
    }
    std::vector<double> volume(its.vertices.size(), 0.0);
    for (const stl_triangle_vertex_indices &t : its.indices) {
        const Vec3d p = its.vertices[t[0]].cast<double>(), q = its.vertices[t[1]].cast<double>(),
                    r = its.vertices[t[2]].cast<double>();
        volume[find(std::size_t(t[0]))] += p.dot(q.cross(r)) / 6.0;
    }
    std::size_t kept = 0;
    for (const stl_triangle_vertex_indices &t : its.indices)
        if (std::abs(volume[find(std::size_t(t[0]))]) >= voxelVolume)
            its.indices[kept++] = t;
    if (kept == its.indices.size())
        return;
    its.indices.resize(kept);
    its_compactify_vertices(its, true);
}

// The controller's cancel flag in the form the grid conversions poll.
class CancelInterrupter : public openvdb::util::NullInterrupter
{
public:
    explicit CancelInterrupter(const std::atomic<bool> *cancel)
        : m_cancel(cancel)
    {}
    bool wasInterrupted(int = -1) override { return m_cancel && m_cancel->load(); }

private:
    const std::atomic<bool> *m_cancel;
};

// With surfaceOnly the redistanced grid holds the narrow surface band alone: the extracted
// surface is the same, but distance queries reach only that band.
InteriorPtr makeInterior(const TriangleMesh &mesh, const HollowingConfig &config,
                         const JobController &ctl, bool surfaceOnly)
{
    const HollowingParameters p = hollowing_parameters(config);
    CancelInterrupter interrupter(ctl.cancel);
    const auto stopped
        = [&ctl, &interrupter] { return interrupter.wasInterrupted() || ctl.stopcondition(); };
    if (stopped())
        return {};
    ctl.statuscb(0, "Hollowing");
    const openvdb::math::Transform::Ptr identity
        = openvdb::math::Transform::createLinearTransform(1.0);
    openvdb::FloatGrid::Ptr grid = mesh_to_grid(mesh.its, *identity, float(p.voxel_scale),
                                                p.band_out, p.band_in, 0, &interrupter);
    if (!grid || stopped())
        return {};
    ctl.statuscb(30, "Hollowing");
    const float band = surfaceOnly ? p.surface_band : p.band_in;
    grid = redistance_grid(*grid, p.redistance_iso, band, band, &interrupter);
    if (stopped())
        return {};
    ctl.statuscb(70, "Hollowing");
    InteriorPtr interior(new Interior);
    interior->mesh = grid_to_mesh(*grid, p.extraction_iso, 0.0, true);
    interior->gridptr = std::make_shared<InteriorGrid>(grid);
    if (stopped())
        return {};
    ctl.statuscb(100, "Hollowing");
    interior->closing_offset = p.closing_distance;
    interior->thickness = p.offset;
    interior->voxel_scale = p.voxel_scale;
    interior->band_in = interior->band_out = band;

    indexed_triangle_set &its = interior->mesh;
    if (!its.indices.empty() && !its.vertices.empty()) {
        reverseFaces(its);
        simplify_mesh(its);
        its_compactify_vertices(its, true);
        its_merge_vertices(its, true);
        reverseFaces(its);
        const double voxel = 1.0 / p.voxel_scale;
        dropStrayShells(its, voxel * voxel * voxel);
    }
    return interior;
}

} // namespace

InteriorPtr generate_interior(const TriangleMesh &mesh, const HollowingConfig &config,
                              const JobController &ctl)
{
    return makeInterior(mesh, config, ctl, false);
}

bool hollow_mesh(TriangleMesh &mesh, const HollowingConfig &config, int /*flags*/)
{
    return hollow_mesh(mesh, config, JobController());
}

bool hollow_mesh(TriangleMesh &mesh, const HollowingConfig &config, const JobController &ctl)
{
    const InteriorPtr interior = makeInterior(mesh, config, ctl, true);
    return interior && hollow_mesh(mesh, *interior, 0);
}

bool hollow_mesh(TriangleMesh &mesh, const Interior &interior, int /*flags*/)
{
    if (mesh.empty() || interior.mesh.indices.empty() || interior.mesh.vertices.empty())
        return false;
    // The repair turns a mesh of negative volume outside in; the inner wall must keep facing
    // the cavity, so it is repaired facing out and turned back afterwards.
    const bool inward = its_volume(interior.mesh) < 0;
    indexed_triangle_set surface = interior.mesh;
    if (inward)
        reverseFaces(surface);
    TriangleMesh hollowed(surface);
    if (!hollowed.require_shared_vertices())
        return false;
    if (inward) {
        stl_reverse_all_facets(&hollowed.stl);
        hollowed.stl.stats.facets_reversed -= int(hollowed.stl.stats.number_of_facets);
        hollowed.its.clear();
        if (!hollowed.require_shared_vertices())
            return false;
    }
    mesh = std::move(hollowed);
    return true;
}

void boolen_mesh(TriangleMesh &result, const TriangleMesh &a, const TriangleMesh &b, int op)
{
    const openvdb::math::Transform::Ptr identity
        = openvdb::math::Transform::createLinearTransform(1.0);
    openvdb::FloatGrid::Ptr gridA = mesh_to_grid(a.its, *identity, 1.f, 3.f, 3.f, 0);
    openvdb::FloatGrid::Ptr gridB = mesh_to_grid(b.its, *identity, 1.f, 3.f, 3.f, 0);
    qCDebug(lcTrelMeshfix) << "mesh1:" << a.its.vertices.size()
                           << "mesh2:" << b.its.vertices.size();
    qCDebug(lcTrelMeshfix) << "gridptr1:" << gridA.use_count() << gridB.use_count();
    boolen_grid(gridA, gridB, op);
    InteriorPtr interior(new Interior);
    interior->mesh = grid_to_mesh(*gridA, 0.0, 0.0, true);
    interior->gridptr = std::make_shared<InteriorGrid>(gridA);
    qCDebug(lcTrelMeshfix) << "mesh11:" << interior->mesh.vertices.size();
    result = TriangleMesh(interior->mesh);
    qCDebug(lcTrelMeshfix) << "mesh:" << result.its.vertices.size();
    result.require_shared_vertices();
}

double get_distance_raw(const Vec3f &p, const Interior &interior)
{
    if (!interior.gridptr || !interior.gridptr->grid)
        return std::numeric_limits<double>::quiet_NaN();
    InteriorGrid &grid = *interior.gridptr;
    if (!grid.accessor)
        grid.accessor.emplace(grid.grid->getConstAccessor());
    const Vec3f scaled = p * float(interior.voxel_scale);
    const openvdb::Coord coord = grid.grid->transform().worldToIndexCellCentered(
        openvdb::Vec3d(scaled.x(), scaled.y(), scaled.z()));
    return double(grid.accessor->getValue(coord));
}

double get_distance(const Vec3f &p, const Interior &interior)
{
    return (get_distance_raw(p, interior) - interior.closing_offset) / interior.voxel_scale;
}

namespace {

using Box3f = BoundingBox3Base<Vec3f>;

Box3f faceBox(const DivFace &f)
{
    Box3f box(std::vector<Vec3f>(f.points.begin(), f.points.end()));
    box.min = f.points[0].cwiseMin(f.points[1]).cwiseMin(f.points[2]);
    box.max = f.points[0].cwiseMax(f.points[1]).cwiseMax(f.points[2]);
    return box;
}

bool overlapsStrictly(const Box3f &a, const BoundingBoxf3 &b)
{
    for (int i = 0; i < 3; ++i)
        if (!(double(a.min[i]) < b.max[i] && b.min[i] < double(a.max[i])))
            return false;
    return true;
}

class Trimmer
{
public:
    Trimmer(const Interior &interior, const BoundingBoxf3 &box, std::vector<bool> &remove)
        : m_interior(interior)
        , m_box(box)
        , m_remove(remove)
    {}

    // Whether f must be divided further.
    bool mustDivide(const DivFace &f)
    {
        const Box3f box = faceBox(f);
        if (!overlapsStrictly(box, m_box) && f.face_index != -1)
            return false;
        const Vec3f centre = (box.min + box.max) * 0.5f;
        const double radius = 0.5 * (box.max - box.min).cast<double>().norm();
        const double rs = radius * m_interior.voxel_scale;
        const double d = get_distance_raw(centre, m_interior);
        if ((d > 0 && rs >= m_interior.band_out) || (d < 0 && rs >= m_interior.band_in)
            || (d - rs < 0 && 2 * rs > m_interior.thickness))
            return true;
        const double dc = d - m_interior.closing_offset;
        if (dc - rs < 0) {
            if (f.face_index != -1)
                m_remove[size_t(f.face_index)] = true;
            if (f.parent_index != -1)
                m_remove[size_t(f.parent_index)] = true;
            return !(rs + dc < m_interior.thickness);
        }
        if (f.face_index == -1)
            newTriangles.push_back({f.parent_index, f.points});
        return false;
    }

    void divide(const DivFace &f, int depth = 0)
    {
        // Pieces halve at every level; a bound keeps degenerate input from recursing forever.
        if (depth > 48)
            return;
        int order[3] = {0, 1, 2};
        float length[3];
        for (int e = 0; e < 3; ++e)
            length[e] = (f.points[size_t((e + 1) % 3)] - f.points[size_t(e)]).squaredNorm();
        std::sort(order, order + 3, [&](int a, int b) { return length[a] > length[b]; });
        const int e0 = order[0];
        const Vec3f mid = (f.points[size_t(e0)] + f.points[size_t((e0 + 1) % 3)]) * 0.5f;
        for (int e : {order[1], order[2]}) {
            DivFace piece;
            piece.parent_index = f.face_index != -1 ? f.face_index : f.parent_index;
            piece.vertex_indices = Vec3i(-1, f.vertex_indices[e], f.vertex_indices[(e + 1) % 3]);
            piece.points = {mid, f.points[size_t(e)], f.points[size_t((e + 1) % 3)]};
            piece.face_index = -1;
            if (mustDivide(piece))
                divide(piece, depth + 1);
        }
    }

    struct Piece
    {
        long parent;
        std::array<Vec3f, 3> points;
    };
    std::vector<Piece> newTriangles;

private:
    const Interior &m_interior;
    const BoundingBoxf3 &m_box;
    std::vector<bool> &m_remove;
};

} // namespace

void remove_inside_triangles(TriangleMesh &mesh, const Interior &interior,
                             const std::vector<bool> &exclude_mask)
{
    indexed_triangle_set &its = mesh.its;
    if (!interior.gridptr || its.indices.empty())
        return;
    const BoundingBoxf3 box = mesh.bounding_box();
    const bool useMask = exclude_mask.size() == its.indices.size();
    std::vector<bool> remove(its.indices.size(), false);
    Trimmer trimmer(interior, box, remove);
    for (size_t i = 0; i < its.indices.size(); ++i) {
        if (useMask && exclude_mask[i])
            continue;
        DivFace face;
        face.vertex_indices = its.indices[i];
        for (int k = 0; k < 3; ++k)
            face.points[size_t(k)] = its.vertices[size_t(its.indices[i][k])];
        face.face_index = long(i);
        if (overlapsStrictly(faceBox(face), box) && trimmer.mustDivide(face))
            trimmer.divide(face);
    }
    indexed_triangle_set out;
    out.vertices = its.vertices;
    for (size_t i = 0; i < its.indices.size(); ++i)
        if (!remove[i])
            out.indices.push_back(its.indices[i]);
    for (const Trimmer::Piece &piece : trimmer.newTriangles) {
        // Pieces stand in for a face that reaches into the cavity; a face that stays whole
        // (divided only to measure it) keeps no copies of itself.
        if (piece.parent < 0 || !remove[size_t(piece.parent)])
            continue;
        const int first = int(out.vertices.size());
        out.vertices.insert(out.vertices.end(), piece.points.begin(), piece.points.end());
        out.indices.emplace_back(first, first + 1, first + 2);
    }
    mesh = TriangleMesh(out);
    mesh.is_repaired = true;
    mesh.require_shared_vertices();
}

} // namespace Slic3r::sla
