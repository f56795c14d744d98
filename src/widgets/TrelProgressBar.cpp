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
    m_caption = caption;
    setValue(value);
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
    raise();
    update();
    repaint();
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
