#pragma once

#include "scenegraph/TrelNodeVistor.h"

// The update traversal: carries the owner's clock to the update callbacks of the tree.
class TrelUpdateVisitor : public TrelNodeVistor
{
public:
    TrelUpdateVisitor();

    TrelUpdateVisitor *asUpdateVistor() override { return this; }
    using TrelNodeVistor::apply;
    // Every node kind lands here: runs the node's own callback (not its nested ones),
    // which carries the traversal on; without one the walk goes on by the mode.
    void apply(TrelNode &node) override;

    void setSimulationTime(double seconds) { m_simulationTime = seconds; }
    double getSimulationTime() const { return m_simulationTime; }

private:
    double m_simulationTime = 0.0;
};
