#include "scene/TrelGetModelDataVisitor.h"

#include "scene/TrelModelInstance.h"

TrelGetModelDataVisitor::TrelGetModelDataVisitor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{}

TrelGetModelDataVisitor::~TrelGetModelDataVisitor()
{
    m_modelData = nullptr;
}

void TrelGetModelDataVisitor::reset()
{
    m_modelData = nullptr;
}

void TrelGetModelDataVisitor::apply(TrelModelInstance &instance)
{
    switch (getTraversalMode()) {
    case TRAVERSE_NONE:
        break;
    case TRAVERSE_PARENTS:
        instance.ascend(*this);
        break;
    default:
        instance.traverse(*this);
        break;
    }
}

void TrelGetModelDataVisitor::apply(TrelModelData &modelData)
{
    m_modelData = &modelData;
}
