/*
 * Checks which part of the view answers a mouse button or key in a given operation mode, and what
 * a mode change switches on, off or clears. Tables list mode numbers with the expected outcome,
 * and the tests compare selection, undo-independent state and emitted signals after sending the
 * events. Some reactions show up just in the log, so a recorder catches the Qt messages while it
 * is in scope. The mode is set before the selection in several tests, because a mode change can
 * itself reduce what is selected.
 */
#include "TrelTestMain.h"
#include "ViewTestScene.h"

#include "labels/TrelText3dModelInstance.h"
#include "render/TrelDragRect.h"
#include "render/TrelSceneNode.h"
#include "support/TrelSupportManager.h"
#include "view/TrelTrackBall.h"
#include "view/TrelWorldViewPrivate.h"

#include <QKeyEvent>

using namespace ViewTest;

namespace {

// Qt's message handler is a plain function and cannot carry an object, so the active recorder's
// list is reached through this pointer. It is null when no recorder exists.
QStringList *g_messages = nullptr;

// Messages are collected and not passed on to the earlier handler, so they do not appear in the
// test output while a recorder is active.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (g_messages)
        g_messages->append(message);
}

// Collects Qt messages for as long as it lives. Use one at a time: the destructor sets the shared
// pointer to null, so an outer recorder would stop collecting once an inner one ends.
struct MessageRecorder
{
    QStringList messages;
    // The handler that was active before, normally the one of the test framework. It has to be put
    // back, or later messages would miss the test log.
    QtMessageHandler previous;
    MessageRecorder()
        : previous(qInstallMessageHandler(recordMessage))
    {
        // Set after the handler is installed. A message arriving in between finds a null pointer
        // and is dropped.
        g_messages = &messages;
    }
    ~MessageRecorder()
    {
        qInstallMessageHandler(previous);
        g_messages = nullptr;
    }
    // Counts the messages that contain the text, not those equal to it. The tests therefore depend
    // on the wording of the log messages.
    int count(const QString &text) const { return int(messages.filter(text).size()); }
};

// Delivers the event directly, so its effect can be checked on the next line. It carries no
// modifiers even for Alt and Shift, which means that the view has to go by the key code.
void key(QWidget *w, QEvent::Type type, int key, bool autoRepeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(w, &event);
}

} // namespace

class tst_ViewRouting : public QObject
{
    Q_OBJECT
private slots:
    void clickOnEmptySpace_data();
    void clickOnEmptySpace();
    void dragOnEmptySpace_data();
    void dragOnEmptySpace();
    void rightClick_data();
    void rightClick();
    void arrowKeys();
    void altWithAutoRepeat();
    void escapeAndDelete();
    void modeChanges();
    void droppedEvents();
    void surfaceUnderTheMouse_data();
    void surfaceUnderTheMouse();
};

void tst_ViewRouting::clickOnEmptySpace_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("deselects");
    // The two lists split the modes by whether a click beside the models clears the selection. A
    // mode that changes its behaviour has to move to the other list.
    for (int mode : {1, 2, 3, 4, 5, 12, 14, 15, 16, 20, 22})
        QTest::addRow("mode %d", mode) << mode << true;
    for (int mode : {8, 9, 17, 19, 21, 30, -1})
        QTest::addRow("mode %d", mode) << mode << false;
}

void tst_ViewRouting::clickOnEmptySpace()
{
    QFETCH(int, mode);
    QFETCH(bool, deselects);
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *cube = s.addCube(20, 0, 0);
    click(&s.view(), s.pixelOf(QVector3D(0, 0, 20)));
    QCOMPARE(s.selected(), QList<TrelModelInstance *>{cube});
    s.view().onOperationModeChanged(mode);
    Scene::manager()->selectInstanceWithClear(cube); // a mode may keep only some selected
    // y = 70 is far from the cube, which ends at y = 10, and the click is made without moving the
    // mouse, so no band can take part in the result.
    click(&s.view(), s.pixelOf(QVector3D(0, 70, 0)));
    QCOMPARE(s.selected().isEmpty(), deselects);
}

void tst_ViewRouting::dragOnEmptySpace_data()
{
    // Showing a band and selecting models are separate columns, because mode 6 does the first
    // without the second.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("band");
    QTest::addColumn<bool>("selects");
    QTest::newRow("move") << 2 << true << true;
    // Support editing draws its own band, which selects supports only.
    QTest::newRow("mode 6") << 6 << true << false;
    for (int mode : {7, 8, 9, 17, 21})
        QTest::addRow("mode %d", mode) << mode << false << false;
}

void tst_ViewRouting::dragOnEmptySpace()
{
    QFETCH(int, mode);
    QFETCH(bool, band);
    QFETCH(bool, selects);
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *cube = s.addCube(20, 0, 0);
    s.view().onOperationModeChanged(mode);
    TrelWorldView &v = s.view();
    const QPoint from = s.pixelOf(QVector3D(-50, -50, 0)), to = s.pixelOf(QVector3D(50, 50, 0));
    sendMouse(&v, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&v, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(s.d()._dragRect->getVisible(), band);
    QCOMPARE(s.selected().contains(cube), selects);
    sendMouse(&v, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    // Checked for the modes without a band as well: after the release none may be left on the
    // screen.
    QVERIFY(!s.d()._dragRect->getVisible());
}

void tst_ViewRouting::rightClick_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QPoint>("moved");
    QTest::addColumn<int>("menus");
    // The menu needs a selected model, a mode that allows it and a release on the pixel of the
    // press. The rows change one of these at a time.
    QTest::newRow("selected model") << 2 << true << QPoint() << 1;
    QTest::newRow("moved one pixel") << 2 << true << QPoint(1, 0) << 0;
    QTest::newRow("unselected model") << 2 << false << QPoint() << 0;
    QTest::newRow("automatic supports") << 5 << true << QPoint() << 0;
    QTest::newRow("support editing") << 6 << true << QPoint() << 0;
    QTest::newRow("scan to model") << 13 << true << QPoint() << 0;
    QTest::newRow("slice") << 20 << true << QPoint() << 1;
}

void tst_ViewRouting::rightClick()
{
    QFETCH(int, mode);
    QFETCH(bool, selected);
    QFETCH(QPoint, moved);
    QFETCH(int, menus);
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *cube = s.addCube(20, 0, 0);
    TrelWorldView &v = s.view();
    v.onOperationModeChanged(mode);
    // Selected through the manager and not by a click, so that the right click is the only mouse
    // input in the test.
    if (selected)
        Scene::manager()->selectInstanceWithClear(cube);
    QSignalSpy menu(&v, &TrelWorldView::rightBtnClicked);
    const QPoint p = s.pixelOf(QVector3D(0, 0, 20));
    sendMouse(&v, QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
    sendMouse(&v, QEvent::MouseButtonRelease, p + moved, Qt::RightButton, Qt::NoButton);
    QCOMPARE(menu.size(), menus);
    // The signal carries the place in screen coordinates, ready for opening a menu there.
    if (menus)
        QCOMPARE(menu.at(0).at(0).toPoint(), v.mapToGlobal(p));
    QCOMPARE(s.selected().contains(cube), selected); // a right click selects nothing
}

void tst_ViewRouting::arrowKeys()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *cube = s.addCube(20, 0, 0);
    TrelWorldView &v = s.view();
    const QVector3D start = cube->getPosition();
    // With nothing selected the key has no model to act on and must leave the cube alone.
    key(&v, QEvent::KeyPress, Qt::Key_Up);
    QCOMPARE(cube->getPosition(), start); // nothing selected
    Scene::manager()->selectInstanceWithClear(cube);
    key(&v, QEvent::KeyPress, Qt::Key_Up);
    // The release must add nothing: press and release together move the cube by exactly one step
    // of 1 mm.
    key(&v, QEvent::KeyRelease, Qt::Key_Up);
    // Looking straight down, up on the screen is +y on the tray.
    QVERIFY((cube->getPosition() - (start + QVector3D(0, 1, 0))).length() < 1e-4f);

    // Turned by a quarter about the vertical: up on the screen is -x.
    s.d()._camera->setAttitude(QQuaternion::fromAxisAndAngle(0, 0, 1, 90));
    s.paint();
    key(&v, QEvent::KeyPress, Qt::Key_Up);
    const QVector3D step = cube->getPosition() - (start + QVector3D(0, 1, 0));
    // Turning the step with the camera must keep its length of 1 and must not lift the model off
    // the tray or push it into it.
    QVERIFY(std::abs(step.length() - 1.0f) < 1e-4f);
    QVERIFY(std::abs(step.z()) < 1e-6f);

    // Not in rotation mode.
    v.onOperationModeChanged(3);
    const QVector3D before = cube->getPosition();
    key(&v, QEvent::KeyPress, Qt::Key_Left);
    QCOMPARE(cube->getPosition(), before);
}

void tst_ViewRouting::altWithAutoRepeat()
{
    Scene s;
    QVERIFY(s.open());
    TrelWorldView &v = s.view();
    TrelSupportManager *supports = v.getSupportManager();
    MessageRecorder log;
    key(&v, QEvent::KeyPress, Qt::Key_Alt);
    QVERIFY(supports->getSupportGrowVertical());
    // Some platforms report a held key as pairs of release and press marked as auto-repeat. Taken
    // at face value, each of these releases would end vertical growing while Alt is still down.
    for (int k = 0; k < 3; ++k) {
        key(&v, QEvent::KeyRelease, Qt::Key_Alt, true);
        key(&v, QEvent::KeyPress, Qt::Key_Alt, true);
        QVERIFY(supports->getSupportGrowVertical());
    }
    key(&v, QEvent::KeyRelease, Qt::Key_Alt);
    QVERIFY(!supports->getSupportGrowVertical());
    // The flag alone would not show a quick switch off and on again. One message for each
    // direction proves that the repeats were ignored and not just undone.
    QCOMPARE(log.count(QStringLiteral("onKeyPressAlt_Growing")), 1);
    QCOMPARE(log.count(QStringLiteral("onKeyReleaseAlt_Growing")), 1);

    key(&v, QEvent::KeyPress, Qt::Key_Shift);
    QVERIFY(supports->isShiftKeyPressed());
    key(&v, QEvent::KeyRelease, Qt::Key_Shift);
    QVERIFY(!supports->isShiftKeyPressed());
}

void tst_ViewRouting::escapeAndDelete()
{
    Scene s;
    QVERIFY(s.open());
    TrelWorldView &v = s.view();
    QSignalSpy defaults(&v, &TrelWorldView::sig_defaultOperateState);
    MessageRecorder log;
    key(&v, QEvent::KeyPress, Qt::Key_Escape);
    QCOMPARE(defaults.size(), 1);
    key(&v, QEvent::KeyPress, Qt::Key_Delete);
    // Outside support editing the Delete key must not reach the supports. Mode 6 further down
    // gives the one message.
    QCOMPARE(log.count(QStringLiteral("deleting supports")), 0);

    v.onOperationModeChanged(6);
    // In support editing Esc throws a drawing away.
    TrelSupportManager *drawing = v.getSupportManager();
    drawing->onDragingStart_GenSup_fromTray(QVector3D(0, 0, 0), nullptr);
    QVERIFY(drawing->isGeneratingSupportByMouse());
    key(&v, QEvent::KeyPress, Qt::Key_Escape);
    // Esc has two meanings: with a drawing in progress it drops the drawing and sends no signal,
    // so the count stays at 1 from the first key press.
    QCOMPARE(defaults.size(), 1);
    QVERIFY(!drawing->isGeneratingSupportByMouse());
    QVERIFY(!drawing->drawnFromTray());
    key(&v, QEvent::KeyPress, Qt::Key_Delete);
    QCOMPARE(log.count(QStringLiteral("deleting supports")), 1);
}

void tst_ViewRouting::modeChanges()
{
    Scene s;
    QVERIFY(s.open());
    TrelWorldView &v = s.view();
    TrelWorldViewPrivate &d = s.d();
    // The start runs as a change to 0 does.
    QCOMPARE(v.operationMode(), 2);
    QVERIFY(v.isDefaultModeRequested());

    TrelModelInstance *a = s.addCube(10, -40, 0);
    TrelModelInstance *b = s.addCube(10, 0, 0);
    TrelModelInstance *c = s.addCube(10, 40, 0);
    Scene::manager()->selectInstanceWithClear(a);
    Scene::manager()->appendSelectInstance(b);
    Scene::manager()->appendSelectInstance(c);
    // Mode 10 works on one model, so of the three selected ones the first stays.
    v.onOperationModeChanged(10);
    QCOMPARE(s.selected(), QList<TrelModelInstance *>{a});
    QVERIFY(!d._trackBall->isVisible());

    // Every change but to text hides the text preview and takes its letters out.
    TrelText3dModelInstance &text = *d._text3d;
    // The order matters: the text and font are set first, then the letter instances are built from
    // them, and the display is switched on last.
    const auto preview = [&text] {
        text.setFontProperty({QStringLiteral("none.ttf"), QStringLiteral("AB"), 5, 2, 2});
        text.showFontInstance();
        text.isShowFont(true);
    };
    // Letters are entries in the same list as the models and are recognised by their instance
    // name, so the string has to match the name exactly as it is spelled here. The text "AB" gives
    // two.
    const auto letters = [] {
        int n = 0;
        for (const auto &entry : Scene::manager()->getAllInstanceEntryList())
            n += entry->instance->getName() == QLatin1String("3dfont_modle") ? 1 : 0;
        return n;
    };
    preview();
    v.onOperationModeChanged(7);
    QCOMPARE(letters(), 2);
    QVERIFY(text.isShown());
    for (int mode : {3, 5, 6, 9, 30}) {
        // Built anew for each mode, because the previous change took the letters out and there
        // would be nothing left to remove.
        preview();
        v.onOperationModeChanged(mode);
        QCOMPARE(letters(), 0);
        QVERIFY(text.previewInstances().isEmpty());
        QVERIFY(!text.isShown());
    }
    // The support manager is told about mode changes too, here the last one from the loop.
    QCOMPARE(v.getSupportManager()->currentOperationMode(), 30);

    TrelGumLineManager &gum = *v.getGumLineManager();
    QCOMPARE(gum.getContainerNode(), qSharedPointerCast<TrelGroup>(d._sceneNode));
    // Adds one point and returns the size of the list. A result of 1 therefore also says that the
    // list was empty before.
    const auto pickOn = [&gum](TrelModelInstance *model) {
        gum.onAddPoint2GL(model, QVector3D(1, 2, 3), QVector3D(0, 0, 1), 0, nullptr, false);
        return gum.m_pickedPoints.size();
    };
    QCOMPARE(pickOn(a), 1);
    v.onOperationModeChanged(0);
    QVERIFY(gum.m_pickedPoints.isEmpty());
    QCOMPARE(gum.getCurrentGumLine()->getVertexCount(), 0);
    // As at the start, the request for 0 ends up as mode 2, this time coming from another mode and
    // with gum-line points to clear.
    QCOMPARE(v.operationMode(), 2);
    QVERIFY(v.isDefaultModeRequested());
    QVERIFY(d._trackBall->isVisible());
    v.onOperationModeChanged(5);
    QVERIFY(!v.isDefaultModeRequested());
    QVERIFY(!d._trackBall->isVisible());
    // The support area display belongs to mode 5 and has to go off again when the mode is left,
    // while the gizmo comes back.
    QVERIFY(d._sceneNode->getSupportAreaEnable());
    v.onOperationModeChanged(3);
    QVERIFY(d._trackBall->isVisible());
    QVERIFY(!d._sceneNode->getSupportAreaEnable());

    // A press clears the picked gum-line points, except in split and scan to model.
    QCOMPARE(pickOn(a), 1);
    // A corner pixel away from the cubes, so the points go because of the press itself and not
    // because a model was hit.
    click(&v, QPoint(3, 3));
    QVERIFY(gum.m_pickedPoints.isEmpty());
    v.onOperationModeChanged(11);
    // The point is picked after the change to mode 11, since a mode change may clear the list by
    // itself.
    QCOMPARE(pickOn(a), 1);
    click(&v, QPoint(3, 3));
    QCOMPARE(gum.m_pickedPoints.size(), 1);
}

void tst_ViewRouting::droppedEvents()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *cube = s.addCube(20, 0, 0);
    Scene::manager()->selectInstanceWithClear(cube);
    TrelWorldView &v = s.view();
    // In this mode a proper left click here would deselect, as the table for clicks on empty space
    // shows. An unchanged selection therefore means that the event was dropped.
    const QPoint empty = s.pixelOf(QVector3D(0, 70, 0));
    // A release without a press, and a middle click, leave the selection alone.
    sendMouse(&v, QEvent::MouseButtonRelease, empty, Qt::LeftButton, Qt::NoButton);
    click(&v, empty, Qt::MiddleButton);
    QCOMPARE(s.selected(), QList<TrelModelInstance *>{cube});
    // Left button disabled: no selection change.
    v.setLeftButtonEnabled(false);
    click(&v, empty);
    QCOMPARE(s.selected(), QList<TrelModelInstance *>{cube});
    v.setLeftButtonEnabled(true);
}

void tst_ViewRouting::surfaceUnderTheMouse_data()
{
    QTest::addColumn<int>("mirror");
    QTest::newRow("plain") << 0;
    QTest::newRow("mirrored x") << 1;
}

// Mirroring reverses the order of a triangle's corners, which can turn a computed normal inwards.
// The cube looks the same either way, so both rows expect the same values.
void tst_ViewRouting::surfaceUnderTheMouse()
{
    QFETCH(int, mirror);
    Scene s;
    QVERIFY(s.open());
    TrelWorldView &v = s.view();
    TrelModelInstance *cube = s.addCube(10, 0, 0);
    QVERIFY(cube);
    cube->setMirrorFlag(mirror);
    s.paint();
    TrelModelInstance *picked = nullptr;
    QList<QVector3D> points, normals;
    QVector3D first;
    // A start value that is no valid count, to show that the call wrote its result.
    int walked = -1;
    // The top face from above: the two hits alone, 5 pixels apart to the right, one normal.
    const QPoint pos = s.pixelOf(QVector3D(1, 1, 10));
    QVERIFY(v.getLineModelIntersectionData(pos, &picked, points, normals, first, walked));
    QCOMPARE(picked, cube);
    QCOMPARE(walked, 1);
    QCOMPARE(points.size(), 2);
    QCOMPARE(first, points[0]);
    QVERIFY((points[0] - QVector3D(1, 1, 10)).length() < 0.5f);
    QCOMPARE(normals[0], normals[1]);
    // Normalised before the check, because the test makes no assumption about the length of the
    // returned normals. A normal turned inwards would give z near -1.
    QVERIFY(normals[0].normalized().z() > 0.999f);
    const QPoint right = s.pixelOf(points[1]);
    // The second point is converted back to a pixel, which is where the distance of 5 is defined.
    // One pixel of slack allows for rounding.
    QVERIFY(std::abs(right.x() - (pos.x() + 5)) <= 1);
    // Beside the cube nothing is under the mouse.
    QVERIFY(!v.getLineModelIntersectionData(s.pixelOf(QVector3D(40, 40, 0)), &picked, points,
                                            normals, first, walked));
}

TREL_TEST_WIDGETS_MAIN(tst_ViewRouting)
#include "tst_viewrouting_gl.moc"
