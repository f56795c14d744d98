/*
 * Checks the geometry side of the view by its numbers, without drawing anything: the vertex
 * sections and crossed sides of the tray, the mesh of the point indicator and the interpolation
 * along an animation path. The tray tests go through setUp(), which sets the sizes first and then
 * builds, because the sections they read are the result of build(). Table driven tests take their
 * rows from the _data slot of the same name. Section counts are numbers of vertices, two to a line
 * in the line sections, and positions are relative to the plate centre.
 */
#include "TrelTestMain.h"
#include "view/TrelAnimationPath.h"
#include "view/TrelPointIndicator.h"
#include "view/TrelWorldViewTray.h"

#include <QBuffer>
#include <QDataStream>

using Tray = TrelWorldViewTray;

namespace {

void setUp(Tray &tray, const QVector3D &area, float mx, float my, float interval)
{
    tray.setBuildArea(area).setMarginX(mx).setMarginY(my).setTrayInterval(interval);
    tray.build();
}

// The layout is that of binary STL: 80 header bytes, a 4 byte count, then 50 bytes a record. The
// count is independent of the records written, so a file can announce more than it holds:
// binaryStl(3, 2) is 184 bytes long where its count calls for 234.
QByteArray binaryStl(quint32 count, int records)
{
    QByteArray bytes(80, '\0');
    // Append keeps the 80 header bytes; writing from the start would overwrite them.
    QDataStream out(&bytes, QIODevice::Append);
    out.setByteOrder(QDataStream::LittleEndian);
    // By default QDataStream writes a float as 8 bytes, which would double the 48 bytes of
    // coordinates in a record.
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << count;
    for (int r = 0; r < records; ++r) {
        out << 0.0f << 0.0f << 1.0f;
        out << 0.0f << 0.0f << 0.0f << 10.0f << 0.0f << 0.0f << 0.0f << 10.0f << 0.0f;
        out << quint16(0);
    }
    return bytes;
}

} // namespace

class tst_ViewTray : public QObject
{
    Q_OBJECT
private slots:
    void nothingBuiltWithoutSizes_data();
    void nothingBuiltWithoutSizes();
    void kovaGrid();
    void wideIntervalLeavesFrameAndCross();
    void crossedSides_data();
    void crossedSides();
    void miniTrayOutlineOverhangsFrame();
    void pointIndicatorJoint_data();
    void pointIndicatorJoint();
    void animationPath_data();
    void animationPath();
};

void tst_ViewTray::nothingBuiltWithoutSizes_data()
{
    QTest::addColumn<QVector3D>("area");
    QTest::addColumn<float>("margin");
    QTest::addColumn<float>("interval");
    QTest::newRow("zero width") << QVector3D(0, 120, 180) << 6.0f << 10.0f;
    QTest::newRow("negative depth") << QVector3D(192, -1, 180) << 6.0f << 10.0f;
    QTest::newRow("zero height") << QVector3D(192, 120, 0) << 6.0f << 10.0f;
    QTest::newRow("zero margin") << QVector3D(192, 120, 180) << 0.0f << 10.0f;
    QTest::newRow("zero interval") << QVector3D(192, 120, 180) << 6.0f << 0.0f;
}

void tst_ViewTray::nothingBuiltWithoutSizes()
{
    QFETCH(QVector3D, area);
    QFETCH(float, margin);
    QFETCH(float, interval);
    Tray tray;
    // Each row spoils a single size, and build() still runs on it; it has to leave the vertex list
    // empty.
    setUp(tray, area, margin, margin, interval);
    QVERIFY(!tray.canBuild());
    QVERIFY(tray.vertices().isEmpty());
}

void tst_ViewTray::kovaGrid()
{
    Tray tray;
    setUp(tray, QVector3D(192, 120, 180), 6, 10, 10);
    // 16 vertices are 8 lines, so 4 of the 12 edges of a box are not part of this section.
    QCOMPARE(tray.sectionCount(Tray::CubeLines), 16);
    // x: 96 +- 10k strictly inside (6, 186): 8 each side; y: 60 +- 10k inside (10, 110): 4 each
    // side.
    QCOMPARE(tray.sectionCount(Tray::GridLines), 8 + 2 * (16 + 8));
    // Four frame lines and the two centre lines. The centre lines are k = 0, which is why the grid
    // count above starts at k = 1.
    QCOMPARE(tray.sectionCount(Tray::ThickLines), 12);
    QCOMPARE(tray.sectionCount(Tray::BottomPlane), 4);
    // The end marker starts where the vertex list stops, so the last section has no vertices after
    // it.
    QCOMPARE(tray.sectionStart(Tray::SectionEnd), int(tray.vertices().size()));
    // Centred on the origin with the plate at z = 0.
    const QVector3D first = tray.vertices().at(tray.sectionStart(Tray::BottomPlane));
    QCOMPARE(first, QVector3D(-96, -60, 0));
    // The bound relies on ThickLines being the section directly after GridLines.
    for (int k = tray.sectionStart(Tray::GridLines); k < tray.sectionStart(Tray::ThickLines); ++k)
        QCOMPARE(tray.vertices().at(k).z(), 0.0f);
}

void tst_ViewTray::wideIntervalLeavesFrameAndCross()
{
    Tray tray;
    setUp(tray, QVector3D(192, 120, 180), 6, 10, 100);
    // From the centre at (96, 60) a step of 100 either way already leaves the plate, so no inner
    // line remains.
    QCOMPARE(tray.sectionCount(Tray::GridLines), 8); // the plate outline only
    QCOMPARE(tray.sectionCount(Tray::ThickLines), 12);
}

void tst_ViewTray::crossedSides_data()
{
    QTest::addColumn<TrelBoundingBoxf>("box");
    QTest::addColumn<QList<int>>("crossed");
    QTest::newRow("inside") << TrelBoundingBoxf(-10, -10, 0, 10, 10, 20) << QList<int>{};
    // The side lies at 192 / 2 = 96. Touching it is no crossing but 96.01 is, so a tolerance in
    // the check has to stay below 0.01.
    QTest::newRow("touching +x") << TrelBoundingBoxf(0, 0, 0, 96, 10, 20) << QList<int>{};
    QTest::newRow("0.01 past +x") << TrelBoundingBoxf(0, 0, 0, 96.01f, 10, 20)
                                  << QList<int>{Tray::PlusX};
    QTest::newRow("taller than the volume")
        << TrelBoundingBoxf(0, 0, 0, 10, 10, 181) << QList<int>{Tray::Top};
    QTest::newRow("two sides") << TrelBoundingBoxf(-97, -61, 0, 10, 10, 20)
                               << QList<int>{Tray::MinusX, Tray::MinusY};
    QTest::newRow("below the plate is no side")
        << TrelBoundingBoxf(0, 0, -5, 10, 10, 20) << QList<int>{};
}

void tst_ViewTray::crossedSides()
{
    QFETCH(TrelBoundingBoxf, box);
    QFETCH(QList<int>, crossed);
    Tray tray;
    setUp(tray, QVector3D(192, 120, 180), 6, 10, 10);
    tray.checkCollisionWithModels(box);
    // Sides that should stay unmarked are compared too, so a wrong extra mark fails just like a
    // missed one.
    for (int side = 0; side < Tray::SideCount; ++side)
        QCOMPARE(tray.crossed(Tray::Side(side)), crossed.contains(side));
    // A rebuild keeps the marks of the last models.
    tray.build();
    for (int side = 0; side < Tray::SideCount; ++side)
        QCOMPARE(tray.crossed(Tray::Side(side)), crossed.contains(side));
}

void tst_ViewTray::miniTrayOutlineOverhangsFrame()
{
    // The 70 x 60 outline on the 75 x 65 plate with margins 7.5 / 2.5: the frame spans
    // x in [-30, 30], the outline [-35, 35], so the outline overhangs by 5 mm a side in x.
    Tray tray;
    setUp(tray, QVector3D(75, 65, 180), 7.5f, 2.5f, 10);
    const int little = tray.sectionStart(Tray::LittleTrayLines);
    QCOMPARE(tray.sectionCount(Tray::LittleTrayLines), 8);
    // In y the frame is 65 - 2 * 2.5 = 60 deep, the same as the outline, so both corners share y =
    // -30.
    QCOMPARE(tray.vertices().at(little), QVector3D(-35, -30, 0));
    QCOMPARE(tray.vertices().at(little + 1), QVector3D(35, -30, 0));
    const int thick = tray.sectionStart(Tray::ThickLines);
    QCOMPARE(tray.vertices().at(thick), QVector3D(-30, -30, 0));
}

void tst_ViewTray::pointIndicatorJoint_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("jointVertices");
    QTest::newRow("two triangles") << binaryStl(2, 2) << 6;
    // A file shorter than its count gives no vertices at all, not the two whole triangles it does
    // contain. In the next row 81 bytes leave just one byte for the count.
    QTest::newRow("short file") << binaryStl(3, 2) << 0;
    QTest::newRow("no count") << QByteArray(81, '\0') << 0;
}

void tst_ViewTray::pointIndicatorJoint()
{
    QFETCH(QByteArray, file);
    QFETCH(int, jointVertices);
    QBuffer buffer(&file);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const QList<QVector3D> joint = TrelPointIndicator::readJoint(buffer);
    QCOMPARE(joint.size(), jointVertices);
    if (!joint.isEmpty())
        QCOMPARE(joint.at(1), QVector3D(3, 0, 0)); // scaled by 0.3
    QCOMPARE(TrelPointIndicator::arrow().size(), 16 * 3);

    TrelPointIndicator indicator; // the real resource is linked in
    QVERIFY(!indicator.isVisible());
    // More than the 48 arrow vertices means that the joint was read from the resource and added.
    QVERIFY(indicator.vertices().size() > 16 * 3);
}

void tst_ViewTray::animationPath_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("time");
    QTest::addColumn<float>("x");
    // Without looping, a time outside the keys holds the nearest key: -1 gives the first, 3 the
    // last.
    QTest::newRow("no loop before") << int(TrelAnimationPath::NO_LOOPING) << -1.0 << 0.0f;
    QTest::newRow("no loop between") << int(TrelAnimationPath::NO_LOOPING) << 0.5 << 5.0f;
    QTest::newRow("no loop after") << int(TrelAnimationPath::NO_LOOPING) << 3.0 << 10.0f;
    // The keys lie at 0 and 1, so 1.25 wraps to 0.25 in a loop but turns back to 0.75 in a swing.
    QTest::newRow("loop wraps") << int(TrelAnimationPath::LOOP) << 1.25 << 2.5f;
    QTest::newRow("swing comes back") << int(TrelAnimationPath::SWING) << 1.25 << 7.5f;
}

void tst_ViewTray::animationPath()
{
    QFETCH(int, mode);
    QFETCH(double, time);
    QFETCH(float, x);
    TrelAnimationPath path;
    TrelAnimationPath::ControlPoint point;
    // An empty path has nothing to interpolate and reports that by returning false.
    QVERIFY(!path.getInterpolatedControlPoint(0.0, point));
    path.setLoopMode(TrelAnimationPath::LoopMode(mode));
    // a keeps its default position at the origin, so x runs from 0 to 10 in one unit of time.
    TrelAnimationPath::ControlPoint a, b;
    b.position = QVector3D(10, 0, 0);
    path.insert(0.0, a);
    path.insert(1.0, b);
    QVERIFY(path.getInterpolatedControlPoint(time, point));
    QVERIFY2(qAbs(point.position.x() - x) < 1e-4f, qPrintable(QString::number(point.position.x())));
}

TREL_TEST_GUILESS_MAIN(tst_ViewTray)
#include "tst_viewtray.moc"
