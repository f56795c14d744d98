/*
 * Cuts a triangle mesh in place by a plane and works on the borders of a mesh. Callers name a
 * border by one of its halfedges; it can be measured, walked against its direction as a vertex
 * list, or filled with triangles. These three share one test of the halfedge, and a refused one
 * gives 0 or false. A fill turns border halfedges into inner ones, so sizes and walks must be
 * taken before it.
 */
#include "meshlib/TrelMeshBorders.h"

#include "meshlib/cgal/TrelCgalTypes.h"

#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Polygon_mesh_processing/repair.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/boost/graph/helpers.h>

#include <QDebug>

#include <cmath>
#include <exception>
#include <iterator>

// The plane clip of the scan base and the walks and fills of its borders.

namespace PMP = CGAL::Polygon_mesh_processing;

namespace {

using TrelCgal::Kernel;
using TrelCgal::Mesh;

// The range test comes before the lookups that index the mesh's arrays by h. num_halfedges counts
// removed slots too, so an index in range still needs the removed test.
bool borderHalfedge(const Mesh &mesh, TrelHalfedgeIndex h)
{
    return h != trelNullHalfedge && h < mesh.num_halfedges()
           && !mesh.is_removed(Mesh::Halfedge_index(h)) && mesh.is_border(Mesh::Halfedge_index(h));
}

} // namespace

TrelOutcome trelClipByPlane(TrelSurfaceMesh &out, double a, double b, double c, double d)
{
    Mesh &mesh = out.data().mesh;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d)
        || (a == 0 && b == 0 && c == 0))
        return trelCgalInvalidInput();
    if (mesh.number_of_faces() == 0)
        return TrelOutcome::success();
    // clip requires a triangle mesh; it asserts that only in a debug build.
    if (!CGAL::is_triangle_mesh(mesh))
        return trelCgalInvalidInput();
    try {
        // Keeps the side where ax + by + cz + d is negative: 0, 0, 1, -5 leaves what lies below z
        // = 5. With clip_volume off the cut stays open.
        PMP::clip(mesh, Kernel::Plane_3(a, b, c, d), CGAL::parameters::clip_volume(false));
        return TrelOutcome::success();
    } catch (const std::exception &e) {
        qWarning().noquote() << "trelClipByPlane:" << e.what();
    } catch (...) {
    }
    return trelCgalFailed();
}

std::size_t trelBorderCycleSize(const TrelSurfaceMesh &in, TrelHalfedgeIndex h)
{
    const Mesh &mesh = in.data().mesh;
    if (!borderHalfedge(mesh, h))
        return 0;
    std::size_t n = 0;
    const Mesh::Halfedge_index start(h);
    Mesh::Halfedge_index e = start;
    // The bound ends the loop if the next links never lead back to start: with 6 halfedges it
    // stops at 7, more than a real cycle can have.
    do {
        ++n;
        e = mesh.next(e);
    } while (e != start && n <= mesh.num_halfedges());
    return n;
}

bool trelBorderWalkBackwards(const TrelSurfaceMesh &in, TrelHalfedgeIndex h, std::size_t maxSteps,
                             std::vector<TrelVertexIndex> &vertices)
{
    vertices.clear();
    const Mesh &mesh = in.data().mesh;
    if (!borderHalfedge(mesh, h))
        return false;
    const Mesh::Vertex_index start = mesh.target(Mesh::Halfedge_index(h));
    vertices.push_back(TrelVertexIndex(start));
    // The incoming border halfedge of the current vertex, followed against the cycle.
    Mesh::Halfedge_index e(h);
    // On a border a to b to c to a, with h ending at a, the list becomes a, c, b and the third
    // step meets a again, so a cycle of n vertices needs maxSteps of at least n. With fewer the
    // result is false and the vertices found so far stay in the list.
    for (std::size_t step = 0; step < maxSteps; ++step) {
        const Mesh::Vertex_index previous = mesh.source(e);
        if (previous == start)
            return true;
        vertices.push_back(TrelVertexIndex(previous));
        e = mesh.prev(e);
    }
    return false;
}

std::array<double, 3> trelPointOf(const TrelSurfaceMesh &in, TrelVertexIndex v)
{
    const Mesh &mesh = in.data().mesh;
    // The origin returned here looks the same as a vertex that lies there.
    if (v >= mesh.num_vertices() || mesh.is_removed(Mesh::Vertex_index(v)))
        return {0, 0, 0};
    const TrelCgal::Point &p = mesh.point(Mesh::Vertex_index(v));
    return {p.x(), p.y(), p.z()};
}

std::size_t trelDuplicateNonManifoldVertices(TrelSurfaceMesh &out)
{
    try {
        return PMP::duplicate_non_manifold_vertices(out.data().mesh);
    } catch (const std::exception &e) {
        qWarning().noquote() << "trelDuplicateNonManifoldVertices:" << e.what();
    } catch (...) {
    }
    return 0;
}

bool trelTriangulateHole(TrelSurfaceMesh &out, TrelHalfedgeIndex h)
{
    Mesh &mesh = out.data().mesh;
    if (!borderHalfedge(mesh, h))
        return false;
    try {
        std::vector<Mesh::Face_index> patch;
        PMP::triangulate_hole(mesh, Mesh::Halfedge_index(h), std::back_inserter(patch));
        // The patch is collected just to tell whether the fill made a face.
        return !patch.empty();
    } catch (const std::exception &e) {
        qWarning().noquote() << "trelTriangulateHole:" << e.what();
    } catch (...) {
    }
    return false;
}
