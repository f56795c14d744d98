#include "boolean/ExactCorefine.h"

#include "boolean/KernelCancel.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>

#include <array>
#include <boost/optional.hpp>
#include <vector>

namespace trelbool {

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<K::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

std::vector<char> usedVertices(const Mesh &m)
{
    std::vector<char> used(m.verts.size(), 0);
    for (const Mesh::Tri &t : m.tris)
        used[t.a] = used[t.b] = used[t.c] = 1;
    return used;
}

// Only the vertices the triangles use: a corefinement keeps no isolated one.
bool toSurfaceMesh(const Mesh &m, SurfaceMesh *sm)
{
    std::vector<SurfaceMesh::Vertex_index> index(m.verts.size());
    const std::vector<char> used = usedVertices(m);
    for (std::size_t i = 0; i < m.verts.size(); ++i)
        if (used[i]) {
            const Vec3d &p = m.verts[i].position;
            index[i] = sm->add_vertex(K::Point_3(p.x, p.y, p.z));
        }
    for (const Mesh::Tri &t : m.tris)
        if (sm->add_face(index[t.a], index[t.b], index[t.c]) == SurfaceMesh::null_face())
            return false; // not a manifold surface
    return CGAL::is_closed(*sm) && PMP::volume(*sm) > 0;
}

void append(const SurfaceMesh &sm, CorkRawMesh *raw)
{
    const std::uint32_t base = std::uint32_t(raw->vertices.size());
    std::vector<std::uint32_t> index(sm.num_vertices(), 0);
    std::uint32_t next = base;
    for (SurfaceMesh::Vertex_index v : sm.vertices()) {
        const K::Point_3 &p = sm.point(v);
        raw->vertices.push_back(CorkVertex{Vec3d(p.x(), p.y(), p.z())});
        index[v.idx()] = next++;
    }
    for (SurfaceMesh::Face_index f : sm.faces()) {
        CorkTriangle t;
        std::uint32_t *corner[3] = {&t.a, &t.b, &t.c};
        int k = 0;
        for (SurfaceMesh::Vertex_index v : CGAL::vertices_around_face(sm.halfedge(f), sm))
            if (k < 3)
                *corner[k++] = index[v.idx()];
        raw->triangles.push_back(t);
    }
}

// The library calls these between small steps of its work; a raised cancel flag
// leaves it there by the kernel's own exception, which no catch below takes.
struct CancelVisitor : PMP::Corefinement::Default_visitor<SurfaceMesh>
{
    void progress_filtering_intersections(double) const { throwIfCancelled(); }
    void triangulating_faces_step() const { throwIfCancelled(); }
    void edge_face_intersections_step() const { throwIfCancelled(); }
    void intersection_of_coplanar_faces_step() const { throwIfCancelled(); }
    void start_building_output() const { throwIfCancelled(); }
    void before_face_copy(boost::graph_traits<SurfaceMesh>::face_descriptor, const SurfaceMesh &,
                          SurfaceMesh &) const
    {
        throwIfCancelled();
    }
};

// The points of a mesh read through the same check: the library's filtering of
// face pairs, which calls no hook at all and on operands with many shared faces
// takes seconds, reads points all the time.
struct CancellablePoints
{
    using key_type = SurfaceMesh::Vertex_index;
    using value_type = K::Point_3;
    using reference = const K::Point_3 &;
    using category = boost::read_write_property_map_tag;

    SurfaceMesh::Property_map<SurfaceMesh::Vertex_index, K::Point_3> points;

    friend reference get(const CancellablePoints &map, key_type v)
    {
        throwIfCancelled();
        return map.points[v];
    }
    friend void put(const CancellablePoints &map, key_type v, const value_type &p)
    {
        map.points[v] = p;
    }
};

} // namespace

bool corefineExactly(CorefineOp op, const Mesh &a, const Mesh &b, Mesh *out)
{
    SurfaceMesh sa, sb;
    if (!toSurfaceMesh(a, &sa) || !toSurfaceMesh(b, &sb))
        return false;
    // CGAL's order: union, intersection, first minus second, second minus first.
    SurfaceMesh results[4];
    std::array<boost::optional<SurfaceMesh *>, 4> wanted;
    switch (op) {
    case CorefineOp::Union:
        wanted[0] = &results[0];
        break;
    case CorefineOp::Intersection:
        wanted[1] = &results[1];
        break;
    case CorefineOp::Difference:
        wanted[2] = &results[2];
        break;
    case CorefineOp::SymmetricDifference:
        wanted[2] = &results[2];
        wanted[3] = &results[3];
        break;
    }
    std::array<bool, 4> done{};
    try {
        done = PMP::corefine_and_compute_boolean_operations(
            sa, sb, wanted,
            CGAL::parameters::throw_on_self_intersection(true)
                .visitor(CancelVisitor())
                .vertex_point_map(CancellablePoints{sa.points()}),
            CGAL::parameters::throw_on_self_intersection(true).vertex_point_map(
                CancellablePoints{sb.points()}));
    } catch (const PMP::Corefinement::Self_intersection_exception &) {
        return false;
    } catch (const std::exception &) {
        return false; // a failed precondition of the library
    }
    CorkRawMesh raw;
    for (int k = 0; k < 4; ++k) {
        if (!wanted[k])
            continue;
        if (!done[k])
            return false;
        append(results[k], &raw);
    }
    // A vertex no triangle uses survives every operation of the kernel.
    for (const Mesh *m : {&a, &b}) {
        const std::vector<char> used = usedVertices(*m);
        for (std::size_t i = 0; i < used.size(); ++i)
            if (!used[i])
                raw.vertices.push_back(m->verts[i]);
    }
    *out = Mesh(raw);
    return true;
}

} // namespace trelbool
