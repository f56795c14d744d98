#pragma once

class TrelBoundingBoxf;

// Told of a bounding box of the instance manager (all instances, or the selection)
// each time it is recomputed. The manager takes it as its nested
// TrelModelInstanceManager::OnBoundingBoxChangedListener.
class OnBoundingBoxChangedListener
{
public:
    virtual ~OnBoundingBoxChangedListener() = default;
    virtual void onChanged(const TrelBoundingBoxf &box) = 0;
};
