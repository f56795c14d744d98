#pragma once

#include "scenegraph/TrelGroup.h"

// A group kind for the placed models. Its traversal is the plain group traversal; the
// scene root serves as the container in the application, so nothing creates one.
class TrelModelInstancesContainer : public TrelGroup
{
public:
    TrelModelInstancesContainer();
    ~TrelModelInstancesContainer() override;

    void traverse(TrelNodeVistor &visitor) override;
};
