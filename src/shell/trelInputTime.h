#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPoint>

class QLabel;
class TrelLineEdit;
class TrelPushButton;
class TrelTextButton;

// Asks for a time of 1 to 99 seconds; exec() returns it, or 0 when cancelled, closed
// or confirmed with an empty field. Nothing asks for a time yet.
class trelInputTime : public QDialog
{
    Q_OBJECT
public:
    trelInputTime(QWidget *parent, QString title, QString prompt, QString warning);
    ~trelInputTime() override;

    int time() const { return m_time; }
    TrelLineEdit *field() const { return m_field; }
    TrelPushButton *closeButton() const { return m_close; }
    TrelTextButton *okButton() const { return m_ok; }
    TrelTextButton *cancelButton() const { return m_cancel; }

public slots:
    void confirm();
    void cancle();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TrelPushButton *m_close = nullptr;
    QLabel *m_prompt = nullptr;
    QLabel *m_timeLabel = nullptr;
    TrelLineEdit *m_field = nullptr;
    TrelTextButton *m_cancel = nullptr;
    TrelTextButton *m_ok = nullptr;
    int m_time = 10;
    bool m_dragging = false;
    QPoint m_dragOffset;
    QString m_title;
    QString m_promptText;
    QString m_warning;
};

// The start-up picture with the product's four lines drawn onto it. It has no painting
// of its own; nothing shows it yet.
class TrelBootScreen : public QWidget
{
    Q_OBJECT
public:
    explicit TrelBootScreen(QWidget *parent = nullptr);

    // Null when the picture is missing.
    const QPixmap &picture() const { return m_picture; }

private:
    QPixmap m_picture;
};
