#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QPoint>

class QGridLayout;

// The reference card of the keyboard shortcuts; it binds no keys itself. Nothing
// offers it yet.
class KeyboardDialog : public QDialog
{
    Q_OBJECT
public:
    explicit KeyboardDialog(QWidget *parent = nullptr);
    ~KeyboardDialog() override;

    // The Mac keyboard's names: label object name and the text it shows there. Other
    // platforms keep the Ctrl names.
    static QList<QPair<QString, QString>> macKeyNames();

    QGridLayout *keyGrid() const { return m_grid; }

private slots:
    void on_m_pBtnAboutusClose_clicked();
    void on_Key_OK_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setupUi();
    void retranslateUi();

    QGridLayout *m_grid = nullptr;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
