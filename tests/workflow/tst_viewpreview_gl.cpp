/*
 * Saves a sliced scene from the main window with a live GL view, then decodes the written package
 * to check its picture. The layers come from a small cube sliced up front; a separate, larger cube
 * is placed in the scene so that the view has something to draw. The save button starts the
 * export, and the test waits for its end before reading the file. Finally the model's parents are
 * compared with those counted before the export.
 */
#include "../slice/SliceTestMeshes.h"
#include "../view/ViewTestScene.h"
#include "TrelScriptedDialogs.h"
#include "TrelTestFiles.h"
#include "TrelTestMain.h"
#include "modelio/TrelModelLoader.h"

#include "printer/TrelPrinterTypeMgr.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "slice/TrelSliceJob.h"
#include "slice/TrelSlicePackage.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"
#include "workflow/RightTools.h"
#include "workflow/TrelMainWidget.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// Used for the slicing job and again for the right panel, so the layers and the window's settings
// agree.
Profile snapshotProfile()
{
    Profile profile;
    profile.name = QStringLiteral("Stone");
    profile.slice.thickness = 0.3; // the thickest layer a profile may have: few layers
    profile.slice.bottom_layers = 2;
    profile.slice.exposure = 2000;
    profile.slice.exposure_bottom = 20000;
    profile.slice.speed = 1500;
    profile.slice.speed_bottom = 300;
    profile.slice.height = 6;
    profile.slice.height_bottom = 8;
    profile.slice.led_power = 100;
    profile.slice.offset_x = profile.slice.offset_y = profile.slice.offset_z = 1.0f;
    return profile;
}

TrelPrinterProperty snapshotPrinter()
{
    TrelPrinterProperty printer;
    printer.printerType.type = QStringLiteral("CREST 2 PLUS");
    printer.printerType.width = 200;
    printer.printerType.height = 120;
    printer.printerType.z = 50;
    printer.printerType.pixel_size = 100.0f;
    return printer;
}

// The layers of a 4 mm cube on the tray centre.
SliceInfo snapshotSlices()
{
    TrelSliceJob job;
    job.printer = snapshotPrinter();
    job.profile = snapshotProfile();
    // From corner (-2, -2, 0) with edge 4 the cube spans -2 to 2 in x and y and 0 to 4 in z; the
    // 4.0 given to updateSliceHeight below is that top and has to follow the edge.
    const SliceTest::Mesh mesh = SliceTest::cube({-2, -2, 0}, 4);
    TrelSliceScene scene;
    scene.modelItems << TrelSliceMeshItem::fromTriangles(mesh.vertices, mesh.indices);
    job.updateSliceHeight(4.0f);
    SliceInfo info;
    job.run(scene, info, nullptr);
    info.sliceName = QStringLiteral("Scene1");
    return info;
}

} // namespace

// The slice package saved from the window carries the 3D view's preview picture.
class tst_ViewPreview : public QObject
{
    Q_OBJECT
private slots:
    void packageHoldsThePreview();
};

void tst_ViewPreview::packageHoldsThePreview()
{
    const SliceInfo slices = snapshotSlices();
    // An empty slicing result stops the test here, before any window is built.
    QVERIFY(slices.layerCount > 0);
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
    auto widget = std::make_unique<TrelMainWidget>();
    widget->init();
    widget->changeState(TrelMainWidget::WorkFlowFile);
    widget->resize(1024, 700);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
    TrelWorldView *view = widget->view();
    // The context can still be null once the window is exposed, so the pointer is tested before
    // isValid().
    QVERIFY(QTest::qWaitFor([view] { return view->context() && view->context()->isValid(); }));
    QVERIFY(!view->openGLFailed());
    QVERIFY(widget->wiring().madeRows().contains(24) && widget->wiring().madeRows().contains(32));

    TrelModelInstanceManager *manager = widget->getModelInstanceManager();
    // A cube loaded as the user loads one, standing on the tray centre.
    QTemporaryDir models;
    const QString path = ViewTest::writeCube(models.filePath(QStringLiteral("cube.stl")), 20);
    TrelModelLoader loader;
    // The spy stores signal arguments as QVariant, so the types are registered before it is
    // created.
    TrelModelLoader::registerMetaTypes();
    QSignalSpy loaded(&loader, &TrelModelLoader::loadModelFinished);
    loader.loadModels({path}, false);
    // No event loop runs in between, so the signal has to arrive before loadModels returns.
    QCOMPARE(loaded.size(), 1);
    const auto info = loaded.at(0).at(0).value<TrelModelLoader::ModelInfo>();
    QVERIFY(!info._instanceItems.isEmpty());
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = info._instanceItems.first()._instance;
    entry->instance->setPosition(QVector3D(-10, -10, 0));
    entry->filePath = path;
    manager->addInstanceEntryListWithoutLocation({entry});

    RightTools *panel = widget->rightPanel();
    panel->onSetCurrentPrinterProperty(snapshotPrinter());
    panel->setProfile(snapshotProfile());
    // The finished layers go straight to the panel, which is why they need not match the cube in
    // the scene.
    panel->onSliceWorkFinished(slices);

    QTemporaryDir dir;
    TrelScriptedDialogs dialogs;
    dialogs.saveFileNames.enqueue(dir.filePath(QStringLiteral("job.TSLR")));
    const int parents = entry->instance->getNumParents();
    // Connected before the click, so a signal sent during the click itself is counted too.
    QSignalSpy after(panel, &RightTools::updateUI_afterExportSlice);
    panel->on_pushButton_saveSlice_clicked();
    QElapsedTimer timer;
    timer.start();
    // Waits for both the end of the work and the signal, with qWait keeping events flowing. After
    // 30 seconds the loop gives up, and a signal that never came fails the count below.
    while ((panel->isExportOrUploadRunning() || after.isEmpty()) && timer.elapsed() < 30000)
        QTest::qWait(10);
    QCOMPARE(after.size(), 1);

    TrelSlicePackage::Content content;
    const TrelOutcome decoded
        = TrelSlicePackage::decodeSlicePackage(TrelTest::readAll(panel->sliceFilePath()), &content);
    QVERIFY2(decoded.ok(), qPrintable(decoded.message));
    QList<QByteArray> previews;
    for (const TrelSlicePackage::Content::Image &image : std::as_const(content.images))
        if (image.id == TrelSlicePackage::imageIdFromName(QStringLiteral("preview.png")))
            previews << image.png;
    QCOMPARE(previews.size(), 1);
    // One image per layer plus the preview.
    QCOMPARE(content.images.size(), slices.layerCount + 1);
    const QImage picture = QImage::fromData(previews.first(), "PNG");
    QCOMPARE(picture.size(), QSize(640, 480));
    // rgb() sets alpha to 255, so the corners must be opaque as well as blue. The centre pixel
    // must differ, which an empty background would not.
    const QRgb blue = QColor(13, 59, 121).rgb();
    for (const QPoint &corner : {QPoint(0, 0), QPoint(639, 0), QPoint(0, 479), QPoint(639, 479)})
        QCOMPARE(picture.pixel(corner), blue);
    QVERIFY(picture.pixel(320, 240) != blue);
    // The snapshot let go of the model.
    TrelGroup *snapshotGroup = view->privateData()->_threeViewNode.data();
    QCOMPARE(snapshotGroup->getNumChildren(), 0u);
    QVERIFY(!entry->instance->getParents().contains(snapshotGroup));
    QCOMPARE(entry->instance->getNumParents(), parents);
    widget.reset();
    manager->removeAllInstanceEntryList();
}

TREL_TEST_WIDGETS_MAIN(tst_ViewPreview)
#include "tst_viewpreview_gl.moc"
