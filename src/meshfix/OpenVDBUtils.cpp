/*
 * Turns triangle sets into signed-distance grids, combines or re-measures those grids, and
 * extracts triangles from them again. A mesh is cut into parts, each part is voxelised by the
 * local helper, and the results are merged into one grid. The scale applied to the points on the
 * way in travels with the grid as metadata, and the extraction divides by it, so both directions
 * must agree on that key.
 */
#include "meshfix/OpenVDBUtils.h"

#include "meshlib/TriangleMesh.h"

#include <openvdb/tools/Composite.h>
#include <openvdb/tools/LevelSetRebuild.h>
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>

namespace Slic3r {

namespace {

openvdb::FloatGrid::Ptr voxelise(const indexed_triangle_set &its,
                                 const openvdb::math::Transform &tr, float voxel_scale,
                                 float exteriorBandWidth, float interiorBandWidth, int flags,
                                 openvdb::util::NullInterrupter *interrupter)
{
    // meshToVolume takes the interrupter by reference, so a null pointer needs a real object in
    // its place; this one never asks to stop.
    openvdb::util::NullInterrupter none;
    return openvdb::tools::meshToVolume<openvdb::FloatGrid>(
        interrupter ? *interrupter : none, TriangleMeshDataAdapter(its, voxel_scale), tr,
        exteriorBandWidth, interiorBandWidth, flags, nullptr);
}

} // namespace

openvdb::FloatGrid::Ptr mesh_to_grid(const indexed_triangle_set &mesh,
                                     const openvdb::math::Transform &tr, float voxel_scale,
                                     float exteriorBandWidth, float interiorBandWidth, int flags,
                                     openvdb::util::NullInterrupter *interrupter)
{
    openvdb::initialize();
    std::vector<indexed_triangle_set> parts = its_split(mesh);
    // The volume is measured before scaling: a cube of side 0.04 has 6.4e-5 and is dropped, one of
    // side 0.05 has 1.25e-4 and stays. A negative volume fails the test too.
    parts.erase(
        std::remove_if(parts.begin(), parts.end(),
                       [](const indexed_triangle_set &part) { return its_volume(part) < 1e-4f; }),
        parts.end());
    openvdb::FloatGrid::Ptr grid;
    for (const indexed_triangle_set &part : parts) {
        // Stopping before the first part leaves grid null; the fallback below then still supplies
        // a grid, so insertMeta has something to write to.
        if (openvdb::util::wasInterrupted(interrupter))
            break;
        openvdb::FloatGrid::Ptr partGrid = voxelise(part, tr, voxel_scale, exteriorBandWidth,
                                                    interiorBandWidth, flags, interrupter);
        if (!grid)
            grid = partGrid;
        else
            openvdb::tools::csgUnion(*grid, *partGrid, true);
    }
    // The union of overlapping parts is no distance field where they meet; the rebuild
    // makes it one. A single part's grid is one already, and rebuilding it (the costliest
    // step of a hollow) would only move its surface by a fraction of a voxel.
    if (grid && parts.size() > 1)
        grid = openvdb::tools::levelSetRebuild(*grid, 0.f, exteriorBandWidth, interiorBandWidth,
                                               nullptr, interrupter);
    else if (!grid)
        grid = voxelise(mesh, tr, voxel_scale, exteriorBandWidth, interiorBandWidth, flags,
                        interrupter);
    // Set last, so that the value is on whichever grid the branches above produced.
    grid->insertMeta("voxel_scale", openvdb::FloatMetadata(voxel_scale));
    return grid;
}

indexed_triangle_set grid_to_mesh(const openvdb::FloatGrid &grid, double isovalue,
                                  double adaptivity, bool relaxDisorientedTriangles)
{
    openvdb::initialize();
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles;
    std::vector<openvdb::Vec4I> quads;
    openvdb::tools::volumeToMesh(grid, points, triangles, quads, isovalue, adaptivity,
                                 relaxDisorientedTriangles);
    float scale = 1.f;
    // A missing entry leaves the scale at 1 and the points as they are; with 5 stored, a
    // coordinate of 50 comes back as 10.
    if (const auto meta = grid.getMetadata<openvdb::FloatMetadata>("voxel_scale"))
        scale = meta->value();
    indexed_triangle_set its;
    its.vertices.reserve(points.size());
    for (const openvdb::Vec3s &p : points)
        its.vertices.emplace_back(p.x() / scale, p.y() / scale, p.z() / scale);
    its.indices.reserve(triangles.size() + 2 * quads.size());
    for (const openvdb::Vec3I &t : triangles)
        its.indices.emplace_back(int(t[0]), int(t[1]), int(t[2]));
    for (const openvdb::Vec4I &q : quads) {
        // Both halves keep the quad's winding: the shared diagonal runs from q[2] to q[0] here and
        // back in the next triangle.
        its.indices.emplace_back(int(q[0]), int(q[1]), int(q[2]));
        its.indices.emplace_back(int(q[2]), int(q[3]), int(q[0]));
    }
    return its;
}

openvdb::FloatGrid::Ptr redistance_grid(const openvdb::FloatGrid &grid, double iso,
                                        double ext_range, double int_range,
                                        openvdb::util::NullInterrupter *interrupter)
{
    openvdb::FloatGrid::Ptr rebuilt = openvdb::tools::levelSetRebuild(
        grid, float(iso), float(ext_range), float(int_range), nullptr, interrupter);
    // Without this copy the rebuilt grid would lack "voxel_scale", and grid_to_mesh would return
    // scaled points.
    rebuilt->insertMeta(grid);
    return rebuilt;
}

// The operations work voxel by voxel, so both grids need the same transform. They take nodes out
// of gridB and leave it empty: copy it first if it is needed later.
void boolen_grid(openvdb::FloatGrid::Ptr &gridA, openvdb::FloatGrid::Ptr &gridB, int op)
{
    openvdb::initialize();
    if (!gridA || !gridB)
        return;
    switch (op) {
    case 0:
        openvdb::tools::csgUnion(*gridA, *gridB, true);
        break;
    case 1:
        openvdb::tools::csgIntersection(*gridA, *gridB, true);
        break;
    case 3:
        openvdb::tools::csgDifference(*gridA, *gridB, true);
        break;
    default:
        break;
    }
}

} // namespace Slic3r
