/*
 * Calls TrelPlaceStrategy::arrange() directly, without a thread or scene manager, and measures the
 * poses it writes into a posture map. Models are built as Placed values and passed as copies, so
 * the original instances stay available for comparison. checkSpacing() recomputes the footprints
 * at the new poses and intersects them with Clipper in whole micrometres, rather than relying on
 * figures from the nesting. The tests cover the three places a model can end up: on the tray, on a
 * further pile beside it, or beyond the edge when it is too large. Models without a usable
 * footprint get no entry in the map.
 */
#include "ArrangeTestMeshes.h"
#include "TrelTestMain.h"
#include "arrange/TrelGenerateNFP.h"
#include "arrange/TrelPlaceStrategy.h"

#include <polyclipping/clipper.hpp>

using ArrangeTest::boxMesh;
using ArrangeTest::cylinderMesh;
using ArrangeTest::place;
using ArrangeTest::Placed;

namespace {

// In millimetres and centred on the origin, so in Clipper's units it reaches from -96000 to 96000
// in x and from -60000 to 60000 in y.
const QSizeF kKovaTray(192.0, 120.0);

// The footprint at the model's new pose, in µm.
ClipperLib::Path placedOutline(const Placed &placed, const std::pair<QVector3D, QQuaternion> &pose)
{
    // The new attitude goes into the copy, so the footprint is projected as turned; the pose's x
    // and y are added by hand below. A corner at 5 mm of a model placed at 12.5 mm becomes 17500.
    TrelArrangeModel copy = placed.copy();
    copy.attitude = pose.second;
    ClipperLib::Path path;
    for (const QPointF &p : TrelGenerateNFP::generateProjectPath(copy))
        path.emplace_back(ClipperLib::cInt(std::llround((p.x() + pose.first.x()) * 1000.0)),
                          ClipperLib::cInt(std::llround((p.y() + pose.first.y()) * 1000.0)));
    return path;
}

ClipperLib::Paths grown(const ClipperLib::Path &path, double byMicrometres)
{
    ClipperLib::ClipperOffset offset;
    // Mitred corners keep a grown box a box: grown by 999, its corners move out by about 1413. The
    // check is thus stricter at corners than a plain distance would be.
    offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths out;
    offset.Execute(out, byMicrometres);
    return out;
}

// Independent of the nester: every two footprints, each grown by half the spacing less a
// micrometre, must not meet; every footprint must lie on the tray.
void checkSpacing(const QList<Placed> &models, const TrelPostureMap &postures, double spacing,
                  const QSizeF &tray)
{
    QList<ClipperLib::Paths> outlines;
    for (const Placed &placed : models) {
        // A failing QVERIFY returns from this helper alone; the test that called it is marked as
        // failed but runs on.
        QVERIFY(postures.contains(placed.instance.data()));
        const ClipperLib::Path path = placedOutline(placed, postures.value(placed.instance.data()));
        for (const ClipperLib::IntPoint &p : path) {
            // Half the tray in micrometres is its width in millimetres times 500; the extra 1
            // allows for rounding to whole units.
            QVERIFY(std::abs(double(p.X)) <= tray.width() * 500.0 + 1);
            QVERIFY(std::abs(double(p.Y)) <= tray.height() * 500.0 + 1);
        }
        // Spacing 2 grows by 999, spacing 0.5 by 249, and spacing 0 shrinks by 1, so footprints
        // that merely touch pass. Two models exactly 2000 apart keep a gap of 2.
        outlines << grown(path, spacing * 500.0 - 1.0);
    }
    for (int i = 0; i < outlines.size(); ++i) {
        // With j below i each pair is tested once and no outline against itself: 66 pairs for
        // twelve models.
        for (int j = 0; j < i; ++j) {
            ClipperLib::Clipper clipper;
            clipper.AddPaths(outlines[i], ClipperLib::ptSubject, true);
            clipper.AddPaths(outlines[j], ClipperLib::ptClip, true);
            ClipperLib::Paths meet;
            clipper.Execute(ClipperLib::ctIntersection, meet);
            QVERIFY2(meet.empty(), qPrintable(QStringLiteral("models %1 and %2").arg(j).arg(i)));
        }
    }
}

// arrange() works on these copies, while the instances keep their old pose for the checks
// afterwards.
QList<TrelArrangeModel> copies(const QList<Placed> &models)
{
    QList<TrelArrangeModel> list;
    for (const Placed &placed : models)
        list << placed.copy();
    return list;
}

QList<Placed> dozen()
{
    const auto twice = cylinderMesh(20, 6, 12);
    // Mixes what could upset the outlines: a concave L, one mesh used twice, different starting
    // positions, a mirrored box (the last argument, 1 for x), a box turned by 30 degrees, and a
    // cylinder whose scale makes an ellipse with half axes of 9 and 6.
    QList<Placed> models{
        place(boxMesh({20, 15, 10}), {0, 0, 0}),
        place(boxMesh({35, 12, 8}), {0, 0, 0}),
        place(boxMesh({10, 10, 30}), {5, 5, 0}),
        place(boxMesh({25, 25, 5}), {-10, 3, 0}),
        place(cylinderMesh(24, 9, 10), {0, 0, 0}),
        place(cylinderMesh(16, 4, 20), {30, 20, 0}),
        place(ArrangeTest::lShapeMesh(30, 22, 8), {0, 0, 0}),
        place(twice, {0, 0, 0}),
        place(twice, {1, 1, 0}),
        place(boxMesh({14, 22, 6}), {0, 0, 0}, {}, {1, 1, 1}, 1),
        place(cylinderMesh(12, 5, 5), {0, 0, 0}, {}, {1.8f, 1.2f, 1.0f}),
        place(boxMesh({18, 9, 9}), {0, 0, 3}, QQuaternion::fromAxisAndAngle(0, 0, 1, 30)),
    };
    return models;
}

} // namespace

class tst_Nesting : public QObject
{
    Q_OBJECT
private slots:
    void dozenOnOneTray_data();
    void dozenOnOneTray();
    void tooLargeGoesBeyondTheEdge_data();
    void tooLargeGoesBeyondTheEdge();
    void pilesSideBySide();
    void singleModelAlone();
    void modelsWithoutFootprintKeepTheirPose();
    void stopLeavesOnlyTheTooLarge();
    void fineOutlinesKeepTheSpacing_data();
    void fineOutlinesKeepTheSpacing();
    void fineModelJustFittingIsNested_data();
    void fineModelJustFittingIsNested();
};

void tst_Nesting::dozenOnOneTray_data()
{
    QTest::addColumn<double>("spacing");
    QTest::newRow("2 mm") << 2.0;
    QTest::newRow("0.5 mm") << 0.5;
    QTest::newRow("none") << 0.0;
}

void tst_Nesting::dozenOnOneTray()
{
    QFETCH(double, spacing);
    const QList<Placed> models = dozen();
    TrelPostureMap postures;
    QList<unsigned int> remaining;
    // The fourth argument is false to get all piles, not just the first. The return value is true
    // when one pile was enough.
    const bool onePile = TrelPlaceStrategy::arrange(
        copies(models), postures, spacing, false, kKovaTray,
        [&](unsigned int left) { remaining << left; }, [] { return false; });
    QVERIFY(onePile);
    QCOMPARE(postures.size(), models.size());
    // One report per model, counting down to 0.
    QCOMPARE(remaining.size(), models.size());
    QCOMPARE(remaining.last(), 0u);
    checkSpacing(models, postures, spacing, kKovaTray);
    for (const Placed &placed : models) {
        const auto pose = postures.value(placed.instance.data());
        // Nesting moves models in x and y; the height, such as the 3 mm of the last box, has to
        // survive.
        QCOMPARE(pose.first.z(), placed.instance->getPosition().z());
        // Footprints are never turned.
        QCOMPARE(pose.second, placed.instance->getAttitude());
    }
}

void tst_Nesting::tooLargeGoesBeyondTheEdge_data()
{
    QTest::addColumn<QVector3D>("size");
    QTest::addColumn<QSizeF>("tray");
    // The limit is the tray less the spacing, 190 x 118 here, so 190.5 is too wide even though it
    // is narrower than the tray itself.
    QTest::newRow("wider than W - s") << QVector3D(190.5f, 20, 10) << kKovaTray;
    QTest::newRow("deeper than H - s") << QVector3D(20, 118.5f, 10) << kKovaTray;
    QTest::newRow("a tray of 0 x 0") << QVector3D(5, 5, 5) << QSizeF(0, 0);
}

void tst_Nesting::tooLargeGoesBeyondTheEdge()
{
    QFETCH(QVector3D, size);
    QFETCH(QSizeF, tray);
    const QQuaternion attitude = QQuaternion::fromAxisAndAngle(1, 0, 0, 180);
    const Placed big = place(boxMesh(size), QVector3D(12.5f, -7, 10), attitude);
    const Placed small = place(boxMesh({10, 10, 10}), QVector3D(3, 3, 0));
    TrelPostureMap postures;
    TrelPlaceStrategy::arrange(copies({big, small}), postures, 2.0, false, tray, {}, {});
    const auto pose = postures.value(big.instance.data());
    const double depth = double(size.y());
    // x and z stay as they were. In y the model starts half the spacing beyond the edge: a depth
    // of 20 puts its centre at 60 + 10 + 1 = 71.
    QVERIFY((pose.first - QVector3D(12.5f, float(tray.height() / 2 + depth / 2 + 1), 10)).length()
            < 1e-4f);
    QCOMPARE(pose.second, attitude);
    // The small one is nested on the tray; without a tray it goes beyond the edge too.
    const float smallY = postures.value(small.instance.data()).first.y();
    // On the tray the centre of a box 10 deep stays within 60 - 5. On the 0 x 0 tray it lands at 0
    // + 5 + 1 = 6, worked out from its own depth whatever the big one does.
    if (tray.width() > 0)
        QVERIFY(std::abs(smallY) < 60 - 5);
    else
        QVERIFY(std::abs(smallY - 6.0f) < 1e-4f);
}

void tst_Nesting::pilesSideBySide()
{
    // Three models that fill a tray each.
    const QList<Placed> models{place(boxMesh({150, 100, 5})), place(boxMesh({150, 100, 5})),
                               place(boxMesh({150, 100, 5}))};
    TrelPostureMap postures;
    // Two boxes of 150 x 100 fit neither beside nor behind each other, so each needs its own pile
    // and the result is false.
    QVERIFY(!TrelPlaceStrategy::arrange(copies(models), postures, 2.0, false, kKovaTray, {}, {}));
    QList<float> xs;
    for (const Placed &placed : models)
        xs << postures.value(placed.instance.data()).first.x();
    // Which of the equal boxes goes to which pile is left open, so only the sorted positions are
    // compared.
    std::sort(xs.begin(), xs.end());
    // Piles are 1.2 tray widths apart, cut to whole micrometres: 230.4 mm, which puts them near 0,
    // 230.4 and 460.8.
    const float step = float(std::trunc(1.2 * 192000.0) / 1000.0);
    QVERIFY(std::abs(xs[0]) < 1.0f);
    QVERIFY(std::abs(xs[1] - xs[0] - step) < 1e-3f);
    QVERIFY(std::abs(xs[2] - xs[0] - 2 * step) < 1e-3f);

    // Only the first pile when asked.
    TrelPostureMap first;
    TrelPlaceStrategy::arrange(copies(models), first, 2.0, true, kKovaTray, {}, {});
    // Models of the later piles are missing from the map, not listed with their old pose.
    QCOMPARE(first.size(), 1);
}

void tst_Nesting::singleModelAlone()
{
    const QQuaternion attitude = QQuaternion::fromAxisAndAngle(0, 0, 1, 17);
    const Placed one = place(boxMesh({20.3f, 13.7f, 4}), QVector3D(47.9f, -33.2f, 2), attitude);
    TrelPostureMap postures;
    QVERIFY(TrelPlaceStrategy::arrange(copies({one}), postures, 2.0, false, kKovaTray, {}, {}));
    const auto pose = postures.value(one.instance.data());
    QCOMPARE(pose.second, attitude);
    QCOMPARE(pose.first.z(), 2.0f);
    // Centred: the footprint's box around the tray centre, to the micrometre.
    const ClipperLib::Path path = placedOutline(one, pose);
    ClipperLib::cInt minX = path[0].X, maxX = path[0].X, minY = path[0].Y, maxY = path[0].Y;
    for (const ClipperLib::IntPoint &p : path) {
        minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
    }
    // The sum is twice the offset of the centre, so 4 allows the box to be 2 micrometres off.
    QVERIFY(std::abs(minX + maxX) <= 4);
    QVERIFY(std::abs(minY + maxY) <= 4);
}

void tst_Nesting::modelsWithoutFootprintKeepTheirPose()
{
    QList<QVector3D> flat;
    flat << QVector3D(0, 0, 0) << QVector3D(5, 0, 0) << QVector3D(10, 0, 3);
    // The first mesh has points but no triangles, the second lies in the plane y = 0 and projects
    // to a line, and the third has an infinite corner.
    const QList<Placed> models{
        place(ArrangeTest::meshOf({{0, 0, 0}, {1, 1, 1}}, {}, false)),
        place(ArrangeTest::meshOf(flat, {0, 1, 2}, false)),
        place(ArrangeTest::meshOf({{0, 0, 0}, {float(qInf()), 0, 0}, {0, 1, 0}}, {0, 1, 2}, false)),
        place(boxMesh({10, 10, 10})),
    };
    TrelPostureMap postures;
    TrelPlaceStrategy::arrange(copies(models), postures, 2.0, false, kKovaTray, {}, {});
    QCOMPARE(postures.size(), 1);
    QVERIFY(postures.contains(models.last().instance.data()));
}

void tst_Nesting::stopLeavesOnlyTheTooLarge()
{
    const Placed big = place(boxMesh({300, 10, 10}));
    QList<Placed> models{big, place(boxMesh({10, 10, 10})), place(boxMesh({12, 10, 10})),
                         place(boxMesh({14, 10, 10}))};
    TrelPostureMap postures;
    int placedCount = 0;
    QVERIFY(!TrelPlaceStrategy::arrange(
        copies(models), postures, 2.0, false, kKovaTray, [&](unsigned int) { ++placedCount; },
        [&] { return placedCount >= 1; }));
    // The box of 300 mm has its pose beyond the edge even though the run was stopped. The models
    // nested by then are not handed out, because their pile was never finished.
    QCOMPARE(postures.keys(), QList<TrelModelInstance *>{big.instance.data()});
}

void tst_Nesting::fineOutlinesKeepTheSpacing_data()
{
    // Footprints of hundreds of corners, which the nesting places as coarser outlines: those
    // must hold the footprints, or two models would meet closer than the spacing.
    QTest::addColumn<QString>("models");
    QTest::addColumn<double>("spacing");
    QTest::newRow("arches, 2 mm") << QStringLiteral("arches") << 2.0;
    QTest::newRow("arches, 0.5 mm") << QStringLiteral("arches") << 0.5;
    QTest::newRow("arches and crowns, 2 mm") << QStringLiteral("arches and crowns") << 2.0;
    QTest::newRow("fine cylinders and ellipses, 0.5 mm")
        << QStringLiteral("cylinders and ellipses") << 0.5;
    QTest::newRow("fine cylinders and ellipses, none")
        << QStringLiteral("cylinders and ellipses") << 0.0;
}

void tst_Nesting::fineOutlinesKeepTheSpacing()
{
    QFETCH(QString, models);
    QFETCH(double, spacing);
    QList<Placed> placed;
    // The row's name picks the shapes: "arches and crowns" passes this test and the next one,
    // plain "arches" only this one.
    if (models.startsWith(QLatin1String("arches"))) {
        const auto arch = ArrangeTest::flatMesh(ArrangeTest::archPoints(300));
        // One mesh turned by 0, 97, 194 and 291 degrees, so the same arch gives four different
        // outlines.
        for (int i = 0; i < 4; ++i)
            placed << place(arch, {}, QQuaternion::fromAxisAndAngle(0, 0, 1, float(i * 97)));
    }
    if (models.endsWith(QLatin1String("crowns"))) {
        for (int i = 0; i < 10; ++i)
            placed << place(cylinderMesh(24, 5.0f + 0.25f * float(i % 4), 4));
    }
    if (models.startsWith(QLatin1String("cylinders"))) {
        for (int i = 0; i < 4; ++i)
            placed << place(cylinderMesh(360, 8.0f + 3.0f * float(i), 6));
        for (int i = 0; i < 4; ++i)
            placed << place(
                ArrangeTest::flatMesh(ArrangeTest::ellipsePoints(300, 25, 3 + i, 0.4 * i)));
    }
    TrelPostureMap postures;
    QVERIFY(
        TrelPlaceStrategy::arrange(copies(placed), postures, spacing, false, kKovaTray, {}, {}));
    // Measures the footprints from generateProjectPath(), so a coarse outline that cut off part of
    // a model would show up as two models meeting.
    checkSpacing(placed, postures, spacing, kKovaTray);
}

void tst_Nesting::fineModelJustFittingIsNested_data()
{
    // Footprints within a hair of the fit box, whose coarse outlines would stand out of it.
    QTest::addColumn<double>("spacing");
    QTest::addColumn<float>("diameter");
    // Spacing 2 leaves a depth of 118 for a diameter of 117.99. An outline even slightly larger
    // than the footprint would no longer fit.
    QTest::newRow("2 mm, 0.01 mm to spare") << 2.0 << float(120 - 2.0 - 0.01);
    QTest::newRow("0.5 mm, 0.02 mm to spare") << 0.5 << float(120 - 0.5 - 0.02);
}

void tst_Nesting::fineModelJustFittingIsNested()
{
    QFETCH(double, spacing);
    QFETCH(float, diameter);
    const Placed round = place(cylinderMesh(720, diameter / 2, 5), QVector3D(30, 20, 0));
    TrelPostureMap postures;
    QVERIFY(
        TrelPlaceStrategy::arrange(copies({round}), postures, spacing, false, kKovaTray, {}, {}));
    QVERIFY(postures.contains(round.instance.data()));
    const auto pose = postures.value(round.instance.data());
    // A lone model that fits is centred. Taken as too large, it would have kept x = 30 and gone to
    // y = 60 + 58.995 + 1, about 120.
    QVERIFY2(std::abs(pose.first.x()) < 0.1f && std::abs(pose.first.y()) < 0.1f,
             qPrintable(QStringLiteral("(%1, %2)").arg(pose.first.x()).arg(pose.first.y())));
}

TREL_TEST_GUILESS_MAIN(tst_Nesting)
#include "tst_nesting.moc"
