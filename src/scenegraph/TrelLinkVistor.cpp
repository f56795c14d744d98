/*
 * Walks the tree and, at each node it is applied to, offers all listed animations to the animation
 * callbacks in that node's update chain.
 */
#include "scenegraph/TrelLinkVistor.h"

#include "scenegraph/AnimationUpdateCallback.h"

TrelLinkVistor::TrelLinkVistor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{}

void TrelLinkVistor::apply(TrelNode &node)
{
    for (QSharedPointer<TrelNodeCallBack> callback = node.getUpdateCallback(); callback;
         callback = callback->getNestedCallback()) {
        // Other kinds of callback are passed over, but the chain is still followed beyond them.
        if (auto *animationCallback = dynamic_cast<AnimationUpdateCallbackBase *>(callback.data()))
            link(animationCallback);
    }
    TrelNodeVistor::apply(node);
}

void TrelLinkVistor::link(AnimationUpdateCallbackBase *callback)
{
    if (!callback)
        return;
    for (const auto &animation : m_animations)
        callback->link(animation.data());
}
