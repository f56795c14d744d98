/*
 * Two push buttons, the second painting a short name in a colour that both setBtnColor and the
 * pointer set, the last one winning.
 */
#include "widgets/TrelTextButton.h"

#include <QPainter>

namespace {
const QColor kHighlighted(0x33, 0xB5, 0xE5);
const QColor kNormal(0xCC, 0xCC, 0xCC);
} // namespace

TrelTextButton::TrelTextButton(QWidget *parent)
    : QPushButton(parent)
{}

TrelPrinterBtn::TrelPrinterBtn(QWidget *parent)
    : QPushButton(parent)
    , m_textColor(kNormal)
{}

void TrelPrinterBtn::setBtnName(const QString &name)
{
    m_name = name;
    update();
}

void TrelPrinterBtn::setDisPlayPosition(const QPoint &position)
{
    m_position = position;
    update();
}

void TrelPrinterBtn::setBtnColor(bool highlighted)
{
    m_textColor = highlighted ? kHighlighted : kNormal;
    update();
}

void TrelPrinterBtn::enterEvent(QEnterEvent *event)
{
    // A checked button keeps its colour while the pointer passes; an unchecked one loses a colour
    // given by setBtnColor at the next enter or leave.
    if (!isChecked())
        m_textColor = kHighlighted;
    QPushButton::enterEvent(event);
}

void TrelPrinterBtn::leaveEvent(QEvent *event)
{
    if (!isChecked())
        m_textColor = kNormal;
    QPushButton::leaveEvent(event);
}

void TrelPrinterBtn::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before the base class opens its own on the same
        // widget.
        QPainter painter(this);
        QFont font = painter.font();
        font.setPointSize(7);
        painter.setFont(font);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(m_textColor);
        // Only the y of the position counts: the text is centred between that height and the
        // bottom edge.
        painter.drawText(QRect(QPoint(0, m_position.y()), rect().bottomRight()), Qt::AlignCenter,
                         shownText());
    }
    QPushButton::paintEvent(event);
}

#include "moc_TrelTextButton.cpp"
