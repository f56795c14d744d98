#include "meshlib/TrelMeshOperations.h"

#include "meshlib/cgal/TrelCgalTypes.h"
#include "scenegraph/TrelParallel.h"

#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/repair_self_intersections.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Polygon_mesh_processing/shape_predicates.h>
#include <CGAL/boost/graph/Euler_operations.h>
#include <CGAL/boost/graph/helpers.h>

#include <QDebug>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/optional.hpp>
#include <exception>
#include <future>
#include <iterator>
#include <limits>
#include <vector>

// Self-intersection tests and the corefinement booleans of the mesh tools.

namespace PMP = CGAL::Polygon_mesh_processing;

namespace {

using TrelCgal::Mesh;

bool isTriangleMesh(const Mesh &m)
{
    return !m.is_empty() && CGAL::is_triangle_mesh(m);
}

// does_self_intersect of many faces as slabs across their longest extent, tested side by
// side: a face goes into every slab that its box reaches, so two faces that cross share the
// slab of a point where their boxes overlap, and the faces cross exactly when one of the
// slabs does. Fewer faces than smallCount are tested in one piece.
template<typename FaceRange>
bool selfIntersectsBySlabs(const FaceRange &range, const Mesh &m, std::size_t count,
                           std::size_t smallCount)
{
    const int slabs = std::max(1, std::min(16, 2 * TrelParallel::threadCount()));
    if (slabs < 2 || count < smallCount)
        return PMP::does_self_intersect<CGAL::Sequential_tag>(range, m);

    const auto boxOf = [&m](Mesh::Face_index f) {
        const Mesh::Halfedge_index h = m.halfedge(f);
        return m.point(m.target(h)).bbox() + m.point(m.target(m.next(h))).bbox()
               + m.point(m.source(h)).bbox();
    };
    CGAL::Bbox_3 all;
    for (const Mesh::Face_index f : range)
        all += boxOf(f);
    int axis = 0;
    for (int d = 1; d < 3; ++d)
        if (all.max(d) - all.min(d) > all.max(axis) - all.min(axis))
            axis = d;
    std::vector<Mesh::Face_index> faces;
    std::vector<std::array<double, 2>> spans;
    faces.reserve(count);
    spans.reserve(count);
    for (const Mesh::Face_index f : range) {
        const CGAL::Bbox_3 box = boxOf(f);
        faces.push_back(f);
        spans.push_back({box.min(axis), box.max(axis)});
    }
    // Borders at quantiles of the faces' lower ends, so the slabs hold alike shares.
    std::vector<double> lows(spans.size());
    for (std::size_t k = 0; k < spans.size(); ++k)
        lows[k] = spans[k][0];
    std::vector<double> borders{-std::numeric_limits<double>::infinity()};
    for (int s = 1; s < slabs; ++s) {
        auto at = lows.begin() + std::ptrdiff_t(lows.size() * std::size_t(s) / std::size_t(slabs));
        std::nth_element(lows.begin(), at, lows.end());
        borders.push_back(*at);
    }
    borders.push_back(std::numeric_limits<double>::infinity());
    std::sort(borders.begin(), borders.end());

    std::atomic<bool> crossed{false};
    TrelParallel::forEach(slabs, [&](int s) {
        if (crossed)
            return;
        const double from = borders[std::size_t(s)], to = borders[std::size_t(s) + 1];
        std::vector<Mesh::Face_index> part;
        for (std::size_t k = 0; k < faces.size(); ++k)
            if (spans[k][0] <= to && spans[k][1] >= from)
                part.push_back(faces[k]);
        if (!part.empty() && PMP::does_self_intersect<CGAL::Sequential_tag>(part, m))
            crossed = true;
    });
    return crossed;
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
        constexpr std::size_t smallMesh = 50000;
        return selfIntersectsBySlabs(m.faces(), m, m.number_of_faces(), smallMesh);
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

TrelBox3 trelBoundsOf(const TrelSurfaceMesh &mesh)
{
    const Mesh &m = mesh.data().mesh;
    constexpr double far = std::numeric_limits<double>::max();
    TrelBox3 box{far, far, far, -far, -far, -far};
    for (const Mesh::Vertex_index v : m.vertices()) {
        const TrelCgal::Point &p = m.point(v);
        for (int d = 0; d < 3; ++d) {
            box[std::size_t(d)] = std::min(box[std::size_t(d)], p[d]);
            box[std::size_t(d) + 3] = std::max(box[std::size_t(d) + 3], p[d]);
        }
    }
    return box;
}

void trelRoundPointsToFloat(TrelSurfaceMesh &mesh)
{
    Mesh &m = mesh.data().mesh;
    for (const Mesh::Vertex_index v : m.vertices()) {
        const TrelCgal::Point &p = m.point(v);
        // Through floats the compiler must store: GCC 12 at -O2 and above otherwise left some
        // points unrounded here (double(float(x)) of the three coordinates written back).
        volatile float rounded[3] = {float(p.x()), float(p.y()), float(p.z())};
        m.point(v) = TrelCgal::Point(rounded[0], rounded[1], rounded[2]);
    }
}

bool trelCollapseZeroLengthEdges(TrelSurfaceMesh &mesh)
{
    Mesh &m = mesh.data().mesh;
    const auto zeroLength
        = [&m](Mesh::Edge_index e) { return m.point(m.vertex(e, 0)) == m.point(m.vertex(e, 1)); };
    // A collapse can leave another zero edge where three ends shared a point.
    for (int pass = 0; pass < 8; ++pass) {
        std::vector<Mesh::Edge_index> zero;
        for (const Mesh::Edge_index e : m.edges())
            if (zeroLength(e))
                zero.push_back(e);
        if (zero.empty())
            return true;
        bool collapsed = false;
        for (const Mesh::Edge_index e : zero) {
            if (m.is_removed(e) || !zeroLength(e)
                || !CGAL::Euler::does_satisfy_link_condition(e, m))
                continue;
            CGAL::Euler::collapse_edge(e, m);
            collapsed = true;
        }
        if (!collapsed)
            return false;
    }
    return false;
}

namespace {

std::vector<Mesh::Face_index> facesWithin(const Mesh &m, const TrelBox3 &box)
{
    const CGAL::Bbox_3 within(box[0], box[1], box[2], box[3], box[4], box[5]);
    std::vector<Mesh::Face_index> faces;
    for (const Mesh::Face_index f : m.faces()) {
        const Mesh::Halfedge_index h = m.halfedge(f);
        const CGAL::Bbox_3 own = m.point(m.target(h)).bbox() + m.point(m.target(m.next(h))).bbox()
                                 + m.point(m.source(h)).bbox();
        if (CGAL::do_overlap(own, within))
            faces.push_back(f);
    }
    return faces;
}

} // namespace

bool trelDoesSelfIntersectWithin(const TrelSurfaceMesh &mesh, const TrelBox3 &box)
{
    const Mesh &m = mesh.data().mesh;
    if (m.is_empty())
        return false;
    if (!CGAL::is_triangle_mesh(m))
        return true;
    try {
        const std::vector<Mesh::Face_index> faces = facesWithin(m, box);
        // Where a part meets the rest the faces crowd: a few thousand already pay for the
        // threads.
        constexpr std::size_t smallPart = 2000;
        return !faces.empty() && selfIntersectsBySlabs(faces, m, faces.size(), smallPart);
    } catch (...) {
        return true;
    }
}

bool trelRemoveSelfIntersectionsWithin(TrelSurfaceMesh &mesh, const TrelBox3 &box)
{
    Mesh &m = mesh.data().mesh;
    if (!isTriangleMesh(m))
        return false;
    try {
        const std::vector<Mesh::Face_index> faces = facesWithin(m, box);
        return PMP::experimental::remove_self_intersections(faces, m);
    } catch (const std::exception &e) {
        qWarning().noquote() << "trelRemoveSelfIntersectionsWithin:" << e.what();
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

namespace {

// What the corefinement needs of its operands to run at all: closed triangle meshes without
// degenerate faces. Whatever fails here fails trelBoundsVolume too (the self-intersection
// test reports a degenerate face as crossing itself).
bool corefinable(const Mesh &m)
{
    if (!isTriangleMesh(m) || !CGAL::is_closed(m))
        return false;
    for (const Mesh::Face_index f : m.faces())
        if (PMP::is_degenerate_triangle_face(f, m))
            return false;
    return true;
}

struct CorefineCancelled
{
};

// The library calls the visitor between small steps of its work and reads points all the
// time, also in its filtering of face pairs, which calls no hook; either leaves it by an
// exception of its own once the flag is up.
struct CancelVisitor : PMP::Corefinement::Default_visitor<Mesh>
{
    const std::atomic<bool> *cancel = nullptr;

    void check() const
    {
        if (cancel && cancel->load(std::memory_order_relaxed))
            throw CorefineCancelled{};
    }
    void progress_filtering_intersections(double) const { check(); }
    void triangulating_faces_step() const { check(); }
    void edge_face_intersections_step() const { check(); }
    void intersection_of_coplanar_faces_step() const { check(); }
    void start_building_output() const { check(); }
    void before_face_copy(Mesh::Face_index, const Mesh &, Mesh &) const { check(); }
};

struct CancellablePoints
{
    using key_type = Mesh::Vertex_index;
    using value_type = TrelCgal::Point;
    using reference = const TrelCgal::Point &;
    using category = boost::read_write_property_map_tag;

    Mesh::Property_map<Mesh::Vertex_index, TrelCgal::Point> points;
    const std::atomic<bool> *cancel = nullptr;

    friend reference get(const CancellablePoints &map, key_type v)
    {
        if (map.cancel->load(std::memory_order_relaxed))
            throw CorefineCancelled{};
        return map.points[v];
    }
    friend void put(const CancellablePoints &map, key_type v, const value_type &p)
    {
        map.points[v] = p;
    }
};

// CGAL's corefinement booleans of first and second into the outputs given, throwing
// CorefineCancelled once *cancel (when given) is up. Every corefinement of this library goes
// through this one call: each further instantiation of CGAL's corefinement (another visitor
// or point map) costs its unit about eight seconds of compile. Without a flag it polls one
// that never rises; the hooks do nothing else and the points are the meshes' own, so the
// result is the one the library's defaults give.
std::array<bool, 4> corefineCancellably(Mesh &first, Mesh &second,
                                        const std::array<boost::optional<Mesh *>, 4> &outputs,
                                        const std::atomic<bool> *cancel)
{
    static const std::atomic<bool> never{false};
    CancelVisitor visitor;
    visitor.cancel = cancel ? cancel : &never;
    return PMP::corefine_and_compute_boolean_operations(
        first, second, outputs,
        CGAL::parameters::throw_on_self_intersection(true).visitor(visitor).vertex_point_map(
            CancellablePoints{first.points(), visitor.cancel}),
        CGAL::parameters::vertex_point_map(CancellablePoints{second.points(), visitor.cancel}));
}

} // namespace

TrelOutcome trelCorefine(TrelBooleanOp op, const TrelSurfaceMesh &a, const TrelSurfaceMesh &b,
                         TrelSurfaceMesh &out, bool checkOperands, const std::atomic<bool> *cancel)
{
    Mesh &result = out.data().mesh;
    result.clear();
    const QString unsound = QStringLiteral("an operand is not a closed surface bounding a volume");
    if (checkOperands && (!corefinable(a.data().mesh) || !corefinable(b.data().mesh)))
        return TrelOutcome::failure(unsound);
    if (!isTriangleMesh(a.data().mesh) || !isTriangleMesh(b.data().mesh))
        return TrelOutcome::failure(QStringLiteral("an operand is empty"));

    // Corefinement cuts both operands; the callers' meshes stay as they were.
    Mesh first = a.data().mesh;
    Mesh second = b.data().mesh;
    // The self-intersection and volume tests cost about a third of the corefinement: they
    // run beside it on the callers' meshes (which they may give a temporary property map,
    // hence after the copies), and a failed one discards whatever the corefinement made.
    std::future<bool> soundOperands;
    if (checkOperands) {
        try {
            // A cancelled job waits for this test; it spares the second operand's.
            soundOperands = std::async(std::launch::async, [&a, &b, cancel] {
                return trelBoundsVolume(a) && !(cancel && cancel->load()) && trelBoundsVolume(b);
            });
        } catch (...) {
            // No thread to be had: test them first, as a single thread would.
            if (!trelBoundsVolume(a) || !trelBoundsVolume(b))
                return TrelOutcome::failure(unsound);
        }
    }
    const auto operandsSound = [&soundOperands] {
        if (!soundOperands.valid())
            return true;
        try {
            return soundOperands.get();
        } catch (...) {
            return false;
        }
    };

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
    TrelOutcome outcome = TrelOutcome::success();
    try {
        flags = corefineCancellably(first, second, outputs, cancel);
        if (!flags[slot])
            outcome = TrelOutcome::failure(
                QStringLiteral("the result would not be a manifold surface"));
        else if (checkOperands && output.is_empty())
            outcome = TrelOutcome::failure(QStringLiteral("the result is empty"));
    } catch (const CorefineCancelled &) {
        outcome = TrelOutcome::cancellation();
        outcome.message = QStringLiteral("cancelled");
    } catch (const std::exception &e) {
        outcome = TrelOutcome::failure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        outcome = TrelOutcome::failure(QStringLiteral("the corefinement failed"));
    }
    if (!operandsSound() && !outcome.cancelled())
        return TrelOutcome::failure(unsound);
    if (outcome.ok())
        result = std::move(output);
    return outcome;
}

namespace {

// Every point, then every triangle; false when a triangle cannot be added (not a manifold
// surface) or the surface is not closed or bounds no positive volume.
bool soupMesh(const TrelTriangleSoup &soup, Mesh &mesh)
{
    std::vector<Mesh::Vertex_index> index;
    index.reserve(soup.points.size());
    for (const std::array<double, 3> &p : soup.points)
        index.push_back(mesh.add_vertex(TrelCgal::Point(p[0], p[1], p[2])));
    for (const std::array<std::uint32_t, 3> &t : soup.triangles) {
        if (t[0] >= index.size() || t[1] >= index.size() || t[2] >= index.size())
            return false;
        if (mesh.add_face(index[t[0]], index[t[1]], index[t[2]]) == Mesh::null_face())
            return false;
    }
    return CGAL::is_closed(mesh) && PMP::volume(mesh) > 0;
}

void meshSoup(const Mesh &mesh, TrelTriangleSoup &soup)
{
    soup.points.clear();
    soup.triangles.clear();
    std::vector<std::uint32_t> index(mesh.num_vertices(), 0);
    std::uint32_t next = 0;
    for (const Mesh::Vertex_index v : mesh.vertices()) {
        const TrelCgal::Point &p = mesh.point(v);
        soup.points.push_back({p.x(), p.y(), p.z()});
        index[v.idx()] = next++;
    }
    for (const Mesh::Face_index f : mesh.faces()) {
        std::array<std::uint32_t, 3> t{0, 0, 0};
        std::size_t k = 0;
        for (const Mesh::Vertex_index v : CGAL::vertices_around_face(mesh.halfedge(f), mesh))
            if (k < 3)
                t[k++] = index[v.idx()];
        soup.triangles.push_back(t);
    }
}

} // namespace

bool trelCorefineSoups(const TrelTriangleSoup &a, const TrelTriangleSoup &b,
                       const std::array<bool, 4> &wanted, std::array<TrelTriangleSoup, 4> &results,
                       const std::atomic<bool> *cancel)
{
    Mesh first, second;
    if (!soupMesh(a, first) || !soupMesh(b, second))
        return false;
    std::array<Mesh, 4> meshes;
    std::array<boost::optional<Mesh *>, 4> outputs;
    for (std::size_t k = 0; k < 4; ++k)
        if (wanted[k])
            outputs[k] = &meshes[k];
    std::array<bool, 4> done{};
    try {
        done = corefineCancellably(first, second, outputs, cancel);
    } catch (const CorefineCancelled &) {
        return false;
    } catch (const std::exception &) {
        // The self-intersection exception, or a failed precondition of the library.
        return false;
    }
    for (std::size_t k = 0; k < 4; ++k) {
        if (!wanted[k])
            continue;
        if (!done[k])
            return false;
        meshSoup(meshes[k], results[k]);
    }
    return true;
}
