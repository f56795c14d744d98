#pragma once

class QString;

// Told of a name the instance manager builds from the scene (viewer name, slice file name).
// The manager takes it as its nested TrelModelInstanceManager::NameChangedListener.
class NameChangedListener
{
public:
    virtual ~NameChangedListener() = default;
    virtual void nameChanged(const QString &name) = 0;
};
