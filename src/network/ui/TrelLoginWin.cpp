#include "network/ui/TrelLoginWin.h"

#include "network/TrelAccount.h"
#include "network/TrelAccountService.h"
#include "network/TrelCredentialStore.h"
#include "network/ui/TrelAccountPages.h"
#include "network/ui/TrelNetworkUiLog.h"
#include "scene/TrelConstants.h"
#include "widgets/TrelTextButton.h"
#include "widgets/TrelThemeColors.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRandomGenerator>
#include <QSettings>
#include <QVBoxLayout>

namespace {

QLineEdit *makeImageField(const QString &image, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    const QPixmap picture(image);
    field->setFixedSize(picture.isNull() ? QSize(196, 27) : picture.size());
    field->setTextMargins(25, 0, 0, 0);
    return field;
}

} // namespace

TrelRegisterWin::TrelRegisterWin(QWidget *parent)
    : QDialog(parent)
{
    m_network = new QNetworkAccessManager(this);
    m_picture = new QLabel(this);
    m_picture->setPixmap(QPixmap(QStringLiteral(":/image/logwin_register.png")));
    m_picture->setAlignment(Qt::AlignCenter);
    auto field = [this](const char *placeholder) {
        auto *edit = new QLineEdit(this);
        edit->setPlaceholderText(tr(placeholder));
        edit->setTextMargins(25, 0, 0, 0);
        edit->setFixedSize(196, 27);
        return edit;
    };
    m_firstName = field("Firstname");
    m_lastName = field("Lastname");
    m_email = field("Email");
    m_password = field("Password");
    m_password->setEchoMode(QLineEdit::Password);
    m_submit = new TrelTextButton(this);
    m_submit->setText(tr("Submit"));
    m_submit->setDefault(true);
    m_cancel = new TrelTextButton(this);
    m_cancel->setText(tr("Cancel"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_picture);
    layout->addSpacing(10);
    for (QLineEdit *edit : {m_firstName, m_lastName, m_email, m_password})
        layout->addWidget(edit, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    auto *row = new QHBoxLayout;
    row->addWidget(m_submit);
    row->addWidget(m_cancel);
    layout->addLayout(row);
    layout->addStretch(1);
    connect(m_submit, &QPushButton::clicked, this, &TrelRegisterWin::submit_clicked);
}

void TrelRegisterWin::submit_clicked()
{
    // The phrase is the deployment's; without it the service would refuse anyway.
    const QByteArray phrase = QSettings()
                                  .value(QLatin1String(Trel::SettingsKey::AccountCreationPhrase))
                                  .toString()
                                  .toUtf8();
    const int salt = int(QRandomGenerator::global()->bounded(1000));
    const QString query = QStringLiteral("%1?token=%2&salt=%3")
                              .arg(QLatin1String(Trel::WebPath::CreateUser),
                                   TrelAccount::creationToken(phrase, salt))
                              .arg(salt);
    const QUrl url = TrelAccount::creationUrl(query);
    if (phrase.isEmpty() || !TrelAccount::addressRefusal(url).isEmpty())
        return;

    QJsonObject account;
    account.insert(QStringLiteral("email"), m_email->text());
    account.insert(QStringLiteral("firstname"), m_firstName->text());
    account.insert(QStringLiteral("lastname"), m_lastName->text());
    account.insert(QStringLiteral("password"), m_password->text());
    QPointer<TrelRegisterWin> alive(this);
    const TrelAccount::Exchange exchange
        = TrelAccount::post(*m_network, url, QByteArrayLiteral("application/json"),
                            QJsonDocument(account).toJson(QJsonDocument::Compact));
    if (!alive || exchange.outcome != TrelAccount::Exchange::Answered)
        return;
    QJsonParseError error;
    const QJsonDocument reply = QJsonDocument::fromJson(exchange.body, &error);
    if (error.error != QJsonParseError::NoError || !reply.isObject())
        return;
    const QJsonObject object = reply.object();
    if (object.value(QStringLiteral("code")).isDouble())
        qCDebug(lcTrelNetworkUi) << "code" << object.value(QStringLiteral("code")).toInt();
    if (object.value(QStringLiteral("customer_id")).isString())
        qCDebug(lcTrelNetworkUi) << "customer_id"
                                 << object.value(QStringLiteral("customer_id")).toString();
    if (object.value(QStringLiteral("created_at")).isString())
        qCDebug(lcTrelNetworkUi) << "created_at"
                                 << object.value(QStringLiteral("created_at")).toString();
}

TrelLoginWin::TrelLoginWin(QWidget *parent, const QString &localeName)
    : QDialog(parent)
    , m_wide(localeName.startsWith(QLatin1String("es_")))
{
    hide();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    setWindowModality(Qt::ApplicationModal);
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, QColor(233, 233, 233));
    setPalette(windowPalette);
    setAutoFillBackground(true);
    setContentsMargins(0, 0, 0, 0);
    m_network = new QNetworkAccessManager(this);
    init();
    showAnimation(true);
}

void TrelLoginWin::init()
{
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("title_label"));
    m_titleLabel->setStyleSheet(QStringLiteral("color:" TREL_BRAND_COLOR ";"));
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("m_pBtnAboutusClose"));
    m_closeButton->setFixedSize(16, 16);
    m_closeButton->setFlat(true);
    m_closeButton->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(:/image/msb_close.png);}"
                       "QPushButton:hover{border-image:url(:/image/msb_close_hover.png);}"));

    m_loginPage = new QWidget(this);
    m_signUpPage = new QWidget(this);
    m_register = new TrelRegisterWin(m_signUpPage);
    auto *signUpLayout = new QVBoxLayout(m_signUpPage);
    signUpLayout->setContentsMargins(0, 0, 0, 0);
    signUpLayout->addWidget(m_register);
    m_signUpPage->close();

    m_errorLabel = new QLabel(m_loginPage);
    m_errorLabel->setStyleSheet(QStringLiteral("color:red"));
    m_nameEdit = makeImageField(QStringLiteral(":/image/logwin_nameedit.png"), m_loginPage);
    m_nameEdit->setObjectName(QStringLiteral("name_edit"));
    m_passwordEdit = makeImageField(QStringLiteral(":/image/logwin_password.png"), m_loginPage);
    m_passwordEdit->setObjectName(QStringLiteral("password_edit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_rememberMe = new QCheckBox(m_loginPage);
    m_rememberMe->setObjectName(QStringLiteral("remeber_me"));
    m_forgetPassword = new TrelTextButton(m_loginPage);
    m_forgetPassword->setObjectName(QStringLiteral("forgetpassword"));
    m_login = new TrelTextButton(m_loginPage);
    m_login->setDefault(true);
    m_signUp = new TrelTextButton(m_loginPage);
    m_signUp->setObjectName(QStringLiteral("signup"));
    for (TrelTextButton *button : {m_forgetPassword, m_login, m_signUp})
        button->setCursor(Qt::PointingHandCursor);

    auto *layout = new QVBoxLayout(m_loginPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(m_loginPage));
    layout->addSpacing(2);
    layout->addWidget(m_errorLabel, 0, Qt::AlignHCenter);
    layout->addWidget(m_nameEdit, 0, Qt::AlignHCenter);
    layout->addWidget(m_passwordEdit, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    auto *rememberRow = new QHBoxLayout;
    rememberRow->addWidget(m_rememberMe);
    rememberRow->addWidget(m_forgetPassword, 2);
    layout->addLayout(rememberRow);
    layout->addSpacing(5);
    layout->addWidget(m_login, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(m_signUp, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    if (m_wide) {
        setFixedSize(360, 400);
        m_forgetPassword->setFixedSize(300, 35);
        m_login->setFixedSize(110, 28);
        m_signUp->setFixedSize(110, 28);
    } else {
        setFixedSize(340, 313);
        m_forgetPassword->setFixedSize(86, 20);
        m_login->setFixedSize(300, 40);
        m_signUp->setFixedSize(56, 20);
    }

    connect(m_login, &QPushButton::clicked, this, &TrelLoginWin::onLogin_clicked);
    connect(m_signUp, &QPushButton::clicked, this, &TrelLoginWin::onSign_clicked);
    connect(m_forgetPassword, &QPushButton::clicked, this, &TrelLoginWin::onForgetpassword_clicked);
    connect(m_closeButton, &QPushButton::clicked, this, &TrelLoginWin::onClose_clicked);
    connect(m_register->cancelButton(), &QPushButton::clicked, this, [this] {
        m_signUpPage->close();
        m_loginPage->show();
    });
    retranslateUi();
}

void TrelLoginWin::retranslateUi()
{
    m_forgetPassword->setText(tr("Forgot Password?"));
    m_login->setText(tr("Sign in"));
    m_signUp->setText(tr("Sign up"));
    m_nameEdit->setPlaceholderText(tr("E-mail"));
    m_passwordEdit->setPlaceholderText(tr("Password"));
    m_rememberMe->setText(tr("Remember Me"));
    m_titleLabel->setText(tr("Login"));
    m_emptyInputText = tr("Please enter email or password.");
    m_connectionText = tr("Failed to connect to server.Please try again later.");
    m_rejectionText = tr("Invalid email or password.");
}

void TrelLoginWin::showAnimation(bool show)
{
    if (!m_animation) {
        m_animation = new QParallelAnimationGroup(this);
        auto *opacity = new QPropertyAnimation(this, "windowOpacity", m_animation);
        opacity->setDuration(500);
        opacity->setEasingCurve(QEasingCurve::OutQuad);
        m_animation->addAnimation(opacity);
    }
    m_animation->stop();
    auto *opacity = static_cast<QPropertyAnimation *>(m_animation->animationAt(0));
    opacity->setStartValue(show ? 0.0 : 1.0);
    opacity->setEndValue(show ? 1.0 : 0.0);
    m_animation->start();
}

void TrelLoginWin::remeberPassword(bool isRemeber)
{
    TrelAccount::rememberCredentials(isRemeber, m_nameEdit->text(), m_passwordEdit->text());
}

bool TrelLoginWin::isContainsInvalidSymbol(const QString &text)
{
    static const QString invalid = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : text) {
        if (invalid.contains(c))
            return true;
    }
    return false;
}

void TrelLoginWin::onLogin_clicked()
{
    if (m_waiting)
        return;
    m_errorLabel->clear();
    const QString email = m_nameEdit->text();
    const QString password = m_passwordEdit->text();
    if (email.isEmpty() || password.isEmpty()) {
        m_errorLabel->setText(m_emptyInputText);
        return;
    }
    m_waiting = true;
    m_login->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QPointer<TrelLoginWin> alive(this);
    const TrelAccount::SignInOutcome outcome = TrelAccount::signIn(
        *m_network, email, password, [alive] { return alive && alive->isVisible(); });
    QApplication::restoreOverrideCursor();
    if (!alive)
        return;
    m_waiting = false;
    m_login->setEnabled(true);
    switch (outcome) {
    case TrelAccount::SignInOutcome::Accepted:
        remeberPassword(m_rememberMe->isChecked());
        close();
        break;
    case TrelAccount::SignInOutcome::EmptyInput:
        m_errorLabel->setText(m_emptyInputText);
        break;
    case TrelAccount::SignInOutcome::ConnectionFailed:
        m_errorLabel->setText(m_connectionText);
        break;
    case TrelAccount::SignInOutcome::Abandoned:
        break;
    case TrelAccount::SignInOutcome::Rejected:
        m_errorLabel->setText(m_rejectionText);
        break;
    }
}

void TrelLoginWin::onSign_clicked()
{
    TrelAccountPages::open(Trel::WebPath::UserSignUp);
}

void TrelLoginWin::onForgetpassword_clicked()
{
    TrelAccountPages::open(Trel::WebPath::UserForgotPassword);
}

void TrelLoginWin::onClose_clicked()
{
    close();
}

void TrelLoginWin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_login->setEnabled(true);
    TrelAccount::RememberedLogin login;
    if (!TrelAccount::rememberedLogin(login))
        return;
    m_nameEdit->setText(login.email);
    m_passwordEdit->setText(login.password);
    m_rememberMe->setChecked(true);
}

void TrelLoginWin::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    m_titleLabel->move(15, 10);
    m_closeButton->move(width() - 35, 15);
    const QRect pages(25, 40, width() - 50, height() - 60);
    m_loginPage->setGeometry(pages);
    m_signUpPage->setGeometry(pages);
}

void TrelLoginWin::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(0, 0, width(), 50);
}

void TrelLoginWin::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        onLogin_clicked();
    event->accept();
}

void TrelLoginWin::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - pos();
    event->accept();
}

void TrelLoginWin::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::NoButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
    event->accept();
}

void TrelLoginWin::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
}

#include "moc_TrelLoginWin.cpp"
