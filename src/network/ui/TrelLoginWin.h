#pragma once

#include <QDialog>
#include <QLocale>
#include <QPoint>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QParallelAnimationGroup;
class QPushButton;
class TrelTextButton;

// The sign-up page of the older sign-in dialog: posts a new account to the
// account-creation service.
class TrelRegisterWin : public QDialog
{
    Q_OBJECT
public:
    explicit TrelRegisterWin(QWidget *parent = nullptr);

    TrelTextButton *cancelButton() const { return m_cancel; }

public slots:
    void submit_clicked();

private:
    QLabel *m_picture = nullptr;
    QLineEdit *m_firstName = nullptr;
    QLineEdit *m_lastName = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_password = nullptr;
    TrelTextButton *m_submit = nullptr;
    TrelTextButton *m_cancel = nullptr;
    QNetworkAccessManager *m_network = nullptr;
};

// The older, light sign-in dialog with its sign-up page stacked in the same place.
// Nothing in the window creates it.
class TrelLoginWin : public QDialog
{
    Q_OBJECT
public:
    explicit TrelLoginWin(QWidget *parent = nullptr,
                          const QString &localeName = QLocale::system().name());

    void init();
    void retranslateUi();
    void showAnimation(bool show);
    void remeberPassword(bool isRemeber);
    static bool isContainsInvalidSymbol(const QString &text);

    QParallelAnimationGroup *animation() const { return m_animation; }

public slots:
    void onLogin_clicked();
    void onSign_clicked();
    void onForgetpassword_clicked();
    void onClose_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_wide = false;
    QWidget *m_loginPage = nullptr;
    QWidget *m_signUpPage = nullptr;
    TrelRegisterWin *m_register = nullptr;
    QLabel *m_titleLabel = nullptr;
    QPushButton *m_closeButton = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QCheckBox *m_rememberMe = nullptr;
    TrelTextButton *m_forgetPassword = nullptr;
    TrelTextButton *m_login = nullptr;
    TrelTextButton *m_signUp = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    QParallelAnimationGroup *m_animation = nullptr;
    QString m_emptyInputText;
    QString m_connectionText;
    QString m_rejectionText;
    QPoint m_dragOffset;
    bool m_waiting = false;
};
