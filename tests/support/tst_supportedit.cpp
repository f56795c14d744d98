/*
 * Drives a support manager through selecting, band selecting and deleting supports, and checks
 * many of the results again after undo and redo. A slot builds a bench, gives node chains to a
 * model or to the detached list, then calls the manager with the pieces of those nodes. Changes go
 * onto the bench's undo stack, so its count shows which calls did something. Deletes are checked
 * in places that must agree: the piece list, the scene group and the links between nodes.
 * TrelSupportParam is one shared instance, so values set there outlive a slot's bench.
 */
#include "SupportEditFixture.h"
#include "TrelTestMain.h"

#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"

#include <QSignalSpy>

namespace fx = SupportEditFixture;

namespace {

// The order of the indices becomes the order of the result. The tests compare whole lists, so they
// check the sequence as well as the members.
TrelSupportList editPiecesOf(const QList<fx::NodePtr> &nodes, const QList<int> &order)
{
    TrelSupportList out;
    for (int k : order)
        out.append(fx::pieceOf(nodes.at(k)));
    return out;
}

// A model without an entry gives a null shared pointer, which becomes an empty list here. A size
// of 0 therefore does not tell a missing entry from an empty one; keys() or isEmpty() of the whole
// selection does.
TrelSupportList editSelectedOf(const fx::Bench &t, TrelModelInstance *model)
{
    const QSharedPointer<TrelSupportList> list = t.manager.selectedSupports().value(model);
    return list ? *list : TrelSupportList();
}

// Every piece listed once in the model's list and group.
bool editEachOnce(const fx::Supports &s, const TrelSupportList &pieces)
{
    for (const fx::Piece &p : pieces)
        if (fx::countIn(*s.pieces, p) != 1 || fx::childCount(*s.group, p) != 1)
            return false;
    return true;
}

// Not the opposite of editEachOnce: a piece left in only one of the list and the group fails both
// checks, so a half-done delete or undo is caught either way.
bool editNoneOf(const fx::Supports &s, const TrelSupportList &pieces)
{
    for (const fx::Piece &p : pieces)
        if (fx::countIn(*s.pieces, p) != 0 || fx::childCount(*s.group, p) != 0)
            return false;
    return true;
}

// The tree's pieces as its whole support lists them: foot, trunk, merge, branch A, branch B.
const QList<int> editTreeOrder{10, 9, 8, 3, 2, 1, 0, 7, 6, 5, 4};

} // namespace

class tst_SupportEdit : public QObject
{
    Q_OBJECT

private slots:
    void wholeSupportWalks();
    void loopingLinksEnd();
    void clickSelection();
    void clickUndoGivesBackTheWholeSelection();
    void bandSelection();
    void bandOverNothing();
    void pressWithoutDragKeepsTheLook();
    void transparentSupportsShowOnlyTheirTouchPoints();
    void panelValues();
    void badPieces();

    void deleteWithNothingSelected();
    void deleteAWholeSupport();
    void restoredSupportsLookLikeTheRest_data();
    void restoredSupportsLookLikeTheRest();
    void deleteABranch();
    void deleteAStrutToAStayingSupport();
    void deleteTwoJoinedSupports();
    void deleteAStrutAlone();
    void deleteTwiceThenUndo();
    void deleteADetachedSupport();
};

void tst_SupportEdit::wholeSupportWalks()
{
    fx::Bench t;
    // Nodes 0 to 3 are branch A from its touch point down, 4 to 7 are branch B likewise, 8 is the
    // merge node, 9 the trunk and 10 the foot.
    const QList<fx::NodePtr> tree = fx::tree(0, 0);
    t.give(t.a.data(), tree);

    // A branch piece: from just above the merge node up to its touch point.
    t.manager.onSelectedSupport(fx::pieceOf(tree.at(1)).data());
    // The walk goes down from node 1 to node 3 and stops short of node 8, because the merge node
    // carries branch B as well. The list then runs bottom up, so 3 comes first.
    QCOMPARE(editSelectedOf(t, t.a.data()), editPiecesOf(tree, {3, 2, 1, 0}));
    // A trunk piece: the whole tree, each node before the nodes above it.
    t.manager.onSelectedSupport(fx::pieceOf(tree.at(9)).data());
    QCOMPARE(editSelectedOf(t, t.a.data()), editPiecesOf(tree, editTreeOrder));

    // From any piece, the whole tree.
    for (int k : {4, 8, 10}) {
        TrelSupportList out;
        fx::NodePtr from = tree.at(k);
        t.manager.findAllNextAndPresSupports(from, out);
        QCOMPARE(out, editPiecesOf(tree, editTreeOrder));
    }

    // A plain chain, bottom up.
    const QList<fx::NodePtr> post = fx::post(20, 0);
    t.give(t.b.data(), post);
    TrelSupportList out;
    fx::NodePtr top = post.first();
    t.manager.findAllNextAndPresSupports(top, out);
    QCOMPARE(out, editPiecesOf(post, {4, 3, 2, 1, 0}));
}

void tst_SupportEdit::loopingLinksEnd()
{
    fx::Bench t;
    const QList<fx::NodePtr> post = fx::post(0, 0);
    t.give(t.a.data(), post);
    // A damaged project: the foot leads back to the touch point.
    fx::link(post.at(4), post.at(0));
    TrelSupportList out;
    fx::NodePtr from = post.at(2);
    t.manager.findAllNextAndPresSupports(from, out);
    // Five nodes, five entries: a walk that did not notice nodes it had already met would never
    // return or would list them again.
    QCOMPARE(out.size(), 5);
    t.manager.onSelectedSupport(fx::pieceOf(post.at(3)).data());
    QCOMPARE(editSelectedOf(t, t.a.data()).size(), 5);
    // Nothing is compared after these two calls; the point is that a radius edit over the looped
    // chain returns.
    t.manager.editSupportBodyRadiusChanging(0.7f);
    t.manager.endEditSupportBodyRadius();
    // The strong loop would keep the nodes alive after the test.
    post.at(0)->preNodes.clear();
}

void tst_SupportEdit::clickSelection()
{
    fx::Bench t;
    const QList<fx::NodePtr> a1 = fx::post(0, 0), a2 = fx::post(5, 0), b1 = fx::post(0, 0);
    t.give(t.a.data(), a1 + a2);
    t.give(t.b.data(), b1);

    t.manager.onSelectedSupport(fx::pieceOf(a1.at(1)).data());
    QCOMPARE(t.stack.count(), 1);
    QVERIFY(t.manager.hasSelectedThisSupport(fx::pieceOf(a1.at(4)).data()));
    QVERIFY(!t.manager.hasSelectedThisSupport(fx::pieceOf(a2.at(4)).data()));
    // A selected piece: no step.
    t.manager.onSelectedSupport(fx::pieceOf(a1.at(3)).data());
    QCOMPARE(t.stack.count(), 1);

    // Another model's support keeps the first model's selection.
    t.manager.onSelectedSupport(fx::pieceOf(b1.at(0)).data());
    QCOMPARE(t.manager.selectedSupports().keys().size(), 2);
    QCOMPARE(editSelectedOf(t, t.a.data()).size(), 5);
    // Another support of the same model replaces that model's selection.
    t.manager.onSelectedSupport(fx::pieceOf(a2.at(0)).data());
    // Steps so far: the first click on a1, then b1, then a2. The second click on a1 added none.
    QCOMPARE(t.stack.count(), 3);
    QCOMPARE(editSelectedOf(t, t.a.data()), editPiecesOf(a2, {4, 3, 2, 1, 0}));
    QCOMPARE(editSelectedOf(t, t.b.data()).size(), 5);
    QCOMPARE(fx::pieceOf(a2.at(0))->getStateSet(), t.manager.editSelectedStateSet());
}

void tst_SupportEdit::clickUndoGivesBackTheWholeSelection()
{
    fx::Bench t;
    const QList<fx::NodePtr> a1 = fx::post(0, 0), b1 = fx::post(0, 0);
    t.give(t.a.data(), a1);
    t.give(t.b.data(), b1);
    t.manager.onSelectedSupport(fx::pieceOf(a1.at(0)).data());
    t.manager.onSelectedSupport(fx::pieceOf(b1.at(0)).data());

    // Undo of B's click leaves exactly A's support selected.
    t.stack.undo();
    // The key of model b must be gone, not left with an empty list, so the keys are compared
    // exactly.
    QCOMPARE(t.manager.selectedSupports().keys(), QList<TrelModelInstance *>{t.a.data()});
    QCOMPARE(editSelectedOf(t, t.a.data()).size(), 5);
    QVERIFY(!t.manager.hasSelectedThisSupport(fx::pieceOf(b1.at(0)).data()));
    QCOMPARE(fx::pieceOf(b1.at(0))->getStateSet(), t.manager.editUnselectStateSet());
    // Undo of a click made with nothing selected empties the selection.
    t.stack.undo();
    QVERIFY(t.manager.selectedSupports().isEmpty());
    t.stack.redo();
    t.stack.redo();
    QCOMPARE(t.manager.selectedSupports().keys().size(), 2);
}

void tst_SupportEdit::bandSelection()
{
    fx::Bench t;
    const QList<fx::NodePtr> p1 = fx::post(0, 0), p2 = fx::post(5, 0), b1 = fx::post(0, 0);
    t.give(t.a.data(), p1 + p2);
    t.give(t.b.data(), b1);
    t.manager.beginBoxSelecteSupports();
    // Two pieces of one support and one of another model's: each support once.
    t.manager.boxSelectingSupports(
        {fx::pieceOf(p1.at(0)).data(), fx::pieceOf(p1.at(3)).data(), fx::pieceOf(b1.at(2)).data()});
    t.manager.endBoxSelecteSupports();
    QCOMPARE(t.stack.count(), 1);
    QCOMPARE(editSelectedOf(t, t.a.data()), editPiecesOf(p1, {4, 3, 2, 1, 0}));
    QCOMPARE(editSelectedOf(t, t.b.data()).size(), 5);
    // A single click sends the support's values to the delegate, as panelValues checks; a band
    // sends none, here with two supports selected.
    QVERIFY(t.delegate.told.isEmpty());

    // The band moves on: the selection follows it.
    t.manager.beginBoxSelecteSupports();
    t.manager.boxSelectingSupports({fx::pieceOf(p1.at(0)).data()});
    // The list passed to a move is the full content of the band, not an addition: p1 was in the
    // previous move and is dropped by this one.
    t.manager.boxSelectingSupports({fx::pieceOf(p2.at(1)).data()});
    t.manager.endBoxSelecteSupports();
    QCOMPARE(t.stack.count(), 2);
    // Model b's support lies outside the band and loses its selection, while a click in model a
    // would have kept it.
    QCOMPARE(t.manager.selectedSupports().keys(), QList<TrelModelInstance *>{t.a.data()});
    QCOMPARE(editSelectedOf(t, t.a.data()), editPiecesOf(p2, {4, 3, 2, 1, 0}));
    QCOMPARE(fx::pieceOf(p1.at(0))->getStateSet(), t.manager.editUnselectStateSet());
    // Undo returns to the state before begin, with p1 and b1 selected. The state after the first
    // move, p1 alone, would show one key instead of two.
    t.stack.undo();
    QCOMPARE(t.manager.selectedSupports().keys().size(), 2);
    QCOMPARE(editSelectedOf(t, t.a.data()), editPiecesOf(p1, {4, 3, 2, 1, 0}));
}

void tst_SupportEdit::bandOverNothing()
{
    fx::Bench t;
    const QList<fx::NodePtr> p1 = fx::post(0, 0);
    t.give(t.a.data(), p1);
    // Nothing selected, nothing in the band: nothing happens.
    t.manager.beginBoxSelecteSupports();
    t.manager.boxSelectingSupports({});
    t.manager.endBoxSelecteSupports();
    QCOMPARE(t.stack.count(), 0);

    t.manager.onSelectedSupport(fx::pieceOf(p1.at(0)).data());
    t.manager.beginBoxSelecteSupports();
    t.manager.boxSelectingSupports({});
    t.manager.endBoxSelecteSupports();
    // The click is step one, the band that cleared the selection step two. An empty band is a
    // change here because something was selected.
    QCOMPARE(t.stack.count(), 2);
    QVERIFY(t.manager.selectedSupports().isEmpty());
    t.stack.undo();
    QCOMPARE(editSelectedOf(t, t.a.data()).size(), 5);
    QCOMPARE(fx::pieceOf(p1.at(0))->getStateSet(), t.manager.editSelectedStateSet());

    // A release without a begin records nothing.
    t.manager.endBoxSelecteSupports();
    QCOMPARE(t.stack.count(), 2);
}

// Covers the time between begin and the first move. Begin must not clear the selection or its
// look, or a plain press would lose them without a step on the stack to bring them back.
void tst_SupportEdit::pressWithoutDragKeepsTheLook()
{
    fx::Bench t;
    const QList<fx::NodePtr> p1 = fx::post(0, 0);
    t.give(t.a.data(), p1);
    t.manager.onSelectedSupport(fx::pieceOf(p1.at(0)).data());
    t.manager.beginBoxSelecteSupports();
    // No move, no release after a drag: the selection and its look stay.
    QCOMPARE(editSelectedOf(t, t.a.data()).size(), 5);
    QCOMPARE(fx::pieceOf(p1.at(0))->getStateSet(), t.manager.editSelectedStateSet());
    QCOMPARE(fx::pieceOf(p1.at(3))->getStateSet(), t.manager.editSelectedStateSet());
    QCOMPARE(t.stack.count(), 1);
}

void tst_SupportEdit::transparentSupportsShowOnlyTheirTouchPoints()
{
    fx::Bench t;
    t.manager.setCurrentOperationMode(TrelOperationMode::SupportEdit);
    const QList<fx::NodePtr> p1 = fx::tree(0, 0);
    const fx::Supports s = t.give(t.a.data(), p1);
    // The alpha is set on every piece, the touch points too, so the different looks below come
    // from the kind of piece and not from its alpha.
    for (const fx::Piece &p : std::as_const(*s.pieces))
        p->setColorAlpha(0.4f);
    t.manager.onSelectedSupport(fx::pieceOf(p1.at(9)).data());
    for (const fx::Piece &p : std::as_const(*s.pieces)) {
        const bool touch = p->isSupportTouch();
        QCOMPARE(p->getStateSet() == t.manager.editSelectedStateSet(), touch);
    }
    // Deselecting gives the see-through pieces the transparent unselected look, with their
    // alpha on the one shared uniform.
    t.manager.onInternalDeselectSupport();
    // Node 9 is the trunk, node 0 a touch point. With the same alpha of 0.4, the trunk takes the
    // transparent set and the touch point the ordinary one.
    QCOMPARE(fx::pieceOf(p1.at(9))->getStateSet(), t.manager.editUnselectTransparentStateSet());
    QCOMPARE(fx::pieceOf(p1.at(0))->getStateSet(), t.manager.editUnselectStateSet());
    const auto uniform = [&](const QSharedPointer<TrelStateSet> &set) {
        return set->getUniform(QStringLiteral("material.transparent"));
    };
    QCOMPARE(uniform(t.manager.editUnselectTransparentStateSet()),
             uniform(t.manager.editSelectedTransparentStateSet()));
    QCOMPARE(uniform(t.manager.editUnselectTransparentStateSet())->getValue().toFloat(), 0.4f);
}

void tst_SupportEdit::panelValues()
{
    fx::Bench t;
    // These values differ from those of the post's nodes, so each number told to the delegate
    // shows whether it came from the nodes or from the parameters.
    TrelSupportParam *param = TrelSupportParam::Instance();
    param->setSupportTouchPointRadius(0.45f, false);
    param->setSupportHeadLength(2.2f, false);
    param->setSupportBodyRadius(0.9f, false);
    param->setCurrentTouchHeadRate(0.7f, false);

    const QList<fx::NodePtr> full = fx::post(0, 0);
    // The rate expected below is this radius over that of the touch point, 0.45 / 0.3 = 1.5, while
    // the touch point radius told is still 0.3.
    full.at(1)->startRadius = 0.45f;
    const fx::NodePtr little
        = fx::node(fx::Node::SUPPORT_LITTLE, QVector3D(10, 0, 8), QVector3D(10, 0, 6), 0.5f, 0.3f);
    const fx::NodePtr touch
        = fx::node(fx::Node::SUPPORT_TOUCH, QVector3D(20, 0, 2), QVector3D(20, 0, 2), 0.3f, 0.3f);
    const fx::NodePtr toTray
        = fx::node(fx::Node::SUPPORT_HEAD, QVector3D(20, 0, 2), QVector3D(20, 0, 0), 0.3f, 0.5f);
    fx::link(touch, toTray);
    t.give(t.a.data(), full + QList<fx::NodePtr>{little, touch, toTray});

    t.manager.onSelectedSupport(fx::pieceOf(full.at(2)).data());
    QCOMPARE(t.delegate.told.size(), 1);
    QCOMPARE(t.delegate.told[0].touchPointRadius, 0.3f);
    QCOMPARE(t.delegate.told[0].headLength, 1.0f);
    QCOMPARE(t.delegate.told[0].bodyRadius, 0.5f);
    QCOMPARE(t.delegate.told[0].touchHeadRate, 1.5f);

    // A little support: the current parameters.
    t.manager.onSelectedSupport(fx::pieceOf(little).data());
    QCOMPARE(t.delegate.told.size(), 2);
    QCOMPARE(t.delegate.told[1].touchPointRadius, 0.45f);
    QCOMPARE(t.delegate.told[1].headLength, 2.2f);
    QCOMPARE(t.delegate.told[1].bodyRadius, 0.9f);
    QCOMPARE(t.delegate.told[1].touchHeadRate, 0.7f);

    // A head straight to the tray has no body: nothing is told.
    t.manager.onSelectedSupport(fx::pieceOf(toTray).data());
    // The selection itself works, with touch point and head both taken; only the message to the
    // delegate is left out.
    QCOMPARE(editSelectedOf(t, t.a.data()).size(), 2);
    QCOMPARE(t.delegate.told.size(), 2);
    QCOMPARE(t.stack.count(), 3);
    param->setCurrentTouchHeadRate(TrelSupportParam::defaultTouchHeadRate, false);
}

void tst_SupportEdit::badPieces()
{
    fx::Bench t;
    TrelGeneralSupportFactory1 factory;
    // Comes straight from the factory: no node was made for it and it was given to no model, so
    // there is no chain to walk from it.
    const fx::Piece bare = factory.createSupportTouchPointInstance(QVector3D(), 0.3f);
    t.manager.onSelectedSupport(bare.data());
    t.manager.onSelectedSupport(nullptr);
    QVERIFY(!t.manager.hasSelectedThisSupport(nullptr));
    t.manager.beginBoxSelecteSupports();
    t.manager.boxSelectingSupports({bare.data(), nullptr});
    t.manager.endBoxSelecteSupports();
    QCOMPARE(t.stack.count(), 0);
    QVERIFY(t.manager.selectedSupports().isEmpty());

    // A strut that names one body only, alone in the selection.
    const QList<fx::NodePtr> p1 = fx::post(0, 0);
    fx::NodePtr c = fx::node(fx::Node::SUPPORT_CONNECTION, QVector3D(0, 0, 5), QVector3D(2, 0, 4),
                             0.3f, 0.3f);
    // A strut made by fx::strut names two bodies; code that took the second entry for granted
    // would read past the end here.
    c->connectedBodies = {p1.at(3).data()};
    // The body holds the strut by a strong pointer, while the strut names its bodies by plain
    // ones. Both sides have to be set.
    p1.at(3)->connections.append(c);
    const fx::Supports s = t.give(t.a.data(), p1 + QList<fx::NodePtr>{c});
    t.manager.onSelectedSupport(fx::pieceOf(p1.at(3)).data());
    t.manager.onDeletedSelectedSupportInstance();
    QVERIFY(editNoneOf(s, {fx::pieceOf(c)}));
    t.stack.undo();
    QVERIFY(editEachOnce(s, {fx::pieceOf(c)}));
    QCOMPARE(p1.at(3)->connections, QList<fx::NodePtr>{c});
}

void tst_SupportEdit::deleteWithNothingSelected()
{
    fx::Bench t;
    t.give(t.a.data(), fx::post(0, 0));
    QSignalSpy changed(&t.manager, &TrelSupportManager::sig_supportChanged);
    t.manager.onDeletedSelectedSupportInstance();
    QCOMPARE(t.stack.count(), 0);
    QCOMPARE(changed.count(), 0);
}

void tst_SupportEdit::deleteAWholeSupport()
{
    fx::Bench t;
    const QList<fx::NodePtr> p1 = fx::post(0, 0), p2 = fx::post(5, 0);
    const fx::Supports s = t.give(t.a.data(), p1 + p2);
    const TrelSupportList gone = editPiecesOf(p1, {0, 1, 2, 3, 4});
    const TrelSupportList stays = editPiecesOf(p2, {0, 1, 2, 3, 4});
    t.manager.onSelectedSupport(fx::pieceOf(p1.at(2)).data());
    QSignalSpy changed(&t.manager, &TrelSupportManager::sig_supportChanged);
    const int draws = t.draw.draws;

    t.manager.onDeletedSelectedSupportInstance();
    QCOMPARE(t.stack.count(), 2);
    QVERIFY(editNoneOf(s, gone));
    QVERIFY(editEachOnce(s, stays));
    QCOMPARE(changed.count(), 1);
    QVERIFY(t.draw.draws > draws);
    // The selection still names the pieces.
    QCOMPARE(editSelectedOf(t, t.a.data()).size(), 5);
    QVERIFY(!t.manager.checkInstanceSupports(t.b.data()));

    t.stack.undo();
    QVERIFY(editEachOnce(s, gone));
    QVERIFY(editEachOnce(s, stays));
    QCOMPARE(s.pieces->size(), 10);
    QCOMPARE(t.manager.getAllSupportGroups().value(t.a.data()), s.group);
    QCOMPARE(p1.at(1)->nextNode.toStrongRef(), p1.at(2));
    // One signal for the delete and one for the undo; the click came before the spy was attached.
    QCOMPARE(changed.count(), 2);
}

void tst_SupportEdit::restoredSupportsLookLikeTheRest_data()
{
    // The flag decides whether editing has ended by the time of the undo. The looks of the
    // selected pieces are expected back only while it goes on.
    QTest::addColumn<bool>("applied");
    QTest::newRow("undone while editing") << false;
    QTest::newRow("undone after the apply") << true;
}

void tst_SupportEdit::restoredSupportsLookLikeTheRest()
{
    QFETCH(bool, applied);
    fx::Bench t;
    TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BASE_POINT);
    const QList<fx::NodePtr> p1 = fx::post(0, 0), p2 = fx::post(5, 0);
    t.give(t.a.data(), p1 + p2);
    t.manager.setCurrentOperationMode(TrelOperationMode::SupportEdit);
    t.manager.onUpdateSupportColorByOperateMode(TrelOperationMode::SupportEdit);
    // Editing starts with the mode and its colours already in place, and before the click, so the
    // looks recorded below are those of a selected support during editing.
    t.manager.startEditSupport();
    t.manager.onSelectedSupport(fx::pieceOf(p1.at(3)).data());
    QList<QSharedPointer<TrelStateSet>> looks;
    for (const fx::NodePtr &n : p1)
        looks << fx::pieceOf(n)->getStateSet();
    t.manager.onDeletedSelectedSupportInstance();
    if (applied) {
        // The deleted pieces are out of the scene while the mode changes and the apply runs. The
        // undo must therefore not bring back the look they left with.
        t.manager.setCurrentOperationMode(TrelOperationMode::AutoSupport);
        t.manager.applyEditSupport();
    }
    t.stack.undo();
    // Still selected while editing, each piece comes back as it went; after the apply it
    // looks like its twin on the support that stayed.
    for (int k = 0; k < p1.size(); ++k)
        QCOMPARE(fx::pieceOf(p1.at(k))->getStateSet(),
                 applied ? fx::pieceOf(p2.at(k))->getStateSet() : looks.at(k));
    TrelSupportParam::Instance()->setBaseStyle(TrelSupportParam::BASE_LINEAR);
}

void tst_SupportEdit::deleteABranch()
{
    fx::Bench t;
    const QList<fx::NodePtr> tree = fx::tree(0, 0);
    const fx::Supports s = t.give(t.a.data(), tree);
    const TrelSupportList branch = editPiecesOf(tree, {0, 1, 2, 3});
    const TrelSupportList rest = editPiecesOf(tree, {4, 5, 6, 7, 8, 9, 10});
    const fx::NodePtr merge = tree.at(8);
    t.manager.onSelectedSupport(fx::pieceOf(tree.at(0)).data());
    t.manager.onDeletedSelectedSupportInstance();
    QVERIFY(editNoneOf(s, branch));
    QVERIFY(editEachOnce(s, rest));
    // The merge node must let go of node 3 and of nothing else. A leftover entry would keep the
    // deleted branch reachable from the staying tree.
    QCOMPARE(merge->preNodes, QList<fx::NodePtr>{tree.at(7)});

    t.stack.undo();
    QVERIFY(editEachOnce(s, branch));
    // The branch comes back last.
    QCOMPARE(merge->preNodes, (QList<fx::NodePtr>{tree.at(7), tree.at(3)}));
    QCOMPARE(tree.at(3)->nextNode.toStrongRef(), merge);
    // After the undo node 3 sits second in preNodes, and redo must find and remove it there.
    t.stack.redo();
    QCOMPARE(merge->preNodes, QList<fx::NodePtr>{tree.at(7)});
}

void tst_SupportEdit::deleteAStrutToAStayingSupport()
{
    fx::Bench t;
    const QList<fx::NodePtr> p1 = fx::post(0, 0), p2 = fx::post(3, 0);
    // The strut is listed in the connections of both bodies and names both in connectedBodies, so
    // a delete has three lists to clear.
    const fx::NodePtr c = fx::strut(p1.at(3), p2.at(3));
    const fx::Supports s = t.give(t.a.data(), p1 + p2 + QList<fx::NodePtr>{c});
    t.manager.onSelectedSupport(fx::pieceOf(p1.at(0)).data());
    t.manager.onDeletedSelectedSupportInstance();
    QVERIFY(editNoneOf(s, {fx::pieceOf(c)}));
    QVERIFY(p1.at(3)->connections.isEmpty());
    QVERIFY(p2.at(3)->connections.isEmpty());
    QVERIFY(c->connectedBodies.isEmpty());
    QVERIFY(editEachOnce(s, editPiecesOf(p2, {0, 1, 2, 3, 4})));

    t.stack.undo();
    QVERIFY(editEachOnce(s, {fx::pieceOf(c)}));
    QCOMPARE(p1.at(3)->connections, QList<fx::NodePtr>{c});
    QCOMPARE(p2.at(3)->connections, QList<fx::NodePtr>{c});
    QCOMPARE(c->connectedBodies.size(), 2);
    QVERIFY(c->connectedBodies.contains(p1.at(3).data()));
    QVERIFY(c->connectedBodies.contains(p2.at(3).data()));
}

// The strut can be reached from both deleted bodies, so it must be taken out once and put back
// once, not once for each end.
void tst_SupportEdit::deleteTwoJoinedSupports()
{
    fx::Bench t;
    const QList<fx::NodePtr> p1 = fx::post(0, 0), p2 = fx::post(3, 0);
    const fx::NodePtr c = fx::strut(p1.at(3), p2.at(3));
    const fx::Supports s = t.give(t.a.data(), p1 + p2 + QList<fx::NodePtr>{c});
    t.manager.beginBoxSelecteSupports();
    // A band is used because a click on the second post would replace the first in the same
    // model's selection.
    t.manager.boxSelectingSupports({fx::pieceOf(p1.at(0)).data(), fx::pieceOf(p2.at(0)).data()});
    t.manager.endBoxSelecteSupports();
    t.manager.onDeletedSelectedSupportInstance();
    QVERIFY(s.pieces->isEmpty());
    QCOMPARE(s.group->getNumChildren(), 0u);

    t.stack.undo();
    // Two posts of five and one strut: 5 + 5 + 1 = 11. A strut restored from both ends would make
    // it 12.
    QCOMPARE(s.pieces->size(), 11);
    QVERIFY(editEachOnce(s, {fx::pieceOf(c)}));
    QCOMPARE(p1.at(3)->connections, QList<fx::NodePtr>{c});
    QCOMPARE(p2.at(3)->connections, QList<fx::NodePtr>{c});
    QCOMPARE(c->connectedBodies.size(), 2);
}

void tst_SupportEdit::deleteAStrutAlone()
{
    fx::Bench t;
    const QList<fx::NodePtr> p1 = fx::post(0, 0), p2 = fx::post(3, 0);
    const fx::NodePtr c = fx::strut(p1.at(3), p2.at(3));
    const fx::Supports s = t.give(t.a.data(), p1 + p2 + QList<fx::NodePtr>{c});
    // A click on a strut selects the strut alone.
    t.manager.onSelectedSupport(fx::pieceOf(c).data());
    QCOMPARE(editSelectedOf(t, t.a.data()), TrelSupportList{fx::pieceOf(c)});
    t.manager.onDeletedSelectedSupportInstance();
    QVERIFY(editNoneOf(s, {fx::pieceOf(c)}));
    QVERIFY(p1.at(3)->connections.isEmpty());
    QVERIFY(p2.at(3)->connections.isEmpty());
    QCOMPARE(s.pieces->size(), 10);

    t.stack.undo();
    QVERIFY(editEachOnce(s, {fx::pieceOf(c)}));
    QCOMPARE(p1.at(3)->connections, QList<fx::NodePtr>{c});
    QCOMPARE(p2.at(3)->connections, QList<fx::NodePtr>{c});
    QCOMPARE(c->connectedBodies.size(), 2);
}

void tst_SupportEdit::deleteTwiceThenUndo()
{
    fx::Bench t;
    const QList<fx::NodePtr> tree = fx::tree(0, 0);
    // Joins the two branches of one tree, so deleting branch A breaks the merge link and a strut
    // whose other end stays.
    const fx::NodePtr c = fx::strut(tree.at(3), tree.at(7));
    const fx::Supports s = t.give(t.a.data(), tree + QList<fx::NodePtr>{c});
    const TrelSupportList all = *s.pieces;
    t.manager.onSelectedSupport(fx::pieceOf(tree.at(1)).data());
    t.manager.onDeletedSelectedSupportInstance();
    // The selection names pieces already gone: nothing to delete, no step.
    t.manager.onDeletedSelectedSupportInstance();
    // The click and the first delete. A step from the second delete would lie on top, and the
    // single undo below would restore nothing.
    QCOMPARE(t.stack.count(), 2);
    t.stack.undo();
    QVERIFY(editEachOnce(s, all));
    QCOMPARE(s.pieces->size(), all.size());
    QCOMPARE(tree.at(8)->preNodes.size(), 2);
    QCOMPARE(tree.at(3)->connections, QList<fx::NodePtr>{c});
    QCOMPARE(tree.at(7)->connections, QList<fx::NodePtr>{c});
    QCOMPARE(c->connectedBodies.size(), 2);
}

void tst_SupportEdit::deleteADetachedSupport()
{
    fx::Bench t;
    const QList<fx::NodePtr> p1 = fx::post(0, 0);
    // These supports belong to no model: their pieces sit in the manager's detached list and in
    // the bench's container instead of a model's group.
    const fx::Supports s = t.giveDetached(p1);
    const TrelSupportList pieces = *s.pieces;
    t.manager.onSelectedSupport(fx::pieceOf(p1.at(0)).data());
    // Null is a regular key of the selection and stands for the detached supports, so it must not
    // be dropped as an invalid model.
    QCOMPARE(t.manager.selectedSupports().keys(), QList<TrelModelInstance *>{nullptr});
    t.manager.onDeletedSelectedSupportInstance();
    QVERIFY(t.manager.detachedSupports()->isEmpty());
    QCOMPARE(t.container->getNumChildren(), 0u);

    t.stack.undo();
    QCOMPARE(t.manager.detachedSupports()->size(), 5);
    QCOMPARE(t.container->getNumChildren(), 5u);
    for (const fx::Piece &p : pieces) {
        QCOMPARE(fx::countIn(*t.manager.detachedSupports(), p), 1);
        QCOMPARE(fx::childCount(*t.container, p), 1);
    }
    // A second round through redo and undo shows that pieces are not added on top of those already
    // there, which would give 10.
    t.stack.redo();
    t.stack.undo();
    QCOMPARE(t.manager.detachedSupports()->size(), 5);
    QCOMPARE(t.container->getNumChildren(), 5u);
}

// The class has Q_OBJECT and is declared in a .cpp, so the moc file has to be included below,
// after the class.
TREL_TEST_GUILESS_MAIN(tst_SupportEdit)
#include "tst_supportedit.moc"
