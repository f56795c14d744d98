#include "workflow/RightTools.h"

void RightTools::addModelItem(QString, TrelModelInstance *) {}

void RightTools::deleteModelItem(TrelModelInstance *) {}

QList<TrelModelInstance *> RightTools::getSelectItems() const
{
    return {};
}

void RightTools::setSelectStateModelItem() {}

void RightTools::changeItemWidgetState() {}

void RightTools::refresh_NeedRetopo() {}

void RightTools::setUIListWidgetCurrentRow(int) {}

void RightTools::procInstancesCopy() {}

void RightTools::procInstancesMirror_x() {}

void RightTools::procInstancesMirror_y() {}

void RightTools::procInstancesMirror_z() {}

void RightTools::procItemClicked(QListWidgetItem *) {}

void RightTools::procSelectionChanged() {}

void RightTools::procStateChanged(QListWidgetItem *, int) {}

bool RightTools::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}
