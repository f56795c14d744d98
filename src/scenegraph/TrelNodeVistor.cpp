/*
 * Supplies the default course of a pass over the scene graph. A node's accept() enters through
 * visit(), which calls the apply for its class; an apply the visitor does not override hands the
 * node to the apply of its base class. The chain ends in apply(TrelNode &), which moves on to
 * parents or children by the traversal mode.
 */
#include "scenegraph/TrelNodeVistor.h"

#include "scenegraph/TrelDrawable.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelMatrixStack.h"
#include "scenegraph/TrelTransform.h"

TrelNodeVistor::TrelNodeVistor(TraversalMode mode)
    : m_traversalMode(mode)
{}

TrelNodeVistor::~TrelNodeVistor() = default;

TrelRenderSceneVistor *TrelNodeVistor::asRenderSceneVistor()
{
    return nullptr;
}

TrelRenderInstancePickedVistor *TrelNodeVistor::asRenderSceneInstancePickedVistor()
{
    return nullptr;
}

TrelUpdateVisitor *TrelNodeVistor::asUpdateVistor()
{
    return nullptr;
}

void TrelNodeVistor::reset() {}

void TrelNodeVistor::pushOntoNodePath(TrelNode *node)
{
    if (m_traversalMode == TRAVERSE_PARENTS)
        m_nodePath.prepend(node);
    else
        m_nodePath.append(node);
}

// Pops from the end it pushed to, even if the mode changed during the apply.
TrelNodeVistor::PathScope::PathScope(TrelNodeVistor &visitor, TrelNode *node)
    : m_visitor(visitor)
    , m_front(visitor.m_traversalMode == TRAVERSE_PARENTS)
{
    // The end is fixed in m_front before this push, so both use the same mode.
    visitor.pushOntoNodePath(node);
}

TrelNodeVistor::PathScope::~PathScope()
{
    if (m_visitor.m_nodePath.isEmpty())
        return;
    if (m_front)
        m_visitor.m_nodePath.removeFirst();
    else
        m_visitor.m_nodePath.removeLast();
}

void TrelNodeVistor::traverseByMode(TrelNode &node)
{
    switch (m_traversalMode) {
    case TRAVERSE_NONE:
        break;
    case TRAVERSE_PARENTS:
        node.ascend(*this);
        break;
    default:
        node.traverse(*this);
        break;
    }
}

void TrelNodeVistor::traverseByMode(TrelTransform &node, TrelMatrixStack &stack)
{
    // Works on a copy of the top, so the pop gives siblings back the matrix they started from.
    QMatrix4x4 matrix = stack.top();
    node.computeLocalToWorldMatrix(matrix);
    stack.push(matrix);
    traverseByMode(node);
    stack.pop();
}

void TrelNodeVistor::apply(TrelNode &node)
{
    traverseByMode(node);
}

void TrelNodeVistor::apply(TrelGroup &node)
{
    // The cast selects the TrelNode overload; without it this function would call itself forever.
    // The call stays virtual, so a visitor's own apply(TrelNode &) still receives groups.
    apply(static_cast<TrelNode &>(node));
}

void TrelNodeVistor::apply(TrelTransform &node)
{
    apply(static_cast<TrelGroup &>(node));
}

void TrelNodeVistor::apply(TrelDrawable &node)
{
    apply(static_cast<TrelNode &>(node));
}

// The classes below are defined in later libraries; their accept() records how to reach
// the apply of their base.
void TrelNodeVistor::apply(TrelModelInstance &node)
{
    forwardToBase(node);
}

void TrelNodeVistor::apply(TrelModelData &node)
{
    forwardToBase(node);
}

void TrelNodeVistor::apply(TrelTrackBall &node)
{
    forwardToBase(node);
}

void TrelNodeVistor::apply(TrelBillBoard &node)
{
    forwardToBase(node);
}

void TrelNodeVistor::apply(TrelSupportInstance &node)
{
    forwardToBase(node);
}

void TrelNodeVistor::apply(TrelSupportData &node)
{
    forwardToBase(node);
}

void TrelNodeVistor::apply(TrelTouchSupportInstance &node)
{
    // For a chain of TrelSupportInstance, then TrelTransform, this reaches
    // apply(TrelSupportInstance &), whose default forwards once more to apply(TrelTransform &).
    // The type tag tells the steps apart, since the node's address may be the same at both. If
    // accept() names no bases, nothing is forwarded and the walk ends at this node.
    forwardToBase(node);
}

void TrelNodeVistor::apply(TrelSupportHead &node)
{
    forwardToBase(node);
}

void TrelNodeVistor::apply(TrelSupportBody &node)
{
    forwardToBase(node);
}

void TrelNodeVistor::apply(TrelSupportFoot &node)
{
    forwardToBase(node);
}

void TrelNodeVistor::apply(TrelSupportBase &node)
{
    forwardToBase(node);
}

void TrelNodeVistor::apply(TrelSupportJoint &node)
{
    forwardToBase(node);
}

void TrelNodeVistor::apply(TrelGumLineInstance &node)
{
    forwardToBase(node);
}

void TrelNodeVistor::apply(TrelGumLineData &node)
{
    forwardToBase(node);
}
