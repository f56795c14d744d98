#include "TrelTestMain.h"
#include "scenegraph/TrelBoundingBoxf.h"
#include "view/TrelDissectionSlider.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <limits>

namespace {

TrelBoundingBoxf boxOfHeight(float height)
{
    return TrelBoundingBoxf(QVector3D(-5, -5, 0), QVector3D(5, 5, height));
}

// The centre of a handle in widget pixels, from the style as the slider asks it.
QPoint handleCentre(TrelDissectionSlider &slider, int value)
{
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = value;
    option.sliderValue = value;
    option.upsideDown = slider.orientation() == Qt::Vertical ? !slider.invertedAppearance()
                                                             : slider.invertedAppearance();
    option.subControls = QStyle::SC_SliderHandle;
    return slider.style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider)
        .center();
}

void mouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

class tst_DissectionSlider : public QObject
{
    Q_OBJECT
private slots:
    void maximumFollowsHeight_data();
    void maximumFollowsHeight();
    void handlesFollowTallerSelections();
    void badThicknessAndEmptyBox();
    void pressWithoutMoveEmitsOnce();
    void freeMovementSwapsRoles();
    void coincidingHandlesPartByDirection();
    void dragFarOutsideSnapsBack();
    void keys();
    void lostFocusOnce();
    void spanIsPainted();
};

void tst_DissectionSlider::maximumFollowsHeight_data()
{
    QTest::addColumn<float>("height");
    QTest::addColumn<int>("maximum");
    QTest::newRow("10 mm") << 10.0f << 100;
    QTest::newRow("10.04 mm") << 10.04f << 100;
    QTest::newRow("10.06 mm") << 10.06f << 101;
}

void tst_DissectionSlider::maximumFollowsHeight()
{
    QFETCH(float, height);
    QFETCH(int, maximum);
    TrelDissectionSlider slider;
    slider.setThickness(0.1f);
    slider.onChanged(boxOfHeight(height));
    QCOMPARE(slider.maximum(), maximum);
    QCOMPARE(slider.minimum(), 0);
    QCOMPARE(slider.upperValue(), maximum); // the first selection puts the upper handle on top
    QCOMPARE(slider.lowerValue(), 0);
}

void tst_DissectionSlider::handlesFollowTallerSelections()
{
    TrelDissectionSlider slider;
    slider.onChanged(boxOfHeight(10));
    slider.onChanged(boxOfHeight(20));
    QCOMPARE(slider.upperValue(), 200); // carried along from the top
    slider.setUpperValue(150);
    slider.onChanged(boxOfHeight(30));
    QCOMPARE(slider.upperValue(), 150); // moved down: stays
    QCOMPARE(slider.lowerValue(), 0);
    slider.onChanged(boxOfHeight(5));
    QCOMPARE(slider.maximum(), 50);
    QCOMPARE(slider.upperValue(), 50); // clamped
}

void tst_DissectionSlider::badThicknessAndEmptyBox()
{
    TrelDissectionSlider slider;
    slider.onChanged(boxOfHeight(10));
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        slider.setThickness(bad);
        QCOMPARE(slider.getThickness(), 0.1f);
        QCOMPARE(slider.maximum(), 100);
    }
    slider.setThickness(0.05f);
    QCOMPARE(slider.maximum(), 200);
    slider.onChanged(TrelBoundingBoxf()); // empty: left alone
    QCOMPARE(slider.maximum(), 200);
    QCOMPARE(slider.getModelHeight(), 10.0f);
}

void tst_DissectionSlider::pressWithoutMoveEmitsOnce()
{
    TrelDissectionSlider slider;
    slider.resize(20, 300);
    slider.onChanged(boxOfHeight(10));
    slider.setLowerValue(30);
    QSignalSpy lower(&slider, &TrelDissectionSlider::lowerValueChanged);
    QSignalSpy upper(&slider, &TrelDissectionSlider::upperValueChanged);
    const QPoint at = handleCentre(slider, 30);
    mouse(&slider, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(&slider, QEvent::MouseButtonRelease, at, Qt::NoButton);
    QCOMPARE(lower.size(), 1);
    QCOMPARE(lower.at(0).at(0).toInt(), 30);
    QCOMPARE(upper.size(), 0);
}

void tst_DissectionSlider::freeMovementSwapsRoles()
{
    TrelDissectionSlider slider;
    slider.resize(20, 300);
    slider.onChanged(boxOfHeight(10));
    slider.setSpan(20, 60);
    QCOMPARE(slider.mainHandle(), TrelDissectionSlider::LowerHandle);
    const QPoint from = handleCentre(slider, 20);
    mouse(&slider, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(&slider, QEvent::MouseMove, handleCentre(slider, 80), Qt::LeftButton);
    mouse(&slider, QEvent::MouseButtonRelease, handleCentre(slider, 80), Qt::NoButton);
    QVERIFY(slider.lowerValue() <= slider.upperValue());
    QCOMPARE(slider.lowerValue(), 60);
    QVERIFY(std::abs(slider.upperValue() - 80) <= 1);
    QCOMPARE(slider.mainHandle(), TrelDissectionSlider::UpperHandle);

    slider.setHandleMovementMode(TrelDissectionSlider::NoCrossing);
    slider.setSpan(20, 60);
    mouse(&slider, QEvent::MouseButtonPress, handleCentre(slider, 20), Qt::LeftButton);
    mouse(&slider, QEvent::MouseMove, handleCentre(slider, 80), Qt::LeftButton);
    mouse(&slider, QEvent::MouseButtonRelease, handleCentre(slider, 80), Qt::NoButton);
    QCOMPARE(slider.upperValue(), 60);
    QCOMPARE(slider.lowerValue(), 60);
}

void tst_DissectionSlider::coincidingHandlesPartByDirection()
{
    for (bool down : {true, false}) {
        TrelDissectionSlider slider;
        slider.resize(20, 300);
        slider.onChanged(boxOfHeight(10));
        slider.setSpan(50, 50);
        const QPoint at = handleCentre(slider, 50);
        const QPoint to = handleCentre(slider, down ? 30 : 70);
        mouse(&slider, QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(&slider, QEvent::MouseMove, to, Qt::LeftButton);
        mouse(&slider, QEvent::MouseButtonRelease, to, Qt::NoButton);
        if (down) {
            QVERIFY(std::abs(slider.lowerValue() - 30) <= 1);
            QCOMPARE(slider.upperValue(), 50);
        } else {
            QCOMPARE(slider.lowerValue(), 50);
            QVERIFY(std::abs(slider.upperValue() - 70) <= 1);
        }
    }
}

void tst_DissectionSlider::dragFarOutsideSnapsBack()
{
    TrelDissectionSlider slider;
    // A style with a drag distance (the default style has none).
    std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("Windows")));
    QVERIFY(style);
    slider.setStyle(style.get());
    slider.resize(20, 300);
    slider.onChanged(boxOfHeight(10));
    slider.setSpan(20, 60);
    const int m = slider.style()->pixelMetric(QStyle::PM_MaximumDragDistance, nullptr, &slider);
    QVERIFY(m >= 0);
    mouse(&slider, QEvent::MouseButtonPress, handleCentre(slider, 20), Qt::LeftButton);
    mouse(&slider, QEvent::MouseMove, handleCentre(slider, 40), Qt::LeftButton);
    QVERIFY(slider.lowerValue() > 30);
    mouse(&slider, QEvent::MouseMove, handleCentre(slider, 40) + QPoint(m + 200, 0),
          Qt::LeftButton);
    QCOMPARE(slider.lowerValue(), 20);
    mouse(&slider, QEvent::MouseButtonRelease, handleCentre(slider, 20), Qt::NoButton);
    slider.setStyle(nullptr);
}

void tst_DissectionSlider::keys()
{
    TrelDissectionSlider slider;
    slider.onChanged(boxOfHeight(10));
    slider.setSpan(20, 60);
    QTest::keyClick(&slider, Qt::Key_Up);
    QCOMPARE(slider.lowerValue(), 21); // the main handle starts as the lower one
    QTest::keyClick(&slider, Qt::Key_Home);
    QCOMPARE(slider.lowerValue(), 0);
    QCOMPARE(slider.upperValue(), 60);
    QTest::keyClick(&slider, Qt::Key_End);
    QCOMPARE(slider.upperValue(), 100);
    QCOMPARE(slider.lowerValue(), 0);
    QTest::keyClick(&slider, Qt::Key_Right); // the other handle
    QCOMPARE(slider.upperValue(), 100);
    QTest::keyClick(&slider, Qt::Key_Left);
    QCOMPARE(slider.upperValue(), 99);
}

void tst_DissectionSlider::lostFocusOnce()
{
    QWidget window;
    auto *slider = new TrelDissectionSlider(&window);
    auto *other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    slider->setFocusPolicy(Qt::StrongFocus);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    slider->setFocus();
    QTRY_VERIFY(slider->hasFocus());
    QSignalSpy lost(slider, &TrelDissectionSlider::lostFocus);
    other->setFocus();
    QTRY_COMPARE(lost.size(), 1);
    QTest::qWait(20);
    QCOMPARE(lost.size(), 1);
}

void tst_DissectionSlider::spanIsPainted()
{
    TrelDissectionSlider slider;
    slider.resize(20, 300);
    slider.onChanged(boxOfHeight(10));
    slider.setSpan(20, 80);
    const QImage image = slider.grab().toImage();
    const QPoint low = handleCentre(slider, 20), high = handleCentre(slider, 80);
    const QPoint mid = (low + high) / 2;
    QCOMPARE(image.pixelColor(mid), QColor(0, 163, 224));
}

TREL_TEST_WIDGETS_MAIN(tst_DissectionSlider)
#include "tst_dissectionslider.moc"
