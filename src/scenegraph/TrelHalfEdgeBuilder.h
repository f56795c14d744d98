#pragma once

#include "scenegraph/HalfEdge.h"
#include "scenegraph/TrelParallel.h"

#include <QList>
#include <QMultiMap>

#include <vector>

// The half-edges of a triangle list on every core: the same records, mirrors and
// overlap list as a walk of TrelTopologyFunctor over the list, in a fraction of its time
// and memory. The walk pairs the first half-edge of each directed edge with the first of
// the opposite one, and files every later repeat under the first; both are orders of the
// half-edge numbers, not of the walk, so each half-edge is settled on its own from the
// outgoing edges of its two vertices.
namespace TrelHalfEdgeBuilder {

// The cancel flag ends the build by throwing PrimitiveIndexFunctor::Canceled.
using Options = TrelParallel::PassOptions;

// Fills halfEdges (replaced) and, when given, overlap (added to) from the triangles
// (indices[3k], indices[3k + 1], indices[3k + 2]); a trailing group of one or two indices
// and triangles with a repeated vertex make no half-edges. Returns whether every
// half-edge has a mirror.
bool build(const QList<unsigned> &indices, std::vector<HalfEdge> &halfEdges,
           QMultiMap<unsigned, unsigned> *overlap, const Options &options = {});

} // namespace TrelHalfEdgeBuilder
