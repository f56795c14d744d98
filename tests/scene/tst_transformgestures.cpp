/*
 * Plays drags, turns, scalings, rubber-band selections and typed panel values through the scene
 * manager and checks models, supports, panel notices and undo steps. A gesture is a begin call,
 * any number of during calls and an end call, and it has to leave one undo step at most. The
 * models change while the gesture runs, so the push at its end must not apply the change a second
 * time. Typed values go through the update functions and push their step directly. Most tests note
 * the step count after setup, act, then undo and often redo, comparing positions and support
 * anchors each time.
 */
#include "SceneTestCompare.h"
#include "TransformTestFakes.h"
#include "TrelTestMain.h"
#include "scene/TrelTransformCommands.h"

#include <QUndoStack>

#include <cmath>
#include <limits>

namespace {

// Positive angles turn from X towards Y, so 90 degrees takes an anchor at (3, 0) to (0, 3).
const QQuaternion aboutZ(float degrees)
{
    return QQuaternion::fromAxisAndAngle(QVector3D(0, 0, 1), degrees);
}

// A selected 10 mm model standing at (0, 0, 5) on supports anchored at anchor.
struct Supported
{
    explicit Supported(TransformScene &s, const QVector3D &anchor = QVector3D(3, 0, 2),
                       const QVector3D &position = QVector3D(0, 0, 5))
        : model(s.add(position))
        , group(s.supports.giveMovableSupports(model.data(), anchor))
    {
        // The support manager's signal after generation: boxes and panels follow.
        s.manager->onSupportChanged();
    }
    // Must stay declared before group: members are initialised in this order, and group is made
    // from model.
    QSharedPointer<TrelModelInstance> model;
    QSharedPointer<TrelGroup> group;
};

// A quaternion and its negative describe the same turn, hence the absolute value. For unit
// quaternions the dot product is the cosine of half the angle between them, so the limit lets
// about 0.16 degrees pass.
bool near(const QQuaternion &a, const QQuaternion &b)
{
    return qAbs(QQuaternion::dotProduct(a, b)) > 1.0f - 1e-6f;
}

using SceneTestCompare::near;

// Tells whether the model has an entry in the support map. That the entry is the original group is
// checked separately where it matters.
bool hasSupports(const TransformScene &s, const QSharedPointer<TrelModelInstance> &m)
{
    return s.supports.groups.contains(m.data());
}

} // namespace

// The slots ending in _data supply the rows for the slot of the same name, which QTest then runs
// once per row.
class tst_TransformGestures : public QObject
{
    Q_OBJECT
private slots:
    void dragIsOneStepAndSupportsFollowThroughUndo();
    void gestureRecordsOnlyWhatWasSelectedAtItsBegin();
    void arrowKeyStepIsUndoableAndMarksTheSceneChanged();
    void dragStaysOnTheBuildArea_data();
    void dragStaysOnTheBuildArea();
    void turnKeepsSupportsOnlyAboutZ_data();
    void turnKeepsSupportsOnlyAboutZ();
    void scaleGestureDropsSupportsUntilUndo();
    void moveByValueKeepsSupportsOnlyOnTheSameHeight_data();
    void moveByValueKeepsSupportsOnlyOnTheSameHeight();
    void liftHeightSetsEveryModelsOwn_data();
    void liftHeightSetsEveryModelsOwn();
    void panelTurns_data();
    void panelTurns();
    void turnShowsTheNewExtents_data();
    void turnShowsTheNewExtents();
    void unitSwitchIsUndone();
    void sizeByValueIsTheModelsOwn();
    void resetScaleActsOnOneModel();
    void rubberBandIsOneStep();
    void nothingPushedForNoChangeOrBadInput_data();
    void nothingPushedForNoChangeOrBadInput();
    void everythingWorksWithoutSupportDelegate();
};

void tst_TransformGestures::dragIsOneStepAndSupportsFollowThroughUndo()
{
    TransformScene s;
    Supported m(s);
    const int steps = s.stack->count();

    s.manager->onBeginMoving();
    // Each call carries the offset since the last one, not since the begin: 4 and 6 add up to 10.
    s.manager->onMoving(QVector2D(4, 0));
    s.manager->onMoving(QVector2D(6, 0));
    s.manager->onEndMoving();

    QCOMPARE(s.stack->count(), steps + 1);
    QVERIFY(dynamic_cast<const MoveInstancesCommand *>(s.stack->command(steps)));
    QCOMPARE(m.model->getPosition(), QVector3D(10, 0, 5));
    // The push's redo found the model at its target and moved nothing a second time.
    QVERIFY(near(TrackingSupports::anchorOf(m.group), QVector3D(13, 0, 2)));

    // One undo takes back both drag calls, and the supports return with the model.
    s.stack->undo();
    QCOMPARE(m.model->getPosition(), QVector3D(0, 0, 5));
    QVERIFY(near(TrackingSupports::anchorOf(m.group), QVector3D(3, 0, 2)));
    s.stack->redo();
    QCOMPARE(m.model->getPosition(), QVector3D(10, 0, 5));
    QVERIFY(near(TrackingSupports::anchorOf(m.group), QVector3D(13, 0, 2)));
    QVERIFY(hasSupports(s, m.model));
}

void tst_TransformGestures::gestureRecordsOnlyWhatWasSelectedAtItsBegin()
{
    TransformScene s;
    const auto a = s.add(QVector3D(-30, 0, 0));
    const auto b = s.add(QVector3D(30, 0, 0));
    s.manager->selectInstanceWithClear(a.data());
    const int steps = s.stack->count();

    // Press and release without a drag.
    s.manager->onBeginMoving();
    s.manager->onEndMoving();
    QCOMPARE(s.stack->count(), steps);

    s.manager->selectInstanceWithClear(b.data());
    s.manager->onBeginMoving();
    s.manager->onMoving(QVector2D(0, 7));
    s.manager->onEndMoving();
    // Two steps: selecting b is one and the drag is the other. The press and release on a added
    // none.
    QCOMPARE(s.stack->count(), steps + 2);

    // Takes back the drag alone. If the empty gesture on a had left its record behind, a could be
    // moved here too.
    s.stack->undo();
    QCOMPARE(b->getPosition(), QVector3D(30, 0, 0));
    QCOMPARE(a->getPosition(), QVector3D(-30, 0, 0));
}

void tst_TransformGestures::arrowKeyStepIsUndoableAndMarksTheSceneChanged()
{
    TransformScene s;
    Supported m(s);
    const int steps = s.stack->count();
    s.log.calls.clear();

    // Without a begin, a moving call is complete in itself and pushes its own step. Two calls give
    // two steps and y = -4.
    s.manager->onMoving(QVector2D(0, -2));
    s.manager->onMoving(QVector2D(0, -2));

    QCOMPARE(m.model->getPosition(), QVector3D(0, -4, 5));
    QVERIFY(near(TrackingSupports::anchorOf(m.group), QVector3D(3, -4, 2)));
    QCOMPARE(s.stack->count(), steps + 2);
    QVERIFY(s.log.count(QStringLiteral("dirty")) >= 2);

    s.stack->undo();
    s.stack->undo();
    QCOMPARE(m.model->getPosition(), QVector3D(0, 0, 5));
    QVERIFY(near(TrackingSupports::anchorOf(m.group), QVector3D(3, 0, 2)));
}

void tst_TransformGestures::dragStaysOnTheBuildArea_data()
{
    // The build-area rectangle runs from -200 to 200; a 10 mm model's box reaches 5 mm
    // beyond its position.
    QTest::addColumn<QVector3D>("position");
    QTest::addColumn<bool>("withSupports");
    QTest::addColumn<QVector2D>("offset");
    QTest::addColumn<QVector3D>("expected");
    // The full 10 mm would put the box edge at 205. The model stops at 195, where the edge is at
    // 200, and the 3 mm in y are not affected.
    QTest::newRow("stopped at the +x edge")
        << QVector3D(190, 0, 0) << false << QVector2D(10, 3) << QVector3D(195, 3, 0);
    QTest::newRow("stopped at the -y edge")
        << QVector3D(0, -190, 0) << false << QVector2D(0, -10) << QVector3D(0, -195, 0);
    // The anchor at 197 gives a support box up to 197.5. That leaves 2.5 mm of the 10, so the
    // model stops at 192.5 although its own box would allow 195.
    QTest::newRow("supports count: stopped earlier")
        << QVector3D(190, 0, 5) << true << QVector2D(10, 0) << QVector3D(192.5f, 0, 5);
    // The box runs from 193 to 203 and crosses the edge before the drag. The limit is then off,
    // and the full 10 mm apply.
    QTest::newRow("already partly outside: free")
        << QVector3D(198, 0, 0) << false << QVector2D(10, 0) << QVector3D(208, 0, 0);
}

void tst_TransformGestures::dragStaysOnTheBuildArea()
{
    QFETCH(QVector3D, position);
    QFETCH(bool, withSupports);
    QFETCH(QVector2D, offset);
    QFETCH(QVector3D, expected);
    TransformScene s;
    const auto model = s.add(position);
    if (withSupports) {
        // The support box reaches 197.5.
        s.supports.giveMovableSupports(model.data(), QVector3D(197, 0, 2));
        // Brings the box up to date with the new supports. The drag limit below is expected to
        // count them.
        s.manager->onSupportChanged();
    }
    s.manager->onBeginMoving();
    s.manager->onMoving(offset);
    s.manager->onEndMoving();
    QCOMPARE(model->getPosition(), expected);
}

void tst_TransformGestures::turnKeepsSupportsOnlyAboutZ_data()
{
    QTest::addColumn<bool>("ringAboutZ");
    QTest::newRow("ring about z") << true;
    QTest::newRow("free turn") << false;
}

void tst_TransformGestures::turnKeepsSupportsOnlyAboutZ()
{
    QFETCH(bool, ringAboutZ);
    TransformScene s;
    Supported m(s);
    const int steps = s.stack->count();

    s.manager->onBeginRotating();
    // Both rows turn about Z, so the flag alone makes the difference between keeping and dropping
    // the supports.
    s.manager->onRotating(aboutZ(45), ringAboutZ);
    QCOMPARE(hasSupports(s, m.model), ringAboutZ);
    // The turn is counted from the begin, unlike the offsets of a move: 45 and then 90 end at 90
    // degrees, not at 135.
    s.manager->onRotating(aboutZ(90), ringAboutZ);
    s.manager->onEndRotating();

    QCOMPARE(s.stack->count(), steps + 1);
    QCOMPARE(m.model->getAttitude(), aboutZ(90));
    if (ringAboutZ) {
        // Turned step by step about the model's position, and not again by the push.
        QVERIFY(near(TrackingSupports::anchorOf(m.group), QVector3D(0, 3, 2)));
        QCOMPARE(m.model->getPosition(), QVector3D(0, 0, 5));
    } else {
        // Without supports to stand on, the model is set down on the tray, so its lowest point is
        // at zero.
        QVERIFY(!hasSupports(s, m.model));
        QCOMPARE(m.model->getBoundingBox().zMin(), 0.0f);
    }

    s.stack->undo();
    QCOMPARE(m.model->getAttitude(), QQuaternion());
    QCOMPARE(m.model->getPosition(), QVector3D(0, 0, 5));
    // Undo puts back the same group object that the turn removed, with its anchor where it was.
    QCOMPARE(s.supports.groups.value(m.model.data()), m.group);
    QVERIFY(near(TrackingSupports::anchorOf(m.group), QVector3D(3, 0, 2)));

    s.stack->redo();
    QCOMPARE(hasSupports(s, m.model), ringAboutZ);
    if (ringAboutZ)
        QVERIFY(near(TrackingSupports::anchorOf(m.group), QVector3D(0, 3, 2)));
}

void tst_TransformGestures::scaleGestureDropsSupportsUntilUndo()
{
    TransformScene s;
    Supported m(s);
    const int steps = s.stack->count();
    QCOMPARE(s.manager->getScaleValue(), 1.0f);

    s.manager->onBeginScaling();
    s.manager->onScaling(QVector3D(2, 2, 2));
    QVERIFY(!hasSupports(s, m.model));
    // The notice goes out with the first scaling call. It is counted again after the gesture to
    // show that the second call did not repeat it.
    QCOMPARE(s.log.count(QStringLiteral("support.beginscale")), 1);
    s.manager->onScaling(QVector3D(1.5f, 1.5f, 1.5f));
    // The factors of one gesture multiply: 2 times 1.5 is 3.
    QCOMPARE(s.manager->getScaleValue(), 3.0f);
    s.manager->onEndScaling();

    QCOMPARE(s.stack->count(), steps + 1);
    QCOMPARE(m.model->getScale(), QVector3D(3, 3, 3));
    QCOMPARE(m.model->getBoundingBox().zMin(), 0.0f);
    QCOMPARE(s.log.count(QStringLiteral("support.beginscale")), 1);

    s.stack->undo();
    QCOMPARE(m.model->getScale(), QVector3D(1, 1, 1));
    // The height is part of the step. Scaling had set the model down on the tray, and undo lifts
    // it back to 5.
    QCOMPARE(m.model->getPosition(), QVector3D(0, 0, 5));
    QCOMPARE(s.manager->getScaleValue(), 1.0f);
    QCOMPARE(s.supports.groups.value(m.model.data()), m.group);

    s.stack->redo();
    QCOMPARE(m.model->getScale(), QVector3D(3, 3, 3));
    // Redo has to take the supports away again, not just restore the scale.
    QVERIFY(!hasSupports(s, m.model));
}

void tst_TransformGestures::moveByValueKeepsSupportsOnlyOnTheSameHeight_data()
{
    QTest::addColumn<QVector3D>("target");
    QTest::addColumn<bool>("kept");
    QTest::newRow("across the tray") << QVector3D(10, -4, 5) << true;
    // This row and the next enclose the tolerance: a change in height of 0.005 mm still counts as
    // the same height, one of 0.02 mm does not.
    QTest::newRow("0.005 mm higher") << QVector3D(0, 0, 5.005f) << true;
    QTest::newRow("0.02 mm higher") << QVector3D(0, 0, 5.02f) << false;
    QTest::newRow("onto the tray") << QVector3D(0, 0, 0) << false;
}

void tst_TransformGestures::moveByValueKeepsSupportsOnlyOnTheSameHeight()
{
    QFETCH(QVector3D, target);
    QFETCH(bool, kept);
    TransformScene s;
    Supported m(s);
    const int steps = s.stack->count();

    // The command holds an absolute position, unlike the offsets of a drag.
    s.manager->updateMove(MoveCommand{target});
    QCOMPARE(s.stack->count(), steps + 1);
    QCOMPARE(m.model->getPosition(), target);
    QCOMPARE(hasSupports(s, m.model), kept);
    // Kept supports move by target minus start. For (10, -4, 5) that is (10, -4, 0), which takes
    // the anchor from (3, 0, 2) to (13, -4, 2).
    if (kept)
        QVERIFY(near(TrackingSupports::anchorOf(m.group),
                     QVector3D(3, 0, 2) + target - QVector3D(0, 0, 5)));

    s.stack->undo();
    QCOMPARE(m.model->getPosition(), QVector3D(0, 0, 5));
    // Holds for both outcomes: a dropped group comes back, and a moved one was never replaced.
    QCOMPARE(s.supports.groups.value(m.model.data()), m.group);
    QVERIFY(near(TrackingSupports::anchorOf(m.group), QVector3D(3, 0, 2)));
}

void tst_TransformGestures::liftHeightSetsEveryModelsOwn_data()
{
    QTest::addColumn<float>("liftA");
    QTest::addColumn<float>("liftB");
    QTest::addColumn<float>("typed");
    QTest::addColumn<bool>("differ");
    // B already stands at 4, so only A has to move. This is the row in which the supports of B
    // survive.
    QTest::newRow("0 and 4, typed 4") << 0.0f << 4.0f << 4.0f << true;
    QTest::newRow("2 and 7, typed 5") << 2.0f << 7.0f << 5.0f << true;
    QTest::newRow("both 3, typed 0") << 3.0f << 3.0f << 0.0f << false;
}

void tst_TransformGestures::liftHeightSetsEveryModelsOwn()
{
    QFETCH(float, liftA);
    QFETCH(float, liftB);
    QFETCH(float, typed);
    QFETCH(bool, differ);
    TransformScene s;
    // The z of the position is also the lowest z of the box, so the lift can be set here and read
    // from zMin later.
    const auto a = s.add(QVector3D(-20, 0, liftA));
    const auto b = s.add(QVector3D(20, 0, liftB));
    const auto supportsOfB = s.supports.giveMovableSupports(b.data(), QVector3D(20, 0, 1));
    s.manager->onSupportChanged();
    s.manager->selectInstances({a.data(), b.data()});
    QCOMPARE(s.panel.lastSelect.liftsDiffer, differ);
    // The panel shows the lowest one; the height typed is each model's own.
    QCOMPARE(s.panel.lastSelect.position.z(), std::min(liftA, liftB));
    const int steps = s.stack->count();

    // One typed height for two models is one step. With lifts of 2 and 7 and 5 typed, A goes up by
    // 3 and B comes down by 2.
    s.manager->updateModelHeight(typed);
    QCOMPARE(s.stack->count(), steps + 1);
    QCOMPARE(a->getBoundingBox().zMin(), typed);
    QCOMPARE(b->getBoundingBox().zMin(), typed);
    // Setting the height must leave the place on the tray alone.
    QCOMPARE(a->getPosition().x(), -20.0f);
    QCOMPARE(b->getPosition().x(), 20.0f);
    QVERIFY(!s.manager->selectedLiftsDiffer());
    // A model that does not move keeps its supports.
    QCOMPARE(hasSupports(s, b), liftB == typed);

    // A single undo gives every model its own lift back, and B its supports where they were
    // dropped.
    s.stack->undo();
    QCOMPARE(a->getPosition(), QVector3D(-20, 0, liftA));
    QCOMPARE(b->getPosition(), QVector3D(20, 0, liftB));
    QCOMPARE(s.supports.groups.value(b.data()), supportsOfB);
    QCOMPARE(s.manager->selectedLiftsDiffer(), differ);
}

void tst_TransformGestures::panelTurns_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QQuaternion>("expected");
    QTest::addColumn<bool>("kept");
    const QQuaternion start = aboutZ(30);
    // The new turn stands to the left of the start attitude, so it is made about the fixed axes of
    // the scene and not about the model's turned ones.
    QTest::newRow("about x") << QStringLiteral("x")
                             << QQuaternion::fromAxisAndAngle(QVector3D(1, 0, 0), 90) * start
                             << false;
    QTest::newRow("about y") << QStringLiteral("y")
                             << QQuaternion::fromAxisAndAngle(QVector3D(0, 1, 0), 90) * start
                             << false;
    // 30 degrees at the start plus 90 typed. This is the one row in which the supports stay.
    QTest::newRow("about z") << QStringLiteral("z") << aboutZ(120) << true;
    QTest::newRow("reset") << QStringLiteral("reset") << QQuaternion() << false;
    // The total turn of 10 degrees is about Z here as well, yet aligning a face drops the
    // supports.
    QTest::newRow("align bottom face") << QStringLiteral("align") << aboutZ(40) << false;
}

void tst_TransformGestures::panelTurns()
{
    QFETCH(QString, operation);
    QFETCH(QQuaternion, expected);
    QFETCH(bool, kept);
    TransformScene s;
    auto model = makeModel();
    // Set before the model is added, so the start attitude leaves no step on the stack.
    model->setAttitude(aboutZ(30));
    model->setPosition(QVector3D(0, 0, 5));
    s.addModel(model);
    const auto group = s.supports.giveMovableSupports(model.data(), QVector3D(3, 0, 2));
    s.manager->onSupportChanged();
    const int steps = s.stack->count();

    // The last branch turns the letter into an axis number by subtracting 'x': x is 0, y is 1 and
    // z is 2.
    if (operation == QLatin1String("reset"))
        s.manager->resetRotate();
    else if (operation == QLatin1String("align"))
        s.manager->rotateInstance(model.data(), aboutZ(10));
    else
        s.manager->updateRotate(RotateCommand{int(operation.at(0).unicode() - 'x'), 90.0f});

    QCOMPARE(s.stack->count(), steps + 1);
    QVERIFY(near(model->getAttitude(), expected));
    QCOMPARE(hasSupports(s, model), kept);
    if (kept) {
        QCOMPARE(model->getPosition(), QVector3D(0, 0, 5));
        // The anchor turns by the 90 degrees typed and not by the 120 the model ends at, so (3, 0,
        // 2) becomes (0, 3, 2).
        QVERIFY(near(TrackingSupports::anchorOf(group), QVector3D(0, 3, 2)));
    } else {
        QCOMPARE(model->getBoundingBox().zMin(), 0.0f);
    }

    s.stack->undo();
    QCOMPARE(model->getAttitude(), aboutZ(30));
    QCOMPARE(model->getPosition(), QVector3D(0, 0, 5));
    QCOMPARE(s.supports.groups.value(model.data()), group);
    QVERIFY(near(TrackingSupports::anchorOf(group), QVector3D(3, 0, 2)));
}

void tst_TransformGestures::turnShowsTheNewExtents_data()
{
    QTest::addColumn<bool>("byDrag");
    QTest::newRow("panel") << false;
    QTest::newRow("drag") << true;
}

// The size panel hears of extents only through the scale notice; a quarter turn about Z must
// reach it with X and Y swapped, and undo and redo with theirs.
void tst_TransformGestures::turnShowsTheNewExtents()
{
    QFETCH(bool, byDrag);
    TransformScene s;
    // Three different edge lengths, so that exchanged extents can be seen. On a cube a quarter
    // turn would change nothing.
    auto model = makeModel(20, 10, 5);
    model->setValueUnit(QStringLiteral("millimeter"));
    s.addModel(model);
    s.manager->selectInstanceWithClear(model.data());
    const QVector3D before(20, 10, 5);
    const QVector3D after(10, 20, 5);

    if (byDrag) {
        s.manager->onBeginRotating();
        s.manager->onRotating(aboutZ(90), true);
        s.manager->onEndRotating();
    } else {
        s.manager->updateRotate(RotateCommand{2, 90.0f});
    }
    QVERIFY(near(s.panel.lastScale.size, after));
    // The notice is used here to carry the new size. The scale itself must stay at 1.
    QCOMPARE(s.panel.lastScale.scale, 1.0f);

    // Undo and redo have to send the notice too, or the panel would go on showing the extents of
    // the other state.
    s.stack->undo();
    QVERIFY(near(s.panel.lastScale.size, before));
    s.stack->redo();
    QVERIFY(near(s.panel.lastScale.size, after));
}

void tst_TransformGestures::unitSwitchIsUndone()
{
    TransformScene s;
    const auto model = s.add(QVector3D());
    const int steps = s.stack->count();
    // Kind 0 switches the unit to inches. The value passed is the present scale value, so the
    // factor of 25.4 is the only change in size.
    const ScaleCommand toInch{0, 3, s.manager->getScaleValue(), 1.0f, 1};

    s.manager->updateScale(toInch);
    QCOMPARE(s.stack->count(), steps + 1);
    QCOMPARE(model->getValueUnit(), QStringLiteral("inch"));
    QCOMPARE(model->getScale(), QVector3D(25.4f, 25.4f, 25.4f));

    s.stack->undo();
    QCOMPARE(model->getValueUnit(), QStringLiteral("millimeter"));
    QCOMPARE(model->getScale(), QVector3D(1, 1, 1));
    // The unit factor is kept beside the unit name and has to go back with it.
    QCOMPARE(model->getUnitScale(), 1.0f);

    s.stack->redo();
    QCOMPARE(model->getValueUnit(), QStringLiteral("inch"));
    QCOMPARE(model->getScale(), QVector3D(25.4f, 25.4f, 25.4f));

    // An inch model switched to inches does not change.
    s.manager->updateScale(toInch);
    // Asking for the unit the model already has must not scale it by 25.4 once more, and it leaves
    // no step.
    QCOMPARE(s.stack->count(), steps + 1);

    // Kind 1 is the way back to millimetres and divides the 25.4 out again. The result is compared
    // with a tolerance because of rounding.
    s.manager->updateScale(ScaleCommand{1, 3, s.manager->getScaleValue(), 1.0f, 1});
    QCOMPARE(model->getValueUnit(), QStringLiteral("millimeter"));
    QVERIFY(near(model->getScale(), QVector3D(1, 1, 1)));
    s.stack->undo();
    QCOMPARE(model->getValueUnit(), QStringLiteral("inch"));
    QCOMPARE(model->getScale(), QVector3D(25.4f, 25.4f, 25.4f));
}

void tst_TransformGestures::sizeByValueIsTheModelsOwn()
{
    // A 10 mm model lifted 5 mm on supports, given a height of 30 mm.
    TransformScene s;
    // The anchor at 0.5 makes the support box reach down to the tray, so the supports fill the
    // space below the lifted model.
    Supported m(s, QVector3D(0, 0, 0.5f));
    // The box of the selection includes the supports and runs from 0 to 15, while the model's own
    // box runs from 5 to 15.
    QCOMPARE(s.manager->getSelectedBoundingBox().zMin(), 0.0f);

    // Kind 2 with axis 2 sets the height. The factor must be 30 / 10 = 3, from the model's own
    // height. Taken from the box with supports it would be 30 / 15 = 2.
    s.manager->updateScale(ScaleCommand{2, 2, 30.0f, 1.0f, 1});
    const TrelBoundingBoxf box = m.model->getBoundingBox();
    QCOMPARE(box.zMax() - box.zMin(), 30.0f);
    // The other axes follow the same factor, so the model keeps its shape.
    QCOMPARE(box.xMax() - box.xMin(), 30.0f);
    QVERIFY(!hasSupports(s, m.model));

    // A size typed in inches.
    s.manager->updateScale(ScaleCommand{2, 0, 2.0f, 25.4f, 1});
    const TrelBoundingBoxf inches = m.model->getBoundingBox();
    // The typed 2 is multiplied by the 25.4 in the command, which gives 50.8 mm.
    QCOMPARE(inches.xMax() - inches.xMin(), 50.8f);
}

void tst_TransformGestures::resetScaleActsOnOneModel()
{
    TransformScene s;
    const auto a = s.add(QVector3D(-20, 0, 0));
    // Axis 3 means the scale value itself instead of the size along one axis.
    s.manager->updateScale(ScaleCommand{2, 3, 2.5f, 1.0f, 1});
    QCOMPARE(a->getScale(), QVector3D(2.5f, 2.5f, 2.5f));

    const auto b = s.add(QVector3D(20, 0, 0));
    s.manager->selectInstances({a.data(), b.data()});
    const int steps = s.stack->count();
    // With two models selected the reset does nothing, not even for a, whose scale is 2.5.
    s.manager->resetScale();
    QCOMPARE(s.stack->count(), steps);

    s.manager->selectInstanceWithClear(a.data());
    s.manager->resetScale();
    QCOMPARE(a->getScale(), QVector3D(1, 1, 1));
    QCOMPARE(s.manager->getScaleValue(), 1.0f);
    // Undo returns to the scale from before the reset, which is 2.5 and not the one the model was
    // added with.
    s.stack->undo();
    QCOMPARE(a->getScale(), QVector3D(2.5f, 2.5f, 2.5f));
}

void tst_TransformGestures::rubberBandIsOneStep()
{
    TransformScene s;
    const auto a = s.add(QVector3D(-20, 0, 0));
    const auto b = s.add(QVector3D(0, 0, 0));
    const auto c = s.add(QVector3D(20, 0, 0));
    s.manager->selectInstanceWithClear(a.data());
    const int steps = s.stack->count();

    s.manager->onBeginSelecting();
    s.manager->onSelecting({b.data()});
    // Each call names everything the band covers at that moment, not just what is new. b stays
    // selected because it is listed again.
    s.manager->onSelecting({c.data(), b.data()});
    // The selection changes while the band is drawn, but no step is pushed before the end.
    QCOMPARE(s.stack->count(), steps);
    s.manager->onEndSelecting();
    QCOMPARE(s.stack->count(), steps + 1);
    QCOMPARE(s.manager->getSelectedInstance(), (QList<TrelModelInstance *>{b.data(), c.data()}));

    // Goes back to the selection from before the band and skips the states in between.
    s.stack->undo();
    QCOMPARE(s.manager->getSelectedInstance(), (QList<TrelModelInstance *>{a.data()}));

    // A band that ends where it began, and a click inside begin and end, add nothing.
    s.manager->onBeginSelecting();
    s.manager->onSelecting({b.data()});
    s.manager->onSelecting({a.data()});
    s.manager->onEndSelecting();
    // Checks the index, because the undone band is still on the stack above it. A push would have
    // dropped that step and moved the index up.
    QCOMPARE(s.stack->index(), steps);
    s.manager->onBeginSelecting();
    // The click pushes its own step, which takes the place of the undone band, so the count is
    // steps + 1 again. The end must not record the same change twice.
    s.manager->selectInstanceWithClear(c.data());
    s.manager->onEndSelecting();
    QCOMPARE(s.stack->count(), steps + 1);
}

void tst_TransformGestures::nothingPushedForNoChangeOrBadInput_data()
{
    QTest::addColumn<QString>("operation");
    // Each string is the row title and also selects the call in the test, so a changed name may
    // fall into another branch there.
    for (const char *op : {"move, empty selection",
                           "height, empty selection",
                           "turn, empty selection",
                           "reset turn, empty selection",
                           "scale, empty selection",
                           "drag, empty selection",
                           "move to where it is",
                           "move to NaN",
                           "turn by NaN",
                           "turn about axis 5",
                           "turn by 0",
                           "reset turn of an unturned model",
                           "align an unlisted model",
                           "size of a flat extent",
                           "scale to 0",
                           "scale by a scale value of 0",
                           "scale of unknown kind",
                           "reset scale at scale 1",
                           "drag scale by 0",
                           "during and end without begin"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

void tst_TransformGestures::nothingPushedForNoChangeOrBadInput()
{
    QFETCH(QString, operation);
    TransformScene s;
    // The flat row gets a height of 0. A typed height of 30 would need the factor 30 / 0, so the
    // command has to be turned down.
    auto model = makeModel(10, 10, operation.contains(QLatin1String("flat")) ? 0.0f : 10.0f);
    model->setPosition(QVector3D(0, 0, 5));
    // Sets one axis to 0 before the model is added. A new scale relative to the old one cannot be
    // worked out from that.
    if (operation.contains(QLatin1String("scale value of 0")))
        model->setScale(QVector3D(0, 1, 1));
    s.addModel(model);
    if (operation.contains(QLatin1String("empty")))
        s.manager->deselectAllInstances();
    const int steps = s.stack->count();
    // Taken after the setup for the row, so the comparison at the end also fits models that start
    // flat or with a scale of 0.
    const QVector3D position = model->getPosition();
    const QVector3D scale = model->getScale();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto m = s.manager.get();

    // The comma in the prefixes matters: "turn," matches the empty-selection row alone, not "turn
    // by 0" or "turn about axis 5". The prefix "reset turn" covers two rows, one with nothing
    // selected and one with an unturned model.
    if (operation.startsWith(QLatin1String("move,")))
        m->updateMove(MoveCommand{QVector3D(1, 1, 1)});
    else if (operation.startsWith(QLatin1String("height")))
        m->updateModelHeight(3.0f);
    else if (operation.startsWith(QLatin1String("turn,")))
        m->updateRotate(RotateCommand{0, 90});
    else if (operation.startsWith(QLatin1String("reset turn")))
        m->resetRotate();
    else if (operation.startsWith(QLatin1String("scale,")))
        m->updateScale(ScaleCommand{2, 3, 2, 1, 1});
    else if (operation.startsWith(QLatin1String("drag,"))) {
        m->onBeginMoving();
        m->onMoving(QVector2D(5, 5));
        m->onEndMoving();
    } else if (operation == QLatin1String("move to where it is"))
        m->updateMove(MoveCommand{QVector3D(0, 0, 5)});
    else if (operation == QLatin1String("move to NaN"))
        m->updateMove(MoveCommand{QVector3D(nan, 0, 5)});
    else if (operation == QLatin1String("turn by NaN"))
        m->updateRotate(RotateCommand{1, nan});
    else if (operation == QLatin1String("turn about axis 5"))
        m->updateRotate(RotateCommand{5, 90});
    else if (operation == QLatin1String("turn by 0"))
        m->updateRotate(RotateCommand{2, 0});
    else if (operation.startsWith(QLatin1String("align"))) {
        // This model was never added to the scene. Like the null pointer below, it must be refused
        // without a step.
        const auto stranger = makeModel();
        m->rotateInstance(stranger.data(), aboutZ(10));
        m->rotateInstance(nullptr, aboutZ(10));
    } else if (operation.startsWith(QLatin1String("size")))
        m->updateScale(ScaleCommand{2, 2, 30, 1, 1});
    else if (operation == QLatin1String("scale to 0"))
        m->updateScale(ScaleCommand{2, 3, 0, 1, 1});
    else if (operation.contains(QLatin1String("scale value of 0")))
        m->updateScale(ScaleCommand{2, 3, 2, 1, 1});
    else if (operation.contains(QLatin1String("unknown kind")))
        m->updateScale(ScaleCommand{2, 7, 2, 1, 1});
    else if (operation.startsWith(QLatin1String("reset scale")))
        m->resetScale();
    else if (operation.startsWith(QLatin1String("drag scale"))) {
        // A proper gesture whose factors are both unusable, 0 and NaN. Each is ignored, so the end
        // finds no change to record.
        m->onBeginScaling();
        m->onScaling(QVector3D(0, 1, 1));
        m->onScaling(QVector3D(nan, 1, 1));
        m->onEndScaling();
    } else {
        // Reached by the last row. Turning and scaling do nothing without a begin, in contrast to
        // moving, which then counts as a step of its own.
        m->onRotating(aboutZ(20), true);
        m->onScaling(QVector3D(2, 2, 2));
        m->onEndRotating();
        m->onEndScaling();
        m->onEndSelecting();
    }

    // No step alone would not be enough: the model could have changed without one, so its
    // transform is compared as well.
    QCOMPARE(s.stack->count(), steps);
    QCOMPARE(model->getPosition(), position);
    QCOMPARE(model->getScale(), scale);
    QCOMPARE(model->getAttitude(), QQuaternion());
}

void tst_TransformGestures::everythingWorksWithoutSupportDelegate()
{
    // The scene is built without a support side, so each path below has to work with no supports
    // to move, drop or bring back.
    TransformScene s(false);
    const auto model = s.add(QVector3D(0, 0, 5));
    const int steps = s.stack->count();

    s.manager->onBeginMoving();
    s.manager->onMoving(QVector2D(3, 0));
    s.manager->onEndMoving();
    // After the end of the drag, this call is a single step outside a gesture.
    s.manager->onMoving(QVector2D(0, 3));
    s.manager->onBeginRotating();
    s.manager->onRotating(aboutZ(90), false);
    s.manager->onEndRotating();
    s.manager->onBeginScaling();
    s.manager->onScaling(QVector3D(2, 2, 2));
    s.manager->onEndScaling();
    s.manager->updateModelHeight(4.0f);
    s.manager->updateRotate(RotateCommand{2, 90});
    s.manager->updateScale(ScaleCommand{0, 3, s.manager->getScaleValue(), 1, 1});
    // Seven steps: the drag, the single move, the turn, the scaling, the height, the typed turn
    // and the unit switch.
    QCOMPARE(s.stack->count(), steps + 7);
    QCOMPARE(model->getValueUnit(), QStringLiteral("inch"));

    // Runs on the index, because undo lowers the index and leaves the count unchanged. It stops
    // before the steps that added the model.
    while (s.stack->index() > steps)
        s.stack->undo();
    QCOMPARE(model->getPosition(), QVector3D(0, 0, 5));
    QCOMPARE(model->getAttitude(), QQuaternion());
    QCOMPARE(model->getScale(), QVector3D(1, 1, 1));
    QCOMPARE(model->getValueUnit(), QStringLiteral("millimeter"));
}

TREL_TEST_GUILESS_MAIN(tst_TransformGestures)
#include "tst_transformgestures.moc"
