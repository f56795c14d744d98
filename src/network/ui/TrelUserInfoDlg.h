#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QLineEdit;
class QPushButton;

// The signed-in account: name and e-mail, read-only, with sign-out and the link to
// the account's edit page.
class TrelUserInfoDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TrelUserInfoDlg(QWidget *parent = nullptr);

    void getUserInfo();
    void retranslateUi();

public slots:
    void onChangedPassword();
    void Logout();
    void on_m_pBtnUserInfoClose_clicked();
    void on_pushButton_clicked();
    void on_m_pBbtUserInfologout_clicked();
    void on_m_pBtnUserInfoChangePwd_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *m_titleStrip = nullptr;
    QLabel *m_titleLabel = nullptr;
    QPushButton *m_closeButton = nullptr;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_email = nullptr;
    QPushButton *m_logout = nullptr;
    QPushButton *m_changePassword = nullptr;
    QLabel *m_nameLabel = nullptr;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
