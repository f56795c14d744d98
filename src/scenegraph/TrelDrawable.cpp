/*
 * Hands a visitor the drawable by its own type, and gives drawing and the cut test defaults that a
 * subclass can override.
 */
#include "scenegraph/TrelDrawable.h"

#include "scenegraph/TrelNodeVistor.h"

TrelDrawable::TrelDrawable() = default;

TrelDrawable::TrelDrawable(const TrelDrawable &other) = default;

TrelDrawable::~TrelDrawable() = default;

void TrelDrawable::accept(TrelNodeVistor &visitor)
{
    visitor.visit(*this);
}

void TrelDrawable::draw(TrelRenderInfo &) {}

bool TrelDrawable::isCutAway(const TrelRenderInfo &)
{
    return false;
}
