#pragma once

#include <QDialog>
#include <QPoint>

#include <memory>

class Ui_AboutTrelDialog;

// The About box: logo, product name with the version, the rights notice and OK. The
// main window keeps one for its whole life; OK and the close button only hide it.
class AboutUsUI : public QDialog
{
    Q_OBJECT
public:
    explicit AboutUsUI(QWidget *parent = nullptr);
    ~AboutUsUI() override;

    // The form's texts, then the version (the form's retranslation empties it).
    void reTranslateUi();
    void initWidget();
    Ui_AboutTrelDialog *form() const { return m_ui.get(); }

signals:
    void sig_updateSoftWare();

private slots:
    void on_m_pBtnAboutusClose_clicked();
    void on_About_OK_clicked();
    // No widget of the form bears these names; the Help menu has its own entries.
    void on_onlineHelp_clicked();
    void on_releaseNote_clicked();
    void on_update_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<Ui_AboutTrelDialog> m_ui;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
