#include "meshlib/TrelMeshOperations.h"

#include "meshlib/cgal/TrelCgalTypes.h"

#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/repair_self_intersections.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/boost/graph/helpers.h>

#include <QDebug>

#include <array>
#include <boost/optional.hpp>
#include <exception>
#include <iterator>

// Self-intersection tests and the corefinement booleans of the mesh tools.

namespace PMP = CGAL::Polygon_mesh_processing;

namespace {

using TrelCgal::Mesh;

bool isTriangleMesh(const Mesh &m)
{
    return !m.is_empty() && CGAL::is_triangle_mesh(m);
}

TrelBooleanResult failed(TrelCgalStatus status, const QString &message)
{
    TrelBooleanResult result;
    result.status = status;
    result.message = message;
    return result;
}

} // namespace

bool trelDoesSelfIntersect(const TrelSurfaceMesh &mesh)
{
    const Mesh &m = mesh.data().mesh;
    if (m.is_empty())
        return false;
    if (!CGAL::is_triangle_mesh(m))
        return true;
    try {
        return PMP::does_self_intersect<CGAL::Sequential_tag>(m);
    } catch (...) {
        return true;
    }
}

std::vector<std::pair<TrelFaceIndex, TrelFaceIndex>>
trelSelfIntersections(const TrelSurfaceMesh &mesh)
{
    const Mesh &m = mesh.data().mesh;
    std::vector<std::pair<Mesh::Face_index, Mesh::Face_index>> pairs;
    std::vector<std::pair<TrelFaceIndex, TrelFaceIndex>> out;
    if (!isTriangleMesh(m))
        return out;
    try {
        PMP::self_intersections<CGAL::Sequential_tag>(m, std::back_inserter(pairs));
    } catch (...) {
        return out;
    }
    out.reserve(pairs.size());
    for (const auto &p : pairs)
        out.emplace_back(TrelFaceIndex(p.first.idx()), TrelFaceIndex(p.second.idx()));
    return out;
}

bool trelRemoveSelfIntersections(TrelSurfaceMesh &mesh)
{
    Mesh &m = mesh.data().mesh;
    if (!isTriangleMesh(m))
        return false;
    try {
        return PMP::experimental::remove_self_intersections(m);
    } catch (const std::exception &e) {
        qWarning().noquote() << "trelRemoveSelfIntersections:" << e.what();
    } catch (...) {
    }
    return false;
}

double trelVolume(const TrelSurfaceMesh &mesh)
{
    const Mesh &m = mesh.data().mesh;
    if (!isTriangleMesh(m) || !CGAL::is_closed(m))
        return 0;
    return PMP::volume(m);
}

bool trelBoundsVolume(const TrelSurfaceMesh &mesh)
{
    const Mesh &m = mesh.data().mesh;
    if (!isTriangleMesh(m) || !CGAL::is_closed(m) || trelDoesSelfIntersect(mesh))
        return false;
    try {
        return PMP::does_bound_a_volume(m);
    } catch (...) {
        return false;
    }
}

TrelBooleanResult trelCorefine(TrelBooleanOp op, const TrelSurfaceMesh &a, const TrelSurfaceMesh &b,
                               TrelSurfaceMesh &out, bool checkOperands)
{
    Mesh &result = out.data().mesh;
    result.clear();
    if (checkOperands && (!trelBoundsVolume(a) || !trelBoundsVolume(b)))
        return failed(TrelCgalStatus::InvalidInput,
                      QStringLiteral("an operand is not a closed surface bounding a volume"));
    if (!isTriangleMesh(a.data().mesh) || !isTriangleMesh(b.data().mesh))
        return failed(TrelCgalStatus::InvalidInput, QStringLiteral("an operand is empty"));

    // Corefinement cuts both operands; the callers' meshes stay as they were.
    Mesh first = a.data().mesh;
    Mesh second = b.data().mesh;
    std::array<boost::optional<Mesh *>, 4> outputs{boost::none, boost::none, boost::none,
                                                   boost::none};
    std::size_t slot = PMP::Corefinement::UNION;
    switch (op) {
    case TrelBooleanOp::Union:
        slot = PMP::Corefinement::UNION;
        break;
    case TrelBooleanOp::Intersection:
        slot = PMP::Corefinement::INTERSECTION;
        break;
    case TrelBooleanOp::Difference:
        slot = PMP::Corefinement::TM1_MINUS_TM2;
        break;
    }
    Mesh output;
    outputs[slot] = &output;
    std::array<bool, 4> flags{false, false, false, false};
    try {
        flags = PMP::corefine_and_compute_boolean_operations(
            first, second, outputs, CGAL::parameters::throw_on_self_intersection(true));
    } catch (const std::exception &e) {
        return failed(TrelCgalStatus::Failed, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return failed(TrelCgalStatus::Failed, QStringLiteral("the corefinement failed"));
    }
    if (!flags[slot])
        return failed(TrelCgalStatus::Failed,
                      QStringLiteral("the result would not be a manifold surface"));
    if (checkOperands && output.is_empty())
        return failed(TrelCgalStatus::Failed, QStringLiteral("the result is empty"));
    result = std::move(output);
    TrelBooleanResult ok;
    ok.status = TrelCgalStatus::Ok;
    return ok;
}
