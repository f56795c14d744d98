#pragma once

// Finds where the triangles of one kernel mesh cut each other, on copies of
// the positions snapped to a power-of-two grid; a degenerate configuration
// throws the attempt away, moves every copy by a few grid steps and searches
// again, up to 300 times.
//
// The grid scale, the predicate counters and the random sequence belong to
// the problem, so problems never share them.

#include "boolean/BBox3.h"
#include "boolean/Empty3d.h"
#include "boolean/IsctRecords.h"
#include "boolean/KernelRandom.h"
#include "boolean/TopoCache.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace trelbool {

template<class T>
class AABVH;

// Thrown by a search asked to stop at its first degenerate configuration
// instead of perturbing: the caller has an exact way for such operands.
struct DegenerateConfiguration
{
    int degeneracies = 0;
};

// While a scope lives, the searches of its thread look for crossings only
// among the edges and triangles whose boxes meet region (model units): where
// the caller knows that nothing else can cross anything of the other operand.
class SearchRegionScope
{
public:
    explicit SearchRegionScope(const BBox3d &region);
    ~SearchRegionScope();
    SearchRegionScope(const SearchRegionScope &) = delete;
    SearchRegionScope &operator=(const SearchRegionScope &) = delete;

private:
    const BBox3d *m_outer;
    BBox3d m_region;
};

class IsctProblem : public TopoCache
{
public:
    static constexpr int maxAttempts = 300;

    // random: the operation's sequence; null gives the problem one of its own.
    explicit IsctProblem(Mesh *mesh, KernelRandom *random = nullptr);
    ~IsctProblem() override;

    // Throws std::runtime_error("Ran out of tries to perturb the mesh") after
    // 300 failed attempts, KernelError on inconsistent records.
    void findIntersections();
    // With true, a degenerate first attempt throws DegenerateConfiguration
    // (the problem is then only fit for destruction).
    void setStopAtDegeneracy(bool stop) { m_stopAtDegeneracy = stop; }
    void resolveAllIntersections();
    bool hasIntersections();
    // The same question where only some pairs can have changed since a search
    // found none: kindOfVertex gives each vertex 0 or 1 for one operand's
    // corner left as it was (moved with its whole operand at most), or
    // changedKind for one made or moved on its own. Of two edges and
    // triangles of one operand made of such corners only, none can cross the
    // other now, so those pairs are not tried.
    static constexpr std::uint8_t changedKind = 2;
    bool hasIntersectionsAcross(const std::vector<std::uint8_t> &kindOfVertex);

    int attempts() const { return m_attempts; }
    Empty3d::Context &context() { return m_ctx; }
    const Vec3d &qpos(std::uint32_t v) const { return quantized_coords[v]; }
    using Coords = std::vector<Vec3d, BigAllocator<Vec3d>>;
    // By vertex; the new vertices of resolving have none.
    const Coords &quantizedCoords() const { return quantized_coords; }
    // The grid rounding: truncation toward zero to whole grid steps.
    double quantize(double c) const;

    // Where the crossing point of glue lies with the corners at their
    // limits (the mesh's limits, which must be there), on the grid.
    Vec3d limitOf(const GluePointMarker &glue) const;

    TriangleProblem *getTprob(std::uint32_t t);
    // Null while t is not cut.
    TriangleProblem *problemOf(std::uint32_t t) const { return m_tprob[t]; }
    GluePointMarker *newGluePt();
    OrigVertType *newOrigVert(std::uint32_t v);
    OrigEdgeType *newOrigEdge(std::uint32_t e, OrigVertType *a, OrigVertType *b);
    IsctEdgeType *newIsctEdge(IsctVertType *p, std::uint32_t t);
    IsctVertType *newIsctVert(GluePointMarker *glue);
    SplitEdgeType *newSplitEdge(GenericVertType *a, GenericVertType *b, bool onBoundary);
    GenericTriType *newGenericTri();
    void releaseEdge(GenericEdgeType *edge);

    bool checkIsct(std::uint32_t e, std::uint32_t t);
    bool checkIsct(std::uint32_t t0, std::uint32_t t1, std::uint32_t t2);

    IterPool<GluePointMarker> glue_points;
    IterPool<TriangleProblem> tri_problems;
    IterPool<IsctVertType> isct_verts;
    IterPool<OrigVertType> orig_verts;
    IterPool<IsctEdgeType> isct_edges;
    IterPool<OrigEdgeType> orig_edges;
    IterPool<SplitEdgeType> split_edges;
    IterPool<GenericTriType> piece_tris;

protected:
    // Moves every quantised coordinate by a small non-zero number of grid
    // steps around its unperturbed position; a test may replace it.
    virtual void perturbPositions();

private:
    bool tryToFindIntersections();
    void reset();
    // Hands action(e, t, crosses) the edge-triangle pairs whose boxes meet and
    // that are not plainly apart, triangle by triangle in the walk's order,
    // with the predicate's answer (counted in the context as it is handed on).
    template<class Action>
    void bvh_edge_tri(Action action);
    // The walk's triangles against the tree's edges, for the pairs accept
    // lets through; false when an action said stop.
    template<class Accept, class Action>
    bool walkPairs(const AABVH<std::uint32_t> &tree,
                   const std::vector<std::uint32_t, BigAllocator<std::uint32_t>> &walk,
                   Accept accept, Action action);
    // checkIsct without the box test, for pairs the tree's box query gave.
    bool crossesBoxed(std::uint32_t e, std::uint32_t t);
    // Whether e and t share a vertex or exact integer signs separate them;
    // reads the positions only, so it may run on any thread.
    bool plainlyApart(std::uint32_t e, std::uint32_t t) const;
    // crossesBoxed for a pair that is not plainly apart: the predicate, which
    // counts its calls and degeneracies.
    bool crossesExactly(std::uint32_t e, std::uint32_t t);
    Empty3d::TriEdgeIn edgeTriInput(std::uint32_t e, std::uint32_t t) const;
    void findTriplePoints();
    void subdivideAll();

    Coords quantized_coords;
    BBox3d m_region; // on the grid, while m_inRegion
    bool m_inRegion = false;
    Coords m_unperturbed; // made by the first perturbation
    std::vector<TriangleProblem *, BigAllocator<TriangleProblem *>> m_tprob; // by triangle
    Empty3d::Context m_ctx;
    std::unique_ptr<KernelRandom> m_ownRandom;
    KernelRandom *m_random;
    int m_attempts = 0;
    bool m_stopAtDegeneracy = false;
};

} // namespace trelbool
