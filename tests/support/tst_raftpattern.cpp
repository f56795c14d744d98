#include "TrelTestMain.h"

#include "RaftTestHelpers.h"
#include "meshlib/TrelMeshConversion.h"
#include "meshlib/TrelMeshOperations.h"
#include "scene/TrelModelData.h"
#include "support/TrelSupportBaseBuilder.h"

#include <cmath>

namespace {

using PatternPoints = QList<QVector3D>;
using PatternedSlab = RaftTest::Slab;

PatternedSlab patterned(const PatternPoints &points, float thickness)
{
    TrelSupportBaseBuilder builder;
    builder.setPoints(points);
    builder.setThickness(thickness);
    PatternedSlab slab;
    builder.getCounterGeometry(slab.vertices, slab.indices);
    return slab;
}

} // namespace

class tst_RaftPattern : public QObject
{
    Q_OBJECT

private slots:
    void slabIsCutToAClosedLattice_data();
    void slabIsCutToAClosedLattice();
    void patternFollowsTheOutline();
    void nothingToCutGivesEmptyLists_data();
    void nothingToCutGivesEmptyLists();
};

void tst_RaftPattern::slabIsCutToAClosedLattice_data()
{
    QTest::addColumn<PatternPoints>("points");
    QTest::addColumn<float>("thickness");
    QTest::newRow("counter-clockwise at the origin") << RaftTest::rect(0, 0, 40, 30) << 1.0f;
    QTest::newRow("clockwise, off the origin, thin")
        << RaftTest::rect(20, -10, 70, 25, true) << 0.6f;
    QTest::newRow("a tray's width") << RaftTest::rect(-95, -60, 95, 60) << 2.0f;
}

void tst_RaftPattern::slabIsCutToAClosedLattice()
{
    QFETCH(PatternPoints, points);
    QFETCH(float, thickness);
    const PatternedSlab slab = patterned(points, thickness);
    const QList<QVector3D> &v = *slab.vertices;
    const QList<unsigned int> &i = *slab.indices;
    QVERIFY(!i.isEmpty());
    QVERIFY(RaftTest::isClosed(i));

    // Within the slab; off its rim (where the cut crosses the rim's diagonals) every point
    // lies on the tray or at the full thickness: the top and bottom are kept and the walls
    // of the holes are vertical.
    const QRectF box = RaftTest::bounds(points);
    constexpr double eps = 1e-4;
    for (const QVector3D &p : v) {
        QVERIFY(p.x() >= box.left() - eps && p.x() <= box.right() + eps);
        QVERIFY(p.y() >= box.top() - eps && p.y() <= box.bottom() + eps);
        QVERIFY(p.z() >= -eps && p.z() <= thickness + eps);
        const bool onRim = p.x() < box.left() + eps || p.x() > box.right() - eps
                           || p.y() < box.top() + eps || p.y() > box.bottom() - eps;
        QVERIFY2(onRim || std::abs(p.z()) < eps || std::abs(p.z() - thickness) < eps,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(p.x()).arg(p.y()).arg(p.z())));
    }

    // A wall 1.6 mm wide round holes 6.4 mm across leaves about a third of the slab.
    const double slabVolume = box.width() * box.height() * thickness;
    const double volume = RaftTest::signedVolume(v, i);
    QVERIFY2(volume > 0.25 * slabVolume && volume < 0.5 * slabVolume,
             qPrintable(QString::number(volume / slabVolume)));

    // Through-holes: each one lowers the Euler characteristic of the closed surface by two.
    const qsizetype euler = v.size() - i.size() / 3 / 2;
    QVERIFY2(euler <= 2 - 2 * 8, qPrintable(QString::number(euler)));

    TrelModelData mesh;
    mesh.setVertexArray(slab.vertices);
    mesh.setIndiceArray(slab.indices);
    TrelSurfaceMesh surface;
    QVERIFY(TrelModelDataToOffInternal(mesh, surface, QMatrix4x4()).ok());
    QVERIFY(trelBoundsVolume(surface));
}

void tst_RaftPattern::patternFollowsTheOutline()
{
    // The pattern is centred on the outline, so the same rectangle anywhere on the tray, in
    // either turning sense, is cut alike.
    const PatternedSlab atOrigin = patterned(RaftTest::rect(0, 0, 24, 18), 1.0f);
    const double here = RaftTest::signedVolume(*atOrigin.vertices, *atOrigin.indices);
    const PatternedSlab moved = patterned(RaftTest::rect(-61.3f, 37.1f, -37.3f, 55.1f, true), 1.0f);
    const double there = RaftTest::signedVolume(*moved.vertices, *moved.indices);
    QVERIFY(here > 0);
    QVERIFY2(std::abs(here - there) < 1e-4 * here,
             qPrintable(QStringLiteral("%1 %2").arg(here).arg(there)));
}

void tst_RaftPattern::nothingToCutGivesEmptyLists_data()
{
    QTest::addColumn<PatternPoints>("points");
    QTest::addColumn<float>("thickness");
    QTest::newRow("no points") << PatternPoints() << 1.0f;
    QTest::newRow("two points") << PatternPoints{{0, 0, 0}, {10, 0, 0}} << 1.0f;
    QTest::newRow("points on one line")
        << PatternPoints{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {3, 0, 0}} << 1.0f;
    QTest::newRow("no thickness") << RaftTest::rect(0, 0, 40, 30) << 0.0f;
    // Centred on the outline, the pattern puts a hole over the middle: a raft that fits in
    // it keeps nothing, and the failed intersection must not pass the plain slab on.
    QTest::newRow("inside one hole") << RaftTest::rect(10, 10, 11, 11) << 1.0f;
}

void tst_RaftPattern::nothingToCutGivesEmptyLists()
{
    QFETCH(PatternPoints, points);
    QFETCH(float, thickness);
    const PatternedSlab slab = patterned(points, thickness);
    QVERIFY(slab.vertices && slab.indices);
    QVERIFY(slab.vertices->isEmpty());
    QVERIFY(slab.indices->isEmpty());
}

TREL_TEST_GUILESS_MAIN(tst_RaftPattern)
#include "tst_raftpattern.moc"
