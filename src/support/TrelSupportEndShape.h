#pragma once

#include "scene/TrelSupportInternalOperations.h"

#include <QSharedPointer>
#include <QVector3D>

class TrelModelInstance;
class TrelSupportInstance;
class TrelSupportEditing;
class TrelSupportListener;
class TrelSupportLook;
struct TrelSupportTreeData;
struct TrelSupportStore;

// The edit drag an end belongs to while it is re-shaped: it gets back the pieces that return
// within the drag and keeps those an end gives up, to return within it.
class TrelSupportEndDrag
{
public:
    virtual void fileDragPiece(TrelModelInstance *instance,
                               const QSharedPointer<TrelSupportInstance> &piece)
        = 0;
    virtual void hideDragPiece(TrelModelInstance *instance,
                               const QSharedPointer<TrelSupportInstance> &piece, bool keep)
        = 0;
    // Null until an end has given up pieces.
    virtual QSharedPointer<TrelSupportList> hiddenEndPieces() const = 0;

protected:
    ~TrelSupportEndDrag() = default;
};

// A support chain re-shaped when one end moves (the touch point on the model, the internal
// touch point, the foot on the tray), an end switching its kind between the tray and the
// model, and the redo and undo of edit drags that replay both.
class TrelSupportEndShape
{
public:
    TrelSupportEndShape(TrelSupportStore &store, TrelSupportLook &look,
                        TrelSupportListener &listener, TrelSupportEditing &editing,
                        TrelSupportEndDrag &drag);
    ~TrelSupportEndShape();
    TrelSupportEndShape(const TrelSupportEndShape &) = delete;
    TrelSupportEndShape &operator=(const TrelSupportEndShape &) = delete;

    void onInternalRedoRecoverDragSupport(EditDragCommandInfo &info);
    void onInternalUndoRecoverDragSupport(EditDragCommandInfo &info);
    // The same changes of kind replayed by undo and redo with recorded pieces.
    void onInternalTouchPointToFoot(TrelModelInstance *instance,
                                    QSharedPointer<TrelSupportList> removed,
                                    QSharedPointer<TrelSupportList> added, QVector3D position);
    void onFootToInternalTouchPoint(TrelModelInstance *instance,
                                    QSharedPointer<TrelSupportList> removed,
                                    QSharedPointer<TrelSupportList> added, QVector3D touchPoint,
                                    QVector3D jointPoint);
    // A chain re-shaped when one end moves: the touch point on the model (point and normal
    // come back as applied), the internal touch point on the model, the foot on the tray.
    void editOnUpdateTouchPosOnModel(TrelSupportTreeData *touch, QVector3D &point,
                                     QVector3D &normal);
    void editOnUpdateIntTouchPosOnModel(TrelSupportTreeData *touch, QVector3D point,
                                        QVector3D normal);
    void editOnUpdateFootPosOnPlate(TrelSupportTreeData *foot, QVector3D point);
    // An end changing its kind within a drag: the foot becomes a lower end on the model, a
    // lower end becomes a foot; the pieces given up wait to come back within the drag.
    void editOnUpdateFootToIntTouchOnModel(TrelSupportTreeData *foot, QVector3D point,
                                           QVector3D normal);
    void editOnUpdateIntTouchToFoot(TrelSupportTreeData *node, QVector3D point);
    // Shift held: a moved touch point keeps its head's direction.
    void setShiftKeyPressed(bool pressed) { m_shiftKeyPressed = pressed; }
    bool shiftKeyPressed() const { return m_shiftKeyPressed; }

private:
    bool swapEndPieces(TrelModelInstance *instance, const QSharedPointer<TrelSupportList> &removed,
                       const QSharedPointer<TrelSupportList> &added);
    void fileDragPiece(TrelModelInstance *instance,
                       const QSharedPointer<TrelSupportInstance> &piece);
    void hideDragPiece(TrelModelInstance *instance,
                       const QSharedPointer<TrelSupportInstance> &piece, bool keep);

    TrelSupportStore &m_store;
    TrelSupportLook &m_look;
    TrelSupportListener &m_listener;
    TrelSupportEditing &m_editing;
    TrelSupportEndDrag &m_drag;
    bool m_shiftKeyPressed = false;
};
