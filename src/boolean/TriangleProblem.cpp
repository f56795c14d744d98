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

IsctEdgeType *firstSegmentTowards(TriangleProblem *p, const TopoTri *t)
{
    for (IsctEdgeType *s : p->isct_segments)
        if (s->other_tri == t)
            return s;
    return nullptr;
}

void closeSegment(IsctEdgeType *s, GenericVertType *end)
{
    s->ends[1] = end;
    end->edges.push_back(s);
}

} // namespace

IsctVertType *TriangleProblem::addInteriorEndpoint(IsctProblem *iprob, TopoEdge *e,
                                                   GluePointMarker *glue)
{
    Empty3d::TriEdgeIn in;
    for (int k = 0; k < 3; ++k)
        in.tri[k] = iprob->qpos(the_tri->verts[k]);
    in.edge[0] = iprob->qpos(e->verts[0]);
    in.edge[1] = iprob->qpos(e->verts[1]);

    IsctVertType *p = iprob->newIsctVert(glue);
    p->coord = Empty3d::coordsExact(in, iprob->context());
    p->on_boundary = false;
    isct_points.push_back(p);

    for (TopoTri *s : e->tris) {
        if (IsctEdgeType *open = firstSegmentTowards(this, s))
            closeSegment(open, p);
        else
            isct_segments.push_back(iprob->newIsctEdge(p, s));
    }
    return p;
}

void TriangleProblem::addBoundaryEndpoint(IsctProblem *iprob, TopoTri *t, TopoEdge *e,
                                          IsctVertType *p)
{
    IsctVertType *c = iprob->newIsctVert(p->glue);
    c->coord = p->coord;
    c->on_boundary = true;
    isct_points.push_back(c);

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

void TriangleProblem::addInteriorPoint(IsctProblem *iprob, TopoTri *a, TopoTri *b,
                                       GluePointMarker *glue)
{
    Empty3d::TriTriTriIn in;
    const TopoTri *ts[3] = {the_tri, a, b};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            in.tri[i][k] = iprob->qpos(ts[i]->verts[k]);

    IsctVertType *p = iprob->newIsctVert(glue);
    p->coord = Empty3d::coordsExact(in, iprob->context());
    p->on_boundary = false;
    isct_points.push_back(p);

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
        if (s->ends[1])
            continue;
        TopoVert *common = nullptr;
        for (int i = 0; i < 3 && !common; ++i)
            for (int j = 0; j < 3 && !common; ++j)
                if (the_tri->verts[i] == s->other_tri->verts[j])
                    common = the_tri->verts[i];
        if (!common) {
            std::cout << "the  edge is " << static_cast<const void *>(s->ends[0]) << ",  "
                      << static_cast<const void *>(s->ends[1]) << "\n";
            const IsctVertType *first = dynamic_cast<const IsctVertType *>(s->ends[0]);
            std::cout << "   " << (first && first->glue && first->glue->is_edge_tri ? 1 : 0)
                      << "\n";
            std::cout << "the   tri is " << static_cast<const void *>(the_tri) << ": " << *the_tri
                      << "\n";
            std::cout << "other tri is " << static_cast<const void *>(s->other_tri) << ": "
                      << *s->other_tri << "\n";
            std::cout << "coordinates for triangles\n"
                      << "the tri\n";
            for (const TopoVert *v : the_tri->verts)
                std::cout << iprob->qpos(v) << "\n";
            for (const TopoVert *v : s->other_tri->verts)
                std::cout << iprob->qpos(v) << "\n";
            std::cout << "degen count:" << iprob->context().degeneracy_count << "\n";
            std::cout << "exact count: " << iprob->context().exact_count << std::endl;
        }
        TRELBOOL_ENSURE(common);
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
    TRELBOOL_ENSURE(the_tri);
    return true;
}

} // namespace trelbool
