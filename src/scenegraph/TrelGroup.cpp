/*
 * A group and its children are linked from both sides: the list holds shared ownership downwards,
 * and each child keeps a plain pointer back up. The edits below change both sides together and
 * then mark the cached bound dirty, so a new way of editing the list has to do all three. Adding
 * passes through one routine that first climbs the parent links to rule out a cycle.
 */
#include "scenegraph/TrelGroup.h"

#include "scenegraph/TrelNodeVistor.h"
#include "scenegraph/TrelScenegraphLog.h"

#include <QDebug>
#include <QSet>

TrelGroup::TrelGroup() = default;

TrelGroup::TrelGroup(const TrelGroup &other)
    : TrelNode(other)
    , m_children(other.m_children)
{
    // Without the back links a change under a shared child would never reach this copy's
    // cached box, and its parent paths would miss it.
    for (const QSharedPointer<TrelNode> &child : std::as_const(m_children))
        child->addParent(this);
}

TrelGroup::~TrelGroup()
{
    // Children can outlive the group through other shared pointers, so their back pointers to it
    // must go first.
    for (const QSharedPointer<TrelNode> &child : std::as_const(m_children))
        child->removeParent(this);
}

void TrelGroup::accept(TrelNodeVistor &visitor)
{
    visitor.visit(*this);
}

void TrelGroup::traverse(TrelNodeVistor &visitor)
{
    // A copy keeps the children alive and the loop valid when a visitor edits the group.
    const ChildList children = m_children;
    for (const QSharedPointer<TrelNode> &child : children)
        child->accept(visitor);
}

// The matrix goes to every child unchanged. A child without a valid box adds nothing, so an empty
// group returns the box just as constructed.
TrelBoundingBoxf TrelGroup::computeBoundingBox(const QMatrix4x4 &matrix) const
{
    TrelBoundingBoxf result;
    for (const QSharedPointer<TrelNode> &child : m_children) {
        const TrelBoundingBoxf box = child->computeBoundingBox(matrix);
        if (box.valid()) {
            result.expandBy(box.maxPoint());
            result.expandBy(box.minPoint());
        }
    }
    return result;
}

bool TrelGroup::insertChildNode(qsizetype index, const QSharedPointer<TrelNode> &child)
{
    if (!child)
        return false;
    // This must come before the list changes: a cycle would make traversal recurse without end and
    // leave the nodes owning each other.
    if (isSelfOrAncestor(child.data())) {
        qCDebug(lcTrelScenegraph) << "Refusing to add a node below itself.";
        return false;
    }
    m_children.insert(index, child);
    dirtyBound();
    child->addParent(this);
    return true;
}

bool TrelGroup::removeChildNode(const TrelNode *child)
{
    if (!child)
        return false;
    for (qsizetype i = 0; i < m_children.size(); ++i) {
        if (m_children.at(i).data() != child)
            continue;
        // Held until the group is consistent again, in case this was the last reference.
        const QSharedPointer<TrelNode> keep = m_children.at(i);
        keep->removeParent(this);
        m_children.removeAt(i);
        dirtyBound();
        return true;
    }
    return false;
}

bool TrelGroup::removeChildren(unsigned pos, unsigned count)
{
    const qsizetype size = m_children.size();
    if (qsizetype(pos) >= size || count == 0)
        return false;
    // With 5 children, pos 3 and count 10 give an end of 13, trimmed to 5, so children 3 and 4 go.
    qsizetype end = qsizetype(pos) + qsizetype(count);
    if (end > size) {
        qCDebug(lcTrelScenegraph) << "More children to remove, trimming just to end of child list.";
        end = size;
    }
    // This copy keeps the removed children alive until the list and the bound are up to date.
    const ChildList removed = m_children.mid(pos, end - pos);
    for (const QSharedPointer<TrelNode> &child : removed)
        child->removeParent(this);
    m_children.remove(pos, end - pos);
    dirtyBound();
    return true;
}

void TrelGroup::removeAllChildren()
{
    removeChildren(0, getNumChildren());
}

void TrelGroup::removeLastChildren()
{
    // On an empty list the unsigned count minus 1 would wrap round to a huge position.
    if (!m_children.isEmpty())
        removeChildren(getNumChildren() - 1, 1);
}

// Climbs from this group through the parent lists, looking for node on the way.
bool TrelGroup::isSelfOrAncestor(const TrelNode *node) const
{
    if (node == this)
        return true;
    // Only a group can be an ancestor.
    if (!dynamic_cast<const TrelGroup *>(node))
        return false;
    QList<const TrelNode *> pending{this};
    QSet<const TrelNode *> seen;
    while (!pending.isEmpty()) {
        const TrelNode *current = pending.takeLast();
        if (current == node)
            return true;
        // A node with several parents can be reached by several paths; its own parents are queued
        // just once.
        if (seen.contains(current))
            continue;
        seen.insert(current);
        for (TrelGroup *parent : current->getParents())
            pending.append(parent);
    }
    return false;
}
