#include "meshlib/TrelMeshConversion.h"

#include "meshlib/cgal/TrelCgalTypes.h"
#include "meshlib/cgal/TrelSoupCheck.h"
#include "scene/TrelModelData.h"

#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/boost/graph/Euler_operations.h>

#include <QDebug>
#include <QVector2D>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <type_traits>
#include <vector>

namespace PMP = CGAL::Polygon_mesh_processing;

namespace {

// The mesh's own list, emptied the way Qt's clear does (a list shared with other holders is
// replaced by a new one); created when the mesh has none.
template<typename T>
QList<T> *emptied(QList<T> *list, const std::function<void(QSharedPointer<QList<T>>)> &set,
                  const std::function<QList<T> *()> &get)
{
    if (!list) {
        set(QSharedPointer<QList<T>>::create());
        list = get();
    }
    list->clear();
    return list;
}

} // namespace

namespace {

using TrelCgal::Mesh;
using TrelCgal::Point;
using Triangle = TrelTriangle;

// The model's points mapped by matrix (divided by w when w is not 1) and its triangles;
// false when a point is not finite, an index is out of range or the index count is not a
// multiple of three, and then nothing is read.
bool readTriangles(const TrelModelData &mesh, const QMatrix4x4 *matrix, std::vector<Point> &points,
                   std::vector<Triangle> &triangles)
{
    const QList<QVector3D> *vertices = mesh.getVertexArray();
    const QList<unsigned int> *indices = mesh.getIndexArray();
    const qsizetype n = vertices ? vertices->size() : 0;
    const qsizetype k = indices ? indices->size() : 0;
    if (k % 3 != 0)
        return false;

    points.reserve(std::size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QVector3D p = matrix ? matrix->map(vertices->at(i)) : vertices->at(i);
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z()))
            return false;
        points.emplace_back(double(p.x()), double(p.y()), double(p.z()));
    }
    triangles.reserve(std::size_t(k / 3));
    for (qsizetype c = 0; c < k; c += 3) {
        const unsigned a = indices->at(c), b = indices->at(c + 1), d = indices->at(c + 2);
        if (qsizetype(a) >= n || qsizetype(b) >= n || qsizetype(d) >= n)
            return false;
        triangles.push_back({a, b, d});
    }
    return true;
}

// The soup as a surface mesh, after the polygon-mesh test that CGAL only asserts in debug
// builds; out stays empty when it fails.
TrelOutcome buildMesh(const std::vector<Point> &points, const std::vector<Triangle> &triangles,
                      Mesh &out, const char *caller)
{
    if (!trelSoupIsPolygonMesh(triangles)) {
        qWarning().noquote() << caller << trelCgalInvalidSoup().message;
        return trelCgalInvalidSoup();
    }
    PMP::polygon_soup_to_polygon_mesh(points, triangles, out);
    return TrelOutcome::success();
}

// CGAL's soup repair in its order: merge equal points; drop repeated corners (a triangle
// with one can only end as an invalid polygon, and a triangle cannot be pinched); remove
// invalid and duplicate polygons; remove isolated points. CGAL's own repair skips the
// corner steps for fixed-size polygons, hence the explicit sequence.
TrelOutcome repairAndBuild(std::vector<Point> &points, std::vector<Triangle> &triangles, Mesh &out,
                           const char *caller)
{
    // A welded manifold soup is what every repair step leaves as it is.
    if (trelTriangleSoupIsClean(points, triangles)) {
        PMP::polygon_soup_to_polygon_mesh(points, triangles, out);
        return TrelOutcome::success();
    }
    PMP::merge_duplicate_points_in_polygon_soup(points, triangles);
    triangles.erase(std::remove_if(triangles.begin(), triangles.end(),
                                   [](const Triangle &t) {
                                       return t[0] == t[1] || t[1] == t[2] || t[2] == t[0];
                                   }),
                    triangles.end());
    PMP::merge_duplicate_polygons_in_polygon_soup(points, triangles);
    PMP::remove_isolated_points_in_polygon_soup(points, triangles);
    return buildMesh(points, triangles, out, caller);
}

// The mapped soup of in's live faces (corners numbered by number) as local; false when it
// is not a polygon mesh.
template<typename Polygon>
bool buildMappedMesh(const Mesh &in, const std::vector<std::size_t> &number,
                     const std::vector<Point> &points, Mesh &local)
{
    std::vector<Polygon> polygons;
    polygons.reserve(in.number_of_faces());
    for (const Mesh::Face_index f : in.faces()) {
        Polygon polygon{};
        std::size_t k = 0;
        for (const Mesh::Halfedge_index h : CGAL::halfedges_around_face(in.halfedge(f), in)) {
            if constexpr (std::is_same_v<Polygon, Triangle>)
                polygon[k++] = number[std::size_t(in.target(h))];
            else
                polygon.push_back(number[std::size_t(in.target(h))]);
        }
        polygons.push_back(std::move(polygon));
    }
    if (!trelSoupIsPolygonMesh(polygons))
        return false;
    PMP::polygon_soup_to_polygon_mesh(points, polygons, local);
    return true;
}

} // namespace

TrelOutcome TrelCgal::modelDataToMesh(const TrelModelData &mesh, Mesh &out,
                                      const QMatrix4x4 &matrix)
{
    out.clear();
    std::vector<Point> points;
    std::vector<Triangle> triangles;
    if (!readTriangles(mesh, &matrix, points, triangles))
        return trelCgalInvalidInput();
    return repairAndBuild(points, triangles, out, "TrelModelDataToOffInternal:");
}

TrelOutcome TrelCgal::modelDataToMeshFiltered(const TrelModelData &mesh, Mesh &out)
{
    out.clear();
    std::vector<Point> points;
    std::vector<Triangle> triangles;
    if (!readTriangles(mesh, nullptr, points, triangles))
        return trelCgalInvalidInput();

    // The half-edge mesh is only a filter here: a triangle it refuses, given the ones it
    // took before in index order, never reaches the soup. When it takes them all from a
    // soup that the repair leaves as it is, the filter has built the very mesh that the
    // repaired soup would give (the same points, then the same faces in the same order).
    const bool clean = trelTriangleSoupIsClean(points, triangles);
    // Room for the edges too (as CGAL's soup build reserves it): without it the halfedge
    // arrays grow by copying while the faces go in.
    out.reserve(Mesh::size_type(out.number_of_vertices() + points.size()),
                Mesh::size_type(out.number_of_edges() + triangles.size() * 2),
                Mesh::size_type(out.number_of_faces() + triangles.size() * 3));
    std::vector<Mesh::Vertex_index> vertexOf;
    vertexOf.reserve(points.size());
    for (const Point &p : points)
        vertexOf.push_back(out.add_vertex(p));
    std::vector<Triangle> kept;
    kept.reserve(triangles.size());
    for (const Triangle &t : triangles) {
        const std::array<Mesh::Vertex_index, 3> corners{vertexOf[t[0]], vertexOf[t[1]],
                                                        vertexOf[t[2]]};
        if (CGAL::Euler::add_face(corners, out) != Mesh::null_face())
            kept.push_back(t);
    }
    if (clean && kept.size() == triangles.size())
        return TrelOutcome::success();
    out.clear_without_removing_property_maps();
    out.remove_all_property_maps();
    return repairAndBuild(points, kept, out, "TrelModelDataToOffInternal:");
}

void TrelCgal::meshToModelData(const Mesh &mesh, TrelModelData &out)
{
    std::vector<unsigned int> number(mesh.number_of_vertices() + mesh.number_of_removed_vertices(),
                                     0u);

    QList<QVector3D> *vertices = emptied<QVector3D>(
        out.getVertexArray(), [&](auto list) { out.setVertexArray(list); },
        [&] { return out.getVertexArray(); });
    vertices->reserve(qsizetype(mesh.number_of_vertices()));
    for (const Mesh::Vertex_index v : mesh.vertices()) {
        const Point &p = mesh.point(v);
        number[std::size_t(v)] = unsigned(vertices->size());
        vertices->append(QVector3D(float(p.x()), float(p.y()), float(p.z())));
    }

    QList<QVector2D> *picked = emptied<QVector2D>(
        out.getPickedFaceArray(), [&](auto list) { out.setPickedFaceArray(list); },
        [&] { return out.getPickedFaceArray(); });
    QList<unsigned int> *indices = emptied<unsigned int>(
        out.getIndexArray(), [&](auto list) { out.setIndiceArray(list); },
        [&] { return out.getIndexArray(); });
    indices->reserve(qsizetype(mesh.number_of_faces()) * 3);
    picked->reserve(qsizetype(mesh.number_of_faces()) * 3);
    for (const Mesh::Face_index f : mesh.faces()) {
        const Mesh::Halfedge_index h0 = mesh.halfedge(f);
        if (h0 == Mesh::null_halfedge())
            continue;
        Mesh::Halfedge_index h = h0;
        do {
            indices->append(number[std::size_t(mesh.target(h))]);
            picked->append(QVector2D(0.0f, 0.0f));
            h = mesh.next(h);
        } while (h != h0);
    }
}

TrelOutcome TrelModelDataToOffInternal(const TrelModelData &mesh, TrelSurfaceMesh &out,
                                       const QMatrix4x4 &matrix)
{
    return TrelCgal::modelDataToMesh(mesh, out.data().mesh, matrix);
}

void offToModelData(const TrelSurfaceMesh &mesh, TrelModelData &out)
{
    TrelCgal::meshToModelData(mesh.data().mesh, out);
}

TrelOutcome TrelModelDataToOffInternal(const TrelModelData &mesh, TrelSurfaceMesh &out)
{
    return TrelCgal::modelDataToMeshFiltered(mesh, out.data().mesh);
}

TrelOutcome trelMappedSurfaceMesh(const TrelSurfaceMesh &mesh, const QMatrix4x4 &matrix,
                                  TrelSurfaceMesh &out)
{
    const Mesh &in = mesh.data().mesh;
    Mesh local;
    std::vector<std::size_t> number(in.number_of_vertices() + in.number_of_removed_vertices(), 0);
    std::vector<Point> points;
    points.reserve(in.number_of_vertices());
    for (const Mesh::Vertex_index v : in.vertices()) {
        const Point &p = in.point(v);
        const QVector3D q = matrix.map(QVector3D(float(p.x()), float(p.y()), float(p.z())));
        if (!std::isfinite(q.x()) || !std::isfinite(q.y()) || !std::isfinite(q.z())) {
            out.clear();
            return trelCgalInvalidInput();
        }
        number[std::size_t(v)] = points.size();
        points.emplace_back(double(q.x()), double(q.y()), double(q.z()));
    }
    // Triangles in fixed-size polygons: a list per face would cost an allocation each, the
    // larger part of the write-back of a big mesh.
    bool triangles = true;
    for (const Mesh::Face_index f : in.faces())
        if (in.degree(f) != 3) {
            triangles = false;
            break;
        }
    const bool built = triangles
                           ? buildMappedMesh<Triangle>(in, number, points, local)
                           : buildMappedMesh<std::vector<std::size_t>>(in, number, points, local);
    if (!built) {
        out.clear();
        qWarning().noquote() << "meshTomodleReTopology:" << trelCgalInvalidSoup().message;
        return trelCgalInvalidSoup();
    }
    out.data().mesh = std::move(local);
    return TrelOutcome::success();
}

TrelOutcome trelWriteMappedMesh(const TrelSurfaceMesh &mesh, const QMatrix4x4 &matrix,
                                TrelModelData &out)
{
    const Mesh &in = mesh.data().mesh;
    for (const Mesh::Face_index f : in.faces())
        if (in.degree(f) != 3) {
            TrelSurfaceMesh local;
            const TrelOutcome status = trelMappedSurfaceMesh(mesh, matrix, local);
            if (status.ok())
                TrelCgal::meshToModelData(local.data().mesh, out);
            return status;
        }

    // The mesh that trelMappedSurfaceMesh would build has the mapped points in this order
    // and each face with its corners in the same order from the same first one (CGAL's
    // soup build gives a face the halfedge that ends at its first corner), so its write-out
    // is the list made here once the soup passes the same test.
    std::vector<std::size_t> number(in.number_of_vertices() + in.number_of_removed_vertices(), 0);
    std::vector<QVector3D> points;
    points.reserve(in.number_of_vertices());
    for (const Mesh::Vertex_index v : in.vertices()) {
        const Point &p = in.point(v);
        const QVector3D q = matrix.map(QVector3D(float(p.x()), float(p.y()), float(p.z())));
        if (!std::isfinite(q.x()) || !std::isfinite(q.y()) || !std::isfinite(q.z()))
            return trelCgalInvalidInput();
        number[std::size_t(v)] = points.size();
        points.push_back(q);
    }
    std::vector<Triangle> triangles;
    triangles.reserve(in.number_of_faces());
    for (const Mesh::Face_index f : in.faces()) {
        const Mesh::Halfedge_index h = in.halfedge(f);
        const Mesh::Halfedge_index g = in.next(h);
        triangles.push_back({number[std::size_t(in.target(h))], number[std::size_t(in.target(g))],
                             number[std::size_t(in.target(in.next(g)))]});
    }
    if (!trelSoupIsPolygonMesh(triangles)) {
        qWarning().noquote() << "meshTomodleReTopology:" << trelCgalInvalidSoup().message;
        return trelCgalInvalidSoup();
    }

    QList<QVector3D> *vertices = emptied<QVector3D>(
        out.getVertexArray(), [&](auto list) { out.setVertexArray(list); },
        [&] { return out.getVertexArray(); });
    vertices->reserve(qsizetype(points.size()));
    for (const QVector3D &q : points)
        vertices->append(q);
    QList<QVector2D> *picked = emptied<QVector2D>(
        out.getPickedFaceArray(), [&](auto list) { out.setPickedFaceArray(list); },
        [&] { return out.getPickedFaceArray(); });
    QList<unsigned int> *indices = emptied<unsigned int>(
        out.getIndexArray(), [&](auto list) { out.setIndiceArray(list); },
        [&] { return out.getIndexArray(); });
    indices->reserve(qsizetype(triangles.size()) * 3);
    for (const Triangle &t : triangles)
        for (const std::size_t c : t)
            indices->append(unsigned(c));
    picked->resize(indices->size(), QVector2D(0.0f, 0.0f));
    return TrelOutcome::success();
}

TrelOutcome trelModelDataSoupToMesh(const TrelModelData &mesh, TrelSurfaceMesh &out)
{
    out.clear();
    std::vector<Point> points;
    std::vector<Triangle> triangles;
    if (!readTriangles(mesh, nullptr, points, triangles))
        return trelCgalInvalidInput();
    return buildMesh(points, triangles, out.data().mesh, "modelReTopology:");
}
