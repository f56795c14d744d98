#include "scenegraph/TrelUpdateVisitor.h"

#include "scenegraph/TrelNodeCallBack.h"

TrelUpdateVisitor::TrelUpdateVisitor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{}

void TrelUpdateVisitor::apply(TrelNode &node)
{
    // Keep the callback alive while it runs, even if it replaces itself on the node.
    const QSharedPointer<TrelNodeCallBack> callback = node.getUpdateCallback();
    if (callback)
        callback->run(&node, this);
    else
        TrelNodeVistor::apply(node);
}
