#pragma once

#include <QImage>
#include <QWidget>

// The dark rounded panel; it keeps every mouse press, move and release to itself.
class TrelWidget : public QWidget
{
public:
    explicit TrelWidget(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// Base of every side tool panel.
class TrelFrameWidget : public TrelWidget
{
public:
    explicit TrelFrameWidget(QWidget *parent = nullptr);
    // The panel type number of the operation modes.
    virtual int getType() = 0;
};

// Shows an image scaled to its height and centred, cut equally on both sides.
class TrelImageView : public QWidget
{
public:
    explicit TrelImageView(QWidget *parent = nullptr);
    void setImage(const QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
