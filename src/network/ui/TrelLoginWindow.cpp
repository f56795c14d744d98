#include "network/ui/TrelLoginWindow.h"

#include "network/TrelAccount.h"
#include "network/TrelCredentialStore.h"
#include "network/ui/TrelAccountPages.h"
#include "scene/TrelConstants.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TrelLoginWindow::TrelLoginWindow(QWidget *parent)
    : QWidget(parent)
{
    buildForm();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    setWindowModality(Qt::ApplicationModal);
    setContentsMargins(0, 0, 0, 0);
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::All, QPalette::Base, Qt::white);
    setPalette(windowPalette);
    setAutoFillBackground(true);
    m_network = new QNetworkAccessManager(this);
    m_errorLabel->hide();
    retranslateText();
    connect(m_signIn, &QPushButton::clicked, this, &TrelLoginWindow::on_pushButton_signIn_clicked);
    connect(m_signUp, &QPushButton::clicked, this, &TrelLoginWindow::on_pushButton_signUp_clicked);
    connect(m_forgotPassword, &QPushButton::clicked, this,
            &TrelLoginWindow::on_pushButton_forgotPassword_clicked);
    connect(m_closeButton, &QPushButton::clicked, this,
            &TrelLoginWindow::on_pushButton_close_clicked);
}

void TrelLoginWindow::buildForm()
{
    setObjectName(QStringLiteral("TrelLoginWindow"));
    resize(367, 274);
    // Its looks come from the application style sheet, by the object names below, all
    // but the message line's own red.

    m_titleStrip = new QWidget(this);
    m_titleStrip->setObjectName(QStringLiteral("widget"));
    m_titleStrip->setGeometry(0, 0, 367, 41);
    TrelAccountPages::makeTitleStrip(m_titleStrip, "pushButton_close", m_titleLabel, m_closeButton);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("error_label"));
    m_errorLabel->setStyleSheet(QStringLiteral("color:red"));

    m_userName = new QLineEdit(this);
    m_userName->setObjectName(QStringLiteral("lineEdit_username"));
    m_userName->addAction(QIcon(QStringLiteral(":/image/email.png")), QLineEdit::LeadingPosition);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("lineEdit_password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->addAction(QIcon(QStringLiteral(":/image/password.png")),
                          QLineEdit::LeadingPosition);

    m_remember = new QCheckBox(this);
    m_remember->setObjectName(QStringLiteral("checkBox"));
    m_rememberLabel = new QLabel(this);
    m_rememberLabel->setObjectName(QStringLiteral("label_2"));
    m_rememberLabel->setFixedWidth(121);
    m_forgotPassword = new QPushButton(this);
    m_forgotPassword->setObjectName(QStringLiteral("pushButton_forgotPassword"));
    m_forgotPassword->setFixedWidth(140);
    m_signUp = new QPushButton(this);
    m_signUp->setObjectName(QStringLiteral("pushButton_signUp"));
    m_signIn = new QPushButton(this);
    m_signIn->setObjectName(QStringLiteral("pushButton_signIn"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 45, 30, 20);
    layout->setSpacing(8);
    layout->addWidget(m_errorLabel);
    layout->addWidget(m_userName);
    layout->addWidget(m_password);
    auto *rememberRow = new QHBoxLayout;
    rememberRow->addWidget(m_remember);
    rememberRow->addWidget(m_rememberLabel);
    rememberRow->addStretch(1);
    rememberRow->addWidget(m_forgotPassword);
    layout->addLayout(rememberRow);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_signUp);
    buttonRow->addWidget(m_signIn);
    layout->addLayout(buttonRow);
    layout->addStretch(1);
}

void TrelLoginWindow::retranslateText()
{
    setWindowTitle(tr("Form"));
    m_titleLabel->setText(tr("Login"));
    m_rememberLabel->setText(tr("Remember me"));
    m_forgotPassword->setText(tr("          Forgot Password"));
    m_signUp->setText(tr("Sign up"));
    m_signIn->setText(tr("Sign in"));
    m_emptyInputText = tr("Please enter email or password.");
    m_connectionText = tr("Failed to connect to server.Please try again later.");
    m_rejectionText = tr("Invalid email or password.");
    m_emailPlaceholder = tr("Email");
    m_passwordPlaceholder = tr("Password");
}

void TrelLoginWindow::showError(const QString &text)
{
    m_errorLabel->setText(text);
    m_errorLabel->show();
}

void TrelLoginWindow::on_pushButton_signIn_clicked()
{
    // The wait runs the event loop: a second Return must not start a nested sign-in.
    if (m_waiting)
        return;
    const QString email = m_userName->text();
    const QString password = m_password->text();
    if (email.isEmpty() || password.isEmpty()) {
        showError(m_emptyInputText);
        return;
    }
    m_errorLabel->hide();
    m_waiting = true;
    m_signIn->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QPointer<TrelLoginWindow> alive(this);
    const TrelAccount::SignInOutcome outcome = TrelAccount::signIn(
        *m_network, email, password, [alive] { return alive && alive->isVisible(); });
    QApplication::restoreOverrideCursor();
    if (!alive)
        return;
    m_waiting = false;
    m_signIn->setEnabled(true);

    switch (outcome) {
    case TrelAccount::SignInOutcome::Accepted:
        remeberPassword(m_remember->isChecked());
        m_errorLabel->hide();
        close();
        emit loginInSuccessfully();
        break;
    case TrelAccount::SignInOutcome::EmptyInput:
        showError(m_emptyInputText);
        break;
    case TrelAccount::SignInOutcome::ConnectionFailed:
        showError(m_connectionText);
        break;
    case TrelAccount::SignInOutcome::Abandoned:
        break;
    case TrelAccount::SignInOutcome::Rejected:
        showError(m_rejectionText);
        break;
    }
}

void TrelLoginWindow::on_pushButton_signUp_clicked()
{
    TrelAccountPages::open(Trel::WebPath::UserSignUp);
}

void TrelLoginWindow::on_pushButton_forgotPassword_clicked()
{
    TrelAccountPages::open(Trel::WebPath::UserForgotPassword);
}

void TrelLoginWindow::on_pushButton_close_clicked()
{
    close();
}

void TrelLoginWindow::remeberPassword(bool isRemeber)
{
    TrelAccount::rememberCredentials(isRemeber, m_userName->text(), m_password->text());
}

void TrelLoginWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        on_pushButton_signIn_clicked();
    event->accept();
}

void TrelLoginWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    TrelAccount::RememberedLogin login;
    if (!TrelAccount::rememberedLogin(login))
        return;
    m_userName->setText(login.email);
    m_password->setText(login.password);
    m_userName->setPlaceholderText(m_emailPlaceholder);
    m_password->setPlaceholderText(m_passwordPlaceholder);
    m_remember->setChecked(true);
}

void TrelLoginWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - pos();
    event->accept();
}

void TrelLoginWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::NoButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
    event->accept();
}

#include "moc_TrelLoginWindow.cpp"
