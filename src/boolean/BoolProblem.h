#pragma once

// One boolean of two kernel meshes A and B, computed in place in A: B's
// triangles join A, both are cut along their crossing curves, every triangle
// learns whether it lies inside the other operand (one ray cast per connected
// piece, spread by a flood fill that flips at crossing edges), and is kept,
// deleted or turned over by the operation.

#include "boolean/KernelMesh.h"
#include "boolean/KernelRandom.h"

#include <cstdint>

namespace trelbool {

class BoolProblem
{
public:
    struct BoolEdata
    {
        bool isIntersectionEdge = false;
    };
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
    void populateECache();
    template<class Action>
    void for_ecache(Action action);

    Mesh *m_mesh;
    Mesh::EGraphCache<BoolEdata> m_ecache;
    KernelRandom m_random;
    int m_recasts = 0;
};

} // namespace trelbool
