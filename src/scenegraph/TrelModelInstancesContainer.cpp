/*
 * Traversing this group does exactly what TrelGroup::traverse does; the override adds no step.
 */
#include "scenegraph/TrelModelInstancesContainer.h"

TrelModelInstancesContainer::TrelModelInstancesContainer() = default;

TrelModelInstancesContainer::~TrelModelInstancesContainer() = default;

void TrelModelInstancesContainer::traverse(TrelNodeVistor &visitor)
{
    TrelGroup::traverse(visitor);
}
