#pragma once

#include <QPoint>
#include <QSize>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

// The frameless main window's own title bar: icon, title, the Help pop-up button and the
// window buttons, which act on the parent window; a drag on the bar moves a normal window.
class trelTitleBar : public QWidget
{
    Q_OBJECT
public:
    enum ButtonType { MinimiseClose = 0, MinimiseMaximiseClose = 1, CloseOnly = 2 };

    explicit trelTitleBar(QWidget *parent = nullptr);
    ~trelTitleBar() override;

    void retranslateUi();

    void setBackgroundColor(int r, int g, int b, bool transparent = false);
    void setTitleIcon(const QString &path, QSize size = QSize(25, 25));
    void setTitleContent(const QString &text, int pointSize = 9);
    // The title's text alone; the font stays.
    void setTitleText(const QString &text);
    QString titleText() const { return m_titleText; }
    void setTitleWidth(int width);
    void setButtonType(ButtonType type);
    void setTitleRoll();
    void setWindowBorderWidth(int width) { m_borderWidth = width; }
    void saveRestoreInfo(const QPoint &point, const QSize &size);
    void getRestoreInfo(QPoint &point, QSize &size) const;
    void loadStyleSheet(const QString &name);

    QPushButton *button(const QString &objectName) const;

signals:
    void signalButtonMinClicked();
    void signalButtonRestoreClicked();
    void signalButtonMaxClicked();
    void signalButtonCloseClicked();
    // 2 when the window is maximised from the bar, 1 when it is restored.
    void signalSetPrintSettingSize(int size);
    void signalButtonHelpClicked();
    void signalButtonSetClicked();
    void sig_showHelpMenu();

private slots:
    void onButtonMinClicked();
    void onButtonRestoreClicked();
    void onButtonMaxClicked();
    void onButtonCloseClicked();
    void onRollTitle();
    void onButtonHelpClicked();
    void onButtonSetClicked();
    void onButtonHideClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void initControl();
    void initConnections();
    bool isMaximisedFromBar() const;
    // The top-level window the buttons and drags act on; none while the bar is its own.
    QWidget *frameWindow() const;

    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QPushButton *m_min = nullptr;
    QPushButton *m_restore = nullptr;
    QPushButton *m_max = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_help = nullptr;
    QPushButton *m_set = nullptr;
    QPushButton *m_hide = nullptr;
    int m_red = 39;
    int m_green = 41;
    int m_blue = 49;
    QPoint m_restorePos;
    QSize m_restoreSize = QSize(-1, -1);
    bool m_pressed = false;
    QPoint m_dragStart;
    QTimer m_rollTimer;
    QString m_titleText;
    ButtonType m_buttonType = MinimiseMaximiseClose;
    int m_borderWidth = 0;
    bool m_transparent = false;
};
