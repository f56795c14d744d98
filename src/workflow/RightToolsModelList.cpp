/*
 * Mirrors the scene's models in the list widget and turns the user's actions into signals.
 * mModelItemMap ties each listed instance to its row and is the test for whether a pointer may
 * still be used. Changes coming from the scene are made with the list's signals blocked, so they
 * do not echo back; the user's changes leave as selectOrNotSelectModelItem or
 * opereteModelInstances, with a number for the operation. The context menu takes two steps: a
 * right press on a row collects the selection and sets a flag, and the item click after it opens
 * the menu.
 */
#include "workflow/RightTools.h"

#include "scene/TrelModelInstance.h"
#include "widgets/TrelThemeColors.h"
#include "workflow/RightToolsForm.h"
#include "workflow/TrelModelItemWidget.h"
#include "workflow/TrelWorkflowLog.h"

#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>

// The model list: one row per placed model, kept in step with the scene both ways.

namespace {

// The row's instance, kept on the item so that a selection of many rows needs no search.
constexpr int kInstanceRole = Qt::UserRole + 1;

// Nothing here checks that the instance still exists, so callers compare the result with
// mModelItemMap before using it. An item without the entry yields null.
TrelModelInstance *instanceOfItem(const QListWidgetItem *item)
{
    return item ? reinterpret_cast<TrelModelInstance *>(item->data(kInstanceRole).value<quintptr>())
                : nullptr;
}

TrelModelItemWidget *rowWidget(QListWidget *list, QListWidgetItem *item)
{
    return item ? qobject_cast<TrelModelItemWidget *>(list->itemWidget(item)) : nullptr;
}

} // namespace

// The instance is the key: two models may share a name, while a second call for the same instance
// changes nothing.
void RightTools::addModelItem(const QString &name, TrelModelInstance *instance)
{
    if (!instance || mModelItemMap.contains(instance))
        return;
    auto *item = new QListWidgetItem;
    item->setSizeHint(QSize(245, 30));
    item->setData(kInstanceRole, QVariant::fromValue(reinterpret_cast<quintptr>(instance)));
    ui->listWidget->addItem(item);

    auto *row = new TrelModelItemWidget;
    row->setItemContent(name, item);
    row->setItemChecked(true);
    row->setNeedRepair(instance->getNeedRepairTopoFlag());
    row->setToolTip(name);
    row->setItemNotSelected();
    // The item must already be in the list at this point; the list then owns the row widget.
    ui->listWidget->setItemWidget(item, row);
    // Connected only after the row has its first state, so setting that state sends no operation
    // to the scene.
    connect(row, &TrelModelItemWidget::rightButtonPress, this,
            &RightTools::procCheckBoxRightButtonPress);
    connect(row, &TrelModelItemWidget::StateChanged, this, &RightTools::procStateChanged);

    mModelItemMap.insert(instance, item);
    // This also lifts an earlier setModelListEnable(false).
    ui->listWidget->setEnabled(true);
}

// The instance serves only as a key and is not dereferenced, so the call also works for a model
// that is already destroyed. The name is ignored.
void RightTools::deleteModelItem(const QString &, TrelModelInstance *instance)
{
    QListWidgetItem *item = mModelItemMap.value(instance);
    if (!item)
        return;
    {
        // The scene removed the model; its row's selection is not the user's choice.
        const QSignalBlocker silent(ui->listWidget);
        if (item->isSelected())
            item->setSelected(false);
        ui->listWidget->removeItemWidget(item);
        // takeItem ends the list's ownership, so the item has to be deleted here.
        delete ui->listWidget->takeItem(ui->listWidget->row(item));
    }
    mModelItemMap.remove(instance);
    mSelectedInstances.removeAll(instance);
}

void RightTools::addModelItems(const QList<QString> &names,
                               const QList<TrelModelInstance *> &instances)
{
    if (names.isEmpty() || names.size() != instances.size())
        return;
    for (qsizetype i = 0; i < names.size(); ++i)
        addModelItem(names.at(i), instances.at(i));
}

// The names play no part in the removal, but the lists must still be equally long: 3 names with 2
// instances remove nothing.
void RightTools::deleteModelItems(const QList<QString> &names,
                                  const QList<TrelModelInstance *> &instances)
{
    if (names.isEmpty() || names.size() != instances.size())
        return;
    for (qsizetype i = 0; i < names.size(); ++i)
        deleteModelItem(names.at(i), instances.at(i));
}

void RightTools::clearAllItems()
{
    // Loops over a copy of the keys, since deleteModelItem takes entries out of the map.
    const QList<TrelModelInstance *> listed = mModelItemMap.keys();
    for (TrelModelInstance *instance : listed)
        deleteModelItem(QString(), instance);
    const QSignalBlocker silent(ui->listWidget);
    ui->listWidget->clear();
}

void RightTools::setSelectStateModelItem(TrelModelInstance *instance, bool selected)
{
    QListWidgetItem *item = mModelItemMap.value(instance);
    if (!item)
        return;
    // Came from the scene: it must not be sent back.
    const QSignalBlocker silent(ui->listWidget);
    item->setSelected(selected);
    // The blocked list cannot report the change, so the row's look is set here as well.
    if (TrelModelItemWidget *row = rowWidget(ui->listWidget, item)) {
        if (selected)
            row->setItemSelected();
        else
            row->setItemNotSelected();
    }
}

void RightTools::setSelectStateModelItems(const QList<TrelModelInstance *> &instances,
                                          bool selected)
{
    for (TrelModelInstance *instance : instances)
        setSelectStateModelItem(instance, selected);
}

void RightTools::changeItemsWidgetState(const QList<TrelModelInstance *> &instances, int state)
{
    for (TrelModelInstance *instance : instances)
        changeItemWidgetState(instance, state);
}

void RightTools::changeItemWidgetState(TrelModelInstance *instance, int state)
{
    if (TrelModelItemWidget *row = rowWidget(ui->listWidget, mModelItemMap.value(instance)))
        row->ChangeState(state);
}

void RightTools::refresh_NeedRetopo(QList<TrelModelInstance *> instances)
{
    for (TrelModelInstance *instance : instances) {
        // Only listed instances are looked at: others may be gone already.
        if (TrelModelItemWidget *row = rowWidget(ui->listWidget, mModelItemMap.value(instance)))
            row->setNeedRepair(instance->getNeedRepairTopoFlag());
    }
}

// Rebuilds mSelectedInstances from the list, which drops what procStateChanged added since the
// last call.
QList<TrelModelInstance *> RightTools::getSelectItems()
{
    mSelectedInstances.clear();
    const QList<QListWidgetItem *> selected = ui->listWidget->selectedItems();
    qCDebug(lcTrelWorkflow) << "RightTools::getSelectItems() of list size = " << selected.size();
    for (QListWidgetItem *item : selected) {
        TrelModelInstance *instance = instanceOfItem(item);
        if (instance && mModelItemMap.value(instance) == item)
            mSelectedInstances.append(instance);
    }
    return mSelectedInstances;
}

// Reduces the selection to one of the rows selected now. For that choice, row is an index into the
// selected items: with three selected, 1 keeps the second, while 5 or -1 keeps the first. With
// none selected the selection stays empty.
void RightTools::setUIListWidgetCurrentRow(int row)
{
    QListWidget *list = ui->listWidget;
    const QList<QListWidgetItem *> collected = list->selectedItems();
    {
        // One report of the final selection instead of one per step.
        const QSignalBlocker batch(list);
        for (QListWidgetItem *item : collected)
            item->setSelected(false);
        const bool inside = row >= 0 && row < collected.size();
        if (inside)
            collected.at(row)->setSelected(true);
        else if (!collected.isEmpty())
            collected.first()->setSelected(true);
        // Only the current row moves: selecting with it could bring back a row that was
        // deselected just before.
        list->setCurrentRow(inside ? row : 0, QItemSelectionModel::NoUpdate);
    }
    // The list's own signal was blocked, so the result is reported by hand, even when it is empty.
    procSelectionChanged();
}

void RightTools::setModelListEnable(bool enabled)
{
    ui->listWidget->setEnabled(enabled);
}

// Resets every row's look before marking the selected ones, so the previous selection need not be
// known. The signal is sent for an empty selection too, so a receiver also learns that it was
// cleared. mSelectedInstances is not touched.
void RightTools::procSelectionChanged()
{
    QListWidget *list = ui->listWidget;
    for (int i = 0; i < list->count(); ++i) {
        if (TrelModelItemWidget *row = rowWidget(list, list->item(i)))
            row->setItemNotSelected();
    }
    QList<TrelModelInstance *> instances;
    for (QListWidgetItem *item : list->selectedItems()) {
        if (TrelModelItemWidget *row = rowWidget(list, item))
            row->setItemSelected();
        TrelModelInstance *instance = instanceOfItem(item);
        if (instance && mModelItemMap.value(instance) == item)
            instances.append(instance);
    }
    emit selectOrNotSelectModelItem(instances, 9);
}

// Reports just the row that changed, whatever else is selected. State 0 sends 1; any other state,
// such as 2, sends 0.
void RightTools::procStateChanged(QListWidgetItem *item, int state)
{
    TrelModelInstance *instance = instanceOfItem(item);
    if (!instance || mModelItemMap.value(instance) != item)
        return;
    if (item->isSelected() && !mSelectedInstances.contains(instance))
        mSelectedInstances.append(instance);
    emit opereteModelInstances({instance}, state == 0 ? 1 : 0);
}

// First step of the menu: the selection is collected and the flag set, but nothing opens until
// procItemClicked runs.
void RightTools::procCheckBoxRightButtonPress()
{
    getSelectItems();
    mRightButtonPressed = true;
}

void RightTools::procItemClicked(QListWidgetItem *item)
{
    if (!mRightButtonPressed)
        return;
    // Cleared before the row is looked up, so the next plain click opens no menu even if this one
    // finds no row widget.
    mRightButtonPressed = false;
    TrelModelItemWidget *row = rowWidget(ui->listWidget, item);
    if (!row)
        return;
    // The menu and its actions go when it closes, so repeated menus leave nothing behind.
    QPointer<QMenu> menu = new QMenu(this);
    // The panel's see-through rule would reach the pop-up too and leave it without a ground.
    menu->setStyleSheet(QStringLiteral(
        "QMenu{background-color:" TREL_PANEL_COLOR ";color:#ffffff;border:1px solid #3d404a;}"
        "QMenu::item{padding:4px 16px;}QMenu::item:selected{background-color:" TREL_BRAND_COLOR ";}"
        "QMenu::item:disabled{color:#7a7f8c;}"));
    // exec() without a position opens the menu where it stands, so it is placed first: 50 pixels
    // in from the row's left edge and 26 below its bottom, which is y 56 for a row 30 high.
    menu->move(row->mapToGlobal(QPoint(50, row->height() + 26)));
    menu->resize(50, 20);
    modelOperateMenu(menu, row->getIsChecked(), row->getNeedRepair());
    // The menu runs an event loop in which the panel, and the menu with it, can be destroyed. The
    // QPointer is then null and there is nothing left to delete.
    if (menu)
        menu->deleteLater();
}

// Returns only once the menu has closed. enabled applies to every entry, so a row that is not
// checked still gets its menu, greyed out.
void RightTools::modelOperateMenu(QMenu *menu, bool enabled, bool withRepair)
{
    auto make = [menu, enabled](const QString &text, auto slot, RightTools *panel) {
        // The menu owns the action, so those not added to it below are destroyed with it too.
        auto *action = new QAction(text, menu);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, panel, slot);
        return action;
    };
    QAction *copy = make(tr("Copy"), &RightTools::procInstancesCopy, this);
    QAction *remove = make(tr("Delete"), &RightTools::procInstancesDelete, this);
    // The mirrors are made and wired but not offered.
    make(tr("Mirror X"), &RightTools::procInstancesMirror_x, this);
    make(tr("Mirror Y"), &RightTools::procInstancesMirror_y, this);
    make(tr("Mirror Z"), &RightTools::procInstancesMirror_z, this);
    QAction *toPlatform = make(tr("To Platform"), &RightTools::procInstancesToPlatform, this);
    QAction *centered = make(tr("Centered"), &RightTools::procInstancesCentered, this);
    QAction *repair = make(tr("Repair"), &RightTools::procInstancesRepair, this);
    menu->addAction(toPlatform);
    menu->addAction(centered);
    menu->addAction(copy);
    menu->addAction(remove);
    if (withRepair)
        menu->addAction(repair);
    menu->exec();
}

// This handler and the ones below read the selection when their entry is triggered, so they act on
// all selected rows, not just the clicked one. An empty selection is still sent.
void RightTools::procInstancesCopy()
{
    emit opereteModelInstances(getSelectItems(), 2);
}

// The list sent is a copy, so deleteModelItem may take entries out of mSelectedInstances while a
// receiver is still going through it.
void RightTools::procInstancesDelete()
{
    emit opereteModelInstances(getSelectItems(), 3);
}

void RightTools::procInstancesMirror_x()
{
    emit opereteModelInstances(getSelectItems(), 4);
}

void RightTools::procInstancesMirror_y()
{
    emit opereteModelInstances(getSelectItems(), 5);
}

void RightTools::procInstancesMirror_z()
{
    emit opereteModelInstances(getSelectItems(), 6);
}

void RightTools::procInstancesToPlatform()
{
    emit opereteModelInstances(getSelectItems(), 7);
}

void RightTools::procInstancesCentered()
{
    emit opereteModelInstances(getSelectItems(), 8);
}

void RightTools::procInstancesRepair()
{
    emit opereteModelInstances(getSelectItems(), 11);
}

// Sends the same 7 as the menu entry, but for the given instance alone, without looking at the
// selection.
void RightTools::procInstancesAllToPlatform(TrelModelInstance *instance)
{
    emit opereteModelInstances({instance}, 7);
}

// Only the cursor is changed; the base class returns false, so the list still gets its events. The
// override applies to the whole application, not just the list.
bool RightTools::eventFilter(QObject *watched, QEvent *event)
{
    if (ui && watched == ui->listWidget) {
        // Change the override in place: setting a new one per event would stack them.
        if (QGuiApplication::overrideCursor())
            QGuiApplication::changeOverrideCursor(QCursor(Qt::ArrowCursor));
        else
            QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    return QWidget::eventFilter(watched, event);
}
