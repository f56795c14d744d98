#include "widgets/TrelProgressBar.h"

#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <cmath>

QPushButton *probar_btn = nullptr;

TrelProgressBar::TrelProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::WindowModal);
    m_pendingPaint.setSingleShot(true);
    connect(&m_pendingPaint, &QTimer::timeout, this, [this] { repaint(); });
}

void TrelProgressBar::setCancelButton(QPushButton *button)
{
    if (m_cancelButton)
        disconnect(m_cancelButton, nullptr, this, nullptr);
    m_cancelButton = button;
    if (button)
        connect(button, &QPushButton::clicked, this, &TrelProgressBar::calcelJob);
}

void TrelProgressBar::setInfo(const QString &caption, int value)
{
    const bool captionChanged = caption != m_caption;
    const int before = this->value();
    const bool wasVisible = isVisible();
    m_caption = caption;
    // The base class paints at once whenever the value moved since its own paint, which
    // this bar never calls, so every step composed the whole window; when to paint is
    // decided below.
    const bool updatesWereOn = !testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setValue(value);
    setAttribute(Qt::WA_UpdatesDisabled, !updatesWereOn);
    if (this->value() != 0 && this->value() != 100) {
        show();
        if (m_cancelButton)
            m_cancelButton->setVisible(m_showButton);
    } else {
        hide();
        if (m_cancelButton)
            m_cancelButton->hide();
        m_showButton = true;
    }
    if (!isVisible())
        return;
    // Panels shown since may cover it. Its cancel button goes over it: the bar's box reaches
    // under the button, and raised alone it took the button's clicks, so that a job could
    // not be cancelled with the mouse.
    QWidget *top = m_cancelButton && m_cancelButton->parentWidget() == parentWidget()
                       ? static_cast<QWidget *>(m_cancelButton)
                       : this;
    const QObjectList &siblings = parentWidget() ? parentWidget()->children() : QObjectList();
    if (siblings.isEmpty() || siblings.last() != top) {
        raise();
        if (top != this)
            top->raise();
    }
    // Each paint of the bar composes the whole window with the 3D view in it, which under
    // a software renderer costs as much as a tenth of a slicing job's second, on the
    // cores the job runs on. A change of caption or the bar's first showing is painted at
    // once, and the value at most every kRepaintInterval ms: often enough to look smooth,
    // and synchronously, so that a job on this thread shows its progress too.
    if (!wasVisible || captionChanged || !m_lastPaint.isValid()
        || m_lastPaint.elapsed() >= kRepaintInterval) {
        m_pendingPaint.stop();
        repaint();
    } else if (this->value() != before && !m_pendingPaint.isActive()) {
        m_pendingPaint.start(int(kRepaintInterval - m_lastPaint.elapsed()));
    }
}

void TrelProgressBar::setCloseBtnshow(bool show)
{
    if (m_cancelButton)
        m_cancelButton->setVisible(show);
    m_showButton = show;
}

void TrelProgressBar::calcelJob()
{
    setInfo(QString(), 0);
    emit sig_cancelJob();
}

void TrelProgressBar::paintEvent(QPaintEvent *)
{
    m_lastPaint.start();
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.drawPixmap(QRect(2, 2, w - 4, 10),
                       QPixmap(QStringLiteral(":/image/processbar_bg.png")));
    const int span = maximum() - minimum();
    if (span > 0) {
        const int fill = int(std::trunc(double(value() - minimum()) / span * (w - 4)));
        const QRect part(2, 2, fill, 10);
        painter.drawPixmap(part, QPixmap(QStringLiteral(":/image/processbar_fg.png")), part);
    }
    QFont font(QStringLiteral("Arial"), 10, QFont::Bold);
    painter.setFont(font);
    painter.setPen(QColor(QStringLiteral("#FFFFFF")));
    painter.drawText(QRect(0, int(std::trunc(0.45 * h)), w, h / 2), Qt::AlignCenter,
                     m_caption + QStringLiteral("..."));
}

#include "moc_TrelProgressBar.cpp"
