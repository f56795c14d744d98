#pragma once

class TrelModelInstanceManager;

// The instance manager's one selection listener, told after every selection change.
// The manager takes it as its nested TrelModelInstanceManager::OnSelectedListener.
class OnSelectedListener
{
public:
    virtual ~OnSelectedListener() = default;
    virtual void onSelected(TrelModelInstanceManager *manager) = 0;
};
