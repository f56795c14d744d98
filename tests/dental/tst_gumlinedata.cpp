/*
 * Checks how a gum line stores, finds, replaces and clears its points, through TrelGumLineInstance
 * and the data node it holds. Qt Test calls each test function once per row of its _data function,
 * and each call makes a new line, so no row sees another's points.
 */
#include "TrelTestMain.h"

#include "dental/TrelGumLineInstance.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"

#include <QVector4D>

#include <limits>

namespace {

using GumPoints = QList<QVector3D>;

} // namespace

class tst_GumLineData : public QObject
{
    Q_OBJECT
private slots:
    void addVertex_data();
    void addVertex();
    void nearestVertex_data();
    void nearestVertex();
    void updateVertex_data();
    void updateVertex();
    void clearKeepsLineUsable();
    void instanceHoldsOneDataNode();
};

void tst_GumLineData::addVertex_data()
{
    QTest::addColumn<GumPoints>("added");
    QTest::addColumn<GumPoints>("stored");

    const QVector3D o(1, 2, 3);
    QTest::newRow("first point always stored") << GumPoints{o} << GumPoints{o};
    QTest::newRow("same point again dropped") << GumPoints{o, o} << GumPoints{o};
    // This row and the next put the smallest accepted step between 0.005 and 0.02 without fixing
    // its exact value.
    QTest::newRow("0.005 from the last dropped")
        << GumPoints{o, o + QVector3D(0.005f, 0, 0)} << GumPoints{o};
    QTest::newRow("0.02 from the last added")
        << GumPoints{o, o + QVector3D(0, 0.02f, 0)} << GumPoints{o, o + QVector3D(0, 0.02f, 0)};
    // The third point repeats the first but lies 5 away from the second, so it must be stored.
    QTest::newRow("only the last point counts")
        << GumPoints{o, o + QVector3D(5, 0, 0), o} << GumPoints{o, o + QVector3D(5, 0, 0), o};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The NaN comes first, where there is no last point to compare with. The infinite point comes
    // after o and is infinitely far from it, so a distance check alone would store it.
    QTest::newRow("non-finite points not stored")
        << GumPoints{QVector3D(nan, 0, 0), o, QVector3D(0, inf, 0)} << GumPoints{o};
}

void tst_GumLineData::addVertex()
{
    QFETCH(GumPoints, added);
    QFETCH(GumPoints, stored);

    TrelGumLineInstance line;
    TrelGumLineData &data = *line.getData();
    for (int i = 0; i < added.size(); ++i)
        line.addVertex(added.at(i), QVector3D(0, 0, float(i + 1)));
    QCOMPARE(*line.getVertexArray(), stored);
    QCOMPARE(line.getVertexCount(), int(stored.size()));
    // A dropped point takes its normal with it.
    QCOMPARE(data.getNormalArray()->size(), stored.size());
    QCOMPARE(data.isBufferCurrent(), false);
}

void tst_GumLineData::nearestVertex_data()
{
    QTest::addColumn<GumPoints>("points");
    QTest::addColumn<QVector3D>("position");
    QTest::addColumn<float>("tolerance");
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("distance");

    // A miss is reported as index -1 with the distance 99999.
    QTest::newRow("empty line") << GumPoints{} << QVector3D() << 2.0f << -1 << 99999.0f;
    // The tolerance is exclusive: a point 2 away misses at tolerance 2, and one 1.99 away is
    // found.
    QTest::newRow("exactly at the tolerance")
        << GumPoints{QVector3D(2, 0, 0)} << QVector3D() << 2.0f << -1 << 99999.0f;
    QTest::newRow("just within") << GumPoints{QVector3D(0, 1.99f, 0)} << QVector3D() << 2.0f << 0
                                 << 1.99f;
    // Points 1 and 2 both lie 1 from the origin, so a later point must be strictly nearer to win.
    // Point 0, about 8.66 away, is out of reach.
    QTest::newRow("equal distances keep the earlier")
        << GumPoints{QVector3D(5, 5, 5), QVector3D(1, 0, 0), QVector3D(-1, 0, 0)} << QVector3D()
        << 2.0f << 1 << 1.0f;
    // The distances are 1.5, 0.5 and 1. With the nearest in the middle, taking the first or the
    // last point within the tolerance would fail.
    QTest::newRow("the nearest wins")
        << GumPoints{QVector3D(1.5f, 0, 0), QVector3D(0, 0, 0.5f), QVector3D(0, 1, 0)}
        << QVector3D() << 2.0f << 1 << 0.5f;
}

void tst_GumLineData::nearestVertex()
{
    QFETCH(GumPoints, points);
    QFETCH(QVector3D, position);
    QFETCH(float, tolerance);
    QFETCH(int, index);
    QFETCH(float, distance);

    TrelGumLineInstance line;
    // Neighbouring points in the rows lie far enough apart that addVertex drops none, so the
    // indices in the line match those in the row.
    for (const QVector3D &p : points)
        line.addVertex(p, QVector3D(0, 0, 1));
    // No row expects -1, so a search that leaves the distance unset fails.
    float found = -1.0f;
    QCOMPARE(line.getNearestVertex(position, tolerance, found), index);
    // QCOMPARE allows floats a small relative error, so rounding in the distance does no harm.
    QCOMPARE(found, distance);
}

void tst_GumLineData::updateVertex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("changes");

    QTest::newRow("first") << 0 << true;
    QTest::newRow("last") << 1 << true;
    // The line holds two points, so 2 is the first index past the end.
    QTest::newRow("index = count") << 2 << false;
    QTest::newRow("negative") << -1 << false;
}

void tst_GumLineData::updateVertex()
{
    QFETCH(int, index);
    QFETCH(bool, changes);

    TrelGumLineInstance line;
    const GumPoints before{QVector3D(0, 0, 0), QVector3D(1, 0, 0)};
    const GumPoints normalsBefore{QVector3D(0, 0, 1), QVector3D(0, 0, 1)};
    for (const QVector3D &p : before)
        line.addVertex(p, QVector3D(0, 0, 1));
    line.updateVertex(index, QVector3D(7, 7, 7), QVector3D(1, 0, 0));

    GumPoints points = before;
    GumPoints normals = normalsBefore;
    // An index out of range must not reach the expected lists either, as QList does not allow it.
    if (changes) {
        points[index] = QVector3D(7, 7, 7);
        normals[index] = QVector3D(1, 0, 0);
    }
    // Comparing the whole arrays also catches a write to the wrong entry.
    QCOMPARE(*line.getVertexArray(), points);
    QCOMPARE(*line.getData()->getNormalArray(), normals);
}

void tst_GumLineData::clearKeepsLineUsable()
{
    TrelGumLineInstance line;
    const QVector3D p(3, 3, 3);
    line.addVertex(p, QVector3D(0, 0, 1));
    line.clearData();
    QCOMPARE(line.getVertexCount(), 0);
    // The last point is gone, so the same spot is no repeat.
    line.addVertex(p, QVector3D(0, 0, 1));
    QCOMPARE(*line.getVertexArray(), GumPoints{p});
}

void tst_GumLineData::instanceHoldsOneDataNode()
{
    TrelGumLineInstance line;
    QCOMPARE(line.getNumChildren(), 1u);
    // The cast brings both pointers to the same base type, so that the comparison is one of
    // identity.
    QCOMPARE(line.getChild(0).data(), static_cast<TrelNode *>(line.getData().data()));
    QMatrix4x4 local;
    line.computeLocalToWorldMatrix(local);
    // A default QMatrix4x4 is the identity, so a new line must add no transform of its own.
    QCOMPARE(local, QMatrix4x4());
    // Made without a context: nothing is linked yet, and nothing failed.
    QVERIFY(!line.getData()->isProgramLinked());
    QVERIFY(line.getData()->isDrawAble());
    QCOMPARE(line.getData()->getPointStateSet()->getUniform(QStringLiteral("color"))->getValue(),
             QVariant(QVector4D(30, 30, 30, 1)));
    // The flag is set on the instance and read from its data node, so it must be passed on.
    line.setDrawAble(false);
    QVERIFY(!line.getData()->isDrawAble());
}

// Registers the unit as "tst_gumlinedata", the file's name up to the first dot. The moc output is
// included below because the Q_OBJECT class is declared in this source file.
TREL_TEST_GUILESS_MAIN(tst_GumLineData)
#include "tst_gumlinedata.moc"
