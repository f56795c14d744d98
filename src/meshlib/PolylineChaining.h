#pragma once

// Orders open polylines into one short travel path: which polyline comes next and at
// which end it is entered.

#include "meshlib/Polyline.h"

#include <utility>
#include <vector>

namespace Slic3r {

// The polylines in travel order, each reversed when it is entered at its last point,
// starting at the end point nearest to start_near when one is given. Every input polyline
// appears exactly once. Should the greedy matching reach an inconsistent state, the
// chains built so far come first, then the polylines it did not connect, in input order.
Polylines chain_polylines(Polylines &&polylines, const Point *start_near = nullptr);
Polylines chain_polylines(const Polylines &polylines, const Point *start_near = nullptr);

// The engine behind chain_polylines for two or more polylines: (polyline index,
// reversed) in travel order.
std::vector<std::pair<size_t, bool>>
chain_segments_greedy_constrained_reversals2_(const Polylines &polylines, const Point *start_near);

} // namespace Slic3r
