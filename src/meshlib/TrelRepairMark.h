#pragma once

#include "meshlib/TrelMeshOpenings.h"

class TrelModelData;
class TrelModelInstance;

// The one rule behind a model's "Needs Repair" mark, for every place that writes a mesh
// back into the scene (loading, the mesh tools, the repair, the hollowing, the editor's
// brush and fill, undo). Half-edge partners alone pass an edge that three triangles share,
// so the mark reads the index-list census: a mesh needs repair unless it has triangles and
// no open, non-manifold or wrongly turned edge, and no triangles that cross each other
// (which no later boolean, cut or repair survives).
bool trelNeedsRepair(const TrelMeshOpenings &openings);
bool trelNeedsRepair(const TrelModelData &mesh);

// The census and, for a mesh that has no defect of its edges, the repair's search for
// crossing triangles over the whole mesh (an open or crowded mesh is marked whatever it
// crosses, and the search would only cost time there).
TrelMeshOpenings trelRepairCensus(const TrelModelData &mesh);

// Sets the instance's mark from the meshes below it and returns their census (summed over
// the meshes), so that the caller can say what is left. Call it on the thread that owns the
// scene; an instance without a mesh is marked.
TrelMeshOpenings trelMarkRepairNeed(TrelModelInstance &instance);
