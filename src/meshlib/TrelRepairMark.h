#pragma once

#include "meshlib/TrelMeshOpenings.h"

class TrelModelData;
class TrelModelInstance;

// The one rule behind a model's "Needs Repair" mark, for every place that writes a mesh
// back into the scene (loading, the mesh tools, the repair, the hollowing, the editor's
// brush and fill, undo). Half-edge partners alone pass an edge that three triangles share,
// so the mark reads the index-list census: a mesh needs repair unless it has triangles and
// no open, non-manifold or wrongly turned edge.
bool trelNeedsRepair(const TrelMeshOpenings &openings);
bool trelNeedsRepair(const TrelModelData &mesh);

// Sets the instance's mark from the meshes below it and returns their census (summed over
// the meshes), so that the caller can say what is left. Call it on the thread that owns the
// scene; an instance without a mesh is marked.
TrelMeshOpenings trelMarkRepairNeed(TrelModelInstance &instance);
