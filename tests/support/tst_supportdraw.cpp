/*
 * Drives TrelSupportManager through mouse-drawn supports and checks the nodes, scene pieces,
 * support lists and undo steps that result. A drawing begins with one of the onDragingStart calls,
 * is reshaped by drags over tray, support or model, and finishes with a release, a cancel or a
 * press that never became a drag. While it is held, its pieces are already in the scene although
 * the undo stack has no step for them; a kept release pushes one step, and a dropped drawing
 * pushes none. The tests build their own fx::Bench, so scene, manager and stack start fresh, but
 * the TrelSupportParam singleton is shared and has to be reset between them. Undo and redo are
 * checked by node links and by which model, or the detached list, owns the pieces.
 */
#include "SupportEditFixture.h"
#include "TrelTestMain.h"

#include "scene/TrelSupportCommands.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace fx = SupportEditFixture;

namespace {

// Foot height handed to the parameters in init(). A body standing on a foot is expected to end
// this far above the tray, so a landing at (2, 0, 0) gives a body end of (2, 0, 1).
constexpr float drawFootH = 1.0f;

// Compares by the distance between the two points, with an absolute tolerance. A NaN in either
// vector makes the length NaN and the comparison false, so a broken position fails the check
// instead of slipping through.
bool drawNear(const QVector3D &a, const QVector3D &b, float eps = 1e-4f)
{
    return (a - b).length() <= eps;
}

// Needed apart from drawNear where the question is whether a division by a vanishing value leaked
// infinity or NaN into a position; it fails on the first bad component.
bool drawFiniteVec(const QVector3D &v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// Matches by address among the direct children of the container only. A piece that sits deeper,
// inside a group below the container, is reported as absent.
bool drawInContainer(const fx::Bench &b, const fx::Piece &p)
{
    for (const auto &child : b.container->getChildren())
        if (child.data() == p.data())
            return true;
    return false;
}

} // namespace

// Qt Test calls the private slots one by one. The expected list sizes rest on a few piece counts:
// a drawing from a model has 4 pieces, a landing adds a foot for 5, fx::post gives 5 and
// fx::standing gives 2.
class tst_SupportDraw : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. It matters because a failing
    // QVERIFY or QCOMPARE returns from the test at once, so a test that turned little supports on
    // may never reach its own line turning them off.
    void init()
    {
        TrelSupportParam *p = TrelSupportParam::Instance();
        p->setEditModeStyle(TrelSupportParam::EDIT_ADVANCED);
        p->setGenerateLittleSupport(false);
        p->setFootHeight(drawFootH, false);
        p->setBaseStyle(TrelSupportParam::BASE_POINT);
    }

    // The column d is the direction in which the support is expected to leave the model.
    // Directions flatter than 30 degrees below the horizontal are tilted down to that angle,
    // steeper ones stay as they are, and normals that point up start no drawing.
    void startFromModel_data()
    {
        QTest::addColumn<QVector3D>("normal");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QVector3D>("d");
        // The angle is 30 degrees in radians, so a normal of (0, 1, 0) is expected to become about
        // (0, 0.866, -0.5): same heading, tilted down.
        const float c = std::cos(0.5235987755833333f), s = std::sin(0.5235987755833333f);
        QTest::newRow("horizontal tilted to 30 below")
            << QVector3D(0, 1, 0) << true << QVector3D(0, c, -s);
        // Normalised this is about (0, 0.447, -0.894), some 63 degrees below the horizontal. That
        // is steeper than the limit, so the expected direction is the normal itself.
        const QVector3D steep = QVector3D(0, 1, -2).normalized();
        QTest::newRow("steeper kept") << steep << true << steep;
        // The last two rows bracket the tolerance for a normal that counts as horizontal: an
        // upward part of 5e-6 still starts a drawing and is tilted down, one of 1e-4 does not.
        QTest::newRow("a hair up tilted")
            << QVector3D(0, std::cos(5e-6f), std::sin(5e-6f)) << true << QVector3D(0, c, -s);
        QTest::newRow("up starts nothing")
            << QVector3D(0, std::cos(1e-4f), std::sin(1e-4f)) << false << QVector3D();
    }
    // Runs once per row above. The head node points back towards the model, hence -d, while its
    // end lies one head length from the pressed point along d.
    void startFromModel()
    {
        QFETCH(QVector3D, normal);
        QFETCH(bool, starts);
        QFETCH(QVector3D, d);
        fx::Bench b;
        const QVector3D p(1, 2, 10);
        b.manager.onDragingStart_GenSup_fromModel(b.a.data(), p, normal);
        QCOMPARE(b.manager.isGeneratingSupportByMouse(), starts);
        QCOMPARE(b.manager.drawnFromModel().isEmpty(), !starts);
        // Without a start the map is empty, so value() below would have no list to give and the
        // dereferences after it would fail.
        if (!starts)
            return;
        const auto list = b.manager.drawnFromModel().value(b.a.data());
        QCOMPARE(list->size(), 4);
        const fx::NodePtr head = fx::nodeOfType(list, fx::Node::SUPPORT_HEAD);
        QVERIFY(drawNear(head->direction, -d));
        const float headLen = TrelSupportParam::Instance()->supportHeadLength();
        QVERIFY(drawNear(head->endPoint, p + headLen * d));
        for (const fx::Piece &piece : std::as_const(*list))
            QVERIFY(drawInContainer(b, piece));
        // The pieces are in the scene at this point, yet nothing may be on the stack: a press
        // alone is no undoable step.
        QCOMPARE(b.stack.count(), 0);
    }

    // Covers the shape of a drawing straight after the press, for the three places it can start
    // from. The drawings replace one another on the same manager, so the empty container after the
    // cancel also shows that the little support from the first press is gone.
    void startLittleAndTrayAndBranch()
    {
        fx::Bench b;
        TrelSupportParam *param = TrelSupportParam::Instance();
        param->setGenerateLittleSupport(true);
        b.manager.onDragingStart_GenSup_fromModel(b.a.data(), {0, 0, 10}, {0, 0, -1});
        const fx::NodePtr little
            = fx::nodeOfType(b.manager.drawnFromModel().first(), fx::Node::SUPPORT_LITTLE);
        QVERIFY(little);
        QCOMPARE(little->length, 0.5f);
        QCOMPARE(little->startRadius, param->supportBodyRadius());
        QCOMPARE(little->endRadius, param->supportBodyRadius());
        param->setGenerateLittleSupport(false);

        // A new start throws the held drawing away first.
        b.manager.onDragingStart_GenSup_fromTray({3, 4, 0}, nullptr);
        QVERIFY(b.manager.drawnFromModel().isEmpty());
        const fx::NodePtr body = fx::nodeOfType(b.manager.drawnFromTray(), fx::Node::SUPPORT_BODY);
        QVERIFY(drawNear(body->startPoint, {3, 4, 3.0f}));
        // The lower end stops at the foot height, z = 1, because the foot fills the space down to
        // the tray.
        QVERIFY(drawNear(body->endPoint, {3, 4, drawFootH}));
        QCOMPARE(body->length, 3.0f);
        b.manager.onCancelDragingGenerateSupport();
        QCOMPARE(b.container->getNumChildren(), 0u);

        // A branch pressed on a piece whose node is another piece's starts at that start.
        const QList<fx::NodePtr> post = fx::post(5, 5);
        const fx::Supports s = b.give(b.a.data(), post);
        fx::NodePtr other = post.at(3);
        const QList<fx::NodePtr> spare = fx::standing(9, 9);
        const fx::Supports spareSupports = fx::build(nullptr, spare);
        const fx::Piece stranger = fx::pieceOf(spare.at(0));
        // Makes the pressed piece refer to a node that belongs to another piece. The drawing is
        // then expected at that node's start point, not at the pressed point (5, 5, 4) passed in
        // the next call.
        stranger->setTreeRelation(other);
        b.manager.onDragingStart_GenSup_fromSupport(stranger.data(), {5, 5, 4});
        const fx::NodePtr stub
            = fx::nodeOfType(b.manager.drawnFromSupport(), fx::Node::SUPPORT_BODY);
        QVERIFY(drawNear(stub->startPoint, other->startPoint));
        // Here piece and node belong together and the pressed point lies on the body's axis, so
        // the branch starts exactly there. The stub end works out as (5, 5, 4) + 0.5 * (0.1, 0.1,
        // 1) = (5.05, 5.05, 4.5).
        b.manager.onDragingStart_GenSup_fromSupport(fx::pieceOf(other).data(), {5, 5, 4});
        const fx::NodePtr onAxis
            = fx::nodeOfType(b.manager.drawnFromSupport(), fx::Node::SUPPORT_BODY);
        QVERIFY(drawNear(onAxis->startPoint, {5, 5, 4}));
        QVERIFY(drawNear(onAxis->endPoint, onAxis->startPoint + 0.5f * QVector3D(0.1f, 0.1f, 1)));
        // No drag followed the press, so the branch is dropped without a step and the model's own
        // list keeps the size it had when it was given.
        b.manager.onEndNoDragMouse();
        QCOMPARE(b.stack.count(), 0);
        QCOMPARE(b.manager.getAllSupports().value(b.a.data())->size(), s.pieces->size());
    }

    // The height of a support drawn up from the tray comes from the pointer's screen position and
    // the view. The same body node is watched through two views, then the drawing is released,
    // undone and redone.
    void trayDrawingHeight()
    {
        fx::Bench b;
        b.manager.onDragingStart_GenSup_fromTray({0, 0, 0}, nullptr);
        const fx::NodePtr body = fx::nodeOfType(b.manager.drawnFromTray(), fx::Node::SUPPORT_BODY);
        // Seen straight from above, sine of the tilt is 0: still a finite height.
        fx::viewFrom(*b.container, QMatrix4x4());
        QMatrix4x4 window;
        window.ortho(-50, 50, -50, 50, -100, 100);
        b.manager.setMatrix(window);
        b.manager.setScreenPosition({0, 0});
        b.manager.onDraging_GenSup_OnTray({0, 0, 0}, true, nullptr, {});
        QVERIFY(drawFiniteVec(body->startPoint));
        QVERIFY(drawNear(body->startPoint, {0, 0, drawFootH + 0.5f}));

        // From the front the top follows the pointer's height.
        QMatrix4x4 side;
        // Turning by -90 degrees about x sends world z to screen up, which gives a view from the
        // front where height can be read off the pointer.
        side.rotate(-90, 1, 0, 0);
        fx::viewFrom(*b.container, side);
        QMatrix4x4 frontWindow;
        // QMatrix4x4 calls multiply from the right, so a point passes through side first, then
        // ortho, then viewport. World z = 20 becomes 20 / 50 = 0.4 and then 50 + 50 * 0.4 = 70 on
        // the screen.
        frontWindow.viewport(0, 0, 100, 100);
        frontWindow.ortho(-50, 50, -50, 50, -100, 100);
        frontWindow *= side;
        b.manager.setMatrix(frontWindow);
        b.manager.setScreenPosition({50, 70});
        b.manager.onDraging_GenSup_OnTray({0, 0, 0}, true, nullptr, {});
        // A pointer at y = 70 corresponds to z = 20 under the matrix above. The band of 5 to
        // either side checks that the top follows the pointer without fixing how the foot or the
        // tilt enters into it.
        QVERIFY(body->startPoint.z() > 15.0f && body->startPoint.z() < 25.0f);
        QVERIFY(drawNear(body->direction, {0, 0, -1}));

        b.manager.onDragingEnd_GenSup_OnTray({}, true);
        QCOMPARE(b.stack.count(), 1);
        // Body and foot: a support drawn from the tray belongs to no model, so its two pieces are
        // filed in the detached list.
        QCOMPARE(b.manager.detachedSupports()->size(), 2);
        b.stack.undo();
        QCOMPARE(b.manager.detachedSupports()->size(), 0);
        QCOMPARE(b.container->getNumChildren(), 0u);
        b.stack.redo();
        QCOMPARE(b.manager.detachedSupports()->size(), 2);

        // A press without a drag keeps nothing.
        b.manager.onDragingStart_GenSup_fromTray({5, 0, 0}, nullptr);
        b.manager.onEndNoDragMouse();
        // QUndoStack::count() includes undone steps, so a stack left at 1 here means the press
        // without a drag pushed nothing; the two detached pieces are those of the redone support.
        QCOMPARE(b.stack.count(), 1);
        QCOMPARE(b.manager.detachedSupports()->size(), 2);
    }

    // Follows one held drawing onto the tray, along it, off it and back. The nodes in list and
    // body are fetched once and reused, so the checks also depend on the manager changing the
    // drawing in place instead of building a new one.
    void fromModelOverTray()
    {
        fx::Bench b;
        QSignalSpy changed(&b.manager, &TrelSupportManager::sig_supportChanged);
        b.manager.onDragingStart_GenSup_fromModel(b.a.data(), {0, 0, 10}, {0, 0, -1});
        const auto list = b.manager.drawnFromModel().first();
        const fx::NodePtr body = fx::nodeOfType(list, fx::Node::SUPPORT_BODY);
        b.manager.onDraging_GenSup_OnTray({2, 0, 0}, true, nullptr, {});
        const fx::NodePtr foot = fx::nodeOfType(list, fx::Node::SUPPORT_FOOT);
        QVERIFY(foot);
        QVERIFY(drawNear(body->endPoint, {2, 0, drawFootH}));
        // Direction and length are stored beside the two end points, so whatever moves an end has
        // to refresh both; otherwise the stored values would still describe the body before the
        // drag.
        QVERIFY(drawNear(body->direction, (body->endPoint - body->startPoint).normalized()));
        QCOMPARE(body->length, (body->endPoint - body->startPoint).length());
        // The landing files the drawing under its model at once, before any release: 4 pieces from
        // the press plus the new foot. Dropping the drawing later therefore has to take these
        // entries out again.
        QCOMPARE(b.manager.getAllSupports().value(b.a.data())->size(), 5);
        b.manager.onDraging_GenSup_OnTray({3, 0, 0}, true, nullptr, {});
        // Dragging along the tray moves the existing foot. A second foot node here would mean one
        // foot is added per mouse move.
        QCOMPARE(fx::nodeOfType(list, fx::Node::SUPPORT_FOOT), foot);
        QVERIFY(drawNear(foot->endPoint, {3, 0, 0}));

        // Off the tray: no foot, the body one radius short of the point.
        const QVector3D off(40, 0, 5);
        b.manager.onDraging_GenSup_OnTray(off, false, nullptr, {});
        QVERIFY(!fx::nodeOfType(list, fx::Node::SUPPORT_FOOT));
        // Removing the foot must also clear the body's link to it, or the body would go on
        // pointing at a node that has left the drawing.
        QCOMPARE(body->nextNode.toStrongRef(), fx::NodePtr());
        QVERIFY(std::abs((off - body->endPoint).length() - body->startRadius) < 1e-3f);
        // A non-finite tray point changes nothing.
        const QVector3D end = body->endPoint;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // A NaN coordinate would spread into end point, direction and length. The call is expected
        // to leave the drawing as it was, which is why the end point is compared exactly and not
        // with a tolerance.
        b.manager.onDraging_GenSup_OnTray({nan, 0, 0}, true, nullptr, {});
        QCOMPARE(body->endPoint, end);
        // Back on: a new foot; released on the tray: one step.
        b.manager.onDraging_GenSup_OnTray({1, 1, 0}, true, nullptr, {});
        QVERIFY(fx::nodeOfType(list, fx::Node::SUPPORT_FOOT));
        QCOMPARE(b.stack.count(), 0);
        // However often the foot came and went during the drag, the release makes one step, so a
        // single undo removes the whole support.
        b.manager.onDragingEnd_GenSup_OnTray({1, 1, 0}, true);
        QCOMPARE(b.stack.count(), 1);
        QVERIFY(b.manager.drawnFromModel().isEmpty());
        QCOMPARE(b.manager.getAllSupports().value(b.a.data())->size(), 5);
        b.stack.undo();
        // With its last support undone the model's key itself has to leave both maps; an empty
        // list or group left behind would fail here.
        QVERIFY(!b.manager.getAllSupportGroups().contains(b.a.data()));
        QVERIFY(!b.manager.getAllSupports().contains(b.a.data()));
        b.stack.redo();
        QCOMPARE(b.manager.getAllSupports().value(b.a.data())->size(), 5);
        QVERIFY(changed.count() > 0);
    }

    // Each drawing first lands on the tray, which files its pieces under the model. Dropping it
    // afterwards has to reverse that filing as well as empty the scene, and must not leave a step
    // that could bring it back.
    void discardedDrawingsLeaveTheStack()
    {
        fx::Bench b;
        // Released off the tray plane after a landing.
        b.manager.onDragingStart_GenSup_fromModel(b.a.data(), {0, 0, 10}, {0, 0, -1});
        b.manager.onDraging_GenSup_OnTray({2, 0, 0}, true, nullptr, {});
        b.manager.onDraging_GenSup_OnTray({40, 0, 5}, false, nullptr, {});
        // Created after the drags, so only signals sent by the release are counted: listeners have
        // to hear that the pieces filed by the landing are gone.
        QSignalSpy changed(&b.manager, &TrelSupportManager::sig_supportChanged);
        b.manager.onDragingEnd_GenSup_OnTray({40, 0, 5}, false);
        QVERIFY(changed.count() >= 1);
        QCOMPARE(b.stack.count(), 0);
        QVERIFY(!b.manager.getAllSupports().contains(b.a.data()));
        QCOMPARE(b.container->getNumChildren(), 0u);

        // Esc after a landing.
        b.manager.onDragingStart_GenSup_fromModel(b.a.data(), {0, 0, 10}, {0, 0, -1});
        b.manager.onDraging_GenSup_OnTray({2, 0, 0}, true, nullptr, {});
        b.manager.onCancelDragingGenerateSupport();
        QCOMPARE(b.stack.count(), 0);
        QVERIFY(!b.manager.isGeneratingSupportByMouse());
        QCOMPARE(b.container->getNumChildren(), 0u);

        // Released over another model: nothing kept, the next drawing starts clean.
        b.manager.onDragingStart_GenSup_fromModel(b.a.data(), {0, 0, 10}, {0, 0, -1});
        b.manager.onDraging_GenSup_OnTray({2, 0, 0}, true, nullptr, {});
        b.manager.onDragingEnd_GenSup_OnModel(b.b.data());
        QVERIFY(b.manager.drawnFromModel().isEmpty());
        QCOMPARE(b.stack.count(), 0);
        b.manager.onDragingStart_GenSup_fromModel(b.b.data(), {0, 0, 10}, {0, 0, -1});
        // Only the new model may be a key. If the drawing dropped over the other model had left
        // its entry, two keys would show up.
        QCOMPARE(b.manager.drawnFromModel().keys(), QList<TrelModelInstance *>{b.b.data()});
        b.manager.onEndNoDragMouse();
        QCOMPARE(b.container->getNumChildren(), 0u);
    }

    // The lower end of a held drawing can change between a foot on the tray and a head touching a
    // model. The upper pieces stay while the lower ones are exchanged, and the whole drag still
    // ends as one step.
    void lowerEndOnModelAndBack()
    {
        fx::Bench b;
        b.manager.onDragingStart_GenSup_fromModel(b.a.data(), {0, 0, 10}, {0, 0, -1});
        const auto list = b.manager.drawnFromModel().first();
        const fx::NodePtr body = fx::nodeOfType(list, fx::Node::SUPPORT_BODY);
        b.manager.onDraging_GenSup_OnTray({2, 0, 0}, true, nullptr, {});
        const fx::NodePtr foot = fx::nodeOfType(list, fx::Node::SUPPORT_FOOT);
        // A normal 10 degrees above the horizontal is raised to 30.
        const float ten = qDegreesToRadians(10.0f), thirty = qDegreesToRadians(30.0f);
        const QVector3D point(2, 0, 3);
        // The foot node is passed in to name the lower end that is to be replaced. The normal,
        // about (0.985, 0, 0.174), is too flat and is raised to 30 degrees, about (0.866, 0, 0.5),
        // with its heading kept.
        b.manager.onUpdateFootPositionOnModel_dragging(foot.data(), point,
                                                       QVector3D(std::cos(ten), 0, std::sin(ten)));
        QVERIFY(!fx::nodeOfType(list, fx::Node::SUPPORT_FOOT));
        const QVector3D d(std::cos(thirty), 0, std::sin(thirty));
        const fx::NodePtr head = fx::nodeOfType(list, fx::Node::SUPPORT_LOWER_HEAD);
        QVERIFY(head);
        QVERIFY(drawNear(head->direction, -d));
        const float headLen = TrelSupportParam::Instance()->supportHeadLength();
        // The body stops one head length away from the touched point, measured along the raised
        // normal, and the lower head fills that gap; both nodes must agree on the shared end.
        QVERIFY(drawNear(body->endPoint, point + headLen * d));
        QVERIFY(drawNear(head->endPoint, body->endPoint));
        QVERIFY(fx::nodeOfType(list, fx::Node::SUPPORT_INTERNAL_TOUCH));
        // The foot goes and three pieces take its place: 5 - 1 + 3 = 7. Going back to the tray has
        // to drop those three again, which gives the 5 checked further down.
        QCOMPARE(b.manager.getAllSupports().value(b.a.data())->size(), 7);
        // Back over the tray: the lower end becomes a foot again.
        b.manager.onDraging_GenSup_OnTray({4, 0, 0}, true, nullptr, {});
        QVERIFY(!fx::nodeOfType(list, fx::Node::SUPPORT_INTERNAL_TOUCH));
        QVERIFY(fx::nodeOfType(list, fx::Node::SUPPORT_FOOT));
        QVERIFY(drawNear(body->endPoint, {4, 0, drawFootH}));
        QCOMPARE(b.manager.getAllSupports().value(b.a.data())->size(), 5);
        b.manager.onDragingEnd_GenSup_OnTray({4, 0, 0}, true);
        QCOMPARE(b.stack.count(), 1);
        b.stack.undo();
        QVERIFY(!b.manager.getAllSupports().contains(b.a.data()));
        b.stack.redo();
        QCOMPARE(b.manager.getAllSupports().value(b.a.data())->size(), 5);
    }

    // Joins a drawing to a body already standing on the same model. The join is a pair of links,
    // the drawn body's nextNode and the target's preNodes, and undo and redo have to keep both
    // sides in step.
    void snapOntoBodyKeepsLinkedDrawing()
    {
        fx::Bench b;
        const QList<fx::NodePtr> post = fx::post(5, 0);
        b.give(b.a.data(), post);
        const fx::NodePtr target = post.at(3);
        b.manager.onDragingStart_GenSup_fromModel(b.a.data(), {0, 0, 10}, {0, 0, -1});
        const auto list = b.manager.drawnFromModel().first();
        const fx::NodePtr body = fx::nodeOfType(list, fx::Node::SUPPORT_BODY);
        b.manager.onDraging_GenSup_OnTray({2, 0, 0}, true, nullptr, {});
        // The drawn body ends on the target's axis as far from its top as the hit point,
        // the hit's offset from the axis kept in that distance; no foot.
        b.manager.onDraging_GenSup_OnTray({4, 0, 0}, true, fx::pieceOf(target).data(),
                                          {5.4f, 0, 6});
        QCOMPARE(b.manager.getMagneticSupportInstance(), fx::pieceOf(target).data());
        // The hit (5.4, 0, 6) is 0.4 off the axis and 3 below the target's top at z = 9, so the
        // distance is about 3.027 and the body is expected to end at about z = 5.973 on the axis.
        const float along = QVector3D(0.4f, 0, 3).length();
        QVERIFY(drawNear(body->endPoint, {5, 0, 9 - along}));
        QVERIFY(!fx::nodeOfType(list, fx::Node::SUPPORT_FOOT));
        // Never below the foot height.
        b.manager.onDraging_GenSup_OnTray({4, 0, 0}, true, fx::pieceOf(target).data(),
                                          {5, 0, 0.5f});
        // A hit at z = 0.5 lies 8.5 below the top and would put the end at 0.5, inside the foot's
        // height, so the end is held at z = 1.
        QVERIFY(drawNear(body->endPoint, {5, 0, drawFootH}));
        // Snaps to the target again so that the magnet is set before the next call, which has to
        // clear it.
        b.manager.onDraging_GenSup_OnTray({4, 0, 0}, true, fx::pieceOf(target).data(), {5, 0, 6});
        // Its own pieces are no candidates.
        b.manager.onDraging_GenSup_OnTray({4, 0, 0}, true, fx::pieceOf(body).data(), {0, 0, 8});
        QVERIFY(!b.manager.getMagneticSupportInstance());
        b.manager.onDraging_GenSup_OnTray({4, 0, 0}, true, fx::pieceOf(target).data(), {5, 0, 6});

        b.manager.onDragingEnd_GenSup_onSupport(fx::pieceOf(target).data(), {5, 0, 6});
        QCOMPARE(b.stack.count(), 1);
        QCOMPARE(body->nextNode.toStrongRef(), target);
        QCOMPARE(target->preNodes.count(body), 1);
        const auto pieces = b.manager.getAllSupports().value(b.a.data());
        // The drawing counts 4, not 5, because a body ending on another support has no foot; the
        // post it joined adds 5. Undo takes out the 4 and leaves the post.
        QCOMPARE(pieces->size(), 5 + 4);
        b.stack.undo();
        QCOMPARE(target->preNodes.count(body), 0);
        QCOMPARE(b.manager.getAllSupports().value(b.a.data())->size(), 5);
        b.stack.redo();
        QCOMPARE(target->preNodes.count(body), 1);
        QCOMPARE(b.manager.getAllSupports().value(b.a.data())->size(), 9);
    }

    // A support without a model is taken into the drawing's model already while the pointer hovers
    // over it. A release that keeps nothing therefore has to hand it back, just as undo does after
    // one that is kept.
    void snapOntoFreeSupportAndOffAxis()
    {
        fx::Bench b;
        const QList<fx::NodePtr> free = fx::standing(5, 0);
        b.giveDetached(free);
        b.manager.onDragingStart_GenSup_fromModel(b.a.data(), {0, 0, 10}, {0, 0, -1});
        const auto list = b.manager.drawnFromModel().first();
        b.manager.onDraging_GenSup_OnTray({4, 0, 0}, true, fx::pieceOf(free.at(0)).data(),
                                          {5, 0, 6});
        // The free support joins the model at once, and leaves the detached.
        QCOMPARE(fx::pieceOf(free.at(0))->instance(), b.a.data());
        QCOMPARE(b.manager.detachedSupports()->size(), 0);
        // Released with the body off the axis: nothing kept, the support given back.
        const fx::NodePtr body = fx::nodeOfType(list, fx::Node::SUPPORT_BODY);
        // Moves the end by hand from x = 5 to x = 6, so the body no longer meets the axis it
        // snapped to. The release has to test the geometry and not just rely on the magnet.
        body->endPoint += QVector3D(1, 0, 0);
        b.manager.onDragingEnd_GenSup_onSupport(nullptr, {});
        QCOMPARE(b.stack.count(), 0);
        QCOMPARE(fx::pieceOf(free.at(0))->instance(), nullptr);
        QCOMPARE(b.manager.detachedSupports()->size(), 2);

        // Kept on the axis: undo gives the free support back to the tray.
        b.manager.onDragingStart_GenSup_fromModel(b.a.data(), {0, 0, 10}, {0, 0, -1});
        b.manager.onDraging_GenSup_OnTray({4, 0, 0}, true, fx::pieceOf(free.at(0)).data(),
                                          {5, 0, 6});
        // Passing null still keeps the drawing: the release goes by the snap made during the drag,
        // not by the support handed to it.
        b.manager.onDragingEnd_GenSup_onSupport(nullptr, {});
        QCOMPARE(b.stack.count(), 1);
        QCOMPARE(fx::pieceOf(free.at(1))->instance(), b.a.data());
        b.stack.undo();
        QCOMPARE(fx::pieceOf(free.at(0))->instance(), nullptr);
        QCOMPARE(b.manager.detachedSupports()->size(), 2);
        QVERIFY(drawInContainer(b, fx::pieceOf(free.at(1))));
    }

    // A branch between two bodies turns into a connection, recorded in the connections of both
    // ends, while a branch that reaches the tray gets a foot and is linked through nextNode and
    // preNodes.
    void branchConnectionAndFoot()
    {
        fx::Bench b;
        const QList<fx::NodePtr> one = fx::standing(0, 0);
        const QList<fx::NodePtr> two = fx::standing(6, 0);
        b.giveDetached(one);
        b.giveDetached(two);
        b.manager.onDragingStart_GenSup_fromSupport(fx::pieceOf(one.at(0)).data(), {0, 0, 5});
        // Hovering its own start support: no snap, but the magnet names it.
        b.manager.onDraging_GenSup_OnTray({3, 0, 0}, false, fx::pieceOf(one.at(0)).data(),
                                          {0, 0, 6});
        QCOMPARE(b.manager.getMagneticSupportInstance(), fx::pieceOf(one.at(0)).data());
        b.manager.onDraging_GenSup_OnTray({3, 0, 0}, true, fx::pieceOf(two.at(0)).data(),
                                          {6, 0, 4});
        const fx::NodePtr c = fx::nodeOfType(b.manager.drawnFromSupport(), fx::Node::SUPPORT_BODY);
        QVERIFY(drawNear(c->endPoint, {6, 0, 4}));
        b.manager.onDragingEnd_GenSup_onSupport(fx::pieceOf(two.at(0)).data(), {6, 0, 4});
        QCOMPARE(b.stack.count(), 1);
        // The drawn body node itself changes type on release. The pointer c taken before the
        // release therefore still names the node that undo and redo put in and take out.
        QCOMPARE(c->type, fx::Node::SUPPORT_CONNECTION);
        QCOMPARE(one.at(0)->connections.count(c), 1);
        QCOMPARE(two.at(0)->connections.count(c), 1);
        // Two standing supports of 2 pieces each and the connection between them: 2 + 2 + 1 = 5.
        // Neither end has a model, so they stay detached.
        QCOMPARE(b.manager.detachedSupports()->size(), 5);
        b.stack.undo();
        QCOMPARE(b.manager.detachedSupports()->size(), 4);
        QCOMPARE(one.at(0)->connections.count(c), 0);
        b.stack.redo();
        QCOMPARE(one.at(0)->connections.count(c), 1);

        // A branch landing on the tray gets a foot; the step holds it as released.
        b.manager.onDragingStart_GenSup_fromSupport(fx::pieceOf(one.at(0)).data(), {0, 0, 5});
        b.manager.onDraging_GenSup_OnTray({-3, 0, 0}, true, nullptr, {});
        const auto list = b.manager.drawnFromSupport();
        const fx::NodePtr foot = fx::nodeOfType(list, fx::Node::SUPPORT_FOOT);
        QVERIFY(foot);
        b.manager.onDragingEnd_GenSup_OnTray({-3, 0, 0}, true);
        QCOMPARE(b.stack.count(), 2);
        // The branch is reached through the foot's back link, after which undo must clear the
        // branch's forward link and redo must restore both directions.
        const fx::NodePtr branch = foot->preNodes.first();
        b.stack.undo();
        QCOMPARE(branch->nextNode.toStrongRef(), fx::NodePtr());
        b.stack.redo();
        QCOMPARE(branch->nextNode.toStrongRef(), foot);
        QCOMPARE(foot->preNodes.count(branch), 1);
    }

    // Connecting a detached support to one that has a model pulls the whole detached support into
    // that model, foot included, not only the body the branch began on.
    void branchConnectionIntoModel()
    {
        fx::Bench b;
        const QList<fx::NodePtr> free = fx::standing(0, 0);
        b.giveDetached(free);
        const QList<fx::NodePtr> postA = fx::post(6, 0);
        b.give(b.a.data(), postA);
        b.manager.onDragingStart_GenSup_fromSupport(fx::pieceOf(free.at(0)).data(), {0, 0, 5});
        b.manager.onDraging_GenSup_OnTray({3, 0, 0}, true, fx::pieceOf(postA.at(3)).data(),
                                          {6, 0, 4});
        const fx::NodePtr c = fx::nodeOfType(b.manager.drawnFromSupport(), fx::Node::SUPPORT_BODY);
        b.manager.onDragingEnd_GenSup_onSupport(fx::pieceOf(postA.at(3)).data(), {6, 0, 4});
        QCOMPARE(b.stack.count(), 1);
        const auto listA = b.manager.getAllSupports().value(b.a.data());
        QCOMPARE(fx::pieceOf(free.at(0))->instance(), b.a.data());
        QVERIFY(listA->contains(fx::pieceOf(free.at(1))));
        QVERIFY(listA->contains(fx::pieceOf(c)));
        QCOMPARE(free.at(0)->connections.count(c), 1);
        QCOMPARE(postA.at(3)->connections.count(c), 1);
        // The post has 5 pieces; the detached support brings 2 and the connection 1. The same
        // listA is read after undo and redo, so the manager must go on using that list object.
        QCOMPARE(listA->size(), 5 + 3);
        b.stack.undo();
        QCOMPARE(fx::pieceOf(free.at(0))->instance(), nullptr);
        QCOMPARE(b.manager.detachedSupports()->size(), 2);
        QCOMPARE(listA->size(), 5);
        b.stack.redo();
        QVERIFY(listA->contains(fx::pieceOf(c)));
        QVERIFY(listA->contains(fx::pieceOf(free.at(0))));
        QCOMPARE(listA->size(), 5 + 3);
        QCOMPARE(postA.at(3)->connections.count(c), 1);
    }

    // A step has to remember the model it was made for. The branch is released on the second
    // model, undone, and then redone after another drawing has moved the magnet to a support of
    // the first.
    void littleBranchKeepsItsModel()
    {
        fx::Bench b;
        TrelSupportParam::Instance()->setGenerateLittleSupport(true);
        const QList<fx::NodePtr> postA = fx::post(0, 0);
        const QList<fx::NodePtr> postB = fx::post(6, 0);
        b.give(b.a.data(), postA);
        b.give(b.b.data(), postB);
        b.manager.onDragingStart_GenSup_fromSupport(fx::pieceOf(postA.at(3)).data(), {0, 0, 5});
        b.manager.onDraging_GenSup_OnTray({3, 0, 0}, true, fx::pieceOf(postB.at(3)).data(),
                                          {6, 0, 4});
        const auto list = b.manager.drawnFromSupport();
        b.manager.onDragingEnd_GenSup_onSupport(fx::pieceOf(postB.at(3)).data(), {6, 0, 4});
        QCOMPARE(b.stack.count(), 1);
        QCOMPARE(list->first()->instance(), b.b.data());
        b.stack.undo();
        // A later drawing whose magnet is on model A's support.
        b.manager.onDragingStart_GenSup_fromSupport(fx::pieceOf(postB.at(3)).data(), {6, 0, 5});
        b.manager.onDraging_GenSup_OnTray({3, 0, 0}, true, fx::pieceOf(postA.at(3)).data(),
                                          {0, 0, 4});
        // Pushing onto a QUndoStack deletes its undone steps, and the redo below needs one. The
        // cancel therefore runs with another stack set, and the bench's own stack is put back
        // before the local one goes out of scope.
        QUndoStack later;
        b.manager.setUndoRedoStack(&later);
        b.manager.onCancelDragingGenerateSupport();
        b.manager.setUndoRedoStack(&b.stack);
        b.stack.redo();
        // If redo took the model from the magnet's latest target, the pieces would land on the
        // first model here.
        for (const fx::Piece &p : std::as_const(*list))
            QCOMPARE(p->instance(), b.b.data());
        QVERIFY(b.manager.getAllSupports().value(b.b.data())->contains(list->first()));
        TrelSupportParam::Instance()->setGenerateLittleSupport(false);
    }

    // Goes through the things under the pointer that must not capture a drawing: a body of another
    // model, a head, and a piece without a node. A head still sets the magnet, but the drawing
    // keeps following the tray.
    void hoverOtherModelsAndHeads()
    {
        fx::Bench b;
        const QList<fx::NodePtr> other = fx::post(5, 0);
        b.give(b.b.data(), other);
        b.manager.onDragingStart_GenSup_fromModel(b.a.data(), {0, 0, 10}, {0, 0, -1});
        const auto list = b.manager.drawnFromModel().first();
        const fx::NodePtr body = fx::nodeOfType(list, fx::Node::SUPPORT_BODY);
        b.manager.onDraging_GenSup_OnTray({2, 0, 0}, true, nullptr, {});
        const QVector3D before = body->endPoint;
        // Another model's body: nothing changes.
        b.manager.onDraging_GenSup_OnTray({3, 0, 0}, true, fx::pieceOf(other.at(3)).data(),
                                          {5, 0, 6});
        QCOMPARE(body->endPoint, before);
        QVERIFY(fx::nodeOfType(list, fx::Node::SUPPORT_FOOT));
        // A head is followed like the tray while the magnet names it.
        b.manager.onDraging_GenSup_OnTray({3, 0, 0}, true, fx::pieceOf(other.at(1)).data(),
                                          {5, 0, 9.5f});
        QCOMPARE(b.manager.getMagneticSupportInstance(), fx::pieceOf(other.at(1)).data());
        QVERIFY(drawNear(fx::nodeOfType(list, fx::Node::SUPPORT_FOOT)->endPoint, {3, 0, 0}));
        // A piece whose node is gone is no candidate.
        const fx::Piece orphan = fx::pieceOf(other.at(3));
        const fx::NodePtr keep = orphan->treeRelation();
        orphan->setTreeRelation({});
        b.manager.onDraging_GenSup_OnTray({4, 0, 0}, true, orphan.data(), {5, 0, 6});
        QVERIFY(!b.manager.getMagneticSupportInstance());
        orphan->setTreeRelation(keep);
        // Calls without a drawing change nothing.
        b.manager.onCancelDragingGenerateSupport();
        b.manager.onDraging_GenSup_OnTray({4, 0, 0}, true, nullptr, {});
        b.manager.onDragingEnd_GenSup_OnTray({}, true);
        b.manager.onDragingEnd_GenSup_onSupport(nullptr, {});
        QCOMPARE(b.stack.count(), 0);
    }

    // Calls the manager's undo and redo entry points directly, without a stack, to check that they
    // can be repeated on pieces already in place and that owners and links come out as before.
    void replays()
    {
        fx::Bench b;
        // A single support's redo right after the push changes only the colours.
        b.manager.onDragingStart_GenSup_fromModel(b.a.data(), {0, 0, 10}, {0, 0, -1});
        b.manager.onDraging_GenSup_OnTray({2, 0, 0}, true, nullptr, {});
        const TrelSupportListMap drawn = b.manager.drawnFromModel();
        const auto group = b.manager.getAllSupportGroups().value(b.a.data());
        const int children = int(group->getNumChildren());
        // QUndoStack::push() runs redo at once, when the pieces are already in the group. Adding
        // them again would raise the child count or the size of the model's list.
        b.manager.onInternalRedoCustomDragSingle(drawn);
        QCOMPARE(int(group->getNumChildren()), children);
        QCOMPARE(b.manager.getAllSupports().value(b.a.data())->size(), 5);
        b.manager.onDragingEnd_GenSup_OnTray({}, true);

        // An attach between two models changes no owner.
        const QList<fx::NodePtr> postB = fx::post(8, 0);
        b.give(b.b.data(), postB);
        const QList<fx::NodePtr> postA = fx::post(-8, 0);
        const fx::Supports sa = b.give(b.a.data(), postA);
        CustomDragAttachSupportCommandInfo info;
        info.setDragingSupportTree(postA.at(3));
        info.setDragingModelInstance(b.a.data());
        info.setAttachSupportTree(postB.at(3));
        info.setNextSupportAttachModelInstance(b.b.data());
        info.setSpSupportList(sa.pieces);
        info.setDragingNextTree(postA.at(4));
        // Undo comes first because the dragged post still stands in its attached state here; the
        // redo then has to bring back the link from its body to its foot in both directions, with
        // the owner unchanged.
        b.manager.onInternalUndoCustomDragAttachSupport(info);
        b.manager.onInternalRedoCustomDragAttachSupport(info);
        for (const fx::Piece &p : std::as_const(*sa.pieces))
            QCOMPARE(p->instance(), b.a.data());
        QCOMPARE(postA.at(3)->nextNode.toStrongRef(), postA.at(4));
        QCOMPARE(postA.at(4)->preNodes.count(postA.at(3)), 1);

        // A connection from a tray support to a model's support takes the whole tray
        // support into the model on redo and gives it back on undo.
        const QList<fx::NodePtr> free = fx::standing(0, 6);
        b.giveDetached(free);
        const fx::NodePtr c
            = fx::node(fx::Node::SUPPORT_CONNECTION, {0, 6, 5}, {8, 0, 5}, 0.3f, 0.3f);
        const fx::Supports strut = fx::build(nullptr, {c});
        CustomDragConnectionCommandInfo conn;
        conn.setConnTree(c);
        conn.setStartSupportTree(free.at(0));
        conn.setEndSupportTree(postB.at(3));
        conn.setEndAttachModelInstance(b.b.data());
        // Only the body free.at(0) is named as the start, yet its foot free.at(1) has to move into
        // the model too, or one support would be split between two owners.
        b.manager.onInternalRedoCustomDragConnection(conn);
        const auto listB = b.manager.getAllSupports().value(b.b.data());
        QVERIFY(listB->contains(fx::pieceOf(free.at(0))));
        QVERIFY(listB->contains(fx::pieceOf(free.at(1))));
        QVERIFY(listB->contains(fx::pieceOf(c)));
        QCOMPARE(b.manager.detachedSupports()->size(), 0);
        b.manager.onInternalUndoCustomDragConnection(conn);
        QVERIFY(!listB->contains(fx::pieceOf(free.at(0))));
        QVERIFY(!listB->contains(fx::pieceOf(c)));
        QCOMPARE(fx::pieceOf(free.at(0))->instance(), nullptr);
        QCOMPARE(b.manager.detachedSupports()->size(), 2);
        QCOMPARE(free.at(0)->connections.size(), 0);
    }

    // A little branch released on a model is kept, and its detached start support goes into that
    // model along with it. Nothing was given to the model beforehand, so its list and group have
    // to be created by the release.
    void littleBranchFilesItsFreeStart()
    {
        fx::Bench b;
        TrelSupportParam::Instance()->setGenerateLittleSupport(true);
        const QList<fx::NodePtr> free = fx::standing(0, 0);
        b.giveDetached(free);
        b.manager.onDragingStart_GenSup_fromSupport(fx::pieceOf(free.at(0)).data(), {0, 0, 5});
        const auto list = b.manager.drawnFromSupport();
        b.manager.onDragingEnd_GenSup_OnModel(b.a.data());
        QCOMPARE(b.stack.count(), 1);
        const auto listA = b.manager.getAllSupports().value(b.a.data());
        QVERIFY(listA);
        QVERIFY(b.manager.getAllSupportGroups().value(b.a.data()));
        QVERIFY(listA->contains(fx::pieceOf(free.at(0))));
        QVERIFY(listA->contains(fx::pieceOf(free.at(1))));
        QVERIFY(listA->contains(list->first()));
        QCOMPARE(b.manager.detachedSupports()->size(), 0);
        b.stack.undo();
        QCOMPARE(fx::pieceOf(free.at(0))->instance(), nullptr);
        QCOMPARE(b.manager.detachedSupports()->size(), 2);
        // Undo returns the start support to the detached list but takes the branch out of the
        // scene, since the branch did not exist before the step.
        QVERIFY(!drawInContainer(b, list->first()));
        TrelSupportParam::Instance()->setGenerateLittleSupport(false);
    }

    // Repeats land, leave and land again for eight supports on one model. A foot left over from
    // the first landing would push the total beyond 8 * 5 = 40, and a step too many would show in
    // the stack count.
    void eightDrawingsFillEightPlaces()
    {
        fx::Bench b;
        for (int k = 0; k < 8; ++k) {
            b.manager.onDragingStart_GenSup_fromModel(b.a.data(), {float(k), 0, 10}, {0, 0, -1});
            b.manager.onDraging_GenSup_OnTray({float(k), 1, 0}, true, nullptr, {});
            b.manager.onDraging_GenSup_OnTray({float(k), 2, 0}, false, nullptr, {});
            b.manager.onDraging_GenSup_OnTray({float(k), 3, 0}, true, nullptr, {});
            b.manager.onDragingEnd_GenSup_OnTray({}, true);
        }
        QCOMPARE(b.stack.count(), 8);
        QCOMPARE(b.manager.getAllSupports().value(b.a.data())->size(), 8 * 5);
        for (int k = 0; k < 8; ++k)
            b.stack.undo();
        // Eight undos have to bring the model back to having no entry, so no piece may survive
        // from the feet that were dropped and rebuilt during the drags.
        QVERIFY(!b.manager.getAllSupports().contains(b.a.data()));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output is included after it; without
// that include the test's meta-object code would be undefined at link time.
TREL_TEST_GUILESS_MAIN(tst_SupportDraw)
#include "tst_supportdraw.moc"
