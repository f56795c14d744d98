#pragma once

// Implemented by the 3D view: takes the camera distance an animation drives, resizes the
// view volume and repaints.
class TrelCameraDistanceDelegate
{
public:
    virtual ~TrelCameraDistanceDelegate() = default;
    virtual void updateCameraDist(float distance) = 0;
};
