#include "widgets/TrelWidget.h"

#include "widgets/TrelThemeColors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kPanel(39, 41, 49);
} // namespace

TrelWidget::TrelWidget(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(50, 50);
    // Written as rules: a sheet that starts with a bare declaration is read as declarations
    // for every widget, and the rules after it are dropped. Labels without a colour of their
    // own would keep the palette's dark text on the dark panel.
    setStyleSheet(
        QStringLiteral("*{background-color: rgb(39, 41, 49);}QLabel{color: " TREL_TEXT_COLOR ";}"
                       "QLabel#title_label{color: #ffffff;}"));
}

void TrelWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPanel);
    painter.drawRect(rect().adjusted(12, 12, -12, -12));
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 5, 5);
    painter.fillPath(path, kPanel);
}

void TrelWidget::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void TrelWidget::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void TrelWidget::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

TrelFrameWidget::TrelFrameWidget(QWidget *parent)
    : TrelWidget(parent)
{}

TrelImageView::TrelImageView(QWidget *parent)
    : QWidget(parent)
{}

void TrelImageView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void TrelImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    const QImage scaled = m_image.scaledToHeight(height(), Qt::FastTransformation);
    QPainter painter(this);
    painter.drawImage(width() / 2 - scaled.width() / 2, 0, scaled);
}
