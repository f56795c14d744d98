#pragma once

#include <QDialog>
#include <QPoint>

#include <memory>

class QPushButton;
class Ui_TrelMessageBox;
struct TrelMessageRequest;

// The one message dialog: a frameless dark box with a type icon, the wrapped text, up to
// three buttons and an optional "Don't show this again" choice kept per key until the
// application version changes. Results: 0 closed, 1 Yes, 2 Cancel, 3 No.
//
// The static entry points go through the dialog seam (TrelDialogs), whose widget provider
// runs the box with run(); tests install a scripted provider and never block.
class TrelMessageBox : public QDialog
{
    Q_OBJECT
public:
    enum MsgType { Question = 1, Error = 2, Information = 3, Success = 4, Warning = 5 };

    TrelMessageBox(const QString &title, const QString &text, QWidget *parent = nullptr,
                   const QString &yesText = QString(), const QString &cancelText = QString(),
                   const QString &noText = QString());
    ~TrelMessageBox() override;

    static int info(QWidget *parent, const QPoint &pos, const QString &title, const QString &text,
                    const QString &buttonText, QWidget *watched = nullptr);
    // Shown only while its choice under `key` is not "don't show"; otherwise 0 unseen.
    static int info(const QString &key, QWidget *parent, const QPoint &pos, const QString &title,
                    const QString &text, const QString &buttonText, QWidget *watched = nullptr);
    static int error(QWidget *parent, const QPoint &pos, const QString &title, const QString &text,
                     const QString &buttonText, QWidget *watched = nullptr);
    // Answers 1 when the watched widget is destroyed.
    static int warning(QWidget *parent, const QPoint &pos, const QString &title,
                       const QString &text, const QString &buttonText, QWidget *watched = nullptr);
    static int submit(QWidget *parent, const QPoint &pos, const QString &title, const QString &text,
                      const QString &buttonText, QWidget *watched = nullptr);
    static int choise(QWidget *parent, const QPoint &pos, const QString &title, const QString &text,
                      const QString &yesText, const QString &cancelText, QWidget *watched = nullptr,
                      const QString &noText = QString());
    static int choise(QWidget *parent, const QPoint &pos, const QString &title, const QString &text,
                      const QString &yesText, const QString &cancelText, bool showCheckBox,
                      QWidget *watched, const QString &noText = QString());

    // Builds and runs the box a request describes: the widget provider's message().
    static int run(const TrelMessageRequest &request);

    void setBoxType(MsgType type);
    void initWidget();
    bool getCheckBoxState() const { return true; }
    Ui_TrelMessageBox *form() const { return m_ui.get(); }

    // Whether the message of the current key is to be shown; forgets every stored choice
    // once after a change of the application version.
    static bool isShowMessagebox();

    // The settings key of the box now showing; empty unless a keyed box set it.
    static QString m_str_RegsItem;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private slots:
    void on_m_pMessageboxBtnYes_clicked();
    void on_m_pMessageboxBtnCancel_clicked();
    void on_m_pMessageboxBtnNo_clicked();
    void on_m_pMessageboxBtnClose_clicked();
    void updateRegedit();

private:
    std::unique_ptr<Ui_TrelMessageBox> m_ui;
    // The button Return and Enter click: Yes, or the default a flag-based request names.
    QPushButton *m_returnButton = nullptr;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
