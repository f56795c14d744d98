#pragma once

#include "scenegraph/TrelBoundingBoxf.h"
#include "scenegraph/TrelNodeVistor.h"

// Lowers meshes so that the caller's box rests on z = 0: every mesh met below the node it
// is sent over moves down by the box's minimum z, in place, and its bounds are recomputed.
// Models loaded together keep their heights relative to each other when the box is the
// union of their bounds. A mesh shared by several models moves once per model it is
// reached through, so send it over each mesh's owner once.
class TrelModelZVisitor : public TrelNodeVistor
{
public:
    TrelModelZVisitor();

    using TrelNodeVistor::apply;
    void apply(TrelModelInstance &instance) override;
    void apply(TrelModelData &modelData) override;

    // Set by the caller before the traversal; empty after construction. An invalid box
    // moves nothing.
    TrelBoundingBoxf boundingBox;
};
