#pragma once

#include "meshlib/cgal/TrelCgalTypes.h"

#include <array>
#include <cstddef>
#include <vector>

using TrelTriangle = std::array<std::size_t, 3>;

// The test that a polygon soup can be made a surface mesh as it stands, with the answer of
// CGAL's is_polygon_soup_a_polygon_mesh: every polygon has three or more distinct corners,
// no directed edge is used twice, and the polygons around each vertex form one fan. Built
// on arrays bucketed by vertex in place of CGAL's trees of edges and vertex lists, which
// on a soup of half a million triangles took a quarter of the soup repair.
bool trelSoupIsPolygonMesh(const std::vector<std::vector<std::size_t>> &polygons);
bool trelSoupIsPolygonMesh(const std::vector<TrelTriangle> &triangles);

// True when CGAL's soup repairs (repair_polygon_soup, or the conversions' own sequence of
// its steps) and orient_polygon_soup would leave the soup exactly as it is, and it passes
// the polygon-mesh test: every point used and no two equal, every triangle with three
// distinct corners, no triangle repeated in either orientation, and one fan around each
// vertex. Such a soup, a welded manifold mesh, goes to polygon_soup_to_polygon_mesh as it
// stands, with the same mesh as a result; the repairs' trees of points and polygons cost
// several times the build on large meshes. False also for a soup too large for the test's
// 32-bit tables: the repair then runs as before. Given closed, a clean soup also tells there
// whether every edge joins two triangles (no hole; an empty soup counts as closed).
bool trelTriangleSoupIsClean(const std::vector<TrelCgal::Point> &points,
                             const std::vector<TrelTriangle> &triangles, bool *closed = nullptr);
