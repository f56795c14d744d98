#pragma once

#include "scenegraph/TrelNodeVistor.h"

// Walks up from a node and records one path per route to a root or to the stop node.
class CollectParentPaths : public TrelNodeVistor
{
public:
    explicit CollectParentPaths(TrelNode *stopNode = nullptr);

    using TrelNodeVistor::apply;
    void apply(TrelNode &node) override;

    TrelNode *getStopNode() const { return m_stopNode; }
    const TrelNodePathList &getNodePaths() const { return m_nodePaths; }

private:
    TrelNode *m_stopNode;
    TrelNodePathList m_nodePaths;
};
