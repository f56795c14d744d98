#pragma once

#include <QGraphicsView>
#include <QImage>

class QGraphicsPixmapItem;
class QGraphicsScene;

// The flat view of the slice preview: one layer picture, zoomed with the wheel between
// 0.05 and 2.01 screen pixels per picture pixel and panned by dragging. Two pictures of a
// layer exist: the general one, the size of the first picture shown, and a wider detail
// one; zooming in past three times the fit scale asks for the detail picture, zooming back
// out asks for the general one again, and the page answers with setImage.
class TrelSlice2DView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit TrelSlice2DView(QWidget *parent = nullptr);
    ~TrelSlice2DView() override;

    // mode 0 an ordinary layer change, 1 right after switching to the detail picture,
    // 2 right after switching back to the general one.
    void setImage(const QImage &image, int mode);
    // Zooms by factor unless the result leaves the scale limits.
    void scaleView(double factor);
    // true zooms by 2, false by 0.5.
    void scaleView(bool zoomIn);
    // Whether the current zoom is past three times the fit scale.
    bool scaleImage() const;

    float fitScale() const { return m_fitScale; }
    float currentScale() const { return m_currentScale; }
    bool detailShown() const { return m_detailShown; }
    float detailRatio() const { return m_detailRatio; }
    QImage image() const { return m_image; }

public slots:
    void saveImage();

signals:
    void changeDetailOrGeneral(bool detail);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QGraphicsScene *m_scene = nullptr;
    QGraphicsPixmapItem *m_item = nullptr;
    QImage m_image;
    int m_generalWidth = 0;
    int m_generalHeight = 0;
    int m_detailWidth = 0;
    int m_detailHeight = 0;
    bool m_firstFitPending = true;
    float m_fitScale = -1.0f;
    float m_currentScale = -1.0f;
    float m_switchScale = 0.0f;
    bool m_detailShown = false;
    float m_detailRatio = -1.0f;
};
