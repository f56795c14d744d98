// Colour-id picking, click and rubber-band selection, ray casts and the hover.

#include "dental/TrelPickedGumLineVistor.h"
#include "labels/TrelText3dModelInstance.h"
#include "labels/TrelTriangleIntersectFor3DVistor.h"
#include "render/TrelBillBoard.h"
#include "render/TrelPickColor.h"
#include "render/TrelPickVistors.h"
#include "render/TrelPickingFramebuffer.h"
#include "render/TrelSceneNode.h"
#include "scene/TrelColorSetting.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelHemispheroidIndicator.h"
#include "scenegraph/TrelNormalIndicator.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportPickVistors.h"
#include "view/TrelTrackBall.h"
#include "view/TrelTriangleIntersectVistor.h"
#include "view/TrelViewInputRules.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLShaderProgram>

#include <algorithm>

using TrelViewInputRules::roundedPosition;

namespace {

// Clear colours of the id passes. Single-pixel object picks clear to this one; rubber-band and
// triangle passes clear to white, which their callers treat as nothing hit.
const QColor kBackground(26, 26, 26);
const QColor kWhite(255, 255, 255);

// Scales the channels to the 0 to 1 range used by the shader uniforms: 26 becomes about 0.102 and
// 255 becomes 1.
QVector3D rgb(const QColor &c)
{
    return QVector3D(float(c.redF()), float(c.greenF()), float(c.blueF()));
}

// Ambient and diffuse get the same colour, so the tint also shows on faces turned away from the
// light.
void setMaterialColour(TrelStateSet &set, const QColor &colour)
{
    set.addUniform(QSharedPointer<Uniform>::create(QStringLiteral("material.ambient"), rgb(colour)),
                   TrelStateAttribute::ON);
    set.addUniform(QSharedPointer<Uniform>::create(QStringLiteral("material.diffuse"), rgb(colour)),
                   TrelStateAttribute::ON);
}

} // namespace

namespace {

// The target is made on the first pick and then kept in the slot, so later picks, such as those on
// each mouse move, don't build a new one.
TrelPickingFramebuffer &targetOf(std::unique_ptr<TrelPickingFramebuffer> &slot)
{
    if (!slot)
        slot = std::make_unique<TrelPickingFramebuffer>(true);
    return *slot;
}

// The one picking pass: the view's kept target of size cleared to clear, program bound,
// draw(program) renders the ids, read(target) reads them before the target is released.
// False, with nothing drawn or read, without a program or a target.
template<typename Draw, typename Read>
bool pickPass(TrelWorldViewPrivate &d, QOpenGLShaderProgram *program, const QSize &size,
              const QColor &clear, Draw draw, Read read)
{
    // The program is tested before begin() is called, so a missing program never leaves a begun
    // target without its end().
    TrelPickingFramebuffer &target = targetOf(d._pickTarget);
    if (!program || !target.begin(size, clear))
        return false;
    program->bind();
    draw(program);
    read(target);
    target.end();
    return true;
}

// The colour at pos after such a pass; invalid when it did not run.
template<typename Draw>
QColor pickPixel(TrelWorldViewPrivate &d, QOpenGLShaderProgram *program, const QSize &size,
                 const QColor &clear, const QPoint &pos, Draw draw)
{
    // A default QColor is invalid and is overwritten only inside the read step. Callers can
    // therefore tell a pass that did not run from one that read the clear colour.
    QColor pixel;
    pickPass(d, program, size, clear, draw, [&](const TrelPickingFramebuffer &target) {
        // Widget rows: the target reads row height - 1 - y itself.
        pixel = target.readPixel(pos.x(), pos.y());
    });
    return pixel;
}

// Draws through the passes that take their program and matrices by setters.
template<typename Pass>
auto drawWith(TrelWorldViewPrivate &d, Pass &pass)
{
    // The lambda holds d and pass by reference, so both must outlive it. The callers keep the pass
    // as a local and run the lambda before they return.
    return [&d, &pass](QOpenGLShaderProgram *program) {
        pass.setProgram(program);
        pass.setProjectionMatrix(d._projectionMatrix);
        pass.setViewMatrix(d._viewMatrix);
        d._root->accept(pass);
    };
}

// The same for the passes that keep stacks of matrices.
template<typename Pass, typename SetProgram>
auto drawWithStacks(TrelWorldViewPrivate &d, Pass &pass, SetProgram setProgram)
{
    // The two matrices stay on the visitor's stacks after the traversal. A caller that needs them
    // gone pops them itself, the model-view matrix first, as the support picks do.
    return [&d, &pass, setProgram](QOpenGLShaderProgram *program) {
        setProgram(pass, program);
        pass.pushProjectionMatrix(d._projectionMatrix);
        pass.pushModelViewMatrix(d._viewMatrix);
        d._root->accept(pass);
    };
}

// The visitors name their program setter differently, so drawWithStacks takes a small adapter like
// this one.
const auto sceneProgram = [](TrelPickedRenderSceneVistor &pass, QOpenGLShaderProgram *program) {
    pass.setShaderProgram(program);
};

// Draws one object's triangles in id colours and finds the triangle under `pos` on it.
template<typename Pass, typename Object>
bool probeTriangleUnder(TrelWorldViewPrivate &d, const QSize &size, const QMatrix4x4 &mvpw,
                        Pass &pass, Object &object, const QPoint &pos,
                        TrelTriangleIntersectVistor &probe)
{
    // White is the clear colour here, so a white pixel means the object does not cover pos.
    const QColor pixel
        = pickPixel(d, d._pickFaceProgram.data(), size, kWhite, pos, drawWith(d, pass));
    // Validity has to be tested on its own: rgb() of an invalid colour is black, which would pass
    // the comparison with white and be searched for as a triangle.
    if (!pixel.isValid() || pixel.rgb() == kWhite.rgb())
        return false;
    probe.setTriangleColor(pixel);
    // The pixel was read with widget rows, but the probe takes y from the bottom. With a height of
    // 600, row 150 is passed as 450.
    probe.setMousePos(QPoint(pos.x(), size.height() - pos.y()));
    probe.setMVPWMatrix(mvpw);
    // The probe walks the object's triangles with the colour, position and matrix set above, so
    // these must be in place before accept().
    object.accept(probe);
    return probe.found();
}

} // namespace

// Renders the scene in id colours and asks the same visitor which instance owns the pixel. Drawing
// and query must share one visitor, since it is the one that gave out the ids. Null when the pass
// did not run.
TrelModelInstance *TrelWorldView::getInstanceByScreen(QPoint pos)
{
    TrelWorldViewPrivate &d = *_d;
    TrelPickedRenderSceneVistor visitor;
    const QColor pixel = pickPixel(d, d._pickProgram.data(), size(), kBackground, pos,
                                   drawWithStacks(d, visitor, sceneProgram));
    return pixel.isValid() ? visitor.queryPickedInstance(pixel) : nullptr;
}

// Works like the instance pick, but with the visitor that draws the handles, so a handle can be
// found even where a model is picked at the same point.
TrelBillBoard *TrelWorldView::getBillboardByScreen(const QPoint &pos)
{
    TrelWorldViewPrivate &d = *_d;
    TrelPickBillboradVistor visitor;
    const QColor pixel
        = pickPixel(d, d._pickProgram.data(), size(), kBackground, pos, drawWith(d, visitor));
    return pixel.isValid() ? visitor.queryPickedBillboard(pixel) : nullptr;
}

TrelWorldView::CylinderAxis TrelWorldView::getCylinderByScreen(const QPoint &pos)
{
    TrelWorldViewPrivate &d = *_d;
    // A hidden trackball ends the search before a pass is spent on it, and its rings cannot be
    // grabbed.
    if (!d._trackBall->isShown())
        return NONE_AXIS;
    TrelPickTrackBallVistor visitor;
    QColor pixel;
    if (!pickPass(d, d._pickProgram.data(), size(), kBackground, drawWith(d, visitor),
                  [&](const TrelPickingFramebuffer &target) {
                      pixel = target.readPixel(pos.x(), pos.y());
                  }))
        return NONE_AXIS;
    // The rings need no query on the visitor: the axis is decoded from the colour itself.
    return TrelViewInputRules::decodeRing(pixel);
}

TrelSupportInstance *TrelWorldView::getSupportByScreen(QPoint pos, bool ignoreTransparency)
{
    TrelWorldViewPrivate &d = *_d;
    TrelPickSupportsVistor visitor;
    // Both transparency settings must reach the visitor before the traversal, because they decide
    // which support parts are drawn with ids.
    visitor.setIgnoreAlpha(ignoreTransparency);
    visitor.setTransparency(d._sceneNode->getSupportColorAlpha());
    const auto supportProgram = [](TrelPickSupportsVistor &pass, QOpenGLShaderProgram *program) {
        pass.setPProgram(program);
    };
    const auto draw = drawWithStacks(d, visitor, supportProgram);
    const QColor pixel = pickPixel(d, d._pickProgram.data(), size(), kBackground, pos,
                                   [&](QOpenGLShaderProgram *program) {
                                       draw(program);
                                       // Undoes the two pushes of drawWithStacks in reverse order,
                                       // so the visitor's stacks are balanced before it is
                                       // queried.
                                       visitor.popModelViewMatrix();
                                       visitor.popProjectionMatrix();
                                   });
    return pixel.isValid() ? visitor.queryPickedSupport(pixel) : nullptr;
}

// --- selection -------------------------------------------------------------------------

void TrelWorldView::dotSelectInstance(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    // The result is stored even when it is null, so a click on empty space clears _pickedInstance
    // while the selection itself stays as it was.
    d._pickedInstance = getInstanceByScreen(roundedPosition(event->position()));
    TrelModelInstance *const instance = d._pickedInstance;
    if (!instance)
        return;
    // The comparison is exact: Ctrl+Shift does not count as Ctrl and acts like a plain click.
    const bool controlOnly = QGuiApplication::keyboardModifiers() == Qt::ControlModifier;
    TrelModelInstanceManager &manager = *d._instanceManager;
    // With A and B selected, a Ctrl click on A leaves B, and a plain click on A changes nothing,
    // so a group stays together when one of its members is pressed. A Ctrl click on an unselected
    // C adds it, and a plain click on C selects it alone.
    if (manager.getSelectedInstance().contains(instance)) {
        if (controlOnly)
            manager.deselectInstances({instance});
    } else if (controlOnly) {
        manager.appendSelectInstance(instance);
    } else {
        manager.selectInstanceWithClear(instance);
    }
}

void TrelWorldView::calculateRectBound()
{
    TrelWorldViewPrivate &d = *_d;
    const TrelViewInputRules::RubberBand band
        = TrelViewInputRules::rubberBandRect(d._pressPos, d._movePos, width(), height());
    // maxCorner goes in as the top left, so the rectangle is not normalised. With corners (200,
    // 300) and (50, 100), topLeft() gives (200, 300) and width() is -149. The box selections read
    // the corners back in this same order, so calling normalized() here would swap them.
    d._rubberBandRect = QRect(band.maxCorner, band.minCorner);
}

// The event is not used: the area comes from _rubberBandRect, so calculateRectBound() must have
// run for the current drag. Gives an empty list when the pass does not run.
QList<TrelModelInstance *> TrelWorldView::boxSelectInstances(QMouseEvent *)
{
    TrelWorldViewPrivate &d = *_d;
    TrelPickedRenderSceneVistor visitor;
    const TrelViewInputRules::RubberBand band{d._rubberBandRect.topLeft(),
                                              d._rubberBandRect.bottomRight()};
    QList<QColor> colours;
    if (!pickPass(d, d._pickProgram.data(), size(), kWhite,
                  drawWithStacks(d, visitor, sceneProgram),
                  [&](const TrelPickingFramebuffer &target) {
                      // Each colour is listed once however many pixels show it, so a model
                      // covering half the band is looked up a single time.
                      colours = target.readDistinctColors(
                          TrelViewInputRules::rubberBandReadRect(band, height()));
                  }))
        return {};
    // White is the cleared area, not an id, and must go before the query. A band over empty space
    // leaves an empty list.
    colours.removeAll(kWhite);
    return visitor.queryPickedInstances(colours);
}

QList<TrelSupportInstance *> TrelWorldView::boxSelectSupportInstances(QMouseEvent *)
{
    // Same steps as the model box selection and the same dependence on _rubberBandRect, but the
    // ids are drawn and looked up by the support visitor.
    TrelWorldViewPrivate &d = *_d;
    TrelPickSupportsVistor visitor;
    // Transparency is not ignored: while supports are see-through only touch points count.
    visitor.setTransparency(d._sceneNode->getSupportColorAlpha());
    const auto supportProgram = [](TrelPickSupportsVistor &pass, QOpenGLShaderProgram *program) {
        pass.setPProgram(program);
    };
    const auto draw = drawWithStacks(d, visitor, supportProgram);
    const TrelViewInputRules::RubberBand band{d._rubberBandRect.topLeft(),
                                              d._rubberBandRect.bottomRight()};
    QList<QColor> colours;
    if (!pickPass(
            d, d._pickProgram.data(), size(), kWhite,
            [&](QOpenGLShaderProgram *program) {
                // The pops belong inside the draw step, right after the traversal that used the
                // matrices.
                draw(program);
                visitor.popModelViewMatrix();
                visitor.popProjectionMatrix();
            },
            [&](const TrelPickingFramebuffer &target) {
                colours = target.readDistinctColors(
                    TrelViewInputRules::rubberBandReadRect(band, height()));
            }))
        return {};
    colours.removeAll(kWhite);
    return visitor.queryPickedSupports(colours);
}

// --- gum lines -------------------------------------------------------------------------

namespace {

// Unlike drawWithStacks, this pops what it pushes, so both gum line picks can hand it over as
// their whole draw step.
auto drawGumLines(TrelWorldViewPrivate &d, TrelPickedGumLineVistor &pass)
{
    return [&d, &pass](QOpenGLShaderProgram *program) {
        pass.setShaderProgram(program);
        pass.pushProjectionMatrix(d._projectionMatrix);
        pass.pushModelViewMatrix(d._viewMatrix);
        d._root->accept(pass);
        pass.popModelViewMatrix();
        pass.popProjectionMatrix();
    };
}

} // namespace

// Only the gum line visitor draws and answers here, so the result does not depend on what the
// model pick finds at pos.
TrelGumLineInstance *TrelWorldView::getPointInGumLineByScreen(QPoint pos)
{
    TrelWorldViewPrivate &d = *_d;
    TrelPickedGumLineVistor visitor;
    const QColor pixel
        = pickPixel(d, d._pickProgram.data(), size(), kBackground, pos, drawGumLines(d, visitor));
    return pixel.isValid() ? visitor.queryPickedInstance(pixel) : nullptr;
}

QList<TrelGumLineInstance *> TrelWorldView::boxSelectGumlines(QMouseEvent *)
{
    TrelWorldViewPrivate &d = *_d;
    TrelPickedGumLineVistor visitor;
    const TrelViewInputRules::RubberBand band{d._rubberBandRect.topLeft(),
                                              d._rubberBandRect.bottomRight()};
    QList<QColor> colours;
    // The white clear lets the empty area be dropped by one removeAll() below, as in the other box
    // selections.
    if (!pickPass(d, d._pickProgram.data(), size(), kWhite, drawGumLines(d, visitor),
                  [&](const TrelPickingFramebuffer &target) {
                      colours = target.readDistinctColors(
                          TrelViewInputRules::rubberBandReadRect(band, height()));
                  }))
        return {};
    colours.removeAll(kWhite);
    return visitor.queryPickedInstances(colours);
}

// --- ray casts -------------------------------------------------------------------------

QColor TrelWorldView::triangleCodeUnder(const QPoint &pos, TrelModelInstance *instance)
{
    TrelWorldViewPrivate &d = *_d;
    // An invalid colour stands for no instance, no program or a pass that did not run. White means
    // the pass ran but this instance does not cover pos; other colours are triangle codes.
    if (!instance || !d._pickFaceProgram)
        return QColor();
    TrelRenderInstancePickedVistor pass;
    pass.setRenderedInstance(instance);
    return pickPixel(d, d._pickFaceProgram.data(), size(), kWhite, pos, drawWith(d, pass));
}

// Works in two passes: the first finds the instance under pos, the second draws that instance
// alone with one colour per triangle, and the probe turns the colour into a point. *instance is
// written before the second pass and may be set when the result is false. The other outputs are
// written only on success.
bool TrelWorldView::getLineModelIntersection(const QPoint &pos, TrelModelInstance **instance,
                                             QVector3D &hit, QVector3D &normal,
                                             unsigned int &triangle)
{
    TrelWorldViewPrivate &d = *_d;
    TrelModelInstance *picked = getInstanceByScreen(pos);
    if (instance)
        *instance = picked;
    if (!picked || !d._pickFaceProgram)
        return false;
    TrelRenderInstancePickedVistor pass;
    pass.setRenderedInstance(picked);
    TrelTriangleIntersectVistor probe;
    if (!probeTriangleUnder(d, size(), obtainWorldViewTrayMVPWMatrix(), pass, *picked, pos, probe))
        return false;
    hit = probe.getIntersection();
    normal = probe.getNormal();
    triangle = probe.getTriangleIndex();
    return true;
}

// For callers with no use for the triangle index; everything else is as in the longer form.
bool TrelWorldView::getLineModelIntersection(const QPoint &pos, TrelModelInstance **instance,
                                             QVector3D &hit, QVector3D &normal)
{
    unsigned int triangle = 0;
    return getLineModelIntersection(pos, instance, hit, normal, triangle);
}

bool TrelWorldView::getLineModelIntersectionData(const QPoint &pos, TrelModelInstance **instance,
                                                 QList<QVector3D> &points,
                                                 QList<QVector3D> &normals, QVector3D &first,
                                                 int &walked)
{
    TrelWorldViewPrivate &d = *_d;
    TrelModelInstance *picked = getInstanceByScreen(pos);
    // The early return keeps the name test below from using a null pointer, and still clears the
    // caller's instance.
    if (!picked) {
        if (instance)
            *instance = nullptr;
        return false;
    }
    if (picked->getName() == QLatin1String("3dfont_modle")) {
        // The point goes on the model under the text preview.
        picked->setNodeMask(0);
        TrelModelInstance *under = getInstanceByScreen(pos);
        // The mask is put back right after the second pick, before any return, so the preview
        // cannot stay hidden when nothing lies beneath it.
        picked->setNodeMask(1);
        picked = under;
    }
    // From here on the caller sees the model under the preview, not the preview, even if a later
    // test makes the result false.
    if (instance)
        *instance = picked;
    if (!picked || !d._pickFaceProgram)
        return false;
    TrelRenderInstancePickedVistor pass;
    pass.setRenderedInstance(picked);
    // The colour is read where the position passed to the walk lies, 5 pixels to the right
    // whatever the mirror flag: the walk's mirror rules describe one screen point.
    QColor firstColor, secondColor;
    pickPass(d, d._pickFaceProgram.data(), size(), kWhite, drawWith(d, pass),
             [&](const TrelPickingFramebuffer &target) {
                 // Both pixels come from one pass, so their colours belong to the same drawing.
                 // For pos.x() of 100 the columns read are 100 and 105.
                 firstColor = target.readPixel(pos.x(), pos.y());
                 secondColor = target.readPixel(pos.x() + 5, pos.y());
             });
    // Both points must lie on the picked model. Closer than 5 pixels to its right-hand outline the
    // second one reads white, and the call fails although the mouse is on the model.
    if (!firstColor.isValid() || !secondColor.isValid() || firstColor.rgb() == kWhite.rgb()
        || secondColor.rgb() == kWhite.rgb())
        return false;
    // The walk takes y from the bottom, while the pixels above were read with widget rows. Both
    // screen points share this one y.
    const int y = height() - pos.y();
    TrelTriangleIntersectFor3DVistor walk;
    walk.setTriangleColor(firstColor);
    walk.setRightTriangleColor(secondColor);
    walk.setMousePos(QPoint(pos.x(), y));
    walk.setRightMousePos(QPoint(pos.x() + 5, y));
    walk.setMVPWMatrix(obtainWorldViewTrayMVPWMatrix());
    picked->accept(walk);
    // The outputs are overwritten even when the walk finds nothing; only the list of points
    // decides the result.
    points = walk.getIntersectionList();
    normals = walk.getNormalList();
    first = walk.getIntersection();
    walked = walk.usedHalfEdges ? 1 : 0;
    return !points.isEmpty();
}

// Finds the support piece by id colour, then the triangle on that piece alone. *piece is written
// first and stays set when the triangle or build area test fails, whereas hit and normal change
// only on success.
bool TrelWorldView::getLineSupportIntersection(const QPoint &pos, TrelSupportInstance **piece,
                                               QVector3D &hit, QVector3D &normal,
                                               bool ignoreTransparency)
{
    TrelWorldViewPrivate &d = *_d;
    TrelSupportInstance *picked = getSupportByScreen(pos, ignoreTransparency);
    if (piece)
        *piece = picked;
    if (!picked || !d._pickFaceProgram)
        return false;
    TrelRendOneSupportPickVistor pass;
    pass.setRenderedSupportInstance(picked);
    TrelTriangleIntersectVistor probe;
    if (!probeTriangleUnder(d, size(), obtainWorldViewTrayMVPWMatrix(), pass, *picked, pos, probe))
        return false;
    const QVector3D p = probe.getIntersection();
    // The build area is centred on the origin, so half its size is the limit on either side. For a
    // width of 200, x must lie strictly between -100 and 100; a hit at exactly 100 is refused.
    // Height is not tested.
    if (std::abs(p.x()) >= d._buildArea.x() / 2.0f || std::abs(p.y()) >= d._buildArea.y() / 2.0f)
        return false;
    hit = p;
    normal = probe.getNormal();
    return true;
}

// --- hover -----------------------------------------------------------------------------

void TrelWorldView::instanceRecoverWithHighlight(TrelModelInstance &instance)
{
    // Selection is looked up at each call, so a model selected or deselected while hovered gets
    // the right colour the next time it is painted.
    const bool selected = _d->_instanceManager->getSelectedInstance().contains(&instance);
    setMaterialColour(*instance.getOrCreateStateSet(),
                      selected ? TrelColorSetting::SELECTED_HIGHLIGHT_COLOR
                               : TrelColorSetting::UNSELECTED_HIGHLIGHT_COLOR);
}

// The counterpart for a model the mouse has left: it returns to the plain colour of its present
// selection state, not to a stored earlier colour.
void TrelWorldView::instanceRecoverWithNoHighlight(TrelModelInstance &instance)
{
    const bool selected = _d->_instanceManager->getSelectedInstance().contains(&instance);
    setMaterialColour(*instance.getOrCreateStateSet(), selected
                                                           ? TrelColorSetting::SELECTED_COLOR
                                                           : TrelColorSetting::UNSELECTED_COLOR);
}

// The scale follows the filtered camera distance and must be set again when that distance or
// _normalIndicatorScale changes. A filtered distance of 50 and an indicator scale of 2 give 50 * 2
// * 0.004 = 0.4 on all three axes.
void TrelWorldView::updateNormalIndicatorScale()
{
    const float s
        = cameraDistanceGammaFilter(_d->_cameraDistance) * _d->_normalIndicatorScale * 0.004f;
    _d->_normalIndicatorTransform->setScale(QVector3D(s, s, s));
}

// Same rule with its own factor: 50 and 2 give 0.5 here.
void TrelWorldView::updateHemispheroidIndicatorScale()
{
    const float s
        = cameraDistanceGammaFilter(_d->_cameraDistance) * _d->_hemispheroidIndicatorScale * 0.005f;
    _d->_hemispheroidIndicatorTransform->setScale(QVector3D(s, s, s));
}

void TrelWorldView::handleHoverMoved(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    const QPoint p = roundedPosition(event->position());
    // Modes with a hover of their own are served here and those sharing the model, ring and handle
    // hover in the second switch. No mode stands in both lists; one that is in neither gets no
    // hover.
    switch (d._operationMode) {
    case TrelOperationMode::Text:
        textPlacement().hover(event);
        break;
    case TrelOperationMode::HoleDrilling:
        hoverDrill(event);
        break;
    case TrelOperationMode::Split:
        hoverSplit(event);
        break;
    case TrelOperationMode::ScanToModel:
        hoverScanToModel(event);
        break;
    case TrelOperationMode::FaceSelection:
        hoverFaceNormal(p);
        break;
    case TrelOperationMode::DentalEditor:
        onSelectModeTranglesMoveCircle(event);
        // The flag is read after the circle call, so a value written during that call counts for
        // this same move.
        if (!d._rayHitsModel)
            onLensModeRelease();
        break;
    case TrelOperationMode::SupportEdit:
        supportEditInput().hover(p);
        break;
    default:
        break;
    }
    switch (d._operationMode) {
    case TrelOperationMode::Default:
    case TrelOperationMode::Move:
    case TrelOperationMode::Rotate:
    case TrelOperationMode::Scale:
    case TrelOperationMode::Hollow:
    case TrelOperationMode::Repair:
        hoverInstanceRingAndBillboard(p);
        break;
    default:
        break;
    }
}

// Looks up the model, the trackball ring and the handle separately, so all three can be hovered at
// once. One move can cost four id passes: two for the model and its triangle, one for the ring and
// one for the handle.
void TrelWorldView::hoverInstanceRingAndBillboard(const QPoint &pos)
{
    TrelWorldViewPrivate &d = *_d;
    // The picks below draw with OpenGL, and a mouse event can arrive while this widget's context
    // is not current.
    makeCurrent();
    // A hovered model may have left the scene since the last move.
    if (d._hoveredInstance && !d._instanceManager->getAllInstances().contains(d._hoveredInstance))
        d._hoveredInstance = nullptr;
    TrelModelInstance *hit = nullptr;
    QVector3D point, normal;
    unsigned int triangle = 0;
    d._rayHitsModel = getLineModelIntersection(pos, &hit, point, normal, triangle);
    // The old model is reset before the new one is lit. In the other order a mouse staying on one
    // model would switch its highlight off again.
    if (d._hoveredInstance)
        instanceRecoverWithNoHighlight(*d._hoveredInstance);
    if (d._rayHitsModel && hit) {
        instanceRecoverWithHighlight(*hit);
        d._hoveredInstance = hit;
    } else {
        // Forgetting the model stops the next move from repainting one that is already back to its
        // plain colour.
        d._hoveredInstance = nullptr;
    }

    // Stored as well as shown. With the trackball hidden this is NONE_AXIS, so no ring stays
    // marked.
    d._hoveredRing = getCylinderByScreen(pos);
    d._trackBall->setAxisHovered(d._hoveredRing);

    // Every handle not under the mouse loses its hover picture, also when the mouse goes
    // straight from one handle onto the other.
    TrelBillBoard *billboard = getBillboardByScreen(pos);
    // Handles are touched only when the one under the mouse changes; moving within a handle sets
    // nothing.
    if (billboard != d._hoveredBillboard) {
        if (d._hoveredBillboard)
            d._hoveredBillboard->setHovered(false);
        if (billboard)
            billboard->setHovered(true);
    }
    d._hoveredBillboard = billboard;
}

// Shows the normal indicator on the face under the mouse and lights the model by swapping its
// whole state set, where the other hover only changes its material colours. The model's own set
// waits in _savedInstanceStateSet until restoreFaceHoverStateSet() gives it back.
void TrelWorldView::hoverFaceNormal(const QPoint &pos)
{
    TrelWorldViewPrivate &d = *_d;
    makeCurrent();
    // contains() compares pointers only, so a model that is gone is not touched. This must precede
    // the restore, which calls into _hoveredInstance.
    if (d._hoveredInstance && !d._instanceManager->getAllInstances().contains(d._hoveredInstance)) {
        d._hoveredInstance = nullptr;
        d._savedInstanceStateSet.reset();
    }
    TrelModelInstance *hit = nullptr;
    QVector3D point, normal;
    unsigned int triangle = 0;
    d._rayHitsModel = getLineModelIntersection(pos, &hit, point, normal, triangle);
    if (d._rayHitsModel && hit) {
        d._normalIndicator->setVisible(true);
        d._hoverPoint = point;
        d._hoverNormal = normal;
        d._hoverTriangle = int(triangle);
        d._normalIndicatorTransform->setPosition(point);
        // Turns the indicator's own z axis onto the face normal. A normal of (0, 0, 1) needs no
        // turn, and (1, 0, 0) gives 90 degrees about y.
        d._normalIndicatorTransform->setAttitude(
            QQuaternion::rotationTo(QVector3D(0, 0, 1), normal));
        d._normalIndicator->getOrCreateStateSet()->addUniform(QSharedPointer<Uniform>::create(
            QStringLiteral("color"), QVector4D(1.0f, 0.5f, 0.0f, 1.0f)));
        // The swap runs only on entering another model. Repeated on the same one, it would do
        // needless restoring and swapping with every mouse move.
        if (hit != d._hoveredInstance) {
            // Must come first, since it needs the previous model and its saved set, and both
            // members are overwritten just below.
            restoreFaceHoverStateSet();
            // Taken before setStateSet(), or the hover set would be saved as the model's own.
            d._savedInstanceStateSet = hit->getOrCreateStateSet();
            hit->setStateSet(d._hoveredInstanceStateSet);
            d._hoveredInstance = hit;
        }
    } else {
        // Only the indicator and the model's look are reset; _hoverPoint, _hoverNormal and
        // _hoverTriangle keep the values of the last hit.
        d._normalIndicator->setVisible(false);
        restoreFaceHoverStateSet();
    }
}

void TrelWorldView::restoreFaceHoverStateSet()
{
    TrelWorldViewPrivate &d = *_d;
    // No saved set means no swap is pending, so repeated calls do nothing and leave
    // _hoveredInstance as it is.
    if (!d._savedInstanceStateSet)
        return;
    // The saved set goes back only while the model still wears the hover set. If other code has
    // given it a new one meanwhile, that one stays.
    if (d._hoveredInstance && d._hoveredInstance->getStateSet() == d._hoveredInstanceStateSet)
        d._hoveredInstance->setStateSet(d._savedInstanceStateSet);
    // Both members are cleared together, so the next hit counts as a new model and is saved and
    // lit afresh.
    d._savedInstanceStateSet.reset();
    d._hoveredInstance = nullptr;
}

// Switches the move and scale handles together; the trackball is not affected.
void TrelWorldView::setHandlesVisible(bool visible)
{
    _d->_moveIndicator->setVisible(visible);
    _d->_scaleIndicator->setVisible(visible);
}
