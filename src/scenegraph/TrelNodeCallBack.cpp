/*
 * Runs a callback on a node and then moves the visitor on, so an operator() that itself calls
 * traverse() walks the same nodes twice.
 */
#include "scenegraph/TrelNodeCallBack.h"

#include "scenegraph/TrelNodeVistor.h"

void TrelNodeCallBack::run(TrelNode *node, TrelNodeVistor *visitor)
{
    if (!node || !visitor)
        return;
    (*this)(node, visitor);
    traverse(node, visitor);
}

void TrelNodeCallBack::traverse(TrelNode *node, TrelNodeVistor *visitor)
{
    if (!node || !visitor)
        return;
    switch (visitor->getTraversalMode()) {
    case TrelNodeVistor::TRAVERSE_NONE:
        break;
    case TrelNodeVistor::TRAVERSE_PARENTS:
        node->ascend(*visitor);
        break;
    default:
        node->traverse(*visitor);
        break;
    }
}

bool TrelNodeCallBack::setNestedCallback(const QSharedPointer<TrelNodeCallBack> &callback)
{
    // With A holding B, B.setNestedCallback(A) meets B here and is refused, keeping the old link.
    // Null clears it.
    for (TrelNodeCallBack *c = callback.data(); c; c = c->m_nestedCallback.data()) {
        if (c == this)
            return false;
    }
    m_nestedCallback = callback;
    return true;
}
