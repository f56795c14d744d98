/*
 * Shows one layer picture and keeps its apparent size steady while the page swaps a general
 * picture for a wider detail one. Zooming updates the current scale and may emit
 * changeDetailOrGeneral; the new picture then comes in through setImage, whose mode tells how to
 * correct the transform. Scales are read back from the view's transform, and the first fit sets
 * the reference for the switch.
 */
#include "slice/ui/TrelSlice2DView.h"

#include "scene/TrelDialogs.h"

#include <QContextMenuEvent>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMenu>
#include <QPixmap>
#include <QWheelEvent>

TrelSlice2DView::TrelSlice2DView(QWidget *parent)
    : QGraphicsView(parent)
{
    m_scene = new QGraphicsScene(this);
    m_item = m_scene->addPixmap(QPixmap());
    setScene(m_scene);
    setCacheMode(QGraphicsView::CacheBackground);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    setRenderHint(QPainter::Antialiasing);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
}

TrelSlice2DView::~TrelSlice2DView() = default;

void TrelSlice2DView::setImage(const QImage &image, int mode)
{
    m_image = image;
    m_scene->setSceneRect(0, 0, image.width(), image.height());
    // The first picture with a width fixes the general size for good; later ones count as detail
    // only when they are wider.
    if (m_generalWidth == 0) {
        m_generalWidth = image.width();
        m_generalHeight = image.height();
        m_detailShown = false;
    } else if (m_generalWidth < image.width()) {
        m_detailShown = true;
        m_detailWidth = image.width();
        m_detailHeight = image.height();
        // General 1000 and detail 4000 wide give a ratio of 4. It outlives the detail picture, as
        // mode 2 needs it after the switch back.
        m_detailRatio = float(m_detailWidth) / float(m_generalWidth);
    } else {
        m_detailShown = false;
    }
    m_item->setPixmap(QPixmap::fromImage(image));

    // The new picture has ratio times fewer pixels across, so the view is enlarged by as much;
    // mode 1 does the opposite.
    if (mode == 2 && m_detailRatio > 0.0f) {
        scale(double(m_detailRatio), double(m_detailRatio));
    } else if (mode == 1 && m_detailRatio > 0.0f) {
        scale(1.0 / double(m_detailRatio), 1.0 / double(m_detailRatio));
        centerOn(m_detailWidth * 0.5, m_detailHeight * 0.5);
    }

    // A zero-size first picture has nothing to fit; wait for a real one.
    if (m_firstFitPending && !image.isNull() && image.width() > 0 && image.height() > 0) {
        fitInView(m_item, Qt::KeepAspectRatio);
        m_firstFitPending = false;
        m_fitScale = float(transform().m11());
        m_currentScale = m_fitScale;
    }
}

void TrelSlice2DView::scaleView(double factor)
{
    // Tries the zoom on a copy of the transform: the mapped width of a unit square is the scale
    // that would result.
    const QRectF unit = transform().scale(factor, factor).mapRect(QRectF(0, 0, 1, 1));
    if (unit.width() < double(0.05f) || unit.width() > double(2.01f))
        return;
    scale(factor, factor);
    m_currentScale = float(transform().m11());
    if (m_detailShown) {
        // With a fit scale of 0.2, zooming to 0.8 passes 0.6 and stores 0.8 as the switch scale.
        // At ratio 4 that equals 0.2 on the detail picture, and the general one is asked for only
        // below 0.1. The half keeps small zooms from flipping between the two.
        if (m_switchScale / m_detailRatio * 0.5f > m_currentScale)
            emit changeDetailOrGeneral(false);
    } else if (m_fitScale > 0.0f && m_currentScale > m_fitScale * 3.0f) {
        m_switchScale = m_currentScale;
        emit changeDetailOrGeneral(true);
    }
}

void TrelSlice2DView::scaleView(bool zoomIn)
{
    scaleView(zoomIn ? 2.0 : 0.5);
}

bool TrelSlice2DView::scaleImage() const
{
    // -1 marks that no picture has been fitted yet.
    if (m_fitScale == -1.0f || m_currentScale == -1.0f)
        return false;
    return m_currentScale > m_fitScale * 3.0f;
}

void TrelSlice2DView::saveImage()
{
    if (m_image.isNull())
        return;
    const QString path = TrelDialogs::getSaveFileName(nullptr, QStringLiteral("Save"),
                                                      QStringLiteral("."), QStringLiteral("*.png"));
    if (!path.isEmpty())
        m_image.save(path, "PNG", -1);
}

void TrelSlice2DView::mouseDoubleClickEvent(QMouseEvent *)
{
    if (m_fitScale < 0.0f)
        return;
    // Emitted before the reset, so that any rescaling done by a directly connected receiver is
    // overwritten by the fit scale below.
    if (m_detailShown)
        emit changeDetailOrGeneral(false);
    const QTransform t = transform();
    setTransform(QTransform(double(m_fitScale), t.m12(), t.m13(), t.m21(), double(m_fitScale),
                            t.m23(), 0.0, 0.0, 1.0),
                 false);
    m_currentScale = m_fitScale;
}

void TrelSlice2DView::wheelEvent(QWheelEvent *event)
{
    // A usual wheel notch of 120 zooms by 1.24, and one back by 0.76.
    scaleView(1.0 + double(event->angleDelta().y()) / 500.0);
    event->accept();
}

void TrelSlice2DView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu;
    QAction *save = menu.addAction(tr("Save"));
    connect(save, &QAction::triggered, this, &TrelSlice2DView::saveImage);
    menu.exec(event->globalPos());
}

#include "moc_TrelSlice2DView.cpp"
