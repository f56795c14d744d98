#pragma once

#include <QComboBox>
#include <QLineEdit>

class QRegularExpressionValidator;

// A combo box whose edit field carries a unit image.
class TrelComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TrelComboBox(QWidget *parent = nullptr);

    // Not owned.
    void setRegExpValidator(QRegularExpressionValidator *validator) { m_validator = validator; }
    void mmlabelshow();
    void secondlabelshow();

private:
    void showUnit(const QString &image);

    QRegularExpressionValidator *m_validator = nullptr;
};

// A line edit without drag selection, double-click selection or a context menu.
class mylineedit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

signals:
    void clicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
};

// Double clicks select a word only with the left button.
class DoubleClickLineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
