/*
 * Checks how a model is turned so that the direction shared by most of its triangles looks down.
 * countNormals() groups triangles by their normal rounded to a key, and calculateBottomPlane()
 * turns the winning direction to -z by changing the attitude of a TrelArrangeModel copy. The small
 * random tilt is a separate step, redirectedInstance(), so the tests of the turning can expect
 * exact directions. Progress and cancelling run through a handler that is called back during the
 * count.
 */
#include "ArrangeTestMeshes.h"
#include "TrelTestMain.h"
#include "arrange/TrelInstanceRedirection.h"
#include "scenegraph/TrelProgressHandler.h"

#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

using ArrangeTest::boxMesh;
using ArrangeTest::meshOf;
using ArrangeTest::place;

namespace {

// Fractions as the orientation reports them.
class RecordedOrientProgress : public TrelProgressHandler
{
public:
    void update(float fraction) override { fractions << fraction; }
    void setCloseBtnshow(bool) override {}
    QList<float> fractions;
};

// A mesh of one triangle per given normal: each triangle is laid so that its winding gives
// exactly that normal.
QSharedPointer<TrelModelData> normalsMesh(const QList<QVector3D> &normals)
{
    QList<QVector3D> vertices;
    QList<unsigned int> indices;
    // The directions come from this array: the triangles all have the same three corners in the xy
    // plane, whatever normal is given.
    auto cornerNormals = QSharedPointer<QList<QVector3D>>::create();
    for (const QVector3D &n : normals) {
        // Every triangle has corners of its own, 3k to 3k + 2 for triangle k, so normals are not
        // shared between triangles.
        const unsigned int base = unsigned(vertices.size());
        vertices << QVector3D(0, 0, 0) << QVector3D(1, 0, 0) << QVector3D(0, 1, 0);
        indices << base << base + 1 << base + 2;
        *cornerNormals << n << n << n;
    }
    auto mesh = meshOf(vertices, indices, false);
    mesh->setNormalArray(cornerNormals);
    return mesh;
}

QSharedPointer<TrelModelData> boxWithDenseSide()
{
    // Its +y side has the most triangles, so (0, 1, 0) is the direction expected to end down.
    return ArrangeTest::denseSideBox({-5, -3, 0}, {5, 3, 8});
}

bool sameRotation(const QQuaternion &a, const QQuaternion &b)
{
    // A quaternion and its negative are the same rotation, hence the absolute value. The limit
    // accepts about half a degree, less than the one degree step of the tilts compared below.
    return std::abs(QQuaternion::dotProduct(a.normalized(), b.normalized())) > 1.0f - 1e-5f;
}

// Where a face of the mesh looks in the scene.
QVector3D worldNormal(const TrelArrangeModel &model, const QVector3D &localNormal)
{
    // Normals need the inverse transpose once a model is scaled: with scale (1, 2, 1) the normal
    // (1, 1, 0) turns towards (1, 0.5, 0), not (1, 2, 0). mapVector() leaves the position out.
    return model.localToWorld().inverted().transposed().mapVector(localNormal).normalized();
}

} // namespace

class tst_Orientation : public QObject
{
    Q_OBJECT
private slots:
    void equalCountsKeepTheFirstKey();
    void mostTrianglesEndsDown_data();
    void mostTrianglesEndsDown();
    void nearNormalsShareAKey();
    void countsDoNotDependOnOrder();
    void withoutNormalsKeepsTheAttitude();
    void cancelKeepsTheAttitude();
    void tiltsStayInTheirRanges();
};

void tst_Orientation::equalCountsKeepTheFirstKey()
{
    const QList<QVector3D> axes{{1, 0, 0},  {0, 1, 0},  {0, 0, 1},
                                {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    // Takes three corner normals per triangle, so these 18 entries count as six triangles, one per
    // direction.
    const TrelInstanceRedirection::NormalCounts counts = TrelInstanceRedirection::countNormals([&] {
        QList<QVector3D> corners;
        for (const QVector3D &n : axes)
            corners << n << n << n;
        return corners;
    }());
    QCOMPARE(counts.size(), 6);
    // On a tie the first key of the map wins, not the first triangle: (0, 0, -1) comes last in the
    // input.
    QCOMPARE(counts.first().normal, QVector3D(0, 0, -1));

    auto placed = place(normalsMesh(axes));
    TrelArrangeModel copy = placed.copy();
    TrelInstanceRedirection redirection;
    QVERIFY(redirection.calculateBottomPlane(copy, nullptr, 0, 1));
    // The winner already looks down, so there is nothing to turn.
    QVERIFY(sameRotation(copy.attitude, QQuaternion()));

    // Twelve triangles, two a side, whatever the sides' sizes: the face at -z of the mesh
    // ends down, however the model was turned.
    auto turned = place(boxMesh(QVector3D(30, 4, 9)), QVector3D(),
                        QQuaternion::fromEulerAngles(40, 75, -20));
    TrelArrangeModel box = turned.copy();
    QVERIFY(redirection.calculateBottomPlane(box, nullptr, 0, 1));
    QVERIFY((worldNormal(box, QVector3D(0, 0, -1)) - QVector3D(0, 0, -1)).length() < 1e-4f);
}

void tst_Orientation::mostTrianglesEndsDown_data()
{
    QTest::addColumn<QQuaternion>("attitude");
    QTest::addColumn<int>("mirror");
    // The mirror value is a set of bits: 1 stands for x and 4 for z.
    QTest::newRow("upright") << QQuaternion() << 0;
    QTest::newRow("already turned") << QQuaternion::fromEulerAngles(25, -40, 70) << 0;
    QTest::newRow("mirrored in x, turned") << QQuaternion::fromEulerAngles(25, -40, 70) << 1;
    QTest::newRow("mirrored in z, turned") << QQuaternion::fromEulerAngles(-10, 33, 5) << 4;
}

void tst_Orientation::mostTrianglesEndsDown()
{
    QFETCH(QQuaternion, attitude);
    QFETCH(int, mirror);
    // Scale and mirroring are part of the model, so the direction has to be judged in the scene; a
    // turn worked out from the mesh alone would miss.
    auto placed
        = place(boxWithDenseSide(), QVector3D(7, -4, 20), attitude, QVector3D(1, 2, 1), mirror);
    TrelArrangeModel copy = placed.copy();
    RecordedOrientProgress progress;
    progress.stage = 1;
    progress.stageCount = 1;
    TrelInstanceRedirection redirection;
    // Index 1 of 2 makes this the second model, whose share of the progress is the upper half.
    QVERIFY(redirection.calculateBottomPlane(copy, &progress, 1, 2));
    const QVector3D down = worldNormal(copy, QVector3D(0, 1, 0));
    QVERIFY2((down - QVector3D(0, 0, -1)).length() < 1e-4f,
             qPrintable(QStringLiteral("%1 %2 %3").arg(down.x()).arg(down.y()).arg(down.z())));
    // The model itself is not touched, only its copy.
    QCOMPARE(placed.instance->getAttitude(), attitude);
    // Progress of the second of two models: within (0.5, 1], rising.
    QVERIFY(!progress.fractions.isEmpty());
    QVERIFY(std::is_sorted(progress.fractions.begin(), progress.fractions.end()));
    QVERIFY(progress.fractions.first() >= 0.5f && progress.fractions.last() <= 1.0f);
}

void tst_Orientation::nearNormalsShareAKey()
{
    // Within one cell of 1e-5 a side: one key, which keeps the first normal.
    const QVector3D first(0.0f, -0.0000045f, -1.0f);
    const QVector3D second(0.0000044f, 0.0000045f, -0.9999955f);
    const QVector3D apart(0.0f, 0.0000200f, -1.0f);
    // In units of 1e-5 the y values are -0.45 and 0.45, both rounded to 0, while 2.0 gets a key of
    // its own. The z of the second, -99999.55, rounds to the same -100000 as the first.
    const auto counts = TrelInstanceRedirection::countNormals(
        {first, first, first, second, second, second, apart, apart, apart});
    QCOMPARE(counts.size(), 2);
    QCOMPARE(counts.first().count, 2);
    QCOMPARE(counts.first().normal, first);
}

void tst_Orientation::countsDoNotDependOnOrder()
{
    // A chain of normals 0.6e-5 apart, which a tolerance compare would chain into one.
    QList<QVector3D> chain;
    // In units of 1e-5 the y values are 0, 0.6, 1.2, 1.8 and so on, rounded to 0, 1, 1, 2: each
    // normal finds its key without looking at its neighbours.
    for (int i = 0; i < 12; ++i)
        chain << QVector3D(0.0f, float(i) * 0.000006f, -1.0f);
    QRandomGenerator random(5);
    QMap<TrelInstanceRedirection::NormalKey, int> reference;
    for (int round = 0; round < 20; ++round) {
        QList<QVector3D> order = chain;
        std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
        std::shuffle(order.begin(), order.end(), random);
        QList<QVector3D> corners;
        for (const QVector3D &n : order)
            corners << n << n << n;
        // Only keys and counts are compared. The normal kept with a key is the first one met,
        // which does change with the order.
        QMap<TrelInstanceRedirection::NormalKey, int> counts;
        const auto found = TrelInstanceRedirection::countNormals(corners);
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            counts.insert(it.key(), it->count);
        if (round == 0)
            reference = counts;
        QCOMPARE(counts, reference);
    }
    int total = 0;
    for (int count : reference)
        total += count;
    // No triangle is lost or counted twice, however they are spread over the keys.
    QCOMPARE(total, 12);
}

void tst_Orientation::withoutNormalsKeepsTheAttitude()
{
    const QQuaternion attitude = QQuaternion::fromEulerAngles(10, 20, 30);
    auto placed = place(meshOf(TrelTestModels::boxCorners({0, 0, 0}, {1, 1, 1}),
                               TrelTestModels::boxTriangles(), false),
                        QVector3D(), attitude);
    TrelArrangeModel copy = placed.copy();
    TrelInstanceRedirection redirection;
    // True means "not cancelled", not "turned": a mesh without normals is passed over and the run
    // can go on.
    QVERIFY(redirection.calculateBottomPlane(copy, nullptr, 0, 1));
    QCOMPARE(copy.attitude, attitude);
}

void tst_Orientation::cancelKeepsTheAttitude()
{
    auto placed = place(boxWithDenseSide());
    TrelArrangeModel copy = placed.copy();
    TrelInstanceRedirection redirection;
    // The cancel comes from the progress report, as from another thread during the count.
    struct CancellingProgress : RecordedOrientProgress
    {
        TrelInstanceRedirection *target = nullptr;
        void update(float fraction) override
        {
            RecordedOrientProgress::update(fraction);
            // Waits for a fraction above 0, so the cancel falls inside the count and not before
            // it; a cancel set earlier would be cleared at the start.
            if (fraction > 0.0f)
                target->cancel();
        }
    } cancelling;
    cancelling.stage = 1;
    cancelling.stageCount = 1;
    cancelling.target = &redirection;
    QVERIFY(!redirection.calculateBottomPlane(copy, &cancelling, 0, 1));
    QCOMPARE(copy.attitude, QQuaternion());
    // After a cancel the progress is set back to 0, below the fractions already reported.
    QCOMPARE(cancelling.fractions.last(), 0.0f);
    // The flag is cleared at the start of the next model.
    QVERIFY(redirection.calculateBottomPlane(copy, nullptr, 0, 1));
}

void tst_Orientation::tiltsStayInTheirRanges()
{
    // All 300 allowed tilts in whole degrees: 10 about x, 3 about y, 10 about z. The product
    // applies x first and z last; another order would give other rotations.
    QList<QQuaternion> grid;
    for (int x = 5; x <= 14; ++x)
        for (int y = -6; y <= -4; ++y)
            for (int z = 10; z <= 19; ++z)
                grid << QQuaternion::fromAxisAndAngle(0, 0, 1, float(z))
                            * QQuaternion::fromAxisAndAngle(0, 1, 0, float(y))
                            * QQuaternion::fromAxisAndAngle(1, 0, 0, float(x));
    QSet<int> seen;
    for (int i = 0; i < 1000; ++i) {
        TrelArrangeModel copy;
        TrelInstanceRedirection::redirectedInstance(copy);
        const auto it = std::find_if(grid.cbegin(), grid.cend(), [&](const QQuaternion &q) {
            return sameRotation(q, copy.attitude);
        });
        QVERIFY2(it != grid.cend(), qPrintable(QString::number(i)));
        // Stores the place in the grid, so the set counts distinct tilts and not draws.
        seen.insert(int(it - grid.cbegin()));
    }
    // Random from draw to draw.
    QVERIFY(seen.size() > 100);
}

TREL_TEST_GUILESS_MAIN(tst_Orientation)
#include "tst_orientation.moc"
