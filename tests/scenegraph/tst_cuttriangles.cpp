#include "TrelTestMain.h"
#include "scenegraph/TrelCutTriangles.h"

#include <QMatrix4x4>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using TrelCutTriangles::Selection;

// Three triangles side by side whose lowest corners lie at z = 0, 1 and 2.
QList<QVector3D> steps()
{
    QList<QVector3D> v;
    for (int t = 0; t < 3; ++t) {
        const float z = float(t);
        v << QVector3D(float(t), 0, z) << QVector3D(float(t) + 1, 0, z + 0.5f)
          << QVector3D(float(t), 1, z + 0.5f);
    }
    return v;
}

const QList<unsigned int> kStepIndices{0, 1, 2, 3, 4, 5, 6, 7, 8};

// The program's side of the plane (0, 0, -1, h): what lies above h is discarded.
QVector4D below(float h)
{
    return QVector4D(0, 0, -1, h);
}

} // namespace

class tst_CutTriangles : public QObject
{
    Q_OBJECT
private slots:
    void keepsWhatThePlaneLeaves_data();
    void keepsWhatThePlaneLeaves();
    void thePlaneFollowsTheMeshToTheTray();
    void badIndexIsUnusable();
    void manyTrianglesKeepTheirOrder();
};

void tst_CutTriangles::keepsWhatThePlaneLeaves_data()
{
    QTest::addColumn<QList<QVector3D>>("vertices");
    QTest::addColumn<float>("height");
    QTest::addColumn<int>("kind");
    QTest::addColumn<std::vector<uint32_t>>("corners");
    const QList<QVector3D> v = steps();
    QTest::newRow("under every triangle")
        << v << -0.5f << int(Selection::None) << std::vector<uint32_t>{};
    QTest::newRow("over every triangle")
        << v << 5.0f << int(Selection::All) << std::vector<uint32_t>{};
    QTest::newRow("through the second")
        << v << 1.2f << int(Selection::Some) << std::vector<uint32_t>{0, 1, 2, 3, 4, 5};
    // A corner a little above the plane keeps its triangle: the program's rounding could
    // still bring back a fragment of it. One a millimetre above does not.
    QTest::newRow("a corner within a micrometre")
        << v << 0.9995f << int(Selection::Some) << std::vector<uint32_t>{0, 1, 2, 3, 4, 5};
    QTest::newRow("a corner beyond it")
        << v << 0.99f << int(Selection::Some) << std::vector<uint32_t>{0, 1, 2};
    QList<QVector3D> nan = v;
    nan[7] = QVector3D(0, 0, std::numeric_limits<float>::quiet_NaN());
    QTest::newRow("a corner that is not a number")
        << nan << 0.2f << int(Selection::Some) << std::vector<uint32_t>{0, 1, 2, 6, 7, 8};
}

void tst_CutTriangles::keepsWhatThePlaneLeaves()
{
    QFETCH(QList<QVector3D>, vertices);
    QFETCH(float, height);
    QFETCH(int, kind);
    QFETCH(std::vector<uint32_t>, corners);
    const Selection picked
        = TrelCutTriangles::select(vertices, kStepIndices, below(height), QMatrix4x4());
    QCOMPARE(int(picked.kind), kind);
    QCOMPARE(picked.corners, corners);
    // The quick answer for a whole mesh agrees with the pick.
    QCOMPARE(TrelCutTriangles::leavesNothing(vertices, below(height), QMatrix4x4()),
             kind == int(Selection::None));
}

void tst_CutTriangles::thePlaneFollowsTheMeshToTheTray()
{
    // Turned upside down and lifted by 10: the triangle at local z = 2 is the lowest in
    // the tray (8 to 7.5), so a cut at 7.8 keeps only it.
    QMatrix4x4 toTray;
    toTray.translate(0, 0, 10);
    toTray.rotate(180.0f, 1, 0, 0);
    const Selection picked = TrelCutTriangles::select(steps(), kStepIndices, below(7.8f), toTray);
    QCOMPARE(int(picked.kind), int(Selection::Some));
    QCOMPARE(picked.corners, (std::vector<uint32_t>{6, 7, 8}));
    const QVector4D inMesh = TrelCutTriangles::planeInMesh(below(7.8f), toTray);
    // Tray z = 10 - local z, so h - z_tray = local z - 2.2.
    QVERIFY2((inMesh - QVector4D(0, 0, 1, -2.2f)).length() < 1e-5f,
             qPrintable(QStringLiteral("%1 %2 %3 %4")
                            .arg(inMesh.x())
                            .arg(inMesh.y())
                            .arg(inMesh.z())
                            .arg(inMesh.w())));
}

void tst_CutTriangles::badIndexIsUnusable()
{
    const QList<unsigned int> indices{0, 1, 2, 3, 4, 9};
    QCOMPARE(int(TrelCutTriangles::select(steps(), indices, below(0.5f), QMatrix4x4()).kind),
             int(Selection::Unusable));
    QVERIFY(!TrelCutTriangles::leavesNothing({}, below(0.5f), QMatrix4x4()));
    const QList<unsigned int> ragged{0, 1, 2, 3};
    QCOMPARE(int(TrelCutTriangles::select(steps(), ragged, below(0.5f), QMatrix4x4()).kind),
             int(Selection::Unusable));
}

void tst_CutTriangles::manyTrianglesKeepTheirOrder()
{
    // Enough triangles to be picked in parts: every other one lies above the cut, and
    // those kept come back in the mesh's order.
    QList<QVector3D> vertices;
    QList<unsigned int> indices;
    const int triangles = 300000;
    for (int t = 0; t < triangles; ++t) {
        const float z = (t % 2) ? 5.0f : 0.0f;
        const unsigned int base = unsigned(vertices.size());
        vertices << QVector3D(0, 0, z) << QVector3D(1, 0, z) << QVector3D(0, 1, z);
        indices << base << base + 1 << base + 2;
    }
    const Selection picked = TrelCutTriangles::select(vertices, indices, below(1.0f), QMatrix4x4());
    QCOMPARE(int(picked.kind), int(Selection::Some));
    QCOMPARE(picked.corners.size(), size_t(3 * triangles / 2));
    for (size_t k = 0; k < picked.corners.size(); ++k)
        QCOMPARE_LE(picked.corners[k] % 6, 2u);
    QVERIFY(std::is_sorted(picked.corners.cbegin(), picked.corners.cend()));
}

TREL_TEST_GUILESS_MAIN(tst_CutTriangles)
#include "tst_cuttriangles.moc"
