/*
 * Forwards changes of boxes, selection and names to the 3D view and the window title, one small
 * listener for each kind of change. The tray, repaint and title listeners pass the notification
 * straight on, while the others first test the box or work out its centre. No listener keeps the
 * box or name it was given, so each call stands on its own.
 */
#include "render/TrelViewUpdaters.h"

#include "scenegraph/TrelBoundingBoxf.h"
#include "scenegraph/TrelFinite.h"
#include "scenegraph/TrelPositionAttitudeTransfrom.h"
#include "scenegraph/TrelWorldViewTransfrom.h"

#include <QString>

#include <cmath>

#include "scene/TrelModelInstanceManager.h"

void TrelWorldViewTrayCollisioner::onChanged(const TrelBoundingBoxf &box)
{
    if (m_tray)
        m_tray->checkCollisionWithModels(box);
}

void TrelDrawBoundingBoxUpdater::onChanged(const TrelBoundingBoxf &box)
{
    if (!m_box)
        return;
    // Equal limits count as valid, so a flat box is still drawn; inverted or NaN limits fail the
    // comparison and reset the wire box. Both corners are set before build().
    if (box.xMax() >= box.xMin() && box.yMax() >= box.yMin() && box.zMax() >= box.zMin()) {
        m_box->setMaxPoint(box.maxPoint());
        m_box->setMinPoint(box.minPoint());
        m_box->build();
    } else {
        m_box->reset();
    }
}

void TrelViewRotateCenterUpdater::onChanged(const TrelBoundingBoxf &box)
{
    if (!m_camera)
        return;
    // A box with x 10 to 50 and y -20 to 40 gives the pivot (30, 10, 0), whatever its height.
    m_camera->setViewRotatePivot(
        QVector3D((box.xMin() + box.xMax()) / 2.0f, (box.yMin() + box.yMax()) / 2.0f, 0.0f));
}

void TrackBallUpdater::onSelected(TrelModelInstanceManager *manager)
{
    if (manager)
        updateSelection(manager->hasSelectedInstance(), manager->getSelectedInstancesBoundingBox());
}

void TrackBallUpdater::updateSelection(bool hasSelectedInstance,
                                       const TrelBoundingBoxf &selectedBox)
{
    TrelHandleIndicatorDelegate *const indicators[] = {m_translateIndicator, m_scaleIndicator};
    if (!hasSelectedInstance) {
        if (m_trackBall)
            m_trackBall->setHasSelectedInstance(false);
        for (auto *indicator : indicators) {
            if (indicator)
                indicator->setHasSelectedInstance(false);
        }
        return;
    }

    // A box with a NaN corner shows the gizmo where it was rather than nowhere.
    const QVector3D centre = (selectedBox.minPoint() + selectedBox.maxPoint()) / 2.0f;
    // Tested once for the gizmo and both handles, so they move together or not at all. Corners (0,
    // 0, 0) and (20, 10, 40) put all three at (10, 5, 20).
    const bool place = trelIsFinite(centre);
    if (m_trackBall)
        m_trackBall->setHasSelectedInstance(true);
    if (m_trackBallTransform && place)
        m_trackBallTransform->setPosition(centre);
    for (auto *indicator : indicators) {
        if (!indicator)
            continue;
        indicator->setHasSelectedInstance(true);
        if (place)
            indicator->setPivotPoint(centre);
    }
}

void WorldViewDrawCallBack::requestDraw()
{
    if (m_view)
        m_view->scheduleRepaint();
}

void TitleNameUpdater::nameChanged(const QString &name)
{
    if (m_mainWindow)
        m_mainWindow->setTitleShowName(name);
}
