#pragma once

#include <QString>

// What the support parts tell whoever shows the supports: that the scene's supports
// changed, that the edit style did, and the sizes of the support just selected or changed. The
// parts are handed one and never learn who listens; the manager passes both on as its signals.
class TrelSupportListener
{
public:
    virtual void supportsChanged() = 0;
    virtual void editModeChanged(const QString &mode) = 0;
    virtual void selectedSizes(float touchRadius, float headLength, float bodyRadius, float rate)
        = 0;

protected:
    ~TrelSupportListener() = default;
};
