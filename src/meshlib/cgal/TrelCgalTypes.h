#pragma once

// Included only by the files of this folder: everything else goes through the plain headers
// of meshlib.

#include "meshlib/TrelSurfaceMesh.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>

class QMatrix4x4;
class TrelModelData;

namespace TrelCgal {
using Kernel = CGAL::Epick;
using Point = Kernel::Point_3;
using Mesh = CGAL::Surface_mesh<Point>;

// The conversions on CGAL's own type, for the other operations of the fence.
TrelOutcome modelDataToMesh(const TrelModelData &mesh, Mesh &out, const QMatrix4x4 &matrix);
TrelOutcome modelDataToMeshFiltered(const TrelModelData &mesh, Mesh &out);
void meshToModelData(const Mesh &mesh, TrelModelData &out);
} // namespace TrelCgal

struct TrelSurfaceMesh::Data
{
    TrelCgal::Mesh mesh;
};
