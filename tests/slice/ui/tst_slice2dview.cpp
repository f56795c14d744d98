/*
 * Checks how the slice view scales its picture: fitting, wheel zoom and its limits, the switch
 * between general and detail pictures, double click, saving and empty images. The tests feed in
 * blank pictures of chosen sizes and read the scale back from the view's transform. Input events
 * go synchronously to the viewport, so results can be checked right after each call.
 */
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"
#include "slice/ui/TrelSlice2DView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QWheelEvent>

#include <cmath>

namespace {

QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_Grayscale8);
    // A new QImage holds uninitialised pixels, so it is cleared.
    image.fill(0);
    return image;
}

// A delta of 120 is one notch of an ordinary wheel; the sign gives the direction.
void wheel(QGraphicsView *view, int delta)
{
    const QPointF centre(view->width() / 2.0, view->height() / 2.0);
    QWheelEvent event(centre, view->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &event);
}

void doubleClick(QGraphicsView *view)
{
    const QPointF centre(view->width() / 2.0, view->height() / 2.0);
    QMouseEvent event(QEvent::MouseButtonDblClick, centre, view->mapToGlobal(centre),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
}

// Screen pixels per picture pixel.
double onScreen(const TrelSlice2DView &view)
{
    // The horizontal factor stands for the whole scale as long as the view is neither rotated nor
    // stretched.
    return view.transform().m11();
}

} // namespace

class tst_Slice2DView : public QObject
{
    Q_OBJECT
private slots:
    void firstPictureIsFittedLaterOnesKeepTheZoom();
    void wheelStepAndLimits();
    void detailAndGeneralSwitch();
    void doubleClickRestoresFit();
    void saveWithoutPictureOpensNothing();
    void zeroSizePictureIsSafe();

private:
    // Waits until the window is exposed, so that the viewport has its final size before a picture
    // is fitted to it.
    void showView(TrelSlice2DView &view)
    {
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
};

void tst_Slice2DView::firstPictureIsFittedLaterOnesKeepTheZoom()
{
    TrelSlice2DView view;
    showView(view);
    view.setImage(picture(3840, 2400), 0);
    const double fit = onScreen(view);
    // Width decides the fit: 400 / 3840 is about 0.104, while 300 / 2400 would allow 0.125.
    QVERIFY(fit > 0.05 && fit < 0.11); // 3840 pixels into a viewport under 400 wide
    // The view keeps the fit scale as a float, so the double is rounded the same way before
    // comparing.
    QCOMPARE(double(view.fitScale()), double(float(fit)));
    view.scaleView(1.5);
    view.setImage(picture(3840, 2400), 0);
    QCOMPARE(onScreen(view), fit * 1.5);
    QVERIFY(!view.detailShown());
}

void tst_Slice2DView::wheelStepAndLimits()
{
    TrelSlice2DView view;
    showView(view);
    view.setImage(picture(400, 300), 0);
    const double start = onScreen(view);
    wheel(&view, 120);
    // One notch in multiplies by 1.24 and one notch out by 0.76. They don't cancel: in and out
    // again leaves 0.9424 of the start.
    QCOMPARE(onScreen(view), start * 1.24);
    wheel(&view, -120);
    QCOMPARE(onScreen(view), start * 1.24 * 0.76);

    // A step past 2.01 is refused whole: the scale does not stop at the limit.
    view.resetTransform();
    view.scaleView(1.9);
    // 1.9 times 1.1 would be 2.09, so the step is dropped and 1.9 stays.
    view.scaleView(1.1);
    QCOMPARE(onScreen(view), 1.9);
    view.resetTransform();
    view.scaleView(0.06);
    // The same at the lower end: 0.03 is refused and 0.06 stays.
    view.scaleView(0.5);
    QCOMPARE(onScreen(view), 0.06);
}

void tst_Slice2DView::detailAndGeneralSwitch()
{
    TrelSlice2DView view;
    showView(view);
    QSignalSpy switched(&view, &TrelSlice2DView::changeDetailOrGeneral);
    view.setImage(picture(3840, 2400), 0);
    const double fit = onScreen(view);

    // Zoom in past three times the fit scale: one request for the detail picture.
    while (onScreen(view) <= fit * 3.0)
        view.scaleView(1.24);
    QCOMPARE(switched.size(), 1);
    QCOMPARE(switched.at(0).at(0).toBool(), true);
    // Width of the layer on screen, taken before the swap. The detail picture has twice the
    // pixels, so the scale must halve to keep it.
    const double before = onScreen(view) * 3840;
    view.setImage(picture(7680, 4800), 1);
    QVERIFY(view.detailShown());
    QCOMPARE(double(view.detailRatio()), 2.0);
    QCOMPARE(onScreen(view) * 7680, before); // the layer keeps its size on screen
    view.scaleView(1.24);
    // Zooming further in while the detail picture is shown sends no second request.
    QCOMPARE(switched.size(), 1);

    // Back out until switch scale / ratio / 2 exceeds the scale: the general picture.
    int steps = 0;
    // The step limit ends the loop if the signal never comes.
    while (switched.size() == 1 && steps++ < 40)
        view.scaleView(0.76);
    QCOMPARE(switched.size(), 2);
    QCOMPARE(switched.at(1).at(0).toBool(), false);
    view.setImage(picture(3840, 2400), 2);
    QVERIFY(!view.detailShown());
}

void tst_Slice2DView::doubleClickRestoresFit()
{
    TrelSlice2DView view;
    showView(view);
    const QTransform before = view.transform();
    doubleClick(&view);
    QCOMPARE(view.transform(), before); // no picture yet

    view.setImage(picture(3840, 2400), 0);
    const double fit = onScreen(view);
    view.scaleView(1.5);
    doubleClick(&view);
    // The scale returns through the stored float, hence the rounding of the expected value.
    QCOMPARE(onScreen(view), double(float(fit)));
    QCOMPARE(view.transform().dx(), 0.0);
}

void tst_Slice2DView::saveWithoutPictureOpensNothing()
{
    TrelScriptedDialogs dialogs;
    // A file name is ready, so a dialog could be answered; the count of 0 shows that none was
    // opened.
    dialogs.saveFileNames.enqueue(QStringLiteral("/tmp/never.png"));
    TrelSlice2DView view;
    view.saveImage();
    QCOMPARE(dialogs.fileDialogCount, 0);

    const QString path = QDir::temp().filePath(QStringLiteral("tst_slice2dview_save.png"));
    // A file left by an earlier run would otherwise satisfy the size check.
    QFile::remove(path);
    // The first name was never used and is still queued; without clearing, the save below would
    // take it.
    dialogs.saveFileNames.clear();
    dialogs.saveFileNames.enqueue(path);
    view.setImage(picture(20, 10), 0);
    view.saveImage();
    QCOMPARE(dialogs.fileDialogCount, 1);
    QCOMPARE(QImage(path).size(), QSize(20, 10));
    QFile::remove(path);
}

void tst_Slice2DView::zeroSizePictureIsSafe()
{
    TrelSlice2DView view;
    showView(view);
    QSignalSpy switched(&view, &TrelSlice2DView::changeDetailOrGeneral);
    view.setImage(QImage(), 0);
    view.scaleView(8.0);
    // A null picture and a zoom came first, yet this one must still get a usable fit scale.
    view.setImage(picture(100, 50), 0);
    QVERIFY(view.fitScale() > 0.0f);
    view.setImage(QImage(), 1);
    // A ratio taken from a picture of zero width could turn the scale into infinity or NaN. The
    // null detail picture must not count as shown either.
    QVERIFY(std::isfinite(onScreen(view)));
    QVERIFY(!view.detailShown());
}

TREL_TEST_WIDGETS_MAIN(tst_Slice2DView)
#include "tst_slice2dview.moc"
