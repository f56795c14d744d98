#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;

// The frameless sign-in window of the account service: e-mail and password, the
// remember-me box, and the links to the account pages of the maker's web site.
class TrelLoginWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TrelLoginWindow(QWidget *parent = nullptr);

    void retranslateText();
    bool isWaiting() const { return m_waiting; }

signals:
    void loginInSuccessfully();

public slots:
    void on_pushButton_signIn_clicked();
    void on_pushButton_signUp_clicked();
    void on_pushButton_forgotPassword_clicked();
    void on_pushButton_close_clicked();
    void remeberPassword(bool isRemeber);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void buildForm();
    void showError(const QString &text);

    QWidget *m_titleStrip = nullptr;
    QLabel *m_titleLabel = nullptr;
    QPushButton *m_closeButton = nullptr;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_errorLabel = nullptr;
    QCheckBox *m_remember = nullptr;
    QLabel *m_rememberLabel = nullptr;
    QPushButton *m_forgotPassword = nullptr;
    QPushButton *m_signUp = nullptr;
    QPushButton *m_signIn = nullptr;
    QNetworkAccessManager *m_network = nullptr;

    QString m_emptyInputText;
    QString m_connectionText;
    QString m_rejectionText;
    QString m_emailPlaceholder;
    QString m_passwordPlaceholder;
    QPoint m_dragOffset;
    bool m_waiting = false;
};
