#pragma once

#include <QString>

// What the support parts tell whoever shows the supports: that the scene's supports
// changed, and that the edit style did. The parts are handed one and never learn who
// listens; the manager passes both on as its signals.
class TrelSupportListener
{
public:
    virtual void supportsChanged() = 0;
    virtual void editModeChanged(const QString &mode) = 0;

protected:
    ~TrelSupportListener() = default;
};
