/*
 * Runs the slice page as a whole and checks that its slider, layer label, 2D picture and 3D viewer
 * agree for three sources: a slicing result, a package and an SLC file. A result comes in through
 * updateInfo() followed by onSliceWorkFinished(). A file needs its mode and name set before
 * vectorOrRasterCreate3DLayer() starts the load, whose end arrives later as a signal. Test files
 * are written to a temporary directory, and recorders capture the progress calls and message
 * boxes.
 */
#include "SlicePreviewTestSupport.h"
#include "TrelProgressRecorder.h"
#include "TrelScriptedDialogs.h"
#include "TrelSignalWait.h"
#include "TrelTestMain.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scenegraph/Texture2D.h"
#include "scenegraph/TrelSliceLayer.h"
#include "scenegraph/TrelStateSet.h"
#include "slice/TrelParseTcode.h"
#include "slice/TrelReadSLC.h"
#include "slice/ui/TrelSlice2DView.h"
#include "slice/ui/TrelSlice3DViewer.h"
#include "slice/ui/TrelSliceView.h"
#include "slice/ui/TrelSliceViewForm.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

// Returns the picture behind a layer's first texture, or a null image if it has none. The static
// cast leaves null as null, but relies on the texture in unit 0 being a Texture2D.
QImage texturePicture(const TrelSliceLayer *layer)
{
    const auto *texture = static_cast<const Texture2D *>(
        layer->getStateSet()->getTextureAttribute(0, TrelStateAttribute::TEXTURE));
    return texture ? texture->getImage() : QImage();
}

// Builds a small SLC file in memory: 296 bytes before the layers, 48 bytes a layer and an 8 byte
// end marker. Five layers therefore make 296 + 240 + 8 = 544 bytes.
QByteArray slcFile(int layers)
{
    QByteArray data("-SLCVER 2.0 -UNIT MM\r\n\x1a");
    // The zero bytes are appended by count, because a byte array made from a string literal ends
    // at the first zero.
    data.append(QByteArray(256, '\0'));
    // Numbers go through a byte buffer in little-endian order, so the file is the same on any
    // host.
    const auto u32 = [&](quint32 v) {
        uchar b[4];
        qToLittleEndian(v, b);
        data.append(reinterpret_cast<const char *>(b), 4);
    };
    const auto f32 = [&](float v) {
        uchar b[4];
        qToLittleEndian(v, b);
        data.append(reinterpret_cast<const char *>(b), 4);
    };
    data.append(char(1));
    f32(0.0f);
    f32(0.05f);
    data.append(QByteArray(8, '\0'));
    for (int i = 0; i < layers; ++i) {
        // Heights start at 0, so five layers lie at 0, 0.05, 0.1, 0.15 and 0.2 mm. A layer holds
        // one contour of four points, a square from 10 to 20 mm in x and y.
        f32(0.05f * float(i));
        u32(1);
        u32(4);
        u32(0);
        for (const QPointF &p :
             {QPointF(10, 10), QPointF(20, 10), QPointF(20, 20), QPointF(10, 20)}) {
            f32(float(p.x()));
            f32(float(p.y()));
        }
    }
    f32(0.0f);
    u32(0xFFFFFFFFu);
    return data;
}

} // namespace

// The tests build their own page and share just the temporary directory, where they use different
// file names. Helpers cover the steps that repeat: showing the page, feeding it a slicing result
// and loading a package.
class tst_SliceLayers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void slicedLayerHeights();
    void labelBesideTheSlider();
    void resultIsCutAtItsFirstLayerBeforeItComes_data();
    void resultIsCutAtItsFirstLayerBeforeItComes();
    void oneLayerShowsNothing();
    void contourPictureMirroredOnKova();
    void sendDisabledForTheVirtualPrinter_data();
    void sendDisabledForTheVirtualPrinter();
    void panelAfterSlicing();
    void pageReadableAtRest();
    void packageLoadSteps();
    void packagePicturesTurnWithTheRotationFlag();
    void zeroLayerPackageIsReported();
    void failureAndCancel();
    void getImageRefusesBrokenRecords();
    void slcLoadSteps();
    void slcFailureClearsTheProgress();
    void closingWhileALargeSlcLoads();
    void showLayerSpeed_data();
    void showLayerSpeed();

private:
    void show(TrelSliceView &page);
    SliceInfo sliced(TrelSliceView &page, int layers);
    bool loadPackage(TrelSliceView &page, const QString &path);
    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
};

void tst_SliceLayers::init()
{
    // Picture size and mirroring follow the printer type, so it is set before a test creates its
    // page; a test may switch to another type and the reset afterwards undoes that.
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
}

void tst_SliceLayers::cleanup()
{
    Singleton<TrelPrinterTypeMgr>::resetForTest();
}

// Waits for exposure because later checks on visibility and geometry need a page that has been
// laid out.
void tst_SliceLayers::show(TrelSliceView &page)
{
    page.resize(958, 757);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
}

// Loads a package's pictures as the preview does; true once the page says they are in.
bool tst_SliceLayers::loadPackage(TrelSliceView &page, const QString &path)
{
    // The spy is connected before the load starts, so the signal cannot be missed. qWaitFor keeps
    // the event loop running meanwhile and gives false after 20 seconds.
    QSignalSpy loaded(&page, &TrelSliceView::loadSliceFinished);
    page.setReviewLayerMode(ReviewPackageImages);
    page.setSliceFileName(path);
    page.vectorOrRasterCreate3DLayer();
    return QTest::qWaitFor([&loaded] { return loaded.size() == 1; }, 20000);
}

// Plays the two steps that follow a slicing: the panel's update with thickness and mode, then the
// result. The info is returned so that a test can compare against it.
SliceInfo tst_SliceLayers::sliced(TrelSliceView &page, int layers)
{
    page.updateInfo(QString(), 0.05f, ReviewSlicedScene);
    SliceInfo info = squareSlice(layers);
    info.sliceName = QStringLiteral("models/crown.tslr");
    page.onSliceWorkFinished(info);
    return info;
}

void tst_SliceLayers::slicedLayerHeights()
{
    TrelSliceView page;
    show(page);
    sliced(page, 10);
    QCOMPARE(page.getLoadedFileKind(), 2); // by the name's extension
    QSlider *slider = page.form()->verticalSlider;
    QCOMPARE(slider->maximum(), 10);
    QCOMPARE(slider->value(), 1);
    TrelSliceLayer *current = page.viewer3D()->currentLayer();
    // A layer is shown at its middle: (n - 0.5) * 0.05 gives 0.025 for layer 1 and 0.475 for layer
    // 10.
    QCOMPARE(current->getVertexArray()->at(0).z(), 0.025f);
    slider->setValue(10);
    QCOMPARE(current->getVertexArray()->at(0).z(), 0.475f);
    // The contour cut lies 0.001 below the layer, which keeps the cut model from covering it. The
    // test computes in double and then narrows, to get the same float.
    QCOMPARE(page.viewer3D()->clipPlane().w(), float(double(0.475f) - 0.001));
    QVERIFY(page.layerNumberLabel()->isVisible());
    QVERIFY(page.viewer3D()->isVisible());
    QVERIFY(page.form()->checkBox_show3D->isHidden());
    QVERIFY(!page.view2D()->image().isNull());
}

void tst_SliceLayers::labelBesideTheSlider()
{
    TrelSliceView page;
    show(page);
    QSlider *slider = page.form()->verticalSlider;
    slider->setFixedHeight(500);
    // Lets the layout take up the fixed height before any position is read from the slider.
    QApplication::processEvents();
    page.updateInfo(QString(), 0.05f, ReviewSlicedScene);
    SliceInfo info = squareSlice(100);
    // 100 layers of 0.05 mm. Layer 25 is labelled with its top, 25 * 0.05 = 1.250, and not with
    // the middle height at which it is drawn.
    info.printHeight = 5.0f;
    page.onSliceWorkFinished(info);
    slider->setValue(25);
    QLabel *label = page.layerNumberLabel();
    QCOMPARE(label->text(), QStringLiteral("1.250\n25"));
    const QPoint at = slider->mapTo(&page, QPoint(0, 0));
    // The label's right edge touches the slider's left. Its top lies 10 pixels above the mark for
    // layer 25, and that mark is 378 pixels down: 500 * (100 - 25) / (100 - 1) = 378.8, cut to
    // whole pixels.
    QCOMPARE(label->geometry(), QRect(at.x() - 44, at.y() + 378 - 10, 44, 30));
    page.hideLayNumLabel();
    QVERIFY(label->isHidden());
}

void tst_SliceLayers::resultIsCutAtItsFirstLayerBeforeItComes_data()
{
    QTest::addColumn<float>("thickness");
    QTest::addColumn<int>("shownBefore");
    // A shownBefore of 0 means that no result came earlier; otherwise it is the layer on show when
    // the page is left.
    QTest::newRow("first result of the page") << 0.05f << 0;
    QTest::newRow("after a middle layer and Back") << 0.05f << 6;
    QTest::newRow("thicker layers after the top one") << 0.1f << 10;
}

void tst_SliceLayers::resultIsCutAtItsFirstLayerBeforeItComes()
{
    // The window shows the page between the panel's update and the result, and draws it:
    // uncut, every model's triangle was drawn (a first preview waited for that), and after
    // Back the last result's layer and cut were drawn.
    QFETCH(float, thickness);
    QFETCH(int, shownBefore);
    TrelSliceView page;
    show(page);
    TrelSlice3DViewer *viewer = page.viewer3D();
    // Leaves behind an earlier result at some other layer, whose height and cut must not carry
    // over into the wait for the next one.
    if (shownBefore > 0) {
        sliced(page, 10);
        page.form()->verticalSlider->setValue(shownBefore);
        page.reset();
    }
    page.updateInfo(QString(), thickness, ReviewSlicedScene);
    const QVector4D awaited = viewer->clipPlane();
    // Half a layer less 0.001: 0.024 for 0.05 mm layers and 0.049 for 0.1 mm. The last row fails
    // if the old thickness is still in use.
    QCOMPARE(awaited, QVector4D(0, 0, -1, float(double(thickness * 0.5f) - 0.001)));
    QVERIFY(!viewer->currentLayer()->getVisiable());

    SliceInfo info = squareSlice(10);
    info.sliceName = QStringLiteral("scene");
    page.onSliceWorkFinished(info);
    // The result must not move the cut, so the models look the same before and after it; what
    // changes is that the current layer appears.
    QCOMPARE(viewer->clipPlane(), awaited);
    QVERIFY(viewer->currentLayer()->getVisiable());
    QCOMPARE(viewer->currentLayer()->getVertexArray()->at(0).z(), thickness * 0.5f);
}

void tst_SliceLayers::oneLayerShowsNothing()
{
    TrelSliceView page;
    show(page);
    sliced(page, 1);
    QSlider *slider = page.form()->verticalSlider;
    QCOMPARE(slider->minimum(), 1);
    QCOMPARE(slider->maximum(), 1);
    QVERIFY(page.view2D()->image().isNull());
    QVERIFY(page.layerNumberLabel()->isHidden());
    // With minimum and maximum both 1 there is no range to place the label along. It must then sit
    // at the slider's top, 10 pixels up, and not at a position worked out from 0 / 0.
    page.showLayerInfo(); // pressing the slider
    const QPoint at = slider->mapTo(&page, QPoint(0, 0));
    QCOMPARE(page.layerNumberLabel()->geometry().top(), at.y() - 10);
}

void tst_SliceLayers::contourPictureMirroredOnKova()
{
    TrelSliceView page;
    show(page);
    page.updateInfo(QString(), 0.05f, ReviewSlicedScene);
    SliceInfo info;
    info.sliceName = QStringLiteral("scene");
    // Two layers, because a single one leaves the 2D view without a picture.
    info.layerCount = 2;
    info.printHeight = 0.1f;
    // A square on the tray's +x side, 10 mm from the centre.
    const QPolygonF square({QPointF(10, -5), QPointF(20, -5), QPointF(20, 5), QPointF(10, 5)});
    info.layers = {{square}, {square}};
    page.onSliceWorkFinished(info);
    QImage picture = page.view2D()->image();
    // 3840 pixels over the 192 mm tray are 20 pixels a millimetre. The square's centre at 15 mm is
    // therefore 300 pixels from the middle column, and y = 0 falls on row 1200.
    QCOMPARE(picture.size(), QSize(3840, 2400));
    // +15 mm is pixel 1920 + 300 before the mirror, 1920 - 300 after it.
    QCOMPARE(QColor(picture.pixel(1920 - 300, 1200)), QColor(Qt::white));
    QCOMPARE(QColor(picture.pixel(1920 + 300, 1200)), QColor(Qt::black));

    // The same result goes in again after the switch. This printer type is not mirrored, so the
    // square must now be on the right.
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("CREST 2 PLUS"));
    page.updateInfo(QString(), 0.05f, ReviewSlicedScene);
    page.onSliceWorkFinished(info);
    picture = page.view2D()->image();
    QCOMPARE(QColor(picture.pixel(1920 + 300, 1200)), QColor(Qt::white));
}

void tst_SliceLayers::sendDisabledForTheVirtualPrinter_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Virtual Printer") << QStringLiteral("Virtual Printer") << false;
    // The alias is compared with its case: a printer of the user's own that is named in lower case
    // keeps its send button.
    QTest::newRow("virtual printer") << QStringLiteral("virtual printer") << true;
}

void tst_SliceLayers::sendDisabledForTheVirtualPrinter()
{
    QFETCH(QString, alias);
    QFETCH(bool, enabled);
    TrelSliceView page;
    TrelPrinterProperty printer = smallPrinter();
    printer.alias = alias;
    page.onSetCurrentPrinter(printer);
    sliced(page, 2);
    QCOMPARE(page.form()->sliceSendBtn->isEnabled(), enabled);
}

void tst_SliceLayers::panelAfterSlicing()
{
    TrelSliceView page;
    page.onSetCurrentPrinter(smallPrinter());
    Profile profile = previewProfile();
    // The name has 27 characters, which makes a first line of 13 + 27 = 40, or 41 with its
    // newline. The panel must shorten it to 35.
    profile.name = QString(41 - 13 - 1, QLatin1Char('p')); // "Profile Name:" + name + "\n"
    profile.slice.check_blur = 1;
    // Blur is switched on with a value of 0; the panel must still list it, so the switch decides
    // and not the value.
    profile.slice.blur = 0;
    page.onSetProfile(profile);
    QSignalSpy names(&page, &TrelSliceView::sig_sendTaskName);
    sliced(page, 3);
    const QStringList lines = page.form()->label->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.at(0).size(), 35);
    QVERIFY(lines.contains(QStringLiteral("Image Blur:0")));
    // The time is given as hours, minutes and seconds: 3600 + 2 * 60 + 5 = 3725 seconds.
    QVERIFY(lines.contains(QStringLiteral("Estimated Time:01:02:05")));
    QCOMPARE(page.form()->lineEdit_taskname->text(), QStringLiteral("models/crown.tslr-KOVA"));
    // The task name joins the slice name and the printer type. The last emission is checked, as
    // the name may have been sent before the result came.
    QCOMPARE(names.last().at(0).toString(), QStringLiteral("models/crown.tslr-KOVA"));
}

// The page's own dark ground behind the white layer label, a slider that can be seen before it
// is dragged, and a task name shown from its start with the whole name on hover.
void tst_SliceLayers::pageReadableAtRest()
{
    TrelSliceView page;
    show(page);
    page.updateInfo(QString(), 0.05f, ReviewSlicedScene);
    SliceInfo info = squareSlice(3);
    info.sliceName = QStringLiteral("models/a-long-case-name-of-the-lab-upper-arch.tslr");
    page.onSliceWorkFinished(info);
    QApplication::processEvents();
    const QImage shot = page.grab().toImage();
    // A pixel next to the corner, clear of the controls, shows the page's own background.
    QCOMPARE(QColor(shot.pixel(3, 3)), QColor(0x27, 0x29, 0x31));

    QSlider *slider = page.form()->verticalSlider;
    // At the minimum the handle is at the bottom, so the upper half holds nothing but the track.
    slider->setValue(slider->minimum());
    QApplication::processEvents();
    const QImage track = slider->grab().toImage();
    const QColor ground(0x27, 0x29, 0x31);
    int drawn = 0;
    for (int y = 0; y < track.height() / 2; ++y) // above the handle, which sits at the bottom
        drawn += QColor(track.pixel(track.width() / 2, y)) != ground ? 1 : 0;
    // The loop samples half the height along the middle column, so more than half of those rows
    // must differ from the background. A groove that is missing or the colour of the page fails.
    QVERIFY2(drawn > track.height() / 4, "the slider's track is not drawn");

    QLineEdit *name = page.form()->lineEdit_taskname;
    QCOMPARE(name->cursorPosition(), 0);
    QCOMPARE(name->toolTip(), name->text());
}

void tst_SliceLayers::packageLoadSteps()
{
    const QString path = m_dir.filePath(QStringLiteral("steps.tslr"));
    // The package is written by the exporter and read back through the page, so the values below
    // have passed through the file.
    QVERIFY(exportPackage(path, squareSlice(4), previewProfile(), smallPrinter()));
    // Created before the page, so that it is in place for the first progress call.
    TrelProgressRecorder progress;
    TrelSliceView page;
    show(page);
    QVERIFY(loadPackage(page, path));
    QCOMPARE(progress.calls.last(), qMakePair(QStringLiteral("Loading Slice File"), 100));
    QCOMPARE(page.getLayerImageCount(), 4);
    QCOMPARE(page.getLayerOrder(), (QList<unsigned int>{1, 2, 3, 4}));
    QCOMPARE(page.viewer3D()->stackLayers().size(), 4);
    QCOMPARE(page.getSliceResult().printTime, 3725);
    QCOMPARE(page.getSliceResult().sliceName, path); // no reverse solidus in the path
    QCOMPARE(page.getSliceThickness(), 0.05f);

    // Layer 3: the package picture in 2D, mirrored both ways in 3D on a KOVA.
    QSlider *slider = page.form()->verticalSlider;
    slider->setValue(3);
    const QImage flat = page.view2D()->image();
    QCOMPARE(flat.size(), QSize(96, 60));
    const QImage inViewer = texturePicture(page.viewer3D()->currentLayer());
    // Mirroring both ways is a half turn. The 2D picture is converted first because images of
    // different formats never compare equal, and the texture is kept as 8-bit grey.
    QCOMPARE(inViewer, flat.convertToFormat(QImage::Format_Grayscale8).mirrored(true, true));
    // Layer 3 is cut at its middle, (3 - 0.5) * 0.05 = 0.125. For package pictures the plane is at
    // the height itself, without the 0.001 taken off for contours.
    QCOMPARE(page.viewer3D()->clipPlane().w(), 0.125f);
    // Stacked layers below layer 3 show, the rest not.
    QVERIFY(page.viewer3D()->stackLayers().value(0.1f)->getVisiable());
    QVERIFY(!page.viewer3D()->stackLayers().value(0.15f)->getVisiable());

    // Answering the question shows the stack and keeps stepping.
    TrelScriptedDialogs dialogs;
    // The answer is queued before the click, because the question comes up while the click is
    // still being handled.
    dialogs.messageAnswers.enqueue(TrelMessageYes);
    QTest::mouseClick(page.form()->checkBox_show3D, Qt::LeftButton);
    QVERIFY(page.viewer3D()->isVisible());
}

void tst_SliceLayers::packagePicturesTurnWithTheRotationFlag()
{
    const QString path = m_dir.filePath(QStringLiteral("turned.tslr"));
    TrelPrinterProperty printer = smallPrinter(QStringLiteral("CREST 2 PLUS"));
    // Set before the export, since the page must learn of the rotation from the package and not
    // from the printer chosen in the program.
    printer.printerType.rotation = true;
    QVERIFY(exportPackage(path, squareSlice(2), previewProfile(), printer));
    TrelSliceView page;
    show(page);
    QVERIFY(loadPackage(page, path));
    QVERIFY(page.getTcodePrinterProperty().printerType.rotation);
    page.form()->verticalSlider->setValue(2);
    const QImage flat = page.view2D()->image();
    QImage stored;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Reads the stored picture straight from the file as the reference, past any turning by the
    // page. Rotation swaps the sides: a stored 96 x 60 must show as 60 x 96.
    QVERIFY(TrelParseTcode::readLayerImage(file, page.getLayerOffsets().value(2), &stored).ok());
    QCOMPARE(flat.size(), stored.size().transposed());
    QCOMPARE(texturePicture(page.viewer3D()->currentLayer()).size(), stored.size().transposed());
}

void tst_SliceLayers::zeroLayerPackageIsReported()
{
    const QString path = m_dir.filePath(QStringLiteral("empty.tslr"));
    QVERIFY(exportPackage(path, squareSlice(0), previewProfile(), smallPrinter()));
    TrelScriptedDialogs dialogs;
    TrelProgressRecorder progress;
    TrelSliceView page;
    QSignalSpy tcode(&page, &TrelSliceView::loadTcodeFinished);
    TrelTest::QueuedSpy finished(page.packageReader(), &TrelParseTcode::taskFinished);
    TrelTest::QueuedSpy failed(page.packageReader(), &TrelParseTcode::taskFailed);
    page.setReviewLayerMode(ReviewPackageImages);
    page.setSliceFileName(path);
    page.vectorOrRasterCreate3DLayer();
    // The reader may end the load either way, as finished or as failed, but it has to end it once.
    // One message to the user is then required in both cases.
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() + failed.size() == 1, 20000);
    QTRY_COMPARE(dialogs.messages.size(), 1);
    // The page must not announce a loaded package, and the slider stays at a single step.
    QCOMPARE(tcode.size(), 0);
    QCOMPARE(page.form()->verticalSlider->maximum(), 1);
    // Either a cleared or a completed bar will do; a value in between would leave the progress
    // display standing.
    const int end = progress.last();
    QVERIFY(end == 0 || end == 100);
}

void tst_SliceLayers::failureAndCancel()
{
    TrelScriptedDialogs dialogs;
    TrelProgressRecorder progress;
    TrelSliceView page;
    // The range is widened by hand before each call, so that a maximum of 1 afterwards shows that
    // the handler reset it.
    page.form()->verticalSlider->setRange(1, 7);
    page.loadTcodeFailed(QStringLiteral("3002"));
    QCOMPARE(dialogs.messages.at(0).text,
             QStringLiteral("An error occurred while reading Slice file. \nError:3002"));
    QCOMPARE(dialogs.messages.at(0).title, QStringLiteral("Error"));
    // An empty text with 0 is how the page takes the progress display down.
    QCOMPARE(progress.calls.last(), qMakePair(QString(), 0));
    QCOMPARE(page.form()->verticalSlider->maximum(), 1);

    page.form()->verticalSlider->setRange(1, 7);
    page.loadTcodeCanceled();
    QCOMPARE(page.form()->verticalSlider->maximum(), 1);
    page.form()->verticalSlider->setRange(1, 7);
    page.loadSlcCanceled();
    QCOMPARE(page.form()->verticalSlider->maximum(), 1);
    QCOMPARE(progress.last(), 0);
}

void tst_SliceLayers::getImageRefusesBrokenRecords()
{
    const QString path = m_dir.filePath(QStringLiteral("records.bin"));
    QImage png(4, 3, QImage::Format_Grayscale8);
    png.fill(255);
    // The inner block closes the buffer, so the PNG bytes are complete before their length goes
    // into a record.
    QByteArray pngBytes;
    {
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
    }
    QByteArray data;
    // A record is a 12 byte head and a body. The byte orders are mixed: the token is
    // little-endian, while the number and the length are big-endian.
    const auto record = [&](qint32 token, quint32 length, const QByteArray &body) {
        uchar b[12];
        qToLittleEndian(token, b);
        qToBigEndian(quint32(1), b + 4);
        qToBigEndian(length, b + 8);
        data.append(reinterpret_cast<const char *>(b), 12);
        data.append(body);
    };
    record(-230, quint32(pngBytes.size()), pngBytes);
    // The size before an append is the offset at which the next record starts.
    const qint64 wrongToken = data.size();
    record(-229, quint32(pngBytes.size()), pngBytes);
    const qint64 tooLong = data.size();
    // The head claims 1 GiB while the body is a few dozen bytes, so the length has to be checked
    // against the file before anything is allocated or read.
    record(-230, 1u << 30, pngBytes);
    {
        // Closing the file at the end of this block puts the data on disk before the page opens
        // it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    TrelSliceView page;
    page.setSliceFileName(path);
    QCOMPARE(page.getImage(0).size(), QSize(4, 3));
    QVERIFY(page.getImage(wrongToken).isNull());
    QVERIFY(page.getImage(tooLong).isNull());
    QVERIFY(page.getImage(data.size() - 4).isNull()); // fewer than 12 bytes left
    QFile::remove(path);
    QVERIFY(page.getImage(0).isNull()); // the file is gone
}

void tst_SliceLayers::slcLoadSteps()
{
    // The extension is in capitals on purpose; the file must be recognised as SLC all the same.
    const QString path = m_dir.filePath(QStringLiteral("part.SLC"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(slcFile(5));
    }
    TrelProgressRecorder progress;
    TrelSliceView page;
    show(page);
    QSignalSpy loaded(&page, &TrelSliceView::loadSLCFinished);
    page.updateViewByPrinterType();
    page.setReviewLayerMode(ReviewSlcContours);
    page.setSliceFileName(path);
    page.vectorOrRasterCreate3DLayer();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 20000);
    QCOMPARE(loaded.at(0).at(0).toFloat(), 0.05f);
    // The signal carries the layer thickness and then the number of layers as a float.
    QCOMPARE(loaded.at(0).at(1).toFloat(), 5.0f);
    QCOMPARE(page.getLoadedFileKind(), 1);
    QCOMPARE(page.form()->verticalSlider->maximum(), 5);
    QCOMPARE(page.viewer3D()->stackLayers().size(), 5);
    QCOMPARE(progress.last(), 100);
    for (const auto &call : progress.calls) {
        // Besides the final 100, no step may go beyond the number of layers, which is 5.
        if (call.second != 100)
            QVERIFY(call.second <= 5);
    }
    page.form()->verticalSlider->setValue(3);
    QVERIFY(page.viewer3D()->stackLayers().value(0.1f)->getVisiable());
    QVERIFY(!page.viewer3D()->stackLayers().value(0.15f)->getVisiable());
    // The middle of layer 3, raised by 0.0001 for SLC contours and lowered by the usual 0.001:
    // 0.125 + 0.0001 - 0.001 = 0.1241. The first sum is made in float, which the exact comparison
    // depends on.
    QCOMPARE(page.viewer3D()->clipPlane().w(), float(double(0.125f + 0.0001f) - 0.001));
    // The square 10..20 mm on a KOVA lands mirrored left of the centre.
    const QImage picture = page.view2D()->image();
    // The square's centre is at (15, 15) mm, 300 pixels from the middle both ways. Mirroring sends
    // x to the left; y is not flipped, so +15 mm falls on row 1500.
    QCOMPARE(QColor(picture.pixel(1920 - 300, 1200 + 300)), QColor(Qt::white));
}

void tst_SliceLayers::slcFailureClearsTheProgress()
{
    const QString path = m_dir.filePath(QStringLiteral("broken.slc"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Three layers make 296 + 3 * 48 + 8 = 448 bytes. The third layer starts at 392, so a cut
        // at 400 leaves it with its height and contour count but no points.
        file.write(slcFile(3).left(400));
    }
    TrelScriptedDialogs dialogs;
    TrelProgressRecorder progress;
    TrelSliceView page;
    page.setReviewLayerMode(ReviewSlcContours);
    page.setSliceFileName(path);
    page.vectorOrRasterCreate3DLayer();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.messages.size(), 1, 10000);
    const QString text = dialogs.messages.at(0).text;
    // Only the start of the message is fixed: the text, the path and a colon. The reason after it
    // is free to change.
    QVERIFY2(text.startsWith(QStringLiteral("An error occurred while reading SLC file.\n") + path
                             + QStringLiteral(": ")),
             qPrintable(text));
    QCOMPARE(progress.last(), 0);
}

// Two layers of a million points each: about two seconds of reading and filling.
void tst_SliceLayers::closingWhileALargeSlcLoads()
{
    QByteArray data = slcFile(0);
    data.chop(8); // the end marker, written again below
    // Writes exactly 4 bytes, so callers must pass a float or a 32-bit integer. The casts below
    // are needed, as a bare double would not fit the buffer.
    const auto append = [&data](auto value) {
        uchar b[4];
        qToLittleEndian(value, b);
        data.append(reinterpret_cast<const char *>(b), 4);
    };
    const int n = 1000000;
    for (const float z : {0.0f, 0.05f}) {
        append(z);
        append(quint32(1));
        append(quint32(n));
        append(quint32(0));
        for (int k = 0; k < n; ++k) {
            // Spreads the points over a circle of 50 mm radius; the two layers come to about 16
            // MB.
            append(float(50 * std::cos(k * 2 * M_PI / n)));
            append(float(50 * std::sin(k * 2 * M_PI / n)));
        }
    }
    append(0.0f);
    append(quint32(0xFFFFFFFFu));
    const QString path = m_dir.filePath(QStringLiteral("large.slc"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    data.clear();

    // Made with new so that the destructor can be called, and timed, at a chosen moment.
    auto *page = new TrelSliceView();
    show(*page);
    QSignalSpy loaded(page, &TrelSliceView::loadSLCFinished);
    page->setReviewLayerMode(ReviewSlcContours);
    page->setSliceFileName(path);
    page->vectorOrRasterCreate3DLayer();
    // Gives the load time to start, so that the page is closed in the middle of it.
    QTest::qWait(100);
    QElapsedTimer timer;
    timer.start();
    // The destructor has to stop the running load and come back within the limit. Afterwards the
    // finished signal must not have been sent.
    delete page;
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(loaded.size(), 0);
}

void tst_SliceLayers::showLayerSpeed_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("3840 x 2400") << QStringLiteral("KOVA");
}

void tst_SliceLayers::showLayerSpeed()
{
    QFETCH(QString, type);
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(type);
    TrelSliceView page;
    show(page);
    sliced(page, 20);
    QElapsedTimer timer;
    timer.start();
    // Starts at 2 because the slider is at 1 already, and setting the same value again would
    // signal no change. Ten steps are taken, so a tenth of the elapsed time is the cost of one; it
    // is reported, with no limit set.
    for (int k = 2; k <= 11; ++k)
        page.form()->verticalSlider->setValue(k);
    qInfo("contour step at %s: %lld ms", qPrintable(type), timer.elapsed() / 10);
}

// Supplies main(); the moc output is included after it because the test class is declared in a
// .cpp file.
TREL_TEST_WIDGETS_MAIN(tst_SliceLayers)
#include "tst_slicelayers_gl.moc"
