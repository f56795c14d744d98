#pragma once

// Copies scene meshes into the kernel's exchange record and back, and picks
// the kernel operation by a numeric type.

#include "boolean/CorkTriMesh.h"

class QMatrix4x4;
class TrelModelData;

class corkAndTrelMeshConvert
{
public:
    enum boolenType : unsigned {
        Union = 0,               // A ∪ B
        Difference = 1,          // A − B
        Intersection = 2,        // A ∩ B
        SymmetricDifference = 3, // A − B together with B − A
        Resolve = 4,             // both cut along their crossing curves
    };

    // Fresh arrays for the record (release with trelbool::freeCorkTriMesh);
    // one or two indices after the last whole triangle are copied, not counted.
    void trelMeshToCork(TrelModelData &data, trelbool::CorkTriMesh *out);
    // The same with every vertex mapped through matrix as a point.
    void trelMeshToCork(TrelModelData &data, trelbool::CorkTriMesh *out, QMatrix4x4 matrix);

    // Replaces the vertices, indices and picked-face entries of data.
    void corkMeshToTrel(const trelbool::CorkTriMesh &in, TrelModelData *data);
    void corkMeshToTrel(const trelbool::CorkTriMesh &in, TrelModelData &data);

    // A failure or a cancellation leaves *out unchanged; a type outside 0 to 4
    // does nothing and succeeds.
    TrelOutcome meshBoolen(trelbool::CorkTriMesh in0, trelbool::CorkTriMesh in1,
                           trelbool::CorkTriMesh *out, unsigned type);
};
