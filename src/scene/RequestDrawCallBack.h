#pragma once

// Asks the 3D view for a repaint; set on the instance manager and the support manager.
// The manager takes it as its nested TrelModelInstanceManager::RequestDrawCallBack.
class RequestDrawCallBack
{
public:
    virtual ~RequestDrawCallBack() = default;
    virtual void requestDraw() = 0;
};
