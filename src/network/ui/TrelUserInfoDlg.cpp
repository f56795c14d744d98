#include "network/ui/TrelUserInfoDlg.h"

#include "network/TrelAccount.h"
#include "network/ui/TrelAccountPages.h"
#include "scene/TrelConstants.h"
#include "widgets/TrelThemeColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char *const AccountFieldStyle
    = "QLineEdit{font: bold 16px \"Calibri\"; background:rgb(240,242,245);"
      " border-radius:4px; padding-left:4px; min-height:32px;}";
const char *const AccountButtonStyle
    = "QPushButton{color:white; font: bold 16px \"Calibri\"; background:" TREL_BRAND_COLOR
      "; border:none;"
      " min-height:36px;}"
      "QPushButton:hover{background:" TREL_BRAND_HOVER_COLOR
      ";}QPushButton:pressed{background:" TREL_BRAND_PRESSED_COLOR ";}";

} // namespace

TrelUserInfoDlg::TrelUserInfoDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TrelUserInfoDlg"));
    resize(366, 311);
    setWindowTitle(QStringLiteral("User Account"));

    m_titleStrip = new QWidget(this);
    m_titleStrip->setObjectName(QStringLiteral("widget"));
    m_titleStrip->setMaximumHeight(38);
    m_titleStrip->setAttribute(Qt::WA_StyledBackground);
    m_titleStrip->setStyleSheet(
        QStringLiteral("#widget{background:" TREL_BRAND_COLOR ";} QLabel{color:white;}"));
    TrelAccountPages::makeTitleStrip(m_titleStrip, "pushButton", m_titleLabel, m_closeButton);
    m_titleLabel->setText(QStringLiteral(" User Account"));

    m_userName = new QLineEdit(this);
    m_userName->setObjectName(QStringLiteral("lineEdit_username"));
    m_userName->setEnabled(false);
    m_userName->setStyleSheet(QLatin1String(AccountFieldStyle));
    m_userName->addAction(QIcon(QStringLiteral(":/image/account.png")), QLineEdit::LeadingPosition);
    m_email = new QLineEdit(this);
    m_email->setObjectName(QStringLiteral("lineEdit_email"));
    m_email->setEnabled(false);
    m_email->setStyleSheet(QLatin1String(AccountFieldStyle));
    m_email->addAction(QIcon(QStringLiteral(":/image/email.png")), QLineEdit::LeadingPosition);
    m_logout = new QPushButton(this);
    m_logout->setObjectName(QStringLiteral("bt_logout"));
    m_logout->setStyleSheet(QLatin1String(AccountButtonStyle));
    m_changePassword = new QPushButton(this);
    m_changePassword->setObjectName(QStringLiteral("bt_changepassword"));
    m_changePassword->setStyleSheet(QLatin1String(AccountButtonStyle));
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("username"));
    QFont nameFont = m_nameLabel->font();
    nameFont.setPointSize(9);
    m_nameLabel->setFont(nameFont);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 20);
    layout->setSpacing(12);
    layout->addWidget(m_titleStrip);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(30, 10, 30, 0);
    body->setSpacing(12);
    body->addWidget(m_userName);
    body->addWidget(m_email);
    body->addWidget(m_logout);
    body->addWidget(m_changePassword);
    body->addWidget(m_nameLabel);
    layout->addLayout(body);
    layout->addStretch(1);
    setTabOrder(m_userName, m_email);
    setTabOrder(m_email, m_logout);
    setTabOrder(m_logout, m_changePassword);
    setTabOrder(m_changePassword, m_closeButton);

    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    setWindowModality(Qt::ApplicationModal);
    setStyleSheet(QStringLiteral("QDialog{border: 0px solid rgb(189,189,189);"
                                 " background:rgb(64, 64, 64);} QDialog{color:" TREL_TEXT_COLOR
                                 ";}"));
    QPalette dialogPalette = palette();
    dialogPalette.setColor(QPalette::All, QPalette::Base, Qt::white);
    setPalette(dialogPalette);
    setAutoFillBackground(true);

    connect(m_changePassword, &QPushButton::clicked, this, &TrelUserInfoDlg::onChangedPassword);
    connect(m_logout, &QPushButton::clicked, this, &TrelUserInfoDlg::Logout);
    connect(m_closeButton, &QPushButton::clicked, this,
            &TrelUserInfoDlg::on_m_pBtnUserInfoClose_clicked);
    // The form's connection by object name, made by hand: the dialog's other
    // on_... slots name no object of the form.
    connect(m_closeButton, &QPushButton::clicked, this, &TrelUserInfoDlg::on_pushButton_clicked);
    retranslateUi();
}

void TrelUserInfoDlg::getUserInfo()
{
    const TrelAccount::User *user = TrelAccount::User::getInstance();
    m_userName->setText(user->lastname() + user->firstname());
    m_email->setText(user->email());
}

void TrelUserInfoDlg::retranslateUi()
{
    m_email->setText(tr("Email:"));
    m_userName->setText(tr("UserName:"));
    m_changePassword->setText(tr("Change Password"));
    m_logout->setText(tr("Logout"));
    m_titleLabel->setText(tr("User Account"));
}

void TrelUserInfoDlg::onChangedPassword()
{
    TrelAccountPages::open(Trel::WebPath::UserEdit);
}

void TrelUserInfoDlg::Logout()
{
    TrelAccount::User::getInstance()->Logout();
    hide();
}

void TrelUserInfoDlg::on_m_pBtnUserInfoClose_clicked()
{
    hide();
}

void TrelUserInfoDlg::on_pushButton_clicked()
{
    hide();
}

void TrelUserInfoDlg::on_m_pBbtUserInfologout_clicked()
{
    hide();
}

void TrelUserInfoDlg::on_m_pBtnUserInfoChangePwd_clicked()
{
    onChangedPassword();
}

void TrelUserInfoDlg::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = event->globalPosition().toPoint() - pos();
    }
    event->accept();
}

void TrelUserInfoDlg::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && event->buttons() == Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
    event->accept();
}

void TrelUserInfoDlg::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    event->accept();
}

#include "moc_TrelUserInfoDlg.cpp"
