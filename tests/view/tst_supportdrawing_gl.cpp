/*
 * Draws supports with simulated mouse events in a shown TrelWorldView and checks their geometry,
 * their owner and their undo steps. A test opens a DrawViewScene, hovers over the start point,
 * presses, moves and releases, and reads the unfinished support from the global support manager
 * between the events. Moving the mouse leaves the undo count alone; the release adds one step.
 * Manager and parameters are shared by the whole process, so DrawViewScene puts them back at the
 * end. Without an OpenGL context the tests are skipped.
 */
#include "TrelTestMain.h"
#include "ViewTestScene.h"

#include "../support/SupportEditFixture.h"
#include "render/TrelSceneNode.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelWorldViewTransfrom.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportParam.h"

#include <QKeyEvent>

using namespace ViewTest;

namespace {

namespace dfx = SupportEditFixture;

// A shown view drawing supports in the Advanced style over the global manager.
struct DrawViewScene
{
    Scene scene;
    TrelSupportManager *supports = TrelSupportManager::getInstance();
    // Both settings are read when the object is created, before open() changes them, so the
    // destructor can restore them even if open() fails.
    TrelSupportParam::EditMode style = TrelSupportParam::Instance()->editModeStyle();
    bool little = TrelSupportParam::Instance()->generateLittleSupport();

    bool open(const QQuaternion &attitude)
    {
        supports->setUndoRedoStack(&scene.undo());
        if (!scene.open(640, 480, true))
            return false;
        // The style is set before the view enters support editing, and the camera is turned after
        // that; the final paint lets the following events work on a frame with this attitude.
        TrelSupportParam::Instance()->setEditModeStyle(TrelSupportParam::EDIT_ADVANCED);
        TrelSupportParam::Instance()->setGenerateLittleSupport(false);
        scene.view().onOperationModeChanged(TrelOperationMode::SupportEdit);
        scene.d()._camera->setAttitude(attitude);
        scene.paint();
        return true;
    }
    ~DrawViewScene()
    {
        TrelSupportParam::Instance()->setEditModeStyle(style);
        TrelSupportParam::Instance()->setGenerateLittleSupport(little);
        // A drawing still in progress is cancelled first, while the undo stack is attached.
        supports->onCancelDragingGenerateSupport();
        supports->setSupportGrowVertical(false);
        scene.undo().clear();
        supports->releaseSupports();
        // The stack belongs to the scene, which is destroyed after this body, so the shared
        // manager has to let go of it here.
        supports->setUndoRedoStack(nullptr);
    }
    // A cube of edge 20 on the tray's centre and the y of the face the view sees.
    TrelModelInstance *cubeFacing(float &front)
    {
        TrelModelInstance *cube = scene.addCube(20, 0, 0);
        // Which side faces the viewer is asked of the view, not assumed: hovering at half of the
        // cube's visible height range gives a point on the front face, with y near −10 or 10.
        hover(&scene.view(), at({0, 0, 15}));
        front = scene.d()._hoverPoint.y();
        return cube;
    }
    // The supports handed to the model as a generation would, counted.
    int give(TrelModelInstance *model, const QList<dfx::NodePtr> &nodes)
    {
        // The tests read their undo count after this call, so the handover itself does not enter
        // into the steps they compare.
        const dfx::Supports s = dfx::build(model, nodes);
        supports->internalAddSupportByInstance({{model, s.group}}, {{model, s.pieces}});
        scene.paint();
        return int(s.pieces->size());
    }
    TrelWorldView &view() { return scene.view(); }
    QPoint at(const QVector3D &world) { return scene.pixelOf(world); }
    // Counts the pieces hanging in the drawn container, whether or not a model owns them.
    unsigned shown() const { return supports->supportContainerNode()->getNumChildren(); }
};

// A post with touch and body radius 1 standing at (x, y) up to z 12.
QList<dfx::NodePtr> drawViewPost(float x, float y)
{
    using N = dfx::Node;
    // From the top: touch at 12, head down to 10, joint at 10, body down to 1, foot down to 0. The
    // order of the list matters, because the tests take the body as at(3).
    const QVector3D t(x, y, 12), h(x, y, 10), b(x, y, 1), f(x, y, 0);
    QList<dfx::NodePtr> nodes{
        dfx::node(N::SUPPORT_TOUCH, t, t, 1, 1), dfx::node(N::SUPPORT_HEAD, t, h, 1, 1),
        dfx::node(N::SUPPORT_JOINT, h, h, 1, 1), dfx::node(N::SUPPORT_BODY, h, b, 1, 1),
        dfx::node(N::SUPPORT_FOOT, b, f, 1, 1)};
    dfx::chain(nodes);
    return nodes;
}

bool drawViewShown(TrelSupportManager *m, const dfx::Piece &p)
{
    const auto children = m->supportContainerNode()->getChildren();
    return std::any_of(children.cbegin(), children.cend(),
                       [&](const auto &c) { return c.data() == p.data(); });
}

// Flattens the start and end points into one list, so that the geometry before an undo and after a
// redo can be compared in one step.
QList<QVector3D> drawViewShape(const QSharedPointer<TrelSupportList> &list)
{
    QList<QVector3D> out;
    for (const dfx::Piece &p : std::as_const(*list))
        out << p->treeRelation()->startPoint << p->treeRelation()->endPoint;
    return out;
}

// sendEvent() delivers straight to the widget and returns after handling, so the test depends
// neither on keyboard focus nor on the event loop.
void drawViewKey(QWidget *w, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

} // namespace

class tst_SupportDrawing : public QObject
{
    Q_OBJECT

private slots:
    void trayDrawingIsOneStep()
    {
        DrawViewScene t;
        // From the front and above, so that the tray is seen at a slant.
        if (!t.open(QQuaternion::fromAxisAndAngle(1, 0, 0, -60)))
            QSKIP("no OpenGL context");
        t.supports->setSupportGrowVertical(true);
        const unsigned before = t.shown();
        // The same pixel starts both drawings, the one that is kept and the one that is cancelled.
        const QPoint start = t.at({0, 0, 0});
        hover(&t.view(), start);
        sendMouse(&t.view(), QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(t.supports->isGeneratingSupportByMouse());
        const auto drawn = t.supports->drawnFromTray();
        QVERIFY(drawn);
        // The node is held across the moves, so the heights below come from the same object being
        // changed while the mouse moves.
        const dfx::NodePtr body = drawn->first()->treeRelation();
        // Widget y grows downwards, so subtracting 40 moves the mouse up.
        sendMouse(&t.view(), QEvent::MouseMove, start - QPoint(0, 40), Qt::NoButton,
                  Qt::LeftButton);
        const float high = body->startPoint.z();
        sendMouse(&t.view(), QEvent::MouseMove, start - QPoint(0, 80), Qt::NoButton,
                  Qt::LeftButton);
        // The top follows the mouse upwards.
        QVERIFY2(body->startPoint.z() > high, qPrintable(QString::number(high)));
        sendMouse(&t.view(), QEvent::MouseButtonRelease, start - QPoint(0, 80), Qt::LeftButton,
                  Qt::NoButton);
        QCOMPARE(t.scene.undo().count(), 1);
        // No model owns a support drawn on the tray; its two pieces go to the detached list, and
        // undo takes both out again.
        QCOMPARE(t.supports->detachedSupports()->size(), 2);
        t.scene.undo().undo();
        QCOMPARE(t.shown(), before);
        QCOMPARE(t.supports->detachedSupports()->size(), 0);

        // Esc mid-drawing leaves the stack as it was.
        sendMouse(&t.view(), QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        sendMouse(&t.view(), QEvent::MouseMove, start - QPoint(0, 40), Qt::NoButton,
                  Qt::LeftButton);
        drawViewKey(&t.view(), Qt::Key_Escape);
        QVERIFY(!t.supports->isGeneratingSupportByMouse());
        // count() includes undone steps, so it still reads 1 although nothing is applied; the
        // number of shown pieces confirms that the cancelled drawing is gone.
        QCOMPARE(t.scene.undo().count(), 1);
        QCOMPARE(t.shown(), before);
        // The button is still down after Esc, so its release arrives when no drawing is running
        // and must not add a step.
        sendMouse(&t.view(), QEvent::MouseButtonRelease, start - QPoint(0, 40), Qt::LeftButton,
                  Qt::NoButton);
        QCOMPARE(t.scene.undo().count(), 1);
    }

    void branchSnapHoldsAndConnects()
    {
        DrawViewScene t;
        // Tilted by 90 degrees the camera looks across the tray, so the two posts stand upright
        // side by side.
        if (!t.open(QQuaternion::fromAxisAndAngle(1, 0, 0, -90)))
            QSKIP("no OpenGL context");
        TrelModelInstance *cube = t.scene.addCube(10, 0, 0);
        QVERIFY(cube);
        const QList<dfx::NodePtr> left = drawViewPost(-20, 0);
        const QList<dfx::NodePtr> right = drawViewPost(20, 0);
        const dfx::Supports s = dfx::build(cube, left + right);
        t.supports->internalAddSupportByInstance({{cube, s.group}}, {{cube, s.pieces}});
        t.scene.paint();
        const int pieces = int(s.pieces->size());
        const int steps = t.scene.undo().count();

        // Height 5 lies on the post's body, which spans 1 to 10; pressing there starts a branch
        // from that support.
        const QPoint from = t.at({-20, 0, 5});
        hover(&t.view(), from);
        sendMouse(&t.view(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(t.supports->drawnFromSupport());
        const dfx::NodePtr branch = t.supports->drawnFromSupport()->first()->treeRelation();
        const QPoint onto = t.at({20, 0, 5});
        sendMouse(&t.view(), QEvent::MouseMove, onto, Qt::NoButton, Qt::LeftButton);
        // The snap target is the body of the right post, at(3) in its list.
        QCOMPARE(t.supports->getMagneticSupportInstance(), dfx::pieceOf(right.at(3)).data());
        const QVector3D snapped = branch->endPoint;
        // The end goes to the post's axis at x 20, not to the point on its surface under the
        // mouse.
        QVERIFY(std::abs(snapped.x() - 20.0f) < 1e-3f);
        // Nine pixels keep the snap; ten let it go.
        sendMouse(&t.view(), QEvent::MouseMove, onto + QPoint(9, 0), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(branch->endPoint, snapped);
        QCOMPARE(t.supports->getMagneticSupportInstance(), dfx::pieceOf(right.at(3)).data());
        sendMouse(&t.view(), QEvent::MouseMove, onto + QPoint(0, 10), Qt::NoButton, Qt::LeftButton);
        QVERIFY(branch->endPoint != snapped);
        // Back onto the body and released there: a strut, one undo step.
        sendMouse(&t.view(), QEvent::MouseMove, onto, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(t.supports->getMagneticSupportInstance(), dfx::pieceOf(right.at(3)).data());
        sendMouse(&t.view(), QEvent::MouseButtonRelease, onto, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(t.scene.undo().count(), steps + 1);
        // The branch only becomes a connection by being released on another support, and it adds a
        // single piece to the model.
        QCOMPARE(branch->type, dfx::Node::SUPPORT_CONNECTION);
        QCOMPARE(t.supports->getAllSupports().value(cube)->size(), pieces + 1);
        t.scene.undo().undo();
        QCOMPARE(t.supports->getAllSupports().value(cube)->size(), pieces);
        // Undo has to remove the link stored in the starting post as well, not just the piece.
        QCOMPARE(left.at(3)->connections.size(), 0);
    }

    void fromModelLandsSlidesAndSnaps()
    {
        DrawViewScene t;
        if (!t.open(QQuaternion::fromAxisAndAngle(1, 0, 0, -90)))
            QSKIP("no OpenGL context");
        float front = 0;
        TrelModelInstance *cube = t.cubeFacing(front);
        QVERIFY(cube);
        QVERIFY(std::abs(std::abs(front) - 10.0f) < 0.1f);
        // A post standing in front of the face, so that it is seen over the model.
        const float postY = front + (front < 0 ? -4.0f : 4.0f);
        // The post stands 4 in front of the face: with front at −10 it is at y −14, and its radius
        // of 1 leaves a gap of 3 to the model.
        const QList<dfx::NodePtr> post = drawViewPost(5, postY);
        const int pieces = t.give(cube, post);
        const int steps = t.scene.undo().count();

        const QPoint from = t.at({-5, front, 16});
        hover(&t.view(), from);
        sendMouse(&t.view(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(t.supports->drawnFromModel().keys(), QList<TrelModelInstance *>{cube});
        // The list is shared with the manager and changes during the drawing, so it is fetched
        // once and its contents are looked up again after the moves.
        const auto list = t.supports->drawnFromModel().first();
        const dfx::NodePtr body = dfx::nodeOfType(list, dfx::Node::SUPPORT_BODY);

        // Over the model the lower end lands with a lower head, then slides.
        sendMouse(&t.view(), QEvent::MouseMove, t.at({-5, front, 8}), Qt::NoButton, Qt::LeftButton);
        const dfx::NodePtr touch = dfx::nodeOfType(list, dfx::Node::SUPPORT_INTERNAL_TOUCH);
        QVERIFY(touch);
        QVERIFY(dfx::nodeOfType(list, dfx::Node::SUPPORT_LOWER_HEAD));
        QVERIFY(std::abs(touch->startPoint.y() - front) < 0.1f);
        QVERIFY(std::abs(touch->startPoint.z() - 8.0f) < 1.0f);
        sendMouse(&t.view(), QEvent::MouseMove, t.at({-2, front, 6}), Qt::NoButton, Qt::LeftButton);
        // The touch node was fetched before this move, so the check also shows that sliding
        // changes the existing node instead of replacing it.
        QVERIFY(std::abs(touch->startPoint.x() + 2.0f) < 1.0f);
        // Landed on the model, the support has seven pieces from the upper touch to the lower one.
        QCOMPARE(list->size(), 7);

        // Onto the post's body: cut back, the body ends on the post's axis, and the snap
        // holds under 9 pixels of jitter.
        const QPoint onto = t.at({5, postY, 6});
        sendMouse(&t.view(), QEvent::MouseMove, onto, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(t.supports->getMagneticSupportInstance(), dfx::pieceOf(post.at(3)).data());
        QVERIFY(!dfx::nodeOfType(list, dfx::Node::SUPPORT_INTERNAL_TOUCH));
        const QVector3D snapped = body->endPoint;
        QVERIFY(std::abs(snapped.x() - 5.0f) < 1e-3f && std::abs(snapped.y() - postY) < 1e-3f);
        // The offset (−9, 9) is 12.7 pixels away from the snap point and still holds, so the limit
        // is not on the straight distance. The jump to it from (9, 0) is 18 pixels sideways, so
        // the limit is not counted from the previous move either.
        for (const QPoint jitter : {QPoint(9, 0), QPoint(-9, 9), QPoint(0, -9)}) {
            sendMouse(&t.view(), QEvent::MouseMove, onto + jitter, Qt::NoButton, Qt::LeftButton);
            QCOMPARE(body->endPoint, snapped);
            QCOMPARE(t.supports->getMagneticSupportInstance(), dfx::pieceOf(post.at(3)).data());
        }
        sendMouse(&t.view(), QEvent::MouseMove, onto, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(t.scene.undo().count(), steps);

        // Released there: linked to the post and kept, one undo step.
        sendMouse(&t.view(), QEvent::MouseButtonRelease, onto, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(t.scene.undo().count(), steps + 1);
        // The body continues into the post's body, so the drawn support needs no lower end of its
        // own.
        QCOMPARE(body->nextNode.toStrongRef(), post.at(3));
        // Four of the seven landed pieces remain, because the lower section was cut away at the
        // snap.
        QCOMPARE(t.supports->getAllSupports().value(cube)->size(), pieces + 4);
        t.scene.undo().undo();
        QCOMPARE(t.supports->getAllSupports().value(cube)->size(), pieces);
        // The post keeps a link back to the drawn body, and undo has to clear that side too.
        QCOMPARE(post.at(3)->preNodes.count(body), 0);
        for (const dfx::Piece &p : std::as_const(*list))
            QVERIFY(!drawViewShown(t.supports, p));
    }

    void branchLandsThenSnaps()
    {
        DrawViewScene t;
        if (!t.open(QQuaternion::fromAxisAndAngle(1, 0, 0, -90)))
            QSKIP("no OpenGL context");
        float front = 0;
        TrelModelInstance *cube = t.cubeFacing(front);
        QVERIFY(cube);
        // The posts stand 4 in front of the face, so both are seen over the model and the space
        // between them shows the face.
        const float postY = front + (front < 0 ? -4.0f : 4.0f);
        const QList<dfx::NodePtr> left = drawViewPost(-6, postY);
        const QList<dfx::NodePtr> right = drawViewPost(6, postY);
        const int pieces = t.give(cube, left + right);
        const int steps = t.scene.undo().count();

        const QPoint from = t.at({-6, postY, 5});
        hover(&t.view(), from);
        sendMouse(&t.view(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        const auto list = t.supports->drawnFromSupport();
        QVERIFY(list);
        const dfx::NodePtr branch = list->first()->treeRelation();
        // Over the model between the posts: the branch lands on it.
        sendMouse(&t.view(), QEvent::MouseMove, t.at({0, front, 14}), Qt::NoButton, Qt::LeftButton);
        const dfx::NodePtr touch = dfx::nodeOfType(list, dfx::Node::SUPPORT_INTERNAL_TOUCH);
        QVERIFY(touch);
        QVERIFY(std::abs(touch->startPoint.y() - front) < 0.1f);
        // The model already counts the branch and the three pieces of its landed section while the
        // button is down; only the undo step waits for the release.
        QCOMPARE(t.supports->getAllSupports().value(cube)->size(), pieces + 4);
        QCOMPARE(t.scene.undo().count(), steps);
        // Then onto the other post: the landed section leaves, the end is on its axis.
        const QPoint onto = t.at({6, postY, 5});
        sendMouse(&t.view(), QEvent::MouseMove, onto, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(t.supports->getMagneticSupportInstance(), dfx::pieceOf(right.at(3)).data());
        // Only the branch itself remains once the landed section is gone.
        QCOMPARE(list->size(), 1);
        QVERIFY(std::abs(branch->endPoint.x() - 6.0f) < 1e-3f);
        sendMouse(&t.view(), QEvent::MouseButtonRelease, onto, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(t.scene.undo().count(), steps + 1);
        QCOMPARE(branch->type, dfx::Node::SUPPORT_CONNECTION);
        QCOMPARE(right.at(3)->connections.count(branch), 1);
        QCOMPARE(t.supports->getAllSupports().value(cube)->size(), pieces + 1);
        t.scene.undo().undo();
        QCOMPARE(t.supports->getAllSupports().value(cube)->size(), pieces);
        QCOMPARE(left.at(3)->connections.size(), 0);
        // The touch node is still held here, so its piece can be looked up although the drawing
        // dropped it.
        QVERIFY(!drawViewShown(t.supports, dfx::pieceOf(touch)));
    }

    void overTheTrayAndBackIsOneStep()
    {
        DrawViewScene t;
        if (!t.open(QQuaternion::fromAxisAndAngle(1, 0, 0, -60)))
            QSKIP("no OpenGL context");
        float front = 0;
        TrelModelInstance *cube = t.cubeFacing(front);
        QVERIFY(cube);
        // The sign points away from the model towards the viewer, so the positions below work for
        // either front side.
        const float outward = front < 0 ? -1.0f : 1.0f;
        const QList<dfx::NodePtr> free = dfx::standing(6, front + 4 * outward, 10, 1);
        const dfx::Supports s = dfx::build(nullptr, free);
        // Built without a model, the pieces have to be entered twice: in the detached list, which
        // keeps them as supports without an owner, and in the container, which shows them.
        for (const dfx::Piece &p : std::as_const(*s.pieces)) {
            t.supports->detachedSupports()->append(p);
            t.supports->supportContainerNode()->addChild(p);
        }
        t.scene.paint();
        const int steps = t.scene.undo().count();

        const QPoint from = t.at({-5, front, 16});
        hover(&t.view(), from);
        sendMouse(&t.view(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        const auto list = t.supports->drawnFromModel().value(cube);
        QVERIFY(list);
        const dfx::NodePtr body = dfx::nodeOfType(list, dfx::Node::SUPPORT_BODY);
        // Onto the free support: it joins the model at once.
        sendMouse(&t.view(), QEvent::MouseMove, t.at({6, front + 4 * outward, 6}), Qt::NoButton,
                  Qt::LeftButton);
        QCOMPARE(t.supports->getMagneticSupportInstance(), dfx::pieceOf(free.at(0)).data());
        // The snap hit only the first piece, but the whole free support changes owner, so the
        // second piece is checked too.
        QCOMPARE(dfx::pieceOf(free.at(0))->instance(), cube);
        QCOMPARE(dfx::pieceOf(free.at(1))->instance(), cube);
        // Over the empty tray: a foot; back on the model: it lands again.
        sendMouse(&t.view(), QEvent::MouseMove, t.at({-30, front + 10 * outward, 0}), Qt::NoButton,
                  Qt::LeftButton);
        QVERIFY(dfx::nodeOfType(list, dfx::Node::SUPPORT_FOOT));
        sendMouse(&t.view(), QEvent::MouseMove, t.at({-4, front, 8}), Qt::NoButton, Qt::LeftButton);
        // The foot belongs to the end on the tray and has to go when the support lands on the
        // model, or it would have two lower ends.
        QVERIFY(!dfx::nodeOfType(list, dfx::Node::SUPPORT_FOOT));
        QVERIFY(dfx::nodeOfType(list, dfx::Node::SUPPORT_INTERNAL_TOUCH));
        QCOMPARE(t.scene.undo().count(), steps);
        sendMouse(&t.view(), QEvent::MouseButtonRelease, t.at({-4, front, 8}), Qt::LeftButton,
                  Qt::NoButton);
        QCOMPARE(t.scene.undo().count(), steps + 1);
        // The pieces are copied out of the shared list, so the comparison after redo does not
        // depend on what undo does to that list.
        const QList<dfx::Piece> drawn = *list;
        const QList<QVector3D> released = drawViewShape(list);
        QCOMPARE(t.supports->getAllSupports().value(cube)->size(), drawn.size());
        // The support only snapped to went back to the tray.
        QCOMPARE(dfx::pieceOf(free.at(0))->instance(), nullptr);
        QCOMPARE(t.supports->detachedSupports()->size(), 2);

        t.scene.undo().undo();
        for (const dfx::Piece &p : drawn)
            QVERIFY(!drawViewShown(t.supports, p));
        // Undo removes the model's entry altogether, not just the pieces in it.
        QVERIFY(!t.supports->getAllSupports().contains(cube));
        for (const dfx::NodePtr &n : free) {
            QCOMPARE(dfx::pieceOf(n)->instance(), nullptr);
            QVERIFY(drawViewShown(t.supports, dfx::pieceOf(n)));
        }
        QCOMPARE(t.supports->detachedSupports()->size(), 2);
        t.scene.undo().redo();
        // Redo has to bring back the same piece objects in the same order, not equal copies; the
        // next check compares their geometry.
        QCOMPARE(*list, drawn);
        QVERIFY(drawViewShape(list) == released);
        QCOMPARE(t.supports->getAllSupports().value(cube)->size(), drawn.size());
        // The link from the body to its lower joint has to be restored as well, since later
        // editing follows the nodes and not the list.
        QCOMPARE(body->nextNode.toStrongRef(),
                 dfx::nodeOfType(list, dfx::Node::SUPPORT_LOWER_JOINT));
    }
};

TREL_TEST_WIDGETS_MAIN(tst_SupportDrawing)
#include "tst_supportdrawing_gl.moc"
