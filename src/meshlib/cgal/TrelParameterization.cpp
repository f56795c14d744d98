/*
 * Flattens a triangle mesh with a border into the plane and writes the result as an OFF file. The
 * longest border is laid on a circle by arc length, and the interior follows from a discrete
 * authalic map solved as a sparse linear system. Unsuitable meshes are turned away before the
 * solver runs, with CGAL's own error texts as messages.
 */
#include "meshlib/TrelParameterization.h"

#include "meshlib/cgal/TrelCgalTypes.h"

#include <CGAL/Eigen_solver_traits.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh_parameterization/Circular_border_parameterizer_3.h>
#include <CGAL/Surface_mesh_parameterization/Discrete_authalic_parameterizer_3.h>
#include <CGAL/Surface_mesh_parameterization/Error_code.h>
#include <CGAL/Surface_mesh_parameterization/IO/File_off.h>
#include <CGAL/Surface_mesh_parameterization/parameterize.h>

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCore>

#include <QFile>

#include <exception>
#include <fstream>

namespace SMP = CGAL::Surface_mesh_parameterization;

namespace {

using TrelCgal::Mesh;
using Point2 = TrelCgal::Kernel::Point_2;
using Solver = CGAL::Eigen_solver_traits<
    Eigen::BiCGSTAB<CGAL::Eigen_sparse_matrix<double>::EigenType, Eigen::IncompleteLUT<double>>>;
using Border = SMP::Circular_border_arc_length_parameterizer_3<Mesh>;
using Parameterizer = SMP::Discrete_authalic_parameterizer_3<Mesh, Border, Solver>;

TrelFlattenResult failure(SMP::Error_code code)
{
    return TrelOutcome::failure(QString::fromLatin1(SMP::get_error_message(code)));
}

} // namespace

TrelFlattenResult trelFlattenToOff(TrelSurfaceMesh &surface, const QString &offPath)
{
    Mesh &mesh = surface.data().mesh;
    if (mesh.is_empty() || mesh.number_of_faces() == 0)
        return failure(SMP::ERROR_EMPTY_MESH);
    if (!CGAL::is_triangle_mesh(mesh))
        return failure(SMP::ERROR_NON_TRIANGULAR_MESH);
    // Only this border goes to the circle; shorter ones remain as holes inside the flattened disc.
    const Mesh::Halfedge_index border = CGAL::Polygon_mesh_processing::longest_border(mesh).first;
    // The parameteriser's own checks vanish in a Release build: a closed mesh never reaches it.
    if (border == Mesh::null_halfedge())
        return failure(SMP::ERROR_NO_TOPOLOGICAL_DISC);

    // The map is stored in the mesh itself and stays there after the call. If one of this name and
    // type exists, CGAL hands it back and its values are overwritten.
    auto uv = mesh.add_property_map<Mesh::Vertex_index, Point2>("v:uv").first;
    try {
        const SMP::Error_code code = SMP::parameterize(mesh, Parameterizer(), border, uv);
        if (code != SMP::OK)
            return failure(code);
    } catch (const std::exception &) {
        // A standard exception thrown while solving is reported as an unsolvable system.
        return failure(SMP::ERROR_CANNOT_SOLVE_LINEAR_SYSTEM);
    }
    // The file is opened only after the solve succeeds, so a failed flattening leaves an existing
    // file at offPath untouched.
    std::ofstream out(QFile::encodeName(offPath).toStdString());
    if (out)
        SMP::IO::output_uvmap_to_off(mesh, border, uv, out);
    return TrelOutcome::success();
}
