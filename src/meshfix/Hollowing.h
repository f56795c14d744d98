#pragma once

// The inner wall surface of a hollowed model from a signed-distance level set, and the
// voxel boolean of two meshes. Plain interface: the grid stays inside Hollowing.cpp.

#include "meshlib/TriangleMesh.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Slic3r::sla {

struct HollowingConfig
{
    double wall_thickness = 2.0;
    double quality = 0.5;
    double closing_offset = 0.5;
    bool enabled = true;
};

struct JobController
{
    std::function<void(unsigned, const std::string &)> statuscb
        = [](unsigned, const std::string &) {};
    // Asked between the steps.
    std::function<bool()> stopcondition = [] { return false; };
    std::function<void()> cancelfn = [] {};
    // Not owned. Read on the pool's threads while the grid conversions run, so that a
    // cancel stops the job within one of their sweeps; set, it stops the job as
    // stopcondition does.
    const std::atomic<bool> *cancel = nullptr;
};

// The level-set numbers derived from a configuration (scaled units are voxels).
struct HollowingParameters
{
    double voxel_scale;
    double offset;
    double closing_distance;
    float band_out;
    float band_in;
    double redistance_iso;
    double extraction_iso;
    // Both bands of the redistanced grid when only its surface is wanted: the extraction
    // at the closing distance needs the voxels on either side of it, not the wall's depth,
    // and a band under two voxels spares the conversion its band expansion.
    float surface_band;
};
HollowingParameters hollowing_parameters(const HollowingConfig &config);

struct InteriorGrid;

struct Interior
{
    indexed_triangle_set mesh;
    std::shared_ptr<InteriorGrid> gridptr;
    double closing_offset = 0.;
    double thickness = 0.;
    double voxel_scale = 1.;
    double band_in = 3.;
    double band_out = 3.;

    // Creates the cached read accessor of the grid when there is a grid.
    void reset_accessor();
};

struct InteriorDeleter
{
    void operator()(Interior *interior) const;
};
using InteriorPtr = std::unique_ptr<Interior, InteriorDeleter>;

inline indexed_triangle_set &get_mesh(Interior &interior)
{
    return interior.mesh;
}
inline const indexed_triangle_set &get_mesh(const Interior &interior)
{
    return interior.mesh;
}

// Null when the controller stops the job.
InteriorPtr generate_interior(const TriangleMesh &mesh, const HollowingConfig &config,
                              const JobController &ctl = {});
// Replace the mesh by the inner surface; false, the mesh unchanged, when there is none
// (no point lies deeper than the wall below the surface), the mesh has no facets or the
// controller stopped the job. The grid is not kept, so it is redistanced in the narrow
// surface band only; the surface is the one generate_interior gives.
bool hollow_mesh(TriangleMesh &mesh, const HollowingConfig &config, int flags = 0);
bool hollow_mesh(TriangleMesh &mesh, const HollowingConfig &config, const JobController &ctl);
bool hollow_mesh(TriangleMesh &mesh, const Interior &interior, int flags = 0);

// result = a op b on one-voxel-per-unit grids: 0 union, 1 intersection, 3 difference;
// other codes give a alone.
void boolen_mesh(TriangleMesh &result, const TriangleMesh &a, const TriangleMesh &b, int op);

// Grid value at the point (scaled units), and the signed distance to the inner wall.
double get_distance_raw(const Vec3f &p, const Interior &interior);
double get_distance(const Vec3f &p, const Interior &interior);

struct DivFace
{
    Vec3i vertex_indices = Vec3i(-1, -1, -1);
    std::array<Vec3f, 3> points;
    long face_index = -1;
    long parent_index = -1;
};

// Trims the mesh's triangles that lie inside the interior's cavity; faces whose mask flag is
// set are kept. A mask of the wrong length is ignored.
void remove_inside_triangles(TriangleMesh &mesh, const Interior &interior,
                             const std::vector<bool> &exclude_mask = {});

} // namespace Slic3r::sla
