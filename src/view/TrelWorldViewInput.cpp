// Mouse and key routing by operation mode, and what a mode change does to the view.

#include "labels/TrelText3dModelInstance.h"
#include "meshtools/TrelBoolOperationHelper.h"
#include "meshtools/TrelModeSpliteHelper.h"
#include "render/TrelBillBoard.h"
#include "render/TrelBox.h"
#include "render/TrelDragRect.h"
#include "render/TrelSceneNode.h"
#include "scene/TrelColorSetting.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelHemispheroidIndicator.h"
#include "scenegraph/TrelNormalIndicator.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"
#include "support/TrelSupportManager.h"
#include "view/TrelDragPolygon.h"
#include "view/TrelTrackBall.h"
#include "view/TrelViewInputRules.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>

using TrelViewInputRules::roundedPosition;

namespace {

// Drops alpha and yields channels from 0 to 1, so pure red becomes (1, 0, 0).
QVector3D inputRgb(const QColor &c)
{
    return QVector3D(float(c.redF()), float(c.greenF()), float(c.blueF()));
}

} // namespace

int TrelWorldView::operationMode() const
{
    return _d->_operationMode;
}

bool TrelWorldView::isLBtnDragged(QMouseEvent *event) const
{
    return event->buttons() & Qt::LeftButton;
}

bool TrelWorldView::isHoverMoved(QMouseEvent *event) const
{
    return event->buttons() == Qt::NoButton;
}

bool TrelWorldView::isOperationMode() const
{
    return TrelViewInputRules::isOperationMode(_d->_operationMode);
}

// The answer depends on the mode and on what the press grabbed: a model, a gizmo ring or a
// billboard. handleLBtnDragged asks on each move, so the picks have to last until the release.
bool TrelWorldView::isSelectBoxMode() const
{
    const TrelWorldViewPrivate &d = *_d;
    return TrelViewInputRules::isSelectBoxMode(d._operationMode, d._pickedInstance != nullptr,
                                               d.pickedRing(), d._pickedBillboard);
}

// --- mouse -----------------------------------------------------------------------------

void TrelWorldView::mousePressEvent(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    // Qt makes the widget's context current for its paint calls but not for input events, so it is
    // done here before a handler that may need GL.
    makeCurrent();
    const QPoint p = roundedPosition(event->position());
    d._mousePressed = true;
    d._pressPos = p;
    // Seeds the drag, so the first move measures its delta from the press point.
    d._lastMousePos = p;
    if (event->button() == Qt::RightButton) {
        d._rightPressPos = p;
        d._rightButtonDown = true;
        handleRBtnPressed(event);
    } else if (event->button() == Qt::LeftButton) {
        handleLBtnPressed(event);
    }
    update();
}

void TrelWorldView::handleRBtnPressed(QMouseEvent *) {}

void TrelWorldView::mouseMoveEvent(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    makeCurrent();
    const QPoint p = roundedPosition(event->position());
    // The move position and delta change only during a drag; a hover updates just
    // _currentMousePos, which the wheel zoom uses as its anchor.
    if (d._mousePressed) {
        d._movePos = p;
        d._moveDelta = p - d._lastMousePos;
    }
    d._currentMousePos = p;
    // The branches below are tried in order, so the right button wins over the left one when both
    // are held. Middle together with left ends up as a left drag, because the pan accepts the
    // middle button only on its own.
    const Qt::MouseButtons buttons = event->buttons();
    // With Shift held the right button pans instead of turning the view.
    if ((buttons & Qt::RightButton) && !(event->modifiers() & Qt::ShiftModifier))
        handleRotatePan();
    else if (buttons == Qt::MiddleButton || (buttons & Qt::RightButton))
        handleTranslatePan();
    else if (buttons & Qt::LeftButton)
        handleLBtnDragged(event);
    else if (buttons == Qt::NoButton)
        handleHoverMoved(event);
    // Has to follow the handlers: handleTranslatePan measures from _lastMousePos to _movePos, and
    // moving the former earlier would make each pan zero.
    if (d._mousePressed)
        d._lastMousePos = p;
    update();
}

void TrelWorldView::mouseReleaseEvent(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    // A release with no recorded press, such as one whose press went to another widget, is
    // ignored.
    if (!d._mousePressed)
        return;
    if (event->button() == Qt::RightButton)
        handleRBtnReleased(event);
    else if (event->button() == Qt::LeftButton)
        handleLBtnReleased(event);
    d._mousePressed = false;
    update();
}

void TrelWorldView::handleLBtnPressed(QMouseEvent *event)
{
    // The same flag guards press, drag and release, so switching the left button off disables the
    // whole gesture.
    if (!_leftButtonEnabled)
        return;
    TrelWorldViewPrivate &d = *_d;
    const int mode = d._operationMode;
    d._leftButtonDown = true;
    d._lastLeftDragPos = roundedPosition(event->position());
    // Split and ScanToModel keep their picked points from one press to the next; in the other
    // modes a press starts by clearing them.
    if (mode != TrelOperationMode::Split && mode != TrelOperationMode::ScanToModel)
        d._gumLineManager->clearPoint();
    // Returns before the children of the boolean helper are removed, so they outlast a press in
    // this mode, while a press in another mode drops them.
    if (mode == TrelOperationMode::HoleDrilling) {
        if (d._digHoleEnabled)
            onBoolModePushed(event);
        return;
    }
    TrelBoolOperationHelper::GetInstance()->removeAllChildren();
    switch (mode) {
    case TrelOperationMode::Default:
    case TrelOperationMode::Move:
        onMoveModePushed(event);
        break;
    case TrelOperationMode::OneClickPrint:
        onOnePrintModePushed(event);
        break;
    case TrelOperationMode::Rotate:
        onRotateModePushed(event);
        break;
    case TrelOperationMode::Scale:
        onScaleModePushed(event);
        break;
    case TrelOperationMode::AutoSupport:
        onSupportAutoModePushed(event);
        break;
    case TrelOperationMode::SupportEdit:
        onSupportEditModePressed(event);
        break;
    case TrelOperationMode::Text:
        if (d._canAddText)
            onFontModePushed(event);
        break;
    case TrelOperationMode::FaceSelection:
        selectFace(event);
        break;
    case TrelOperationMode::Split:
        if (d._splitEnabled)
            onSpliteModePushed(event);
        break;
    case TrelOperationMode::DentalArrangement:
        // The pick comes before the signal, so a directly connected slot runs after the selection
        // has been handled.
        dotSelectInstance(event);
        emit sig_OpenglContext();
        break;
    case TrelOperationMode::ScanToModel:
        if (d._canReclickRepairScan)
            onReapairScanDentalModel(event);
        break;
    case TrelOperationMode::Hollow:
        onDefaultModePushed(event);
        break;
    case TrelOperationMode::Copy:
    case TrelOperationMode::Repair:
        dotSelectInstance(event);
        break;
    case TrelOperationMode::DentalEditor:
        // Marking for the fill changes no mesh; a bump stroke does, and is one step.
        if (!_selectFacePending && !_bumpStrokeOpen) {
            // Raised before the edit begins, so another press while the stroke is open does not
            // begin a second one.
            _bumpStrokeOpen = true;
            d._instanceManager->beginModelEdit(d._instanceManager->getSelectedInstance());
        }
        brushStroke(event);
        break;
    case TrelOperationMode::Trimming:
        // Type 2 paints with the brush right from the press. Type 1 draws an outline, so the press
        // only discards the path of the previous one.
        if (_selectTriangleFaceType == 2)
            brushStroke(event);
        else if (_selectTriangleFaceType == 1)
            d._dragPolygon->clearMouseMovePoint();
        break;
    default:
        break;
    }
}

// A press that leaves _pickedInstance null counts as empty space and starts a box selection. The
// pick therefore has to be made before the test.
void TrelWorldView::onDefaultModePushed(QMouseEvent *event)
{
    dotSelectInstance(event);
    if (!_d->_pickedInstance)
        _d->_instanceManager->onBeginSelecting();
}

void TrelWorldView::handleLBtnDragged(QMouseEvent *event)
{
    if (!_leftButtonEnabled)
        return;
    TrelWorldViewPrivate &d = *_d;
    const QPoint p = roundedPosition(event->position());
    // Any left move sets this, with no minimum distance. On release it tells releaseSelection to
    // finish a box instead of treating the gesture as a click.
    d._leftDragged = true;
    // Measured from the previous left drag position, which is tracked apart from _lastMousePos.
    // Moving from (10, 10) to (14, 9) gives (4, -1).
    d._leftDragDelta = p - d._lastLeftDragPos;
    d._lastLeftDragPos = p;
    const int mode = d._operationMode;
    // Box handling comes first and returns, so one move never feeds both a selection box and the
    // drag of a tool.
    if (isSelectBoxMode()) {
        if (mode == TrelOperationMode::DentalEditor) {
            drawSelectModelRecursion(event);
            onSelectModeTranglesMoveCircle(event);
        } else if (mode == TrelOperationMode::DeveloperTool) {
        } else if (mode == TrelOperationMode::Trimming) {
            if (_selectTriangleFaceType == 2) {
                brushStroke(event);
            } else if (_selectTriangleFaceType == 1) {
                onSelectModeTranglesDragged(event);
                buildDragRect();
            }
        } else {
            // Modes without a special case above select whole models with the box.
            rubberBandStep();
        }
        return;
    }
    switch (mode) {
    case TrelOperationMode::Default:
    case TrelOperationMode::Move:
        onMoveModeDragged(event);
        break;
    case TrelOperationMode::Rotate:
        onRotateModeDragged(event);
        break;
    case TrelOperationMode::Scale:
        onScaleModeDragged(event);
        break;
    case TrelOperationMode::SupportEdit:
        onSupportEditModeDragging(event);
        break;
    case TrelOperationMode::Split:
        onSpliteModeDragged(event);
        break;
    case TrelOperationMode::ScanToModel:
        onScanDentalRepairDragged(event);
        break;
    case TrelOperationMode::DentalEditor:
        onSelectModeTranglesMoveCircle(event);
        break;
    default:
        break;
    }
}

// The ray is cast once and shared, so the circle on screen and the brush step work from the same
// result.
void TrelWorldView::brushStroke(QMouseEvent *event)
{
    const BrushCast cast = castBrush(event);
    placeBrushCircle(cast);
    brushStep(cast);
}

// Builds the rectangle without changing its visibility, which is left to the caller:
// rubberBandStep shows it, while the outline drag in Trimming ignores the returned reference.
// calculateRectBound has to run before the corners are read.
TrelDragRect &TrelWorldView::buildDragRect()
{
    TrelWorldViewPrivate &d = *_d;
    d._rubberBandActive = true;
    calculateRectBound();
    // _rubberBandRect holds the maximum corner first, then the minimum corner.
    return d._dragRect->setMouseStartPoint(d._rubberBandRect.bottomRight())
        .setMouseEndPoint(d._rubberBandRect.topLeft())
        .setProjectMatrix(d._projectionMatrix)
        .setWindowRect(QRect(0, 0, width(), height()))
        .build();
}

// The selection is worked out again on each move, so models join or leave it while the box is
// still being dragged.
void TrelWorldView::rubberBandStep()
{
    buildDragRect().setVisible(true);
    _d->_instanceManager->onSelecting(boxSelectInstances(nullptr));
}

// Passes the release to the handler of the mode, then clears the state of the gesture for the next
// press.
void TrelWorldView::handleLBtnReleased(QMouseEvent *event)
{
    if (!_leftButtonEnabled)
        return;
    TrelWorldViewPrivate &d = *_d;
    switch (d._operationMode) {
    case TrelOperationMode::Default:
    case TrelOperationMode::Move:
        onMoveModeReleased(event);
        break;
    case TrelOperationMode::Rotate:
        onRotateModeReleased(event);
        break;
    case TrelOperationMode::Scale:
        onScaleModeReleased(event);
        break;
    case TrelOperationMode::OneClickPrint:
        onOnePrintModeReleased(event);
        break;
    case TrelOperationMode::AutoSupport:
        onSupportAutoModeReleased(event);
        break;
    case TrelOperationMode::SupportEdit:
        onSupportEditModeReleased(event);
        break;
    case TrelOperationMode::Text:
        onFontModeReleased(event);
        break;
    case TrelOperationMode::DentalArrangement:
    case TrelOperationMode::Slice:
    case TrelOperationMode::DeveloperTool:
        onDefaultModeReleased(event);
        break;
    case TrelOperationMode::HoleDrilling:
        onBoolModeReleased(event);
        break;
    case TrelOperationMode::Split:
        onSpliteModeReleased(event);
        break;
    case TrelOperationMode::ScanToModel:
        onDentalModeScanReleased(event);
        break;
    case TrelOperationMode::Hollow:
        onHollowReleaseed(event);
        break;
    case TrelOperationMode::Copy:
        onDuplicateReleaseed(event);
        break;
    case TrelOperationMode::Repair:
        onRepairModelReleased(event);
        break;
    case TrelOperationMode::DentalEditor:
        // Finishes the brush before closing the stroke that handleLBtnPressed may have opened.
        onBrushReleased();
        endBumpStroke();
        break;
    case TrelOperationMode::Trimming:
        if (_selectTriangleFaceType == 1)
            onSelectModeTranglesDraggedRelease(event);
        else if (_selectTriangleFaceType == 2)
            onLensModeRelease();
        break;
    default:
        break;
    }
    // These fields are cleared only after the mode's handler, because releaseSelection reads
    // _leftDragged and _pickedInstance to tell a box, a click on empty space and a grabbed model
    // apart.
    d._leftButtonDown = false;
    // The grabbed ring goes with the drag.
    d._manipulateDrag.reset();
    d._leftDragged = false;
    d._rubberBandActive = false;
    d._pickedInstance = nullptr;
}

void TrelWorldView::onDefaultModeReleased(QMouseEvent *)
{
    releaseSelection(true);
}

// Has three outcomes: with testPicked set and a model grabbed, nothing changes; after a drag, the
// box selection ends and its rectangle is hidden; after a plain click, everything is deselected.
void TrelWorldView::releaseSelection(bool testPicked)
{
    TrelWorldViewPrivate &d = *_d;
    if (testPicked && d._pickedInstance)
        return;
    if (d._leftDragged) {
        d._instanceManager->onEndSelecting();
        d._dragRect->setVisible(false);
    } else {
        d._instanceManager->deselectAllInstances();
    }
}

void TrelWorldView::onBoolModeReleased(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    if (!d._digHoleEnabled)
        return;
    // The cutter shows only over a selected model: a release there marks a hole.
    if (TrelBoolOperationHelper::GetInstance()->cutter().getCurrentModelVisible()) {
        // The window's other GL views may have taken the current context since the press.
        makeCurrent();
        TrelModelInstance *instance = nullptr;
        QVector3D hit, normal;
        getLineModelIntersection(roundedPosition(event->position()), &instance, hit, normal);
        // Only a hit on a model that is already selected marks a hole; a miss leaves instance null
        // and emits nothing.
        if (instance && d._instanceManager->getSelectedInstance().contains(instance))
            emit labelDigHolePos(instance);
        d._rayHitsModel = false;
    } else if (!d._pickedInstance) {
        // The pick is already known to be null here, so the test inside releaseSelection is not
        // needed.
        releaseSelection(false);
    }
}

void TrelWorldView::handleRBtnReleased(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    const QPoint p = roundedPosition(event->position());
    // A right click must end on the very pixel where it began. Moving by a single pixel makes it a
    // view drag, and no menu is requested.
    if (p != d._rightPressPos || !d._rightButtonDown) {
        d._rightButtonDown = false;
        return;
    }
    const int mode = d._operationMode;
    // In this mode a right click only unselects faces and never gets as far as the menu.
    if (mode == TrelOperationMode::ScanToModel) {
        unSelectModelTrangleFace(1);
        return;
    }
    // Text mode keeps its marked faces through a right click.
    if (mode != TrelOperationMode::Text)
        unSelectModelTrangleFace(1);
    d._rightButtonDown = false;
    makeCurrent();
    d._pickedInstance = getInstanceByScreen(p);
    TrelModelInstance *const picked = d._pickedInstance;
    // Not kept: a later drag must not count as one that grabbed this model.
    d._pickedInstance = nullptr;
    if (!picked)
        return;
    // The menu signal needs a model that is already selected; the click itself selects nothing. It
    // is also held back in both support modes and while the left button is disabled. The position
    // is sent in screen coordinates.
    if (d._instanceManager->getSelectedInstance().contains(picked) && _leftButtonEnabled
        && mode != TrelOperationMode::AutoSupport && mode != TrelOperationMode::SupportEdit)
        emit rightBtnClicked(mapToGlobal(p));
}

// --- keys ------------------------------------------------------------------------------

void TrelWorldView::keyPressEvent(QKeyEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    const int key = event->key();
    // Relies on Qt numbering the arrow keys in a row as Left, Up, Right, Down, so the range covers
    // exactly these four.
    if (key >= Qt::Key_Left && key <= Qt::Key_Down)
        onKeyPressDirectionKey(key);
    if (key == Qt::Key_Shift)
        d._supportManager->onShiftKeyStatusChanged(true);
    if (key == Qt::Key_Alt) {
        // A held key repeats its press event. Only the first one switches on vertical growth; the
        // repeats go straight to the base class.
        if (event->isAutoRepeat() || d._altKeyDown) {
            QOpenGLWidget::keyPressEvent(event);
            return;
        }
        d._altKeyDown = true;
        onKeyPressAlt_Growing();
    }
    // Deletes supports in SupportEdit only. The event reaches the base class in either case.
    if (key == Qt::Key_Delete) {
        if (d._operationMode != TrelOperationMode::SupportEdit) {
            QOpenGLWidget::keyPressEvent(event);
            return;
        }
        d._supportManager->onDeletedSelectedSupportInstance();
    }
    if (key == Qt::Key_Escape)
        onKeyPressEsc();
    QOpenGLWidget::keyPressEvent(event);
}

void TrelWorldView::keyReleaseEvent(QKeyEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        QOpenGLWidget::keyReleaseEvent(event);
        return;
    }
    if (key == Qt::Key_Shift)
        d._supportManager->onShiftKeyStatusChanged(false);
    // Acts only on the real release of a press that was recorded, since Qt may also send release
    // events while a held key repeats.
    if (key == Qt::Key_Alt && d._altKeyDown && !event->isAutoRepeat()) {
        d._altKeyDown = false;
        onKeyReleaseAlt_Growing();
    }
    QOpenGLWidget::keyReleaseEvent(event);
}

// In Move mode an arrow shifts the selected models, and without a selection it does nothing. In
// SupportEdit it nudges the support head instead. Other modes ignore it.
void TrelWorldView::onKeyPressDirectionKey(int key)
{
    TrelWorldViewPrivate &d = *_d;
    if (d._operationMode == TrelOperationMode::Move && d._instanceManager->hasSelectedInstance()) {
        // The inverse camera rotation goes into the step so that its direction can follow the way
        // the view is turned.
        d._instanceManager->onMoving(
            TrelViewInputRules::arrowKeyStep(key, d._cameraInverseRotation));
        update();
    }
    if (d._operationMode == TrelOperationMode::SupportEdit) {
        switch (key) {
        case Qt::Key_Left:
            d._supportManager->onHeadToLeft();
            break;
        case Qt::Key_Up:
            d._supportManager->onHeadToUp();
            break;
        case Qt::Key_Right:
            d._supportManager->onHeadToRigth();
            break;
        case Qt::Key_Down:
            d._supportManager->onHeadToDown();
            break;
        default:
            break;
        }
    }
}

void TrelWorldView::onKeyPressAlt_Growing()
{
    qDebug("onKeyPressAlt_Growing");
    _d->_supportManager->setSupportGrowVertical(true);
}

void TrelWorldView::onKeyReleaseAlt_Growing()
{
    qDebug("onKeyReleaseAlt_Growing");
    _d->_supportManager->setSupportGrowVertical(false);
}

void TrelWorldView::onKeyPressDelete()
{
    if (_d->_operationMode == TrelOperationMode::SupportEdit)
        _d->_supportManager->onDeletedSelectedSupportInstance();
}

// In SupportEdit this cancels the support being dragged and stays in the mode. Elsewhere it only
// emits the signal, leaving the actual mode change to whoever is connected.
void TrelWorldView::onKeyPressEsc()
{
    if (_d->_operationMode == TrelOperationMode::SupportEdit)
        _d->_supportManager->onCancelDragingGenerateSupport();
    else
        emit sig_defaultOperateState();
    update();
}

// --- mode change -----------------------------------------------------------------------

void TrelWorldView::boolOperationModel(bool)
{
    TrelBoolOperationHelper::GetInstance()->BoolViewShow(true);
}

// Brings the whole view in line with a new mode: gizmo, support shading, model colour, indicators
// and marked faces. The support manager is told last, once the view has been set up.
void TrelWorldView::onOperationModeChanged(int mode)
{
    TrelWorldViewPrivate &d = *_d;
    restoreFaceHoverStateSet();
    if (mode == TrelOperationMode::Default) {
        _defaultModeRequested = true;
        d._normalIndicator->setVisible(false);
        d._gumLineManager->clearPoint();
        // A request for Default is remembered in _defaultModeRequested but carried out as mode 2.
        // The parameter itself is overwritten, so the tests below and the support manager see 2.
        mode = 2;
    } else {
        _defaultModeRequested = false;
    }
    d._operationMode = mode;
    onHelperPlaneHide(true);
    if (_gumLineInstance)
        _gumLineInstance->setClipColorPlane(QVector4D(0, 0, 0, 0));

    // Hides the ring, box and handles together and clears _manipulatorMode, so the flag cannot
    // stay set while the gizmo is hidden this way.
    const auto hideGizmo = [this, &d] {
        d._trackBall->setVisible(false);
        d._boundingBox->setVisible(false);
        setHandlesVisible(false);
        update();
        _manipulatorMode = false;
    };
    TrelSceneNode &scene = *d._sceneNode;
    if (mode == TrelOperationMode::Text) {
        scene.setSupportAreaEnable(false);
        scene.setWhiteLineEnable(false);
        hideGizmo();
    } else {
        // Leaving or bypassing Text mode drops the pending placement and the preview text. _text3d
        // may still be null if no text has been made.
        d._textPlacement.reset();
        if (d._text3d) {
            d._text3d->isShowFont(false);
            d._text3d->deleteFont();
        }
        if (mode == TrelOperationMode::AutoSupport || mode == TrelOperationMode::SupportEdit) {
            scene.setSupportAreaEnable(true);
            // Both support modes shade the support area, but the white line belongs to SupportEdit
            // alone.
            scene.setWhiteLineEnable(mode == TrelOperationMode::SupportEdit);
            hideGizmo();
        } else {
            scene.setSupportAreaEnable(false);
            scene.setWhiteLineEnable(false);
            switch (mode) {
            case TrelOperationMode::OneClickPrint:
            case TrelOperationMode::Split:
            case TrelOperationMode::DentalArrangement:
            case TrelOperationMode::ScanToModel:
            case TrelOperationMode::Hollow:
            case TrelOperationMode::Copy:
            case TrelOperationMode::Repair:
            case TrelOperationMode::DentalEditor:
            case TrelOperationMode::Trimming:
                hideGizmo();
                break;
            case TrelOperationMode::Move:
            case TrelOperationMode::Rotate:
            case TrelOperationMode::Scale:
                // _manipulatorShown decides only whether the gizmo is made visible here;
                // _manipulatorMode is set either way.
                if (_manipulatorShown) {
                    d._trackBall->setVisible(true);
                    d._boundingBox->setVisible(true);
                    setHandlesVisible(true);
                    update();
                }
                _manipulatorMode = true;
                break;
            case TrelOperationMode::HoleDrilling: {
                TrelBoolOperationHelper::GetInstance()->BoolViewShow(true);
                d._trackBall->setVisible(false);
                d._boundingBox->setVisible(false);
                update();
                const QList<TrelModelInstance *> selected
                    = d._instanceManager->getSelectedInstance();
                // Drilling works on one model: with three selected, the first stays and the other
                // two are dropped. hideGizmo follows the selection change, so it has the last word
                // on the gizmo.
                if (!selected.isEmpty())
                    d._instanceManager->selectInstanceWithClear(selected.first());
                hideGizmo();
                break;
            }
            default:
                // 8, 9, 17 and the modes above 19 leave the gizmo as it is.
                _manipulatorMode = true;
                break;
            }
        }
    }

    const QVector3D unselected = inputRgb(TrelColorSetting::UNSELECTED_COLOR);
    // Ambient and diffuse get the same colour. The modes differ only in the flag: FaceSelection
    // adds the uniforms with OVERRIDE, and the other modes add them again with ON, so the override
    // does not outlast its mode.
    const auto addColour = [&unselected](TrelStateSet &set, unsigned value) {
        set.addUniform(
            QSharedPointer<Uniform>::create(QStringLiteral("material.ambient"), unselected), value);
        set.addUniform(
            QSharedPointer<Uniform>::create(QStringLiteral("material.diffuse"), unselected), value);
    };
    if (mode == TrelOperationMode::FaceSelection) {
        addColour(*d._sceneNode->getOrCreateStateSet(), TrelStateAttribute::OVERRIDE);
        // Set before the update call that uses it. setCameraDistance reads it too: at a filtered
        // distance of 100 the indicator scale becomes 100 * 10 * 0.004 = 4.
        d._normalIndicatorScale = 10.0f;
        updateNormalIndicatorScale();
    } else {
        addColour(*d._sceneNode->getOrCreateStateSet(), TrelStateAttribute::ON);
    }

    if (mode == TrelOperationMode::SupportEdit) {
        scene.setSupportEditShowEnable(true);
        // Works like the normal indicator with its own factor: at a filtered distance of 100 the
        // scale is 100 * 5 * 0.005 = 2.5.
        d._hemispheroidIndicatorScale = 5.0f;
        updateHemispheroidIndicatorScale();
    } else {
        scene.setSupportEditShowEnable(false);
        // The support hover ends with its mode.
        d._hemispheroidIndicator->setVisible(false);
        endSupportEditInput();
    }
    // The three modes tested here keep marked faces when they are entered; entering another mode
    // unselects them and ends the lens.
    if (mode != TrelOperationMode::ScanToModel && mode != TrelOperationMode::DentalEditor
        && mode != TrelOperationMode::Trimming) {
        unSelectModelTrangleFace(1);
        onLensModeRelease();
    }
    d._supportManager->setCurrentOperationMode(mode);
    update();
}
