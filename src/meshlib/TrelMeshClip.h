#pragma once

#include "meshlib/TrelSurfaceMesh.h"

// The plane clip of the cut tool, in plain types.

// Ok when the clip ran; failed when the library threw or a precondition the library only
// asserts in a debug build does not hold (not a triangle mesh, not closed for a volume clip,
// intersecting itself, a degenerate plane). A failed clip may leave the mesh refined but is
// never to be used.
struct [[nodiscard]] TrelClipResult : TrelOutcome
{
    // The library's own answer: false when the result is not a manifold surface.
    bool manifold = false;
};

// Keeps the part of mesh on the negative side of the plane a*x + b*y + c*z + d = 0 (the side
// opposite to (a, b, c)). With clipVolume the opening along the cut is closed. A plane that
// misses the mesh leaves it whole or empty.
TrelClipResult trelClipByPlane(TrelSurfaceMesh &mesh, double a, double b, double c, double d,
                               bool clipVolume);
