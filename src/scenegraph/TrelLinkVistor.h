#pragma once

#include "scenegraph/TrelAnimation.h"
#include "scenegraph/TrelNodeVistor.h"

class AnimationUpdateCallbackBase;

// Offers the animations of its list to every animation update callback it meets.
class TrelLinkVistor : public TrelNodeVistor
{
public:
    using AnimationList = QList<QSharedPointer<TrelAnimation>>;

    TrelLinkVistor();

    AnimationList &getAnimationList() { return m_animations; }

    using TrelNodeVistor::apply;
    // The node's update callback and every nested one after it.
    void apply(TrelNode &node) override;
    void link(AnimationUpdateCallbackBase *callback);

private:
    AnimationList m_animations;
};
