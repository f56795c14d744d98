#pragma once

class QString;
class QVector3D;
class TrelBoundingBoxf;

// What the view updaters drive in the 3D view and the main window. The view, its build
// tray, gizmo, handles and selection box, and the main window implement these.

// The build tray (TrelWorldViewTray): marks each side of the build volume the box crosses.
class TrelTrayCollisionDelegate
{
public:
    virtual ~TrelTrayCollisionDelegate() = default;
    virtual void checkCollisionWithModels(const TrelBoundingBoxf &box) = 0;
};

// The wire box around the selection (TrelBox).
class TrelWireBoxDelegate
{
public:
    virtual ~TrelWireBoxDelegate() = default;
    virtual void setMaxPoint(const QVector3D &point) = 0;
    virtual void setMinPoint(const QVector3D &point) = 0;
    virtual void build() = 0;
    virtual void reset() = 0;
};

// The rotation gizmo (TrelTrackBall): drawn only while a model is selected.
class TrelSelectionIndicatorDelegate
{
public:
    virtual ~TrelSelectionIndicatorDelegate() = default;
    virtual void setHasSelectedInstance(bool hasSelected) = 0;
};

// A move or scale handle (TrelBillBoard), placed about a pivot.
class TrelHandleIndicatorDelegate : public TrelSelectionIndicatorDelegate
{
public:
    virtual void setPivotPoint(const QVector3D &pivot) = 0;
};

// The 3D view (TrelWorldView): schedules a repaint (QWidget::update).
class TrelRepaintDelegate
{
public:
    virtual ~TrelRepaintDelegate() = default;
    virtual void scheduleRepaint() = 0;
};

// The main window (TrelMainWindow): shows a name in its title.
class TrelTitleShowNameDelegate
{
public:
    virtual ~TrelTitleShowNameDelegate() = default;
    virtual void setTitleShowName(const QString &name) = 0;
};
