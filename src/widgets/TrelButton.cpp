/*
 * Draws push and tool buttons from strips of state frames. Mouse, enter and leave handlers change
 * a state, and the paint handler cuts the matching frame from the strip in place of the native
 * button look. Loading a pixmap also fixes the widget's size to one frame. Where a press or
 * release handler does not pass the event to the base class, clicked is emitted by hand.
 */
#include "widgets/TrelButton.h"

#include <QMouseEvent>
#include <QPainter>

namespace TrelStrip {

void paintFrame(QWidget *target, const QPixmap &image, QSize frameSize, int state)
{
    if (image.isNull() || frameSize.isEmpty() || state < 0)
        return;
    // For a strip 400 wide with four frames of 100, state 2 reads x from 200 to 299.
    const QRect source(state * frameSize.width(), 0, frameSize.width(), frameSize.height());
    if (!image.rect().contains(source))
        return;
    QPainter painter(target);
    painter.drawPixmap(target->rect(), image, source);
}

} // namespace TrelStrip

TrelButton::TrelButton(QWidget *parent)
    : QPushButton(parent)
{}

// The image must be loaded first. Integer division drops spare pixels at the right end: a width of
// 402 gives four frames of 100.
void TrelButton::setFrameFromStrip(int frames)
{
    m_frame = QSize(m_image.width() / frames, m_image.height());
    setFixedSize(m_frame);
}

void TrelButton::loadPixmap(const QString &path)
{
    m_image.load(path);
    setFrameFromStrip(4);
}

void TrelButton::setEnabled(bool enabled)
{
    QPushButton::setEnabled(enabled);
    // Enabling shows the normal frame even under the pointer; the hover frame returns with the
    // next enter event.
    m_status = enabled ? 0 : 3;
    update();
}

void TrelButton::enterEvent(QEnterEvent *)
{
    if (!isEnabled())
        return;
    m_status = 1;
    update();
}

void TrelButton::leaveEvent(QEvent *)
{
    if (!isEnabled())
        return;
    m_status = 0;
    update();
}

void TrelButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    m_status = 2;
    update();
}

void TrelButton::mouseReleaseEvent(QMouseEvent *)
{
    if (!isEnabled())
        return;
    emit clicked(false);
    m_status = 1;
    update();
}

void TrelButton::paintEvent(QPaintEvent *)
{
    TrelStrip::paintFrame(this, m_image, m_frame, m_status);
}

TrelPushButton::TrelPushButton(QWidget *parent)
    : TrelButton(parent)
{}

void TrelPushButton::loadPixmap(const QString &path, bool fitToButton)
{
    m_image.load(path);
    if (!fitToButton) {
        setFrameFromStrip(4);
        return;
    }
    // size() is read now, so the button needs its intended size before this call.
    m_image = m_image.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    m_frame = size();
    setFixedSize(m_frame);
}

void TrelPushButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isEnabled())
        update();
}

void TrelPushButton::mouseReleaseEvent(QMouseEvent *)
{
    if (!isEnabled())
        return;
    // Set before the signal, so that a receiver which changes the status has the last word.
    m_status = 3;
    update();
    emit clicked(false);
}

TrelSelectPushButton::TrelSelectPushButton(QWidget *parent)
    : TrelButton(parent)
{}

void TrelSelectPushButton::enterEvent(QEnterEvent *event)
{
    // A selected button keeps its frame while the pointer comes and goes.
    if (m_status != 2)
        TrelButton::enterEvent(event);
}

void TrelSelectPushButton::leaveEvent(QEvent *event)
{
    if (m_status != 2)
        TrelButton::leaveEvent(event);
}

void TrelSelectPushButton::mousePressEvent(QMouseEvent *event)
{
    if (isEnabled())
        m_pressed = true;
    QPushButton::mousePressEvent(event);
}

void TrelSelectPushButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed && isEnabled()) {
        m_pressed = false;
        // Changed before the base handler, which can emit clicked, so receivers already read the
        // new status. From 0, 1 or 3 a click gives 2, from 2 it gives 3.
        m_status = m_status == 2 ? 3 : 2;
        update();
    }
    QPushButton::mouseReleaseEvent(event);
}

TrelToolButton::TrelToolButton(QWidget *parent)
    : QToolButton(parent)
{}

void TrelToolButton::loadPixmap(const QString &path)
{
    m_image.load(path);
    m_frame = QSize(m_image.width() / 2, m_image.height());
    setFixedSize(m_frame);
}

void TrelToolButton::setMousePress(bool pressed)
{
    m_pressed = pressed;
    update();
}

void TrelToolButton::enterEvent(QEnterEvent *)
{
    m_hover = true;
}

void TrelToolButton::leaveEvent(QEvent *)
{
    m_hover = false;
}

void TrelToolButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The click goes out on the press, not the release, and the pressed frame stays until
    // setMousePress(false).
    m_pressed = true;
    emit clicked(false);
}

void TrelToolButton::paintEvent(QPaintEvent *)
{
    TrelStrip::paintFrame(this, m_image, m_frame, drawnState());
}
