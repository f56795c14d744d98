#pragma once

class TrelModelData;

// Rebuilds the arrays a mesh derives from its vertex and index lists, each into a new array
// handed to the mesh, the way the loaders build them: corner normals, pick colours,
// half-edges with the overlap map of repeated directed edges, and the face array. Bounds,
// the picked marks and the GPU buffers are left to the caller.
namespace TrelMeshRebuild {

void normals(TrelModelData &mesh);
void colors(TrelModelData &mesh);
// True when every half-edge has a partner (an empty mesh counts as closed here).
bool topology(TrelModelData &mesh);
void faces(TrelModelData &mesh);
// All four; returns what topology() returns.
bool all(TrelModelData &mesh);
// All four into the mesh's own arrays, emptied and refilled, so that every holder of them
// sees the new ones; an array the mesh lacks is made. Without an overlap map the repeated
// directed edges are not recorded (the closed test still sees them).
bool allInPlace(TrelModelData &mesh);

// True when some half-edge of the mesh's array has no partner (false without an array).
bool hasOpenEdge(const TrelModelData &mesh);

} // namespace TrelMeshRebuild
