#include "boolean/CorkTriMesh.h"

#include "boolean/ExactCorefine.h"
#include "boolean/FarPart.h"
#include "boolean/IsctProblem.h"
#include "boolean/KernelCancel.h"
#include "boolean/KernelError.h"
#include "boolean/KernelMesh.h"
#include "boolean/KernelStats.h"
#include "boolean/ShiftedBoolean.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace trelbool {

namespace {

// corkTriMesh2CorkMesh; report: whether what is refused or dropped goes to
// the kernel log (not again when the same record is read a second time).
bool toKernelMesh(CorkTriMesh in, Mesh *mesh, bool report)
{
    if (in.vertexCount == 0 || in.triangleCount == 0) {
        if (report)
            TRELBOOL_ERROR("empty mesh input to Cork routine.");
        CorkRawMesh raw;
        raw.vertices.resize(in.vertexCount);
        *mesh = Mesh(raw);
        return true;
    }
    // The kernel's lists are filled from the record directly, without a copy
    // between.
    std::uint32_t largest = 0;
    for (std::size_t i = 0; i < 3 * std::size_t(in.triangleCount); ++i)
        largest = std::max(largest, in.triangles[i]);
    if (largest >= in.vertexCount) {
        if (report)
            TRELBOOL_ERROR("mesh input to Cork routine has an out of range reference to a vertex.");
        *mesh = Mesh();
        return true;
    }
    Mesh result;
    result.verts.resize(in.vertexCount);
    for (std::uint32_t i = 0; i < in.vertexCount; ++i) {
        Vec3d &p = result.verts[i].position;
        p = Vec3d(in.vertices[3 * i], in.vertices[3 * i + 1], in.vertices[3 * i + 2]);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            if (report)
                TRELBOOL_ERROR(
                    "mesh input to Cork routine has a coordinate that is not a finite number.");
            *mesh = Mesh();
            return false;
        }
    }
    // A triangle with a repeated corner has no edge between two corners.
    result.tris.resize(in.triangleCount);
    std::size_t kept = 0;
    for (std::uint32_t i = 0; i < in.triangleCount; ++i) {
        Mesh::Tri &t = result.tris[kept];
        t.a = in.triangles[3 * i];
        t.b = in.triangles[3 * i + 1];
        t.c = in.triangles[3 * i + 2];
        if (t.a != t.b && t.b != t.c && t.a != t.c)
            ++kept;
    }
    if (kept != in.triangleCount) {
        if (report)
            TRELBOOL_ERROR("mesh input to Cork routine has "
                           + std::to_string(in.triangleCount - kept)
                           + " triangles with a repeated vertex; they were dropped.");
        result.tris.resize(kept);
    }
    *mesh = std::move(result);
    return true;
}

std::mutex &kernelMutex()
{
    static std::mutex m;
    return m;
}

enum class Op { Union, Difference, Intersection, Xor, Resolve };

// Both operands without triangles need no search; the search needs an edge.
bool bothEmpty(const Mesh &a, const Mesh &b)
{
    return a.tris.empty() && b.tris.empty();
}

void runPerturbing(Op op, Mesh &a, Mesh &b, OnDegeneracy mode)
{
    switch (op) {
    case Op::Union:
        a.boolUnion(b, mode);
        break;
    case Op::Difference:
        a.boolDiff(b, mode);
        break;
    case Op::Intersection:
        a.boolIsct(b, mode);
        break;
    case Op::Xor:
        a.boolXor(b, mode);
        break;
    case Op::Resolve:
        a.resolveIntersections(b);
        break;
    }
}

bool shareABoxPlane(const Mesh &a, const Mesh &b)
{
    BBox3d boxes[2];
    for (const CorkVertex &v : a.verts)
        boxes[0].grow(v.position);
    for (const CorkVertex &v : b.verts)
        boxes[1].grow(v.position);
    return shareABoxPlane(boxes[0], boxes[1]);
}

CorefineOp corefineOp(Op op)
{
    switch (op) {
    case Op::Union:
        return CorefineOp::Union;
    case Op::Difference:
        return CorefineOp::Difference;
    case Op::Intersection:
        return CorefineOp::Intersection;
    default:
        return CorefineOp::SymmetricDifference;
    }
}

// Gives the operation's pooled lists back when it ends, however it ends.
struct PoolsReleased
{
    ~PoolsReleased() { releaseIdlePools(); }
};

TrelOutcome notFinite()
{
    return TrelOutcome::failure(
        QStringLiteral("mesh input to Cork routine has a coordinate that is not a finite number."));
}

// The boolean of the operands' near parts into *out, the rest set aside (see FarPart.h), by
// the ways that need no whole operand: the search, and the shift where the boxes share a plane
// or the search meets a degeneracy. False, *out untouched, where the near parts are not worth
// it or give no sound result: the whole operands then take every way there is.
bool nearPartsBoolean(Op op, CorkTriMesh in0, CorkTriMesh in1, CorkTriMesh *out)
{
    const bool keepFar[2] = {op == Op::Union || op == Op::Difference, op == Op::Union};
    FarSplit split;
    if (!splitFar(in0, in1, keepFar, &split))
        return false;
    throwIfCancelled();
    Mesh result;
    bool found = false;
    {
        const FarScope scope(&split.far);
        try {
            if (!split.sharePlane) {
                Mesh a = split.near[0], b = split.near[1];
                try {
                    runPerturbing(op, a, b, OnDegeneracy::Stop);
                    result = std::move(a);
                    found = true;
                } catch (const DegenerateConfiguration &) {
                }
            }
            if (!found && !split.near[0].tris.empty() && !split.near[1].tris.empty()) {
                found = booleanByShift(corefineOp(op), split.near[0], split.near[1], &result);
                lastKernelStats().shifted = found;
            }
        } catch (const DegenerateConfiguration &) {
            found = false;
        } catch (const std::runtime_error &) {
            found = false;
        }
    }
    throwIfCancelled();
    if (found && joinFar(split, keepFar, result, out)) {
        lastKernelStats().attempts = 1;
        lastKernelStats().farTriangles = split.farCount[0] + split.farCount[1];
        return true;
    }
    lastKernelStats() = KernelStats();
    return false;
}

TrelOutcome run(Op op, CorkTriMesh in0, CorkTriMesh in1, CorkTriMesh *out)
{
    std::lock_guard<std::mutex> lock(kernelMutex());
    const PoolsReleased released;
    lastKernelStats() = KernelStats();
    try {
        // A cancel raised while this thread waited for the kernel, or while it
        // converts large operands, ends the operation before its costly steps.
        throwIfCancelled();
        if (op != Op::Xor && op != Op::Resolve && nearPartsBoolean(op, in0, in1, out))
            return TrelOutcome::success();
        Mesh a, b;
        if (!corkTriMesh2CorkMesh(in0, &a))
            return notFinite();
        throwIfCancelled();
        if (!corkTriMesh2CorkMesh(in1, &b))
            return notFinite();
        throwIfCancelled();
        if (bothEmpty(a, b)) {
            // Unused vertices survive every operation.
            a.disjointUnion(b);
        } else if (op == Op::Resolve) {
            runPerturbing(op, a, b, OnDegeneracy::Perturb);
        } else {
            // Models on a tray share their floor, and touching sides are
            // common: such operands are degenerate for the search. Shifting
            // the second by a grid step and taking the shift back answers
            // most of them; the exact corefinement the rest. Where neither
            // can (an operand that is open or cuts itself), perturbing still
            // gives a result.
            // The operands are read again from the records for the other ways
            // rather than copied beforehand: a copy of both would stay resident
            // through the whole search.
            const auto degenerateWays = [&](bool untouched) {
                throwIfCancelled();
                Mesh a0, b0;
                if (untouched) {
                    a0 = std::move(a);
                    b0 = std::move(b);
                } else {
                    toKernelMesh(in0, &a0, false);
                    toKernelMesh(in1, &b0, false);
                }
                Mesh exact;
                if (booleanByShift(corefineOp(op), a0, b0, &exact)) {
                    a = std::move(exact);
                    lastKernelStats().shifted = true;
                    lastKernelStats().attempts = 1;
                } else if (corefineExactly(corefineOp(op), a0, b0, &exact)) {
                    a = std::move(exact);
                    lastKernelStats().corefined = true;
                    lastKernelStats().attempts = 1;
                } else {
                    throwIfCancelled();
                    // Closed operands that neither way could answer meet in an edge
                    // or a point only, or a face both ways: what perturbing gives
                    // then touches or crosses itself, and is refused rather than
                    // handed on as a solid.
                    const bool closed = a0.isClosed() && b0.isClosed();
                    a = std::move(a0);
                    b = std::move(b0);
                    runPerturbing(op, a, b, OnDegeneracy::Perturb);
                    if (closed && !isSoundSolid(a)) {
                        const char *why = "the operands touch in an edge or a point only: the "
                                          "result would not be a solid";
                        TRELBOOL_ERROR(why);
                        throw std::runtime_error(why);
                    }
                }
            };
            // Operands whose boxes meet in a plane of both (a common floor)
            // almost always meet there: the search that would stop at it is
            // not run first.
            if (op != Op::Xor && shareABoxPlane(a, b)) {
                degenerateWays(true);
            } else {
                try {
                    runPerturbing(op, a, b, OnDegeneracy::Stop);
                } catch (const DegenerateConfiguration &) {
                    degenerateWays(false);
                }
            }
        }
        throwIfCancelled();
        corkMesh2CorkTriMesh(&a, out);
        return TrelOutcome::success();
    } catch (const Cancelled &) {
        return TrelOutcome::cancellation();
    } catch (const std::runtime_error &e) {
        // A KernelError's line is in the log already; so is running out of attempts,
        // reported by the search.
        return TrelOutcome::failure(QString::fromStdString(e.what()));
    } catch (const std::bad_alloc &) {
        TRELBOOL_ERROR("out of memory in a kernel operation");
        return TrelOutcome::failure(QStringLiteral("out of memory in a kernel operation"));
    }
}

} // namespace

bool corkTriMesh2CorkMesh(CorkTriMesh in, Mesh *mesh)
{
    return toKernelMesh(in, mesh, true);
}

void corkMesh2CorkTriMesh(const Mesh *mesh, CorkTriMesh *out)
{
    out->triangleCount = std::uint32_t(mesh->tris.size());
    out->vertexCount = std::uint32_t(mesh->verts.size());
    out->triangles = new std::uint32_t[std::size_t(out->triangleCount) * 3];
    out->vertices = new double[std::size_t(out->vertexCount) * 3];
    for (std::size_t i = 0; i < mesh->tris.size(); ++i) {
        out->triangles[3 * i] = mesh->tris[i].a;
        out->triangles[3 * i + 1] = mesh->tris[i].b;
        out->triangles[3 * i + 2] = mesh->tris[i].c;
    }
    for (std::size_t i = 0; i < mesh->verts.size(); ++i)
        for (unsigned k = 0; k < 3; ++k)
            out->vertices[3 * i + k] = mesh->verts[i].position[k];
}

TrelOutcome computeUnion(CorkTriMesh in0, CorkTriMesh in1, CorkTriMesh *out)
{
    return run(Op::Union, in0, in1, out);
}

TrelOutcome computeDifference(CorkTriMesh in0, CorkTriMesh in1, CorkTriMesh *out)
{
    return run(Op::Difference, in0, in1, out);
}

TrelOutcome computeIntersection(CorkTriMesh in0, CorkTriMesh in1, CorkTriMesh *out)
{
    return run(Op::Intersection, in0, in1, out);
}

TrelOutcome computeSymmetricDifference(CorkTriMesh in0, CorkTriMesh in1, CorkTriMesh *out)
{
    return run(Op::Xor, in0, in1, out);
}

TrelOutcome resolveIntersections(CorkTriMesh in0, CorkTriMesh in1, CorkTriMesh *out)
{
    return run(Op::Resolve, in0, in1, out);
}

bool isSolid(CorkTriMesh in)
{
    std::lock_guard<std::mutex> lock(kernelMutex());
    const PoolsReleased released;
    try {
        Mesh mesh;
        if (!corkTriMesh2CorkMesh(in, &mesh) || mesh.tris.empty())
            return false;
        bool selfIntersecting = false;
        {
            IsctProblem iprob(&mesh);
            selfIntersecting = iprob.hasIntersections();
        }
        if (selfIntersecting)
            TRELBOOL_ERROR("isSolid() was given a self-intersecting mesh");
        if (!mesh.isClosed()) {
            TRELBOOL_ERROR("isSolid() was given a non-closed mesh");
            return false;
        }
        return !selfIntersecting;
    } catch (const Cancelled &) {
        return false;
    } catch (const KernelError &) {
        return false;
    }
}

CancelScope::CancelScope(const std::atomic<bool> *flag)
    : m_outer(cancelFlagOfThisThread())
{
    cancelFlagOfThisThread() = flag;
}

CancelScope::~CancelScope()
{
    cancelFlagOfThisThread() = m_outer;
}

void freeCorkTriMesh(CorkTriMesh *mesh)
{
    delete[] mesh->triangles;
    delete[] mesh->vertices;
    mesh->triangleCount = 0;
    mesh->vertexCount = 0;
}

} // namespace trelbool
