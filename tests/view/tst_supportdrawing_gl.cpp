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
    TrelSupportParam::EditMode style = TrelSupportParam::Instance()->editModeStyle();
    bool little = TrelSupportParam::Instance()->generateLittleSupport();

    bool open(const QQuaternion &attitude)
    {
        supports->setUndoRedoStack(&scene.undo());
        if (!scene.open(640, 480, true))
            return false;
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
        supports->onCancelDragingGenerateSupport();
        supports->setSupportGrowVertical(false);
        scene.undo().clear();
        supports->releaseSupports();
        supports->setUndoRedoStack(nullptr);
    }
    TrelWorldView &view() { return scene.view(); }
    QPoint at(const QVector3D &world) { return scene.pixelOf(world); }
    unsigned shown() const { return supports->supportContainerNode()->getNumChildren(); }
};

// A post with touch and body radius 1 standing at (x, y) up to z 12.
QList<dfx::NodePtr> drawViewPost(float x, float y)
{
    using N = dfx::Node;
    const QVector3D t(x, y, 12), h(x, y, 10), b(x, y, 1), f(x, y, 0);
    QList<dfx::NodePtr> nodes{
        dfx::node(N::SUPPORT_TOUCH, t, t, 1, 1), dfx::node(N::SUPPORT_HEAD, t, h, 1, 1),
        dfx::node(N::SUPPORT_JOINT, h, h, 1, 1), dfx::node(N::SUPPORT_BODY, h, b, 1, 1),
        dfx::node(N::SUPPORT_FOOT, b, f, 1, 1)};
    dfx::chain(nodes);
    return nodes;
}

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
        const QPoint start = t.at({0, 0, 0});
        hover(&t.view(), start);
        sendMouse(&t.view(), QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(t.supports->isGeneratingSupportByMouse());
        const auto drawn = t.supports->drawnFromTray();
        QVERIFY(drawn);
        const dfx::NodePtr body = drawn->first()->treeRelation();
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
        QCOMPARE(t.scene.undo().count(), 1);
        QCOMPARE(t.shown(), before);
        sendMouse(&t.view(), QEvent::MouseButtonRelease, start - QPoint(0, 40), Qt::LeftButton,
                  Qt::NoButton);
        QCOMPARE(t.scene.undo().count(), 1);
    }

    void branchSnapHoldsAndConnects()
    {
        DrawViewScene t;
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

        const QPoint from = t.at({-20, 0, 5});
        hover(&t.view(), from);
        sendMouse(&t.view(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(t.supports->drawnFromSupport());
        const dfx::NodePtr branch = t.supports->drawnFromSupport()->first()->treeRelation();
        const QPoint onto = t.at({20, 0, 5});
        sendMouse(&t.view(), QEvent::MouseMove, onto, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(t.supports->getMagneticSupportInstance(), dfx::pieceOf(right.at(3)).data());
        const QVector3D snapped = branch->endPoint;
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
        QCOMPARE(branch->type, dfx::Node::SUPPORT_CONNECTION);
        QCOMPARE(t.supports->getAllSupports().value(cube)->size(), pieces + 1);
        t.scene.undo().undo();
        QCOMPARE(t.supports->getAllSupports().value(cube)->size(), pieces);
        QCOMPARE(left.at(3)->connections.size(), 0);
    }
};

TREL_TEST_WIDGETS_MAIN(tst_SupportDrawing)
#include "tst_supportdrawing_gl.moc"
