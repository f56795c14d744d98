#pragma once

// Level-set grids of triangle sets. This header includes OpenVDB: only the grid and
// hollowing translation units (and their tests) include it.

#include "meshlib/StlFile.h"

#include <openvdb/openvdb.h>
#include <openvdb/util/NullInterrupter.h>

namespace Slic3r {

// An indexed triangle set in OpenVDB's mesh-adapter form, points multiplied by the scale.
class TriangleMeshDataAdapter
{
public:
    TriangleMeshDataAdapter(const indexed_triangle_set &its, float voxel_scale)
        : its(its)
        , voxel_scale(voxel_scale)
    {}
    size_t polygonCount() const { return its.indices.size(); }
    size_t pointCount() const { return its.vertices.size(); }
    size_t vertexCount(size_t) const { return 3; }
    void getIndexSpacePoint(size_t n, size_t v, openvdb::Vec3d &pos) const
    {
        const stl_vertex &p = its.vertices[size_t(its.indices[n][int(v)])];
        pos = openvdb::Vec3d(double(p.x()), double(p.y()), double(p.z())) * double(voxel_scale);
    }

    const indexed_triangle_set &its;
    float voxel_scale;
};

// Parts of positive volume (1e-4 and above) voxelised one by one and united, the union
// rebuilt as one level set; one part is its own level set already and is not rebuilt. The
// whole set when no part is left. The grid carries the metadata "voxel_scale". The
// interrupter, when given, is polled on the pool's threads while the conversions run; once
// it answers true the grid returned is incomplete and the caller discards it.
openvdb::FloatGrid::Ptr mesh_to_grid(const indexed_triangle_set &mesh,
                                     const openvdb::math::Transform &tr, float voxel_scale,
                                     float exteriorBandWidth, float interiorBandWidth,
                                     int flags = 0,
                                     openvdb::util::NullInterrupter *interrupter = nullptr);
// The iso-surface in model units ("voxel_scale" divided out when present); each quad
// becomes two triangles after the triangles.
indexed_triangle_set grid_to_mesh(const openvdb::FloatGrid &grid, double isovalue,
                                  double adaptivity, bool relaxDisorientedTriangles = true);
// The interrupter as for mesh_to_grid.
openvdb::FloatGrid::Ptr redistance_grid(const openvdb::FloatGrid &grid, double iso,
                                        double ext_range, double int_range,
                                        openvdb::util::NullInterrupter *interrupter = nullptr);
// 0 union, 1 intersection, 3 difference A - B, the result in A; other codes do nothing.
void boolen_grid(openvdb::FloatGrid::Ptr &gridA, openvdb::FloatGrid::Ptr &gridB, int op);

} // namespace Slic3r
