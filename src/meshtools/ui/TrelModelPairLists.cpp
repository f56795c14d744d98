/*
 * Fills two combo boxes in one pass over the scene and later turns their current rows back into
 * models. Row k of either box and item k of m_models stand for the same model, so the three are
 * cleared and extended together.
 */
#include "meshtools/ui/TrelModelPairLists.h"

#include "scene/TrelModelInstance.h"

#include <QComboBox>

TrelModelPairLists::TrelModelPairLists(QComboBox *listA, QComboBox *listB)
    : m_listA(listA)
    , m_listB(listB)
{}

void TrelModelPairLists::fill(const NameOf &nameOf)
{
    m_listA->clear();
    m_listB->clear();
    m_models.clear();
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    for (TrelModelInstance *instance : manager->getAllInstances()) {
        const TrelModelInstanceManager::EntryPtr entry = manager->getEntryByInstance(instance);
        // Skipped before anything is appended, which keeps the rows and m_models in step.
        if (!entry)
            continue;
        const QString name = nameOf(*entry);
        m_listA->addItem(name);
        m_listB->addItem(name);
        // A weak reference, so a listed model can still be destroyed.
        m_models << entry->instance.toWeakRef();
    }
}

bool TrelModelPairLists::chosenPair(TrelModelInstance **a, TrelModelInstance **b) const
{
    const int i = m_listA->currentIndex();
    const int j = m_listB->currentIndex();
    // An empty combo box has the current index -1.
    if (i < 0 || j < 0 || i >= m_models.size() || j >= m_models.size())
        return false;
    const QSharedPointer<TrelModelInstance> first = m_models.at(i).toStrongRef();
    const QSharedPointer<TrelModelInstance> second = m_models.at(j).toStrongRef();
    if (!first || !second || first == second)
        return false;
    TrelModelInstanceManager *manager = TrelModelInstanceManager::getInstance();
    // A model may still be alive while it is out of the scene, so a strong reference alone does
    // not prove it is there.
    if (!manager->getEntryByInstance(first.data()) || !manager->getEntryByInstance(second.data()))
        return false;
    *a = first.data();
    *b = second.data();
    return true;
}
