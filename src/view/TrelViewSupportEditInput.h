#pragma once

#include <QPoint>
#include <QSharedPointer>
#include <QVector3D>
#include <QWeakPointer>

class QMouseEvent;
class TrelModelInstance;
class TrelStateSet;
class TrelSupportInstance;
class TrelWorldView;
class TrelWorldViewPrivate;

// The mouse input of support editing (mode 6): the hemisphere hover, press, drag and release
// in the Normal and Advanced edit styles, and the support rubber band. The view makes it at
// the first event of the mode and drops it when the mode ends; what it points at and where a
// drag stands live here and nowhere else. The view only decides what lies under the mouse;
// the support manager changes the supports and records the undo steps.
class TrelViewSupportEditInput
{
public:
    TrelViewSupportEditInput(TrelWorldView &view, TrelWorldViewPrivate &d);
    TrelViewSupportEditInput(const TrelViewSupportEditInput &) = delete;
    TrelViewSupportEditInput &operator=(const TrelViewSupportEditInput &) = delete;
    // What a view without support-edit input reads: nothing hovered, edited or dragged.
    static const TrelViewSupportEditInput &none();

    void hover(const QPoint &pos);
    void press(QMouseEvent *event);
    void drag(QMouseEvent *event);
    void release(QMouseEvent *event);
    // A click pick of a piece, which selects its model when another one is selected.
    void dotSelect(QMouseEvent *event);
    // The end of the mode: the hover look is taken back and nothing is edited any more.
    void leave();

    // The support pieces pointed at live only while their piece does.
    void holdHoveredSupport(TrelSupportInstance *piece);
    void holdEditedSupport(TrelSupportInstance *piece);
    void forgetGoneSupports();

    TrelSupportInstance *hoveredSupport() const { return _hoveredSupport; }
    TrelSupportInstance *editedSupport() const { return _editedSupport; }
    const QWeakPointer<TrelSupportInstance> &hoveredSupportAlive() const
    {
        return _hoveredSupportAlive;
    }
    const QWeakPointer<TrelSupportInstance> &editedSupportAlive() const
    {
        return _editedSupportAlive;
    }
    bool rayHitsSupport() const { return _rayHitsSupport; }
    bool supportAddable() const { return _supportAddable; }
    QVector3D dragTrayPoint() const { return _dragTrayPoint; }
    QPoint magneticSnapPos() const { return _magneticSnapPos; }
    // Where a drawn support last snapped to another one; (0,0) lets go of the hold.
    void setMagneticSnapPos(const QPoint &pos) { _magneticSnapPos = pos; }

private:
    void bandStep(QMouseEvent *event);
    void dragEditedSupport(QMouseEvent *event, const QPoint &pos);
    void dragAdvanced(QMouseEvent *event, const QPoint &pos);
    void releaseNormal();
    void releaseAdvanced(QMouseEvent *event);
    // The magnetic hold of a drawn support and the support line under the mouse.
    bool heldBySnap(const QPoint &pos) const;
    TrelSupportInstance *supportUnderDrawing(const QPoint &pos, QVector3D &supportPoint,
                                             const QVector3D *modelPoint);
    bool modelBehindSupport(const QVector3D &modelPoint, const QVector3D &supportPoint) const;
    void storeDragInstance(TrelModelInstance *instance);
    void restoreDragInstance();
    void leaveHoveredSupport();
    void forgetGone();

    TrelViewSupportEditInput() = default;

    TrelWorldView *_view = nullptr;
    TrelWorldViewPrivate *_d = nullptr;
    bool _rayHitsSupport = false;
    bool _supportAddable = false;
    TrelSupportInstance *_hoveredSupport = nullptr;
    TrelSupportInstance *_editedSupport = nullptr;
    // A piece taken out by Delete or undo lives only as long as its command: the two
    // pointers above count only while these say the piece is alive.
    QWeakPointer<TrelSupportInstance> _hoveredSupportAlive, _editedSupportAlive;
    // The hovered piece's own state set, given back when the mouse leaves it.
    QSharedPointer<TrelStateSet> _hoveredSupportOwnStateSet;
    QVector3D _dragSupportPoint;
    QVector3D _dragModelPoint, _dragModelNormal;
    QVector3D _dragTrayPoint;
    QPoint _magneticSnapPos;
    QVector3D _dragPlanePoint, _dragPlaneNormal;
};
