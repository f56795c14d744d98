#include "network/ui/TrelMachineComboBox.h"

#include <QMouseEvent>

TrelMachineComboBox::TrelMachineComboBox(QWidget *parent)
    : QComboBox(parent)
{}

void TrelMachineComboBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QComboBox::mousePressEvent(event);
}

#include "moc_TrelMachineComboBox.cpp"
