#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

// Buttons drawn from a horizontal strip of equal state frames. Frames of the four-frame
// buttons: 0 normal, 1 pointer over, 2 pressed or selected, 3 disabled (and, for the push
// buttons, after a click).
namespace TrelStrip {
// Draws frame `state` of `image` (frames of frameSize side by side) over the whole of
// `target`; a frame outside the image draws nothing.
void paintFrame(QWidget *target, const QPixmap &image, QSize frameSize, int state);
} // namespace TrelStrip

class TrelButton : public QPushButton
{
public:
    typedef int ButtonStatus;

    explicit TrelButton(QWidget *parent = nullptr);

    void loadPixmap(const QString &path);
    void setStatus(ButtonStatus status) { m_status = status; }
    ButtonStatus status() const { return m_status; }
    // Not an override: the base's setEnabled changes the enabled state but not the frame.
    void setEnabled(bool enabled);
    void setSerialNumber(const QString &number) { m_serialNumber = number; }
    QString getSerialNumber() const { return m_serialNumber; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    void setFrameFromStrip(int frames);

    QString m_serialNumber;
    ButtonStatus m_status = 0;
    QPixmap m_image;
    QSize m_frame;
};

class TrelPushButton : public TrelButton
{
public:
    explicit TrelPushButton(QWidget *parent = nullptr);

    // fitToButton: scale the image to the button's current size and use it as one frame.
    void loadPixmap(const QString &path, bool fitToButton);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// Keeps the push button's own mouse logic; a click selects (2), a click on a selected
// button gives 3.
class TrelSelectPushButton : public TrelButton
{
public:
    explicit TrelSelectPushButton(QWidget *parent = nullptr);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};

// Two frames: 0 normal, 1 while hovered or pressed.
class TrelToolButton : public QToolButton
{
public:
    explicit TrelToolButton(QWidget *parent = nullptr);

    void loadPixmap(const QString &path);
    void setMousePress(bool pressed);
    int drawnState() const { return (m_hover || m_pressed) ? 1 : 0; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_image;
    QSize m_frame;
    bool m_pressed = false;
    bool m_hover = false;
};
