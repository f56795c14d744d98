#pragma once

#include <QString>
#include <QVector3D>

// The records the position, rotation and size panels send, and the interfaces through
// which the panels and the support panel drive the instance manager. The manager
// overrides the operations it handles; the rest do nothing. The interfaces are never
// deleted through, hence the protected destructors.

struct MoveCommand
{
    // Where the bottom centre of the selection is to go.
    QVector3D position;
};

struct RotateCommand
{
    int axis = 0;       // 0 x, 1 y, 2 z
    float angle = 0.0f; // degrees, about the world axis
};

struct ScaleCommand
{
    int unit = 2; // 0 to inches, 1 to millimetres, other: keep
    int kind = 3; // 0, 1, 2: extent along x, y, z equals value; 3: scale equals value
    float value = 1.0f;
    float unitFactor = 1.0f;
    int uniform = 1; // the panel's switch; scaling is always uniform
};

class IMoveModifyObserver
{
public:
    virtual void updateMove(const MoveCommand &) {}
    virtual void floor() {}
    virtual void duplicate() {}
    virtual void mirror(int) {}

protected:
    ~IMoveModifyObserver() = default;
};

class IRotateModifyObserver
{
public:
    virtual void updateRotate(const RotateCommand &) {}
    virtual void resetRotate() {}

protected:
    ~IRotateModifyObserver() = default;
};

class IScaleModifyObserver
{
public:
    virtual void updateScale(const ScaleCommand &) {}
    virtual void resetScale() {}

protected:
    ~IScaleModifyObserver() = default;
};

class ISupportModifyObserver
{
public:
    virtual void startEditSupport() {}
    virtual void applyEditSupport() {}
    virtual void endEditSupport() {}
    virtual void changeEditMode(QString) {}
    virtual void updateModelHeight(const float &) {}
    virtual void beginEditTouchPointSize() {}
    virtual void editTouchPointSizeChanging(float) {}
    virtual void endEditTouchPointSize() {}
    virtual void beginEditSupportHeadLength() {}
    virtual void editSupportHeadLengthChanging(float) {}
    virtual void endEditSupportHeadLength() {}
    virtual void beginEditSupportBodyRadius() {}
    virtual void editSupportBodyRadiusChanging(float) {}
    virtual void endEditSupportBodyRadius() {}
    virtual void editSupportTouchAndHeadRate(float, float) {}
    virtual void editDragModeChanged() {}
    virtual void editCustomerGenerateChanged() {}
    virtual void onRemoveAllSupports() {}
    virtual void onRemoveAllSupportsOnSelectedModel() {}

protected:
    ~ISupportModifyObserver() = default;
};
