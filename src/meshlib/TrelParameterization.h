#pragma once

#include "meshlib/TrelSurfaceMesh.h"
#include "scenegraph/TrelResult.h"

#include <QString>

// Flattening of a surface mesh onto the plane, for export; a failure's message is
// CGAL's own text.
using TrelFlattenResult = TrelOutcome;

// Adds the vertex map "v:uv" to mesh and fills it by a discrete authalic parameterisation
// whose longest border lies on a circle by arc length (Eigen's BiCGSTAB with an incomplete
// LU preconditioner), then writes the mesh with its UV map as OFF to offPath. A mesh
// without a border, or one the parameteriser refuses (not a disc, a system it cannot
// solve), fails before anything is written. A file that cannot be opened is not reported.
TrelFlattenResult trelFlattenToOff(TrelSurfaceMesh &mesh, const QString &offPath);
