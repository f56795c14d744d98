#pragma once

// One boolean of two kernel meshes A and B, computed in place in A: B's
// triangles join A, both are cut along their crossing curves, every triangle
// learns whether it lies inside the other operand (one ray cast per connected
// piece, spread by a flood fill that flips at crossing edges), and is kept,
// deleted or turned over by the operation.

#include "boolean/KernelMemory.h"
#include "boolean/KernelMesh.h"
#include "boolean/KernelRandom.h"

#include <cstdint>
#include <vector>

namespace trelbool {

class BoolProblem
{
public:
    enum TriCode : std::uint8_t { KEEP_TRI = 0, DELETE_TRI = 1, FLIP_TRI = 2 };
    using Classifier = TriCode (*)(std::uint8_t boolLabel);

    explicit BoolProblem(Mesh *mesh)
        : m_mesh(mesh)
    {}
    virtual ~BoolProblem();

    void doSetup(Mesh &other, OnDegeneracy mode = OnDegeneracy::Perturb);
    void doDeleteAndFlip(Classifier classify);

    // Whether triangle t lies inside the operand other than `operand`.
    bool isInside(std::uint32_t t, std::uint8_t operand);
    // How many rays were cast again because one met an edge or a corner.
    int recasts() const { return m_recasts; }

private:
    // The mesh's edges for the classification, in flat arrays: the edges of
    // lower vertex v are v's run of `higher`, edge k's triangles (ascending,
    // a triangle as often as it runs along the edge in one direction) k's run
    // of `tris`. A crossing edge joins triangles of different labels.
    struct EdgeGraph
    {
        template<class T>
        using Array = std::vector<T, BigAllocator<T>>;
        Array<std::uint32_t> firstEdge; // by vertex, one more at the end
        Array<std::uint32_t> higher;    // by edge
        Array<std::uint32_t> firstTri;  // by edge, one more at the end
        Array<std::uint32_t> tris;
        Array<std::uint8_t> crossing; // by edge

        // The edge between a and b, which must exist.
        std::uint32_t find(std::uint32_t a, std::uint32_t b) const;
    };
    void buildEdgeGraph();

    Mesh *m_mesh;
    EdgeGraph m_edges;
    KernelRandom m_random;
    int m_recasts = 0;
};

} // namespace trelbool
