/*
 * Recursion ends at a parentless node or at m_stopNode, and only there is the current path stored.
 */
#include "scenegraph/CollectParentPaths.h"

CollectParentPaths::CollectParentPaths(TrelNode *stopNode)
    : TrelNodeVistor(TRAVERSE_PARENTS)
    , m_stopNode(stopNode)
{}

void CollectParentPaths::apply(TrelNode &node)
{
    if (node.getNumParents() > 0 && &node != m_stopNode)
        TrelNodeVistor::apply(node);
    else
        m_nodePaths.append(getNodePath());
}
