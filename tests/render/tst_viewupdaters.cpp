/*
 * Feeds boxes, selections and names straight into the updaters that sit between the scene and the
 * view, and checks what arrives on the other side. Each updater gets a pointer to a fake or to a
 * real transform, and the fakes append what they receive to lists, so a test can check the number
 * and order of calls as well as the values. The last slot takes the longer path: a real instance
 * manager selects a model and its listener call moves the gizmo. The slots share no state, since
 * each builds its own fakes.
 */
#include "../scene/InstanceTestFakes.h"
#include "TrelTestMain.h"

#include "render/TrelViewUpdaters.h"
#include "scenegraph/TrelBoundingBoxf.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"
#include "scenegraph/TrelWorldViewTransfrom.h"

#include <QtTest>

#include <limits>

namespace {

class FakeTray : public TrelTrayCollisionDelegate
{
public:
    void checkCollisionWithModels(const TrelBoundingBoxf &box) override { boxes.append(box); }
    QList<TrelBoundingBoxf> boxes;
};

// The order of calls goes into one list and the corners into fields, so a row that expects a reset
// can be checked without looking at the points.
class FakeWireBox : public TrelWireBoxDelegate
{
public:
    void setMaxPoint(const QVector3D &p) override
    {
        calls << QStringLiteral("max");
        maxPoint = p;
    }
    void setMinPoint(const QVector3D &p) override
    {
        calls << QStringLiteral("min");
        minPoint = p;
    }
    void build() override { calls << QStringLiteral("build"); }
    void reset() override { calls << QStringLiteral("reset"); }
    QStringList calls;
    QVector3D maxPoint, minPoint;
};

// Flags and pivots are kept apart because a selection call may bring a flag without a pivot; the
// list sizes then differ.
class FakeIndicator : public TrelHandleIndicatorDelegate
{
public:
    void setHasSelectedInstance(bool has) override { selected.append(has); }
    void setPivotPoint(const QVector3D &p) override { pivots.append(p); }
    QList<bool> selected;
    QList<QVector3D> pivots;
};

// Takes the flag alone. TrackBallUpdater accepts it as its first target just as it accepts a
// FakeIndicator.
class FakeTrackBall : public TrelSelectionIndicatorDelegate
{
public:
    void setHasSelectedInstance(bool hasSelected) override { shown << hasSelected; }
    QList<bool> shown;
};

class FakeView : public TrelRepaintDelegate, public TrelTitleShowNameDelegate
{
public:
    void scheduleRepaint() override { ++repaints; }
    void setTitleShowName(const QString &name) override { titles.append(name); }
    int repaints = 0;
    QStringList titles;
};

// Comparing whole matrices shows a shift of the picture whichever part of the camera caused it.
// The matrix passed in starts as identity.
QMatrix4x4 cameraMatrix(const TrelWorldViewTransfrom &camera)
{
    QMatrix4x4 m;
    camera.computeLocalToWorldMatrix(m);
    return m;
}

} // namespace

class tst_ViewUpdaters : public QObject
{
    Q_OBJECT

private slots:
    void trayGetsEveryBox();
    // Qt Test pairs this with wireBox() by the _data suffix and runs that slot once for each row.
    void wireBox_data();
    void wireBox();
    void rotateCentre();
    void trackBallWithSelection();
    void trackBallWithoutSelection();
    void repaintAndTitle();
    void nullTargetsDoNothing();
    void trackBallFollowsSelection();
};

void tst_ViewUpdaters::trayGetsEveryBox()
{
    FakeTray tray;
    TrelWorldViewTrayCollisioner collisioner(&tray);
    const TrelBoundingBoxf box(-70, -40, 0, 80, 30, 120);
    collisioner.onChanged(box);
    // The empty box has to come through as well; the collisioner is expected to pass on boxes
    // unfiltered, unlike the wire box updater below.
    collisioner.onChanged(TrelBoundingBoxf());
    QCOMPARE(tray.boxes, (QList<TrelBoundingBoxf>{box, TrelBoundingBoxf()}));
}

void tst_ViewUpdaters::wireBox_data()
{
    QTest::addColumn<TrelBoundingBoxf>("box");
    QTest::addColumn<QStringList>("calls");

    // Both corners have to be set before build(), so the order in this list is part of the check.
    const QStringList built{QStringLiteral("max"), QStringLiteral("min"), QStringLiteral("build")};
    const QStringList reset{QStringLiteral("reset")};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("valid") << TrelBoundingBoxf(0, 1, 2, 3, 4, 5) << built;
    // The arguments are the min corner, then the max corner: z runs from 2 to 2. Zero thickness
    // still counts as a box to draw.
    QTest::newRow("flat in z") << TrelBoundingBoxf(0, 1, 2, 3, 4, 2) << built;
    QTest::newRow("a single point") << TrelBoundingBoxf(1, 1, 1, 1, 1, 1) << built;
    QTest::newRow("empty") << TrelBoundingBoxf() << reset;
    // Min y 5 lies above max y 4 while x and z are in order, so one bad axis is enough for a
    // reset.
    QTest::newRow("inverted in y") << TrelBoundingBoxf(0, 5, 0, 1, 4, 1) << reset;
    // Comparisons with NaN are false, so a check for min > max would not catch this corner, while
    // one for min <= max fails as wanted.
    QTest::newRow("NaN corner") << TrelBoundingBoxf(0, 0, nan, 1, 1, 1) << reset;
}

void tst_ViewUpdaters::wireBox()
{
    QFETCH(TrelBoundingBoxf, box);
    QFETCH(QStringList, calls);

    FakeWireBox wireBox;
    TrelDrawBoundingBoxUpdater updater(&wireBox);
    updater.onChanged(box);
    QCOMPARE(wireBox.calls, calls);
    // The built rows have three calls and the reset rows one, so corners are compared only where
    // they were set.
    if (calls.size() > 1) {
        QCOMPARE(wireBox.maxPoint, box.maxPoint());
        QCOMPARE(wireBox.minPoint, box.minPoint());
    }
}

void tst_ViewUpdaters::rotateCentre()
{
    TrelWorldViewTransfrom camera;
    TrelViewRotateCenterUpdater updater(&camera);
    const QMatrix4x4 before = cameraMatrix(camera);
    // The centre of this box is (20, 30, 10), but the pivot expected below lies at z = 0, under
    // the centre.
    updater.onChanged(TrelBoundingBoxf(10, 20, 5, 30, 40, 15));

    // The picture stays; later turns go about the scene point (20, 30, 0).
    QVERIFY(qFuzzyCompare(cameraMatrix(camera), before));
    QCOMPARE(camera.getAttitude(), QQuaternion());
    // The pivot is held in view coordinates, so the scene point goes through the camera matrix
    // before the two are compared.
    QVERIFY((camera.getViewRotatePivot() - before.map(QVector3D(20, 30, 0))).length() < 1e-3f);
    // Notes where the point appears before the turn; after 60 degrees of yaw it must still be
    // there, which holds only if the turn goes about that point.
    const QVector3D shown = cameraMatrix(camera).map(QVector3D(20, 30, 0));
    camera.rotateYaw(60);
    QVERIFY((cameraMatrix(camera).map(QVector3D(20, 30, 0)) - shown).length() < 1e-3f);

    // An empty selection box turns about the origin.
    camera.reset();
    updater.onChanged(TrelBoundingBoxf());
    QCOMPARE(camera.getViewRotatePivot(), QVector3D(0, 0, 0));
}

void tst_ViewUpdaters::trackBallWithSelection()
{
    FakeIndicator trackBall, move, scale;
    TrelPositionAttitudeTransfrom gizmo;
    TrackBallUpdater updater(&trackBall, &gizmo);
    updater.setTranslateIndicator(&move);
    updater.setScaleIndicator(&scale);

    updater.updateSelection(true, TrelBoundingBoxf(10, 20, 0, 30, 40, 16));
    // Halfway between the corners: (10 + 30) / 2, (20 + 40) / 2, (0 + 16) / 2. Unlike the camera's
    // pivot, this centre keeps its z.
    const QVector3D centre(20, 30, 8);
    QCOMPARE(trackBall.selected, QList<bool>{true});
    // The track ball gets just the flag and is placed through the gizmo transform, while the two
    // handles are given the pivot directly.
    QVERIFY(trackBall.pivots.isEmpty());
    QCOMPARE(gizmo.getPosition(), centre);
    for (const FakeIndicator *handle : {&move, &scale}) {
        QCOMPARE(handle->selected, QList<bool>{true});
        QCOMPARE(handle->pivots, QList<QVector3D>{centre});
    }

    // A box with a NaN corner still shows the gizmo, where it was.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    updater.updateSelection(true, TrelBoundingBoxf(nan, 0, 0, 1, 1, 1));
    QCOMPARE(gizmo.getPosition(), centre);
    // The second call adds a flag but no pivot, hence one pivot against two flags.
    QCOMPARE(move.pivots.size(), 1);
    QCOMPARE(move.selected.size(), 2);
}

void tst_ViewUpdaters::trackBallWithoutSelection()
{
    FakeIndicator trackBall, move, scale;
    TrelPositionAttitudeTransfrom gizmo;
    // A start away from the origin, so that a stray write of either zero or the box centre would
    // show.
    gizmo.setPosition(QVector3D(1, 2, 3));
    TrackBallUpdater updater(&trackBall, &gizmo);
    updater.setTranslateIndicator(&move);
    updater.setScaleIndicator(&scale);

    // The box is valid on purpose: the false flag alone must keep the gizmo and the handles from
    // moving.
    updater.updateSelection(false, TrelBoundingBoxf(10, 20, 0, 30, 40, 16));
    QCOMPARE(trackBall.selected, QList<bool>{false});
    QCOMPARE(move.selected, QList<bool>{false});
    QCOMPARE(scale.selected, QList<bool>{false});
    QCOMPARE(gizmo.getPosition(), QVector3D(1, 2, 3));
    QVERIFY(move.pivots.isEmpty() && scale.pivots.isEmpty());

    // The handles are optional.
    TrackBallUpdater bare(&trackBall, &gizmo);
    bare.updateSelection(true, TrelBoundingBoxf(0, 0, 0, 2, 2, 2));
    QCOMPARE(gizmo.getPosition(), QVector3D(1, 1, 1));
}

void tst_ViewUpdaters::repaintAndTitle()
{
    FakeView view;
    WorldViewDrawCallBack draw(&view);
    draw.requestDraw();
    // Two requests must give two repaints; the callback does not merge them.
    draw.requestDraw();
    QCOMPARE(view.repaints, 2);

    TitleNameUpdater title(&view);
    title.nameChanged(QStringLiteral("upper_jaw_and_1_more"));
    title.nameChanged(QString());
    QCOMPARE(view.titles, (QStringList{QStringLiteral("upper_jaw_and_1_more"), QString()}));
}

// Nothing is compared here: the slot passes if every call returns without a crash.
void tst_ViewUpdaters::nullTargetsDoNothing()
{
    const TrelBoundingBoxf box(0, 0, 0, 1, 1, 1);
    TrelWorldViewTrayCollisioner(nullptr).onChanged(box);
    TrelDrawBoundingBoxUpdater(nullptr).onChanged(box);
    TrelViewRotateCenterUpdater(nullptr).onChanged(box);
    TrackBallUpdater nothing(nullptr, nullptr);
    nothing.updateSelection(true, box);
    nothing.updateSelection(false, box);
    nothing.onSelected(nullptr);
    WorldViewDrawCallBack(nullptr).requestDraw();
    TitleNameUpdater(nullptr).nameChanged(QStringLiteral("x"));
}

void tst_ViewUpdaters::trackBallFollowsSelection()
{
    TrelModelInstanceManager manager(QSharedPointer<TrelGroup>::create());
    FakeTrackBall trackBall;
    TrelPositionAttitudeTransfrom gizmo;
    TrackBallUpdater updater(&trackBall, &gizmo);
    // Set before the model is added, so that the selection made by adding reaches the updater.
    manager.setOnSelectedListener(&updater);

    auto model = makeModel(10, 10, 10);
    // The mesh spans z 0 to 10 in its own frame, so at (30, 0, 0) the box centre is (30, 0, 5),
    // the gizmo position expected below.
    model->setPosition(QVector3D(30, 0, 0));
    // Filled one by one: GCC 12 takes a braced list's temporary for uninitialised here.
    TrelModelInstanceManager::EntryList entries;
    entries.append(makeEntry(model));
    manager.addInstanceEntryListWithoutLocation(entries);
    QCOMPARE(trackBall.shown.last(), true);
    QCOMPARE(gizmo.getPosition(), QVector3D(30, 0, 5));

    manager.deselectAllInstances();
    QCOMPARE(trackBall.shown.last(), false);
}

TREL_TEST_GUILESS_MAIN(tst_ViewUpdaters)
#include "tst_viewupdaters.moc"
