/*
 * Drags the ends of supports through the manager without a window and checks what moves, what is
 * recorded and what undo and redo bring back. A drag is a fixed sequence:
 * onBeginSelectedSupportInEditMode grabs a piece, the two modify calls move it over a model or the
 * tray, and endEditSupport or its advanced counterpart releases it. A drag that changed something
 * leaves one command on the bench's undo stack. The checks compare node geometry taken at
 * different moments, and count how often a piece occurs in the manager's list and in the scene
 * group, which have to agree.
 */
#include "SupportEditFixture.h"
#include "TrelTestMain.h"

#include "scene/TrelSupportCommands.h"

#include <cmath>
#include <limits>

namespace fx = SupportEditFixture;

namespace {

using DragRows = QList<QList<float>>;

// Every node's ends, axis and length, to compare a chain with itself at another time.
DragRows dragShapeOf(const QList<fx::NodePtr> &nodes)
{
    // One row of ten numbers per node. The values are copied, so a snapshot stays as it was while
    // the nodes go on moving.
    DragRows rows;
    for (const fx::NodePtr &n : nodes)
        rows.append({n->startPoint.x(), n->startPoint.y(), n->startPoint.z(), n->endPoint.x(),
                     n->endPoint.y(), n->endPoint.z(), n->direction.x(), n->direction.y(),
                     n->direction.z(), n->length});
    return rows;
}

// Compares number by number with a tolerance of 1e-4, because undo and redo may recompute
// positions in float. Chains of different length are unequal; the rows themselves have ten numbers
// each, so the inner index fits both sides.
bool dragSameShape(const DragRows &a, const DragRows &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        for (qsizetype k = 0; k < a[i].size(); ++k)
            if (std::abs(a[i][k] - b[i][k]) > 1e-4f)
                return false;
    return true;
}

// For points that come out of a calculation; where a position is expected to be taken over
// unchanged, the tests use QCOMPARE.
bool dragNear(const QVector3D &a, const QVector3D &b)
{
    return (a - b).length() <= 1e-4f;
}

// Gives the command that an undo would take back next, which after a push is the newest one. The
// result is null if that command is of another kind or if nothing is left to undo, so callers
// verify it before use where the kind is in question.
template<typename Command>
const Command *dragTop(const QUndoStack &stack)
{
    return dynamic_cast<const Command *>(stack.command(stack.index() - 1));
}

// Picks pieces by node index in the order asked for. The order matters, because callers compare
// the result with the manager's lists element by element.
TrelSupportList dragPieces(const QList<fx::NodePtr> &nodes, const QList<int> &order)
{
    TrelSupportList out;
    for (int k : order)
        out.append(fx::pieceOf(nodes.at(k)));
    return out;
}

// Each piece once in the list and the group (0: in neither).
bool dragEach(const fx::Supports &s, const TrelSupportList &pieces, int times)
{
    // List and group are counted separately, so a piece removed from one but left in the other is
    // caught, as is one added twice.
    for (const fx::Piece &p : pieces)
        if (fx::countIn(*s.pieces, p) != times || fx::childCount(*s.group, p) != times)
            return false;
    return true;
}

// A support without touch, head or joint: a body from z 8 to 1 on a foot from 1 to 0. Nothing ties
// its top to a model.
QList<fx::NodePtr> dragStanding(float x, float y)
{
    QList<fx::NodePtr> nodes{fx::node(fx::Node::SUPPORT_BODY, {x, y, 8}, {x, y, 1}, 0.5f, 0.5f),
                             fx::node(fx::Node::SUPPORT_FOOT, {x, y, 1}, {x, y, 0}, 0.5f, 0.5f)};
    fx::chain(nodes);
    return nodes;
}

// A little support from (0, 0, 5) down to (0, 0, 2), and its nodes once built: touch,
// little support, internal touch.
fx::NodePtr dragLittle()
{
    return fx::node(fx::Node::SUPPORT_LITTLE, {0, 0, 5}, {0, 0, 2}, 0.3f, 0.3f);
}

// Call this once the little support has been handed to a bench. Before that the node stands alone,
// and first() would be called on an empty list.
QList<fx::NodePtr> dragLittleNodes(const fx::NodePtr &little)
{
    return {little->preNodes.first(), little, little->nextNode.toStrongRef()};
}

// Passed through an int column of the test table; DragNone makes dragALittle do nothing.
enum DragMove { DragNone, DragUpper, DragOnTray, DragLower };

// Moves the grabbed end a little the way its kind moves and releases it there.
void dragALittle(fx::Bench &t, TrelModelInstance *model, const fx::NodePtr &end, int move)
{
    // Copied before the first move, because the drag changes the node's start point.
    const QVector3D at = end->startPoint;
    if (move == DragUpper || move == DragLower) {
        // An upper end touches a face that looks down, a lower end one that looks up.
        QVector3D n(0, 0, move == DragUpper ? -1.0f : 1.0f);
        const QVector3D p = at + QVector3D(1, 0, 0);
        t.manager.modifySelectedSupports_DraggingOnModel(model, p, n);
        // Called between the move and the release. The struts still stay in place until the drag
        // is released.
        t.manager.removeConnection();
        t.manager.endEditSupport(p, n, true, {});
    } else if (move == DragOnTray) {
        // A tray position has z 0. The release gets false for being over a model, and the tray
        // point as its last argument.
        const QVector3D p(at.x() + 1, at.y(), 0);
        t.manager.modifySelectedFootSupports_DraggingOnTray(p, true);
        t.manager.removeConnection();
        t.manager.endEditSupport(p, {0, 0, 1}, false, p);
    }
}

} // namespace

class tst_SupportDrag : public QObject
{
    Q_OBJECT

private slots:
    void grabTable_data();
    void grabTable();
    void pressWithoutMove();
    void advancedRelease();
    void footBeyondTheTray();
    void lowerEndBeyondTheTrayAndBack();
    void releasedBeyondTheTray_data();
    void releasedBeyondTheTray();
    void upperEndReleasedBeyond();
    void standingFootStays();
    void undoRedoKeptKind();
    void undoFootOntoTheModel();
    void undoInternalTouchOntoTheTray();
    void strutsOutAndBack();
    void shiftIsRecorded();
    void littleSupportEndUndone_data();
    void littleSupportEndUndone();
    void detachedSupportStrut();
    void twoDragsOwnStruts();
    void badInput();
};

void tst_SupportDrag::grabTable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("grabbed");
    // Indices of the pieces that move along, in the order in which the manager lists them. An
    // empty list means the grab is refused or starts nothing.
    QTest::addColumn<QList<int>>("moving");
    // The type that the command must carry, with 0 for no command at all.
    QTest::addColumn<int>("recorded");
    QTest::addColumn<int>("move");
    // post: touch, head, joint, body, foot; onModel: touch, head, joint, body, lower joint,
    // lower head, internal touch; little: touch, little support, internal touch.
    QTest::newRow("touch") << "post" << 0 << QList<int>{0, 1, 2} << 2 << int(DragUpper);
    // Touch, head and joint form one upper end, so grabbing one of them moves the same three
    // pieces and records the same type 2.
    QTest::newRow("head") << "post" << 1 << QList<int>{0, 1, 2} << 2 << int(DragUpper);
    QTest::newRow("joint") << "post" << 2 << QList<int>{0, 1, 2} << 2 << int(DragUpper);
    // A body has no end of its own to move, so grabbing it starts no drag.
    QTest::newRow("body") << "post" << 3 << QList<int>{} << 0 << int(DragNone);
    QTest::newRow("foot") << "post" << 4 << QList<int>{4} << 5 << int(DragOnTray);
    // The three lower pieces record the same type 7 but are listed in different orders. The first
    // index in the list also picks the piece whose position the drag starts from.
    QTest::newRow("lower joint") << "onModel" << 4 << QList<int>{5, 4, 6} << 7 << int(DragLower);
    QTest::newRow("lower head") << "onModel" << 5 << QList<int>{4, 5, 6} << 7 << int(DragLower);
    QTest::newRow("internal touch") << "onModel" << 6 << QList<int>{6, 5, 4} << 7 << int(DragLower);
    QTest::newRow("little touch") << "little" << 0 << QList<int>{0, 1} << 10 << int(DragUpper);
    QTest::newRow("little end") << "little" << 2 << QList<int>{2, 1, 0} << 10 << int(DragLower);
    QTest::newRow("little body") << "little" << 1 << QList<int>{} << 0 << int(DragNone);
    // Without a model the upper end has no surface to slide on, so it cannot be grabbed; the foot
    // in the next row still can, since it moves on the tray.
    QTest::newRow("model-less touch") << "detached" << 0 << QList<int>{} << 0 << int(DragUpper);
    QTest::newRow("model-less foot") << "detached" << 4 << QList<int>{4} << 5 << int(DragOnTray);
    QTest::newRow("connection") << "strut" << 5 << QList<int>{} << 0 << int(DragNone);
    QTest::newRow("base") << "base" << 5 << QList<int>{} << 0 << int(DragNone);
}

// Builds the kind of support named by the row, grabs one piece, and checks the temporary selection
// and then the command. The drag is carried out for refused grabs as well, to show that it then
// changes nothing.
void tst_SupportDrag::grabTable()
{
    QFETCH(QString, kind);
    QFETCH(int, grabbed);
    QFETCH(QList<int>, moving);
    QFETCH(int, recorded);
    QFETCH(int, move);
    fx::Bench t;
    fx::Supports s;
    QList<fx::NodePtr> nodes;
    TrelModelInstance *model = t.a.data();
    if (kind == "post" || kind == "strut" || kind == "base") {
        nodes = fx::post(0, 0);
        // The strut goes in right behind the five nodes of the post, which makes it index 5, as
        // the table expects. The second post follows it.
        if (kind == "strut") {
            const QList<fx::NodePtr> other = fx::post(10, 0);
            nodes.append(fx::strut(nodes[3], other[3]));
            nodes += other;
        }
        s = t.give(model, nodes);
        // The base is built from the finished chain and added as the last piece, so its node also
        // gets index 5.
        if (kind == "base") {
            TrelGeneralSupportFactory1 factory;
            TrelSupportPieceBuilder builder(factory, model, s.group, s.pieces);
            builder.buildBase(nodes, {});
            nodes.append(s.pieces->last()->treeRelation());
        }
    } else if (kind == "onModel") {
        nodes = fx::onModel(0, 0);
        s = t.give(model, nodes);
    } else if (kind == "little") {
        // The little support must be given to the bench first; its two end nodes are read
        // afterwards.
        const fx::NodePtr little = dragLittle();
        s = t.give(model, {little});
        nodes = dragLittleNodes(little);
    } else {
        nodes = fx::post(0, 0);
        s = t.giveDetached(nodes);
        // A null model marks a support on no model, and null is then also the key expected in the
        // temporary selection.
        model = nullptr;
    }
    QCOMPARE(fx::pieceOf(nodes[grabbed])->getSupportDataType() != 0, true);
    t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(nodes[grabbed]).data());
    const TrelSupportListMap temp = t.manager.tempSelection();
    if (moving.isEmpty()) {
        QVERIFY(temp.isEmpty());
    } else {
        QCOMPARE(temp.keys(), QList<TrelModelInstance *>{model});
        // Compares order as well as content, so the order of the indices in the table is part of
        // the check.
        QCOMPARE(*temp.value(model), dragPieces(nodes, moving));
    }
    const int before = t.stack.count();
    const DragRows shape = dragShapeOf(nodes);
    // A support on no model is dragged over model a, as there has to be some surface for the
    // cursor to be on.
    dragALittle(t, model ? model : t.a.data(), nodes[moving.isEmpty() ? grabbed : moving[0]], move);
    if (!recorded) {
        QCOMPARE(t.stack.count(), before);
        QVERIFY(dragSameShape(dragShapeOf(nodes), shape));
        return;
    }
    QCOMPARE(t.stack.count(), before + 1);
    const auto *command = dragTop<EditDragSupportCommand>(t.stack);
    QVERIFY(command);
    QCOMPARE(command->info().type(), recorded);
    // The release empties the temporary selection, so nothing of this drag is left for the next
    // one.
    QVERIFY(t.manager.tempSelection().isEmpty());
}

// A press and release without a move in between must leave no command and keep the strut, for both
// ways of releasing.
void tst_SupportDrag::pressWithoutMove()
{
    fx::Bench t;
    QList<fx::NodePtr> a = fx::post(0, 0);
    const QList<fx::NodePtr> b = fx::post(10, 0);
    const fx::NodePtr strut = fx::strut(a[3], b[3]);
    const fx::Supports s = t.give(t.a.data(), a + b + QList<fx::NodePtr>{strut});
    for (const bool advanced : {true, false}) {
        t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(a[0]).data());
        // Both releases name a place 1 mm aside. Without an earlier move that place counts for
        // nothing.
        if (advanced)
            t.manager.onEndSelectedSupportCustormerMode({1, 0, 10}, {0, 0, -1}, true, {});
        else
            t.manager.endEditSupport({1, 0, 10}, {0, 0, -1}, true, {});
        QCOMPARE(t.stack.count(), 0);
        QVERIFY(dragEach(s, {fx::pieceOf(strut)}, 1));
        QCOMPARE(a[3]->connections, QList<fx::NodePtr>{strut});
        QCOMPARE(b[3]->connections, QList<fx::NodePtr>{strut});
    }
    // A drag that is refused all along records nothing either.
    t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(a[0]).data());
    // An upper end is offered a face that looks up. The move returns false, and the release at the
    // same place then has nothing to record.
    QVector3D up(0, 0, 1);
    QVERIFY(!t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), {3, 0, 5}, up));
    t.manager.endEditSupport({3, 0, 5}, up, true, {});
    QCOMPARE(t.stack.count(), 0);
}

void tst_SupportDrag::advancedRelease()
{
    fx::Bench t;
    const QList<fx::NodePtr> post = fx::post(0, 0);
    t.give(t.a.data(), post);
    t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(post[4]).data());
    // While dragged, a piece wears the state set for edited pieces; the release has to take it off
    // again.
    QCOMPARE(fx::pieceOf(post[4])->getStateSet(), t.manager.editSelectedStateSet());
    t.manager.modifySelectedFootSupports_DraggingOnTray({4, 0, 0}, true);
    t.manager.onEndSelectedSupportCustormerMode({4, 0, 0}, {0, 0, 1}, false, {4, 0, 0});
    QCOMPARE(t.stack.count(), 1);
    QCOMPARE(dragTop<EditDragSupportCommand>(t.stack)->info().lastPosition(), QVector3D(4, 0, 0));
    QVERIFY(fx::pieceOf(post[4])->getStateSet() != t.manager.editSelectedStateSet());
    // The drag is over: a second release records nothing.
    t.manager.onEndSelectedSupportCustormerMode({4, 0, 0}, {0, 0, 1}, false, {4, 0, 0});
    t.manager.endEditSupport({4, 0, 0}, {0, 0, 1}, false, {4, 0, 0});
    QCOMPARE(t.stack.count(), 1);
    t.stack.undo();
    // The foot is back at its start, with its top 1 mm above the tray.
    QCOMPARE(post[4]->startPoint, QVector3D(0, 0, 1));
}

// Off the tray the foot is hidden, not deleted: it leaves the list and the group and waits in
// hiddenEndPieces while the body stretches to the cursor.
void tst_SupportDrag::footBeyondTheTray()
{
    fx::Bench t;
    const QList<fx::NodePtr> post = fx::post(0, 0);
    const fx::Supports s = t.give(t.a.data(), post);
    const fx::Piece foot = fx::pieceOf(post[4]);
    t.manager.onBeginSelectedSupportInEditMode(foot.data());
    t.manager.modifySelectedFootSupports_DraggingOnTray({30, 0, -5}, false);
    QVERIFY(dragEach(s, {foot}, 0));
    QCOMPARE(*t.manager.hiddenEndPieces(), TrelSupportList{foot});
    // The lower end of the body follows the cursor even below the tray, and its upper end stays at
    // the joint.
    QCOMPARE(post[3]->endPoint, QVector3D(30, 0, -5));
    QCOMPARE(post[3]->startPoint, QVector3D(0, 0, 9));
    // A second move outside must not hide the foot again, or it would come back twice.
    t.manager.modifySelectedFootSupports_DraggingOnTray({31, 0, -5}, false);
    QCOMPARE(t.manager.hiddenEndPieces()->size(), 1);
    QCOMPARE(post[3]->endPoint, QVector3D(31, 0, -5));
    // Back over the tray it comes back once, under the cursor.
    t.manager.modifySelectedFootSupports_DraggingOnTray({2, 0, 0}, true);
    QVERIFY(dragEach(s, {foot}, 1));
    QCOMPARE(post[4]->startPoint, QVector3D(2, 0, 1));
    // The body reaches 0.001 mm into the foot, whose top is at z 1, so it ends at 0.999. Undo and
    // redo have to keep this overlap.
    QCOMPARE(post[3]->endPoint, QVector3D(2, 0, 0.999f));
    t.manager.modifySelectedFootSupports_DraggingOnTray({3, 0, 0}, true);
    QVERIFY(dragEach(s, {foot}, 1));
}

void tst_SupportDrag::lowerEndBeyondTheTrayAndBack()
{
    fx::Bench t;
    const QList<fx::NodePtr> nodes = fx::onModel(0, 0);
    const fx::Supports s = t.give(t.a.data(), nodes);
    // Internal touch, lower head, lower joint: the hidden pieces are listed in this order although
    // the lower joint was grabbed.
    const TrelSupportList lower = dragPieces(nodes, {6, 5, 4});
    t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(nodes[4]).data());
    // Two moves outside, so that a second hiding of the same pieces would show up in the list
    // below.
    for (const float x : {30.0f, 31.0f})
        t.manager.modifySelectedFootSupports_DraggingOnTray({x, 0, -5}, false);
    QVERIFY(dragEach(s, lower, 0));
    QCOMPARE(*t.manager.hiddenEndPieces(), lower);
    QCOMPARE(nodes[3]->endPoint, QVector3D(31, 0, -5));
    QCOMPARE(nodes[3]->startPoint, QVector3D(0, 0, 9));
    // Back over the model: the same three pieces, once each, under the cursor.
    QVector3D n(0, 0, 1);
    QVERIFY(t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), {2, 0, 3}, n));
    QVERIFY(dragEach(s, lower, 1));
    QCOMPARE(nodes[6]->startPoint, QVector3D(2, 0, 3));
    // The lower head is 1 mm long and stands on the touch point at z 3, so the body ends at z 4.
    QVERIFY(dragNear(nodes[3]->endPoint, QVector3D(2, 0, 4)));
    QCOMPARE(int(t.manager.tempSelection().value(t.a.data())->size()), 3);
}

void tst_SupportDrag::releasedBeyondTheTray_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("grabbed");
    // True asks for a valid move first. Whether it goes over the tray or onto the model is told by
    // the row's tag, since the two foot rows carry the same values.
    QTest::addColumn<bool>("overModelFirst");
    QTest::newRow("foot") << "post" << 4 << false;
    QTest::newRow("foot moved over the tray first") << "post" << 4 << true;
    QTest::newRow("foot onto the model first") << "post" << 4 << true;
    QTest::newRow("lower end") << "onModel" << 5 << false;
    QTest::newRow("lower end moved on the model first") << "onModel" << 6 << true;
}

// Letting go beyond the tray deletes the whole support with its strut in one command. Undo has to
// bring back the state from before the grab, not the stretched shape shown last.
void tst_SupportDrag::releasedBeyondTheTray()
{
    QFETCH(QString, kind);
    QFETCH(int, grabbed);
    QFETCH(bool, overModelFirst);
    fx::Bench t;
    QList<fx::NodePtr> nodes = kind == "post" ? fx::post(0, 0) : fx::onModel(0, 0);
    const QList<fx::NodePtr> other = fx::post(10, 0);
    const fx::NodePtr strut = fx::strut(nodes[3], other[3]);
    const fx::Supports s = t.give(t.a.data(), nodes + other + QList<fx::NodePtr>{strut});
    // The pieces as they are before the drag. Moving onto the model or the tray may swap the lower
    // end for other pieces, but these are the ones undo must bring back.
    TrelSupportList whole;
    for (const fx::NodePtr &n : nodes)
        whole.append(fx::pieceOf(n));
    const DragRows shape = dragShapeOf(nodes);
    const int pieceCount = int(s.pieces->size());

    t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(nodes[grabbed]).data());
    if (overModelFirst) {
        QVector3D n(0, 0, 1);
        // The tag picks the kind of first move. Over the tray a foot remains a foot; on the model
        // its place is taken by a lower end.
        if (QTest::currentDataTag() == QByteArray("foot moved over the tray first"))
            t.manager.modifySelectedFootSupports_DraggingOnTray({3, 3, 0}, true);
        else
            t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), {2, 0, 3}, n);
    }
    t.manager.modifySelectedFootSupports_DraggingOnTray({40, 0, -6}, false);
    t.manager.modifySelectedFootSupports_DraggingOnTray({41, 0, -6}, false);
    const int before = t.stack.count();
    t.manager.endEditSupport({41, 0, -6}, {0, 0, 1}, false, {3, 3, 0});
    // A deletion and no separate drag command, so a single undo is enough.
    QCOMPARE(t.stack.count(), before + 1);
    QVERIFY(dragTop<DeleteSupportInstanceCommand>(t.stack));
    QVERIFY(dragEach(s, whole, 0));
    QVERIFY(dragEach(s, {fx::pieceOf(strut)}, 0));
    // The neighbour stays, but its body must no longer refer to the strut that was removed.
    QVERIFY(other[3]->connections.isEmpty());
    // The post row starts with 5 + 5 + 1 = 11 pieces and keeps 11 - 5 - 1 = 5, those of the
    // neighbour. A lower end made during the drag and left behind would raise this number.
    QCOMPARE(int(s.pieces->size()), pieceCount - int(whole.size()) - 1);

    // Undo: the whole support as it stood before the drag, with its strut.
    t.stack.undo();
    QVERIFY(dragEach(s, whole, 1));
    QVERIFY(dragEach(s, {fx::pieceOf(strut)}, 1));
    QCOMPARE(int(s.pieces->size()), pieceCount);
    QVERIFY(dragSameShape(dragShapeOf(nodes), shape));
    // The links are checked in both directions, since a chain is walked down by nextNode and up by
    // preNodes.
    QCOMPARE(nodes[3]->nextNode.toStrongRef(), nodes[4]);
    QCOMPARE(nodes[4]->preNodes, QList<fx::NodePtr>{nodes[3]});
    QCOMPARE(other[3]->connections, QList<fx::NodePtr>{strut});
    t.stack.redo();
    QVERIFY(dragEach(s, whole, 0));
}

// An upper end cannot leave the model. It stays at the last place it was given there, and the
// release beyond the tray records that place instead of deleting the support.
void tst_SupportDrag::upperEndReleasedBeyond()
{
    fx::Bench t;
    const QList<fx::NodePtr> post = fx::post(0, 0);
    t.give(t.a.data(), post);
    t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(post[1]).data());
    QVector3D n(0, 0, -1);
    QVERIFY(t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), {2, 0, 11}, n));
    // A move over the tray plane does not touch an upper end, so the end remains at (2, 0, 11).
    t.manager.modifySelectedFootSupports_DraggingOnTray({50, 0, -3}, false);
    t.manager.endEditSupport({50, 0, -3}, n, false, {});
    const auto *command = dragTop<EditDragSupportCommand>(t.stack);
    QVERIFY(command);
    QCOMPARE(command->info().lastPosition(), QVector3D(2, 0, 11));
    QCOMPARE(post[0]->startPoint, QVector3D(2, 0, 11));
}

// With no head above it the body stands upright on its foot, and dragging the foot moves both.
// Beyond the tray such a support stays where it last stood, where the foot of a full post would be
// hidden.
void tst_SupportDrag::standingFootStays()
{
    fx::Bench t;
    const QList<fx::NodePtr> nodes = dragStanding(0, 0);
    const fx::Supports s = t.give(t.a.data(), nodes);
    t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(nodes[1]).data());
    t.manager.modifySelectedFootSupports_DraggingOnTray({3, 0, 0}, true);
    const DragRows shape = dragShapeOf(nodes);
    t.manager.modifySelectedFootSupports_DraggingOnTray({60, 0, -2}, false);
    QVERIFY(dragSameShape(dragShapeOf(nodes), shape));
    QVERIFY(dragEach(s, {fx::pieceOf(nodes[1])}, 1));
    // The release is still outside, yet it is recorded as a drag to the last place on the tray and
    // not as a deletion.
    t.manager.endEditSupport({60, 0, -2}, {0, 0, 1}, false, {3, 0, 0});
    const auto *command = dragTop<EditDragSupportCommand>(t.stack);
    QVERIFY(command);
    QCOMPARE(command->info().lastPosition(), QVector3D(3, 0, 0));
    t.stack.undo();
    QCOMPARE(nodes[1]->startPoint, QVector3D(0, 0, 1));
    // The top of the body went along with the foot, so undo has to move it back too.
    QCOMPARE(nodes[0]->startPoint, QVector3D(0, 0, 8));
}

// A drag in which the end keeps its kind, from touch on the model to touch on the model, so the
// same pieces take part before and after.
void tst_SupportDrag::undoRedoKeptKind()
{
    fx::Bench t;
    const QList<fx::NodePtr> post = fx::post(0, 0);
    t.give(t.a.data(), post);
    const DragRows grabbed = dragShapeOf(post);
    t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(post[0]).data());
    QVector3D n(0, 0, -1);
    QVERIFY(t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), {2, 0, 11}, n));
    // The shape as the drag left it; the push at release and later the redo must arrive at exactly
    // this.
    const DragRows released = dragShapeOf(post);
    // Over another model the end stays; the release there records where it stayed.
    QVector3D other(0, 0, -1);
    // The move over another model is accepted but shifts nothing. The place (7, 7, 7) must
    // therefore not turn up in the command either.
    QVERIFY(t.manager.modifySelectedSupports_DraggingOnModel(t.b.data(), {7, 7, 7}, other));
    QVERIFY(dragSameShape(dragShapeOf(post), released));
    t.manager.endEditSupport({7, 7, 7}, other, true, {});
    QCOMPARE(t.stack.count(), 1);
    QCOMPARE(dragTop<EditDragSupportCommand>(t.stack)->info().lastPosition(), QVector3D(2, 0, 11));
    const auto *command = dragTop<EditDragSupportCommand>(t.stack);
    // No piece was exchanged, so the map of pieces at the grab and the one at the release are
    // equal.
    QCOMPARE(command->info().instanceSupportMap(), command->info().instanceFirstSelectSupportMap());
    QCOMPARE(command->info().startPoint(), QVector3D(0, 0, 10));
    // The redo run by the push changed nothing.
    QVERIFY(dragSameShape(dragShapeOf(post), released));
    t.stack.undo();
    QVERIFY(dragSameShape(dragShapeOf(post), grabbed));
    // The drawn piece has a position of its own, which has to follow the node on undo.
    QCOMPARE(fx::pieceOf(post[0])->getPosition(), QVector3D(0, 0, 10));
    t.stack.redo();
    QVERIFY(dragSameShape(dragShapeOf(post), released));
}

// A foot dragged from the tray onto the model is replaced by a lower joint, a lower head and an
// internal touch. Undo must bring back the very same foot piece, and redo the same lower pieces.
void tst_SupportDrag::undoFootOntoTheModel()
{
    fx::Bench t;
    const QList<fx::NodePtr> post = fx::post(0, 0);
    const fx::Supports s = t.give(t.a.data(), post);
    const fx::Piece foot = fx::pieceOf(post[4]);
    // The foot is selected before the drag, so the test can follow how the selection passes to the
    // new end and returns.
    t.manager.onSelectedSupport(foot.data());
    t.manager.onBeginSelectedSupportInEditMode(foot.data());
    t.manager.modifySelectedFootSupports_DraggingOnTray({1, 1, 0}, true);
    QVector3D n(0, 0, 1);
    QVERIFY(t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), {4, 0, 3}, n));
    // Copied before the release, which empties the temporary selection.
    const TrelSupportList lower = *t.manager.tempSelection().value(t.a.data());
    t.manager.endEditSupport({4, 0, 3}, n, true, {});
    const auto *command = dragTop<EditDragSupportCommand>(t.stack);
    QVERIFY(command);
    // The command keeps the piece that was grabbed, which is no longer the one in place when the
    // drag ends.
    QCOMPARE(*command->info().instanceFirstSelectSupportMap().value(t.a.data()),
             TrelSupportList{foot});
    // The selection follows the end.
    QVERIFY(dragEach(s, lower, 1));
    QCOMPARE(t.manager.selectedSupports().value(t.a.data())->count(foot), 0);

    t.stack.undo();
    QVERIFY(dragEach(s, {foot}, 1));
    QVERIFY(dragEach(s, lower, 0));
    QCOMPARE(post[3]->nextNode.toStrongRef(), post[4]);
    QCOMPARE(post[4]->startPoint, QVector3D(0, 0, 1));
    QCOMPARE(post[4]->endPoint, QVector3D(0, 0, 0));
    // The exact value of 1 - 0.001, calculated in double and then narrowed. QCOMPARE passes if the
    // undo arrives at the same float.
    QCOMPARE(post[3]->endPoint, QVector3D(0, 0, float(1.0 - 0.001)));
    QCOMPARE(t.manager.selectedSupports().value(t.a.data())->count(foot), 1);

    t.stack.redo();
    QVERIFY(dragEach(s, {foot}, 0));
    QVERIFY(dragEach(s, lower, 1));
    // Walks the chain again from the body after the redo, which shows that the links were restored
    // and not just the pieces listed.
    const fx::NodePtr joint = post[3]->nextNode.toStrongRef();
    QCOMPARE(joint->type, fx::Node::SUPPORT_LOWER_JOINT);
    const fx::NodePtr head = joint->nextNode.toStrongRef();
    QCOMPARE(head->nextNode.toStrongRef()->startPoint, QVector3D(4, 0, 3));
    // The head's far end lies one head length above the touch point along the upward normal, and
    // the body has to meet it there.
    QVERIFY(dragNear(head->endPoint, QVector3D(4, 0, 3) + head->length * QVector3D(0, 0, 1)));
    QVERIFY(dragNear(post[3]->endPoint, head->endPoint));
}

// The opposite exchange: a lower end on the model dragged to the tray becomes a foot.
void tst_SupportDrag::undoInternalTouchOntoTheTray()
{
    fx::Bench t;
    const QList<fx::NodePtr> nodes = fx::onModel(0, 0);
    const fx::Supports s = t.give(t.a.data(), nodes);
    const TrelSupportList lower = dragPieces(nodes, {6, 5, 4});
    t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(nodes[6]).data());
    QVector3D n(0, 0, 1);
    // Moves on the model before going to the tray, so undo must go back past this place to the one
    // at the grab, z 3 and not z 2.
    QVERIFY(t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), {1, 0, 2}, n));
    t.manager.modifySelectedFootSupports_DraggingOnTray({3, 0, 0}, true);
    // The foot is made during the drag. Holding a strong reference keeps the node at hand after
    // the undo has taken it out of the chain.
    const fx::NodePtr foot = nodes[3]->nextNode.toStrongRef();
    QCOMPARE(foot->type, fx::Node::SUPPORT_FOOT);
    t.manager.endEditSupport({3, 0, 0}, {0, 0, 1}, false, {3, 0, 0});
    const auto *command = dragTop<EditDragSupportCommand>(t.stack);
    QVERIFY(command);
    // The command carries the type of the end that was grabbed, and for all three lower pieces
    // that is the lower head; the foot at the release does not change it.
    QCOMPARE(command->info().type(), int(fx::Node::SUPPORT_LOWER_HEAD));
    QCOMPARE(*command->info().instanceFirstSelectSupportMap().value(t.a.data()), lower);

    t.stack.undo();
    QVERIFY(dragEach(s, lower, 1));
    QVERIFY(dragEach(s, {fx::pieceOf(foot)}, 0));
    QCOMPARE(nodes[3]->nextNode.toStrongRef(), nodes[4]);
    QCOMPARE(nodes[6]->startPoint, QVector3D(0, 0, 3));
    QCOMPARE(nodes[5]->startPoint, QVector3D(0, 0, 3));
    QCOMPARE(nodes[5]->endPoint, QVector3D(0, 0, 4));
    QCOMPARE(nodes[5]->direction, QVector3D(0, 0, -1));
    QCOMPARE(nodes[4]->startPoint, QVector3D(0, 0, 4));
    // After undo the body ends exactly at the lower joint, z 4, without the 0.001 it reaches into
    // a foot.
    QCOMPARE(nodes[3]->endPoint, QVector3D(0, 0, 4));

    t.stack.redo();
    QVERIFY(dragEach(s, lower, 0));
    QVERIFY(dragEach(s, {fx::pieceOf(foot)}, 1));
    QCOMPARE(foot->startPoint.x(), 3.0f);
    // Calculated in double from the foot's own top, so the expectation holds whatever height the
    // foot was given.
    QCOMPARE(nodes[3]->endPoint.z(), float(double(foot->startPoint.z()) - 0.001));
}

// One post with two struts to different neighbours. The struts stay during the drag, go at the
// release, and come back and go again with undo and redo.
void tst_SupportDrag::strutsOutAndBack()
{
    fx::Bench t;
    const QList<fx::NodePtr> a = fx::post(0, 0, 20), b = fx::post(10, 0, 20),
                             c = fx::post(0, 10, 20);
    const fx::NodePtr ab = fx::strut(a[3], b[3]);
    const fx::NodePtr ac = fx::strut(a[3], c[3]);
    const fx::Supports s = t.give(t.a.data(), a + b + c + QList<fx::NodePtr>{ab, ac});
    const TrelSupportList struts{fx::pieceOf(ab), fx::pieceOf(ac)};
    t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(a[0]).data());
    QVector3D n(0, 0, -1);
    // Two moves, each followed by removeConnection, to show that repeating the pair takes no strut
    // away early.
    for (const float x : {1.0f, 2.0f}) {
        QVERIFY(t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), {x, 0, 20}, n));
        t.manager.removeConnection();
        // The struts stay while the drag runs.
        QVERIFY(dragEach(s, struts, 1));
    }
    t.manager.endEditSupport({2, 0, 20}, n, true, {});
    // Takes 1 for struts present and 0 for struts gone. A strut is known in several places: the
    // list, the group, the bodies at both ends and its own connectedBodies. The dragged body holds
    // both struts, hence 2 * times.
    const auto check = [&](int times) {
        QVERIFY(dragEach(s, struts, times));
        QCOMPARE(int(a[3]->connections.size()), 2 * times);
        QCOMPARE(int(b[3]->connections.count(ab)), times);
        QCOMPARE(int(c[3]->connections.count(ac)), times);
        QCOMPARE(int(ab->connectedBodies.size()), 2 * times);
    };
    check(0);
    t.stack.undo();
    check(1);
    // A second round of redo and undo shows that the command can be replayed without adding a
    // strut twice.
    t.stack.redo();
    check(0);
    t.stack.undo();
    check(1);
}

void tst_SupportDrag::shiftIsRecorded()
{
    // A drag with Shift: its undo brings the foot back whatever the key, its redo stands the
    // body on the moved foot whatever the key.
    {
        fx::Bench t;
        const QList<fx::NodePtr> post = fx::post(0, 0);
        t.give(t.a.data(), post);
        const DragRows grabbed = dragShapeOf(post);
        // Set before the grab. With Shift held, the foot follows the upper end, so the body stays
        // upright.
        t.manager.onShiftKeyStatusChanged(true);
        t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(post[0]).data());
        QVector3D n(0, 0, -1);
        QVERIFY(t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), {3, -2, 12}, n));
        const DragRows released = dragShapeOf(post);
        t.manager.endEditSupport({3, -2, 12}, n, true, {});
        // The state of the key is stored in the command, and replaying must go by that instead of
        // the key at the time.
        QVERIFY(dragTop<EditDragSupportCommand>(t.stack)->info().shiftKeyPressed());
        t.stack.undo();
        QVERIFY(dragSameShape(dragShapeOf(post), grabbed));
        // The key is let go before the redo, which still has to move the foot.
        t.manager.onShiftKeyStatusChanged(false);
        t.stack.redo();
        QVERIFY(dragSameShape(dragShapeOf(post), released));
        t.stack.undo();
        QVERIFY(dragSameShape(dragShapeOf(post), grabbed));
    }
    // One without: Shift held at redo (Ctrl+Shift+Z) moves no foot.
    {
        fx::Bench t;
        const QList<fx::NodePtr> post = fx::post(0, 0);
        t.give(t.a.data(), post);
        t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(post[0]).data());
        QVector3D n(0, 0, -1);
        QVERIFY(t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), {3, -2, 12}, n));
        const DragRows released = dragShapeOf(post);
        t.manager.endEditSupport({3, -2, 12}, n, true, {});
        t.stack.undo();
        // Now the key is pressed although the drag was made without it; the foot must stay at the
        // origin.
        t.manager.onShiftKeyStatusChanged(true);
        t.stack.redo();
        QVERIFY(dragSameShape(dragShapeOf(post), released));
        QCOMPARE(post[4]->startPoint, QVector3D(0, 0, 1));
    }
}

// One row per end. Both targets differ from the start in more than one coordinate, so the little
// support has to turn and change its length as well as move.
void tst_SupportDrag::littleSupportEndUndone_data()
{
    QTest::addColumn<int>("grabbed");
    QTest::addColumn<QVector3D>("to");
    QTest::newRow("upper end") << 0 << QVector3D(-1, 0, 6);
    QTest::newRow("lower end") << 2 << QVector3D(1, 1, 1.5f);
}

void tst_SupportDrag::littleSupportEndUndone()
{
    QFETCH(int, grabbed);
    QFETCH(QVector3D, to);
    fx::Bench t;
    const fx::NodePtr little = dragLittle();
    t.give(t.a.data(), {little});
    const QList<fx::NodePtr> nodes = dragLittleNodes(little);
    const DragRows before = dragShapeOf(nodes);
    t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(nodes[grabbed]).data());
    // The index doubles as a switch: 0 is the touch above, whose face looks down, and 2 the
    // internal touch below, whose face looks up.
    QVector3D n(0, 0, grabbed ? 1.0f : -1.0f);
    QVERIFY(t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), to, n));
    const DragRows after = dragShapeOf(nodes);
    t.manager.endEditSupport(to, n, true, {});
    QCOMPARE(t.stack.count(), 1);
    // Pushing the command runs its redo at once, which must not shift the shape the drag has left.
    QVERIFY(dragSameShape(dragShapeOf(nodes), after));
    t.stack.undo();
    QVERIFY(dragSameShape(dragShapeOf(nodes), before));
    // Checks the piece against its node, as the two store the position separately.
    QCOMPARE(fx::pieceOf(nodes[grabbed])->getPosition(), nodes[grabbed]->startPoint);
    t.stack.redo();
    QVERIFY(dragSameShape(dragShapeOf(nodes), after));
    QCOMPARE(fx::pieceOf(nodes[grabbed])->getPosition(), to);
}

// A support on no model lives under the container and in the list of detached supports. Its strut
// must leave and return to those two places, not to the lists of some model.
void tst_SupportDrag::detachedSupportStrut()
{
    fx::Bench t;
    const QList<fx::NodePtr> a = fx::post(0, 0), b = fx::post(10, 0);
    const fx::NodePtr strut = fx::strut(a[3], b[3]);
    t.giveDetached(a + b + QList<fx::NodePtr>{strut});
    const fx::Piece strutPiece = fx::pieceOf(strut);
    // Both counters are functions, so they look again after the release, the undo and the redo.
    const auto underContainer = [&] { return fx::childCount(*t.container, strutPiece); };
    const auto detached = [&] { return fx::countIn(*t.manager.detachedSupports(), strutPiece); };
    t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(a[4]).data());
    t.manager.modifySelectedFootSupports_DraggingOnTray({2, 0, 0}, true);
    t.manager.removeConnection();
    t.manager.endEditSupport({2, 0, 0}, {0, 0, 1}, false, {2, 0, 0});
    QCOMPARE(t.stack.count(), 1);
    QCOMPARE(underContainer(), 0);
    QCOMPARE(detached(), 0);
    t.stack.undo();
    QCOMPARE(underContainer(), 1);
    QCOMPARE(detached(), 1);
    QCOMPARE(a[3]->connections, QList<fx::NodePtr>{strut});
    QCOMPARE(a[4]->startPoint, QVector3D(0, 0, 1));
    // The foot of a support on no model stayed among the detached supports all along.
    QCOMPARE(fx::countIn(*t.manager.detachedSupports(), fx::pieceOf(a[4])), 1);
    t.stack.redo();
    QCOMPARE(underContainer(), 0);
    QCOMPARE(detached(), 0);
    // A lookup with a null model must not leave an entry behind; a support on no model has no
    // place in these maps.
    QVERIFY(!t.manager.getAllSupportGroups().contains(nullptr));
    QVERIFY(!t.manager.getAllSupports().contains(nullptr));
    QVERIFY(!t.manager.selectedSupports().contains(nullptr));
}

// Two drags of unrelated posts, one after the other. Each command may name only the strut of its
// own post, so nothing collected for the first drag may carry over into the second.
void tst_SupportDrag::twoDragsOwnStruts()
{
    fx::Bench t;
    const QList<fx::NodePtr> a = fx::post(0, 0), b = fx::post(10, 0), c = fx::post(30, 0),
                             d = fx::post(40, 0);
    const fx::NodePtr ab = fx::strut(a[3], b[3]);
    const fx::NodePtr cd = fx::strut(c[3], d[3]);
    t.give(t.a.data(), a + b + c + d + QList<fx::NodePtr>{ab, cd});
    QList<TrelSupportConnectionMap> recorded;
    for (const QList<fx::NodePtr> &post : {a, c}) {
        t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(post[0]).data());
        dragALittle(t, t.a.data(), post[0], DragUpper);
        // The map is copied while this command is still the top one, before the next drag pushes
        // another.
        recorded.append(dragTop<EditDragSupportCommand>(t.stack)->info().oneSupportConnectionMap());
    }
    // The key is the dragged post's body, and its value the struts that left with it.
    QCOMPARE(recorded[0].keys(), TrelSupportList{fx::pieceOf(a[3])});
    QCOMPARE(*recorded[0].value(fx::pieceOf(a[3])), TrelSupportList{fx::pieceOf(ab)});
    QCOMPARE(recorded[1].keys(), TrelSupportList{fx::pieceOf(c[3])});
    QCOMPARE(*recorded[1].value(fx::pieceOf(c[3])), TrelSupportList{fx::pieceOf(cd)});
}

// Incomplete chains, a support on no model, a null model and values that are not finite. Such
// input has to leave the geometry and the undo stack untouched, except where the drag had already
// shown a valid place.
void tst_SupportDrag::badInput()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Runs a whole drag over the model, over the tray and beyond it, then releases. True means
    // that nothing was recorded and no node moved, so one call covers the kinds of move together.
    const auto unchanged
        = [](fx::Bench &t, const QList<fx::NodePtr> &nodes, int grabbed, TrelModelInstance *model) {
              const DragRows shape = dragShapeOf(nodes);
              t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(nodes[grabbed]).data());
              QVector3D n(0, 0, 1);
              t.manager.modifySelectedSupports_DraggingOnModel(model, {1, 0, 2}, n);
              t.manager.modifySelectedFootSupports_DraggingOnTray({2, 0, 0}, true);
              t.manager.modifySelectedFootSupports_DraggingOnTray({70, 0, -3}, false);
              t.manager.endEditSupport({70, 0, -3}, {0, 0, 1}, false, {2, 0, 0});
              return t.stack.count() == 0 && dragSameShape(dragShapeOf(nodes), shape);
          };
    {
        fx::Bench t;
        const QList<fx::NodePtr> lone{
            fx::node(fx::Node::SUPPORT_FOOT, {0, 0, 1}, {0, 0, 0}, 0.5f, 0.5f)};
        t.give(t.a.data(), lone);
        QVERIFY2(unchanged(t, lone, 0, t.a.data()), "a foot without a body");
    }
    {
        fx::Bench t;
        // Keeps the lower head and the internal touch. Clearing preNodes cuts the link up to the
        // lower joint, and index 1 then grabs the internal touch.
        QList<fx::NodePtr> end = fx::onModel(0, 0).mid(5);
        end[0]->preNodes.clear();
        t.give(t.a.data(), end);
        QVERIFY2(unchanged(t, end, 1, t.a.data()), "a lower end without a lower joint");
    }
    {
        fx::Bench t;
        // Keeps the lower joint, lower head and internal touch; the cut link is the one to the
        // body, without which the end has nothing to pull.
        QList<fx::NodePtr> end = fx::onModel(0, 0).mid(4);
        end[0]->preNodes.clear();
        t.give(t.a.data(), end);
        QVERIFY2(unchanged(t, end, 0, t.a.data()), "a lower end without a body");
    }
    {
        fx::Bench t;
        const QList<fx::NodePtr> nodes = fx::onModel(0, 0);
        // The chain is complete here, but it belongs to no model, so its lower end has no surface
        // of its own to be dragged on.
        t.giveDetached(nodes);
        QVERIFY2(unchanged(t, nodes, 6, t.a.data()), "the internal touch of no model");
    }
    {
        fx::Bench t;
        const fx::NodePtr little = dragLittle();
        const fx::Supports s = t.give(t.a.data(), {little});
        const QList<fx::NodePtr> nodes = dragLittleNodes(little);
        // The model is null as well, so the move over a model has to cope with that. Beyond the
        // tray the little support keeps its place.
        QVERIFY2(unchanged(t, nodes, 2, nullptr), "a little support's end beyond the tray");
        // None of its three pieces may have been hidden on the way, as would happen to a full
        // lower end.
        QVERIFY(dragEach(s, dragPieces(nodes, {0, 1, 2}), 1));
    }
    {
        // Not finite: refused moves, and a release that names no place takes the drag back.
        fx::Bench t;
        const QList<fx::NodePtr> post = fx::post(0, 0);
        t.give(t.a.data(), post);
        const DragRows shape = dragShapeOf(post);
        t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(post[0]).data());
        // Three refusals with one bad value each: a normal with a NaN, a normal of length zero,
        // and a point with a NaN.
        QVector3D bad(nan, 0, -1);
        QVERIFY(!t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), {1, 0, 10}, bad));
        QVector3D zero;
        QVERIFY(!t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), {1, 0, 10}, zero));
        QVector3D n(0, 0, -1);
        QVERIFY(!t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), {nan, 0, 10}, n));
        QVERIFY(dragSameShape(dragShapeOf(post), shape));
        // A release that names no place keeps the place the drag showed last.
        QVERIFY(t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), {1, 0, 10}, n));
        // Neither the point nor the normal is usable, but the move before it was valid, so the
        // release records (1, 0, 10).
        t.manager.endEditSupport({nan, 0, 10}, {nan, 0, 0}, true, {});
        QCOMPARE(t.stack.count(), 1);
        QCOMPARE(dragTop<EditDragSupportCommand>(t.stack)->info().lastPosition(),
                 QVector3D(1, 0, 10));
        QCOMPARE(post[0]->startPoint, QVector3D(1, 0, 10));
        t.stack.undo();
        QVERIFY(dragSameShape(dragShapeOf(post), shape));

        // The same for a foot: moves with a NaN are ignored both over the tray and beyond it, so
        // it is not hidden either.
        t.manager.onBeginSelectedSupportInEditMode(fx::pieceOf(post[4]).data());
        t.manager.modifySelectedFootSupports_DraggingOnTray({nan, 0, 0}, true);
        t.manager.modifySelectedFootSupports_DraggingOnTray({nan, 0, 0}, false);
        QVERIFY(dragSameShape(dragShapeOf(post), shape));
        // After the release, moves and releases without a grab do nothing.
        t.manager.endEditSupport({1, 0, 0}, {0, 0, 1}, false, {1, 0, 0});
        t.manager.modifySelectedFootSupports_DraggingOnTray({5, 0, 0}, true);
        // With nothing grabbed the call still returns true, so its result does not tell whether
        // something moved.
        QVERIFY(t.manager.modifySelectedSupports_DraggingOnModel(t.a.data(), {1, 0, 10}, n));
        t.manager.endEditSupport({1, 0, 10}, n, true, {});
        // A null piece is accepted and starts no drag.
        t.manager.onBeginSelectedSupportInEditMode(nullptr);
        QCOMPARE(t.stack.count(), 1);
        QVERIFY(dragSameShape(dragShapeOf(post), shape));
    }
}

TREL_TEST_GUILESS_MAIN(tst_SupportDrag)
#include "tst_supportdrag.moc"
