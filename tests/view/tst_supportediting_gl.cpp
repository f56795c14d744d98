/*
 * Drives the support editing mode of the 3D view with synthetic mouse and key events and checks
 * the outcome in the view's private state, the global support manager, the undo count and, in
 * places, painted pixels. A typical test opens an EditScene, gives a model its supports through
 * Posts, turns a world point into a pixel and hovers there before it presses. Where the branch
 * taken by a press matters, DebugLines tells it by the text that was logged. The support manager
 * and the support parameters are singletons that outlive a test, so EditScene's destructor puts
 * them back. Without an OpenGL context the tests skip.
 */
#include "TrelTestMain.h"
#include "ViewTestScene.h"

#include "../support/SupportEditFixture.h"
#include "render/TrelDragRect.h"
#include "render/TrelSceneNode.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelHemispheroidIndicator.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/TrelWorldViewTransfrom.h"
#include "scenegraph/Uniform.h"
#include "support/TrelCreateSupports.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportParam.h"

#include <QKeyEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>

#include <cmath>

using namespace ViewTest;

namespace {

namespace sfx = SupportEditFixture;

// An ASCII STL of loose triangles.
QString writeTriangles(const QString &path, const QList<QList<QVector3D>> &triangles)
{
    QFile file(path);
    // An empty path tells the caller that the file could not be opened; on success the path comes
    // back, so the call can be passed straight on to addStl.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // Declared after the file, so the stream is destroyed first and flushes its text while the
    // file is still open.
    QTextStream out(&file);
    out << "solid faces\n";
    for (const QList<QVector3D> &t : triangles) {
        // The normal follows from the order of the corners, so a caller decides which side is
        // outward by its winding. Swapping two corners turns the face over.
        const QVector3D n = QVector3D::normal(t[0], t[1], t[2]);
        out << "facet normal " << n.x() << ' ' << n.y() << ' ' << n.z() << "\n outer loop\n";
        for (const QVector3D &v : t)
            out << "  vertex " << v.x() << ' ' << v.y() << ' ' << v.z() << '\n';
        out << " endloop\nendfacet\n";
    }
    out << "endsolid faces\n";
    return path;
}

// A 3 mm square centred at (0, 0, height), its outward normal tilted by `tilt` degrees from
// straight down towards +x, and two slivers at x = +-12 down to the tray, so that the model
// neither moves up nor sideways when it is put on the tray.
QList<QList<QVector3D>> tiltedFace(float tilt, float height)
{
    const float a = qDegreesToRadians(tilt);
    const QVector3D c(0, 0, height);
    // u and w are half edges, 1.5 mm each. Tilting turns u in the x-z plane, so the centre stays
    // at `height` while the edges rise and sink: at 61 degrees the lower edge lies 1.5 * sin 61 =
    // 1.31 mm below it.
    const QVector3D u(1.5f * std::cos(a), 0, 1.5f * std::sin(a)), w(0, 1.5f, 0);
    const QVector3D p0 = c - u - w, p1 = c + u - w, p2 = c + u + w, p3 = c - u + w;
    // The winding makes the normal w x u, which is proportional to (sin tilt, 0, -cos tilt):
    // straight down at 0 degrees and leaning to +x as the tilt grows. The other winding would make
    // the face look up.
    QList<QList<QVector3D>> t{{p0, p2, p1}, {p0, p3, p2}};
    for (const float x : {-12.0f, 12.0f})
        t.append({QVector3D(x, -1, 0), QVector3D(x, 1, 0), QVector3D(x, 0, 0.1f)});
    return t;
}

QVector4D indicatorColour(TrelWorldViewPrivate &d)
{
    // A missing uniform gives the zero vector. The colours expected by the tests have alpha 1, so
    // it cannot pass for one of them.
    const auto u = d._hemispheroidIndicator->getOrCreateStateSet()->getUniform("color");
    return u ? u->getValue().value<QVector4D>() : QVector4D();
}

bool nearColour(const QVector4D &a, const QVector4D &b)
{
    // The distance runs over all four channels, so a differing alpha fails as well as a differing
    // hue.
    return (a - b).length() < 1e-4f;
}

// A post standing on the tray at (x, y) from top down, with touch and body radius 1 so that
// it shows a few pixels wide; its pieces are the model's supports.
struct Post
{
    // Ordered as makePost fills it: 0 touch, 1 head, 2 joint, 3 body, 4 foot. The accessors and
    // several tests index into this list directly, so a change of order has to be made in all of
    // them. The accessors need a filled list.
    QList<sfx::NodePtr> nodes;
    sfx::Piece touch() const { return sfx::pieceOf(nodes.at(0)); }
    sfx::Piece head() const { return sfx::pieceOf(nodes.at(1)); }
    sfx::Piece body() const { return sfx::pieceOf(nodes.at(3)); }
};

Post makePost(float x, float y, float top)
{
    using N = sfx::Node;
    // With top 12 the touch sits at z 12, the head runs from 12 to 10, the joint sits at 10, the
    // body runs from 10 to 1 and the foot from 1 to 0. The top has to be above 3, or the body
    // would have no length left.
    const QVector3D t(x, y, top), h(x, y, top - 2.0f), b(x, y, 1.0f), f(x, y, 0.0f);
    Post p;
    p.nodes = {
        sfx::node(N::SUPPORT_TOUCH, t, t, 1.0f, 1.0f), sfx::node(N::SUPPORT_HEAD, t, h, 1.0f, 1.0f),
        sfx::node(N::SUPPORT_JOINT, h, h, 1.0f, 1.0f), sfx::node(N::SUPPORT_BODY, h, b, 1.0f, 1.0f),
        sfx::node(N::SUPPORT_FOOT, b, f, 1.0f, 1.0f)};
    sfx::chain(p.nodes);
    return p;
}

// The debug lines written while it lives.
struct DebugLines
{
    // Qt takes a plain function pointer as message handler, so the lambda can capture nothing and
    // reaches the list through this static. It points to the newest object, which is why one of
    // these should live at a time.
    static QStringList *lines;
    QtMessageHandler previous;
    QStringList seen;
    DebugLines()
    {
        lines = &seen;
        // Messages are not passed on to the previous handler while this one is installed; debug
        // lines go to `seen`, and other types are dropped.
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &, const QString &m) {
                if (type == QtDebugMsg && lines)
                    lines->append(m);
            });
    }
    ~DebugLines()
    {
        // The old handler comes back before the pointer is cleared, and `seen` is destroyed after
        // both, so no message can reach a dead list.
        qInstallMessageHandler(previous);
        lines = nullptr;
    }
};
QStringList *DebugLines::lines = nullptr;

// A shown view in support editing over the global support manager, with its undo stack.
struct EditScene
{
    // The destructor body runs before the members are destroyed, so the scene and its undo stack
    // are still there for the clean-up. `style` is read at construction, before a test can change
    // it.
    Scene scene;
    TrelSupportManager *supports = TrelSupportManager::getInstance();
    TrelSupportParam::EditMode style = TrelSupportParam::Instance()->editModeStyle();

    bool open(bool topView = true)
    {
        // The manager gets the stack before the view is opened, so that edits made later in the
        // test are counted in scene.undo(). If opening fails the destructor still takes the stack
        // away again.
        supports->setUndoRedoStack(&scene.undo());
        if (!scene.open(640, 480, topView))
            return false;
        scene.view().onOperationModeChanged(TrelOperationMode::SupportEdit);
        scene.paint();
        return true;
    }
    ~EditScene()
    {
        // A test may leave early through a failed check or a skip, so the shared settings are
        // restored here and not at the end of each test. The manager outlives this object: the
        // history is emptied, the supports are released, and last the manager lets go of a stack
        // that ends with the scene.
        TrelSupportParam::Instance()->setEditModeStyle(style);
        supports->setSupportGrowVertical(false);
        scene.undo().clear();
        supports->releaseSupports();
        supports->setUndoRedoStack(nullptr);
    }
    // A 10 mm cube at the centre and a post standing beside it at (20, 0) up to z 12.
    TrelModelInstance *cube = nullptr;
    // Kept as a member so that the nodes stay alive for the whole test and can be compared with
    // what the view reports.
    Post post;
    bool openWithPost()
    {
        if (!open())
            return false;
        // The cube has to exist before the post, because supports are handed over as belonging to
        // a model. The cube covers x -5 to 5, so the post at x 20 is clear of it.
        cube = scene.addCube(10, 0, 0);
        post = makePost(20, 0, 12);
        give(cube, {post});
        return cube != nullptr;
    }
    TrelWorldView &view() { return scene.view(); }
    TrelWorldViewPrivate &d() { return scene.d(); }
    // All supports of the model at once: a second hand-over replaces the first.
    void give(TrelModelInstance *model, const QList<Post> &posts)
    {
        QList<sfx::NodePtr> nodes;
        for (const Post &post : posts)
            nodes += post.nodes;
        // The group and the pieces come from one build over the nodes of all posts, so that both
        // arguments of the hand-over describe the same supports.
        const sfx::Supports s = sfx::build(model, nodes);
        supports->internalAddSupportByInstance({{model, s.group}}, {{model, s.pieces}});
        scene.paint();
    }
    // The pixel holds for the present camera only. After lookFrom or a change of camera distance
    // it has to be asked for again.
    QPoint at(const QVector3D &world) { return scene.pixelOf(world); }
    void lookFrom(const QQuaternion &attitude)
    {
        // Tests turn by 180 degrees about x to look from below and by -90 degrees to look from the
        // front, where the side of a post can be hit.
        d()._camera->setAttitude(attitude);
        scene.paint();
    }
};

} // namespace

// The slots do not build on one another: each opens a scene of its own, so they can be run singly
// or in another order. Qt Test pairs hoverRule with hoverRule_data by name and runs it once per
// row.
class tst_SupportEditing : public QObject
{
    Q_OBJECT
private slots:
    void hoverRule_data();
    void hoverRule();
    void dragNeverAdds();
    void frontPieceWinsTheHover();
    void hoverLooks();
    void pressSelectsWholeSupport();
    void pressOnBodyIsNoGrab();
    void bandSelectsSupports();
    void arrowKeysTiltAndDeleteRemoves();
    void releaseWithoutDragMovementDoesNothing();
    void advancedPresses();
    void advancedTrayPresses();
    void magneticHold();
    void editModeChangeForgetsEditedPiece();
    void deletedHoveredSupportLeavesNoStalePointer();
    void badInput();
    void whiteLineSlot();
    void generatedSupports();
};

void tst_SupportEditing::hoverRule_data()
{
    QTest::addColumn<float>("tilt");
    QTest::addColumn<float>("height");
    QTest::addColumn<bool>("addable");
    // The rows come in pairs on either side of a limit, one between 59 and 61 degrees and one
    // between z 0.4 and 0.6. In each pair the other quantity is well within what is allowed, so a
    // failing row tells which limit moved.
    QTest::newRow("59 degrees from straight down") << 59.0f << 5.0f << true;
    QTest::newRow("61 degrees from straight down") << 61.0f << 5.0f << false;
    QTest::newRow("straight down at z 0.6") << 0.0f << 0.6f << true;
    QTest::newRow("straight down at z 0.4") << 0.0f << 0.4f << false;
}

void tst_SupportEditing::hoverRule()
{
    QFETCH(float, tilt);
    QFETCH(float, height);
    QFETCH(bool, addable);
    EditScene t;
    if (!t.open(false))
        QSKIP("no OpenGL context");
    const QString path = writeTriangles(t.scene.filePath("face.stl"), tiltedFace(tilt, height));
    TrelModelInstance *model = t.scene.addStl(path, 0, 0);
    QVERIFY(model);
    // Seen from below.
    t.lookFrom(QQuaternion::fromAxisAndAngle(1, 0, 0, 180));
    // The centre of the square keeps its place whatever the tilt, so the same aim serves all rows.
    const QPoint p = t.at(QVector3D(0, 0, height));
    hover(&t.view(), p);
    QVERIFY(t.d()._rayHitsModel);
    QCOMPARE(t.d()._hoveredInstance, model);
    QCOMPARE(t.d().supportEditInput().supportAddable(), addable);
    // Green says that a click would add a support, orange red that it would not. The uniform is
    // checked first and the painted pixels further down, so a failure shows whether the rule or
    // the drawing went wrong.
    const QVector4D colour = addable ? QVector4D(0.0f, 0.91372f, 0.0f, 1.0f)
                                     : QVector4D(0.86274f, 0.28235f, 0.07843f, 1.0f);
    QVERIFY(nearColour(indicatorColour(t.d()), colour));
    QVERIFY(t.d()._hemispheroidIndicator->isVisible());
    QVERIFY(t.d()._sceneNode->getWhiteLineEnable());
    // Compared with the hit point and not with `height`, because the ray through a whole pixel may
    // miss the exact centre. On the face tilted by 59 degrees, 0.1 mm sideways already changes z
    // by 0.17 mm.
    QVERIFY(std::abs(t.d()._sceneNode->getWhiteLineHeight() - t.d()._hoverPoint.z()) < 1e-4);
    // The hemisphere shows in its colour around the hit.
    const QImage shot = t.scene.paint();
    // Searches 17 by 17 pixels around the hit. The plain colours differ by far more than the
    // margin of 60, 233 against 0 for green and 220 against 72 for red, while grey pixels have
    // nearly equal channels and do not count.
    bool shown = false;
    for (int dy = -8; dy <= 8 && !shown; ++dy)
        for (int dx = -8; dx <= 8 && !shown; ++dx) {
            const QColor c = shot.pixelColor(p + QPoint(dx, dy));
            shown = addable ? c.green() > c.red() + 60 : c.red() > c.green() + 60;
        }
    QVERIFY(shown);

    // A click adds one support in one undo step, only where the rule allows.
    const int steps = t.scene.undo().count();
    click(&t.view(), p);
    QCOMPARE(t.scene.undo().count(), steps + (addable ? 1 : 0));
    QCOMPARE(t.supports->checkInstanceSupports(model), addable);

    // The hover ends with the mode.
    t.view().onOperationModeChanged(TrelOperationMode::Move);
    // Leaving the mode with the mouse still over the face must hide both hints without a further
    // mouse move.
    QVERIFY(!t.d()._hemispheroidIndicator->isVisible());
    QVERIFY(!t.d()._sceneNode->getWhiteLineEnable());
}

void tst_SupportEditing::dragNeverAdds()
{
    EditScene t;
    if (!t.open(false))
        QSKIP("no OpenGL context");
    TrelModelInstance *model = t.scene.addStl(
        writeTriangles(t.scene.filePath("face.stl"), tiltedFace(0.0f, 5.0f)), 0, 0);
    t.lookFrom(QQuaternion::fromAxisAndAngle(1, 0, 0, 180));
    const QPoint p = t.at(QVector3D(0, 0, 5));
    hover(&t.view(), p);
    QVERIFY(t.d().supportEditInput().supportAddable());
    // The path goes 2 pixels away and back, so it ends on the pixel where it began. The distance
    // between press and release would not tell it from a click; the movement in between has to
    // cancel the adding.
    drag(&t.view(), p, {p + QPoint(2, 0), p});
    QVERIFY(!t.d().supportEditInput().supportAddable());
    QVERIFY(!t.supports->checkInstanceSupports(model));
}

void tst_SupportEditing::frontPieceWinsTheHover()
{
    EditScene t;
    if (!t.open())
        QSKIP("no OpenGL context");
    TrelModelInstance *cube = t.scene.addCube(10, 0, 0);
    // Seen from above, the first post rises 5 mm out of the cube's top at z 10, while the second
    // ends at z 8 and is buried in it. Each hover thus has two candidates on its ray and the
    // nearer one must win.
    const Post above = makePost(0, 0, 15), inside = makePost(3, 3, 8);
    t.give(cube, {above, inside});

    hover(&t.view(), t.at({0, 0, 15}));
    QVERIFY(t.d().supportEditInput().rayHitsSupport());
    QVERIFY(!t.d()._rayHitsModel);
    QCOMPARE(t.d().supportEditInput().hoveredSupport(), above.touch().data());
    QVERIFY(!t.d()._hemispheroidIndicator->isVisible());

    // Aims at the cube's top face right over the buried post. The piece found by the hover before
    // must also be forgotten, not just outdone.
    hover(&t.view(), t.at({3, 3, 10}));
    QVERIFY(t.d()._rayHitsModel);
    QVERIFY(!t.d().supportEditInput().rayHitsSupport());
    QCOMPARE(t.d().supportEditInput().hoveredSupport(), nullptr);
    QCOMPARE(t.d()._hoveredInstance, cube);
}

void tst_SupportEditing::hoverLooks()
{
    EditScene t;
    if (!t.openWithPost())
        QSKIP("no OpenGL context");
    const Post &post = t.post;
    const QPoint on = t.at({20, 0, 12}), off = t.at({-30, -30, 0});
    // The looks are compared by identity of the state set, so leaving the piece has to give back
    // the very same object and not an equal copy.
    const auto own = post.touch()->getStateSet();

    hover(&t.view(), on);
    QCOMPARE(post.touch()->getStateSet(), t.d()._hoveredSupportInstanceStateSet);
    hover(&t.view(), off);
    QCOMPARE(post.touch()->getStateSet(), own);

    // A selected piece keeps its look under the mouse and after it.
    hover(&t.view(), on);
    click(&t.view(), on);
    const auto selected = post.touch()->getStateSet();
    QVERIFY(selected != t.d()._hoveredSupportInstanceStateSet);
    // The mouse leaves and returns because both crossings change the look of an unselected piece:
    // leaving must not restore the unselected look, and entering must not put the hover look over
    // the selected one.
    hover(&t.view(), off);
    hover(&t.view(), on);
    QCOMPARE(post.touch()->getStateSet(), selected);
}

void tst_SupportEditing::pressSelectsWholeSupport()
{
    EditScene t;
    if (!t.openWithPost())
        QSKIP("no OpenGL context");
    const Post &post = t.post;
    DebugLines log;
    const QPoint on = t.at({20, 0, 12});
    const int steps = t.scene.undo().count();
    hover(&t.view(), on);
    // The press is sent without its release, so the checks below see the state while the button is
    // still down. Selection and its undo step belong to the press.
    sendMouse(&t.view(), QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(t.d().supportEditInput().editedSupport(), post.touch().data());
    // The press landed on the touch; asking for the body shows that the selection spread over the
    // whole support.
    QVERIFY(t.supports->hasSelectedThisSupport(post.body().data()));
    QCOMPARE(t.scene.undo().count(), steps + 1);
    QVERIFY(!t.supports->tempSelection().isEmpty()); // its end is grabbed
    sendMouse(&t.view(), QEvent::MouseButtonRelease, on, Qt::LeftButton, Qt::NoButton);
}

void tst_SupportEditing::pressOnBodyIsNoGrab()
{
    EditScene t;
    if (!t.openWithPost())
        QSKIP("no OpenGL context");
    const Post &post = t.post;
    // A body is selected with its support but not grabbed.
    t.lookFrom(QQuaternion::fromAxisAndAngle(1, 0, 0, -90));
    // At z 5 the ray meets the body, which runs from z 10 to 1. From above it could not be hit, as
    // the touch of the same radius covers it.
    const QPoint body = t.at({20, 0, 5});
    hover(&t.view(), body);
    QCOMPARE(t.d().supportEditInput().hoveredSupport(), post.body().data());
    // The start is copied before the drag, since the node itself would be changed by a move.
    const QVector3D top = post.nodes.at(3)->startPoint;
    const int steps = t.scene.undo().count();
    // The last point is 30 pixels to the side, so a body that had been grabbed would show a clear
    // shift.
    drag(&t.view(), body, {body + QPoint(0, 20), body + QPoint(30, 20)});
    QVERIFY(t.supports->hasSelectedThisSupport(post.touch().data()));
    // The body did not move, and only the selection was recorded.
    QCOMPARE(post.nodes.at(3)->startPoint, top);
    QCOMPARE(t.scene.undo().count(), steps + 1);
}

void tst_SupportEditing::bandSelectsSupports()
{
    EditScene t;
    if (!t.openWithPost())
        QSKIP("no OpenGL context");
    const Post &post = t.post;
    // The two points are opposite corners of a 12 mm square on the tray around the post at (20,
    // 0), which is 1 mm in radius and so lies well inside the band.
    const QPoint from = t.at({14, 6, 0}), to = t.at({26, -6, 0});
    const int steps = t.scene.undo().count();
    hover(&t.view(), from);
    // The press has to begin on empty tray; on a piece it would select that piece and open no
    // band.
    QCOMPARE(t.d().supportEditInput().hoveredSupport(), nullptr);
    sendMouse(&t.view(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&t.view(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    QVERIFY(t.d()._dragRect->getVisible());
    const auto colour = t.d()._dragRect->getOrCreateStateSet()->getUniform("color");
    QVERIFY(colour);
    QVERIFY(nearColour(colour->getValue().value<QVector4D>(), QVector4D(0.2f, 0.71f, 0.9f, 0.5f)));
    // Blended over the dark background at the band's centre, away from the post.
    const QColor shown = t.scene.paint().pixelColor(t.at({17, 4, 0}));
    // At alpha 0.5 the band adds about (0.9 - 0.2) * 0.5 * 255 = 89 more blue than red, so the
    // margin of 40 leaves room for a background with a tint of its own.
    QVERIFY2(shown.blue() > shown.red() + 40, qPrintable(shown.name()));
    sendMouse(&t.view(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!t.d()._dragRect->getVisible());
    QVERIFY(t.supports->hasSelectedThisSupport(post.touch().data()));
    QVERIFY(t.supports->hasSelectedThisSupport(post.body().data()));
    // The band is one undo step, however many pieces it takes in; here it is the five pieces of
    // one post.
    QCOMPARE(t.scene.undo().count(), steps + 1);
}

void tst_SupportEditing::arrowKeysTiltAndDeleteRemoves()
{
    EditScene t;
    if (!t.openWithPost())
        QSKIP("no OpenGL context");
    TrelModelInstance *cube = t.cube;
    const Post &post = t.post;
    const QPoint on = t.at({20, 0, 12});
    hover(&t.view(), on);
    click(&t.view(), on);
    const int steps = t.scene.undo().count();
    const QVector3D before = post.nodes.at(1)->direction;
    // Two key presses in a row must merge into one undo step, which the count below checks. A
    // single press could not show the merging.
    QTest::keyClick(&t.view(), Qt::Key_Right);
    QTest::keyClick(&t.view(), Qt::Key_Right);
    QVERIFY(post.nodes.at(1)->direction != before);
    QCOMPARE(t.scene.undo().count(), steps + 1);
    QTest::keyClick(&t.view(), Qt::Key_Delete);
    QVERIFY(!t.supports->checkInstanceSupports(cube));
}

void tst_SupportEditing::releaseWithoutDragMovementDoesNothing()
{
    EditScene t;
    if (!t.openWithPost())
        QSKIP("no OpenGL context");
    const Post &post = t.post;
    const QPoint on = t.at({20, 0, 12});
    hover(&t.view(), on);
    QList<QVector3D> ends;
    // Start and direction of the five nodes make ten vectors, taken after the hover and before the
    // press, and compared again after the release.
    for (const sfx::NodePtr &node : post.nodes)
        ends << node->startPoint << node->direction;
    // The grab moves over empty tray: the press selects the support, which stays as it was.
    drag(&t.view(), on, {on + QPoint(3, 0)});
    QList<QVector3D> after;
    for (const sfx::NodePtr &node : post.nodes)
        after << node->startPoint << node->direction;
    QCOMPARE(after, ends);
    QCOMPARE(t.d().supportEditInput().hoveredSupport(), post.touch().data());
    QVERIFY(t.supports->hasSelectedThisSupport(post.touch().data()));
}

void tst_SupportEditing::advancedPresses()
{
    EditScene t;
    if (!t.open())
        QSKIP("no OpenGL context");
    TrelSupportParam::Instance()->setEditModeStyle(TrelSupportParam::EDIT_ADVANCED);
    // The style is already advanced when the cube and the post are added, and EditScene's
    // destructor gives back the former one.
    TrelModelInstance *cube = t.scene.addCube(10, 0, 0);
    const Post post = makePost(20, 0, 12);
    t.give(cube, {post});
    // From the front, so that the body shows.
    t.lookFrom(QQuaternion::fromAxisAndAngle(1, 0, 0, -90));
    DebugLines log;
    const QPoint body = t.at({20, 0, 5});
    hover(&t.view(), body);
    QCOMPARE(t.d().supportEditInput().hoveredSupport(), post.body().data());
    click(&t.view(), body);
    QVERIFY2(log.seen.contains("onDragingStart_GenSup_fromSupport"),
             qPrintable(log.seen.join('|')));

    // A head is edited; a press on the model clears the selection and starts a drawing.
    const QPoint head = t.at({20, 0, 10.5f});
    hover(&t.view(), head);
    QCOMPARE(t.d().supportEditInput().hoveredSupport(), post.head().data());
    t.supports->onSelectedSupport(post.head().data());
    // Emptied so that the lines of the click on the body cannot satisfy the checks that follow.
    log.seen.clear();
    sendMouse(&t.view(), QEvent::MouseButtonPress, head, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(t.d().supportEditInput().editedSupport(), post.head().data());
    QVERIFY(!t.supports->tempSelection().isEmpty());
    sendMouse(&t.view(), QEvent::MouseButtonRelease, head, Qt::LeftButton, Qt::NoButton);
    QVERIFY(log.seen.contains("onEndNoDragMouse"));

    const QPoint model = t.at({0, 0, 5});
    hover(&t.view(), model);
    QCOMPARE(t.d()._hoveredInstance, cube);
    sendMouse(&t.view(), QEvent::MouseButtonPress, model, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(log.seen.contains("onDragingStart_GenSup_fromModel"));
    QVERIFY(t.supports->selectedSupports().isEmpty());
    QCOMPARE(t.d().supportEditInput().editedSupport(), nullptr);
    // The 4 pixels of movement make this a drawing that ends on the model. A release without
    // movement logs the other line, as the head did above.
    sendMouse(&t.view(), QEvent::MouseMove, model + QPoint(4, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(&t.view(), QEvent::MouseButtonRelease, model + QPoint(4, 0), Qt::LeftButton,
              Qt::NoButton);
    QVERIFY(log.seen.contains("onDragingEnd_GenSup_OnModel"));
}

void tst_SupportEditing::advancedTrayPresses()
{
    EditScene t;
    if (!t.open())
        QSKIP("no OpenGL context");
    TrelSupportParam::Instance()->setEditModeStyle(TrelSupportParam::EDIT_ADVANCED);
    // Far enough out to see beside the plate.
    t.view().setCameraDistance(t.d()._cameraDistance * 3.0f);
    t.scene.paint();
    t.supports->setSupportGrowVertical(true);
    DebugLines log;
    // The plate is centred on the origin, so half its width is its edge in x and 10 mm more lies
    // beside it.
    const float half = t.d()._buildArea.x() / 2.0f;
    const QPoint beside = t.at({half + 10.0f, 0, 0});
    // Guards the two negative checks below: at a point outside the widget nothing would be logged
    // for the wrong reason.
    QVERIFY(t.view().rect().contains(beside));
    hover(&t.view(), beside);
    click(&t.view(), beside);
    QVERIFY(!log.seen.contains("onDragingStart_GenSup_fromTray"));
    QVERIFY(!log.seen.contains("onDragingStart_Select_fromTray"));

    hover(&t.view(), t.at({0, 0, 0}));
    click(&t.view(), t.at({0, 0, 0}));
    QVERIFY(log.seen.contains("onDragingStart_GenSup_fromTray"));
    QCOMPARE(t.d().supportEditInput().dragTrayPoint().z(), 0.0f);
    // x has a tolerance because a pixel covers some width of the tray at this camera distance,
    // while z is exactly on the tray.
    QVERIFY(std::abs(t.d().supportEditInput().dragTrayPoint().x()) < 1.0f);

    // Without Alt the press selects from the tray.
    t.supports->setSupportGrowVertical(false);
    // The log is not emptied, as the check above has shown that this line had not been written by
    // the click beside the plate.
    click(&t.view(), t.at({0, 0, 0}));
    QVERIFY(log.seen.contains("onDragingStart_Select_fromTray"));
}

void tst_SupportEditing::magneticHold()
{
    EditScene t;
    if (!t.open())
        QSKIP("no OpenGL context");
    TrelSupportParam::Instance()->setEditModeStyle(TrelSupportParam::EDIT_ADVANCED);
    // Big enough that the mouse stays over it.
    TrelModelInstance *cube = t.scene.addCube(40, 0, 0);
    t.lookFrom(QQuaternion::fromAxisAndAngle(1, 0, 0, -90));
    // Half the height of the 40 mm cube, so the moves of up to 10 pixels stay on its front.
    const QPoint model = t.at({0, 0, 20});
    hover(&t.view(), model);
    QCOMPARE(t.d()._hoveredInstance, cube);
    sendMouse(&t.view(), QEvent::MouseButtonPress, model, Qt::LeftButton, Qt::LeftButton);
    // Begins after the press, so what it holds comes from the moves.
    DebugLines log;
    // As if the drawn support had snapped to another one at the press position.
    t.d()._supportEditInput->setMagneticSnapPos(model);
    // The hold is measured per axis and not as a distance: (9, 9) is 12.7 pixels away and still
    // held.
    sendMouse(&t.view(), QEvent::MouseMove, model + QPoint(9, 9), Qt::NoButton, Qt::LeftButton);
    QVERIFY(!log.seen.contains("onDraging_GenSup_OnModel"));
    // (0, 10) is nearer, 10 pixels away, but reaches the limit on one axis and lets the drawing go
    // on. The snap position then returns to (0, 0), which stands for no hold.
    sendMouse(&t.view(), QEvent::MouseMove, model + QPoint(0, 10), Qt::NoButton, Qt::LeftButton);
    QVERIFY2(log.seen.contains("onDraging_GenSup_OnModel"), qPrintable(log.seen.join('|')));
    // Nothing snapped this time: the hold is gone.
    QCOMPARE(t.d().supportEditInput().magneticSnapPos(), QPoint(0, 0));
    sendMouse(&t.view(), QEvent::MouseButtonRelease, model + QPoint(0, 10), Qt::LeftButton,
              Qt::NoButton);
}

void tst_SupportEditing::editModeChangeForgetsEditedPiece()
{
    EditScene t;
    if (!t.openWithPost())
        QSKIP("no OpenGL context");
    const Post &post = t.post;
    const QPoint on = t.at({20, 0, 12});
    hover(&t.view(), on);
    sendMouse(&t.view(), QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(t.d().supportEditInput().editedSupport(), post.touch().data());
    // The signal is sent by hand while the button is still down, the moment at which a piece is
    // being edited. The release further down then arrives with no edited piece and must cope with
    // that.
    emit t.supports->sig_supportEditModeChanged(QStringLiteral("Advanced"));
    QCOMPARE(t.d().supportEditInput().editedSupport(), nullptr);
    sendMouse(&t.view(), QEvent::MouseButtonRelease, on, Qt::LeftButton, Qt::NoButton);
}

void tst_SupportEditing::deletedHoveredSupportLeavesNoStalePointer()
{
    EditScene t;
    if (!t.open())
        QSKIP("no OpenGL context");
    TrelModelInstance *cube = t.scene.addCube(10, 0, 0);
    QPoint on;
    {
        // The block ends the test's own hold on the nodes. With `post` living on, the pieces could
        // not be destroyed and the checks for dead pointers below would prove nothing.
        const Post post = makePost(20, 0, 12);
        t.give(cube, {post});
        on = t.at({20, 0, 12});
        hover(&t.view(), on);
        // Selected as the panel would, so that no grab holds the pieces.
        t.supports->onSelectedSupport(post.touch().data());
        QVERIFY(t.d().supportEditInput().hoveredSupport());
    }
    QTest::keyClick(&t.view(), Qt::Key_Delete);
    QVERIFY(!t.supports->checkInstanceSupports(cube));
    // Undo brings the support back, so the history still holds the deleted pieces at this point.
    // They can go only after the second delete, once the history is emptied as well.
    t.scene.undo().undo();
    QVERIFY(t.supports->checkInstanceSupports(cube));
    QTest::keyClick(&t.view(), Qt::Key_Delete);
    // The selection lets go of them and the history drops the delete: the pieces go.
    t.supports->onInternalDeselectSupport();
    t.scene.undo().clear();
    QVERIFY(t.d().supportEditInput().hoveredSupportAlive().isNull());
    QVERIFY(t.d().supportEditInput().editedSupportAlive().isNull());
    // The mouse returns to the pixel where the piece was, so the input code passes through its old
    // hover state once more after the pieces are gone.
    hover(&t.view(), on);
    click(&t.view(), on);
    QCOMPARE(t.d().supportEditInput().hoveredSupport(), nullptr);
}

void tst_SupportEditing::badInput()
{
    EditScene t;
    if (!t.openWithPost())
        QSKIP("no OpenGL context");
    TrelModelInstance *cube = t.cube;
    const Post &post = t.post;
    // A release without a press, events outside the widget, an unknown style.
    sendMouse(&t.view(), QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    // 7 stands for a style value the code has no name for. The drag below must still select the
    // support on its press.
    TrelSupportParam::Instance()->setEditModeStyle(TrelSupportParam::EditMode(7));
    const QPoint on = t.at({20, 0, 12});
    hover(&t.view(), on);
    drag(&t.view(), on, {QPoint(-50, -50), QPoint(5000, 5000)});
    QVERIFY(t.supports->hasSelectedThisSupport(post.touch().data()));
    // The hovered piece's model loses its supports meanwhile.
    hover(&t.view(), on);
    // The removal goes straight to the manager, without a mouse event, so the view still has the
    // piece as hovered when the next hover and click come. From here on, getting through without a
    // crash is the check.
    t.supports->onRemoveSupportFromInstance(cube);
    hover(&t.view(), on);
    click(&t.view(), on);
    hover(&t.view(), QPoint(-10, -10));
}

void tst_SupportEditing::whiteLineSlot()
{
    EditScene t;
    if (!t.open())
        QSKIP("no OpenGL context");
    // Called by name, so the slot has to keep this name and its double argument; a failed lookup
    // would show as a wrong height. 3.25 has an exact binary form, which allows the exact
    // comparison.
    QMetaObject::invokeMethod(&t.view(), "onWhiteLineHeightChanged", Q_ARG(double, 3.25));
    QCOMPARE(t.d()._sceneNode->getWhiteLineHeight(), 3.25);
}

// A cube turned 45 degrees about x, its lowest edge 10 mm above the tray: two faces look
// down at 45 degrees.
QList<QList<QVector3D>> turnedCube()
{
    // Corners 0 to 3 are the bottom and 4 to 7 the top before turning; both run the same way
    // round, which the face table relies on.
    const float e = 20.0f, a = qDegreesToRadians(45.0f);
    QVector3D c[8]
        = {{0, 0, 0}, {e, 0, 0}, {e, e, 0}, {0, e, 0}, {0, 0, e}, {e, 0, e}, {e, e, e}, {0, e, e}};
    for (QVector3D &p : c) {
        // q is a copy relative to the cube's centre, so writing p does not disturb the terms still
        // to be computed. Half the diagonal of a 20 mm square is 14.14, so the offset of 24.2 puts
        // the lowest edge at about z 10.06.
        const QVector3D q = p - QVector3D(e / 2, e / 2, e / 2);
        p = QVector3D(q.x(), q.y() * std::cos(a) - q.z() * std::sin(a),
                      q.y() * std::sin(a) + q.z() * std::cos(a) + 24.2f);
    }
    // Two triangles per side, wound so that their normals point outwards: (0, 2, 1) of the bottom
    // gives -z. The turned sides that look down stay below the 60 degrees or so at which hoverRule
    // sees supports refused.
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    QList<QList<QVector3D>> out;
    for (const auto &f : faces)
        out.append({c[f[0]], c[f[1]], c[f[2]]});
    return out;
}

void tst_SupportEditing::generatedSupports()
{
    EditScene t;
    if (!t.open())
        QSKIP("no OpenGL context");
    TrelModelInstance *model
        = t.scene.addStl(writeTriangles(t.scene.filePath("turned.stl"), turnedCube()), 0, 0);
    QVERIFY(model);
    // The real worker in its thread, with a context sharing the view's, wired as the window
    // wires it.
    QThread thread;
    thread.start();
    auto worker = std::make_unique<TrelCreateSupports>();
    // From here on, queued calls to the worker run in the thread's event loop. The context is made
    // for that same thread, while the offscreen surface is created here because Qt wants that done
    // on the GUI thread.
    worker->moveToThread(&thread);
    worker->setContext(TrelCreateSupports::shareContext(t.view().context(), &thread));
    worker->setOffscreenSurface(TrelCreateSupports::makeSurface(t.view().context()->format()));
    // The manager lives in the GUI thread, so these signals cross over as queued calls and the
    // supports are changed where the view uses them.
    connect(worker.get(), &TrelCreateSupports::sig_addInstanceSupport, t.supports,
            &TrelSupportManager::onAddSupportsToInstance);
    connect(worker.get(), &TrelCreateSupports::sig_generateCommand, t.supports,
            &TrelSupportManager::onGenerateSupportCommand);
    connect(worker.get(), &TrelCreateSupports::sig_generateFinish, t.supports,
            &TrelSupportManager::onGenerateSupportFinish);
    // Seen on the GUI thread, after the queued hand-over before it.
    bool finished = false;
    // Connected after onGenerateSupportFinish and to the same receiver, so it runs after it: once
    // `finished` is true the manager has dealt with the whole result.
    connect(worker.get(), &TrelCreateSupports::sig_generateFinish, t.supports,
            [&finished] { finished = true; });
    // Set before the work is queued, so the worker does not read the list while it is being
    // written.
    worker->setInstances({Scene::manager()->getEntryByInstance(model)->instance});
    QMetaObject::invokeMethod(worker.get(), &TrelCreateSupports::createSupport,
                              Qt::QueuedConnection);
    // The macro keeps the event loop running while it waits, which the queued signals need to be
    // delivered. A blocking wait would never see `finished` change.
    QTRY_VERIFY_WITH_TIMEOUT(finished, 60000);
    // The worker must be deleted in its own thread, so ownership is released and the deletion is
    // queued there ahead of the quit. The wait is needed because destroying a QThread that still
    // runs aborts the program.
    QMetaObject::invokeMethod(worker.release(), &QObject::deleteLater);
    thread.quit();
    thread.wait();
    QVERIFY(t.supports->checkInstanceSupports(model));
    t.view().onOperationModeChanged(TrelOperationMode::SupportEdit);

    // From below, a touch point of the generated supports.
    t.lookFrom(QQuaternion::fromAxisAndAngle(1, 0, 0, 180));
    const QSharedPointer<TrelSupportList> pieces = t.supports->getSupportsByInstance(model);
    // Touch points are tiny on the screen: the first pixel near one that the hover finds.
    QPoint on;
    for (const auto &piece : std::as_const(*pieces)) {
        const auto node = piece->treeRelation();
        if (!node || node->type != sfx::Node::SUPPORT_TOUCH)
            continue;
        const QPoint p = t.at(node->startPoint);
        // k walks a 5 by 5 block around the projected point, row by row: k 0 is (-2, -2), k 7 is
        // (0, -1), k 24 is (2, 2). The condition is tested before `on` is set again, so `on` keeps
        // the pixel that hit.
        for (int k = 0; k < 25 && !t.d().supportEditInput().hoveredSupport(); ++k) {
            on = p + QPoint(k % 5 - 2, k / 5 - 2);
            hover(&t.view(), on);
        }
        if (t.d().supportEditInput().hoveredSupport())
            break;
    }
    // Base for the counts that follow: the click, the drag, the delete and the band add one step
    // each, so the order of these parts matters.
    const int steps = t.scene.undo().count();
    QVERIFY(t.d().supportEditInput().hoveredSupport());
    TrelSupportInstance *hovered = t.d().supportEditInput().hoveredSupport();
    click(&t.view(), on);
    QVERIFY(t.supports->hasSelectedThisSupport(hovered));
    QCOMPARE(t.scene.undo().count(), steps + 1);

    // A drag along the model moves the grabbed end, as one undo step.
    const QVector3D start = hovered->treeRelation()->startPoint;
    hover(&t.view(), on);
    // Three moves and a release must end as a single undo step.
    drag(&t.view(), on, {on + QPoint(4, 0), on + QPoint(8, 0), on + QPoint(12, 0)});
    QCOMPARE(t.scene.undo().count(), steps + 2);
    QVERIFY((hovered->treeRelation()->startPoint - start).length() > 0.5f);

    // The number is copied before the key press, so the comparison holds even if `pieces` is the
    // very list the manager shortens.
    const qsizetype before = pieces->size();
    QTest::keyClick(&t.view(), Qt::Key_Delete);
    QVERIFY(t.supports->getSupportsByInstance(model)->size() < before);
    QCOMPARE(t.scene.undo().count(), steps + 3);

    // A band over the whole view selects every support it shows.
    const QPoint a(2, 2), b(t.view().width() - 3, t.view().height() - 3);
    hover(&t.view(), a);
    drag(&t.view(), a, {b});
    QVERIFY(!t.supports->selectedSupports().isEmpty());
    QCOMPARE(t.scene.undo().count(), steps + 4);
}

TREL_TEST_WIDGETS_MAIN(tst_SupportEditing)
#include "tst_supportediting_gl.moc"
