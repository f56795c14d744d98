// The one place of the kernel that includes CGAL.
#include "boolean/Triangulate2d.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <deque>

namespace trelbool {

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<unsigned, K>;
using Fbi = CGAL::Triangulation_face_base_with_info_2<bool, K>; // true: outside
using Fb = CGAL::Constrained_triangulation_face_base_2<K, Fbi>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
// Throws where a constraint would need a new point.
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<
    K, Tds, CGAL::No_constraint_intersection_requiring_constructions_tag>;

} // namespace

// Inserts all points, then forces the segments in as constraints, and keeps the faces that a flood
// from outside cannot reach. An empty problem ends in the collinear failure.
std::vector<std::array<unsigned, 3>> triangulateConstrained(const PlaneProblem &problem)
{
    Cdt cdt;
    std::vector<Cdt::Vertex_handle> handles(problem.points.size());
    for (unsigned i = 0; i < problem.points.size(); ++i) {
        // Inserting at an occupied place returns the existing vertex and leaves the count
        // unchanged. Without this test the later index would replace the earlier one in info().
        const std::size_t before = cdt.number_of_vertices();
        handles[i] = cdt.insert(K::Point_2(problem.points[i][0], problem.points[i][1]));
        if (cdt.number_of_vertices() == before)
            throw TriangulationFailure("two points of a subdivision coincide");
        handles[i]->info() = i;
    }
    // Below dimension 2 there are no finite faces to return; fewer than three points end here too.
    if (cdt.dimension() < 2)
        throw TriangulationFailure("the points of a subdivision are collinear");
    try {
        for (const auto &s : problem.segments)
            cdt.insert_constraint(handles[s[0]], handles[s[1]]);
    } catch (const Cdt::Intersection_of_constraints_exception &) {
        throw TriangulationFailure("constraints of a subdivision cross");
    }

    // Everything reachable from the infinite face without crossing a
    // constraint lies outside the chain of sides.
    for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f)
        f->info() = false;
    std::deque<Cdt::Face_handle> queue{cdt.infinite_face()};
    // Faces are marked when queued, not when taken out, so none is queued twice.
    cdt.infinite_face()->info() = true;
    while (!queue.empty()) {
        Cdt::Face_handle f = queue.front();
        queue.pop_front();
        for (int k = 0; k < 3; ++k) {
            Cdt::Face_handle n = f->neighbor(k);
            // Edge(f, k) is the side opposite vertex k, the one shared with neighbor(k).
            if (n->info() || cdt.is_constrained(Cdt::Edge(f, k)))
                continue;
            n->info() = true;
            queue.push_back(n);
        }
    }

    std::vector<std::array<unsigned, 3>> triangles;
    // For a square with its four sides constrained, the flood stops at the sides and the two
    // triangles within are returned. A gap in the chain would let the flood in and lose them.
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
        if (!f->info())
            triangles.push_back({f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()});
    return triangles;
}

} // namespace trelbool
