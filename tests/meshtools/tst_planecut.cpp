/*
 * Cuts boxes of known size with a plane and checks the volume, height range and closedness of what
 * comes back. QieFen works in the mesh's own coordinates, while QieFen1 takes a placed instance
 * and a plane in world coordinates; asked for both sides, they return the part behind the normal
 * first. The normal goes in by reference and comes back reversed once the front part has been
 * asked for, so a normal reused in a later call means the opposite side. Refused input shows as an
 * empty list, a plane beside the mesh as an empty part.
 */
#include "MeshToolsTestMeshes.h"
#include "TrelTestMain.h"

#include "meshlib/TrelMeshOperations.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"

#include <QtMath>

#include <cmath>
#include <limits>

namespace {

// The 20 mm box the cuts run through, cut at its middle.
QSharedPointer<TrelModelData> cutBox()
{
    return MeshToolsTest::box(QVector3D(0, 0, 0), QVector3D(20, 20, 20));
}

// The z limits start inverted, so the first vertex sets both; a part without vertices keeps minZ
// above maxZ.
struct CutPartShape
{
    bool closed = false;
    double volume = 0;
    float minZ = std::numeric_limits<float>::max();
    // The negated maximum is the lowest float; numeric_limits::min() would be the smallest
    // positive one and hide a part lying wholly below zero.
    float maxZ = -std::numeric_limits<float>::max();
};

// A part that fails to convert reads as not closed, the same as an open one. Volume and z range
// come from the part's own arrays, so they are filled in either way.
CutPartShape shapeOfPart(TrelModelDataToOffFormat &worker, TrelModelData &part)
{
    CutPartShape shape;
    Mesh mesh;
    if (worker.TrelModelDataToOffInternal(&part, mesh).ok())
        shape.closed = trelIsClosed(mesh);
    shape.volume = MeshToolsTest::signedVolume(part);
    for (const QVector3D &v : *part.getVertexArray()) {
        shape.minZ = std::min(shape.minZ, v.z());
        shape.maxZ = std::max(shape.maxZ, v.z());
    }
    return shape;
}

// The tolerance scales with the expected volume: 4000 allows 0.004 by default. The expected value
// must be positive, since a negative one makes the limit negative and nothing passes.
bool nearCutVolume(double volume, double expected, double relative = 1e-6)
{
    return std::abs(volume - expected) <= relative * expected;
}

} // namespace

class tst_PlaneCut : public QObject
{
    Q_OBJECT

private slots:
    void sideCodes_data();
    void sideCodes();
    void secondCallKeepsTheOtherPart();
    void needtopoChangesNothing();
    void planeMissingTheMesh();
    void refusedInputGivesNothing_data();
    void refusedInputGivesNothing();
    void worldCutOfAPlacedModel();
};

void tst_PlaneCut::sideCodes_data()
{
    QTest::addColumn<int>("side");
    // 1 for the part below the middle (behind the normal), 2 above.
    QTest::addColumn<QList<int>>("parts");
    QTest::addColumn<bool>("negated");

    QTest::newRow("0 gives nothing") << 0 << QList<int>{} << false;
    QTest::newRow("4 gives nothing") << 4 << QList<int>{} << false;
    // In binary -1 has the bits of both 1 and 2 set, so this row fails if the side is read as a
    // plain bit mask.
    QTest::newRow("-1 gives nothing") << -1 << QList<int>{} << false;
    QTest::newRow("1 the part behind") << 1 << QList<int>{1} << false;
    QTest::newRow("2 the part in front") << 2 << QList<int>{2} << true;
    QTest::newRow("3 both in order") << 3 << QList<int>{1, 2} << true;
}

void tst_PlaneCut::sideCodes()
{
    QFETCH(int, side);
    QFETCH(QList<int>, parts);
    QFETCH(bool, negated);

    TrelModelDataToOffFormat worker;
    auto box = cutBox();
    QVector3D normal(0, 0, 1);
    QVector3D point(10, 10, 10);
    const auto result = worker.QieFen(normal, point, *box, side);

    QCOMPARE(normal, negated ? QVector3D(0, 0, -1) : QVector3D(0, 0, 1));
    QCOMPARE(point, QVector3D(10, 10, 10));
    // A failed QCOMPARE leaves the test function, which keeps result.at(i) below within range.
    QCOMPARE(result.size(), parts.size());
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const CutPartShape shape = shapeOfPart(worker, *result.at(i));
        QVERIFY2(shape.closed, qPrintable(QString("part %1").arg(i)));
        // Half of the box: 20 x 20 x 10 = 4000.
        QVERIFY2(nearCutVolume(shape.volume, 4000), qPrintable(QString::number(shape.volume)));
        // One face per triangle corner, as the scene's meshes carry them.
        QCOMPARE(result.at(i)->getPickedFaceArray()->size(), result.at(i)->getIndexArray()->size());
        if (parts.at(i) == 1) {
            QCOMPARE(shape.minZ, 0.f);
            QCOMPARE(shape.maxZ, 10.f);
        } else {
            QCOMPARE(shape.minZ, 10.f);
            QCOMPARE(shape.maxZ, 20.f);
        }
    }
}

// The first call turns the normal to (0, 0, -1), so the same side code then picks the lower half,
// whose top is at 10. The second call turns the normal back to where it began.
void tst_PlaneCut::secondCallKeepsTheOtherPart()
{
    TrelModelDataToOffFormat worker;
    auto box = cutBox();
    QVector3D normal(0, 0, 1);
    QVector3D point(10, 10, 10);
    const auto first = worker.QieFen(normal, point, *box, 2);
    const auto second = worker.QieFen(normal, point, *box, 2);
    QCOMPARE(first.size(), 1);
    QCOMPARE(second.size(), 1);
    QCOMPARE(shapeOfPart(worker, *first.first()).minZ, 10.f);
    QCOMPARE(shapeOfPart(worker, *second.first()).maxZ, 10.f);
    QCOMPARE(normal, QVector3D(0, 0, 1));
}

void tst_PlaneCut::needtopoChangesNothing()
{
    TrelModelDataToOffFormat worker;
    auto box = cutBox();
    // Two copies, because the first call reverses its normal and would otherwise swap the parts of
    // the second. The plane x + y = 20 runs exactly through the box's upright edges at (20, 0) and
    // (0, 20).
    QVector3D n1(1, 1, 0), p1(10, 10, 10), n2(1, 1, 0), p2(10, 10, 10);
    const auto with = worker.QieFen(n1, p1, *box, 3, true);
    const auto without = worker.QieFen(n2, p2, *box, 3, false);
    QCOMPARE(with.size(), 2);
    QCOMPARE(without.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(*with.at(i)->getVertexArray(), *without.at(i)->getVertexArray());
        QCOMPARE(*with.at(i)->getIndexArray(), *without.at(i)->getIndexArray());
    }
}

// With the plane at z = 50 the whole box, 20 high, lies behind it. The front part is still
// returned, without triangles, so a list of two does not prove that anything was cut.
void tst_PlaneCut::planeMissingTheMesh()
{
    TrelModelDataToOffFormat worker;
    auto box = cutBox();
    QVector3D normal(0, 0, 1);
    QVector3D point(0, 0, 50);
    const auto result = worker.QieFen(normal, point, *box, 3);
    QCOMPARE(result.size(), 2);
    QVERIFY(nearCutVolume(MeshToolsTest::signedVolume(*result.at(0)), 8000));
    QVERIFY(result.at(1)->getIndexArray()->isEmpty());
}

void tst_PlaneCut::refusedInputGivesNothing_data()
{
    QTest::addColumn<QSharedPointer<TrelModelData>>("mesh");
    QTest::addColumn<QVector3D>("normal");

    QTest::newRow("zero normal") << cutBox() << QVector3D(0, 0, 0);
    // QVector3D::isNull() is false for this one, so a test for exact zero does not cover it.
    QTest::newRow("near-zero normal") << cutBox() << QVector3D(0, 1e-20f, 0);
    QTest::newRow("not a number") << cutBox() << QVector3D(0, qQNaN(), 1);
    QTest::newRow("open mesh") << MeshToolsTest::grid(20) << QVector3D(1, 0, 0);
    QTest::newRow("intersecting itself")
        << MeshToolsTest::crossedBoxes({0, 0, 0}, {4, 4, 4}, {2, 2, 2}, {6, 6, 6})
        << QVector3D(0, 0, 1);
}

void tst_PlaneCut::refusedInputGivesNothing()
{
    QFETCH(QSharedPointer<TrelModelData>, mesh);
    QFETCH(QVector3D, normal);

    TrelModelDataToOffFormat worker;
    QVector3D point(3, 3, 3);
    // An empty list, not a list of empty parts, is what tells a refusal from a plane that misses
    // the mesh.
    QVERIFY(worker.QieFen(normal, point, *mesh, 1).isEmpty());
    QVERIFY(worker.QieFen(normal, point, *mesh, 3).isEmpty());
}

void tst_PlaneCut::worldCutOfAPlacedModel()
{
    // A box turned a quarter about z and moved: its world span in z is 30 to 50.
    auto mesh = MeshToolsTest::box(QVector3D(-10, -10, -10), QVector3D(10, 10, 10));
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setPosition(QVector3D(100, -40, 40));
    // Turning about z leaves heights alone: -10 to 10 in the box becomes 30 to 50 through the
    // position's z of 40.
    instance->setAttitude(QQuaternion::fromAxisAndAngle(0, 0, 1, 30));

    TrelModelDataToOffFormat worker;
    // Not of unit length on purpose of the check below: it comes back as (0, 0, -2), reversed but
    // not normalized.
    QVector3D normal(0, 0, 2);
    QVector3D point(0, 0, 45);
    const auto result = worker.QieFen1(normal, point, instance.data(), 3);
    QCOMPARE(result.size(), 2);
    QCOMPARE(normal, QVector3D(0, 0, -2));
    // The cut at 45 leaves 15 of the 20 mm below and 5 above: 20 x 20 x 15 = 6000 and 20 x 20 x 5
    // = 2000.
    const CutPartShape lower = shapeOfPart(worker, *result.at(0));
    const CutPartShape upper = shapeOfPart(worker, *result.at(1));
    QVERIFY(lower.closed && upper.closed);
    // The turn leaves float corners, off by their rounding.
    QVERIFY2(nearCutVolume(lower.volume, 6000, 1e-5), qPrintable(QString::number(lower.volume)));
    QVERIFY2(nearCutVolume(upper.volume, 2000, 1e-5), qPrintable(QString::number(upper.volume)));
    QCOMPARE(lower.minZ, 30.f);
    QCOMPARE(lower.maxZ, 45.f);
    QCOMPARE(upper.minZ, 45.f);
    QCOMPARE(upper.maxZ, 50.f);
    // Still at the model's world x, not its own.
    QVERIFY(std::abs(result.at(0)->getVertexArray()->first().x() - 100) < 20);
}

TREL_TEST_GUILESS_MAIN(tst_PlaneCut)

#include "tst_planecut.moc"
