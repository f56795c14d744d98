#pragma once

#include "render/TrelViewUpdaterDelegates.h"
#include "scene/NameChangedListener.h"
#include "scene/OnBoundingBoxChangedListener.h"
#include "scene/OnSelectedListener.h"
#include "scene/RequestDrawCallBack.h"

class TrelPositionAttitudeTransfrom;
class TrelWorldViewTransfrom;

// Listeners of the instance manager that pass its changes on to the 3D view and the main
// window. Each holds plain pointers to what it drives (not owned) and does nothing with a
// null one; the view (the main window for the title) keeps each updater as long as it lives.

// All-instances box -> the tray's out-of-volume marks.
class TrelWorldViewTrayCollisioner : public OnBoundingBoxChangedListener
{
public:
    explicit TrelWorldViewTrayCollisioner(TrelTrayCollisionDelegate *tray)
        : m_tray(tray)
    {}
    void onChanged(const TrelBoundingBoxf &box) override;

private:
    TrelTrayCollisionDelegate *m_tray;
};

// Selection box -> the wire box: rebuilt for a valid box, reset for an empty one.
class TrelDrawBoundingBoxUpdater : public OnBoundingBoxChangedListener
{
public:
    explicit TrelDrawBoundingBoxUpdater(TrelWireBoxDelegate *box)
        : m_box(box)
    {}
    void onChanged(const TrelBoundingBoxf &box) override;

private:
    TrelWireBoxDelegate *m_box;
};

// Selection box -> the camera turns about the box centre dropped onto the tray plane.
// The box is not tested: an empty box gives the origin.
class TrelViewRotateCenterUpdater : public OnBoundingBoxChangedListener
{
public:
    explicit TrelViewRotateCenterUpdater(TrelWorldViewTransfrom *camera)
        : m_camera(camera)
    {}
    void onChanged(const TrelBoundingBoxf &box) override;

private:
    TrelWorldViewTransfrom *m_camera;
};

// Selection -> the rotation gizmo and its move and scale handles, shown and centred on
// the selection, or hidden (and left in place) without one.
class TrackBallUpdater : public OnSelectedListener
{
public:
    TrackBallUpdater(TrelSelectionIndicatorDelegate *trackBall,
                     TrelPositionAttitudeTransfrom *trackBallTransform)
        : m_trackBall(trackBall)
        , m_trackBallTransform(trackBallTransform)
    {}

    void setTranslateIndicator(TrelHandleIndicatorDelegate *indicator)
    {
        m_translateIndicator = indicator;
    }
    void setScaleIndicator(TrelHandleIndicatorDelegate *indicator) { m_scaleIndicator = indicator; }

    // Reads hasSelectedInstance and getSelectedInstancesBoundingBox of the manager.
    void onSelected(TrelModelInstanceManager *manager) override;
    void updateSelection(bool hasSelectedInstance, const TrelBoundingBoxf &selectedBox);

private:
    TrelSelectionIndicatorDelegate *m_trackBall;
    TrelPositionAttitudeTransfrom *m_trackBallTransform;
    TrelHandleIndicatorDelegate *m_translateIndicator = nullptr;
    TrelHandleIndicatorDelegate *m_scaleIndicator = nullptr;
};

// Repaint requests of the instance and support managers -> the view.
class WorldViewDrawCallBack : public RequestDrawCallBack
{
public:
    explicit WorldViewDrawCallBack(TrelRepaintDelegate *view)
        : m_view(view)
    {}
    void requestDraw() override;

private:
    TrelRepaintDelegate *m_view;
};

// Viewer name -> the main window's title.
class TitleNameUpdater : public NameChangedListener
{
public:
    explicit TitleNameUpdater(TrelTitleShowNameDelegate *mainWindow)
        : m_mainWindow(mainWindow)
    {}
    void nameChanged(const QString &name) override;

private:
    TrelTitleShowNameDelegate *m_mainWindow;
};
