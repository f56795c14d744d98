#pragma once

#include <cstddef>
#include <vector>

// The test that a polygon soup can be made a surface mesh as it stands, with the answer of
// CGAL's is_polygon_soup_a_polygon_mesh: every polygon has three or more distinct corners,
// no directed edge is used twice, and the polygons around each vertex form one fan. Built
// on arrays bucketed by vertex in place of CGAL's trees of edges and vertex lists, which
// on a soup of half a million triangles took a quarter of the soup repair.
bool trelSoupIsPolygonMesh(const std::vector<std::vector<std::size_t>> &polygons);
