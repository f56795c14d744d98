/*
 * Runs the slice preview page: it takes a slicing result, a package or an SLC file and shows one
 * layer at a time, as a picture in the 2D view and as geometry in the 3D viewer. Two readers work
 * on threads of their own, started by the loadSlice and loadSLC signals, and report back to slots
 * here. New results pass through setSliceInfo, which stores them, sets the slider's range and
 * shows layer 1. From then on the slider drives showLayer, which takes the picture or the contour
 * route by m_reviewMode.
 */
#include "slice/ui/TrelSliceView.h"

#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scenegraph/TrelProgressHandler.h"
#include "slice/TrelParseTcode.h"
#include "slice/TrelReadSLC.h"
#include "slice/ui/TrelSlice2DView.h"
#include "slice/ui/TrelSlice3DViewer.h"
#include "slice/ui/TrelSliceUiLog.h"
#include "slice/ui/TrelSliceViewForm.h"
#include "widgets/TrelMessageBox.h"

#include <QCheckBox>
#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <future>

namespace {

// The reader's account of a refusal (the file and the reason) below the box's text.
QString detailLine(const QString &detail)
{
    return detail.isEmpty() ? QString() : QLatin1Char('\n') + detail;
}

// Layer k (from 1) lies midway through its thickness.
float layerHeight(float thickness, int k)
{
    // With a thickness of 0.05, layer 1 lies at 0.025 and layer 3 at 0.125. Computed in double and
    // rounded once at the end.
    return float(double(thickness) * (double(k) - 0.5));
}

} // namespace

TrelSliceView::TrelSliceView(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_TrelSliceView>())
{
    // Signals between threads are queued with copies of their arguments, which needs the argument
    // types known to Qt's meta-type system, so they are registered before anything is connected.
    registerSliceInfoMetaType();
    registerPrinterMetaTypes();
    m_ui->setupUi(this);
    // A plain widget subclass paints no style-sheet background of its own: without this the
    // page shows the window's light ground around its dark panels, and the white layer label
    // beside the slider cannot be read.
    setAttribute(Qt::WA_StyledBackground, true);
    setWindowFlags(Qt::Widget | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowStaysOnTopHint);

    m_loadProgress = std::make_unique<TrelDefaltProgressHandler>();
    QSlider *slider = m_ui->verticalSlider;
    connect(slider, &QSlider::valueChanged, this, &TrelSliceView::showLayer);
    connect(slider, &QSlider::sliderPressed, this, &TrelSliceView::showLayerInfo);
    connect(slider, &QSlider::sliderReleased, this, &TrelSliceView::hideLayerInfo);

    m_view2D = new TrelSlice2DView();
    connect(m_view2D, &TrelSlice2DView::changeDetailOrGeneral, this,
            &TrelSliceView::changeDetailOrGeneral);
    m_viewer3D = new TrelSlice3DViewer();
    // Both views are created without a parent; adding them to the layout makes them children of
    // the page, which then deletes them. Equal stretch shares the width while both are shown.
    for (QWidget *view : {static_cast<QWidget *>(m_viewer3D), static_cast<QWidget *>(m_view2D)}) {
        view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_ui->horizontalLayout_view->addWidget(view, 1);
    }

    // Stays hidden until a package is loaded: loadSliceSuccessful shows it and onSliceWorkFinished
    // hides it again.
    m_ui->checkBox_show3D->hide();
    // The label is in no layout; modifyLayerInfoPos places it beside the slider by hand.
    m_layerNumberLabel = new QLabel(this);
    m_layerNumberLabel->setObjectName(QStringLiteral("layerNumberLabel"));
    m_layerNumberLabel->setAlignment(Qt::AlignCenter);
    m_layerNumberLabel->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
    m_layerNumberLabel->hide();

    // Created without a parent, because Qt refuses to move an object that has one to another
    // thread. deleteLater on finished then frees it as its thread ends.
    m_packageReader = new TrelParseTcode();
    m_packageReader->moveToThread(&m_packageThread);
    connect(&m_packageThread, &QThread::finished, m_packageReader, &QObject::deleteLater);
    // The reader lives on its own thread, so emitting loadSlice queues the parse there and returns
    // at once; its result signals are queued back to the page in the same way.
    connect(this, &TrelSliceView::loadSlice, m_packageReader, &TrelParseTcode::executeParse);
    connect(m_packageReader, &TrelParseTcode::taskFinished, this,
            &TrelSliceView::loadSliceSuccessful);
    connect(m_packageReader, &TrelParseTcode::taskCanceled, this,
            &TrelSliceView::loadTcodeCanceled);
    connect(m_packageReader, &TrelParseTcode::taskFailed, this, &TrelSliceView::loadTcodeFailed);
    // A package made for a built-in printer type makes that type current; only this
    // thread may tell the type's observers.
    connect(m_packageReader, &TrelParseTcode::printerTypeFound, this, [](const QString &type) {
        TrelPrinterTypeMgr::getInstance()->updatePrinterType(type);
    });
    m_packageThread.start(QThread::InheritPriority);

    m_slcReader = new TrelReadSLC();
    m_slcReader->moveToThread(&m_slcThread);
    connect(&m_slcThread, &QThread::finished, m_slcReader, &QObject::deleteLater);
    connect(this, &TrelSliceView::loadSLC, m_slcReader, &TrelReadSLC::execute);
    connect(m_slcReader, &TrelReadSLC::taskFinished, this, &TrelSliceView::loadSlcSuccessful);
    connect(m_slcReader, &TrelReadSLC::taskCanceled, this, &TrelSliceView::loadSlcCanceled);
    connect(m_slcReader, &TrelReadSLC::taskFailed, this, &TrelSliceView::loadSlcFailed);
    connect(m_slcReader, &TrelReadSLC::fileConvertProgress, this,
            &TrelSliceView::updateLoadSLCProgressBar);
    connect(m_slcReader, &TrelReadSLC::savePreviewImage, this, &TrelSliceView::savePreviewImage);
    connect(m_slcReader, &TrelReadSLC::exportSuccessful, this, &TrelSliceView::exportSuccessful);
    m_slcThread.start(QThread::InheritPriority);

    // Comes last because it also hands texts to m_slcReader and writes to the form, so both must
    // exist.
    retranslateText();
}

TrelSliceView::~TrelSliceView()
{
    // A read under way would otherwise hold the window open until it ends.
    m_packageReader->cancel();
    m_slcReader->shutDown();
    // quit only ends the event loop once the running slot has returned, which is why both readers
    // are told to stop first. The waits are needed because a QThread must not be destroyed while
    // it still runs.
    m_packageThread.quit();
    m_packageThread.wait();
    m_slcThread.quit();
    m_slcThread.wait();
    closeSliceFile();
}

// Brings the tray, the build area and the pixel transform in line with the current printer type.
// The mini tray flag is set first because setupViewSetting reads it.
void TrelSliceView::updateViewByPrinterType()
{
    m_viewer3D->setMiniTray(false);
    m_viewer3D->setupViewSetting();
    const QString type = TrelPrinterTypeMgr::getInstance()->getPrinterType();
    const TrelPrinterProperty printer = Singleton<TrelPrinterPropertyManager>::getInstance()
                                            ->getFirstPrinterPropertyFromDefaultMemory(type);
    m_buildArea = printer.computeBuildArea();
    // Computed into a local, so that a type without a usable pixel size leaves m_pixelTransform as
    // it was.
    QTransform transform;
    if (TrelSlicePreview::pixelToTrayTransform(m_buildArea, printer.printerType.pixel_size,
                                               &transform))
        m_pixelTransform = transform;
    else
        qWarning() << "TrelSliceView: printer type" << type << "has no usable pixel size"
                   << printer.printerType.pixel_size << "; the previous pixel transform stays";
}

void TrelSliceView::closeSliceFile()
{
    if (m_sliceFile) {
        m_sliceFile->close();
        m_sliceFile.reset();
    }
}

// The file stays open so that getImage can read single layers from it as the slider moves. If it
// cannot be opened, the path is still kept, m_sliceFile stays null and getImage returns null
// pictures.
void TrelSliceView::setSliceFileName(const QString &path)
{
    m_sliceFilePath = path;
    closeSliceFile();
    // Read-only, so that packages on write-protected media or of other users open.
    auto file = std::make_unique<QFile>(path);
    if (file->open(QIODevice::ReadOnly))
        m_sliceFile = std::move(file);
    else
        qWarning() << "TrelSliceView: cannot open" << path << file->errorString();
}

void TrelSliceView::setSliceInstances(const QList<QSharedPointer<TrelModelInstance>> &instances)
{
    m_viewer3D->setSlicedInst(instances);
}

void TrelSliceView::setSliceSupports(const SupportMap &supports)
{
    m_viewer3D->setSlicedSupports(supports);
}

void TrelSliceView::onSetCurrentPrinter(const TrelPrinterProperty &printer)
{
    qCDebug(lcTrelSliceUi) << "change printer:::::" << printer.alias;
    m_currentPrinter = printer;
    m_ui->label_printerName->setText(printer.alias);
}

void TrelSliceView::onSetCurrentPrinterList(const QList<TrelPrinterProperty> &pinterlist)
{
    qCDebug(lcTrelSliceUi) << "printerlist::::::::::::" << pinterlist.size();
    m_printerList = pinterlist;
}

void TrelSliceView::setCurrentPrinterCombox()
{
    m_ui->label_printerName->setText(m_currentPrinter.alias);
}

void TrelSliceView::onSetProfile(const Profile &profile)
{
    m_profile = profile;
}

// Unlike onSetProfile, this also hands the profile to the SLC reader.
void TrelSliceView::setProfile(const Profile &profile)
{
    m_profile = profile;
    m_slcReader->setProfile(profile);
}

// The time, volume, layer count and name come from m_sliceResult, so the result has to be stored
// before this is called. The text is laid out as for a loaded file.
void TrelSliceView::setShowProfileInfo(const Profile &profile)
{
    m_profile = profile;
    m_ui->label->setText(TrelSlicePreview::profileInfoText(
        m_labels, m_profile, m_sliceResult.printTime, m_sliceResult.volume,
        m_sliceResult.layerCount, TrelSlicePreview::PanelKind::AfterLoad));
    m_ui->label->setStyleSheet(QStringLiteral("font-size:14px;"));
    showTaskName(TrelSlicePreview::taskNameAfterLoad(m_sliceResult.sliceName,
                                                     m_currentPrinter.printerType.type));
}

// Sets the thickness and the mode that showLayer works with, so it has to come before the result
// itself. For a sliced scene with a thickness of 0.1 the cut is prepared at 0.05, where layer 1
// will lie.
void TrelSliceView::updateInfo(const QString &, float thickness, ReviewLayerMode mode)
{
    updateViewByPrinterType();
    m_sliceThickness = thickness;
    m_reviewMode = mode;
    m_viewer3D->setReviewLayerMode(mode);
    // The result itself follows; the window shows the page first.
    if (mode == ReviewSlicedScene)
        m_viewer3D->awaitFirstLayer(layerHeight(thickness, 1));
}

// The slider has not moved and sends no signal, so the layer is redrawn by hand. The mode applies
// to this one redraw; back at 0, slider moves pass no request for a change of view.
void TrelSliceView::changeDetailOrGeneral(bool detail)
{
    m_redrawMode = detail ? 1 : 2;
    showLayer(m_ui->verticalSlider->value());
    m_redrawMode = 0;
}

// The 2D view is scaled with true when it has the page to itself and with false while it shares
// it, as setSliceInfo does too. Showing the 3D viewer takes the user's consent first; an answer
// other than 1 leaves both views as they are.
void TrelSliceView::on_checkBox_show3D_clicked(bool checked)
{
    if (!checked) {
        m_view2D->scaleView(true);
        m_viewer3D->hide();
        return;
    }
    const int answer = TrelMessageBox::choise(
        nullptr, QPoint(), tr("Info"),
        tr("This operation occupies too much resources and may cause the operation to freeze."),
        tr("OK"), tr("Cancel"));
    if (answer == 1) {
        m_viewer3D->show();
        m_view2D->scaleView(false);
    }
}

void TrelSliceView::showLayerInfo()
{
    // Guards the division by layerCount below.
    if (m_sliceResult.layerCount <= 0)
        return;
    const QSlider *slider = m_ui->verticalSlider;
    const int pos = slider->sliderPosition();
    const int y = TrelSlicePreview::layerLabelY(slider->minimum(), slider->maximum(), pos,
                                                slider->height());
    // This is the top of the layer: at position 50 of 200 in a print 10 high it gives 2.5. The
    // slider's position is used because it follows the handle during a drag.
    const double z
        = double(m_sliceResult.printHeight) * (double(pos) / double(m_sliceResult.layerCount));
    modifyLayerInfoPos(y, float(z), pos);
}

// Releasing the slider leaves the label up; hideLayNumLabel takes it away.
void TrelSliceView::hideLayerInfo() {}

void TrelSliceView::hideLayNumLabel()
{
    m_layerNumberLabel->hide();
}

// QLineEdit::setText does not set off editingFinished, so the name is announced from here; a name
// typed by the user goes out through on_lineEdit_taskname_editingFinished.
void TrelSliceView::showTaskName(const QString &name)
{
    QLineEdit *field = m_ui->lineEdit_taskname;
    field->setText(name);
    // The field is narrower than most names: show their start, and the whole name on hover.
    field->setCursorPosition(0);
    field->setToolTip(name);
    emit sig_sendTaskName(name);
}

void TrelSliceView::on_lineEdit_taskname_editingFinished()
{
    emit sig_sendTaskName(m_ui->lineEdit_taskname->text());
}

void TrelSliceView::on_sliceSaveBtn_clicked()
{
    emit saveSlice();
}

void TrelSliceView::on_sliceSendBtn_clicked()
{
    emit sendSlice();
}

void TrelSliceView::on_backMainViewBtn_clicked()
{
    emit backToWorldWiew();
}

void TrelSliceView::on_pushButton_clicked()
{
    hide();
    emit sig_changeToSetting();
}

// Both readers are called directly, whichever is busy. A queued signal would wait behind the
// running read and reach the reader after it had ended.
void TrelSliceView::cancel()
{
    m_packageReader->cancel();
    m_slcReader->cancel();
}

// With the offsets gone, showPictureLayer finds no entry for a layer and returns before it touches
// the file or the views.
void TrelSliceView::reset()
{
    m_layerImages.clear();
    m_layerOffsets.clear();
    m_layerOrder.clear();
    m_viewer3D->resetSliceOutLine();
    m_viewer3D->resetSliceInstAndSupports();
}

void TrelSliceView::retranslateUi()
{
    m_ui->retranslateUi(this);
    m_ui->pushButton->setToolTip(tr("Edit Settings"));
    // Comes after the form's own retranslateUi, which sets the designed texts again and would
    // replace the profile panel's content.
    setShowProfileInfo(m_profile);
}

void TrelSliceView::retranslateText()
{
    m_loadingSliceText = tr("Loading Slice File");
    m_loadingSlcText = tr("Loading SLC File");
    m_warningTitle = tr("Warning");
    m_noProfileText = QStringLiteral("The current slice file has not a profile!!!");
    m_okText = tr("OK");
    // The panel's captions are translated once into m_labels and handed to profileInfoText
    // whenever the panel is filled.
    TrelProfileInfoLabels &l = m_labels;
    l.estimatedTime = tr("Estimated Time:");
    l.volume = tr("Volume:");
    l.layers = tr("Layers:");
    l.layerThickness = tr("Layer Thickness:");
    l.initialLayers = tr("Initial Layers:");
    l.transitionLayers = tr("Transition Layers:");
    l.exposureTime = tr("Exposure Time:");
    l.burnInExposureTime = tr("Burn In Exposure Time:");
    l.coolDownTime = tr("Cool Down Time:");
    l.burnInCoolDownTime = tr("Burn In Cool Down Time:");
    l.motorSpeed = tr("Motor Speed:");
    l.riseHeight = tr("Rise Height:");
    l.burnInMotorSpeed = tr("Burn In Motor Speed:");
    l.burnInRiseHeight = tr("Burn In Rise Height:");
    l.ledPower = tr("LED Power:");
    l.internalCompensation = tr("Internal Compensation:");
    l.externalCompensation = tr("External Compensation:");
    l.burnInInternalCompensation = tr("Burn In Internal Compensation:");
    l.burnInExternalCompensation = tr("Burn In External Compensation:");
    l.scaleX = tr("Scale X:");
    l.scaleY = tr("Scale Y:");
    l.scaleZ = tr("Scale Z:");
    l.antiAliasing = tr("Anti-aliasing:");
    l.imageBlur = tr("Image Blur:");
    l.profileName = tr("Profile Name:");
    m_slcReader->retranslateText();
    setCurrentPrinterCombox();
}

// ---- layer display ----------------------------------------------------------------------

void TrelSliceView::setSliderRange(int minimum, int maximum)
{
    // A new range can move the slider's value into it, and that signal runs showLayer;
    // setSliceInfo blocks signals for this reason.
    m_ui->verticalSlider->setRange(minimum, maximum);
}

void TrelSliceView::onSliceWorkFinished(const SliceInfo &info)
{
    qCDebug(lcTrelSliceUi) << "show slice viewer!";
    // Must come before setSliceInfo, which scales the 2D view to the whole page if it finds the 3D
    // viewer hidden.
    m_viewer3D->show();
    m_ui->checkBox_show3D->hide();
    update();
    // An empty job (every model off the plate) is neither saved nor sent.
    const bool printable = !sliceHasNothingToPrint(info);
    m_ui->sliceSaveBtn->setEnabled(printable);
    // A result for the virtual printer can be saved but not sent.
    m_ui->sliceSendBtn->setEnabled(printable
                                   && m_currentPrinter.alias != QStringLiteral("Virtual Printer"));
    setSliceInfo(info);
    // Takes its numbers from info and not from m_sliceResult, because setSliceInfo does not store
    // a result without layers and the older one would be shown.
    const QString text = TrelSlicePreview::profileInfoText(
        m_labels, m_profile, info.printTime, info.volume, info.layerCount,
        TrelSlicePreview::PanelKind::AfterSlicing);
    m_ui->label->setText(text);
    m_ui->label->setStyleSheet(QStringLiteral("font-size:14px;"));
    showTaskName(
        TrelSlicePreview::taskNameAfterSlicing(info.sliceName, m_currentPrinter.printerType.type));
}

void TrelSliceView::setSliceInfo(const SliceInfo &info)
{
    m_loadedFileKind = TrelSlicePreview::loadedFileKind(info.sliceName);
    QSlider *slider = m_ui->verticalSlider;
    // A range from 1 to 1 makes showLayer return at once. The result held before is kept.
    if (info.layerCount < 1) {
        setSliderRange(1, 1);
        return;
    }
    m_sliceResult = info;
    {
        // Blocked so that the new range and value do not draw layers of their own. The explicit
        // showLayer(1) then draws once, even when the slider already stood at 1 and would have
        // sent no signal.
        const QSignalBlocker block(slider);
        setSliderRange(1, info.layerCount);
        slider->setValue(1);
    }
    showLayer(1);
    // showLayer has just put the label up; it should appear only once the user moves the slider.
    m_layerNumberLabel->hide();
    if (m_viewer3D->isHidden())
        m_view2D->scaleView(true);
}

// Compares the current type with three exact spellings, case included. Where it holds, pictures
// for the 3D plate are also flipped left to right, and contour pictures are drawn with the
// mirrored flag set.
bool TrelSliceView::isKovaMirrorType() const
{
    const QString type = TrelPrinterTypeMgr::getInstance()->getPrinterType();
    return type == QStringLiteral("KOVA") || type == QStringLiteral("KOVA H")
           || type == QStringLiteral("KOVAH");
}

// Places the label, then draws layer k, counted from 1, by the route the mode asks for. The label
// gives the top of the layer while the drawing uses its middle: with layers of 0.1, layer 2 is
// labelled 0.200 and drawn at 0.15.
void TrelSliceView::showLayer(int k)
{
    const QSlider *slider = m_ui->verticalSlider;
    if (slider->maximum() == slider->minimum())
        return;
    const int y
        = TrelSlicePreview::layerLabelY(slider->minimum(), slider->maximum(), k, slider->height());
    // Without layers the height is 0 instead of a division by zero.
    const double z = m_sliceResult.layerCount > 0 ? double(m_sliceResult.printHeight) * double(k)
                                                        / double(m_sliceResult.layerCount)
                                                  : 0.0;
    modifyLayerInfoPos(y, float(z), k);
    if (int(m_reviewMode) > 3)
        return;
    const float h = layerHeight(m_sliceThickness, k);
    // The two picture modes read the layer from the open file; the remaining modes that get here
    // draw contours from m_sliceResult.
    if (m_reviewMode == ReviewPackageImages || m_reviewMode == ReviewImagesOnly)
        showPictureLayer(k, h);
    else
        showContourLayer(k, h);
}

// Reads one picture from the file through its offset and gives it to both views. With no offset
// for the layer, or a picture that cannot be read, it returns early and the views keep the layer
// they show.
void TrelSliceView::showPictureLayer(int k, float h)
{
    if (k > m_layerImageCount)
        return;
    const auto it = m_layerOffsets.constFind(k);
    if (it == m_layerOffsets.cend())
        return;
    QImage picture = getImage(it.value());
    if (picture.isNull())
        return;
    // A printer with the rotation flag gets a quarter turn, so a picture of 1440 by 2560 becomes
    // 2560 by 1440. A right angle maps pixel to pixel, so no smoothing is needed.
    if (m_reviewMode == ReviewPackageImages && m_packagePrinter.printerType.rotation) {
        QTransform turn;
        turn.rotate(90.0);
        picture = picture.transformed(turn, Qt::FastTransformation);
    }
    m_view2D->setImage(picture, m_redrawMode);
    // This mode has no stack to keep: the viewer's stack is cleared and the picture goes in
    // without a flip.
    if (m_reviewMode == ReviewImagesOnly) {
        m_viewer3D->setCurrentLayerImage(picture, h, true);
        return;
    }
    // Hides the stack layers at or above this height first; clearStack is false below so that the
    // lower ones stay visible under the current plate.
    m_viewer3D->setCurrentLayerHeight(h);
    const bool both = isKovaMirrorType();
    // The plate takes the picture flipped top to bottom, and left to right as well for the
    // mirrored types; the 2D view got it unflipped above.
    m_viewer3D->setCurrentLayerImage(picture.mirrored(both, true), h, false);
}

void TrelSliceView::showContourLayer(int k, float h)
{
    if (m_sliceResult.layerCount < 1)
        return;
    const QString type = TrelPrinterTypeMgr::getInstance()->getPrinterType();
    const TrelPrinterProperty printer = Singleton<TrelPrinterPropertyManager>::getInstance()
                                            ->getFirstPrinterPropertyFromDefaultMemory(type);
    // Layer numbers start at 1 and the list at 0, so k must lie between 1 and the list's size
    // before at(k - 1).
    if (m_sliceResult.layers.size() < k || k < 1)
        return;
    // The drawing thread reads the layer through this reference, so m_sliceResult must not change
    // until the picture is done. Leaving early is covered too: the destructor of a future from
    // std::async waits for its task.
    const QList<QPolygonF> &layer = m_sliceResult.layers.at(k - 1);

    // The picture is drawn on a thread of its own while this one fills the 3D layer, the
    // other half of the step; both read the layer, and the picture is shown once both are
    // done.
    const int width = printer.printerType.width;
    const int height = printer.printerType.height;
    std::future<QImage> picture;
    // Without a pixel size for the screen no drawing is started; the future stays invalid and the
    // 2D view keeps its picture.
    if (width > 0 && height > 0) {
        // m_pixelTransform leads from pixels to the tray and the contours are in tray coordinates,
        // so drawing them needs the inverse.
        const QTransform toPixels = m_pixelTransform.inverted();
        const bool mirrored = isKovaMirrorType();
        const auto draw = [&layer, toPixels, width, height, mirrored] {
            return TrelSlicePreview::contourPicture(layer, toPixels, QSize(width, height),
                                                    mirrored);
        };
        try {
            picture = std::async(std::launch::async, draw);
        } catch (...) {
            // No thread to be had: drawn here, after the 3D layer.
            picture = std::async(std::launch::deferred, draw);
        }
    }

    // The same outlines as 3D points, lifted to the layer's height h. Empty polygons are passed on
    // as empty contours.
    QList<QList<QVector3D>> contours;
    contours.reserve(layer.size());
    for (const QPolygonF &polygon : layer) {
        QList<QVector3D> contour;
        contour.reserve(polygon.size());
        for (const QPointF &p : polygon)
            contour.append(QVector3D(float(p.x()), float(p.y()), h));
        contours.append(contour);
    }
    if (m_reviewMode == ReviewSlcContours) {
        // Needed for the visibility of the stack layers; the plane it sets is replaced at once by
        // the next call. That call keeps the stack and, through contourCutHeight, ends with a cut
        // 0.0009 below h.
        m_viewer3D->setCurrentLayerHeight(h);
        m_viewer3D->setCurrentLayerPolygons(contours, h + 0.0001f, false);
    } else {
        // A sliced scene shows cut models instead of stacked layers, so the stack is cleared.
        m_viewer3D->setCurrentLayerPolygons(contours, h, true);
    }
    // get waits for the drawing thread, or draws here if the task was deferred, so both views
    // change in the same step.
    if (picture.valid())
        m_view2D->setImage(picture.get(), m_redrawMode);
}

void TrelSliceView::modifyLayerInfoPos(int y, float z, int layer)
{
    updateGeometry();
    m_layerNumberLabel->setText(QString::number(double(z), 'f', 3) + QLatin1Char('\n')
                                + QString::number(layer));
    // The slider may sit in a nested widget, so its corner is mapped to the page. With the corner
    // at (500, 40) and y = 100, the label's top left is at (456, 130), directly left of the
    // slider.
    const QPoint slider = m_ui->verticalSlider->mapTo(this, QPoint(0, 0));
    m_layerNumberLabel->setGeometry(slider.x() - 44, slider.y() + y - 10, 44, 30);
    m_layerNumberLabel->show();
    // The label overlaps widgets of the layout and would be hidden behind them without this.
    m_layerNumberLabel->raise();
}

// Returns a null image on failure, which showPictureLayer checks for. The path is tested as well
// as the open handle, so a file removed meanwhile gives no picture.
QImage TrelSliceView::getImage(qint64 offset)
{
    if (!m_sliceFile || !QFile::exists(m_sliceFilePath))
        return QImage();
    QImage image;
    const TrelOutcome read = TrelParseTcode::readLayerImage(*m_sliceFile, offset, &image);
    if (!read) {
        qWarning().noquote() << "TrelSliceView: layer picture at" << offset << read.message;
        return QImage();
    }
    return image;
}

void TrelSliceView::setReviewLayerMode(ReviewLayerMode mode)
{
    m_reviewMode = mode;
    m_viewer3D->setReviewLayerMode(mode);
}

// Sets up the progress text and starts the read that fits the mode; the outcome arrives later in
// the reader's slots. Path and mode must be set before, and modes without a file emit nothing.
void TrelSliceView::vectorOrRasterCreate3DLayer()
{
    m_loadProgress->stage = 1;
    m_loadProgress->stageCount = 1;
    if (m_reviewMode == ReviewSlcContours) {
        m_loadProgress->info = m_loadingSlcText;
        emit loadSLC(m_sliceFilePath);
    } else if (m_reviewMode == ReviewPackageImages) {
        m_loadProgress->info = m_loadingSliceText;
        emit loadSlice(m_sliceFilePath);
    }
}

QPainterPath TrelSliceView::parsePainterPath2(const QByteArray &records, int scale) const
{
    return TrelSlicePreview::parsePainterPath2(records, scale, m_pixelTransform);
}

// ---- loading ----------------------------------------------------------------------------

void TrelSliceView::endLoadProgress(bool completed)
{
    // A load that failed, was cancelled or held no layers clears the text and goes back to 0
    // instead of reporting completion.
    if (completed) {
        m_loadProgress->updateProgress(1.0f);
        return;
    }
    m_loadProgress->info.clear();
    m_loadProgress->update(0.0f);
}

// Takes over what the package reader has parsed, builds the 3D stack from its small set of images
// and hands the result to setSliceInfo. Later layer pictures are read from the open file by
// offset.
void TrelSliceView::loadSliceSuccessful(const QString &path)
{
    m_loadedFileKind = 2;
    const TrelParseTcode::JobInfo job = m_packageReader->getJobInfo();
    m_packagePrinter = m_packageReader->getPrinterProperty();
    Profile profile;
    // A package without a profile is still shown: the user is warned, profile stays default and
    // m_sliceThickness keeps its earlier value.
    if (m_packagePrinter.profiles.isEmpty()) {
        TrelMessageBox::warning(parentWidget(), QPoint(), m_warningTitle, m_noProfileText,
                                m_okText);
    } else {
        profile = m_packagePrinter.profiles.first();
        m_sliceThickness = float(profile.slice.thickness);
        if (job.layers > 0)
            m_viewer3D->setStackHeight(float(job.layers) * float(profile.slice.thickness));
    }
    const int n = job.layers;
    setSliderRange(1, n >= 1 ? n : 1);
    m_sliceResult.layerCount = n;
    m_sliceResult.printHeight = float(n) * m_sliceThickness;
    // A package opens with the 2D view alone, and the 3D view is offered through the check box.
    // Hiding comes before setSliceInfo, which then scales the 2D view to the full page.
    m_viewer3D->hide();
    m_ui->checkBox_show3D->setChecked(false);
    m_ui->checkBox_show3D->show();
    update();
    if (n <= 0) {
        // The bar would otherwise stay up as if the load still ran.
        endLoadProgress(false);
        TrelMessageBox::warning(parentWidget(), QPoint(), m_warningTitle,
                                tr("The slice file has no layers."), m_okText);
        return;
    }

    m_layerImages = m_packageReader->getImages();
    // The count is taken before the images are dropped below, because showPictureLayer compares
    // layer numbers with it.
    m_layerImageCount = int(m_layerImages.size());
    m_layerOffsets = m_packageReader->getLayerOffsets();
    // Gives the layer number of each picture in file order, which is how setRasterLayers matches
    // the two lists.
    m_layerOrder = TrelSlicePreview::layerOrderByOffset(m_layerOffsets);
    m_viewer3D->setRasterLayers(m_layerImages, m_layerOrder, m_sliceThickness);
    // The images have served their purpose once the stack is built, so both this list and the
    // reader's data are let go. The reader is reset last, after the images and offsets have been
    // fetched.
    m_layerImages.clear();
    m_packageReader->reset();

    SliceInfo info;
    info.sliceName = path.split(QLatin1Char('\\')).last();
    info.printTime = job.time;
    info.volume = job.volume;
    info.layerCount = n;
    info.printHeight = float(n) * float(profile.slice.thickness);
    // Runs after the stack is built, so that showing layer 1 also hides the stack layers above it.
    setSliceInfo(info);
    emit loadTcodeFinished(info);
    emit loadSliceFinished(profile);
    endLoadProgress(true);
}

void TrelSliceView::loadTcodeFailed(const QString &code)
{
    setSliderRange(1, 1);
    endLoadProgress(false);
    TrelMessageBox::error(nullptr, QPoint(), tr("Error"),
                          tr("An error occurred while reading Slice file. \nError:%1").arg(code)
                              + detailLine(m_packageReader->errorString()),
                          tr("OK"));
}

// Restores the slider and the progress like a failure, but shows no message.
void TrelSliceView::loadTcodeCanceled()
{
    setSliderRange(1, 1);
    endLoadProgress(false);
}

void TrelSliceView::loadSlcSuccessful()
{
    const SliceInfo info = m_slcReader->getSliceInfo();
    if (info.layerCount < 1) {
        setSliderRange(1, 1);
        endLoadProgress(false);
        TrelMessageBox::warning(parentWidget(), QPoint(), m_warningTitle,
                                tr("The SLC file has no layers."), m_okText);
        return;
    }
    m_loadedFileKind = 1;
    m_sliceThickness = float(m_slcReader->getThickness());
    // Replaces the whole of m_sliceResult, so printHeight has to be computed after it: 200 layers
    // of 0.05 give 10.
    setSliceInfo(info);
    const int n = m_sliceResult.layerCount;
    m_sliceResult.printHeight = float(n) * m_sliceThickness;
    // Must come before setVectorLayer, which divides by the stack height to shade the layers and
    // refuses one near zero.
    m_viewer3D->setStackHeight(float(n) * m_sliceThickness);
    m_layerImageCount = n;
    m_viewer3D->setVectorLayer(m_slcReader->getLayerMeshes(), m_slcReader->getLayerTriangles(),
                               m_sliceThickness);
    // The stack came after layer 1 was shown; hide what lies above it.
    m_viewer3D->setCurrentLayerHeight(float(double(m_sliceThickness) * 0.5));
    endLoadProgress(true);
    emit loadSLCFinished(m_sliceThickness, float(n));
}

void TrelSliceView::loadSlcFailed()
{
    setSliderRange(1, 1);
    endLoadProgress(false);
    TrelMessageBox::error(nullptr, QPoint(), tr("Error"),
                          tr("An error occurred while reading SLC file.")
                              + detailLine(m_slcReader->errorString()),
                          tr("OK"));
}

void TrelSliceView::loadSlcCanceled()
{
    setSliderRange(1, 1);
    endLoadProgress(false);
}

void TrelSliceView::updateLoadSLCProgressBar(float fraction)
{
    m_loadProgress->updateProgress(fraction);
}

// ---- events -----------------------------------------------------------------------------

void TrelSliceView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

void TrelSliceView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
}

// Accepting the event keeps key presses from travelling on to the parent widget.
void TrelSliceView::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}

void TrelSliceView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
}

// Lets go of the file while the page is hidden. getImage returns null pictures from then on, until
// setSliceFileName opens a file again.
void TrelSliceView::hideEvent(QHideEvent *event)
{
    closeSliceFile();
    QWidget::hideEvent(event);
}

void TrelSliceView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->position();
    // Dragging starts only in the strip at the top, down to m_dragZoneLimit; a press below it ends
    // any drag that was still marked.
    if (qRound(pos.y()) <= m_dragZoneLimit) {
        m_dragging = true;
        m_dragStart = QPoint(qRound(pos.x()), qRound(pos.y()));
    } else {
        m_dragging = false;
    }
}

void TrelSliceView::mouseMoveEvent(QMouseEvent *event)
{
    // Positions are relative to the page, so the difference is how far the cursor has left the
    // grabbed point: grabbed at (20, 5) and now at (30, 5), the page moves 10 to the right and the
    // point is under the cursor again.
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(pos() + (event->position().toPoint() - m_dragStart));
}

void TrelSliceView::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

#include "moc_TrelSliceView.cpp"
