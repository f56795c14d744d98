/*
 * Checks the pure rules behind the view's tools with fixed numbers: how large the cutting planes
 * are drawn, which normal three picked points give, and how a snapshot frames a model. No window
 * or scene is involved, so a failure here points at the arithmetic and not at picking or drawing.
 * Two of the tests are table driven: Qt Test runs the slot ending in _data first to fill the rows,
 * then the slot of the same name once for each row, where QFETCH reads the columns by name and
 * type.
 */
#include "TrelTestMain.h"
#include "view/TrelViewToolRules.h"

using namespace TrelViewToolRules;

namespace {

// The tolerance is an absolute distance. A NaN coordinate makes the comparison false, so a broken
// result counts as not near.
bool toolRulesNear(const QVector3D &a, const QVector3D &b, float eps = 1e-5f)
{
    return (a - b).length() <= eps;
}

} // namespace

class tst_ViewToolRules : public QObject
{
    Q_OBJECT
private slots:
    void planeScales();
    void threePointNormal_data();
    void threePointNormal();
    void snapshotFrames_data();
    void snapshotFrames();
    void snapshotWithoutModelOrType();
};

void tst_ViewToolRules::planeScales()
{
    // A selection 40 mm wide and 20 mm deep.
    const TrelBoundingBoxf selection(-20, -10, 0, 20, 10, 15);
    // Each side is a quarter of the selection plus 0.2: 40 / 4 + 0.2 = 10.2 and 20 / 4 + 0.2 =
    // 5.2. The 15 mm height plays no part.
    QVERIFY(toolRulesNear(splitPlaneScale(selection), QVector3D(10.2f, 5.2f, 1.0f)));
    // Taller than wide: the height sets the three-point plane; else the wider side.
    QVERIFY(toolRulesNear(threePointPlaneScale(TrelBoundingBoxf(0, 0, 0, 10, 30, 40)),
                          QVector3D(10, 10, 1)));
    // A quarter of the largest extent, with no margin added: 30 / 4 = 7.5 here, and 40 / 4 = 10
    // for the taller box above.
    QVERIFY(toolRulesNear(threePointPlaneScale(TrelBoundingBoxf(0, 0, 0, 10, 30, 8)),
                          QVector3D(7.5f, 7.5f, 1)));
}

void tst_ViewToolRules::threePointNormal_data()
{
    QTest::addColumn<QVector3D>("p0");
    QTest::addColumn<QVector3D>("p1");
    QTest::addColumn<QVector3D>("p2");
    QTest::addColumn<bool>("spans");
    QTest::addColumn<QVector3D>("normal");
    const QVector3D down(0, 0, -1);
    // The plain cross product of these edges is (0, 0, 100), pointing up, so the rule has to turn
    // it; the next row gives (0, 0, -100), which already points down.
    QTest::newRow("anticlockwise seen from above")
        << QVector3D(0, 0, 5) << QVector3D(10, 0, 5) << QVector3D(0, 10, 5) << true << down;
    QTest::newRow("clockwise seen from above")
        << QVector3D(0, 0, 5) << QVector3D(0, 10, 5) << QVector3D(10, 0, 5) << true << down;
    const QVector3D tilted = QVector3D(0, 1, -1).normalized();
    QTest::newRow("tilted, turned down")
        << QVector3D(0, 0, 0) << QVector3D(10, 0, 0) << QVector3D(0, 10, 10) << true << tilted;
    QTest::newRow("tilted, other order")
        << QVector3D(0, 0, 0) << QVector3D(0, 10, 10) << QVector3D(10, 0, 0) << true << tilted;
    // The cross product is (0, -100, 0). With z at 0 there is no upward side to turn away from, so
    // here the order of the points decides the sign.
    QTest::newRow("upright plane lies as it is")
        << QVector3D(0, 0, 0) << QVector3D(10, 0, 0) << QVector3D(0, 0, 10) << true
        << QVector3D(0, -1, 0);
    // Sides of 1 mm at coordinates near 1000: the test for collinear points must not refuse a
    // small triangle because it lies far out.
    QTest::newRow("far from the origin") << QVector3D(1000, 1000, 50) << QVector3D(1001, 1000, 50)
                                         << QVector3D(1000, 1001, 50) << true << down;
    QTest::newRow("collinear") << QVector3D(0, 0, 0) << QVector3D(5, 5, 5) << QVector3D(10, 10, 10)
                               << false << QVector3D();
    // The cross product is about 0.00001 long, not exactly zero, so a comparison with zero would
    // let this row through.
    QTest::newRow("nearly collinear") << QVector3D(0, 0, 0) << QVector3D(10, 0, 0)
                                      << QVector3D(20, 0.000001f, 0) << false << QVector3D();
    QTest::newRow("coincident") << QVector3D(3, 3, 3) << QVector3D(3, 3, 3) << QVector3D(4, 1, 0)
                                << false << QVector3D();
}

void tst_ViewToolRules::threePointNormal()
{
    QFETCH(QVector3D, p0);
    QFETCH(QVector3D, p1);
    QFETCH(QVector3D, p2);
    QFETCH(bool, spans);
    QFETCH(QVector3D, normal);
    // A value no unit normal can have, so the refusing rows can show that the output is left
    // untouched.
    QVector3D n(7, 7, 7);
    // The qualification is needed: inside this class the bare name finds the test slot and not the
    // rule.
    QCOMPARE(TrelViewToolRules::threePointNormal(p0, p1, p2, n), spans);
    if (spans) {
        QVERIFY2(toolRulesNear(n, normal),
                 qPrintable(QStringLiteral("%1 %2 %3").arg(n.x()).arg(n.y()).arg(n.z())));
        QVERIFY(qAbs(n.length() - 1.0f) < 1e-6f);
    } else {
        QCOMPARE(n, QVector3D(7, 7, 7));
    }
}

void tst_ViewToolRules::snapshotFrames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<TrelBoundingBoxf>("box");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");
    QTest::addColumn<QVector3D>("eyeOffset");
    QTest::addColumn<QColor>("background");
    const QColor grey = QColor::fromRgbF(0.172f, 0.172f, 0.172f);
    const QColor blue = QColor::fromRgbF(0.05f, 0.231f, 0.474f);
    // A tall model, Y 20 and Z 40: framed by its height.
    QTest::newRow("preview of a tall model")
        << 3 << TrelBoundingBoxf(-5, -10, 0, 5, 10, 40) << 106.6667f << 80.0f
        << QVector3D(500, 800, 500) << blue;
    // A wide layout, Y 150 and Z 20: framed by its depth; its x length plays no part.
    QTest::newRow("preview of a wide layout")
        << 3 << TrelBoundingBoxf(-400, -75, 0, 400, 75, 20) << 300.0f << 225.0f
        << QVector3D(500, 800, 500) << blue;
    // The frame keeps 4:3 and leaves a fifth over the model: 40 * 1.2 = 48 wide, then 48 * 3 / 4 =
    // 36 high.
    QTest::newRow("front") << 0 << TrelBoundingBoxf(0, 0, 0, 40, 10, 10) << 48.0f << 36.0f
                           << QVector3D(0, -1000, 0) << grey;
    QTest::newRow("top") << 1 << TrelBoundingBoxf(0, 0, 0, 30, 30, 5) << 48.0f << 36.0f
                         << QVector3D(0, 0, 1000) << grey;
    QTest::newRow("side") << 2 << TrelBoundingBoxf(0, 0, 0, 5, 48, 30) << 57.6f << 43.2f
                          << QVector3D(-1000, 0, 0) << grey;
    // A height of zero must still give a finite frame, set by the 40 mm depth alone.
    QTest::newRow("flat model") << 2 << TrelBoundingBoxf(0, 0, 0, 5, 40, 0) << 48.0f << 36.0f
                                << QVector3D(-1000, 0, 0) << grey;
}

void tst_ViewToolRules::snapshotFrames()
{
    QFETCH(int, type);
    QFETCH(TrelBoundingBoxf, box);
    QFETCH(float, width);
    QFETCH(float, height);
    QFETCH(QVector3D, eyeOffset);
    QFETCH(QColor, background);
    const SnapshotFrame f = snapshotFrame(type, box);
    QVERIFY(f.valid);
    QVERIFY2(qAbs(f.width() - width) < 0.01f, qPrintable(QString::number(f.width())));
    QVERIFY2(qAbs(f.height() - height) < 0.01f, qPrintable(QString::number(f.height())));
    QCOMPARE(f.left, -f.right);
    QCOMPARE(f.bottom, -f.top);
    QVERIFY(toolRulesNear(f.centre, box.center()));
    // Looser than the default, because subtracting the centre from an eye up to 1000 mm away loses
    // float digits.
    QVERIFY(toolRulesNear(f.eye - f.centre, eyeOffset, 1e-3f));
    // Compared as 8-bit channels, which is what ends up in an image.
    QCOMPARE(f.background.rgb(), background.rgb());
}

void tst_ViewToolRules::snapshotWithoutModelOrType()
{
    // No model: a finite frame of no size at the origin, never one from the empty box.
    const SnapshotFrame empty = snapshotFrame(3, TrelBoundingBoxf());
    QVERIFY(empty.valid);
    QCOMPARE(empty.width(), 0.0f);
    QCOMPARE(empty.centre, QVector3D());
    // The valid types are 0 to 3, so -1 and 4 are the nearest values outside on either side.
    for (int type : {-1, 4, 9})
        QVERIFY(!snapshotFrame(type, TrelBoundingBoxf(0, 0, 0, 1, 1, 1)).valid);
}

TREL_TEST_GUILESS_MAIN(tst_ViewToolRules)
#include "tst_viewtoolrules.moc"
