/*
 * Builds a numeric field around a background image and steps its number with two arrow buttons. An
 * arrow click reads the text as a float, keeps that number as the reset value, and writes back the
 * stepped number if stepping is enabled and the result lies within the bounds; resetValue()
 * restores the kept number. The text is the only store of the current value. Mouse and focus
 * events are announced as signals before QLineEdit handles them.
 */
#include "widgets/TrelLineEdit.h"

#include "widgets/TrelButton.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QVBoxLayout>

#include <cfloat>
#include <cmath>

namespace {

// The shortest text that reads back as the same float.
QString shortestText(float value)
{
    // Nine significant digits identify a float uniquely, so the search stops at eight and falls
    // back to nine. For 0.1f the first try, "0.1", already reads back equal, where nine digits
    // would give "0.100000001".
    for (int precision = 1; precision < 9; ++precision) {
        const QString text = QString::number(double(value), 'g', precision);
        if (text.toFloat() == value)
            return text;
    }
    return QString::number(double(value), 'g', 9);
}

} // namespace

TrelLineEdit::TrelLineEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_up(new TrelPushButton(this))
    , m_down(new TrelPushButton(this))
    , m_unit(new QLabel(this))
{
    // Focus given to an arrow goes to the field, so stepping does not take focus from the editor
    // and emit focusOuted().
    m_up->setFocusProxy(this);
    m_down->setFocusProxy(this);
    m_up->setCursor(Qt::ArrowCursor);
    m_down->setCursor(Qt::ArrowCursor);
    setObjectName(QStringLiteral("trellineEdit"));
    m_up->loadPixmap(QStringLiteral(":/image/lineedit_up"), false);
    m_down->loadPixmap(QStringLiteral(":/image/lineedit_down"), false);
    m_background.load(QStringLiteral(":/image/lineedit_bg.png"));
    // A pixmap that fails to load has size 0 by 0 and would leave the field without area, so the
    // image must be in the resources.
    setFixedSize(m_background.size());
    m_unit->setFixedHeight(m_background.height() - 2);
    // The right quarter stays free for the unit and the arrows; an image 100 pixels wide gives a
    // margin of 25.
    setTextMargins(5, 1, m_background.width() / 4, 1);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    row->addWidget(m_unit, 0, Qt::AlignCenter);
    auto *arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addStretch();
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);
    arrows->addStretch();
    row->addLayout(arrows);

    connect(m_up, &QPushButton::clicked, this, &TrelLineEdit::on_upbtn_clicked);
    connect(m_down, &QPushButton::clicked, this, &TrelLineEdit::on_downbtn_clicked);
}

TrelLineEdit::~TrelLineEdit() = default;

// A step past the maximum is refused, not clamped: with step 1 and maximum 360, 359.5 stays as it
// is.
void TrelLineEdit::on_upbtn_clicked()
{
    if (m_disconnect)
        return;
    // Kept even when the step below is disabled or refused. Text that is no number reads as 0, so
    // an empty field steps up to 1 with the default step.
    m_resetValue = text().toFloat();
    if (!b_stepEnabled)
        return;
    const float value = text().toFloat() + m_step;
    // In double: in float the epsilon vanishes beside the bound and the bound itself
    // could never be reached.
    if (!(double(value) < double(m_maximum) + FLT_EPSILON))
        return;
    setText(QString::number(double(value), 'g', 6));
}

void TrelLineEdit::on_downbtn_clicked()
{
    if (m_disconnect)
        return;
    m_resetValue = text().toFloat();
    if (!b_stepEnabled)
        return;
    const float value = text().toFloat() - m_step;
    if (!(double(value) > double(m_minimum) - FLT_EPSILON))
        return;
    // A remainder of float steps near zero would show as "-1e-07".
    if (std::fabs(value) < FLT_EPSILON)
        setText(QStringLiteral("0"));
    else
        setText(QString::number(double(value), 'g', 6));
}

void TrelLineEdit::resetValue()
{
    setText(tr("%1").arg(shortestText(m_resetValue)));
}

void TrelLineEdit::setDoubleRange(float minimum, float maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    auto *validator = new QDoubleValidator(minimum, maximum, 2, this);
    validator->setNotation(QDoubleValidator::StandardNotation);
    setValidator(validator);
    // Rewrites the present text as a number without clamping it; an empty field becomes "0".
    setText(QString::number(double(text().toFloat()), 'g', 6));
}

void TrelLineEdit::setIntRange(int minimum, int maximum)
{
    setValidator(new QIntValidator(minimum, maximum, this));
}

void TrelLineEdit::setDecimal(int decimals)
{
    auto *validator = new QDoubleValidator(this);
    validator->setDecimals(decimals);
    setValidator(validator);
}

void TrelLineEdit::showUnit(const QString &image)
{
    m_unit->setPixmap(QPixmap(image));
    m_unit->setStyleSheet(QStringLiteral("border:0px"));
}

void TrelLineEdit::mmlabelshow()
{
    showUnit(QStringLiteral(":/image/unit_mm"));
}

void TrelLineEdit::degreelabelshow()
{
    showUnit(QStringLiteral(":/image/unit_degree"));
}

void TrelLineEdit::secondlabelshow()
{
    showUnit(QStringLiteral(":/image/unit_sec"));
}

void TrelLineEdit::mmPreMinlabelshow()
{
    // The resources hold no other unit image.
    showUnit(QStringLiteral(":/image/unit_sec"));
}

void TrelLineEdit::nolabel()
{
    // showUnit() sets a pixmap but does not show the label again, so a unit chosen later stays
    // hidden.
    m_unit->hide();
}

void TrelLineEdit::closebtns()
{
    m_unit->close();
    m_up->close();
    m_down->close();
}

void TrelLineEdit::mousePressEvent(QMouseEvent *event)
{
    // Clicking into a field without focus emits this twice, from focusInEvent() and here, so
    // receivers must bear repeats.
    emit selectFacesignal();
    QLineEdit::mousePressEvent(event);
}

void TrelLineEdit::focusInEvent(QFocusEvent *event)
{
    emit selectFacesignal();
    QLineEdit::focusInEvent(event);
}

void TrelLineEdit::focusOutEvent(QFocusEvent *event)
{
    emit focusOuted();
    QLineEdit::focusOutEvent(event);
}

#include "moc_TrelLineEdit.cpp"
