/*
 * Records how other triangles cut one triangle, as points and the segments that join them. A
 * segment is opened towards another triangle by the first endpoint found and closed by the second.
 * Once the endpoints are in, addInteriorPoint() marks where two segments cross, and consolidate()
 * closes what is still open at a corner shared with the other triangle. Points and segments are
 * made through the IsctProblem, and the lists here hold pointers to them.
 */
#include "boolean/IsctProblem.h"
#include "boolean/KernelError.h"

#include <iostream>

namespace trelbool {

GenericVertType::~GenericVertType() = default;
GenericEdgeType::~GenericEdgeType() = default;

namespace {

std::ostream &operator<<(std::ostream &out, const Vec3d &p)
{
    return out << "[" << p.x << "," << p.y << "," << p.z << "]";
}

// Null tells the caller that no segment towards t exists yet and one has to be opened.
IsctEdgeType *firstSegmentTowards(TriangleProblem *p, std::uint32_t t)
{
    for (IsctEdgeType *s : p->isct_segments)
        if (s->other_tri == t)
            return s;
    return nullptr;
}

// Links both ways: the segment gets its second end, and the end lists the segment.
void closeSegment(IsctEdgeType *s, GenericVertType *end)
{
    s->ends[1] = end;
    end->edges.push_back(s);
}

} // namespace

// Adds the point where edge e passes through this triangle, computed from the triangle's corners
// and the edge's two ends.
IsctVertType *TriangleProblem::addInteriorEndpoint(IsctProblem *iprob, std::uint32_t e,
                                                   GluePointMarker *glue)
{
    Empty3d::TriEdgeIn in;
    for (unsigned k = 0; k < 3; ++k)
        in.tri[k] = iprob->qpos(iprob->triVert(the_tri, k));
    in.edge[0] = iprob->qpos(iprob->edgeVert(e, 0));
    in.edge[1] = iprob->qpos(iprob->edgeVert(e, 1));

    IsctVertType *p = iprob->newIsctVert(glue);
    p->coord = Empty3d::coordsExact(in, iprob->context());
    p->on_boundary = false;
    isct_points.push_back(p);

    // Each triangle on e meets this one in a segment that ends at p. If e carries triangles 8 and
    // 9 and a segment towards 8 exists, that one is closed and a new one is opened towards 9.
    for (const std::uint32_t s : iprob->edgeTris(e)) {
        if (IsctEdgeType *open = firstSegmentTowards(this, s))
            closeSegment(open, p);
        else
            isct_segments.push_back(iprob->newIsctEdge(p, s));
    }
    return p;
}

void TriangleProblem::addBoundaryEndpoint(IsctProblem *iprob, std::uint32_t t, std::uint32_t e,
                                          IsctVertType *p)
{
    // This triangle gets a vertex of its own; the shared glue marker ties it to p, and the
    // coordinates are copied, not computed again.
    IsctVertType *c = iprob->newIsctVert(p->glue);
    c->coord = p->coord;
    c->on_boundary = true;
    isct_points.push_back(c);

    // The point also subdivides the side that lies on mesh edge e, so it becomes an interior point
    // of that side.
    for (OrigEdgeType *side : orig_sides) {
        if (side->mesh_edge == e) {
            side->interior.push_back(c);
            c->edges.push_back(side);
            break;
        }
    }
    if (IsctEdgeType *open = firstSegmentTowards(this, t))
        closeSegment(open, c);
    else
        isct_segments.push_back(iprob->newIsctEdge(c, t));
}

void TriangleProblem::addInteriorPoint(IsctProblem *iprob, std::uint32_t a, std::uint32_t b,
                                       GluePointMarker *glue)
{
    Empty3d::TriTriTriIn in;
    const std::uint32_t ts[3] = {the_tri, a, b};
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned k = 0; k < 3; ++k)
            in.tri[i][k] = iprob->qpos(iprob->triVert(ts[i], k));

    IsctVertType *p = iprob->newIsctVert(glue);
    p->coord = Empty3d::coordsExact(in, iprob->context());
    p->on_boundary = false;
    isct_points.push_back(p);

    // The point lies on the segments towards both a and b. Those must already be in the list, as
    // none is opened here.
    for (IsctEdgeType *s : isct_segments) {
        if (s->other_tri == a || s->other_tri == b) {
            s->interior.push_back(p);
            p->edges.push_back(s);
        }
    }
}

void TriangleProblem::consolidate(IsctProblem *iprob)
{
    for (IsctEdgeType *s : isct_segments) {
        // Two endpoints were found, so nothing is left to close.
        if (s->ends[1])
            continue;
        std::uint32_t common = noTopo;
        // Takes the first corner the two triangles share: with corners 4, 7, 9 here and 9, 2, 3
        // there, the search stops at 9.
        for (unsigned i = 0; i < 3 && common == noTopo; ++i)
            for (unsigned j = 0; j < 3 && common == noTopo; ++j)
                if (iprob->triVert(the_tri, i) == iprob->triVert(s->other_tri, j))
                    common = iprob->triVert(the_tri, i);
        // Prints the state for diagnosis before the check below fails.
        if (common == noTopo) {
            std::cout << "the  edge is " << static_cast<const void *>(s->ends[0]) << ",  "
                      << static_cast<const void *>(s->ends[1]) << "\n";
            // An end may be an original corner, which has no glue; the cast then gives null and 0
            // is printed.
            const IsctVertType *first = dynamic_cast<const IsctVertType *>(s->ends[0]);
            std::cout << "   " << (first && first->glue && first->glue->is_edge_tri ? 1 : 0)
                      << "\n";
            std::cout << "the   tri is ";
            iprob->dumpTri(std::cout, the_tri);
            std::cout << "\nother tri is ";
            iprob->dumpTri(std::cout, s->other_tri);
            std::cout << "\ncoordinates for triangles\n"
                      << "the tri\n";
            for (unsigned k = 0; k < 3; ++k)
                std::cout << iprob->qpos(iprob->triVert(the_tri, k)) << "\n";
            for (unsigned k = 0; k < 3; ++k)
                std::cout << iprob->qpos(iprob->triVert(s->other_tri, k)) << "\n";
            std::cout << "degen count:" << iprob->context().degeneracy_count << "\n";
            std::cout << "exact count: " << iprob->context().exact_count << std::endl;
        }
        TRELBOOL_ENSURE(common != noTopo);
        for (OrigVertType *corner : orig_corners) {
            if (corner->mesh_vert == common) {
                closeSegment(s, corner);
                break;
            }
        }
    }
    TRELBOOL_ENSURE(isValid());
}

bool TriangleProblem::isValid() const
{
    TRELBOOL_ENSURE(the_tri != noTopo);
    return true;
}

} // namespace trelbool
