/*
 * Gives a combo box an edit field with a unit image at its right end, and defines two line edits
 * that hold back some mouse and context-menu events from the base class. The validator must be set
 * before a unit is shown, because it is read at that point and decides whether the field can be
 * typed in.
 */
#include "widgets/TrelComboBox.h"

#include "widgets/TrelWidgetsLog.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

TrelComboBox::TrelComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // The styled delegate lets style sheet rules for items apply in the popup; the combo box owns
    // it as its parent.
    setItemDelegate(new QStyledItemDelegate(this));
}

void TrelComboBox::showUnit(const QString &image)
{
    auto *edit = new QLineEdit(this);
    if (m_validator) {
        setEditable(true);
        edit->setValidator(m_validator);
    } else {
        edit->setReadOnly(true);
    }
    auto *unit = new QLabel(edit);
    unit->setPixmap(QPixmap(image));
    unit->setStyleSheet(QStringLiteral("border:0px"));
    auto *row = new QHBoxLayout(edit);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(unit);
    // The combo box takes ownership and deletes its former edit, so a second call replaces field
    // and unit together.
    setLineEdit(edit);
}

void TrelComboBox::mmlabelshow()
{
    showUnit(QStringLiteral(":/image/unit_mm"));
}

void TrelComboBox::secondlabelshow()
{
    showUnit(QStringLiteral(":/image/unit_sec"));
}

void mylineedit::mouseDoubleClickEvent(QMouseEvent *)
{
    qCDebug(lcTrelWidgets) << "重写mouseDoubleClickEvent事件";
}

void mylineedit::mouseMoveEvent(QMouseEvent *event)
{
    event->ignore();
}

bool mylineedit::event(QEvent *event)
{
    if (event->type() == QEvent::ContextMenu) {
        // Ignored and reported as unhandled, the event goes on to the parent widget.
        event->ignore();
        return false;
    }
    return QLineEdit::event(event);
}

void DoubleClickLineEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        QLineEdit::mouseDoubleClickEvent(event);
}

#include "moc_TrelComboBox.cpp"
