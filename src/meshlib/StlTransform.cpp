/*
 * Moves, scales, turns and mirrors meshes, and measures and checks them. Operations on an stl_file
 * also adjust the statistics that the change affects, either directly or by measuring again, while
 * those on an indexed set touch its vertices only. Volume and neighbour checks read the stored
 * normals and links, so these must be up to date first.
 */
#include "meshlib/StlFile.h"

#include <cmath>

// An empty store keeps the values it had.
void StlProcess::stl_get_size(stl_file *stl)
{
    stl_statistics &stats = stl->stats;
    if (stats.number_of_facets == 0 || stl->facet_start.empty())
        return;
    // Starting from a real corner avoids an artificial start value that could end up in the box.
    stats.min = stats.max = stl->facet_start.front().vertex[0];
    for (const stl_facet &f : stl->facet_start) {
        for (const stl_vertex &v : f.vertex) {
            stats.min = stats.min.cwiseMin(v);
            stats.max = stats.max.cwiseMax(v);
        }
    }
    stats.size = stats.max - stats.min;
    stats.bounding_diagonal = stats.size.norm();
}

// Shifts by the given amounts. Size, normals and volume do not depend on position and stay.
void StlProcess::stl_translate_relative(stl_file *stl, float x, float y, float z)
{
    const stl_vertex shift(x, y, z);
    for (stl_facet &f : stl->facet_start)
        for (stl_vertex &v : f.vertex)
            v += shift;
    stl->stats.min += shift;
    stl->stats.max += shift;
}

// Places the lower corner of the box at the given point, so stats.min must be current. With x from
// 2 to 5 and a target of 10 the shift is 8 and the new range is 10 to 13.
void stl_translate(stl_file *stl, float x, float y, float z)
{
    const stl_vertex target(x, y, z);
    const stl_vertex shift = target - stl->stats.min;
    for (stl_facet &f : stl->facet_start)
        for (stl_vertex &v : f.vertex)
            v += shift;
    // Assigned and not shifted, so the requested position is met without rounding.
    stl->stats.min = target;
    stl->stats.max += shift;
}

void stl_scale_versor(stl_file *stl, const stl_vertex &versor)
{
    stl_statistics &stats = stl->stats;
    stats.min = stats.min.cwiseProduct(versor);
    stats.max = stats.max.cwiseProduct(versor);
    stats.size = stats.size.cwiseProduct(versor);
    // Volume grows by the product of the three factors: 10 scaled by (2, 1, 3) becomes 60. A value
    // of zero or below is left alone.
    if (stats.volume > 0.f)
        stats.volume *= versor.x() * versor.y() * versor.z();
    for (stl_facet &f : stl->facet_start)
        for (stl_vertex &v : f.vertex)
            v = v.cwiseProduct(versor);
}

namespace {

// Rotates coordinates a and b of every point in the plane they span.
template<typename Points>
void rotatePlane(Points &&forEach, float angle, int a, int b)
{
    // The angle is in degrees. A positive one turns axis a towards axis b, so 90 takes (1, 0) to
    // (0, 1).
    const double radians = double(angle) / 180. * M_PI;
    const double c = std::cos(radians), s = std::sin(radians);
    forEach([c, s, a, b](stl_vertex &v) {
        // Both old values are kept, because the second formula still needs the first coordinate
        // after it has been overwritten.
        const double va = v[a], vb = v[b];
        v[a] = float(c * va - s * vb);
        v[b] = float(s * va + c * vb);
    });
}

void rotateStore(stl_file *stl, float angle, int a, int b)
{
    // The store supplies only the walk over its corners and the arithmetic stays in rotatePlane,
    // which serves the indexed sets in the same way.
    rotatePlane(
        [stl](auto &&apply) {
            for (stl_facet &f : stl->facet_start)
                for (stl_vertex &v : f.vertex)
                    apply(v);
        },
        angle, a, b);
    // The box of the turned points is not the turned box, so it is measured again from the
    // corners.
    StlProcess::stl_get_size(stl);
    calculate_normals(stl);
}

void rotateSet(indexed_triangle_set &its, float angle, int a, int b)
{
    rotatePlane(
        [&its](auto &&apply) {
            for (stl_vertex &v : its.vertices)
                apply(v);
        },
        angle, a, b);
}

void mirror(stl_file *stl, int axis)
{
    for (stl_facet &f : stl->facet_start)
        for (stl_vertex &v : f.vertex)
            v[axis] = -v[axis];
    stl_statistics &stats = stl->stats;
    // Negating swaps the two ends, so a range of 2 to 5 becomes -5 to -2. The old minimum is saved
    // because it is overwritten first.
    const float oldMin = stats.min[axis];
    stats.min[axis] = -stats.max[axis];
    stats.max[axis] = -oldMin;
    stl_reverse_all_facets(stl);
    // A mirror turns the facets inside out; reversing them back is no repair.
    stats.facets_reversed -= int(stats.number_of_facets);
}

} // namespace

// About x: y and z turn; about y: z and x; about z: x and y.
void stl_rotate_x(stl_file *stl, float angle)
{
    rotateStore(stl, angle, 1, 2);
}
void stl_rotate_y(stl_file *stl, float angle)
{
    // The order z, x matters: with x, z the same angle would turn the other way, against the sense
    // used about the other two axes.
    rotateStore(stl, angle, 2, 0);
}
void stl_rotate_z(stl_file *stl, float angle)
{
    rotateStore(stl, angle, 0, 1);
}
void its_rotate_x(indexed_triangle_set &its, float angle)
{
    rotateSet(its, angle, 1, 2);
}
void its_rotate_y(indexed_triangle_set &its, float angle)
{
    rotateSet(its, angle, 2, 0);
}
void its_rotate_z(indexed_triangle_set &its, float angle)
{
    rotateSet(its, angle, 0, 1);
}

void stl_mirror_xy(stl_file *stl)
{
    // Mirroring in a plane negates the axis that is not in its name, here z.
    mirror(stl, 2);
}
void stl_mirror_yz(stl_file *stl)
{
    mirror(stl, 0);
}
void stl_mirror_xz(stl_file *stl)
{
    mirror(stl, 1);
}

void calculate_normals(stl_file *stl)
{
    for (stl_facet &f : stl->facet_start)
        f.normal = stl_facet_normal(f);
}

// Adds up signed pyramids that have the facets as bases and one corner of the mesh as common tip.
// For a unit cube the three sides touching that corner have height 0 and the other three add 1/3
// each, giving 1. The surface must be closed for the sum to be its volume.
void StlProcess::stl_calculate_volume(stl_file *stl)
{
    stl_statistics &stats = stl->stats;
    if (stats.number_of_facets == 0 || stl->facet_start.empty()) {
        stats.volume = 0.f;
        return;
    }
    const stl_vertex p0 = stl->facet_start.front().vertex[0];
    double volume = 0.;
    for (const stl_facet &f : stl->facet_start) {
        const stl_vertex *v = f.vertex;
        // The sign comes from the stored normal: facets turned away from the tip add, the others
        // subtract.
        const float height = f.normal.dot(v[0] - p0);
        float c[3];
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            // Component i of v0 x v1 + v1 x v2 + v2 x v0.
            double sum = 0.;
            // The products can be large and nearly cancel, so they are formed and summed in
            // double.
            for (int e = 0; e < 3; ++e) {
                const stl_vertex &a = v[e], &b = v[(e + 1) % 3];
                sum += double(a[j]) * double(b[k]) - double(a[k]) * double(b[j]);
            }
            c[i] = float(sum);
        }
        const stl_vertex n = stl_facet_normal(f);
        const double area
            = 0.5 * (double(n.x()) * c[0] + double(n.y()) * c[1] + double(n.z()) * c[2]);
        volume += area * height / 3.;
    }
    stats.volume = float(volume);
    // A negative sum means the facets face inwards as a whole, so all are turned round and the
    // volume becomes positive.
    if (stats.volume < 0.f) {
        stl_reverse_all_facets(stl);
        stats.volume = -stats.volume;
    }
}

// Checks that both ends of each linked edge have identical coordinates in the two facets. A
// mismatch is printed and the mesh is left as it is. A linked edge is visited from each side that
// holds the link.
void StlProcess::stl_verify_neighbors_1(stl_file *stl)
{
    stl->stats.backwards_edges = 0;
    for (uint32_t i = 0; i < stl->stats.number_of_facets; ++i) {
        const stl_neighbors &n = stl->neighbors_start[i];
        for (int j = 0; j < 3; ++j) {
            const int m = n.adjacent[j];
            if (m == -1)
                continue;
            const int w = n.opposite_vertex[j];
            const stl_vertex *theirs = stl->facet_start[size_t(m)].vertex;
            stl_vertex first, second;
            // Neighbours of like winding run along their common edge in opposite directions, so
            // the ends are compared crosswise: w = 2 compares corners 1 and 0. With w = 5 the
            // winding differs and the order is 0, then 1.
            if (w > 2) {
                ++stl->stats.backwards_edges;
                first = theirs[(w + 1) % 3];
                second = theirs[(w + 2) % 3];
            } else {
                first = theirs[(w + 2) % 3];
                second = theirs[(w + 1) % 3];
            }
            const stl_vertex *mine = stl->facet_start[i].vertex;
            if (first != mine[j] || second != mine[(j + 1) % 3]) {
                stl_write_facet(stl, "first facet", int(i));
                stl_write_facet(stl, "second facet", m);
            }
        }
    }
}
