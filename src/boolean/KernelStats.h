#pragma once

#include <cstdint>

namespace trelbool {

// What the last kernel operation of this thread did, for benches and logs.
struct KernelStats
{
    int attempts = 0; // of the intersection search
    int predicateCalls = 0;
    int exactCount = 0;      // questions the floating filter left to the exact tier
    int degeneracyCount = 0; // in the last attempt
    int rayRecasts = 0;
    // The operands met in faces or edges that share a plane or a line (a
    // common floor, a touching side): the result came from the exact
    // corefinement after the first attempt, without perturbation.
    bool corefined = false;
    // Such operands were answered by shifting the second one a grid step and
    // taking the shift back (no corefinement).
    bool shifted = false;
    // Triangles set aside, away from the other operand, and put back whole.
    std::uint32_t farTriangles = 0;
    double findMs = 0, resolveMs = 0, classifyMs = 0;
};

KernelStats &lastKernelStats();

} // namespace trelbool
