#pragma once

// The kernel's own mesh: vertex records and triangle records that refer to
// them by index. Triangle (a, b, c) faces (b - a) x (c - a).

#include "boolean/KernelMemory.h"
#include "boolean/Pools.h"
#include "boolean/Vec3.h"

#include <cstdint>
#include <vector>

namespace trelbool {

struct CorkVertex
{
    Vec3d position;
};

// Bit 0 of boolLabel: the operand (0 first, 1 second); bit 1: inside the other.
struct CorkTriangle
{
    std::uint32_t a = 0, b = 0, c = 0;
    std::uint8_t boolLabel = 0;
};

template<class V, class T>
struct RawMesh
{
    std::vector<V, BigAllocator<V>> vertices;
    std::vector<T, BigAllocator<T>> triangles;
};

using CorkRawMesh = RawMesh<CorkVertex, CorkTriangle>;

// What the booleans do at a degenerate configuration of their operands:
// perturb and search again, or throw DegenerateConfiguration at once.
enum class OnDegeneracy { Perturb, Stop };

class Mesh
{
public:
    // What a triangle carries through the operations besides its corners.
    struct TriData
    {
        std::uint8_t boolLabel = 0; // as CorkTriangle's
    };
    struct Tri
    {
        TriData data;
        std::uint32_t a = 0, b = 0, c = 0;
    };

    template<class Edata>
    struct EGraphEntry
    {
        std::uint32_t otherVertex = 0;
        ShortVec<std::uint32_t, 2> triIds;
        Edata data{};
    };

    // Per vertex the directed edges leaving it: {i, j} is entered under i and
    // under j, both with the same triangles.
    template<class Edata>
    struct EGraphCache
    {
        std::vector<ShortVec<EGraphEntry<Edata>, 8>, BigAllocator<ShortVec<EGraphEntry<Edata>, 8>>>
            skeleton;

        EGraphEntry<Edata> &operator()(std::uint32_t i, std::uint32_t j)
        {
            ShortVec<EGraphEntry<Edata>, 8> &list = skeleton[i];
            for (EGraphEntry<Edata> &e : list)
                if (e.otherVertex == j)
                    return e;
            EGraphEntry<Edata> fresh;
            fresh.otherVertex = j;
            list.push_back(fresh);
            return list.back();
        }
    };

    Mesh() = default;
    explicit Mesh(const CorkRawMesh &raw);
    Mesh(const Mesh &) = default;
    Mesh(Mesh &&) = default;
    Mesh &operator=(const Mesh &) = default;
    Mesh &operator=(Mesh &&) = default;
    virtual ~Mesh();

    CorkRawMesh raw() const;

    // Appends other's vertices and triangles, other's indices shifted by the
    // old vertex count; labels kept.
    void disjointUnion(const Mesh &other);

    // Every edge run along as often in one direction as in the other.
    bool isClosed() const;

    // Booleans in place: this mesh becomes the result, other keeps its
    // geometry (only its labels change). They throw KernelError on bad input
    // and std::runtime_error when the search runs out of attempts; the mesh
    // is then partly merged and must be discarded.
    void boolUnion(Mesh &other, OnDegeneracy mode = OnDegeneracy::Perturb);
    void boolDiff(Mesh &other, OnDegeneracy mode = OnDegeneracy::Perturb);
    void boolIsct(Mesh &other, OnDegeneracy mode = OnDegeneracy::Perturb);
    void boolXor(Mesh &other, OnDegeneracy mode = OnDegeneracy::Perturb);
    // Both cut along their crossing curves into this mesh; nothing removed.
    void resolveIntersections(Mesh &other);

    template<class Edata>
    EGraphCache<Edata> createEGraphCache() const
    {
        EGraphCache<Edata> cache;
        cache.skeleton.resize(verts.size());
        for (std::uint32_t i = 0; i < tris.size(); ++i) {
            const Tri &t = tris[i];
            cache(t.a, t.b).triIds.push_back(i);
            cache(t.b, t.a).triIds.push_back(i);
            cache(t.a, t.c).triIds.push_back(i);
            cache(t.c, t.a).triIds.push_back(i);
            cache(t.b, t.c).triIds.push_back(i);
            cache(t.c, t.b).triIds.push_back(i);
        }
        return cache;
    }

    std::vector<Tri, BigAllocator<Tri>> tris;
    std::vector<CorkVertex, BigAllocator<CorkVertex>> verts;

    // Where each vertex lies once a shift given to one operand is taken back
    // again (the limit of an ever smaller shift), and whether the operation
    // made it; empty but while a shifted boolean runs, then one per vertex.
    struct Limit
    {
        Vec3d position;
        bool made = false;
    };
    std::vector<Limit, BigAllocator<Limit>> limits;
};

} // namespace trelbool
