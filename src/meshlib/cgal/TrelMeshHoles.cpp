/*
 * Builds a CGAL surface mesh from an indexed triangle soup and then edits it in place: finding
 * boundary loops, filling holes, removing faces, joining meshes and flipping orientation.
 * Halfedges and faces cross the interface as plain indices, which are checked against the mesh
 * before CGAL is given them. Filling runs from the boundary loops, one halfedge standing for each
 * loop, and such a halfedge stops being a border once its hole is closed. CGAL exceptions during
 * building and filling are caught here and turned into a failed outcome or a false result.
 */
#include "meshlib/TrelMeshOperations.h"

#include "meshlib/cgal/TrelCgalTypes.h"
#include "meshlib/cgal/TrelSoupCheck.h"
#include "scene/TrelModelData.h"

#include <CGAL/Polygon_mesh_processing/border.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/boost/graph/Euler_operations.h>
#include <CGAL/boost/graph/helpers.h>

#include <QDebug>

#include <cmath>
#include <exception>
#include <iterator>
#include <limits>

// Soup repair into a surface mesh and the hole filling of the mesh tools.

namespace PMP = CGAL::Polygon_mesh_processing;

namespace {

using TrelCgal::Mesh;
using TrelCgal::Point;
using Polygon = std::vector<std::size_t>;

// Tells whether h names a live halfedge. The order of the tests matters: the removed flag is
// looked up by index, so the range has to be settled first. num_halfedges() also counts removed
// slots, which makes it the right upper bound for an index but no proof that the element still
// exists.
bool validHalfedge(const Mesh &mesh, TrelHalfedgeIndex h)
{
    return h != trelNullHalfedge && h < mesh.num_halfedges()
           && !mesh.is_removed(Mesh::Halfedge_index(h));
}

} // namespace

TrelOutcome trelOrientedSoupMesh(const TrelModelData &data, TrelSurfaceMesh &out)
{
    // Cleared before any check, so a refused input leaves out empty rather than holding its
    // previous mesh.
    Mesh &mesh = out.data().mesh;
    mesh.clear();
    const QList<QVector3D> *vertices = data.getVertexArray();
    const QList<unsigned int> *indices = data.getIndexArray();
    const qsizetype n = vertices ? vertices->size() : 0;
    const qsizetype k = indices ? indices->size() : 0;
    // Three indices make a triangle: 7 indices leave a remainder of 1 and are refused.
    if (k % 3 != 0)
        return trelCgalInvalidInput();
    try {
        std::vector<Point> points;
        std::vector<TrelTriangle> triangles;
        points.reserve(std::size_t(n));
        for (const QVector3D &p : *vertices) {
            // The repair sorts and compares points by coordinate, and NaN has no place in such an
            // order.
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z()))
                return trelCgalInvalidInput();
            points.emplace_back(double(p.x()), double(p.y()), double(p.z()));
        }
        triangles.reserve(std::size_t(k / 3));
        for (qsizetype c = 0; c < k; c += 3) {
            const unsigned a = indices->at(c), b = indices->at(c + 1), d = indices->at(c + 2);
            // With 4 vertices the valid indices are 0 to 3, so an index of 4 is refused here
            // before it can reach the point array.
            if (qsizetype(a) >= n || qsizetype(b) >= n || qsizetype(d) >= n)
                return trelCgalInvalidInput();
            triangles.push_back({a, b, d});
        }
        // A welded, consistently oriented manifold is what the repair and the orientation
        // leave as it is.
        if (trelTriangleSoupIsClean(points, triangles)) {
            PMP::polygon_soup_to_polygon_mesh(points, triangles, mesh);
            return TrelOutcome::success();
        }
        std::vector<Polygon> polygons;
        polygons.reserve(triangles.size());
        for (const TrelTriangle &t : triangles)
            polygons.push_back({t[0], t[1], t[2]});
        // Swapping with an empty vector releases the triangles' memory before the repair; clear()
        // would keep the capacity.
        std::vector<TrelTriangle>().swap(triangles);
        // Repair comes before orientation because it merges equal points: neighbouring triangles
        // must share point indices before orienting can see their common edge. Both steps may
        // change points as well as polygons, so indices into the model's vertex array no longer
        // apply afterwards.
        PMP::repair_polygon_soup(points, polygons);
        PMP::orient_polygon_soup(points, polygons);
        // CGAL asserts this only in debug builds; a soup that fails it corrupts the mesh.
        if (!trelSoupIsPolygonMesh(polygons))
            return trelCgalInvalidSoup();
        PMP::polygon_soup_to_polygon_mesh(points, polygons, mesh);
        return TrelOutcome::success();
    } catch (const std::exception &e) {
        qWarning().noquote() << "trelOrientedSoupMesh:" << e.what();
    } catch (...) {
    }
    // An exception can arrive with the mesh half built, so it is emptied again.
    mesh.clear();
    return trelCgalFailed();
}

// Returns one halfedge per boundary loop; a closed mesh gives an empty list.
std::vector<TrelHalfedgeIndex> trelBoundaryCycles(const TrelSurfaceMesh &mesh)
{
    std::vector<Mesh::Halfedge_index> cycles;
    PMP::extract_boundary_cycles(mesh.data().mesh, std::back_inserter(cycles));
    std::vector<TrelHalfedgeIndex> out;
    out.reserve(cycles.size());
    for (const Mesh::Halfedge_index h : cycles)
        out.push_back(TrelHalfedgeIndex(h.idx()));
    return out;
}

bool trelIsBorderHalfedge(const TrelSurfaceMesh &mesh, TrelHalfedgeIndex h)
{
    const Mesh &m = mesh.data().mesh;
    return validHalfedge(m, h) && m.is_border(Mesh::Halfedge_index(h));
}

// Walks the loop from h and compares its axis-aligned extent with maxSize on each axis separately,
// not along the diagonal. An invalid h counts as small.
bool trelIsSmallHole(TrelHalfedgeIndex h, const TrelSurfaceMesh &mesh, double maxSize)
{
    const Mesh &m = mesh.data().mesh;
    if (!validHalfedge(m, h))
        return true;
    const Mesh::Halfedge_index start(h);
    // Starting from reversed extremes makes the first point set both bounds, giving an extent of
    // 0.
    double lo[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                    std::numeric_limits<double>::max()};
    double hi[3] = {-lo[0], -lo[1], -lo[2]};
    Mesh::Halfedge_index e = start;
    std::size_t steps = 0;
    do {
        const Point &p = m.point(m.target(e));
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
            // With maxSize 5, x values 0, 3 and 5.5 stop the walk at the third point; an extent of
            // exactly 5 still passes.
            if (hi[i] - lo[i] > maxSize)
                return false;
        }
        // The step limit ends the walk even if the next links never lead back to start.
        e = m.next(e);
    } while (e != start && ++steps <= m.num_halfedges());
    return true;
}

bool trelFillHole(TrelSurfaceMesh &mesh, TrelHalfedgeIndex h, bool fair)
{
    Mesh &m = mesh.data().mesh;
    if (!validHalfedge(m, h) || !m.is_border(Mesh::Halfedge_index(h)))
        return false;
    std::vector<Mesh::Face_index> faces;
    std::vector<Mesh::Vertex_index> vertices;
    try {
        if (fair)
            PMP::triangulate_refine_and_fair_hole(m, Mesh::Halfedge_index(h),
                                                  std::back_inserter(faces),
                                                  std::back_inserter(vertices));
        else
            PMP::triangulate_and_refine_hole(m, Mesh::Halfedge_index(h), std::back_inserter(faces),
                                             std::back_inserter(vertices));
    } catch (const std::exception &e) {
        qWarning().noquote() << "trelFillHole:" << e.what();
        return false;
    } catch (...) {
        return false;
    }
    // CGAL can return without creating a face, which counts as not filled.
    return !faces.empty();
}

int trelFillAllHoles(TrelSurfaceMesh &mesh, bool fair)
{
    int open = 0;
    // The loops are collected before the mesh changes. Each is tested again on its turn, since an
    // earlier fill may have altered it, and a halfedge that is no longer a border is not counted
    // as open.
    for (const TrelHalfedgeIndex h : trelBoundaryCycles(mesh))
        if (trelIsBorderHalfedge(mesh, h) && !trelFillHole(mesh, h, fair))
            ++open;
    return open;
}

bool trelIsClosed(const TrelSurfaceMesh &mesh)
{
    return CGAL::is_closed(mesh.data().mesh);
}

void trelRemoveFaces(TrelSurfaceMesh &mesh, const std::set<TrelFaceIndex> &faces)
{
    Mesh &m = mesh.data().mesh;
    for (const TrelFaceIndex f : faces) {
        // Removed faces keep their slots, so the remaining indices in the set stay valid
        // throughout the loop.
        if (f >= m.num_faces() || m.is_removed(Mesh::Face_index(f)))
            continue;
        CGAL::Euler::remove_face(m.halfedge(Mesh::Face_index(f)), m);
    }
}

// Appends a copy of the other mesh without welding coincident vertices. Its indices shift by the
// counts already present: after 10 faces, its face 2 becomes face 12.
void trelJoin(TrelSurfaceMesh &mesh, const TrelSurfaceMesh &other)
{
    mesh.data().mesh.join(other.data().mesh);
}

void trelReverseOrientation(TrelSurfaceMesh &mesh)
{
    PMP::reverse_face_orientations(mesh.data().mesh);
}
