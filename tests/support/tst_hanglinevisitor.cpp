#include "../scene/SceneTestCompare.h"
#include "SupportGenTestMeshes.h"
#include "TrelTestMain.h"
#include "support/TrelCollectHangLineVisitor.h"
#include "support/TrelSupportProbeVisitors.h"

#include <cmath>

using SupportGenTest::instanceOf;

namespace {

QList<QSharedPointer<TouchPoint>> overhangs(TrelModelInstance &instance, float spacing = 4.8f)
{
    TrelTransformToWorldPointVisitor world;
    instance.accept(world);
    TrelCollectHangLineVisitor hang(world.getWorldPoints(), 65.0);
    hang.setSupportPointSpace(spacing);
    instance.accept(hang);
    return hang.getHangPointList();
}

// The dimple: a box on the tray whose top dips to its centre.
QSharedPointer<TrelModelData> dimpledBox()
{
    const QList<QVector3D> v{{0, 0, 0},   {10, 0, 0},   {10, 10, 0}, {0, 10, 0}, {0, 0, 10},
                             {10, 0, 10}, {10, 10, 10}, {0, 10, 10}, {5, 5, 9}};
    const QList<unsigned int> i{0, 2, 1, 0, 3, 2, 0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7,
                                2, 7, 6, 3, 0, 4, 3, 4, 7, 4, 5, 8, 5, 6, 8, 6, 7, 8, 7, 4, 8};
    return SceneTestMeshes::makeMesh(v, i);
}

// A wedge whose lowest part is the edge from (0, 0, 5) to (4, 0, 5).
QSharedPointer<TrelModelData> wedge()
{
    const QList<QVector3D> v{{0, 0, 5}, {4, 0, 5}, {0, -2, 8}, {4, -2, 8}, {0, 2, 8}, {4, 2, 8}};
    const QList<unsigned int> i{0, 1, 3, 0, 3, 2,  // -y slope
                                0, 4, 5, 0, 5, 1,  // +y slope
                                2, 3, 5, 2, 5, 4,  // top
                                0, 2, 4, 1, 5, 3}; // end caps
    return SceneTestMeshes::makeMesh(v, i);
}

using SceneTestCompare::near;

} // namespace

class tst_HangLineVisitor : public QObject
{
    Q_OBJECT
private slots:
    void worldPoints();
    void points_data();
    void points();
    void coneApexAndCreases();
    void equalLowestCorners();
    void oddMirror();
};

void tst_HangLineVisitor::worldPoints()
{
    auto instance = instanceOf(SupportGenTest::box({0, 0, 0}, {1, 2, 3}));
    instance->setPosition(QVector3D(10, 0, 5));
    TrelTransformToWorldPointVisitor world;
    instance->accept(world);
    const QList<QVector3D> points = world.getWorldPoints();
    QCOMPARE(points.size(), 8);
    QCOMPARE(points[6], QVector3D(11, 2, 8));
    QVERIFY(world.getFaceArray());
}

void tst_HangLineVisitor::points_data()
{
    QTest::addColumn<QSharedPointer<TrelModelData>>("mesh");
    QTest::addColumn<float>("spacing");
    QTest::addColumn<int>("count");

    QTest::newRow("box standing on the tray")
        << SupportGenTest::box({0, 0, 0}, {10, 10, 10}) << 4.8f << 0;
    QTest::newRow("dimple on top") << dimpledBox() << 4.8f << 0;
    QTest::newRow("lifted box: its flat bottom")
        << SupportGenTest::box({0, 0, 5}, {10, 10, 8}) << 4.8f << 0;
    QTest::newRow("steep cone: apex only")
        << SupportGenTest::pyramid({0, 0, 5}, 2, 10) << 4.8f << 1;
    // Crease length sqrt(8^2 + 8^2 + 4^2) = 12: never longer than the spacing.
    QTest::newRow("crease exactly one spacing long")
        << SupportGenTest::pyramid({0, 0, 5}, 8, 4) << 12.0f << 1;
    QTest::newRow("open cone still has its apex and creases")
        << SupportGenTest::pyramid({0, 0, 5}, 8, 4, true) << 4.8f << 9;
    QTest::newRow("open tilted triangle stops at the border")
        << SceneTestMeshes::makeMesh({{0, 0, 5}, {0, 4, 6}, {4, 0, 7}}, {0, 1, 2}) << 4.8f << 0;
    QTest::newRow("no faces") << SceneTestMeshes::makeMesh({}, {}) << 4.8f << 0;
    // Repeated faces and faces with a vertex twice: the walks stay bounded.
    // A two-sided sheet with a repeated and a collapsed face: bounded walks, its lowest corner.
    QTest::newRow("repeated and collapsed faces") << SceneTestMeshes::makeMesh(
        {{0, 0, 5}, {0, 4, 6}, {4, 0, 7}}, {0, 1, 2, 0, 1, 2, 2, 1, 0, 0, 0, 1})
                                                  << 4.8f << 1;
}

void tst_HangLineVisitor::points()
{
    QFETCH(QSharedPointer<TrelModelData>, mesh);
    QFETCH(float, spacing);
    QFETCH(int, count);

    auto instance = instanceOf(mesh);
    const QList<QSharedPointer<TouchPoint>> points = overhangs(*instance, spacing);
    QCOMPARE(points.size(), count);
    if (count > 0) {
        QCOMPARE(points.first()->getTouchPoint(), QVector3D(0, 0, 5));
        QCOMPARE(points.first()->getNormal(), QVector3D(0, 0, -1));
    }
}

void tst_HangLineVisitor::coneApexAndCreases()
{
    // Creases run 8 sqrt 2 = 11.3 mm across: ceil(11.3 / 4.8) = 3 steps, two points each.
    auto instance = instanceOf(SupportGenTest::pyramid({0, 0, 5}, 8, 4));
    const QList<QSharedPointer<TouchPoint>> points = overhangs(*instance);
    QCOMPARE(points.size(), 9);
    QCOMPARE(points[0]->getTouchPoint(), QVector3D(0, 0, 5));
    QCOMPARE(points[0]->getNormal(), QVector3D(0, 0, -1));
    const QList<QVector3D> corners{{8, -8, 9}, {8, 8, 9}, {-8, 8, 9}, {-8, -8, 9}};
    for (const QVector3D &corner : corners) {
        for (int i = 1; i <= 2; ++i) {
            const QVector3D expected
                = QVector3D(0, 0, 5) + (float(i) / 3.0f) * (corner - QVector3D(0, 0, 5));
            const auto found = std::find_if(points.begin() + 1, points.end(), [&](auto &p) {
                return near(p->getTouchPoint(), expected);
            });
            QVERIFY2(
                found != points.end(),
                qPrintable(
                    QString("%1 %2 %3").arg(expected.x()).arg(expected.y()).arg(expected.z())));
            // The sum of the two unit face normals: downward and outward.
            const QVector3D n = (*found)->getNormal();
            QVERIFY(n.z() < -1.0f);
            QVERIFY(QVector3D::dotProduct(n, QVector3D(corner.x(), corner.y(), 0)) > 0.0f);
        }
    }
}

void tst_HangLineVisitor::equalLowestCorners()
{
    // The bottom edge's two ends are equally low. The first face (0, 1, 3) takes its later
    // low corner (4, 0, 5); the walk goes round it, comes to (0, 0, 5), where every face
    // takes corner 0, and closes its ring there: one point, at (0, 0, 5).
    auto instance = instanceOf(wedge());
    const QList<QSharedPointer<TouchPoint>> points = overhangs(*instance);
    QCOMPARE(points.size(), 1);
    QCOMPARE(points[0]->getTouchPoint(), QVector3D(0, 0, 5));
}

void tst_HangLineVisitor::oddMirror()
{
    // An apex off the centre, so that the mirror image differs.
    auto mesh = SupportGenTest::pyramid({2, 1, 5}, 8, 4);
    const QList<QSharedPointer<TouchPoint>> plain = overhangs(*instanceOf(mesh));
    // Odd (1, 2) and even (3) mirrors; a mirror in z would turn the cone upside down.
    for (int flag : {1, 2, 3}) {
        auto mirrored = instanceOf(mesh, flag);
        const QList<QSharedPointer<TouchPoint>> points = overhangs(*mirrored);
        QCOMPARE(points.size(), plain.size());
        const QVector3D s((flag & 1) ? -1 : 1, (flag & 2) ? -1 : 1, 1);
        for (const auto &p : plain) {
            const QVector3D image = p->getTouchPoint() * s;
            const auto found = std::find_if(points.begin(), points.end(), [&](auto &q) {
                return near(q->getTouchPoint(), image);
            });
            QVERIFY(found != points.end());
            QVERIFY(near((*found)->getNormal(), p->getNormal() * s));
        }
    }
}

TREL_TEST_GUILESS_MAIN(tst_HangLineVisitor)
#include "tst_hanglinevisitor.moc"
