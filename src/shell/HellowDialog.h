#pragma once

#include <QDialog>
#include <QPoint>

#include <memory>

class Ui_HellowDialog;

// The "What's New?" pages of a release: a stack of five pages with page dots and
// arrows. It opens on the last page with the navigation hidden. Nothing offers it yet.
class HellowDialog : public QDialog
{
    Q_OBJECT
public:
    explicit HellowDialog(QWidget *parent = nullptr);
    ~HellowDialog() override;

    void init();
    int currentPage() const;

    // The page the arrows go to from current of count pages; -1 where they stay.
    static int previousPage(int current, int count);
    static int nextPage(int current, int count);
    // The dot the arrows check for a page they went to.
    static int dotOfPage(int page);

private slots:
    void on_m_pBtnAboutusClose_clicked();
    void on_pushButton_selected0_clicked();
    void on_pushButton_selected1_clicked();
    void on_pushButton_selected2_clicked();
    void on_pushButton_selected3_clicked();
    void on_pushButton_selected4_clicked();
    void on_pushButton_pre_clicked();
    void on_pushButton_next_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showPage(int page, int dot);
    void hideNavigation();

    std::unique_ptr<Ui_HellowDialog> m_ui;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
