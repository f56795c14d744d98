#pragma once

#include "modelio/TrelProjectSupports.h"
#include "support/TrelSupportTreeData.h"

#include <QList>
#include <QSharedPointer>

// How project files reach the support model: the chain nodes behind a model's pieces go
// out as plain nodes, and plain nodes read back become chain nodes and pieces again, built
// from the stored nodes (the base from the stored base node, not the current parameters).
// Stateless, so one object serves the writer's and the loader's threads at once.
class TrelSupportProjectBridge : public TrelProjectSupportBridge
{
public:
    TrelSupportChains chainsOf(const TrelModelInstance &instance,
                               const TrelSupportList &pieces) const override;
    Supports buildSupports(const QSharedPointer<TrelModelInstance> &instance,
                           const QList<TrelSupportChainNode> &nodes,
                           const std::atomic<bool> *cancelFlag) override;

    // Chain nodes linked as the plain nodes are, in the same order, without pieces. Links
    // that point outside the list, and links of a kind the node cannot have (connections
    // on anything but a body, joined bodies on anything but a connection), are dropped.
    static QList<QSharedPointer<TrelSupportTreeData>>
    toTreeData(const QList<TrelSupportChainNode> &nodes);

    // Installs the process-wide bridge for project files; call at start-up. Saving a model
    // with supports fails until it is installed.
    static void installProcessBridge();
};
