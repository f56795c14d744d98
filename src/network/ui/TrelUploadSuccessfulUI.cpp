#include "network/ui/TrelUploadSuccessfulUI.h"

#include "network/TrelWebService.h"
#include "network/ui/TrelNetworkUiLog.h"
#include "scene/TrelConstants.h"
#include "widgets/TrelThemeColors.h"

#include <QDebug>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

void Ui_TrelUploadSuccessfulUI::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("TrelUploadSuccessfulUI"));
    form->resize(500, 324);
    form->setWindowTitle(QStringLiteral("Form"));
    label_image = new QLabel(form);
    label_image->setObjectName(QStringLiteral("label_image"));
    label_image->setGeometry(0, 0, 500, 324);
}

TrelUploadSuccessfulUI::TrelUploadSuccessfulUI(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_TrelUploadSuccessfulUI>())
{
    m_ui->setupUi(this);
    initWidget();
}

TrelUploadSuccessfulUI::~TrelUploadSuccessfulUI() = default;

void TrelUploadSuccessfulUI::initWidget()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    setWindowModality(Qt::ApplicationModal);
    setStyleSheet(QStringLiteral("QDialog{border: 2px solid rgb(189,189,189);}"));
    m_palette = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        m_palette.setColor(group, QPalette::Base, Qt::white);
    setPalette(m_palette);
    setAutoFillBackground(true);

    QLabel *image = m_ui->label_image;
    m_ui->closeButton = new QPushButton(image);
    m_ui->closeButton->setObjectName(QStringLiteral("closeButton"));
    m_ui->closeButton->setGeometry(472, 12, 16, 16);
    m_ui->closeButton->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(:/image/upload_close_btn.png);}"
                       "QPushButton:hover{border-image:url(:/image/upload_close_hover.png);}"
                       "QPushButton:pressed{border-image:url(:/image/upload_close_clicked.png);}"));

    m_ui->label_right = new QLabel(image);
    m_ui->label_right->setObjectName(QStringLiteral("label_right"));
    m_ui->label_right->setGeometry(221, 46, 57, 57);

    m_ui->label_text = new QLabel(image);
    m_ui->label_text->setGeometry(161, 130, 190, 25);
    m_ui->label_text->setStyleSheet(
        QStringLiteral("font-size:20px;font-family:\"DIN\";color:black;line-height:25px;"));
    m_ui->label_text->setText(QStringLiteral("Upload successfully"));

    m_ui->visitButton = new QPushButton(image);
    m_ui->visitButton->setObjectName(QStringLiteral("visitButton"));
    m_ui->visitButton->setGeometry(144, 196, 214, 40);
    m_ui->visitButton->setText(QStringLiteral("Visit TREL Cloud"));
    m_ui->visitButton->setStyleSheet(
        QStringLiteral("QPushButton{background-color:" TREL_BRAND_COLOR
                       ";border-radius:4px;color:white;font-size:16px;"
                       "font-family:\"DINBoldAlternate\";}"
                       "QPushButton:hover{background-color:#7FD1F0;}"
                       "QPushButton:pressed{background-color:#0485CF;}"));

    m_ui->completeButton = new QPushButton(image);
    m_ui->completeButton->setObjectName(QStringLiteral("completeButton"));
    m_ui->completeButton->setGeometry(144, 243, 214, 40);
    m_ui->completeButton->setText(QStringLiteral("Complete"));
    m_ui->completeButton->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:white;border:1px solid " TREL_BRAND_COLOR
        ";border-radius:4px;"
        "color:" TREL_BRAND_COLOR ";font-size:16px;font-family:\"DINBoldAlternate\";}"
        "QPushButton:hover{background-color:#7FD1F0;}"
        "QPushButton:pressed{background-color:#0485CF;}"));

    connect(m_ui->closeButton, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_ui->completeButton, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_ui->visitButton, &QPushButton::clicked, this, [] {
        if (!TrelWebService::openHttpsPage(cloudPage()))
            qCDebug(lcTrelNetworkUi) << "TrelUploadSuccessfulUI"
                                     << "no cloud page to open";
    });
}

QUrl TrelUploadSuccessfulUI::cloudPage()
{
    return TrelWebService::serviceUrl(TrelWebService::CloudHostAddress,
                                      TrelWebService::PrivateCloudsPath);
}

void TrelUploadSuccessfulUI::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = event->globalPosition().toPoint() - pos();
    }
    event->accept();
}

void TrelUploadSuccessfulUI::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && event->buttons() == Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
    event->accept();
}

void TrelUploadSuccessfulUI::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

#include "moc_TrelUploadSuccessfulUI.cpp"
