#pragma once

#include "scenegraph/TrelNodeVistor.h"

// Finds the mesh under a placed model: accept it on the instance, then read modelData().
class TrelGetModelDataVisitor : public TrelNodeVistor
{
public:
    TrelGetModelDataVisitor();
    ~TrelGetModelDataVisitor() override;

    void reset() override;
    using TrelNodeVistor::apply;
    void apply(TrelModelInstance &instance) override;
    // The last mesh met wins.
    void apply(TrelModelData &modelData) override;

    TrelModelData *modelData() const { return m_modelData; }

private:
    TrelModelData *m_modelData = nullptr;
};
