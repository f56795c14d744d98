/*
 * Clips a mesh in place by a plane, either as a surface left open at the cut or as a volume closed
 * there. Input that fails the tests before the clip returns the result as constructed; otherwise
 * it carries a status and whether the outcome is manifold.
 */
#include "meshlib/TrelMeshClip.h"

#include "meshlib/cgal/TrelCgalTypes.h"

#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/boost/graph/helpers.h>

#include <cmath>

// The plane clip of the cut tool.

namespace PMP = CGAL::Polygon_mesh_processing;

TrelClipResult trelClipByPlane(TrelSurfaceMesh &mesh, double a, double b, double c, double d,
                               bool clipVolume)
{
    TrelClipResult result;
    TrelCgal::Mesh &m = mesh.data().mesh;
    // Collinear or repeated picks give a zero normal: such a plane has no sides.
    const double length = std::sqrt(a * a + b * b + c * c);
    if (!std::isfinite(length) || !std::isfinite(d) || length < 1e-12)
        return result;
    if (m.is_empty()) {
        result.status = TrelResultStatus::Ok;
        result.manifold = true;
        return result;
    }
    try {
        // The triangle test must come first, since the self-intersection test requires triangles.
        if (!CGAL::is_triangle_mesh(m) || (clipVolume && !CGAL::is_closed(m))
            || PMP::does_self_intersect<CGAL::Sequential_tag>(m))
            return result;
        const TrelCgal::Kernel::Plane_3 plane(a, b, c, d);
        // A false return from clip still ends with status Ok, so callers must read manifold too.
        result.manifold = PMP::clip(m, plane, CGAL::parameters::clip_volume(clipVolume));
        result.status = TrelResultStatus::Ok;
    } catch (...) {
        result.status = TrelResultStatus::Failed;
        result.manifold = false;
    }
    return result;
}
