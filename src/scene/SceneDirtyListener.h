#pragma once

// Told after every change that the project file would have to save (models added,
// removed, shown, hidden or moved). The scene-state keeper sets its dirty flag here.
// The manager takes it as its nested TrelModelInstanceManager::SceneDirtyListener.
class SceneDirtyListener
{
public:
    virtual ~SceneDirtyListener() = default;
    virtual void sceneDirtied() = 0;
};
