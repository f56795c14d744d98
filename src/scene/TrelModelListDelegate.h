#pragma once

#include <QList>

class QString;
class TrelModelInstance;

// The model list of the right-hand panel (RightTools), which follows the instance
// manager's entries. The panel lives in a widget library above this one and implements
// this; the manager does not own it.
class TrelModelListDelegate
{
public:
    enum ItemState { ITEM_HIDDEN = 0, ITEM_SHOWN = 2 };

    virtual ~TrelModelListDelegate() = default;

    // A new item for the model, shown, with the name as text and tooltip.
    virtual void addModelItem(const QString &name, TrelModelInstance *instance) = 0;
    // Drops the model's item; the name is not used to find it.
    virtual void deleteModelItem(const QString &name, TrelModelInstance *instance) = 0;
    // Marks the item without feeding a selection back to the manager.
    virtual void setSelectStateModelItem(TrelModelInstance *instance, bool selected) = 0;
    // Check state of each listed model's item: ITEM_SHOWN or ITEM_HIDDEN.
    virtual void changeItemsWidgetState(const QList<TrelModelInstance *> &instances, int state) = 0;
};
