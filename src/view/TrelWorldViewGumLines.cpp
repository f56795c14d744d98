// The points picked on models for the three-point tools: grabbing one under the mouse and
// clearing them.

#include "dental/TrelGumLineManager.h"
#include "view/TrelViewInputRules.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"

#include <QMouseEvent>

void TrelWorldView::dotSelectPointInSelectedGumLine(QMouseEvent *event)
{
    TrelWorldViewPrivate &d = *_d;
    makeCurrent();
    TrelModelInstance *instance = nullptr;
    QVector3D hit, normal;
    d._rayHitsModel = getLineModelIntersection(
        TrelViewInputRules::roundedPosition(event->position()), &instance, hit, normal);
    // Stored even when the ray misses, so users of _gumLineInstance have to test it for null
    // first.
    _gumLineInstance = instance;
    if (!d._rayHitsModel) {
        d._gumLineDragging = false;
        return;
    }
    TrelGumLineManager &lines = *d._gumLineManager;
    // The selected lines are refreshed only from two picked points on; with fewer, the search
    // below uses the lines already selected.
    if (lines.m_pickedPoints.size() > 1)
        lines.setSelectedGumLines();
    d._gumLineDragging = lines.GetNearestPointInGumLines(lines.getSelectedGumLines(), hit);
}

void TrelWorldView::clearGumLinePoint()
{
    _d->_gumLineManager->clearPoint();
}

// Passing true keeps the selection when the press had picked a model.
void TrelWorldView::onDentalModeReleased(QMouseEvent *)
{
    releaseSelection(true);
}
