/*
 * Drives a frameless About dialog: the form's setupUi creates the widgets and connects the close
 * and OK slots by name. Construction leaves the version label blank, so reTranslateUi has to run
 * before the box can show a version. With no title bar to grab, the window is dragged by its own
 * mouse handlers, where press, move and release share a flag and an offset.
 */
#include "shell/AboutUsUI.h"

#include "shell/AboutUsUIForm.h"
#include "shell/TrelWebPages.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

const Qt::WindowFlags dialogFlags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint;

} // namespace

AboutUsUI::AboutUsUI(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui_AboutTrelDialog>())
{
    m_ui->setupUi(this);
    setWindowFlags(dialogFlags);
    setWindowModality(Qt::ApplicationModal);
}

AboutUsUI::~AboutUsUI() = default;

// setWindowFlags hides a window that is already showing, so this belongs before show().
void AboutUsUI::initWidget()
{
    setWindowFlags(dialogFlags);
    setWindowModality(Qt::ApplicationModal);
}

// "VERSION:x" is shown as "x"; a string of eight characters or fewer gives an empty label.
void AboutUsUI::reTranslateUi()
{
    m_ui->retranslateUi(this);
    // The stored version carries the prefix "VERSION:".
    m_ui->m_pLabelSoftVersion->setText(tr("%1").arg(QCoreApplication::applicationVersion().mid(8)));
}

void AboutUsUI::on_m_pBtnAboutusClose_clicked()
{
    close();
}

void AboutUsUI::on_About_OK_clicked()
{
    hide();
}

void AboutUsUI::on_onlineHelp_clicked()
{
    TrelWebPages::open(TrelWebPages::pageUrl(QLatin1String(TrelWebPages::SoftHelpPath)));
    close();
}

void AboutUsUI::on_releaseNote_clicked()
{
    TrelWebPages::open(TrelWebPages::pageUrl(QLatin1String(TrelWebPages::VersionNotesPath)));
    close();
}

void AboutUsUI::on_update_clicked()
{
    emit sig_updateSoftWare();
    close();
}

void AboutUsUI::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // Global coordinates hold still while the window moves: a press at (500, 300) on a window at
    // (400, 250) stores (100, 50).
    m_dragOffset = event->globalPosition().toPoint() - pos();
    event->accept();
}

void AboutUsUI::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || event->buttons() != Qt::LeftButton)
        return;
    move(event->globalPosition().toPoint() - m_dragOffset);
    event->accept();
}

// The release of any button ends the drag.
void AboutUsUI::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

void AboutUsUI::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(39, 41, 49));
    painter.drawRect(12, 12, width() - 24, height() - 24);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawRoundedRect(QRectF(0, 0, width(), height()), 5, 5, Qt::AbsoluteSize);
    painter.end();
    QDialog::paintEvent(event);
}

#include "moc_AboutUsUI.cpp"
