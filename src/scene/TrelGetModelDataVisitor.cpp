/*
 * Walks everything below an instance and keeps a bare pointer to the mesh; without reset() before
 * reuse, a walk meeting no mesh leaves the earlier result.
 */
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
    traverseByMode(instance);
}

void TrelGetModelDataVisitor::apply(TrelModelData &modelData)
{
    m_modelData = &modelData;
}
