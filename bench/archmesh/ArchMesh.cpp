/*
 * Generates a closed arch by sweeping a cross-section along part of an ellipse, and turns it into
 * triangle soups and a binary STL. The generator lays out vertex rows first and then joins
 * neighbouring rows by number, so all surfaces share their edge vertices. The soups give up that
 * sharing and repeat the coordinates for every triangle. The defective one draws from its own
 * seeded generator, so its damage is independent of the height noise.
 */
#include "ArchMesh.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace TrelBench {

namespace {

struct Vec
{
    double x, y, z;
};

Vec sub(const Vec &a, const Vec &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec cross(const Vec &a, const Vec &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const Vec &a, const Vec &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

class Builder
{
public:
    uint32_t add(const Vec &v)
    {
        mesh.vertices.insert(mesh.vertices.end(), {float(v.x), float(v.y), float(v.z)});
        return uint32_t(mesh.vertices.size() / 3 - 1);
    }
    // Reads back the coordinates as rounded to float, not the doubles given to add.
    Vec at(uint32_t i) const
    {
        return {mesh.vertices[3 * i], mesh.vertices[3 * i + 1], mesh.vertices[3 * i + 2]};
    }
    // A triangle turned so that its normal points along outward.
    void triangle(uint32_t a, uint32_t b, uint32_t c, const Vec &outward)
    {
        // Just the sign of the dot product counts, so outward may have any length and need only
        // lie within 90 degrees of the wanted normal.
        const Vec n = cross(sub(at(b), at(a)), sub(at(c), at(a)));
        if (dot(n, outward) < 0)
            std::swap(b, c);
        mesh.triangles.insert(mesh.triangles.end(), {a, b, c});
    }
    // The corners must follow the outline in either direction, because the split runs from a to c.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, const Vec &outward)
    {
        triangle(a, b, c, outward);
        triangle(a, c, d, outward);
    }

    ArchMesh mesh;
};

} // namespace

// Both counts must be at least 2, since the parameters divide by along - 1 and across - 1.
ArchMesh makeDentalArch(int along, int across, uint32_t noiseSeed)
{
    std::mt19937 random(noiseSeed);
    std::normal_distribution<double> noise(0.0, 0.01);
    Builder b;
    const size_t rows = size_t(along), columns = size_t(across);
    std::vector<Vec> tangents(rows), normals(rows);
    std::vector<uint32_t> top(rows * columns), inner(rows), outer(rows);
    for (int i = 0; i < along; ++i) {
        const double s = double(i) / (along - 1);
        // Runs from 3.6 to 176.4 degrees, which leaves the horseshoe open at the back.
        const double theta = M_PI * (0.02 + 0.96 * s);
        const Vec centre{26 * std::cos(theta), 40 * std::sin(theta) - 8, 0};
        const Vec tangent{-26 * std::sin(theta), 40 * std::cos(theta), 0};
        const double length = std::sqrt(dot(tangent, tangent));
        // The tangent turned clockwise by a quarter. At mid-arch the tangent is (-26, 0) and this
        // gives (0, 1), away from the inside, so column 0 is the inner edge and the last column
        // the outer.
        const Vec normal{tangent.y / length, -tangent.x / length, 0};
        tangents[size_t(i)] = tangent;
        normals[size_t(i)] = normal;
        const double halfWidth = 4.5 + 2.5 * std::abs(std::cos(theta));
        // Fourteen crowns along the arch, highest on the middle line.
        const double crown = 1.5 * std::pow(std::sin(14 * M_PI * s), 2);
        for (int j = 0; j < across; ++j) {
            const double t = -1 + 2.0 * j / (across - 1);
            // Zero at both edges and 1 on the middle line, so before noise the edges stay at
            // height 11 and a crown's peak reaches 11 + 2.5 + 1.5 = 15.
            const double lift = 1 - t * t;
            const Vec p{centre.x + t * halfWidth * normal.x, centre.y + t * halfWidth * normal.y,
                        11 + 2.5 * lift + crown * lift + noise(random)};
            top[size_t(i) * size_t(across) + size_t(j)] = b.add(p);
        }
        // The base points take the stored x and y of the edge points, which makes the side walls
        // exactly vertical.
        const Vec in = b.at(top[size_t(i) * size_t(across)]);
        const Vec out = b.at(top[size_t(i) * size_t(across) + size_t(across) - 1]);
        inner[size_t(i)] = b.add({in.x, in.y, 0});
        outer[size_t(i)] = b.add({out.x, out.y, 0});
    }
    auto grid = [&](int i, int j) { return top[size_t(i) * size_t(across) + size_t(j)]; };
    const Vec up{0, 0, 1}, down{0, 0, -1};
    for (int i = 0; i + 1 < along; ++i) {
        for (int j = 0; j + 1 < across; ++j)
            b.quad(grid(i, j), grid(i + 1, j), grid(i + 1, j + 1), grid(i, j + 1), up);
        const size_t k = size_t(i);
        // The base is flat, so one quad spans its whole width at each step.
        b.quad(inner[k], outer[k], outer[k + 1], inner[k + 1], down);
        const Vec n = normals[k];
        b.quad(grid(i, 0), grid(i + 1, 0), inner[k + 1], inner[k], {-n.x, -n.y, 0});
        b.quad(grid(i, across - 1), outer[k], outer[k + 1], grid(i + 1, across - 1), n);
    }
    // End caps: fans from the two bottom corners up to the top edge.
    for (int end : {0, along - 1}) {
        const Vec t = tangents[size_t(end)];
        // The tangent points towards growing i, which is into the body at the first row and out of
        // it at the last.
        const Vec outward = end == 0 ? Vec{-t.x, -t.y, 0} : t;
        const int mid = across / 2;
        // With across = 5, mid is 2: edges 0-1 and 1-2 fan from the inner corner, 2-3 and 3-4 from
        // the outer. The triangle after the loop fills the gap between the two fans.
        for (int j = 0; j + 1 < across; ++j) {
            const uint32_t corner = j < mid ? inner[size_t(end)] : outer[size_t(end)];
            b.triangle(corner, grid(end, j), grid(end, j + 1), outward);
        }
        b.triangle(inner[size_t(end)], grid(end, mid), outer[size_t(end)], outward);
    }
    // A member of a local is not moved implicitly on return, so without std::move both arrays
    // would be copied.
    return std::move(b.mesh);
}

namespace {

void appendTriangle(std::vector<float> &out, const ArchMesh &mesh, size_t t, bool flip)
{
    const uint32_t *c = &mesh.triangles[3 * t];
    // Swapping the last two corners reverses the facing while keeping the first corner in place.
    const uint32_t order[3] = {c[0], flip ? c[2] : c[1], flip ? c[1] : c[2]};
    for (uint32_t v : order)
        out.insert(out.end(), &mesh.vertices[3 * size_t(v)], &mesh.vertices[3 * size_t(v)] + 3);
}

} // namespace

std::vector<float> soup(const ArchMesh &mesh)
{
    std::vector<float> out;
    out.reserve(mesh.triangles.size() * 3);
    for (size_t t = 0; t < mesh.triangles.size() / 3; ++t)
        appendTriangle(out, mesh, t, false);
    return out;
}

std::vector<float> defectiveSoup(const ArchMesh &mesh, const ArchDefects &defects)
{
    std::mt19937 random(defects.seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::uniform_int_distribution<int> corner(0, 2);
    std::vector<float> out;
    out.reserve(mesh.triangles.size() * 3 + mesh.triangles.size() / 100);
    // The fractions are stacked into adjoining bands of one draw, so a triangle gets at most one
    // defect. With the defaults, below 0.002 is dropped, below 0.004 flipped, below 0.006
    // duplicated and below 0.007 moved.
    const double flipFrom = defects.dropped, duplicateFrom = flipFrom + defects.flipped,
                 moveFrom = duplicateFrom + defects.duplicated, moveTo = moveFrom + defects.moved;
    for (size_t t = 0; t < mesh.triangles.size() / 3; ++t) {
        const double r = uniform(random);
        if (r < flipFrom)
            continue;
        appendTriangle(out, mesh, t, r < duplicateFrom);
        if (r >= duplicateFrom && r < moveFrom)
            appendTriangle(out, mesh, t, false);
        // Steps back nine floats to the triangle just added, then 0, 3 or 6 forward to the x of
        // one corner. Neighbours keep their own copy of that point, so a small crack opens. The
        // corner is drawn for moved triangles only, so changing these fractions also shifts the
        // later draws.
        if (r >= moveFrom && r < moveTo)
            out[out.size() - 9 + size_t(3 * corner(random))] += defects.moveDistance;
    }
    return out;
}

bool writeBinaryStl(const std::string &path, const std::vector<float> &soup)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    char header[80] = "dental arch bench model";
    const uint32_t count = uint32_t(soup.size() / 9);
    bool ok = std::fwrite(header, 1, 80, file) == 80 && std::fwrite(&count, 4, 1, file) == 1;
    for (size_t t = 0; ok && t < count; ++t) {
        const float *v = &soup[9 * t];
        const Vec a{v[0], v[1], v[2]}, b{v[3], v[4], v[5]}, c{v[6], v[7], v[8]};
        Vec n = cross(sub(b, a), sub(c, a));
        const double length = std::sqrt(dot(n, n));
        // A triangle without area keeps a zero normal instead of dividing by zero.
        if (length > 0)
            n = {n.x / length, n.y / length, n.z / length};
        // The normal and corners fill 48 bytes, and the last two, the attribute count, stay zero.
        unsigned char record[50] = {};
        const float normal[3] = {float(n.x), float(n.y), float(n.z)};
        std::memcpy(record, normal, 12);
        std::memcpy(record + 12, v, 36);
        ok = std::fwrite(record, 1, 50, file) == 50;
    }
    // Closing comes first so that it happens even after a failed write, and its result counts
    // because buffered data may fail only then.
    return std::fclose(file) == 0 && ok;
}

} // namespace TrelBench
