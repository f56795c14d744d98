/*
 * Drives animations from the update traversal: the callback links when required, then passes the
 * visitor's simulation time to update(). A pass first resets target weights, then lets the playing
 * animations write from the highest priority down, and drops those that report their end.
 * Registered and playing animations are kept apart: playing requires registration, but
 * unregistering does not stop a playing animation.
 */
#include "scenegraph/TrelAnimationManager.h"

#include "scenegraph/TrelLinkVistor.h"
#include "scenegraph/TrelUpdateVisitor.h"

#include <algorithm>

void AnimationManagerBase::operator()(TrelNode *node, TrelNodeVistor *visitor)
{
    if (!visitor)
        return;
    TrelUpdateVisitor *updateVisitor = visitor->asUpdateVistor();
    if (!updateVisitor)
        return;
    if (needToLink())
        link(node);
    update(updateVisitor->getSimulationTime());
}

void AnimationManagerBase::buildTargetReference()
{
    // Collected anew instead of removing one animation's targets, since several channels may share
    // a target that must stay in the set.
    m_targets.clear();
    for (const auto &animation : std::as_const(m_animations)) {
        for (const auto &channel : animation->getChannels()) {
            if (const QSharedPointer<TrelTarget> target = channel->getTarget())
                m_targets.insert(target);
        }
    }
}

void AnimationManagerBase::registerAnimation(const QSharedPointer<TrelAnimation> &animation)
{
    if (!animation)
        return;
    m_linkRequired = true;
    m_animations.append(animation);
    buildTargetReference();
}

void AnimationManagerBase::unregisterAnimation(const QSharedPointer<TrelAnimation> &animation)
{
    const qsizetype index = m_animations.indexOf(animation);
    // Takes out one entry only; an animation registered twice stays registered once.
    if (index >= 0)
        m_animations.removeAt(index);
    buildTargetReference();
}

void AnimationManagerBase::link(TrelNode *subgraph)
{
    if (subgraph) {
        TrelLinkVistor linker;
        linker.getAnimationList() = m_animations;
        subgraph->accept(linker);
    }
    // Cleared even for a null subgraph, so no new link is tried until dirty() or another
    // registration.
    m_linkRequired = false;
    // The visit may have given channels their targets, so the set is collected after it.
    buildTargetReference();
}

bool AnimationManagerBase::needToLink() const
{
    // With automatic linking off the request stays pending until link() is called directly.
    return m_linkRequired && m_automaticLink;
}

void AnimationManagerBase::clearTargets()
{
    for (const auto &target : std::as_const(m_targets))
        target->reset();
}

void BasicAnimationManager::update(double time)
{
    m_lastUpdateTime = time;
    // Must come before any animation writes: targets blend by the weight already taken, so
    // leftovers would shrink this frame's shares.
    clearTargets();
    // An animation unregistered while it plays may drive targets outside the set; left
    // with last frame's weights they would drag its values toward the old ones.
    for (const auto &list : std::as_const(m_playing)) {
        for (const auto &animation : list) {
            if (!findAnimation(animation.data()))
                animation->resetTargets();
        }
    }

    // QMap sorts keys ascending, hence the walk from the end: with keys 0 and 5, the list at 5
    // plays first.
    for (auto it = m_playing.end(); it != m_playing.begin();) {
        --it;
        AnimationList &list = it.value();
        QList<qsizetype> ended;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (!list.at(i)->update(time, it.key()))
                ended.append(i);
        }
        // Removed from the back so that the remaining indices stay right: for {1, 3}, 3 goes first
        // and 1 still names the same entry.
        for (auto e = ended.crbegin(); e != ended.crend(); ++e)
            list.removeAt(*e);
    }
}

void BasicAnimationManager::playAnimation(const QSharedPointer<TrelAnimation> &animation,
                                          int priority, float weight)
{
    if (!animation || !findAnimation(animation.data()))
        return;
    // Taken out of its old list first, so an animation is in at most one priority list;
    // stopAnimation() relies on this when it returns at the first match.
    if (isPlaying(animation.data()))
        stopAnimation(animation.data());
    m_playing[priority].append(animation);
    animation->setWeight(weight);
}

bool BasicAnimationManager::stopAnimation(TrelAnimation *animation)
{
    for (auto it = m_playing.begin(); it != m_playing.end(); ++it) {
        AnimationList &list = it.value();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).data() == animation) {
                list.at(i)->resetTargets();
                list.removeAt(i);
                return true;
            }
        }
    }
    return false;
}

void BasicAnimationManager::stopAll()
{
    for (const auto &list : std::as_const(m_playing)) {
        for (const auto &animation : list)
            animation->resetTargets();
    }
    m_playing.clear();
}

bool BasicAnimationManager::isPlaying(TrelAnimation *animation) const
{
    for (const auto &list : m_playing) {
        for (const auto &playing : list) {
            if (playing.data() == animation)
                return true;
        }
    }
    return false;
}

bool BasicAnimationManager::isPlaying(const QString &name) const
{
    for (const auto &list : m_playing) {
        for (const auto &playing : list) {
            if (playing->getName() == name)
                return true;
        }
    }
    return false;
}

bool BasicAnimationManager::findAnimation(TrelAnimation *animation) const
{
    return std::any_of(m_animations.cbegin(), m_animations.cend(),
                       [animation](const auto &a) { return a.data() == animation; });
}
