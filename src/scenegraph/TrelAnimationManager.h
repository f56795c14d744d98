#pragma once

#include "scenegraph/TrelAnimation.h"
#include "scenegraph/TrelNodeCallBack.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QSharedPointer>

// The player: an update callback that keeps the registered animations, links their
// channels to the targets of the animation callbacks below its node, and plays them.
class AnimationManagerBase : public TrelNodeCallBack
{
public:
    using AnimationList = QList<QSharedPointer<TrelAnimation>>;
    using TargetSet = QSet<QSharedPointer<TrelTarget>>;

    AnimationManagerBase() = default;
    ~AnimationManagerBase() override = default;

    // Acts only for the update traversal: links when needed, then plays at its time.
    void operator()(TrelNode *node, TrelNodeVistor *visitor) override;
    virtual void buildTargetReference();
    virtual void registerAnimation(const QSharedPointer<TrelAnimation> &animation);
    // A playing animation keeps playing until it ends or is stopped.
    virtual void unregisterAnimation(const QSharedPointer<TrelAnimation> &animation);
    virtual void link(TrelNode *subgraph);
    virtual void update(double time) = 0;
    virtual bool needToLink() const;

    bool getAutomaticLink() const { return m_automaticLink; }
    void setAutomaticLink(bool automatic) { m_automaticLink = automatic; }
    void dirty() { m_linkRequired = true; }
    // Returns every target's weights to 0; the set stays.
    void clearTargets();

    const AnimationList &getAnimationList() const { return m_animations; }
    const TargetSet &getTargets() const { return m_targets; }

protected:
    AnimationList m_animations;
    TargetSet m_targets;
    bool m_linkRequired = false;
    bool m_automaticLink = true;
};

class BasicAnimationManager : public AnimationManagerBase
{
public:
    BasicAnimationManager() = default;

    // Plays the highest priority first, so that it takes its share of every target first.
    void update(double time) override;

    // Only registered animations are played; one already playing is restarted at the
    // new priority. The caller sets the start time before.
    void playAnimation(const QSharedPointer<TrelAnimation> &animation, int priority = 0,
                       float weight = 1.0f);
    bool stopAnimation(TrelAnimation *animation);
    void stopAll();
    bool isPlaying(TrelAnimation *animation) const;
    bool isPlaying(const QString &name) const;
    bool findAnimation(TrelAnimation *animation) const;

    double getLastUpdateTime() const { return m_lastUpdateTime; }
    const QMap<int, AnimationList> &getPlayingAnimations() const { return m_playing; }

private:
    QMap<int, AnimationList> m_playing;
    double m_lastUpdateTime = 0.0;
};
