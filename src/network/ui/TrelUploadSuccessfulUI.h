#pragma once

#include <QPalette>
#include <QPoint>
#include <QUrl>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

class Ui_TrelUploadSuccessfulUI
{
public:
    QLabel *label_image = nullptr;
    QPushButton *closeButton = nullptr;
    QLabel *label_right = nullptr;
    QLabel *label_text = nullptr;
    QPushButton *visitButton = nullptr;
    QPushButton *completeButton = nullptr;

    void setupUi(QWidget *form);
};

// Congratulates on a finished upload and offers the maker's cloud page; frameless and
// moved by a left-button drag.
class TrelUploadSuccessfulUI : public QWidget
{
    Q_OBJECT
public:
    explicit TrelUploadSuccessfulUI(QWidget *parent = nullptr);
    ~TrelUploadSuccessfulUI() override;

    void initWidget();
    const Ui_TrelUploadSuccessfulUI *form() const { return m_ui.get(); }
    // The cloud page on the deployment's cloud host; empty without one.
    static QUrl cloudPage();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::unique_ptr<Ui_TrelUploadSuccessfulUI> m_ui;
    bool m_dragging = false;
    QPoint m_dragOffset;
    QPalette m_palette;
};
