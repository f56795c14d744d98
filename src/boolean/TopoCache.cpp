#include "boolean/TopoCache.h"

#include "boolean/KernelCancel.h"
#include "boolean/KernelError.h"

#include <ostream>
#include <vector>

namespace trelbool {

TopoCache::TopoCache(Mesh *m)
    : mesh(m)
{
    init();
}

TopoCache::~TopoCache() = default;

void TopoCache::init()
{
    const std::uint32_t nVerts = std::uint32_t(mesh->verts.size());
    std::vector<TopoVert *> vertsByIndex(nVerts);
    for (std::uint32_t i = 0; i < nVerts; ++i) {
        TopoVert *v = verts.alloc();
        v->ref = i;
        vertsByIndex[i] = v;
    }

    for (std::uint32_t i = 0; i < mesh->tris.size(); ++i) {
        const Mesh::Tri &mt = mesh->tris[i];
        const std::uint32_t idx[3] = {mt.a, mt.b, mt.c};
        if (idx[0] >= nVerts || idx[1] >= nVerts || idx[2] >= nVerts)
            TRELBOOL_FAIL("mesh triangle refers to a vertex out of range");
        if (idx[0] == idx[1] || idx[1] == idx[2] || idx[0] == idx[2]) {
            ++m_dropped;
            continue;
        }
        TopoTri *t = tris.alloc();
        t->ref = i;
        for (int k = 0; k < 3; ++k) {
            t->verts[k] = vertsByIndex[idx[k]];
            t->verts[k]->tris.push_back(t);
        }
    }

    // Edge {lo, hi} belongs to vertex lo and is made when the first of its
    // triangles (in triangle order) comes up in lo's list; walking the
    // vertices in order gives every edge in the order of its lower vertex,
    // then of its first triangle.
    std::vector<std::pair<std::uint32_t, TopoEdge *>> local;
    for (std::uint32_t i = 0; i < nVerts; ++i) {
        if (i % 4096 == 0)
            throwIfCancelled();
        TopoVert *v0 = vertsByIndex[i];
        local.clear();
        auto edgeTo = [&](std::uint32_t other) {
            for (const auto &entry : local)
                if (entry.first == other)
                    return entry.second;
            TopoEdge *e = newEdge(v0, vertsByIndex[other]);
            local.emplace_back(other, e);
            return e;
        };
        for (TopoTri *t : v0->tris) {
            std::uint32_t lo = t->verts[0]->ref, mid = t->verts[1]->ref, hi = t->verts[2]->ref;
            if (lo > mid)
                std::swap(lo, mid);
            if (mid > hi)
                std::swap(mid, hi);
            if (lo > mid)
                std::swap(lo, mid);
            TopoEdge *found[2] = {nullptr, nullptr};
            if (i == lo) {
                found[0] = edgeTo(mid);
                found[1] = edgeTo(hi);
            } else if (i == mid) {
                found[0] = edgeTo(hi);
            }
            for (TopoEdge *e : found) {
                if (!e)
                    continue;
                e->tris.push_back(t);
                for (int k = 0; k < 3; ++k) {
                    if (t->verts[k] != e->verts[0] && t->verts[k] != e->verts[1]) {
                        t->edges[k] = e;
                        break;
                    }
                }
            }
        }
    }
}

TopoEdge *TopoCache::newEdge(TopoVert *a, TopoVert *b)
{
    TopoEdge *e = edges.alloc();
    e->verts[0] = a;
    e->verts[1] = b;
    a->edges.push_back(e);
    b->edges.push_back(e);
    return e;
}

void TopoCache::deleteTri(TopoTri *t)
{
    for (int k = 0; k < 3; ++k) {
        t->verts[k]->tris.erase(t);
        t->edges[k]->tris.erase(t);
    }
    for (int k = 0; k < 3; ++k) {
        TopoEdge *e = t->edges[k];
        if (e->tris.empty()) {
            e->verts[0]->edges.erase(e);
            e->verts[1]->edges.erase(e);
            edges.free(e);
        }
    }
    for (int k = 0; k < 3; ++k) {
        TopoVert *v = t->verts[k];
        if (v->tris.empty())
            verts.free(v);
    }
    tris.free(t);
}

TopoVert *TopoCache::newVert()
{
    const std::uint32_t ref = std::uint32_t(mesh->verts.size());
    mesh->verts.push_back(CorkVertex{});
    TopoVert *v = verts.alloc();
    v->ref = ref;
    return v;
}

TopoTri *TopoCache::newTri()
{
    const std::uint32_t ref = std::uint32_t(mesh->tris.size());
    mesh->tris.push_back(Mesh::Tri{});
    TopoTri *t = tris.alloc();
    t->ref = ref;
    return t;
}

void TopoCache::commit()
{
    constexpr std::uint32_t removed = ~std::uint32_t(0);

    std::vector<std::uint32_t> vmap(mesh->verts.size(), removed);
    verts.for_each([&](TopoVert *v) { vmap[v->ref] = 0; });
    std::vector<char> liveTri(mesh->tris.size(), 0);
    tris.for_each([&](TopoTri *t) {
        liveTri[t->ref] = 1;
        Mesh::Tri &mt = mesh->tris[t->ref];
        mt.a = t->verts[0]->ref;
        mt.b = t->verts[1]->ref;
        mt.c = t->verts[2]->ref;
    });

    std::uint32_t write = 0;
    for (std::uint32_t read = 0; read < vmap.size(); ++read) {
        if (vmap[read] == removed)
            continue;
        mesh->verts[write] = mesh->verts[read];
        vmap[read] = write++;
    }
    mesh->verts.resize(write);
    verts.for_each([&](TopoVert *v) { v->ref = vmap[v->ref]; });

    std::vector<std::uint32_t> tmap(mesh->tris.size(), removed);
    write = 0;
    for (std::uint32_t read = 0; read < liveTri.size(); ++read) {
        if (!liveTri[read])
            continue;
        Mesh::Tri mt = mesh->tris[read];
        mt.a = vmap[mt.a];
        mt.b = vmap[mt.b];
        mt.c = vmap[mt.c];
        mesh->tris[write] = mt;
        tmap[read] = write++;
    }
    mesh->tris.resize(write);
    tris.for_each([&](TopoTri *t) { t->ref = tmap[t->ref]; });
}

std::ostream &operator<<(std::ostream &out, const TopoVert &v)
{
    out << "ref(" << v.ref << ") "
        << "e(" << v.edges.size() << "):";
    for (const TopoEdge *e : v.edges)
        out << static_cast<const void *>(e) << ";";
    out << " "
        << "t(" << v.tris.size() << "):";
    for (const TopoTri *t : v.tris)
        out << static_cast<const void *>(t) << ";";
    return out;
}

std::ostream &operator<<(std::ostream &out, const TopoEdge &e)
{
    out << "v(2):";
    for (const TopoVert *v : e.verts)
        out << static_cast<const void *>(v) << "(" << v->ref << ");";
    out << " "
        << "t(" << e.tris.size() << "):";
    for (const TopoTri *t : e.tris)
        out << static_cast<const void *>(t) << ";";
    return out;
}

std::ostream &operator<<(std::ostream &out, const TopoTri &t)
{
    out << "ref(" << t.ref << ") "
        << "v(3):";
    for (const TopoVert *v : t.verts)
        out << static_cast<const void *>(v) << "(" << v->ref << ");";
    out << " "
        << "e(3):";
    for (const TopoEdge *e : t.edges)
        out << static_cast<const void *>(e) << ";";
    return out;
}

} // namespace trelbool
