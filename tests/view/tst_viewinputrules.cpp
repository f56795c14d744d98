/*
 * Tests the input rules of the view: rounding mouse positions, deciding whether a drag opens a
 * selection box, reading a ring axis from a pixel's colour, forming the rubber band and turning
 * arrow keys into steps. The functions take plain values and return their result, so no window is
 * needed. For the rubber band two calls work in turn: the first makes corners counted from the
 * bottom, the second turns them back into a rectangle counted from the top.
 */
#include "TrelTestMain.h"
#include "view/TrelViewInputRules.h"

using namespace TrelViewInputRules;

class tst_ViewInputRules : public QObject
{
    Q_OBJECT
private slots:
    void rounding_data();
    void rounding();
    void selectBoxMode_data();
    void selectBoxMode();
    void ringColours_data();
    void ringColours();
    void rubberBand();
    void arrowKeys_data();
    void arrowKeys();
};

void tst_ViewInputRules::rounding_data()
{
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QPoint>("rounded");
    // Both signs are tested because adding 0.5 and cutting off would turn -2.5 into -2.
    QTest::newRow("halves away from zero") << QPointF(2.5, -2.5) << QPoint(3, -3);
    QTest::newRow("below half") << QPointF(2.49, -2.49) << QPoint(2, -2);
    QTest::newRow("whole") << QPointF(7, 0) << QPoint(7, 0);
}

void tst_ViewInputRules::rounding()
{
    QFETCH(QPointF, position);
    QFETCH(QPoint, rounded);
    QCOMPARE(roundedPosition(position), rounded);
}

void tst_ViewInputRules::selectBoxMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("instance");
    QTest::addColumn<int>("ring");
    QTest::addColumn<int>("billboard");
    QTest::addColumn<bool>("band");
    QTest::addColumn<bool>("operation");
    // In these rows ring 3 and billboard 2 mean that nothing is grabbed. A band needs both of them
    // and no model under the mouse; one grabbed item is enough to prevent it.
    QTest::newRow("move, nothing grabbed") << 2 << false << 3 << 2 << true << true;
    QTest::newRow("move, model grabbed") << 2 << true << 3 << 2 << false << true;
    QTest::newRow("move, ring grabbed") << 2 << false << 1 << 2 << false << true;
    QTest::newRow("move, handle grabbed") << 2 << false << 3 << 0 << false << true;
    // Modes 6 to 9 are the ones here that refuse both the band and the operation. addRow is used
    // because it builds the row name from the mode.
    for (int mode : {6, 7, 8, 9})
        QTest::addRow("editing mode %d", mode) << mode << false << 3 << 2 << false << false;
    // No begin or end of a live selection in these two.
    QTest::newRow("inlay") << 17 << false << 3 << 2 << false << true;
    QTest::newRow("external tool") << 21 << false << 3 << 2 << false << true;
    QTest::newRow("slice") << 20 << false << 3 << 2 << true << true;
    // An unknown mode is treated like an ordinary one, not refused.
    QTest::newRow("out of range") << 40 << false << 3 << 2 << true << true;
}

void tst_ViewInputRules::selectBoxMode()
{
    QFETCH(int, mode);
    QFETCH(bool, instance);
    QFETCH(int, ring);
    QFETCH(int, billboard);
    QFETCH(bool, band);
    QFETCH(bool, operation);
    QCOMPARE(isSelectBoxMode(mode, instance, ring, billboard), band);
    QCOMPARE(isOperationMode(mode), operation);
}

void tst_ViewInputRules::ringColours_data()
{
    QTest::addColumn<QColor>("pixel");
    QTest::addColumn<int>("axis");
    QTest::newRow("red") << QColor(255, 0, 0) << 0;
    // The axes are tried in the order red, green, blue, so a pixel with two full channels gives
    // the earlier axis.
    QTest::newRow("red wins over green") << QColor(255, 255, 0) << 0;
    QTest::newRow("green") << QColor(0, 255, 0) << 1;
    QTest::newRow("blue") << QColor(0, 0, 255) << 2;
    QTest::newRow("sphere black") << QColor(0, 0, 0) << 3;
    QTest::newRow("background") << QColor(26, 26, 26) << 3;
    // Only a channel of exactly 255 counts. Blended edge pixels and the grey background therefore
    // give 3, no axis.
    QTest::newRow("almost red") << QColor(254, 0, 0) << 3;
    QTest::newRow("no pixel") << QColor() << 3;
}

void tst_ViewInputRules::ringColours()
{
    QFETCH(QColor, pixel);
    QFETCH(int, axis);
    QCOMPARE(int(decodeRing(pixel)), axis);
}

void tst_ViewInputRules::rubberBand()
{
    // Window y counts from the bottom; corners clamp to the view.
    RubberBand band = rubberBandRect(QPoint(10, 20), QPoint(110, 70), 640, 480);
    // Rows turn over in a view 480 high: 480 - 20 = 460 and 480 - 70 = 410. The start of the drag
    // is at the top, so it gives the larger y.
    QCOMPARE(band.maxCorner, QPoint(110, 460));
    QCOMPARE(band.minCorner, QPoint(10, 410));
    // Turned back, the top row is 480 - 460 = 20. The size is the plain difference of the corners,
    // 100 by 50.
    QCOMPARE(rubberBandReadRect(band, 480), QRect(10, 20, 100, 50));

    band = rubberBandRect(QPoint(600, 400), QPoint(-50, 900), 640, 480);
    QCOMPARE(band.maxCorner, QPoint(600, 80));
    // x = -50 clamps to 0, and y = 480 - 900 = -420 clamps to 0 as well.
    QCOMPARE(band.minCorner, QPoint(0, 0));
    QCOMPARE(rubberBandReadRect(band, 480), QRect(0, 400, 600, 80));

    // Zero width reads one column, zero height one row.
    band = rubberBandRect(QPoint(30, 20), QPoint(30, 60), 640, 480);
    // An empty rectangle would read no pixels, so a click without a drag still gets one pixel to
    // look at.
    QCOMPARE(rubberBandReadRect(band, 480), QRect(30, 20, 1, 40));
    band = rubberBandRect(QPoint(30, 20), QPoint(30, 20), 640, 480);
    QCOMPARE(rubberBandReadRect(band, 480), QRect(30, 20, 1, 1));
}

void tst_ViewInputRules::arrowKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QQuaternion>("inverse");
    QTest::addColumn<QVector2D>("step");
    const QQuaternion none;
    const QQuaternion quarter = QQuaternion::fromAxisAndAngle(0, 0, 1, 90);
    QTest::newRow("left") << int(Qt::Key_Left) << none << QVector2D(-1, 0);
    QTest::newRow("up") << int(Qt::Key_Up) << none << QVector2D(0, 1);
    QTest::newRow("right") << int(Qt::Key_Right) << none << QVector2D(1, 0);
    QTest::newRow("down") << int(Qt::Key_Down) << none << QVector2D(0, -1);
    // The inverse view rotation turns the screen step into the tray's axes: a quarter turn about z
    // takes (0, 1) to (-1, 0).
    QTest::newRow("up, view turned a quarter") << int(Qt::Key_Up) << quarter << QVector2D(-1, 0);
    // Only x and y are kept: in a tilted view the step shortens.
    QTest::newRow("up, tilted view")
        << int(Qt::Key_Up) << QQuaternion::fromAxisAndAngle(1, 0, 0, 60) << QVector2D(0, 0.5f);
    // Other keys give a zero step, which moves nothing.
    QTest::newRow("not an arrow") << int(Qt::Key_A) << none << QVector2D(0, 0);
}

void tst_ViewInputRules::arrowKeys()
{
    QFETCH(int, key);
    QFETCH(QQuaternion, inverse);
    QFETCH(QVector2D, step);
    const QVector2D got = arrowKeyStep(key, inverse);
    QVERIFY2((got - step).length() < 1e-5f,
             qPrintable(QStringLiteral("%1 %2").arg(got.x()).arg(got.y())));
    // Dropping z can shorten a unit step but not lengthen it; the small allowance is for float
    // rounding.
    QVERIFY(got.length() <= 1.0f + 1e-6f);
}

TREL_TEST_GUILESS_MAIN(tst_ViewInputRules)
#include "tst_viewinputrules.moc"
