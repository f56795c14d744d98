#pragma once

namespace trelbool {

// What the last kernel operation of this thread did, for benches and logs.
struct KernelStats
{
    int attempts = 0; // of the intersection search
    int predicateCalls = 0;
    int exactCount = 0;      // questions the floating filter left to the exact tier
    int degeneracyCount = 0; // in the last attempt
    int rayRecasts = 0;
    double findMs = 0, resolveMs = 0, classifyMs = 0;
};

KernelStats &lastKernelStats();

} // namespace trelbool
