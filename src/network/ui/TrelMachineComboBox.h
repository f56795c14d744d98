#pragma once

#include <QComboBox>

// The right-hand panel's printer box: an ordinary combo box that also reports a
// press of the left mouse button before opening its list.
class TrelMachineComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TrelMachineComboBox(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
