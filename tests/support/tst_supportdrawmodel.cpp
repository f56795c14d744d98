/*
 * Drives the support manager through mouse drags that pass over a model and checks what the
 * drawing looks like after each move. Each test sets up a bench, puts ready-made supports on its
 * models or its tray, starts a drag from a model, a support or the tray, sends moves and then
 * releases or cancels. The drawn list has to be fetched after the start and before the release,
 * because the manager gives up its drawing on release while the shared list keeps the pieces
 * reachable for later checks. Moves may already file pieces with a model, but the undo stack grows
 * by one step only on release. All tests share one parameter object, so its settings are put back
 * before each run.
 */
#include "SupportEditFixture.h"
#include "TrelTestMain.h"

#include <QtMath>

#include <cmath>
#include <limits>

namespace fx = SupportEditFixture;

namespace {

using N = fx::Node;

// Written into the shared parameters by init() and used again in trayDrawingOverAModel() to work
// out the lowest allowed top, so both places have to use this one value.
constexpr float omFootH = 1.0f;

// Compares by distance between the points, not component by component. A NaN in either point makes
// the comparison false, so a broken coordinate fails the check instead of slipping through.
bool omNear(const QVector3D &a, const QVector3D &b, float eps = 1e-4f)
{
    return (a - b).length() <= eps;
}

// Counts only pieces hanging directly in the container. A piece filed in a model's group gives
// false here even while that group itself is shown in the container, which lets tests tell tray
// pieces from model pieces.
bool omInContainer(const fx::Bench &b, const fx::Piece &p)
{
    return fx::childCount(*b.container, p) > 0;
}

// A model without an entry counts as 0, the same as an empty list. Tests that need the entry
// itself to be gone check contains() as well.
int omListed(const fx::Bench &b, TrelModelInstance *m)
{
    const auto list = b.manager.getAllSupports().value(m);
    return list ? int(list->size()) : 0;
}

// Filed means exactly once in the model's group and exactly once in its list. A duplicate in
// either place fails just like a missing entry, so this also catches a landing or a redo that adds
// a piece twice.
bool omFiled(const fx::Bench &b, TrelModelInstance *m, const fx::Piece &p)
{
    const auto group = b.manager.getAllSupportGroups().value(m);
    const auto list = b.manager.getAllSupports().value(m);
    return group && list && fx::childCount(*group, p) == 1 && fx::countIn(*list, p) == 1;
}

// Unit vector in the xz plane, tilted by the given angle above the horizontal; negative angles
// point down. For example 30 gives about (0.866, 0, 0.5).
QVector3D omElevated(float degrees)
{
    const float r = qDegreesToRadians(degrees);
    return {std::cos(r), 0.0f, std::sin(r)};
}

// The shape of every node of a drawing, to tell "exactly as it was".
QList<QVector4D> omShape(const QSharedPointer<TrelSupportList> &list)
{
    // Two vectors per piece, so four pieces give eight entries, and an added or removed piece
    // changes the size of the result. Direction and links are not recorded. Every piece must have
    // its node when this runs, since the node is dereferenced unchecked.
    QList<QVector4D> out;
    for (const fx::Piece &p : std::as_const(*list)) {
        const fx::NodePtr n = p->treeRelation();
        out << QVector4D(n->startPoint, n->length) << QVector4D(n->endPoint, float(n->type));
    }
    return out;
}

// Normal of a level face seen from above, for landings where the slope of the surface plays no
// part.
const QVector3D omUp(0, 0, 1);

} // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data supplies the rows for
// the slot it is named after.
class tst_SupportDrawModel : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and every data row, so a setting changed by one row cannot leak into
    // the next.
    void init()
    {
        TrelSupportParam *p = TrelSupportParam::Instance();
        p->setEditModeStyle(TrelSupportParam::EDIT_ADVANCED);
        p->setGenerateLittleSupport(false);
        p->setFootHeight(omFootH, false);
        p->setBaseStyle(TrelSupportParam::BASE_POINT);
    }
    // Little supports are switched off here and not at the end of the test that turns them on,
    // because a failing QVERIFY returns from the test at once and would skip a reset placed there.
    void cleanup() { TrelSupportParam::Instance()->setGenerateLittleSupport(false); }

    void entry()
    {
        fx::Bench b;
        const QList<fx::NodePtr> post = fx::post(5, 0);
        b.give(b.a.data(), post);
        // Without a drawing nothing happens.
        b.manager.onDraging_GenSup_OnModel(b.a.data(), {1, 0, 3}, omUp, nullptr, {});
        QVERIFY(!b.manager.isGeneratingSupportByMouse());
        QCOMPARE(omListed(b, b.a.data()), 5);

        b.manager.onDragingStart_GenSup_fromModel(b.a.data(), {0, 0, 10}, {0, 0, -1});
        // The list is shared with the manager, so later moves show up in it. The shape taken from
        // it next is a copy and stays as it was.
        const auto list = b.manager.drawnFromModel().first();
        const QList<QVector4D> fresh = omShape(list);
        // Over another model the support drawn from this one stays exactly as it was.
        b.manager.onDraging_GenSup_OnModel(b.b.data(), {1, 0, 3}, omUp,
                                           fx::pieceOf(post.at(3)).data(), {5, 0, 6});
        QVERIFY(omShape(list) == fresh);
        QVERIFY(!b.manager.getMagneticSupportInstance());
        QVERIFY(!b.manager.getAllSupports().contains(b.b.data()));

        // Its own pieces are never candidates: the support lands instead.
        const fx::NodePtr body = fx::nodeOfType(list, N::SUPPORT_BODY);
        b.manager.onDraging_GenSup_OnModel(b.a.data(), {1, 0, 3}, omUp, fx::pieceOf(body).data(),
                                           {0, 0, 8});
        QVERIFY(!b.manager.getMagneticSupportInstance());
        QVERIFY(fx::nodeOfType(list, N::SUPPORT_INTERNAL_TOUCH));

        // A head is no body: the end keeps following the model while the magnet names it.
        b.manager.onDraging_GenSup_OnModel(b.a.data(), {2, 0, 3}, omUp,
                                           fx::pieceOf(post.at(1)).data(), {5, 0, 9.5f});
        // The magnet and the snap are separate: for a support drawn from a model the magnet may
        // name a piece the end does not attach to. Here the touch still goes to the model point
        // (2, 0, 3) and not to the head near (5, 0, 9.5).
        QCOMPARE(b.manager.getMagneticSupportInstance(), fx::pieceOf(post.at(1)).data());
        QVERIFY(omNear(fx::nodeOfType(list, N::SUPPORT_INTERNAL_TOUCH)->startPoint, {2, 0, 3}));
        // None of these moves, ignored or landed, may leave an undo step before the release.
        QCOMPARE(b.stack.count(), 0);
    }

    // Each row spoils one input of a move. Points that are finite differ from the landed point (1,
    // 0, 3), so a move that was wrongly accepted would shift the touch and show in the shape.
    void badMovesChangeNothing_data()
    {
        QTest::addColumn<QVector3D>("point");
        QTest::addColumn<QVector3D>("normal");
        QTest::addColumn<int>("candidate"); // 0 none, 1 node gone, 2 node of no length, 3 body
        QTest::addColumn<QVector3D>("hit");
        QTest::addColumn<bool>("noCurrent");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        QTest::newRow("point not finite")
            << QVector3D(nan, 0, 3) << omUp << 0 << QVector3D() << false;
        QTest::newRow("normal not finite")
            << QVector3D(3, 0, 3) << QVector3D(0, inf, 1) << 0 << QVector3D() << false;
        QTest::newRow("candidate's node gone")
            << QVector3D(3, 0, 3) << omUp << 1 << QVector3D(8, 0, 5) << false;
        QTest::newRow("candidate of no length")
            << QVector3D(3, 0, 3) << omUp << 2 << QVector3D(8, 0, 5) << false;
        QTest::newRow("hit not finite")
            << QVector3D(3, 0, 3) << omUp << 3 << QVector3D(nan, 0, 5) << false;
        // A snap that would be followed, but the drawing has no node left to move.
        QTest::newRow("no current node")
            << QVector3D(3, 0, 3) << omUp << 3 << QVector3D(-5, 0, 6) << true;
    }
    void badMovesChangeNothing()
    {
        QFETCH(QVector3D, point);
        QFETCH(QVector3D, normal);
        QFETCH(int, candidate);
        QFETCH(QVector3D, hit);
        QFETCH(bool, noCurrent);
        fx::Bench b;
        const QList<fx::NodePtr> post = fx::post(5, 0);
        const QList<fx::NodePtr> other = fx::post(-5, 0);
        b.give(b.a.data(), post + other);
        // Start and end coincide, so the node has no axis along which a snap point could be
        // measured.
        const fx::NodePtr flat = fx::node(N::SUPPORT_BODY, {8, 0, 5}, {8, 0, 5}, 0.5f, 0.5f);
        const fx::NodePtr lost = fx::node(N::SUPPORT_BODY, {8, 3, 9}, {8, 3, 1}, 0.5f, 0.5f);
        // These two pieces are built for model a but not given to the bench, so the count of
        // listed supports stays at the ten from the two posts.
        const fx::Supports spare = fx::build(b.a.data(), {flat, lost});
        const fx::Piece gone = fx::pieceOf(lost);
        // Only the piece loses its node; the local pointer still holds the node itself. The
        // manager then meets a piece whose treeRelation() is empty.
        gone->setTreeRelation({});
        // Indexed by the candidate column, so the order must match the numbers explained in the
        // data function.
        const fx::Piece pieces[] = {nullptr, gone, fx::pieceOf(flat), fx::pieceOf(other.at(3))};

        // Both kinds of drawing go through the same bad move on one bench. The cancel at the end
        // of each pass has to clear everything, or the second pass would start from leftovers.
        for (const bool branch : {false, true}) {
            if (branch)
                b.manager.onDragingStart_GenSup_fromSupport(fx::pieceOf(post.at(3)).data(),
                                                            {5, 0, 5});
            else
                b.manager.onDragingStart_GenSup_fromModel(b.a.data(), {0, 0, 10}, {0, 0, -1});
            const auto list
                = branch ? b.manager.drawnFromSupport() : b.manager.drawnFromModel().first();
            // Landed, with the magnet on a piece that is not snapped to: a head for a
            // support from a model, the start support for a branch.
            const fx::Piece held = fx::pieceOf(branch ? post.at(3) : post.at(1));
            b.manager.onDraging_GenSup_OnModel(b.a.data(), {1, 0, 3}, omUp, held.data(),
                                               {5, 0, 9.5f});
            QVERIFY(fx::nodeOfType(list, N::SUPPORT_INTERNAL_TOUCH));
            // Taken after the good landing, so the bad move is measured against a drawing with a
            // lower section and not against a fresh one.
            const QList<QVector4D> before = omShape(list);
            const int listed = omListed(b, b.a.data());
            const fx::Piece c = pieces[candidate];
            QList<fx::NodePtr> nodes;
            // Every piece of the drawing loses its node for the length of one move. The nodes are
            // kept in list order, so that index k puts each one back on its own piece.
            if (noCurrent)
                for (const fx::Piece &p : std::as_const(*list)) {
                    nodes << p->treeRelation();
                    p->setTreeRelation({});
                }
            b.manager.onDraging_GenSup_OnModel(b.a.data(), point, normal, c.data(), hit);
            // Must come before the shape is read, since omShape() needs a node on every piece. The
            // pairing by index relies on the move leaving the list unchanged.
            for (qsizetype k = 0; k < nodes.size(); ++k)
                list->at(k)->setTreeRelation(nodes.at(k));
            QVERIFY(omShape(list) == before);
            QCOMPARE(omListed(b, b.a.data()), listed);
            // A rejected snap still moves the magnet to the candidate. Rows without a candidate,
            // and the row without a current node, leave it on the piece held before.
            QCOMPARE(b.manager.getMagneticSupportInstance(),
                     candidate && !noCurrent ? c.data() : held.data());
            b.manager.onCancelDragingGenerateSupport();
        }
        // Neither the landings nor the cancels count as steps, and both posts are still listed in
        // full: 5 + 5 = 10.
        QCOMPARE(b.stack.count(), 0);
        QCOMPARE(omListed(b, b.a.data()), 10);
    }

    void snapPointAlongTheBody_data()
    {
        QTest::addColumn<QVector3D>("offset");
        QTest::newRow("hit on the axis") << QVector3D();
        // 2.0 from the start in a straight line, 0.6 of it off the axis: still 2.0 along.
        QTest::newRow("hit off the axis") << QVector3D(0, 0.6f, 0);
    }
    void snapPointAlongTheBody()
    {
        QFETCH(QVector3D, offset);
        fx::Bench b;
        // A leaning body shows whether the snap point follows the axis; on a vertical one a result
        // that only changed z would pass too.
        const QVector3D top(6, 0, 9), dir = QVector3D(1, 0, -4).normalized();
        const fx::NodePtr leaning = fx::node(N::SUPPORT_BODY, top, top + 8.0f * dir, 0.5f, 0.5f);
        b.give(b.a.data(), {leaning});
        // The offset is at right angles to the axis, so by Pythagoras the part along the axis
        // shrinks to keep the total at 2.0. With an offset of 0.6 it is sqrt(4 - 0.36), about
        // 1.908.
        const float along = std::sqrt(4.0f - offset.lengthSquared());
        const QVector3D hit = top + along * dir + offset;
        // Checks the test's own setup: both rows must be equally far from the start, or the shared
        // expectation below would not hold.
        QVERIFY(std::abs((hit - top).length() - 2.0f) < 1e-5f);

        b.manager.onDragingStart_GenSup_fromModel(b.a.data(), {0, 0, 10}, {0, 0, -1});
        const auto list = b.manager.drawnFromModel().first();
        b.manager.onDraging_GenSup_OnModel(b.a.data(), {1, 0, 3}, omUp, fx::pieceOf(leaning).data(),
                                           hit);
        const fx::NodePtr body = fx::nodeOfType(list, N::SUPPORT_BODY);
        // The end lands at the straight-line distance of the hit, laid off along the axis, not at
        // the foot of the perpendicular. For the row off the axis that is 2.0 from the top, not
        // 1.908.
        QVERIFY(omNear(body->endPoint, top + 2.0f * dir));
        // Direction and length are stored beside the end points, so a move that changed only the
        // end would leave them stale.
        QVERIFY(omNear(body->direction, (body->endPoint - body->startPoint).normalized()));
        QVERIFY(std::abs(body->length - (body->endPoint - body->startPoint).length()) < 1e-5f);
        QCOMPARE(b.manager.getMagneticSupportInstance(), fx::pieceOf(leaning).data());
        // A snap from a fresh drawing adds no piece; the four it started with remain.
        QCOMPARE(list->size(), 4);
    }

    // Three states before the move, each with and without a snap, give six rows. The state names
    // are compared as text in the test, so a name changed here has to be changed there too.
    void lowestNodeStates_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("snap");
        for (const char *state : {"fresh body", "foot from the tray", "landed"}) {
            QTest::addRow("%s, no snap", state) << QString::fromLatin1(state) << false;
            QTest::addRow("%s, snapped onto a body", state) << QString::fromLatin1(state) << true;
        }
    }
    void lowestNodeStates()
    {
        QFETCH(QString, before);
        QFETCH(bool, snap);
        fx::Bench b;
        const QList<fx::NodePtr> post = fx::post(5, 0);
        b.give(b.a.data(), post);
        b.manager.onDragingStart_GenSup_fromModel(b.a.data(), {0, 0, 10}, {0, 0, -1});
        const auto list = b.manager.drawnFromModel().first();
        const fx::NodePtr body = fx::nodeOfType(list, N::SUPPORT_BODY);
        // A fresh body matches neither branch and gets no earlier move.
        if (before == QLatin1String("foot from the tray")) {
            b.manager.onDraging_GenSup_OnTray({2, 0, 0}, true, nullptr, {});
            QVERIFY(fx::nodeOfType(list, N::SUPPORT_FOOT));
        } else if (before == QLatin1String("landed")) {
            b.manager.onDraging_GenSup_OnModel(b.a.data(), {1, 0, 3}, omUp, nullptr, {});
            QVERIFY(fx::nodeOfType(list, N::SUPPORT_INTERNAL_TOUCH));
        }
        // A copy of the pieces, needed because the snap shortens the shared list and the dropped
        // pieces could not be found afterwards.
        const QList<fx::Piece> had = *list;

        const QVector3D point(2, 1, 3);
        if (snap)
            b.manager.onDraging_GenSup_OnModel(b.a.data(), point, omUp,
                                               fx::pieceOf(post.at(3)).data(), {5.3f, 0, 6});
        else
            b.manager.onDraging_GenSup_OnModel(b.a.data(), point, omUp, nullptr, {});

        if (snap) {
            // Cut back to the body, which ends on the post's axis.
            QCOMPARE(list->size(), 4);
            QCOMPARE(body->nextNode.toStrongRef(), fx::NodePtr());
            // The hit is 0.3 beside the axis and 3 below the body's start at z 9, so its distance
            // is sqrt(0.09 + 9), about 3.015, and the end lies at z 5.985 on the axis.
            QVERIFY(omNear(body->endPoint, {5, 0, 9 - QVector3D(0.3f, 0, 3).length()}));
            for (const fx::Piece &p : had)
                if (!list->contains(p)) {
                    QVERIFY(!omInContainer(b, p));
                    QVERIFY(!b.manager.getAllSupports().value(b.a.data())->contains(p));
                }
            // A fresh drawing that only snaps is not filed with the model yet, so the post's 5
            // remain. After a foot or a landing the drawing was already filed, and its four upper
            // pieces stay listed: 5 + 4 = 9.
            QCOMPARE(omListed(b, b.a.data()), 5 + (before == QLatin1String("fresh body") ? 0 : 4));
            // The next move without a snap lands again.
            b.manager.onDraging_GenSup_OnModel(b.a.data(), point, omUp, nullptr, {});
        }
        // Landed: lower joint, lower head and internal touch at the point, no foot.
        QCOMPARE(list->size(), 7);
        QVERIFY(!fx::nodeOfType(list, N::SUPPORT_FOOT));
        const fx::NodePtr touch = fx::nodeOfType(list, N::SUPPORT_INTERNAL_TOUCH);
        const fx::NodePtr head = fx::nodeOfType(list, N::SUPPORT_LOWER_HEAD);
        const fx::NodePtr joint = fx::nodeOfType(list, N::SUPPORT_LOWER_JOINT);
        QVERIFY(touch && head && joint);
        QVERIFY(omNear(touch->startPoint, point));
        // The links run downwards from the body: joint, head, touch. Correct positions alone would
        // not show a section that was placed but not chained.
        QCOMPARE(body->nextNode.toStrongRef(), joint);
        QCOMPARE(joint->nextNode.toStrongRef(), head);
        QCOMPARE(head->nextNode.toStrongRef(), touch);
        // The lower head starts at the model and ends at the body, so it is the two end points
        // that meet.
        QVERIFY(omNear(body->endPoint, head->endPoint));
        QCOMPARE(omListed(b, b.a.data()), 5 + 7);
        for (const fx::Piece &p : std::as_const(*list))
            QVERIFY(omFiled(b, b.a.data(), p));
        // Still nothing on the stack until the release.
        QCOMPARE(b.stack.count(), 0);
        // However many moves came before, the release makes a single step. Undoing it takes away
        // all seven pieces, including those filed during the drag.
        b.manager.onDragingEnd_GenSup_OnModel(b.a.data());
        QCOMPARE(b.stack.count(), 1);
        b.stack.undo();
        QCOMPARE(omListed(b, b.a.data()), 5);
        for (const fx::Piece &p : std::as_const(*list))
            QVERIFY(!omInContainer(b, p));
        b.stack.redo();
        QCOMPARE(omListed(b, b.a.data()), 5 + 7);
        // Redo has to bring back links and positions too, not only the entries in the lists.
        QCOMPARE(body->nextNode.toStrongRef(), joint);
        QVERIFY(omNear(touch->startPoint, point));
    }

    void freeSupportJoinsAtOnce()
    {
        fx::Bench b;
        // A support standing on the tray that belongs to no model: two nodes, with the body that
        // is snapped to at index 0 and its foot.
        const QList<fx::NodePtr> free = fx::standing(5, 0);
        b.giveDetached(free);
        b.manager.onDragingStart_GenSup_fromModel(b.a.data(), {0, 0, 10}, {0, 0, -1});
        b.manager.onDraging_GenSup_OnModel(b.a.data(), {1, 0, 3}, omUp,
                                           fx::pieceOf(free.at(0)).data(), {5, 0, 6});
        // Before any release: the support and its foot are the model's.
        for (const fx::NodePtr &n : free) {
            QCOMPARE(fx::pieceOf(n)->instance(), b.a.data());
            QVERIFY(omFiled(b, b.a.data(), fx::pieceOf(n)));
            QVERIFY(!omInContainer(b, fx::pieceOf(n)));
        }
        QCOMPARE(b.manager.detachedSupports()->size(), 0);
        // Landed elsewhere and released: the support goes back to the tray.
        b.manager.onDraging_GenSup_OnModel(b.a.data(), {1, 0, 3}, omUp, nullptr, {});
        b.manager.onDragingEnd_GenSup_OnModel(b.a.data());
        QCOMPARE(b.stack.count(), 1);
        QCOMPARE(b.manager.detachedSupports()->size(), 2);
        for (const fx::NodePtr &n : free) {
            // Joining the model lasted only as long as the snap mattered. As the release leaves
            // the drawing landed elsewhere, the two pieces have no model again and hang directly
            // in the container.
            QCOMPARE(fx::pieceOf(n)->instance(), nullptr);
            QVERIFY(omInContainer(b, fx::pieceOf(n)));
        }
        // Only the drawing's seven pieces are left with the model; the two free ones must not
        // remain listed.
        QCOMPARE(omListed(b, b.a.data()), 7);
    }

    // A support drawn from the tray stays upright on its foot even over a model: it neither lands
    // nor snaps, and only its top moves.
    void trayDrawingOverAModel()
    {
        fx::Bench b;
        const QList<fx::NodePtr> post = fx::post(5, 0);
        b.give(b.a.data(), post);
        b.manager.onDragingStart_GenSup_fromTray({0, 0, 0}, nullptr);
        const auto list = b.manager.drawnFromTray();
        const fx::NodePtr body = fx::nodeOfType(list, N::SUPPORT_BODY);
        const fx::NodePtr foot = fx::nodeOfType(list, N::SUPPORT_FOOT);
        const QVector3D footAt = foot->startPoint;
        // Seen from above the projected height lies below the foot.
        fx::viewFrom(*b.container, QMatrix4x4());
        QMatrix4x4 window;
        window.ortho(-50, 50, -50, 50, -100, 100);
        b.manager.setMatrix(window);
        b.manager.setScreenPosition({0, 0});
        b.manager.onDraging_GenSup_OnModel(b.a.data(), {3, 0, 4}, omUp,
                                           fx::pieceOf(post.at(3)).data(), {5, 0, 6});
        // The top may not sink below the foot height plus 0.5, here 1.0 + 0.5 = 1.5, so a pointer
        // height under the foot still leaves a short body.
        QVERIFY(omNear(body->startPoint, {0, 0, omFootH + 0.5f}));
        // The body runs from its top down to the foot, which is why the start point is the end
        // that moves here.
        QVERIFY(omNear(body->direction, {0, 0, -1}));
        QCOMPARE(foot->startPoint, footAt);
        QCOMPARE(list->size(), 2);
        QVERIFY(!b.manager.getMagneticSupportInstance());

        // From the front the top follows the pointer's height, still straight above the foot.
        QMatrix4x4 side;
        // Turns world z into screen y, so heights become visible to the pointer.
        side.rotate(-90, 1, 0, 0);
        fx::viewFrom(*b.container, side);
        QMatrix4x4 front;
        front.viewport(0, 0, 100, 100);
        front.ortho(-50, 50, -50, 50, -100, 100);
        front *= side;
        b.manager.setMatrix(front);
        // The view spans -50 to 50 over 100 pixels, so pixel y 70 is height 20 and pixel x 50 is
        // world x 0. The check below leaves 5 of room on either side.
        b.manager.setScreenPosition({50, 70});
        b.manager.onDraging_GenSup_OnModel(b.a.data(), {3, 0, 4}, omUp, nullptr, {});
        QVERIFY(body->startPoint.z() > 15.0f && body->startPoint.z() < 25.0f);
        QVERIFY(omNear(QVector3D(body->startPoint.x(), body->startPoint.y(), 0), {0, 0, 0}));
        QCOMPARE(foot->startPoint, footAt);
        b.manager.onDragingEnd_GenSup_OnModel(b.a.data());
        QCOMPARE(b.stack.count(), 1);
        // Released over a model, the two pieces are still kept as a free support and not as that
        // model's.
        QCOMPARE(b.manager.detachedSupports()->size(), 2);
    }

    void littleSupportsFollow_data()
    {
        QTest::addColumn<bool>("branch");
        QTest::newRow("drawn from a model") << false;
        QTest::newRow("branch") << true;
    }
    // With little supports on, the little node bridges the way to the pointer and no lower section
    // is built, whether the drawing hangs from a model or branches off a support.
    void littleSupportsFollow()
    {
        QFETCH(bool, branch);
        TrelSupportParam::Instance()->setGenerateLittleSupport(true);
        fx::Bench b;
        const QList<fx::NodePtr> post = fx::post(5, 0);
        const QList<fx::NodePtr> other = fx::post(-5, 0);
        b.give(b.a.data(), post + other);
        if (branch)
            b.manager.onDragingStart_GenSup_fromSupport(fx::pieceOf(post.at(3)).data(), {5, 0, 5});
        else
            b.manager.onDragingStart_GenSup_fromModel(b.a.data(), {0, 0, 10}, {0, 0, -1});
        const auto list
            = branch ? b.manager.drawnFromSupport() : b.manager.drawnFromModel().first();
        const int size = int(list->size());
        const fx::NodePtr little = fx::nodeOfType(list, N::SUPPORT_LITTLE);
        // The upper end has to stay put while the lower one moves, so it is noted before the first
        // move.
        const QVector3D top = little->startPoint;
        const fx::NodePtr below = little->nextNode.toStrongRef();
        const QVector3D point(2, 0, 3);
        b.manager.onDraging_GenSup_OnModel(b.a.data(), point, omUp, nullptr, {});
        QVERIFY(omNear(little->endPoint, point));
        // The node below the little support shrinks to a single point at the pointer, with its
        // start and end in the same place.
        QVERIFY(omNear(below->startPoint, point));
        QVERIFY(omNear(below->endPoint, point));
        QVERIFY(omNear(little->startPoint, top));
        QVERIFY(omNear(little->direction, (point - top).normalized()));
        QCOMPARE(fx::pieceOf(little)->instance(), b.a.data());
        // Snapped: the end goes to the snap point; never a landing.
        b.manager.onDraging_GenSup_OnModel(b.a.data(), point, omUp, fx::pieceOf(other.at(3)).data(),
                                           {-5, 0, 6});
        QCOMPARE(b.manager.getMagneticSupportInstance(), fx::pieceOf(other.at(3)).data());
        // The hit lies on the post's axis, so the snap point is the hit itself.
        QVERIFY(omNear(little->endPoint, {-5, 0, 6}));
        QVERIFY(omNear(below->startPoint, {-5, 0, 6}));
        QCOMPARE(int(list->size()), size);
        QVERIFY(!fx::nodeOfType(list, N::SUPPORT_LOWER_HEAD));
        QCOMPARE(b.stack.count(), 0);
    }

    // An upward face flatter than 30 degrees is raised to 30, while a steeper one, a level
    // direction and a downward one are taken as they are. So 10 degrees turns (0.985, 0, 0.174)
    // into (0.866, 0, 0.5), but 0 degrees is not raised.
    void branchLanding_data()
    {
        QTest::addColumn<QVector3D>("normal");
        QTest::addColumn<QVector3D>("d");
        QTest::newRow("10 degrees up raised to 30") << omElevated(10) << omElevated(30);
        QTest::newRow("downward face kept") << omElevated(-40) << omElevated(-40);
        QTest::newRow("60 degrees up kept") << omElevated(60) << omElevated(60);
        QTest::newRow("sideways kept") << omElevated(0) << omElevated(0);
    }
    void branchLanding()
    {
        QFETCH(QVector3D, normal);
        QFETCH(QVector3D, d);
        fx::Bench b;
        const QList<fx::NodePtr> post = fx::post(0, 0);
        b.give(b.a.data(), post);
        b.manager.onDragingStart_GenSup_fromSupport(fx::pieceOf(post.at(3)).data(), {0, 0, 5});
        const auto list = b.manager.drawnFromSupport();
        const fx::NodePtr body = fx::nodeOfType(list, N::SUPPORT_BODY);
        const QVector3D point(4, 0, 2);
        b.manager.onDraging_GenSup_OnModel(b.a.data(), point, normal, nullptr, {});
        const float headLen = TrelSupportParam::Instance()->supportHeadLength();
        const fx::NodePtr joint = fx::nodeOfType(list, N::SUPPORT_LOWER_JOINT);
        const fx::NodePtr head = fx::nodeOfType(list, N::SUPPORT_LOWER_HEAD);
        const fx::NodePtr touch = fx::nodeOfType(list, N::SUPPORT_INTERNAL_TOUCH);
        QVERIFY(joint && head && touch);
        // The body stops one head length away from the surface along d, leaving just enough room
        // for the head between it and the model.
        QVERIFY(omNear(body->endPoint, point + headLen * d));
        // The head's direction points towards the model, from its end to its start, so it is the
        // reverse of d.
        QVERIFY(omNear(head->direction, -d));
        QVERIFY(omNear(head->startPoint, point));
        QVERIFY(omNear(head->endPoint, body->endPoint));
        QCOMPARE(head->length, headLen);
        QVERIFY(omNear(touch->startPoint, point));
        QVERIFY(omNear(joint->startPoint, body->endPoint));
        QCOMPARE(body->nextNode.toStrongRef(), joint);
        QCOMPARE(joint->nextNode.toStrongRef(), head);
        QCOMPARE(head->nextNode.toStrongRef(), touch);
        // A branch starts as one body, and the landing adds joint, head and touch.
        QCOMPARE(list->size(), 4);
        for (const fx::Piece &p : std::as_const(*list))
            QVERIFY(omFiled(b, b.a.data(), p));
        // The landing waits in the drawing's step.
        QCOMPARE(b.stack.count(), 0);
        // Slides over the model once landed.
        b.manager.onDraging_GenSup_OnModel(b.a.data(), {3, 1, 2}, omUp, nullptr, {});
        // The same touch node is checked again, so sliding has to move the existing section and
        // not build a new one.
        QVERIFY(omNear(touch->startPoint, {3, 1, 2}));
        QCOMPARE(list->size(), 4);
        b.manager.onDragingEnd_GenSup_OnModel(b.a.data());
        QCOMPARE(b.stack.count(), 1);
        QCOMPARE(omListed(b, b.a.data()), 5 + 4);
        b.stack.undo();
        QCOMPARE(omListed(b, b.a.data()), 5);
        b.stack.redo();
        QCOMPARE(omListed(b, b.a.data()), 5 + 4);
        QCOMPARE(body->nextNode.toStrongRef(), joint);
    }

    // The model under the pointer gives the landing point, but the start support decides which
    // model owns the branch.
    void branchStaysWithItsSupport()
    {
        fx::Bench b;
        const QList<fx::NodePtr> post = fx::post(0, 0);
        b.give(b.b.data(), post);
        b.manager.onDragingStart_GenSup_fromSupport(fx::pieceOf(post.at(3)).data(), {0, 0, 5});
        const auto list = b.manager.drawnFromSupport();
        // Landed on model A, the branch of model B's support is filed with B.
        b.manager.onDraging_GenSup_OnModel(b.a.data(), {4, 0, 2}, omUp, nullptr, {});
        QCOMPARE(list->size(), 4);
        for (const fx::Piece &p : std::as_const(*list)) {
            QCOMPARE(p->instance(), b.b.data());
            QVERIFY(omFiled(b, b.b.data(), p));
        }
        QVERIFY(!b.manager.getAllSupports().contains(b.a.data()));
        b.manager.onDragingEnd_GenSup_OnModel(b.a.data());
        QCOMPARE(b.stack.count(), 1);
        b.stack.undo();
        QCOMPARE(omListed(b, b.b.data()), 5);
        b.stack.redo();
        QCOMPARE(omListed(b, b.b.data()), 5 + 4);
    }

    void branchFromAFreeSupport()
    {
        fx::Bench b;
        const QList<fx::NodePtr> free = fx::standing(0, 0);
        b.giveDetached(free);
        b.manager.onDragingStart_GenSup_fromSupport(fx::pieceOf(free.at(0)).data(), {0, 0, 5});
        const auto list = b.manager.drawnFromSupport();
        const fx::NodePtr body = fx::nodeOfType(list, N::SUPPORT_BODY);
        // Model a has no group before the landing, so whatever group is found afterwards was made
        // by it.
        QVERIFY(!b.manager.getAllSupportGroups().contains(b.a.data()));
        b.manager.onDraging_GenSup_OnModel(b.a.data(), {4, 0, 2}, omUp, nullptr, {});
        // The start support and the piece below its start node are the model's now, and
        // the model's first group is the one the landing was built in.
        const auto group = b.manager.getAllSupportGroups().value(b.a.data());
        QVERIFY(group);
        // A group made for the start support separately from the one for the landing would leave
        // the head outside this one.
        QCOMPARE(fx::childCount(*group, fx::pieceOf(fx::nodeOfType(list, N::SUPPORT_LOWER_HEAD))),
                 1);
        const auto shown = b.container->getChildren();
        // The group must also be attached to the scene, otherwise its pieces would be filed but
        // not shown.
        QVERIFY(std::any_of(shown.cbegin(), shown.cend(),
                            [&](const auto &child) { return child.data() == group.data(); }));
        for (const fx::NodePtr &n : free) {
            QCOMPARE(fx::pieceOf(n)->instance(), b.a.data());
            QVERIFY(omFiled(b, b.a.data(), fx::pieceOf(n)));
            QVERIFY(!omInContainer(b, fx::pieceOf(n)));
        }
        for (const fx::Piece &p : std::as_const(*list))
            QVERIFY(omFiled(b, b.a.data(), p));
        QCOMPARE(b.manager.detachedSupports()->size(), 0);
        QCOMPARE(omListed(b, b.a.data()), 2 + 4);

        b.manager.onDragingEnd_GenSup_OnModel(b.a.data());
        QCOMPARE(b.stack.count(), 1);
        b.stack.undo();
        // Back on the tray as before; the model has no supports at all.
        QCOMPARE(b.manager.detachedSupports()->size(), 2);
        for (const fx::NodePtr &n : free) {
            QCOMPARE(fx::pieceOf(n)->instance(), nullptr);
            QVERIFY(omInContainer(b, fx::pieceOf(n)));
        }
        // Undo removes the entries themselves. An empty list or group left behind would pass a
        // count of 0 but fail here.
        QVERIFY(!b.manager.getAllSupports().contains(b.a.data()));
        QVERIFY(!b.manager.getAllSupportGroups().contains(b.a.data()));
        b.stack.redo();
        QCOMPARE(omListed(b, b.a.data()), 2 + 4);
        QCOMPARE(b.manager.detachedSupports()->size(), 0);
        QCOMPARE(body->nextNode.toStrongRef(), fx::nodeOfType(list, N::SUPPORT_LOWER_JOINT));

        // Esc after such a landing gives the start support back at once.
        b.stack.undo();
        b.manager.onDragingStart_GenSup_fromSupport(fx::pieceOf(free.at(0)).data(), {0, 0, 6});
        b.manager.onDraging_GenSup_OnModel(b.a.data(), {4, 1, 2}, omUp, nullptr, {});
        QCOMPARE(fx::pieceOf(free.at(0))->instance(), b.a.data());
        b.manager.onCancelDragingGenerateSupport();
        // The undone step still counts, so 1 means the cancelled drag neither added a step nor
        // dropped the one waiting for redo.
        QCOMPARE(b.stack.count(), 1);
        QCOMPARE(b.manager.detachedSupports()->size(), 2);
        for (const fx::NodePtr &n : free) {
            QCOMPARE(fx::pieceOf(n)->instance(), nullptr);
            QVERIFY(omInContainer(b, fx::pieceOf(n)));
        }
        QVERIFY(!b.manager.getAllSupportGroups().contains(b.a.data()));
        // Just the two tray pieces: no group of the model and no piece of the cancelled branch
        // remains in the container.
        QCOMPARE(b.container->getNumChildren(), 2u);
    }

    void branchSnaps()
    {
        fx::Bench b;
        const QList<fx::NodePtr> post = fx::post(0, 0);
        const QList<fx::NodePtr> other = fx::post(6, 0);
        b.give(b.a.data(), post + other);
        b.manager.onDragingStart_GenSup_fromSupport(fx::pieceOf(post.at(3)).data(), {0, 0, 5});
        const auto list = b.manager.drawnFromSupport();
        const fx::NodePtr body = fx::nodeOfType(list, N::SUPPORT_BODY);
        // Hovering the start support lands instead of snapping; the magnet names it.
        b.manager.onDraging_GenSup_OnModel(b.a.data(), {3, 0, 2}, omUp,
                                           fx::pieceOf(post.at(3)).data(), {0, 0, 6});
        QCOMPARE(b.manager.getMagneticSupportInstance(), fx::pieceOf(post.at(3)).data());
        QVERIFY(fx::nodeOfType(list, N::SUPPORT_INTERNAL_TOUCH));
        // Copied while the lower section is still there, to check afterwards that its pieces have
        // really left.
        const QList<fx::Piece> landed = *list;

        // A head is snapped to as well; the landed section leaves.
        const fx::NodePtr head = other.at(1);
        b.manager.onDraging_GenSup_OnModel(b.a.data(), {3, 0, 2}, omUp, fx::pieceOf(head).data(),
                                           {6, 0, 9.5f});
        QCOMPARE(b.manager.getMagneticSupportInstance(), fx::pieceOf(head).data());
        QCOMPARE(list->size(), 1);
        QCOMPARE(body->nextNode.toStrongRef(), fx::NodePtr());
        // Unlike a support drawn from a model, a branch does attach to a head. The end lies 0.5
        // from the head's start along its axis.
        QVERIFY(omNear(body->endPoint, head->startPoint + head->direction * 0.5f));
        for (const fx::Piece &p : landed)
            if (p != list->first()) {
                QVERIFY(!omInContainer(b, p));
                QVERIFY(!b.manager.getAllSupports().value(b.a.data())->contains(p));
            }

        // Landed again, then a lower section of no model: a snap changes nothing.
        b.manager.onDraging_GenSup_OnModel(b.a.data(), {3, 0, 2}, omUp, nullptr, {});
        const fx::NodePtr touch = fx::nodeOfType(list, N::SUPPORT_INTERNAL_TOUCH);
        // Without a model on this piece the section cannot be taken off, so the whole snap is
        // refused and the list keeps its four pieces.
        fx::pieceOf(touch)->setInstance(nullptr);
        const QList<QVector4D> shape = omShape(list);
        b.manager.onDraging_GenSup_OnModel(b.a.data(), {3, 0, 2}, omUp,
                                           fx::pieceOf(other.at(3)).data(), {6, 0, 5});
        QVERIFY(omShape(list) == shape);
        QCOMPARE(list->size(), 4);
        b.manager.onCancelDragingGenerateSupport();
        QCOMPARE(b.stack.count(), 0);
        // Cancelling still clears the drawing although one of its pieces lost its model: only the
        // two posts, 5 + 5, stay listed.
        QCOMPARE(omListed(b, b.a.data()), 10);
    }

    // Crosses from the model to the tray and back, so a foot replaces the landing and a new
    // landing replaces the foot. Only the last lower section may survive into the undo step.
    void branchOverTheTrayAndBack()
    {
        fx::Bench b;
        const QList<fx::NodePtr> post = fx::post(0, 0);
        b.give(b.a.data(), post);
        b.manager.onDragingStart_GenSup_fromSupport(fx::pieceOf(post.at(3)).data(), {0, 0, 5});
        const auto list = b.manager.drawnFromSupport();
        const fx::NodePtr body = fx::nodeOfType(list, N::SUPPORT_BODY);
        b.manager.onDraging_GenSup_OnModel(b.a.data(), {4, 0, 2}, omUp, nullptr, {});
        b.manager.onDraging_GenSup_OnTray({6, 0, 0}, true, nullptr, {});
        QVERIFY(fx::nodeOfType(list, N::SUPPORT_FOOT));
        QVERIFY(!fx::nodeOfType(list, N::SUPPORT_INTERNAL_TOUCH));
        b.manager.onDraging_GenSup_OnModel(b.a.data(), {3, 1, 2}, omElevated(10), nullptr, {});
        QVERIFY(!fx::nodeOfType(list, N::SUPPORT_FOOT));
        const fx::NodePtr joint = fx::nodeOfType(list, N::SUPPORT_LOWER_JOINT);
        QVERIFY(joint);
        QCOMPARE(b.stack.count(), 0);
        b.manager.onDragingEnd_GenSup_OnModel(b.a.data());
        QCOMPARE(b.stack.count(), 1);
        // The state at release, not at some earlier move, is what redo has to reproduce.
        const QList<QVector4D> released = omShape(list);
        const QList<fx::Piece> pieces = *list;
        QCOMPARE(omListed(b, b.a.data()), 5 + 4);

        b.stack.undo();
        QCOMPARE(omListed(b, b.a.data()), 5);
        for (const fx::Piece &p : pieces)
            QVERIFY(!omInContainer(b, p));
        b.stack.redo();
        // As released: the same pieces filed, the same shape and links.
        QVERIFY(omShape(list) == released);
        QCOMPARE(omListed(b, b.a.data()), 5 + 4);
        for (const fx::Piece &p : pieces)
            QVERIFY(omFiled(b, b.a.data(), p));
        QCOMPARE(body->nextNode.toStrongRef(), joint);
        // A redo that linked again without the undo having unlinked would leave the body in here
        // twice.
        QCOMPARE(joint->preNodes.size(), 1);
        QCOMPARE(joint->preNodes.first(), body);
    }

    // Column kept says whether the release leaves the support and an undo step; linked says
    // whether the body ends up chained to the support it was snapped to.
    void releasesAfterLanding_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("linked");
        QTest::newRow("over the same model") << 0 << true << false;
        QTest::newRow("moved off the tray and released there") << 1 << false << false;
        QTest::newRow("snapped and released on that support") << 2 << true << true;
        QTest::newRow("snapped and released over the model") << 3 << true << true;
        QTest::newRow("snapped onto another model's support") << 4 << true << true;
    }
    void releasesAfterLanding()
    {
        QFETCH(int, release);
        QFETCH(bool, kept);
        QFETCH(bool, linked);
        fx::Bench b;
        const QList<fx::NodePtr> post = fx::post(5, 0);
        const QList<fx::NodePtr> foreign = fx::post(-5, 0);
        b.give(b.a.data(), post);
        b.give(b.b.data(), foreign);
        // Starts the count from zero, so the 1 or 0 checked later comes from this drag alone.
        b.stack.clear();
        b.manager.onDragingStart_GenSup_fromModel(b.a.data(), {0, 0, 10}, {0, 0, -1});
        const auto list = b.manager.drawnFromModel().first();
        const fx::NodePtr body = fx::nodeOfType(list, N::SUPPORT_BODY);
        b.manager.onDraging_GenSup_OnModel(b.a.data(), {1, 0, 3}, omUp, nullptr, {});
        QVERIFY(fx::nodeOfType(list, N::SUPPORT_INTERNAL_TOUCH));
        // Used by the snapping rows and also by the other two, where it must end up without any
        // link to the drawing.
        const fx::NodePtr target = release == 4 ? foreign.at(3) : post.at(3);
        switch (release) {
        case 0:
            b.manager.onDragingEnd_GenSup_OnModel(b.a.data());
            break;
        case 1:
            // The false flag stands for a point off the tray, and releasing there throws the
            // drawing away even though it had landed before.
            b.manager.onDraging_GenSup_OnTray({40, 0, 5}, false, nullptr, {});
            b.manager.onDragingEnd_GenSup_OnTray({40, 0, 5}, false);
            break;
        default:
            // Rows 2 to 4 share this move: the hit lies on the target's axis, 3 below its start.
            // They differ in the kind of release and in whose support is hit.
            b.manager.onDraging_GenSup_OnModel(b.a.data(), {1, 0, 3}, omUp,
                                               fx::pieceOf(target).data(),
                                               target->startPoint + QVector3D(0, 0, -3));
            if (release == 2)
                b.manager.onDragingEnd_GenSup_onSupport(fx::pieceOf(target).data(), {});
            else
                b.manager.onDragingEnd_GenSup_OnModel(b.a.data());
            break;
        }
        QVERIFY(b.manager.drawnFromModel().isEmpty());
        QCOMPARE(b.stack.count(), kept ? 1 : 0);
        const int drawn = int(list->size());
        // Snapping onto another model's support does not change the owner: the drawing is listed
        // with model a, and model b keeps its 5.
        QCOMPARE(omListed(b, b.a.data()), 5 + (kept ? drawn : 0));
        QCOMPARE(omListed(b, b.b.data()), 5);
        // A discarded drawing must be gone from both places; a kept one must be in at least one of
        // them.
        for (const fx::Piece &p : std::as_const(*list))
            QCOMPARE(omFiled(b, b.a.data(), p) || omInContainer(b, p), kept);
        // The link is stored at both ends, next on the body and previous on the target, and the
        // two have to agree after release, undo and redo.
        QCOMPARE(body->nextNode.toStrongRef() == target, linked);
        QCOMPARE(target->preNodes.count(body), linked ? 1 : 0);
        // A discarded drawing left no step, so there is nothing to undo.
        if (!kept)
            return;
        b.stack.undo();
        QCOMPARE(omListed(b, b.a.data()), 5);
        QCOMPARE(target->preNodes.count(body), 0);
        for (const fx::Piece &p : std::as_const(*list))
            QVERIFY(!omInContainer(b, p));
        b.stack.redo();
        QCOMPARE(omListed(b, b.a.data()), 5 + drawn);
        QCOMPARE(target->preNodes.count(body), linked ? 1 : 0);
        QCOMPARE(body->nextNode.toStrongRef() == target, linked);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc file has
// to be included after it for the meta object to be built.
TREL_TEST_GUILESS_MAIN(tst_SupportDrawModel)
#include "tst_supportdrawmodel.moc"
