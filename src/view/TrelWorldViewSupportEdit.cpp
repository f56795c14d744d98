// Support editing in the view (mode 6). Its mouse input lives in TrelViewSupportEditInput,
// which the view makes at the mode's first event and drops when the mode ends; the handlers
// here hand the events on.

#include "render/TrelPlaneProjector.h"
#include "render/TrelSceneNode.h"
#include "scene/TrelColorSetting.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportParam.h"
#include "view/TrelViewSupportEditInput.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"

#include <QMouseEvent>

#include <cmath>

// Routes mouse events of support editing to one input object, created on demand by the view's
// accessor and destroyed when the mode ends. The const accessor on the private part never creates
// it, so reading state outside the mode has no side effect. Alongside sit the tray hit point, the
// overhang test and the colour reset that support editing uses. The hovered instance pointer is
// shared with the rest of the view and has to be dropped once its model has left the instance
// manager.
const TrelViewSupportEditInput &TrelWorldViewPrivate::supportEditInput() const
{
    if (_supportEditInput)
        return *_supportEditInput;
    return TrelViewSupportEditInput::none();
}

// Compares the pointer with the manager's list and never dereferences it, because the instance may
// already be destroyed. The saved state set is discarded rather than put back, as there is no
// model left to carry it.
void TrelWorldViewPrivate::forgetGoneHoveredInstance()
{
    if (_hoveredInstance && !_instanceManager->getAllInstances().contains(_hoveredInstance)) {
        _hoveredInstance = nullptr;
        _savedInstanceStateSet.reset();
    }
}

TrelViewSupportEditInput &TrelWorldView::supportEditInput()
{
    TrelWorldViewPrivate &d = *_d;
    if (!d._supportEditInput)
        d._supportEditInput = std::make_unique<TrelViewSupportEditInput>(*this, d);
    return *d._supportEditInput;
}

void TrelWorldView::endSupportEditInput()
{
    TrelWorldViewPrivate &d = *_d;
    // The input must run leave() while it still exists, so the reset comes after it. If no event
    // ever created one, only the stale hover needs clearing.
    if (d._supportEditInput)
        d._supportEditInput->leave();
    else
        d.forgetGoneHoveredInstance();
    d._supportEditInput.reset();
}

void TrelWorldView::forgetGoneSupports()
{
    TrelWorldViewPrivate &d = *_d;
    if (d._supportEditInput)
        d._supportEditInput->forgetGoneSupports();
    d.forgetGoneHoveredInstance();
}

void TrelWorldView::onSupportEditModeChanged(QString)
{
    // Tests the pointer instead of calling supportEditInput(), so a change of edit mode creates no
    // input just to let go of a support.
    if (_d->_supportEditInput)
        _d->_supportEditInput->holdEditedSupport(nullptr);
}

void TrelWorldView::onSupportEditModePressed(QMouseEvent *event)
{
    supportEditInput().press(event);
}

void TrelWorldView::onSupportEditModeDragging(QMouseEvent *event)
{
    supportEditInput().drag(event);
}

void TrelWorldView::onSupportEditModeReleased(QMouseEvent *event)
{
    supportEditInput().release(event);
}

void TrelWorldView::dotSelectSupportInstance(QMouseEvent *event)
{
    supportEditInput().dotSelect(event);
}

void TrelWorldView::onWhiteLineHeightChanged(double height)
{
    _d->_sceneNode->setWhiteLineHeight(height);
    update();
}

QVector3D TrelWorldView::computeLineAndPlaneIntersectionSupport(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    // The plane is z = 0, the tray surface. A hit counts only within half the build area either
    // side of the origin: a width of 200 accepts x from -100 to 100. Otherwise the projector's
    // closest point is returned.
    TrelPlaneProjector projector(QVector4D(0, 0, 1, 0));
    projector.setMVPWMatrix(obtainWorldViewTrayMVPWMatrix());
    QVector3D point, closest;
    const bool projected = projector.project(windowPoint(event), point, closest);
    if (projected && std::abs(point.x()) <= d._buildArea.x() / 2.0f
        && std::abs(point.y()) <= d._buildArea.y() / 2.0f)
        return QVector3D(point.x(), point.y(), 0.0f);
    return closest;
}

bool TrelWorldView::canAddSupport(QVector3D &normal)
{
    // The downward part of the unit normal is compared directly with the setting, so both are on a
    // scale of -1 to 1. A normal of (0, 0, -2) gives 1, a vertical wall gives 0 and a face looking
    // up gives -1.
    return -normal.normalized().z() >= TrelSupportParam::Instance()->needAddSupportAngle();
}

void TrelWorldView::resetSupportInstanceAttribute(TrelSupportInstance *piece)
{
    if (!piece)
        return;
    const QColor &c = TrelColorSetting::SUPPORT_MODE_EDIT_UNSELECT_COLOR;
    const QVector3D colour(float(c.redF()), float(c.greenF()), float(c.blueF()));
    TrelStateSet &set = *piece->getOrCreateStateSet();
    set.addUniform(QSharedPointer<Uniform>::create(QStringLiteral("material.ambient"), colour),
                   TrelStateAttribute::PROTECTED);
    set.addUniform(QSharedPointer<Uniform>::create(QStringLiteral("material.diffuse"), colour),
                   TrelStateAttribute::PROTECTED);
}
