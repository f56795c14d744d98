#pragma once

#include "scene/TrelModelInstanceManager.h"

#include <QList>
#include <QString>
#include <QWeakPointer>

#include <functional>

class QComboBox;
class TrelModelInstance;

// The two model lists of the forms that ask for A minus B: both list the scene's models
// in scene order, and each entry remembers its model, so that a press after a deletion or
// an undo never takes the model that now stands at the entry's place.
class TrelModelPairLists
{
public:
    using NameOf = std::function<QString(const TrelModelInstanceManager::InstanceEntry &)>;

    TrelModelPairLists(QComboBox *listA, QComboBox *listB);

    // Refills both lists with the name of every model in the scene.
    void fill(const NameOf &nameOf);
    // The chosen pair: both lists have a current entry, both models are still in the
    // scene, and they are two models (a model minus itself is no request).
    bool chosenPair(TrelModelInstance **a, TrelModelInstance **b) const;

private:
    QComboBox *m_listA;
    QComboBox *m_listB;
    QList<QWeakPointer<TrelModelInstance>> m_models;
};
