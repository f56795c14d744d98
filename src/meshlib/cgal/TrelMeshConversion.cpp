#include "meshlib/TrelMeshConversion.h"

#include "meshlib/cgal/TrelCgalTypes.h"
#include "scene/TrelModelData.h"

#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>

#include <QDebug>
#include <QVector2D>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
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

TrelCgalStatus TrelCgal::modelDataToMesh(const TrelModelData &mesh, Mesh &out,
                                         const QMatrix4x4 &matrix)
{
    out.clear();

    std::vector<Point> points;
    std::vector<std::array<std::size_t, 3>> triangles;
    const QList<QVector3D> *vertices = mesh.getVertexArray();
    const QList<unsigned int> *indices = mesh.getIndexArray();
    const qsizetype n = vertices ? vertices->size() : 0;
    const qsizetype k = indices ? indices->size() : 0;

    points.reserve(std::size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QVector3D p = matrix.map(vertices->at(i));
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z()))
            return TrelCgalStatus::InvalidInput;
        points.emplace_back(double(p.x()), double(p.y()), double(p.z()));
    }
    triangles.reserve(std::size_t(k / 3));
    for (qsizetype c = 0; c + 2 < k; c += 3) {
        const unsigned a = indices->at(c), b = indices->at(c + 1), d = indices->at(c + 2);
        if (qsizetype(a) >= n || qsizetype(b) >= n || qsizetype(d) >= n)
            return TrelCgalStatus::InvalidInput;
        triangles.push_back({a, b, d});
    }

    // CGAL's soup repair in its order: merge equal points; drop repeated corners (a triangle
    // with one can only end as an invalid polygon, and a triangle cannot be pinched); remove
    // invalid and duplicate polygons; remove isolated points. CGAL's own repair skips the
    // corner steps for fixed-size polygons, hence the explicit sequence.
    PMP::merge_duplicate_points_in_polygon_soup(points, triangles);
    triangles.erase(std::remove_if(triangles.begin(), triangles.end(),
                                   [](const std::array<std::size_t, 3> &t) {
                                       return t[0] == t[1] || t[1] == t[2] || t[2] == t[0];
                                   }),
                    triangles.end());
    PMP::merge_duplicate_polygons_in_polygon_soup(points, triangles);
    PMP::remove_isolated_points_in_polygon_soup(points, triangles);

    // CGAL only asserts this in debug builds.
    if (!PMP::is_polygon_soup_a_polygon_mesh(triangles)) {
        qWarning().noquote() << "TrelModelDataToOffInternal:"
                             << trelCgalStatusText(TrelCgalStatus::InvalidSoup);
        return TrelCgalStatus::InvalidSoup;
    }
    PMP::polygon_soup_to_polygon_mesh(points, triangles, out);
    return TrelCgalStatus::Ok;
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

TrelCgalStatus TrelModelDataToOffInternal(const TrelModelData &mesh, TrelSurfaceMesh &out,
                                          const QMatrix4x4 &matrix)
{
    return TrelCgal::modelDataToMesh(mesh, out.data().mesh, matrix);
}

void offToModelData(const TrelSurfaceMesh &mesh, TrelModelData &out)
{
    TrelCgal::meshToModelData(mesh.data().mesh, out);
}
