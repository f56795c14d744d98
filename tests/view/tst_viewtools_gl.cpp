/*
 * Drives a world view with hovers, clicks and drags and checks what its split, drill, text, gum
 * line and snapshot tools do with them. Each test opens its own scene, adds cubes, turns model
 * points into pixels and acts on those pixels, then reads the outcome from signal spies, the
 * helpers, the view's private state or a rendered image. The split and drill helpers are
 * singletons that outlive a scene, so they are reset around every test. Expected surface points
 * come from the view's own cast through the same pixel, because rounding to a pixel moves the
 * point slightly.
 */
#include "../labels/LabelsTestFonts.h"
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"
#include "ViewTestScene.h"

#include "dental/TrelGumLineInstance.h"
#include "dental/TrelGumLineManager.h"
#include "meshtools/TrelBoolModel.h"
#include "meshtools/TrelBoolOperationHelper.h"
#include "meshtools/TrelModeSpliteHelper.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"

using namespace ViewTest;

namespace {

// Looser than the check for the pure rules, since these points have been through projection and a
// cast. A NaN point is near nothing, so a missed cast can't pass as a match.
bool toolsNear(const QVector3D &a, const QVector3D &b, float eps = 1e-3f)
{
    return (a - b).length() <= eps;
}

QString toolsText(const QVector3D &v)
{
    return QStringLiteral("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z());
}

// The surface point under a pixel, as the view's own cast finds it.
QVector3D toolsHit(TrelWorldView &view, const QPoint &pixel, TrelModelInstance **instance = nullptr,
                   QVector3D *normal = nullptr)
{
    // The cast is called directly here and not from the view's own event handling, so the GL
    // context is made current first.
    view.makeCurrent();
    TrelModelInstance *hit = nullptr;
    QVector3D point, n;
    // A miss returns NaN and leaves the caller's instance and normal as they were. A test that
    // goes on to use the point fails at its next toolsNear.
    if (!view.getLineModelIntersection(pixel, &hit, point, n))
        return QVector3D(NAN, NAN, NAN);
    if (instance)
        *instance = hit;
    if (normal)
        *normal = n;
    return point;
}

// A hover and a click at one point, as a user picks a point.
void toolsPick(QWidget *w, const QPoint &p)
{
    // The hover has to come first: it places the plane, cutter or text that the click then acts
    // on.
    hover(w, p);
    click(w, p);
}

// Lets a selection be compared without regard to its order.
QSet<TrelModelInstance *> toolsSet(const QList<TrelModelInstance *> &list)
{
    return QSet<TrelModelInstance *>(list.begin(), list.end());
}

} // namespace

class tst_ViewTools : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void splitHoverFollowsSelection();
    void splitHoverInScanToModel();
    void splitClickArmsOnce();
    void threePointCut();
    void threePointCutRefusesALine();
    void threePointDragTurnsPlane();
    void drillPreview();
    void drillRequests();
    void textPreviewAndPlacement();
    void gumLinePointGrab();
    void gumLinePicking();
    void snapshots();
    void snapshotKeepsTheView();
};

// Qt Test calls this before every test function. Angles, plane and target models live in the
// singleton, so without the reset a test would start from whatever the previous one left there.
void tst_ViewTools::init()
{
    TrelModeSpliteHelper *split = TrelModeSpliteHelper::GetInstance();
    split->setRotate(0, 0);
    split->hidePlane();
    split->SetInstance({});
}

// Runs after a failed test too. The scene is a local of the test and is gone by now, so the
// helper's list is emptied to keep its models out of the next test. The cutter is hidden because
// the drill tests can end with it showing.
void tst_ViewTools::cleanup()
{
    TrelModeSpliteHelper::GetInstance()->hidePlane();
    TrelModeSpliteHelper::GetInstance()->SetInstance({});
    TrelBoolOperationHelper::GetInstance()->cutter().SetCurrentModelVisible(false);
}

void tst_ViewTools::splitHoverFollowsSelection()
{
    Scene s;
    QVERIFY(s.open());
    // Side by side, a and b fill X from -20 to 20 and Y from -10 to 10, while c stands apart and
    // stays unselected.
    TrelModelInstance *a = s.addCube(20, -10, 0);
    TrelModelInstance *b = s.addCube(20, 10, 0);
    TrelModelInstance *c = s.addCube(20, 60, 0);
    QVERIFY(a && b && c);
    TrelWorldView &v = s.view();
    Scene::manager()->selectInstanceWithClear(a);
    Scene::manager()->appendSelectInstance(b);
    v.onOperationModeChanged(TrelOperationMode::Split);
    TrelModeSpliteHelper *split = TrelModeSpliteHelper::GetInstance();
    // Created after the mode change, so the counts below cover the hovers alone.
    QSignalSpy follows(&v, &TrelWorldView::setPlanePos2);

    const QPoint over = s.pixelOf(QVector3D(-10, 0, 20));
    // The pixel is a rounded position, so the point to expect is the one cast through it, not
    // (-10, 0, 20) itself.
    const QVector3D hit = toolsHit(v, over);
    hover(&v, over);
    QCOMPARE(s.d()._hoveredInstance, a);
    QCOMPARE(toolsSet(split->instances()), toolsSet({a, b}));
    QVERIFY2(toolsNear(split->planePoint(), hit), qPrintable(toolsText(split->planePoint())));
    // The selection is 40 x 20 mm.
    QVERIFY2(toolsNear(split->previewScale(), QVector3D(10.2f, 5.2f, 1)),
             qPrintable(toolsText(split->previewScale())));
    QVERIFY(split->isPreviewVisible());
    QCOMPARE(follows.size(), 1);
    QVERIFY(toolsNear(follows.at(0).at(0).value<QVector3D>(), hit));

    // Over the model that is not selected the plane stays and nothing is hovered.
    hover(&v, s.pixelOf(QVector3D(60, 0, 20)));
    QCOMPARE(s.d()._hoveredInstance, nullptr);
    // The ray does meet a cube here, but the flag stands for a hit on the selection, so it has to
    // be false.
    QVERIFY(!s.d()._rayHitsModel);
    QVERIFY(toolsNear(split->planePoint(), hit));
    QCOMPARE(follows.size(), 1);
    // So does a miss.
    hover(&v, s.pixelOf(QVector3D(35, 40, 0)));
    QCOMPARE(s.d()._hoveredInstance, nullptr);
    QCOMPARE(follows.size(), 1);
}

// Both models are selected as in the split test, but here the plane must take its size from one of
// them. The cube under the pointer gives 20 / 4 + 0.2 = 5.2, while the joined box, 60 mm wide,
// would give 15.2.
void tst_ViewTools::splitHoverInScanToModel()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *a = s.addCube(20, -10, 0);
    TrelModelInstance *b = s.addCube(20, 30, 0);
    QVERIFY(a && b);
    TrelWorldView &v = s.view();
    Scene::manager()->selectInstanceWithClear(a);
    Scene::manager()->appendSelectInstance(b);
    v.onOperationModeChanged(TrelOperationMode::ScanToModel);
    TrelModeSpliteHelper *split = TrelModeSpliteHelper::GetInstance();
    QSignalSpy height(&v, &TrelWorldView::setPlanePos);
    QSignalSpy follows(&v, &TrelWorldView::setPlanePos2);
    hover(&v, s.pixelOf(QVector3D(-10, 0, 20)));
    // The scan's own box sizes the plane; the reference plane is being adjusted, so the
    // panel's height is left alone.
    QVERIFY2(toolsNear(split->previewScale(), QVector3D(5.2f, 5.2f, 1)),
             qPrintable(toolsText(split->previewScale())));
    QVERIFY(split->isPreviewVisible());
    QCOMPARE(height.size(), 0);
    QCOMPARE(follows.size(), 0);
}

// A cut request uses up the permission to cut, whether it comes from a click on the model or from
// the panel's button. Both ways in share that one permission, and onSpliteModle(true) grants it
// again.
void tst_ViewTools::splitClickArmsOnce()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *a = s.addCube(20, 0, 0);
    QVERIFY(a);
    TrelWorldView &v = s.view();
    Scene::manager()->selectInstanceWithClear(a);
    v.onOperationModeChanged(TrelOperationMode::Split);
    QSignalSpy cut(&v, &TrelWorldView::BoolSplite1);
    QSignalSpy disable(&v, &TrelWorldView::setSpliteBntDisable);
    QSignalSpy state(&v, &TrelWorldView::setUIstate);
    const QPoint over = s.pixelOf(QVector3D(0, 0, 20));

    // Nothing has called onSpliteModle yet: a fresh view in Split mode is already armed.
    toolsPick(&v, over);
    QCOMPARE(cut.size(), 1);
    QCOMPARE(disable.size(), 1);
    QCOMPARE(state.size(), 1);
    // Disarmed: a second click cuts nothing, nor does the panel's button.
    toolsPick(&v, over);
    v.onWigetButtonClickBoolSplite(0);
    QCOMPARE(cut.size(), 1);
    QCOMPARE(state.size(), 1);

    v.onSpliteModle(true);
    v.onWigetButtonClickBoolSplite(0);
    QCOMPARE(cut.size(), 2);
    QCOMPARE(state.size(), 2);
    // Armed again but with nothing selected, the button still must not ask for a cut.
    v.onSpliteModle(true);
    Scene::manager()->deselectAllInstances();
    v.onWigetButtonClickBoolSplite(0);
    QCOMPARE(cut.size(), 2);
    // A click beside the model selects nothing and cuts nothing.
    hover(&v, s.pixelOf(QVector3D(60, 40, 0)));
    click(&v, s.pixelOf(QVector3D(60, 40, 0)));
    QCOMPARE(cut.size(), 2);
}

// Three clicks on one model define the cutting plane. The first click fixes the model, the third
// one sets the normal, shows the plane and enables the cut button. Starting over with
// onClipPlaneSet(true) drops the points picked before.
void tst_ViewTools::threePointCut()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *a = s.addCube(20, 0, 0);
    TrelModelInstance *b = s.addCube(20, 50, 0);
    QVERIFY(a && b);
    TrelWorldView &v = s.view();
    v.onOperationModeChanged(TrelOperationMode::Split);
    TrelGumLineManager &lines = *v.getGumLineManager();
    TrelModeSpliteHelper *split = TrelModeSpliteHelper::GetInstance();
    QSignalSpy enable(&v, &TrelWorldView::clipBtnEnable);
    QSignalSpy noPlane(&v, &TrelWorldView::haveReferencePlane);

    // Anticlockwise and clockwise seen from above give the same downward normal.
    const QList<QList<QVector3D>> orders{{{-6, -6, 20}, {6, -6, 20}, {0, 6, 20}},
                                         {{-6, -6, 20}, {0, 6, 20}, {6, -6, 20}}};
    for (const QList<QVector3D> &order : orders) {
        v.onClipPlaneSet(true);
        QCOMPARE(noPlane.size() > 0, true);
        QVERIFY(lines.m_pickedPoints.isEmpty());
        // Cleared after the restart, so that the single signal expected below can be put down to
        // the third point.
        enable.clear();
        QList<QVector3D> hits;
        for (const QVector3D &world : order) {
            const QPoint p = s.pixelOf(world);
            hits << toolsHit(v, p);
            toolsPick(&v, p);
        }
        QCOMPARE(lines.m_pickedPoints.size(), 3);
        QCOMPARE(lines.m_modelInstance, a);
        for (int i = 0; i < 3; ++i)
            QVERIFY(toolsNear(lines.m_pickedPoints.at(i), hits.at(i)));
        QVERIFY2(toolsNear(lines.m_planeNormal, QVector3D(0, 0, -1)),
                 qPrintable(toolsText(lines.m_planeNormal)));
        QVERIFY(toolsNear(split->planeNormal(), QVector3D(0, 0, -1)));
        // The plane passes through the first picked point, not through the middle of the three.
        QVERIFY(toolsNear(split->planePoint(), hits.at(0)));
        // The cube is 20 mm each way.
        QVERIFY(toolsNear(split->previewScale(), QVector3D(5, 5, 1)));
        QVERIFY(split->isPreviewVisible());
        QCOMPARE(enable.size(), 1);
        QCOMPARE(enable.at(0).at(0).toBool(), true);
        // The test selects nothing itself; the model that carries the points becomes the one to
        // cut.
        QCOMPARE(toolsSet(split->instances()), toolsSet({a}));
    }

    // A point on another model is not taken.
    v.onClipPlaneSet(true);
    toolsPick(&v, s.pixelOf(QVector3D(-5, -5, 20)));
    toolsPick(&v, s.pixelOf(QVector3D(50, 0, 20)));
    // The click on b is dropped without losing the first point, so two more clicks on a complete
    // the plane below.
    QCOMPARE(lines.m_pickedPoints.size(), 1);
    QCOMPARE(lines.m_modelInstance, a);

    // A mode change hides the plane; the helper plane's slot shows it again.
    toolsPick(&v, s.pixelOf(QVector3D(5, -5, 20)));
    toolsPick(&v, s.pixelOf(QVector3D(0, 5, 20)));
    QCOMPARE(lines.m_pickedPoints.size(), 3);
    // The mode is set to the one it already has, and that still counts as a change that hides the
    // plane.
    v.onOperationModeChanged(TrelOperationMode::Split);
    QVERIFY(!split->isPreviewVisible());
    // The argument means hide, so false brings the plane back.
    v.onHelperPlaneHide(false);
    QVERIFY(split->isPreviewVisible());
    v.onHelperPlaneHide(true);
    QVERIFY(!split->isPreviewVisible());
}

void tst_ViewTools::threePointCutRefusesALine()
{
    // Declared before the scene, so it is in place before a tool can raise a message and outlasts
    // the view. It records the warning for the checks below.
    TrelScriptedDialogs dialogs;
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *a = s.addCube(20, 0, 0);
    QVERIFY(a);
    TrelWorldView &v = s.view();
    v.onOperationModeChanged(TrelOperationMode::Split);
    v.onClipPlaneSet(true);
    TrelGumLineManager &lines = *v.getGumLineManager();
    QSignalSpy enable(&v, &TrelWorldView::clipBtnEnable);
    const QPoint p0 = s.pixelOf(QVector3D(-6, 0, 20));
    const QPoint p1 = s.pixelOf(QVector3D(0, 0, 20));
    toolsPick(&v, p0);
    toolsPick(&v, p1);
    // The third point on the line through the first two, pixel for pixel.
    toolsPick(&v, p1 + (p1 - p0));
    // The refused point is not stored and the first two stay, so picking can go on from there
    // without a restart.
    QCOMPARE(lines.m_pickedPoints.size(), 2);
    QCOMPARE(enable.size(), 0);
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.at(0).kind, TrelMessageRequest::Warning);
    QVERIFY(!dialogs.messages.at(0).text.isEmpty());
    // A point off the line is taken.
    toolsPick(&v, s.pixelOf(QVector3D(0, 6, 20)));
    QCOMPARE(lines.m_pickedPoints.size(), 3);
    QCOMPARE(enable.size(), 1);
    QCOMPARE(dialogs.messages.size(), 1);
}

// Dragging a picked point onto another model must move that point and turn the plane with it,
// although a click there would have been refused. The plane keeps passing through the first point.
void tst_ViewTools::threePointDragTurnsPlane()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *a = s.addCube(20, 0, 0);
    TrelModelInstance *b = s.addCube(20, 40, 0);
    QVERIFY(a && b);
    // b stands 10 mm lower than a, so a point dragged there tilts the plane.
    b->setScale(QVector3D(1, 1, 0.5f));
    s.paint();
    TrelWorldView &v = s.view();
    v.onOperationModeChanged(TrelOperationMode::Split);
    v.onClipPlaneSet(true);
    TrelGumLineManager &lines = *v.getGumLineManager();
    TrelModeSpliteHelper *split = TrelModeSpliteHelper::GetInstance();
    // Kept in a variable because the later press has to land on the same pixel to grab this point.
    const QPoint p2 = s.pixelOf(QVector3D(6, 0, 20));
    toolsPick(&v, s.pixelOf(QVector3D(-6, -6, 20)));
    toolsPick(&v, s.pixelOf(QVector3D(-6, 6, 20)));
    toolsPick(&v, p2);
    QCOMPARE(lines.m_pickedPoints.size(), 3);
    QVERIFY(toolsNear(split->planeNormal(), QVector3D(0, 0, -1)));

    // Grab the third point and drag it onto the lower model.
    const QPoint target = s.pixelOf(QVector3D(40, 0, 10));
    // Cast before the drag, so the expected point doesn't depend on what the drag changes.
    const QVector3D dropped = toolsHit(v, target);
    drag(&v, p2, {p2 + QPoint(3, 0), target});
    QVERIFY2(toolsNear(lines.m_pickedPoints.at(2), dropped),
             qPrintable(toolsText(lines.m_pickedPoints.at(2))));
    QVector3D expected;
    const QVector3D p0 = lines.m_pickedPoints.at(0), p1 = lines.m_pickedPoints.at(1);
    // With the points near (-6, -6, 20), (-6, 6, 20) and (40, 0, 10), the edges are (0, -12, 0)
    // and (-46, -6, 10). Their cross product is (-120, 0, -552), or about (-0.21, 0, -0.98) at
    // unit length. It already points down, so the turn below is not needed for these numbers.
    expected = QVector3D::crossProduct(p0 - p1, p0 - dropped).normalized();
    if (expected.z() > 0)
        expected = -expected;
    // Makes sure that the plane really tilted: the old normal (0, 0, -1) has an x of 0 and would
    // fail here.
    QVERIFY(qAbs(expected.x()) > 0.1f);
    QVERIFY2(toolsNear(split->planeNormal(), expected),
             qPrintable(toolsText(split->planeNormal())));
    QVERIFY(toolsNear(split->planePoint(), p0));
    QVERIFY(split->isPreviewVisible());

    // A press far from every point grabs none, and its drag moves nothing.
    const QList<QVector3D> before = lines.m_pickedPoints;
    // About 6 mm from the nearest picked point, yet still on the top face of a, so it is the
    // distance that keeps it from being grabbed.
    const QPoint away = s.pixelOf(QVector3D(0, -8, 20));
    drag(&v, away, {away + QPoint(4, 4)});
    QCOMPARE(lines.m_pickedPoints, before);
}

// The cutter follows the pointer over the selected model, stands along the surface normal and
// reaches the panel's depth into it. The model is scaled by 25.4 to show that neither the normal
// nor the cutter picks up the model's scale.
void tst_ViewTools::drillPreview()
{
    Scene s;
    QVERIFY(s.open());
    // An inch model: a cube of edge 1 scaled to 25.4 mm.
    TrelModelInstance *a = s.addCube(1, 0, 0, 25.4f);
    TrelModelInstance *b = s.addCube(20, 60, 0);
    QVERIFY(a && b);
    TrelWorldView &v = s.view();
    Scene::manager()->selectInstanceWithClear(a);
    v.onOperationModeChanged(TrelOperationMode::HoleDrilling);
    TrelBoolOperationHelper *drill = TrelBoolOperationHelper::GetInstance();
    // Depth and size are set before the hover, because the checks below read the cutter as that
    // hover placed it.
    drill->slot_depth_value_changed(3.0);
    drill->slot_size_value_changed(2.0);
    TrelBoolOperaionDataStruct &cutter = drill->cutter();

    const QPoint over = s.pixelOf(QVector3D(0, 0, 25.4f));
    QVector3D normal;
    const QVector3D hit = toolsHit(v, over, nullptr, &normal);
    // A normal carried through the model's scale without being normalised would not have length 1,
    // and would shift the cutter when multiplied by its offset.
    QVERIFY(qAbs(normal.length() - 1.0f) < 1e-4f);
    hover(&v, over);
    QVERIFY(cutter.getCurrentModelVisible());
    QVERIFY(toolsNear(drill->pickPoint(), hit));
    const QVector3D place = cutter.cutterTransform->getPosition();
    // The cutter is placed by its centre, which lies centreOffset from the picked point, against
    // the normal.
    QVERIFY2(toolsNear(place, hit - cutter.centreOffset * normal), qPrintable(toolsText(place)));
    QVERIFY(
        toolsNear(cutter.cutterTransform->getAttitude().rotatedVector(QVector3D(0, 0, 1)), normal));
    // The panel's size of 2 arrives unchanged; multiplied by the model's scale it would be 50.8.
    QVERIFY(toolsNear(cutter.cutterTransform->getScale(), cutter.cutterScale));
    QCOMPARE(cutter.cutterScale.x(), 2.0f);
    // Exactly the panel's depth below the surface.
    QMatrix4x4 world;
    QList<QVector3D> vertices;
    QList<unsigned int> indices;
    // The vertices are needed in world coordinates, the space of the cast point they are measured
    // against.
    cutter.GetCurrentModelMatrix(world);
    cutter.GetCurrentModelWorldData(world, vertices, indices);
    QVERIFY(!vertices.isEmpty());
    float deepest = 1e9f;
    // The dot product is the signed height over the surface: 0 on it and negative inside the
    // model. The lowest vertex should give -3, which makes the sum below 0; a depth scaled with
    // the model would give -76.2.
    for (const QVector3D &p : std::as_const(vertices))
        deepest = std::min(deepest, QVector3D::dotProduct(p - hit, normal));
    QVERIFY2(qAbs(deepest + 3.0f) < 1e-3f, qPrintable(QString::number(deepest)));

    // A release while it shows marks the hole on the selected model.
    QSignalSpy marked(&v, &TrelWorldView::labelDigHolePos);
    // No new hover is needed, as the cutter still shows from the one above.
    click(&v, over);
    QCOMPARE(marked.size(), 1);
    QCOMPARE(marked.at(0).at(0).value<TrelModelInstance *>(), a);

    // Over a model that is not selected, or beside every model, it hides.
    hover(&v, s.pixelOf(QVector3D(60, 0, 20)));
    QVERIFY(!cutter.getCurrentModelVisible());
    hover(&v, over);
    QVERIFY(cutter.getCurrentModelVisible());
    hover(&v, s.pixelOf(QVector3D(30, 40, 0)));
    QVERIFY(!cutter.getCurrentModelVisible());
    // The cutter is hidden at this moment, so the release marks nothing and the count stays at 1.
    click(&v, s.pixelOf(QVector3D(30, 40, 0)));
    QCOMPARE(marked.size(), 1);
}

// A hole is requested for exactly one selected model, and once for each time the drill is armed.
// While it is disarmed the preview stays frozen at the requested spot.
void tst_ViewTools::drillRequests()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *a = s.addCube(20, 0, 0);
    TrelModelInstance *b = s.addCube(20, 50, 0);
    QVERIFY(a && b);
    TrelWorldView &v = s.view();
    v.onOperationModeChanged(TrelOperationMode::HoleDrilling);
    TrelBoolOperationHelper *drill = TrelBoolOperationHelper::GetInstance();
    QSignalSpy holes(&v, &TrelWorldView::BoolDigHole);
    QSignalSpy state(&v, &TrelWorldView::setUIstate);

    // Asked with no model selected and then with two; both requests have to be ignored, and
    // neither may use up the permission, since the later one with a alone succeeds.
    v.onWigetButtonClickBoolDigHole(QVector3D());
    Scene::manager()->selectInstanceWithClear(a);
    Scene::manager()->appendSelectInstance(b);
    v.onWigetButtonClickBoolDigHole(QVector3D());
    QCOMPARE(holes.size(), 0);

    Scene::manager()->selectInstanceWithClear(a);
    const QPoint over = s.pixelOf(QVector3D(0, 0, 20));
    hover(&v, over);
    const QVector3D picked = drill->pickPoint();
    v.onWigetButtonClickBoolDigHole(QVector3D());
    QCOMPARE(holes.size(), 1);
    QCOMPARE(holes.at(0).at(0).value<TrelModelInstance *>(), a);
    QCOMPARE(state.size(), 1);
    v.onWigetButtonClickBoolDigHole(QVector3D());
    QCOMPARE(holes.size(), 1);
    // The preview stays where the drill was asked for until the drill is re-armed.
    hover(&v, s.pixelOf(QVector3D(5, 5, 20)));
    QCOMPARE(drill->pickPoint(), picked);

    // This slot arms the drill again but also clears the selection, so a must be selected once
    // more before the next request.
    v.onDigHoleModle(false);
    QVERIFY(s.selected().isEmpty());
    Scene::manager()->selectInstanceWithClear(a);
    hover(&v, s.pixelOf(QVector3D(5, 5, 20)));
    // The same hover left the point alone while the drill was disarmed; now it has to move it.
    QVERIFY(drill->pickPoint() != picked);
    v.onWigetButtonClickBoolDigHole(QVector3D());
    QCOMPARE(holes.size(), 2);
}

void tst_ViewTools::textPreviewAndPlacement()
{
    LabelsTest::FontFolder fonts;
    QVERIFY(fonts.isValid());
    QVERIFY2(!fonts.add(LabelsTest::dejaVuSansFile(), QStringLiteral("dejavusans.ttf")).isEmpty(),
             "fonts-dejavu-core is not installed");
    // The spies below store the text's own types in variants, so these have to be registered
    // before a signal carries them.
    TrelText3dModelInstance::registerMetaTypes();
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *a = s.addCube(30, 0, 0);
    TrelModelInstance *b = s.addCube(20, 60, 0);
    QVERIFY(a && b);
    TrelWorldView &v = s.view();
    v.onOperationModeChanged(TrelOperationMode::Text);
    TrelText3dModelInstance &text = *s.d()._text3d;

    QSignalSpy property(&v, &TrelWorldView::ChangeFontProperty);
    // The name asked for differs in letter case from the file added to the folder above.
    TrelFontProperty font{QStringLiteral("DejaVuSans.ttf"), QStringLiteral("AB"), 4, 1, 1};
    v.onChangeFontProperty(font);
    QCOMPARE(property.size(), 1);
    QCOMPARE(property.at(0).at(0).value<TrelFontProperty>().text, QStringLiteral("AB"));
    QCOMPARE(text.getLetterCount(), 2);
    // Setting the font builds the letters but shows nothing; that takes a hover over a model.
    QVERIFY(!text.isShown());

    const QPoint over = s.pixelOf(QVector3D(-5, 0, 30));
    hover(&v, over);
    QVERIFY(text.isShown());
    const QVector3D first = text.previewInstances().at(0)->getPosition();
    // The bounds are wide because the first letter lies near the pointed spot (-5, 0, 30), not
    // exactly on it.
    QVERIFY2(qAbs(first.z() - 30.0f) < 1.0f && qAbs(first.x() + 5.0f) < 2.0f,
             qPrintable(toolsText(first)));
    hover(&v, s.pixelOf(QVector3D(30, 40, 0)));
    QVERIFY(!text.isShown());

    QSignalSpy merge(&v, &TrelWorldView::text3DUnionModel);
    toolsPick(&v, over);
    QCOMPARE(merge.size(), 1);
    QCOMPARE(merge.at(0).at(1).value<TrelModelInstance *>(), a);
    QCOMPARE(merge.at(0).at(2).toStringList(), QStringList({"A", "B"}));
    // The signal carries a pointer to the placement list, with one entry for each letter, so "AB"
    // gives two.
    const auto *placement = merge.at(0).at(0).value<QList<trelFontMatrixProperty> *>();
    QVERIFY(placement);
    QCOMPARE(placement->size(), 2);
    QVERIFY(toolsNear(placement->at(0).position, text.previewInstances().at(0)->getPosition()));
    // One placement per permission.
    toolsPick(&v, over);
    QCOMPARE(merge.size(), 1);
    v.onCanAddTextToModel(true);
    // Called without a hover, and over a model the pointer has not visited: the target comes from
    // the clicked pixel, not from the last preview.
    v.onFontModeClickLTN(s.pixelOf(QVector3D(60, 0, 20)));
    QCOMPARE(merge.size(), 2);
    QCOMPARE(merge.at(1).at(1).value<TrelModelInstance *>(), b);

    // A click on an earlier label places the text on the model under it.
    TrelModelInstance *label = s.addCube(6, 0, 8);
    QVERIFY(label);
    label->setName(QStringLiteral("letter"));
    // The position is the cube's centre: the top of a at 30 plus half the edge of 6 stands the
    // label on the surface, with its own top at 36.
    label->setPosition(QVector3D(0, 8, 30 + 3));
    s.paint();
    v.onCanAddTextToModel(true);
    const QPoint onLabel = s.pixelOf(QVector3D(0, 8, 36));
    v.makeCurrent();
    // Confirms the setup: the label is what the pixel hits first, so the result below can't come
    // from a plain click on a.
    QCOMPARE(v.getInstanceByScreen(onLabel), label);
    v.onFontModeClickLTN(onLabel);
    QCOMPARE(merge.size(), 3);
    QCOMPARE(merge.at(2).at(1).value<TrelModelInstance *>(), a);
    // The label must come out of the click with its node mask at 1, not left switched off by the
    // search for the model beneath it.
    QCOMPARE(label->getNodeMask(), 1u);

    // Without its font file the text shows nothing.
    v.onChangeFontProperty({QStringLiteral("missing.ttf"), QStringLiteral("C"), 4, 1, 1});
    v.onCanAddTextToModel(true);
    hover(&v, over);
    QVERIFY(!text.isShown());
}

// A press grabs the nearest picked point if it is close enough. The presses here bracket that
// reach: 1.5 mm grabs and 3.5 mm does not. At equal distance the point added first wins.
void tst_ViewTools::gumLinePointGrab()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *a = s.addCube(40, 0, 0);
    QVERIFY(a);
    TrelWorldView &v = s.view();
    TrelGumLineManager &lines = *v.getGumLineManager();
    // Before any point: nothing to clear, nothing changes.
    v.clearGumLinePoint();
    QVERIFY(lines.m_pickedPoints.isEmpty());
    QVERIFY(!lines.getCurrentGumLine());

    const QPoint at = s.pixelOf(QVector3D(0, 0, 40));
    const QVector3D h = toolsHit(v, at);
    // Every point below is an offset from this hit, so a missed cast has to stop the test here.
    QVERIFY(!std::isnan(h.x()));
    const QVector3D up(0, 0, 1);
    // Two points at one distance from the press, the first met first, and one farther.
    lines.onAddPoint2GL(a, h + QVector3D(1.5f, 0, 0), up, 0, nullptr, false);
    lines.onAddPoint2GL(a, h - QVector3D(1.5f, 0, 0), up, 0, nullptr, false);
    lines.onAddPoint2GL(a, h + QVector3D(0, 8, 0), up, 0, nullptr, false);
    QCOMPARE(lines.m_pickedPoints.size(), 3);

    struct Press
    {
        QPoint pixel;
        bool grabs;
        int vertex;
    };
    // This spot is 0.3 mm from the second point and 2.7 mm from the first, so the later point must
    // win on distance.
    const QVector3D nearSecond = h - QVector3D(1.2f, 0, 0);
    const QPoint second = s.pixelOf(nearSecond);
    const QVector3D secondHit = toolsHit(v, second);
    // Checked on the cast point, because the pixel's rounding could eat up the difference in
    // distance.
    const bool secondIsNearer = secondHit.distanceToPoint(h - QVector3D(1.5f, 0, 0))
                                < secondHit.distanceToPoint(h + QVector3D(1.5f, 0, 0));
    QVERIFY(secondIsNearer);
    // The last press is about 3.5 mm from the third point and 4.7 mm from the first two. Coming
    // after presses that grab, it also shows that the drag flag and the index are taken back, the
    // index to -1.
    const QList<Press> presses{
        {at, true, 0}, {second, true, 1}, {s.pixelOf(h + QVector3D(0, 4.5f, 0)), false, -1}};
    for (const Press &press : presses) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(press.pixel),
                          v.mapToGlobal(QPointF(press.pixel)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // The event goes straight to the slot, so the rest of the view's press handling can't
        // affect the result.
        v.dotSelectPointInSelectedGumLine(&event);
        QCOMPARE(s.d()._gumLineDragging, press.grabs);
        QCOMPARE(lines.getGrabbedVertexIndex(), press.vertex);
    }
    // A press beside the model grabs nothing.
    const QPoint beside = s.pixelOf(QVector3D(60, 60, 0));
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(beside), v.mapToGlobal(QPointF(beside)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    v.dotSelectPointInSelectedGumLine(&event);
    QVERIFY(!s.d()._gumLineDragging);

    v.clearGumLinePoint();
    QVERIFY(lines.m_pickedPoints.isEmpty());
}

// Two finished-looking lines on two models are found by a pixel on them and by a band drawn around
// them. The lines float 0.5 mm above the top faces at 40, so the models don't cover them.
void tst_ViewTools::gumLinePicking()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *a = s.addCube(40, 0, 0);
    TrelModelInstance *b = s.addCube(40, 60, 0);
    QVERIFY(a && b);
    TrelWorldView &v = s.view();
    TrelGumLineManager &lines = *v.getGumLineManager();
    const QVector3D up(0, 0, 1);
    for (float x = -12; x <= 12; x += 4)
        lines.onAddPoint2GL(a, QVector3D(x, 0.25f, 40.5f), up, 0, nullptr, false);
    QSharedPointer<TrelGumLineInstance> first = lines.getCurrentGumLine();
    QVERIFY(first);
    // Ends the first line. Without this the next points would not start a line of their own, which
    // the check that second differs from first relies on.
    lines.finishedInstance();
    for (float x = 50; x <= 70; x += 4)
        lines.onAddPoint2GL(b, QVector3D(x, 5.25f, 40.5f), up, 0, nullptr, false);
    QSharedPointer<TrelGumLineInstance> second = lines.getCurrentGumLine();
    QVERIFY(second && second != first);
    s.paint();
    v.makeCurrent();

    // The line under a pixel, trying the rows next to it against rounding.
    const auto lineNear = [&](const QVector3D &world) -> TrelGumLineInstance * {
        const QPoint p = s.pixelOf(world);
        for (int dy : {0, -1, 1}) {
            if (TrelGumLineInstance *line = v.getPointInGumLineByScreen(p + QPoint(0, dy)))
                return line;
        }
        return nullptr;
    };
    // X = 2 lies between the points at 0 and 4, so this pixel tests the stretch between two points
    // and not a point itself.
    QCOMPARE(lineNear(QVector3D(2, 0.25f, 40.5f)), first.data());
    QCOMPARE(lineNear(QVector3D(60, 5.25f, 40.5f)), second.data());
    // This pixel is on the model but almost 15 mm from the line, so hitting the model must not
    // count as hitting its line.
    QCOMPARE(v.getPointInGumLineByScreen(s.pixelOf(QVector3D(0, 15, 40))), nullptr);

    // A band over the first line finds it alone; one over both finds both.
    const auto band = [&](const QVector3D &from, const QVector3D &to) {
        // Stands in for a mouse drag by writing its two ends into the view. calculateRectBound has
        // to run next, since it turns them into the rectangle that the selection uses.
        s.d()._pressPos = s.pixelOf(from);
        s.d()._movePos = s.pixelOf(to);
        v.calculateRectBound();
        return v.boxSelectGumlines(nullptr);
    };
    QList<TrelGumLineInstance *> found = band(QVector3D(-20, -5, 40), QVector3D(20, 5, 40));
    QCOMPARE(found, QList<TrelGumLineInstance *>({first.data()}));
    found = band(QVector3D(-20, -5, 40), QVector3D(80, 10, 40));
    QCOMPARE(found.size(), 2);
    QVERIFY(found.contains(first.data()) && found.contains(second.data()));
    // This band starts beyond both lines in Y and must come back empty.
    QVERIFY(band(QVector3D(-20, 20, 40), QVector3D(20, 30, 40)).isEmpty());
}

void tst_ViewTools::snapshots()
{
    Scene s;
    QVERIFY(s.open());
    TrelWorldView &v = s.view();
    // The snapshot backgrounds as 8-bit colours: 0.05, 0.231 and 0.474 of 255 round to 13, 59 and
    // 121, and 0.172 rounds to 44.
    const QColor blue(13, 59, 121), grey(44, 44, 44);
    const auto corners = [](const QImage &image) {
        return QList<QColor>{image.pixelColor(0, 0), image.pixelColor(image.width() - 1, 0),
                             image.pixelColor(0, image.height() - 1),
                             image.pixelColor(image.width() - 1, image.height() - 1)};
    };

    // No model: the background alone.
    QImage empty = v.spawnViewImage(TrelWorldView::ViewPerspective);
    QCOMPARE(empty.size(), QSize(640, 480));
    // Samples a grid of 13 rows by 16 columns instead of testing every pixel. The odd steps keep
    // the samples off regular tile borders.
    for (int y = 0; y < empty.height(); y += 37)
        for (int x = 0; x < empty.width(); x += 41)
            QCOMPARE(empty.pixelColor(x, y).rgb(), blue.rgb());
    // An unknown type gives a null image, not one filled with a background.
    QVERIFY(v.spawnViewImage(TrelWorldView::ViewType(7)).isNull());
    QVERIFY(v.spawnViewImage(TrelWorldView::ViewType(-1)).isNull());

    TrelModelInstance *a = s.addCube(20, 0, 0);
    QVERIFY(a);
    const QImage preview = v.spawnViewImage(TrelWorldView::ViewPerspective);
    QCOMPARE(preview.size(), QSize(640, 480));
    for (const QColor &c : corners(preview))
        QCOMPARE(c.rgb(), blue.rgb());
    const QColor centre = preview.pixelColor(320, 240);
    QVERIFY2(centre.rgb() != blue.rgb(), qPrintable(centre.name()));
    // For a 20 mm cube these frames are 32 x 24 mm, so the cube covers the middle pixel while the
    // corners keep the background.
    for (int type : {0, 1, 2}) {
        const QImage image = v.spawnViewImage(TrelWorldView::ViewType(type));
        for (const QColor &c : corners(image))
            QCOMPARE(c.rgb(), grey.rgb());
        QVERIFY(image.pixelColor(320, 240).rgb() != grey.rgb());
    }
    // Every model keeps one parent: the snapshot lets go of them once drawn.
    const QImage again = v.spawnViewImage(TrelWorldView::ViewPerspective);
    // Rendering twice must give the same pixels, so nothing from the three views in between may
    // carry over.
    QCOMPARE(again, preview);
    QCOMPARE(s.d()._threeViewNode->getNumChildren(), 0u);
    // A second parent would mean that the snapshot's node still holds the model, which would then
    // be drawn from there as well.
    QCOMPARE(a->getNumParents(), 1);
}

// A snapshot and a triangle code image are both drawn through the live view, so the camera and the
// picture on screen have to be the same afterwards. The model stands off the origin, which makes a
// camera left at the snapshot's framing show up in the comparison.
void tst_ViewTools::snapshotKeepsTheView()
{
    Scene s;
    QVERIFY(s.open(640, 480, false));
    TrelModelInstance *a = s.addCube(20, 10, 0);
    QVERIFY(a);
    TrelWorldView &v = s.view();
    const QImage before = s.paint();
    const QQuaternion turn = s.d()._camera->getAttitude();
    const QVector3D place = s.d()._camera->getPosition();
    QVERIFY(!v.spawnViewImage(TrelWorldView::ViewPerspective).isNull());
    // Compared exactly and not within a tolerance: the camera has to get its old values back, not
    // recomputed ones.
    QCOMPARE(s.d()._camera->getAttitude(), turn);
    QCOMPARE(s.d()._camera->getPosition(), place);
    QCOMPARE(s.paint(), before);
    // The triangle codes of one model: white around it.
    QImage codes;
    v.saveFboImg(codes, a);
    // The image is in device pixels, so on a scaled display it is larger than the widget's own
    // size.
    QCOMPARE(codes.size(), v.size() * v.devicePixelRatio());
    QCOMPARE(codes.pixelColor(0, 0).rgb(), QColor(Qt::white).rgb());
    QCOMPARE(s.paint(), before);
}

TREL_TEST_WIDGETS_MAIN(tst_ViewTools)
#include "tst_viewtools_gl.moc"
