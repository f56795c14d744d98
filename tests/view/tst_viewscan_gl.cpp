/*
 * Drives a real world view in scan repair mode with simulated hovers and clicks, and checks the
 * signals it sends and the state it leaves behind. Each test opens its own scene, adds meshes
 * built in code, selects a scan and then turns the mode on. Signal spies stand in for the
 * controller, so a job is counted but not run, and a test has to re-arm the tool itself; the last
 * test connects a mesh worker instead. The flag _canReclickRepairScan decides whether a click, the
 * repair button or the helper plane may act. Reference points gather in the gum line manager, and
 * three of them make the plane that levels the scan.
 */
#include "../meshtools/MeshWorkerTestSupport.h"
#include "SurfaceTestMeshes.h"
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"
#include "ViewTestScene.h"

#include "dental/TrelGumLineManager.h"
#include "meshtools/TrelModeSpliteHelper.h"
#include "scene/TrelOperationMode.h"

using namespace ViewTest;

namespace {

// The cutting direction expected wherever no tilted plane is in play. It has unit length, so it
// can be compared directly with the normals the view sends.
const QVector3D kScanViewDown(0, 0, -1);

TrelModelInstance *scanViewAdd(Scene &s, const SurfaceTest::Surface &surface, float x, float y)
{
    return s.addMesh(SurfaceTest::prepared(surface), x, y);
}

// Visits the instance afresh on each call, so a box taken after the scan has turned describes its
// new attitude. Boxes taken earlier do not follow.
TrelBoundingBoxf scanViewBox(TrelModelInstance *instance)
{
    TrelComputeInstanceBoundVistor bound;
    instance->accept(bound);
    return bound.getBoundingBox();
}

// The surface point under a pixel as the view's own cast finds it; z is NaN on a miss.
QVector3D scanViewHit(TrelWorldView &view, const QPoint &pixel)
{
    // The cast is called here from outside the widget's own paint and event handling, so the GL
    // context is made current first.
    view.makeCurrent();
    TrelModelInstance *hit = nullptr;
    QVector3D point, normal;
    // A comparison with NaN is false, so a miss also fails the callers' tolerance checks instead
    // of passing as a height of zero.
    if (!view.getLineModelIntersection(pixel, &hit, point, normal))
        return QVector3D(NAN, NAN, NAN);
    return point;
}

// Hovers and then clicks on the same pixel, as a real mouse would, so what the view remembers from
// the hover belongs to the place clicked.
void scanViewPick(QWidget *w, const QPoint &p)
{
    hover(w, p);
    click(w, p);
}

} // namespace

// Qt Test runs the private slots in order and calls init() before each one. The tests share only
// the split helper singleton and the scene manager, so none relies on points or jobs of another.
class tst_ViewScan : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void horizontalClickStartsOneJob();
    void clickNeedsOneSelectedScan();
    void repairButton();
    void helperPlaneHeight();
    void threePointsLevelTheScan();
    void landmarkChainAfterConfirm();
    void confirmationNeedsPointsAndSelection();
    void referenceChangeAndColouring();
    void pointsOnALineAreRefused();
    void oneJobOnTheRealWorker();
};

// The split helper is a singleton and outlives each test's scene. Rotation, plane visibility and
// its instance are reset so that a plane tilted or shown by one test cannot alter the next.
void tst_ViewScan::init()
{
    TrelModeSpliteHelper *split = TrelModeSpliteHelper::GetInstance();
    split->setRotate(0, 0);
    split->hidePlane();
    split->SetInstance({});
}

// Follows one scan through the whole arming cycle: a miss, a hit that starts a job, a refused
// click while disarmed, and a new job after re-arming.
void tst_ViewScan::horizontalClickStartsOneJob()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *scan = scanViewAdd(s, SurfaceTest::dome(100), 0, 0);
    TrelWorldView &v = s.view();
    Scene::manager()->selectInstanceWithClear(scan);
    v.onOperationModeChanged(TrelOperationMode::ScanToModel);
    v.onSetBaseHeight(3.0f);
    QSignalSpy jobs(&v, &TrelWorldView::scanDentalModelReapair);
    QSignalSpy button(&v, &TrelWorldView::setScanDentalBntDisable);
    QSignalSpy busy(&v, &TrelWorldView::setUIstate);

    // A miss starts nothing and leaves the tool armed; like any click beside the models it
    // clears the selection.
    scanViewPick(&v, s.pixelOf(QVector3D(60, 60, 0)));
    QCOMPARE(jobs.size(), 0);
    QVERIFY(s.d()._canReclickRepairScan);
    QVERIFY(s.selected().isEmpty());
    // The miss emptied the selection, and a click starts a job only on a scan that is already
    // selected, so it is selected again.
    Scene::manager()->selectInstanceWithClear(scan);

    // Where the dome is 12.5 mm high.
    const QPoint at = s.pixelOf(QVector3D(19.84f, 0, 0));
    // The job's height is compared with the view's own cast at this pixel, not with 12.5. Rounding
    // to a whole pixel moves the point a little, which the 0.5 tolerance below absorbs.
    const QVector3D hit = scanViewHit(v, at);
    QVERIFY2(std::abs(hit.z() - 12.5f) < 0.5f, qPrintable(QString::number(hit.z())));
    scanViewPick(&v, at);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs.at(0).at(0).value<TrelModelInstance *>(), scan);
    QCOMPARE(jobs.at(0).at(1).toFloat(), hit.z());
    // The base height set before the click travels with the job; the direction and point that
    // follow are the defaults, straight down and the origin.
    QCOMPARE(jobs.at(0).at(2).toFloat(), 3.0f);
    QCOMPARE(jobs.at(0).at(3).value<QVector3D>(), kScanViewDown);
    QCOMPARE(jobs.at(0).at(4).value<QVector3D>(), QVector3D(0, 0, 0));
    QCOMPARE(busy.size(), 1);
    QCOMPARE(button.size(), 1);
    QCOMPARE(button.at(0).at(0).toBool(), false);
    QVERIFY(!s.d()._canReclickRepairScan);

    // Disarmed: a second click does nothing, nor does the hover move the plane.
    scanViewPick(&v, at);
    QCOMPARE(jobs.size(), 1);
    // Re-armed whatever the controller sends, also after a failed repair.
    v.onCanReclickReapairScanDentalModel(false);
    QVERIFY(s.d()._canReclickRepairScan);
    scanViewPick(&v, at);
    QCOMPARE(jobs.size(), 2);
}

// What counts is the selection as it stood before the click. The same click also changes the
// selection, so each case sets it up again.
void tst_ViewScan::clickNeedsOneSelectedScan()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *a = scanViewAdd(s, SurfaceTest::dome(60), -25, 0);
    TrelModelInstance *b = scanViewAdd(s, SurfaceTest::dome(60), 25, 0);
    TrelWorldView &v = s.view();
    v.onOperationModeChanged(TrelOperationMode::ScanToModel);
    QSignalSpy jobs(&v, &TrelWorldView::scanDentalModelReapair);
    QSignalSpy lists(&v, &TrelWorldView::scanDentalModelListReapair);
    const QPoint onA = s.pixelOf(QVector3D(-25, 0, 0));

    // Nothing selected: the click only selects the scan.
    scanViewPick(&v, onA);
    QCOMPARE(jobs.size(), 0);
    QCOMPARE(s.selected(), QList<TrelModelInstance *>{a});
    // Two selected: nothing starts, and the click selects the one under it.
    Scene::manager()->appendSelectInstance(b);
    scanViewPick(&v, onA);
    QCOMPARE(jobs.size() + lists.size(), 0);
    QVERIFY(s.d()._canReclickRepairScan);
    QCOMPARE(s.selected(), QList<TrelModelInstance *>{a});
    // A selected scan other than the one clicked starts nothing either.
    Scene::manager()->selectInstanceWithClear(b);
    scanViewPick(&v, onA);
    QCOMPARE(jobs.size(), 0);
}

void tst_ViewScan::repairButton()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *a = scanViewAdd(s, SurfaceTest::dome(40), -25, 0);
    TrelModelInstance *b = scanViewAdd(s, SurfaceTest::dome(40), 25, 0);
    TrelWorldView &v = s.view();
    v.onOperationModeChanged(TrelOperationMode::ScanToModel);
    QSignalSpy jobs(&v, &TrelWorldView::scanDentalModelReapair);
    QSignalSpy lists(&v, &TrelWorldView::scanDentalModelListReapair);
    // A unit vector (0.36 + 0.64 = 1) that differs from straight down, and a point away from the
    // origin. Defaults put in their place would fail the comparisons below.
    const QVector3D n(0, 0.6f, -0.8f), p(1, 2, 3);

    // With none selected nothing happens.
    v.onWigetButtonClickRepairScan(5, 2, n, p);
    // The sum covers both signals: one selected scan is sent through the single job signal,
    // several through the list signal.
    QCOMPARE(jobs.size() + lists.size(), 0);
    QVERIFY(s.d()._canReclickRepairScan);

    Scene::manager()->selectInstanceWithClear(a);
    Scene::manager()->appendSelectInstance(b);
    v.onChangeHelperPlanePosiztion(5); // no plane over two scans
    TrelModeSpliteHelper *split = TrelModeSpliteHelper::GetInstance();
    QVERIFY(!split->isPreviewVisible());
    // The preview is shown by hand, since the call above refuses to show it for two scans. Without
    // this the later check that the button hides it would pass trivially.
    split->SetSplitePlaneVisible(true, scanViewBox(a));
    v.onWigetButtonClickRepairScan(5, 2, n, p);
    QCOMPARE(jobs.size(), 0);
    QCOMPARE(lists.size(), 1);
    QCOMPARE(lists.at(0).at(0).value<QList<TrelModelInstance *>>(),
             (QList<TrelModelInstance *>{a, b}));
    QCOMPARE(lists.at(0).at(1).toFloat(), 5.0f);
    QCOMPARE(lists.at(0).at(2).toFloat(), 2.0f);
    QCOMPARE(lists.at(0).at(3).value<QVector3D>(), n);
    QCOMPARE(lists.at(0).at(4).value<QVector3D>(), p);
    QVERIFY(!s.d()._canReclickRepairScan);
    QVERIFY(!split->isPreviewVisible());
    // Disarmed, the button does nothing until the controller re-arms.
    v.onWigetButtonClickRepairScan(5, 2, n, p);
    QCOMPARE(lists.size(), 1);
    v.onCanReclickReapairScanDentalModel(true);
    // With one scan selected the button goes back to the single job signal, so jobs counts its
    // first entry here.
    Scene::manager()->selectInstanceWithClear(b);
    v.onWigetButtonClickRepairScan(4, 1, kScanViewDown, QVector3D());
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs.at(0).at(0).value<TrelModelInstance *>(), b);
}

// The plane is drawn at a height kept inside the scan, while the signal repeats the height that
// was asked for.
void tst_ViewScan::helperPlaneHeight()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *scan = scanViewAdd(s, SurfaceTest::dome(40), 0, 0);
    TrelWorldView &v = s.view();
    v.onOperationModeChanged(TrelOperationMode::ScanToModel);
    QSignalSpy sent(&v, &TrelWorldView::setPlanePos);
    TrelModeSpliteHelper *split = TrelModeSpliteHelper::GetInstance();
    // No selected scan: nothing.
    v.onChangeHelperPlanePosiztion(10);
    QCOMPARE(sent.size(), 0);
    Scene::manager()->selectInstanceWithClear(scan);
    const TrelBoundingBoxf box = scanViewBox(scan);
    // The limits in the cases below hold only for a scan 20 mm high, so the height is checked
    // first.
    QVERIFY(std::abs(box.zMax() - box.zMin() - 20.0f) < 1e-3f);
    struct Case
    {
        // z is the height requested, shown the height at which the plane is drawn.
        float z, shown;
    };
    // The drawn plane stays 0.1 mm inside the scan: 25 is above the top and becomes 20 - 0.1 =
    // 19.9, -3 is below the tray and becomes 0.1, and 7.5 passes unchanged.
    for (const Case &c : {Case{25, 19.9f}, Case{-3, 0.1f}, Case{7.5f, 7.5f}}) {
        v.onChangeHelperPlanePosiztion(c.z);
        QCOMPARE(sent.last().at(0).toFloat(), c.z);
        QVERIFY2(std::abs(split->planePoint().z() - c.shown) < 1e-4f,
                 qPrintable(QString::number(split->planePoint().z())));
        QVERIFY(split->isPreviewVisible());
    }
    // 40 * 0.25 + 0.2 gives 10.2 in x and y; z keeps the scale 1.
    QCOMPARE(split->previewScale(), QVector3D(40 * 0.25f + 0.2f, 40 * 0.25f + 0.2f, 1));
    // Disarmed: nothing.
    const int count = int(sent.size());
    Scene::manager()->selectInstanceWithClear(scan);
    // Pressing the button starts a job and so disarms the tool. Nothing here answers the job, so
    // it stays disarmed for the height change that follows.
    v.onWigetButtonClickRepairScan(5, 2, kScanViewDown, QVector3D());
    v.onChangeHelperPlanePosiztion(12);
    QCOMPARE(int(sent.size()), count);
}

// The third point completes the plane and the scan is turned at once, with no confirmation. Later
// clicks only choose which side of the plane is coloured.
void tst_ViewScan::threePointsLevelTheScan()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *scan = scanViewAdd(s, SurfaceTest::dome(100), 0, 0);
    TrelWorldView &v = s.view();
    Scene::manager()->selectInstanceWithClear(scan);
    v.onOperationModeChanged(TrelOperationMode::ScanToModel);
    v.onReferencePlaneSet(1);
    QSignalSpy activate(&v, &TrelWorldView::sig_ActivatePlaneAdjustbtn);
    QSignalSpy have(&v, &TrelWorldView::haveReferencePlane);
    QSignalSpy plane(&v, &TrelWorldView::setPlaneNormalAndPoint);
    TrelGumLineManager &lines = *v.getGumLineManager();
    // Kept from before the picks, because the third one already turns the scan.
    const QQuaternion attitude = scan->getAttitude();
    // Three points on the side of the dome: their plane leans.
    for (const QVector3D &p : {QVector3D(-15, 0, 0), QVector3D(5, -12, 0), QVector3D(6, 12, 0)})
        scanViewPick(&v, s.pixelOf(p));
    QCOMPARE(lines.m_pickedPoints.size(), 3);
    QCOMPARE(activate.size(), 1);
    QCOMPARE(activate.at(0).at(0).toBool(), true);
    QCOMPARE(have.size(), 1);
    QCOMPARE(have.at(0).at(0).toBool(), true);
    QVERIFY(plane.size() >= 1);
    QVERIFY(!(scan->getAttitude() == attitude));

    // Levelled: the points lie level in the upper half of the scan standing on the tray.
    const TrelBoundingBoxf box = scanViewBox(scan);
    QVERIFY(std::abs(box.zMin()) < 1e-3f);
    // The picked points are stored in world coordinates and have turned with the scan, so after
    // levelling they share one z, and any of them gives the height of the plane.
    const float zp = lines.m_pickedPoints.at(0).z();
    for (const QVector3D &p : lines.m_pickedPoints)
        QVERIFY2(std::abs(p.z() - zp) < 1e-3f, qPrintable(QString::number(p.z())));
    QVERIFY(zp > (box.zMax() - box.zMin()) * 0.5f);
    // What Repair would cut by is the level plane through them.
    const QVector3D normal = plane.last().at(0).value<QVector3D>();
    // The normal points down, not up, although the same level plane could be described either way.
    // The clip colour plane starts out with that sign too.
    QVERIFY((normal - kScanViewDown).length() < 1e-3f);
    QVERIFY(std::abs(plane.last().at(1).value<QVector3D>().z() - zp) < 1e-3f);
    QVERIFY(std::abs(scan->getClipColorPlane().z() + 1.0f) < 1e-3f);
    s.paint();

    // Releases on either side of the plane colour that side.
    QPoint above, below;
    // Looks over a 36 mm square round the box's centre in 2 mm steps for one pixel on each side of
    // the plane. The first match of each kind is kept, and the outer loop ends once both are
    // found.
    for (int y = -18; y <= 18 && (above.isNull() || below.isNull()); y += 2)
        for (int x = -18; x <= 18; x += 2) {
            // The z of 0 only aims the pixel; the cast below finds the real height there.
            const QPoint pixel
                = s.pixelOf(QVector3D(box.center().x() + x, box.center().y() + y, 0));
            const QVector3D hit = scanViewHit(v, pixel);
            if (std::isnan(hit.z()))
                continue;
            // A margin of 1 mm keeps the chosen pixels clear of the plane, where a small error
            // could put the click on the other side.
            if (hit.z() > zp + 1 && above.isNull())
                above = pixel;
            if (hit.z() < zp - 1 && below.isNull())
                below = pixel;
        }
    QVERIFY(!above.isNull() && !below.isNull());
    scanViewPick(&v, above);
    QVERIFY2(scan->getClipColorPlane().z() > 0.99f,
             qPrintable(QString::number(scan->getClipColorPlane().z())));
    // For the upper side the colour plane is (0, 0, 1, zp): the normal points up and w holds the
    // plane's height.
    QVERIFY(std::abs(scan->getClipColorPlane().w() - zp) < 1e-3f);
    scanViewPick(&v, below);
    QVERIFY(scan->getClipColorPlane().z() < -0.99f);
    // The two colouring clicks must neither add a fourth point nor announce the plane again.
    QCOMPARE(lines.m_pickedPoints.size(), 3);
    QCOMPARE(have.size(), 1);
}

// With reference kind 2 a click on the scan can start the whole chain of repair steps, but only
// once the three points are placed and the adjustment has been confirmed.
void tst_ViewScan::landmarkChainAfterConfirm()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *scan = scanViewAdd(s, SurfaceTest::dome(100), 0, 0);
    TrelWorldView &v = s.view();
    Scene::manager()->selectInstanceWithClear(scan);
    v.onOperationModeChanged(TrelOperationMode::ScanToModel);
    v.onReferencePlaneSet(2);
    // 3, 2 and 4 come back as arguments 2 to 4 of the chain signal, and the flags as argument 6.
    // The values differ from one another, so swapped arguments would show.
    v.onSetAllValue(12, 3, 2, 4, {true, false, true, false});
    QSignalSpy chain(&v, &TrelWorldView::unionScanRepairHollowSpiliteDigHole);
    QSignalSpy activate(&v, &TrelWorldView::sig_ActivatePlaneAdjustbtn);
    TrelGumLineManager &lines = *v.getGumLineManager();
    for (const QVector3D &p : {QVector3D(-15, 0, 0), QVector3D(5, -12, 0), QVector3D(6, 12, 0)})
        scanViewPick(&v, s.pixelOf(p));
    QCOMPARE(lines.m_pickedPoints.size(), 3);
    QCOMPARE(activate.size(), 1);
    // Adjusting, a click on the scan starts no chain.
    const QQuaternion before = scan->getAttitude();
    scanViewPick(&v, s.pixelOf(QVector3D(0, 0, 0)));
    QCOMPARE(chain.size(), 0);
    // The release turned the scan level; a second one turns it no further.
    const QQuaternion turned = scan->getAttitude();
    QVERIFY(!(turned == before));
    scanViewPick(&v, s.pixelOf(QVector3D(0, 0, 0)));
    // The attitudes are compared as four numbers with a tolerance, since levelling an already
    // level scan may still leave rounding.
    QVERIFY((scan->getAttitude().toVector4D() - turned.toVector4D()).length() < 1e-4f);

    // Confirm: adjusting off, the scan levelled by the points.
    v.onAdjustReferencePlane(false);
    v.onAffirmAdjustReferencePlane();
    // A copy, not a reference: starting the chain empties m_pickedPoints, and the points it sent
    // are compared with these afterwards.
    const QList<QVector3D> levelled = lines.m_pickedPoints;
    for (const QVector3D &p : levelled)
        QVERIFY(std::abs(p.z() - levelled.first().z()) < 1e-3f);
    QVERIFY(std::abs(scanViewBox(scan).zMin()) < 1e-3f);
    s.paint();
    // The box is taken again because levelling moved the scan; its centre gives a pixel that lies
    // on the dome.
    scanViewPick(&v, s.pixelOf(scanViewBox(scan).center()));
    QCOMPARE(chain.size(), 1);
    const QList<QVariant> &args = chain.at(0);
    QCOMPARE(args.at(0).value<TrelModelInstance *>(), scan);
    QCOMPARE(args.at(2).toFloat(), 3.0f);
    QCOMPARE(args.at(3).toFloat(), 2.0f);
    QCOMPARE(args.at(4).toFloat(), 4.0f);
    QCOMPARE(args.at(5).value<QList<QVector3D>>(), levelled);
    QCOMPARE(args.at(6).value<QList<bool>>(), (QList<bool>{true, false, true, false}));
    QCOMPARE(args.at(7).value<QVector3D>(), kScanViewDown);
    QCOMPARE(activate.last().at(0).toBool(), false);
    // The chain leaves the tool armed, its points gone (the release may start a new one).
    QVERIFY(s.d()._canReclickRepairScan);
    QVERIFY(lines.m_pickedPoints.size() <= 1);
}

// A confirmation with no points, with two points or with nothing selected must leave the scan as
// it stands. Two points do not fix a plane.
void tst_ViewScan::confirmationNeedsPointsAndSelection()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *scan = scanViewAdd(s, SurfaceTest::dome(60), 0, 0);
    TrelWorldView &v = s.view();
    Scene::manager()->selectInstanceWithClear(scan);
    v.onOperationModeChanged(TrelOperationMode::ScanToModel);
    v.onReferencePlaneSet(2);
    TrelGumLineManager &lines = *v.getGumLineManager();
    const QQuaternion attitude = scan->getAttitude();
    v.onAffirmAdjustReferencePlane(); // no point
    for (const QVector3D &p : {QVector3D(-15, 0, 0), QVector3D(5, -12, 0)})
        scanViewPick(&v, s.pixelOf(p));
    QCOMPARE(lines.m_pickedPoints.size(), 2);
    v.onAffirmAdjustReferencePlane();
    QCOMPARE(scan->getAttitude(), attitude);
    scanViewPick(&v, s.pixelOf(QVector3D(6, 12, 0)));
    QCOMPARE(lines.m_pickedPoints.size(), 3);
    // Read after the third pick, which may itself turn the scan, so that the comparison below sees
    // only what the confirmation does.
    const QQuaternion placed = scan->getAttitude();
    Scene::manager()->deselectAllInstances();
    v.onAffirmAdjustReferencePlane();
    QCOMPARE(scan->getAttitude(), placed);
}

// Steps through the reference kinds 1, 2, 0 and 1 again. Each change reports that there is no
// plane, but the colouring survives until the return to kind 1.
void tst_ViewScan::referenceChangeAndColouring()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *scan = scanViewAdd(s, SurfaceTest::dome(60), 0, 0);
    TrelWorldView &v = s.view();
    Scene::manager()->selectInstanceWithClear(scan);
    v.onOperationModeChanged(TrelOperationMode::ScanToModel);
    v.onReferencePlaneSet(1);
    // Created after the first onReferencePlaneSet, so only the three later changes are counted.
    QSignalSpy have(&v, &TrelWorldView::haveReferencePlane);
    // A point placed on the scan makes it the one the colouring belongs to.
    scanViewPick(&v, s.pixelOf(QVector3D(3, 2, 0)));
    QCOMPARE(v.getGumLineManager()->m_pickedPoints.size(), 1);
    // Set directly on the scan as a recognisable value, so that the checks can tell a kept
    // colouring from a cleared one, which is all zeros.
    const QVector4D colouring(0, 0, 1, 10);
    scan->setClipColorPlane(colouring);
    v.onReferencePlaneSet(2);
    QCOMPARE(scan->getClipColorPlane(), colouring);
    QCOMPARE(v.getGumLineManager()->m_pickedPoints.size(), 0);
    v.onReferencePlaneSet(0);
    QCOMPARE(scan->getClipColorPlane(), colouring);
    v.onReferencePlaneSet(1);
    QCOMPARE(scan->getClipColorPlane(), QVector4D(0, 0, 0, 0));
    QCOMPARE(have.size(), 3);
    // as_const keeps the range loop from calling the non-const begin(), which could detach the
    // list.
    for (const QList<QVariant> &args : std::as_const(have))
        QCOMPARE(args.at(0).toBool(), false);
    QVERIFY(!TrelModeSpliteHelper::GetInstance()->isPreviewVisible());
}

// Three points on one line fix no plane, so the third is dropped with a warning and the first two
// stay. The user can go on with another third point.
void tst_ViewScan::pointsOnALineAreRefused()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *grid = scanViewAdd(s, SurfaceTest::grid(40, 1.0f), 0, 0);
    TrelWorldView &v = s.view();
    Scene::manager()->selectInstanceWithClear(grid);
    v.onOperationModeChanged(TrelOperationMode::ScanToModel);
    v.onReferencePlaneSet(1);
    // In place before the clicks, so that the warning is recorded in messages for the checks
    // below.
    TrelScriptedDialogs dialogs;
    QSignalSpy activate(&v, &TrelWorldView::sig_ActivatePlaneAdjustbtn);
    // All three have y = 0 on a flat grid, so they lie on one line; the point at x = 12 is the one
    // refused.
    for (float x : {-12.0f, 0.0f, 12.0f})
        scanViewPick(&v, s.pixelOf(QVector3D(x, 0, 0)));
    QCOMPARE(v.getGumLineManager()->m_pickedPoints.size(), 2);
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.at(0).kind, TrelMessageRequest::Warning);
    QCOMPARE(activate.size(), 0);
    // The scan was never turned, so it still has the identity attitude.
    QCOMPARE(grid->getAttitude(), QQuaternion());
    // A third point off the line stands.
    scanViewPick(&v, s.pixelOf(QVector3D(0, 9, 0)));
    QCOMPARE(v.getGumLineManager()->m_pickedPoints.size(), 3);
    QCOMPARE(activate.size(), 1);
}

// Closes the loop between view and worker: the click's signal starts the repair, and the worker's
// answer arms the tool again.
void tst_ViewScan::oneJobOnTheRealWorker()
{
    Scene s;
    QVERIFY(s.open());
    TrelModelInstance *scan = scanViewAdd(s, SurfaceTest::dome(40), 0, 0);
    TrelWorldView &v = s.view();
    MeshWorkerTest::WorkerOnThread w;
    QObject::connect(&v, &TrelWorldView::scanDentalModelReapair, w.worker,
                     &TrelModelDataToOffFormat::repairScanModelAndFairHole);
    // Both outcomes have to re-arm the tool, or a failed repair would leave it dead. The failure
    // goes through a lambda that supplies the argument itself, with the view as context object, so
    // it runs in the view's thread.
    QObject::connect(w.worker, &TrelModelDataToOffFormat::reapairScanDentalModelFinsh, &v,
                     &TrelWorldView::onCanReclickReapairScanDentalModel);
    QObject::connect(w.worker, &TrelModelDataToOffFormat::cannotReapairScanDentalModel, &v,
                     [&v] { v.onCanReclickReapairScanDentalModel(false); });
    QSignalSpy replacing(w.worker, &TrelModelDataToOffFormat::BoolOperateModelReplacing);
    QSignalSpy finished(w.worker, &TrelModelDataToOffFormat::reapairScanDentalModelFinsh);
    Scene::manager()->selectInstanceWithClear(scan);
    v.onOperationModeChanged(TrelOperationMode::ScanToModel);
    v.onSetBaseHeight(4.0f);
    scanViewPick(&v, s.pixelOf(QVector3D(15, 0, 0)));
    QVERIFY(!s.d()._canReclickRepairScan);
    // Keeps the event loop running so that the worker's answer can arrive, and gives up after 30
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(s.d()._canReclickRepairScan, 30000);
    // The failure path would have re-armed the tool as well; the count of one shows that the
    // repair succeeded.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(replacing.size(), 1);
    QCOMPARE(replacing.at(0).at(1).value<QList<TrelModelInstance *>>(),
             QList<TrelModelInstance *>{scan});
}

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT is included after
// it.
TREL_TEST_WIDGETS_MAIN(tst_ViewScan)
#include "tst_viewscan_gl.moc"
