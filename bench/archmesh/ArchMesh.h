#pragma once

// A synthetic dental arch for the mesh benches: a horseshoe-shaped base with a crowned top
// surface, closed and in one part, and a defective soup of it from a fixed seed. Plain
// arrays, so any library's bench can convert it.

#include <cstdint>
#include <string>
#include <vector>

namespace TrelBench {

struct ArchMesh
{
    std::vector<float> vertices;     // x, y, z per vertex, millimetres
    std::vector<uint32_t> triangles; // three vertex numbers per triangle, outward order
};

struct ArchDefects
{
    double dropped = 0.002;    // triangles left out
    double flipped = 0.002;    // triangles with reversed corner order
    double duplicated = 0.002; // triangles written twice
    double moved = 0.001;      // triangles with one corner moved by moveDistance
    float moveDistance = 0.001f;
    uint32_t seed = 52;
};

// The arch on an along x across top grid (1400 x 200 gives about 566k triangles).
ArchMesh makeDentalArch(int along = 1400, int across = 200, uint32_t noiseSeed = 7);

// Nine floats per triangle: the mesh's triangles with the defects applied.
std::vector<float> defectiveSoup(const ArchMesh &mesh, const ArchDefects &defects = {});
std::vector<float> soup(const ArchMesh &mesh);

// A binary STL of the soup; false when the file cannot be written.
bool writeBinaryStl(const std::string &path, const std::vector<float> &soup);

} // namespace TrelBench
