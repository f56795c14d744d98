#pragma once

// Internal to the facet store.

namespace Slic3r::Internal {

// One step of a walk round a shared corner through linked facets: which corner is the
// pivot and which edge leads on, given the corner off the entry edge (vnot, plus 3 across a
// reversed link) and the walking direction, which flips across a reversed link.
struct FanStep
{
    int pivot;
    int next_edge;
};
inline FanStep fan_step(int vnot, bool &direction)
{
    FanStep step;
    if (vnot > 2) {
        if (!direction) {
            step.pivot = (vnot + 2) % 3;
            step.next_edge = step.pivot;
        } else {
            step.pivot = (vnot + 1) % 3;
            step.next_edge = vnot % 3;
        }
        direction = !direction;
    } else {
        if (!direction) {
            step.pivot = (vnot + 1) % 3;
            step.next_edge = vnot;
        } else {
            step.pivot = (vnot + 2) % 3;
            step.next_edge = step.pivot;
        }
    }
    return step;
}

} // namespace Slic3r::Internal
