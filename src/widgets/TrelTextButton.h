#pragma once

#include <QColor>
#include <QPoint>
#include <QPushButton>

// A push button the application style sheet styles by its type.
class TrelTextButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TrelTextButton(QWidget *parent = nullptr);
};

// Draws the first five characters of a printer's name above the button's own look.
class TrelPrinterBtn : public QPushButton
{
public:
    explicit TrelPrinterBtn(QWidget *parent = nullptr);

    void setBtnName(const QString &name);
    void setDisPlayPosition(const QPoint &position);
    void setBtnColor(bool highlighted);
    QColor textColor() const { return m_textColor; }
    QString shownText() const { return m_name.left(5); }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QPoint m_position;
    QColor m_textColor;
};
