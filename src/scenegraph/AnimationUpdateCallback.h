#pragma once

#include "scenegraph/TrelAnimation.h"
#include "scenegraph/TrelNodeCallBack.h"

#include <QDebug>

class TrelChannel;

// A named update callback that owns targets and takes the channels aimed at its name.
class AnimationUpdateCallbackBase
{
public:
    virtual ~AnimationUpdateCallbackBase() = default;
    virtual bool link(TrelChannel *channel) = 0;
    virtual int link(TrelAnimation *animation) = 0;
};

template<class CallbackBase>
class AnimationUpdateCallback : public AnimationUpdateCallbackBase, public CallbackBase
{
public:
    AnimationUpdateCallback() = default;
    explicit AnimationUpdateCallback(const QString &name)
        : CallbackBase(name)
    {}

    bool link(TrelChannel *) override { return false; }

    // Offers each channel whose target name equals this callback's name (case-sensitive)
    // and returns how many were offered, whether or not they took a target.
    int link(TrelAnimation *animation) override
    {
        if (this->getName().isEmpty()) {
            qDebug("update callback has no name");
            return 0;
        }
        if (!animation)
            return 0;
        int count = 0;
        for (const auto &channel : animation->getChannels()) {
            if (channel && channel->getTargetName() == this->getName()) {
                link(channel.data());
                ++count;
            }
        }
        return count;
    }
};
