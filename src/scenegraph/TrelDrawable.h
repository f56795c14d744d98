#pragma once

#include "scenegraph/TrelNode.h"

class TrelRenderInfo;

// A leaf that draws its geometry when a render pass hands it the program to draw with.
// The base draws nothing and has the empty box; only meshes add to the scene's bounds.
class TrelDrawable : public TrelNode
{
public:
    TrelDrawable();
    TrelDrawable(const TrelDrawable &other);
    ~TrelDrawable() override;

    void accept(TrelNodeVistor &visitor) override;
    virtual void draw(TrelRenderInfo &renderInfo);
    // True when the cut the pass tells (TrelRenderInfo::cut) leaves nothing of this
    // drawable to draw, so that the pass need not set up its state either. The base does
    // not know and answers false.
    virtual bool isCutAway(const TrelRenderInfo &renderInfo);
};
