#include "scenegraph/TrelNode.h"

#include "scenegraph/CollectParentPaths.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelNodeVistor.h"
#include "scenegraph/TrelStateSet.h"

#include <atomic>

TrelNode::TrelNode() = default;

TrelNode::TrelNode(const TrelNode &other)
    : m_boundingBox(other.m_boundingBox)
    , m_boundValid(other.m_boundValid)
    , m_nodeMask(other.m_nodeMask)
    , m_name(other.m_name)
{}

TrelNode::~TrelNode() = default;

void TrelNode::accept(TrelNodeVistor &visitor)
{
    visitor.visit(*this);
}

void TrelNode::ascend(TrelNodeVistor &visitor)
{
    // A copy, so that a visitor that rewires the tree does not invalidate the loop.
    const QList<TrelGroup *> parents = m_parents;
    for (TrelGroup *parent : parents)
        parent->accept(visitor);
}

void TrelNode::traverse(TrelNodeVistor &) {}

TrelBoundingBoxf TrelNode::computeBoundingBox(const QMatrix4x4 &) const
{
    return TrelBoundingBoxf();
}

TrelBoundingBoxf TrelNode::getBoundingBox() const
{
    if (m_boundValid)
        return m_boundingBox;
    m_boundingBox.init();
    const TrelBoundingBoxf box = computeBoundingBox(QMatrix4x4());
    if (box.valid())
        m_boundingBox.expandBy(box);
    m_boundValid = true;
    return m_boundingBox;
}

quint64 TrelNode::nextClimbId()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

void TrelNode::dirtyBound()
{
    dirtyBoundClimb(nextClimbId());
}

void TrelNode::dirtyParentBound()
{
    dirtyParentsClimb(nextClimbId());
}

// The climb does not stop at an ancestor that is already stale: a group computes its box
// from its subtree without validating the caches below it, so a stale node can sit under
// a valid ancestor, which must still learn of the change.
void TrelNode::dirtyBoundClimb(quint64 climbId)
{
    if (m_lastClimbId == climbId)
        return;
    m_lastClimbId = climbId;
    m_boundValid = false;
    dirtyParentsClimb(climbId);
}

void TrelNode::dirtyParentsClimb(quint64 climbId)
{
    for (TrelGroup *parent : std::as_const(m_parents))
        parent->dirtyBoundClimb(climbId);
}

void TrelNode::addParent(TrelGroup *parent)
{
    m_parents.append(parent);
}

void TrelNode::removeParent(TrelGroup *parent)
{
    const qsizetype index = m_parents.indexOf(parent);
    if (index >= 0)
        m_parents.removeAt(index);
}

void TrelNode::setStateSet(const QSharedPointer<TrelStateSet> &stateSet)
{
    if (m_stateSet == stateSet)
        return;
    m_stateSet = stateSet;
}

QSharedPointer<TrelStateSet> TrelNode::getOrCreateStateSet()
{
    if (!m_stateSet)
        m_stateSet = QSharedPointer<TrelStateSet>::create();
    return m_stateSet;
}

void TrelNode::changeStateSetUniform(const QSharedPointer<TrelStateSet> &stateSet)
{
    if (m_stateSet == stateSet)
        return;
    if (m_stateSet)
        m_stateSet->changeUniform(stateSet);
    else
        m_stateSet = stateSet;
}

TrelNodePathList TrelNode::getParentalNodePaths(TrelNode *stopNode) const
{
    CollectParentPaths collector(stopNode);
    const_cast<TrelNode *>(this)->accept(collector);
    return collector.getNodePaths();
}
