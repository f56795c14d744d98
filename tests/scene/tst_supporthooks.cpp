/*
 * Calls the scene manager's support hooks and tool macros directly and checks three things: what
 * the support side was told, where the supports ended up and how many undo steps were added. A
 * TransformScene supplies the manager, the undo stack, a call log and a support side that keeps
 * groups, pieces and anchors for inspection. Tests that compare the log first clear it, so that
 * setup calls don't count. Step counts are compared with the count taken after setup, because
 * adding models pushes steps of its own. The last test repeats the hooks on a scene built without
 * the support side.
 */
#include "SceneTestCompare.h"
#include "TransformTestFakes.h"
#include "TrelTestMain.h"

#include <QUndoStack>

namespace {

using SceneTestCompare::near;

} // namespace

// Each test builds its own TransformScene, so no stack, log or selection carries over to the next
// one.
class tst_SupportHooks : public QObject
{
    Q_OBJECT
private slots:
    void movingSupportsMarksTheSceneChanged();
    void swappedGroupReplacesTheModelsSupports();
    void returnedSupportsAreRecoloured();
    void removalsNameTheRightModels();
    void removingAllSupportsIsOneStep();
    void removingAllSupportsWhenThereAreNoneAddsNoStep();
    void toolMacrosAreOneStepAndNeverEmpty();
    void hooksWithoutSupportDelegate();
};

void tst_SupportHooks::movingSupportsMarksTheSceneChanged()
{
    TransformScene s;
    const auto model = s.add(QVector3D(0, 0, 5));
    const auto group = s.supports.giveMovableSupports(model.data(), QVector3D(1, 1, 1));
    s.log.calls.clear();

    // The vector is an offset and not a target: the anchor goes from (1, 1, 1) to (11, 1, 1). The
    // list comparison also fixes the order, support call first and dirty mark second.
    s.manager->internalMoveSupportByInstance(model.data(), QVector3D(10, 0, 0));
    QCOMPARE(TrackingSupports::anchorOf(group), QVector3D(11, 1, 1));
    QCOMPARE(s.log.calls, (QStringList{QStringLiteral("support.moving"), QStringLiteral("dirty")}));

    s.log.calls.clear();
    const QQuaternion half = QQuaternion::fromAxisAndAngle(QVector3D(0, 0, 1), 180);
    s.manager->internalRotateSupportByInstance(model.data(), half);
    // Half a turn about the Z axis through the model, which still stands at x = y = 0, negates x
    // and y and leaves z alone. The comparison is tolerant because the rotation rounds.
    QVERIFY(near(TrackingSupports::anchorOf(group), QVector3D(-11, -1, 1)));
    QCOMPARE(s.log.calls, (QStringList{QStringLiteral("support.rotate"), QStringLiteral("dirty")}));
}

void tst_SupportHooks::swappedGroupReplacesTheModelsSupports()
{
    TransformScene s;
    const auto model = s.add(QVector3D(0, 0, 5));
    const auto before = s.supports.giveMovableSupports(model.data(), QVector3D(1, 0, 0));
    const auto other = s.add(QVector3D(40, 0, 5));
    // A second model serves to produce a filled group. Once it is taken off that model below, the
    // group belongs to nobody and can be handed to the first one.
    const auto after = s.supports.giveMovableSupports(other.data(), QVector3D(2, 0, 0));
    // Fetched before the removal, while the entry for the other model is still there.
    const auto afterPieces = s.supports.pieces.value(other.data());
    s.supports.onRemoveSupportFromInstance(other.data());

    // With a group and pieces given, the hook swaps them in and applies the offset to the new
    // group: (2, 0, 0) plus (0, 5, 0) gives (2, 5, 0).
    s.manager->internalMoveSupportByInstance(model.data(), QVector3D(0, 5, 0), after, afterPieces);
    QCOMPARE(s.supports.groups.value(model.data()), after);
    QCOMPARE(s.supports.pieces.value(model.data()), afterPieces);
    // The old group must also leave the scene root, or it would stay in the scene beside its
    // replacement.
    QVERIFY(!s.supports.supportRoot->getChildren().contains(before));
    QCOMPARE(TrackingSupports::anchorOf(after), QVector3D(2, 5, 0));
}

void tst_SupportHooks::returnedSupportsAreRecoloured()
{
    TransformScene s;
    const auto model = s.add(QVector3D(0, 0, 5));
    const auto group = QSharedPointer<TrelGroup>::create();
    s.log.calls.clear();
    s.manager->internalAddMoveSupportByInstance(model.data(), group,
                                                QSharedPointer<TrelSupportList>::create());
    QCOMPARE(s.supports.groups.value(model.data()), group);
    // Exactly these three calls in this order: the group is attached, one model is reported as
    // selected so that its supports get their colour, and the scene is marked as changed.
    QCOMPARE(s.log.calls,
             (QStringList{QStringLiteral("support.add"), QStringLiteral("support.selected 1"),
                          QStringLiteral("dirty")}));
    QCOMPARE(s.supports.lastSelected, QList<TrelModelInstance *>{model.data()});
}

void tst_SupportHooks::removalsNameTheRightModels()
{
    TransformScene s;
    const auto a = s.add(QVector3D(-20, 0, 0));
    const auto b = s.add(QVector3D(0, 0, 0));
    const auto c = s.add(QVector3D(20, 0, 0));
    s.manager->hideInstances({a.data()});
    // Selected as c, b, against the order of adding, so that the expected lists show which order
    // each call uses.
    s.manager->selectInstances({c.data(), b.data()});

    s.manager->removeSupportGroupsFromAllInstances();
    s.manager->removeSupportGroupsFromSelectedInstances();
    s.manager->onRemoveAllSupportsOnSelectedModel();
    s.manager->removeSupportGroupsFromFixInstances({a.data()});
    using L = QList<TrelModelInstance *>;
    // One list per call. The first names all models in the order added, with the hidden one
    // included. The next two follow the selection order c, b, and the last repeats the list it was
    // given, although a is hidden.
    QCOMPARE(s.supports.removeCalls,
             (QList<L>{L{a.data(), b.data(), c.data()}, L{c.data(), b.data()},
                       L{c.data(), b.data()}, L{a.data()}}));
    s.manager->removeDetachSupport();
    QCOMPARE(s.log.count(QStringLiteral("support.removedetached")), 1);
}

void tst_SupportHooks::removingAllSupportsIsOneStep()
{
    TransformScene s;
    const auto a = s.add(QVector3D(-20, 0, 0));
    const auto b = s.add(QVector3D(20, 0, 0));
    const auto groupA = s.supports.giveMovableSupports(a.data(), QVector3D(-20, 0, 1));
    const auto groupB = s.supports.giveMovableSupports(b.data(), QVector3D(20, 0, 1));
    // A detached support is in play besides the two groups, so the single step has to cover both
    // kinds.
    s.supports.detached = 1;
    const int steps = s.stack->count();

    s.manager->onRemoveAllSupports();
    QCOMPARE(s.stack->count(), steps + 1);
    QVERIFY(s.supports.groups.isEmpty());
    QCOMPARE(s.supports.detached, 0);

    s.stack->undo();
    // Compared by pointer: undo must bring back the same group objects and not rebuilt ones.
    QCOMPARE(s.supports.groups.value(a.data()), groupA);
    QCOMPARE(s.supports.groups.value(b.data()), groupB);
    QCOMPARE(s.supports.detached, 1);
    s.stack->redo();
    QVERIFY(s.supports.groups.isEmpty());
}

void tst_SupportHooks::removingAllSupportsWhenThereAreNoneAddsNoStep()
{
    TransformScene s;
    s.add(QVector3D());
    s.supports.pushEmptyDetached = false;
    const int steps = s.stack->count();
    s.manager->onRemoveAllSupports();
    QCOMPARE(s.stack->count(), steps);
    // Index equal to count, together with no redo, shows that nothing was pushed and then undone.
    // Such a leftover would still sit on the stack as a redo.
    QCOMPARE(s.stack->index(), steps);
    QVERIFY(s.stack->canUndo());
    QVERIFY(!s.stack->canRedo());
}

void tst_SupportHooks::toolMacrosAreOneStepAndNeverEmpty()
{
    TransformScene s;
    const auto a = s.add(QVector3D(-20, 0, 0));
    const auto b = s.add(QVector3D(20, 0, 0));
    s.manager->selectInstances({a.data(), b.data()});
    const int steps = s.stack->count();

    // The boolean difference removes the selected models inside its macro.
    s.manager->beginBoolOperation();
    s.manager->removeSelectedInstanceEntryList();
    s.manager->endBoolOperation();
    QCOMPARE(s.stack->count(), steps + 1);
    // Commands are numbered from zero, so the first one pushed after setup has the old count as
    // its index.
    QCOMPARE(s.stack->text(steps), QStringLiteral("boolOp"));
    QVERIFY(s.manager->getAllInstances().isEmpty());
    s.stack->undo();
    QCOMPARE(s.manager->getAllInstances().size(), 2);

    s.manager->beginHollow();
    s.manager->updateMove(MoveCommand{QVector3D(-20, 0, 3)});
    s.manager->endHollow();
    // Still one more than at the start: the boolean step was undone, and a new push drops undone
    // commands before it adds its own.
    QCOMPARE(s.stack->count(), steps + 1);
    QCOMPARE(s.stack->text(steps), QStringLiteral("hollow"));

    // Nothing pushed inside, and an end without a begin: no step, no redo left behind.
    s.manager->beginBoolOperation();
    s.manager->endBoolOperation();
    s.manager->endBoolOperation();
    s.manager->endHollow();
    QCOMPARE(s.stack->count(), steps + 1);
    QVERIFY(!s.stack->canRedo());
    s.manager->pushBoolOperationCommand(a, b);
    QCOMPARE(s.stack->count(), steps + 1);
}

void tst_SupportHooks::hooksWithoutSupportDelegate()
{
    TransformScene s(false);
    const auto model = s.add(QVector3D(0, 0, 5));
    const auto group = QSharedPointer<TrelGroup>::create();
    const int steps = s.stack->count();
    s.log.calls.clear();
    s.manager->internalMoveSupportByInstance(model.data(), QVector3D(1, 0, 0));
    s.manager->internalMoveSupportByInstance(model.data(), QVector3D(1, 0, 0), group, {});
    s.manager->internalRotateSupportByInstance(model.data(), QQuaternion());
    s.manager->internalRemoveMoveSupportByInstance(model.data());
    s.manager->internalAddMoveSupportByInstance(model.data(), group, {});
    s.manager->removeSupportGroupsFromAllInstances();
    s.manager->removeSupportGroupsFromSelectedInstances();
    s.manager->removeSupportGroupsFromFixInstances({model.data()});
    s.manager->removeDetachSupport();
    s.manager->onRemoveAllSupports();
    s.manager->onRemoveAllSupportsOnSelectedModel();
    QCOMPARE(s.stack->count(), steps);
    QCOMPARE(s.log.count(QStringLiteral("support.")), 0);
    // Of the eleven calls above, three mark the scene as changed even though there are no supports
    // to work on.
    QCOMPARE(s.log.count(QStringLiteral("dirty")), 3);
    // The hooks move supports, not models, so the model stays where it was added.
    QCOMPARE(model->getPosition(), QVector3D(0, 0, 5));
}

TREL_TEST_GUILESS_MAIN(tst_SupportHooks)
#include "tst_supporthooks.moc"
