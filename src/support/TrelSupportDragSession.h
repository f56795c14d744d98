#pragma once

#include "scene/TrelSupportInternalOperations.h"

#include <QSharedPointer>
#include <QVector3D>

class TrelModelInstance;
class TrelSupportInstance;
class TrelSupportEndShape;
class TrelSupportListener;
class TrelSupportLook;
struct TrelSupportStore;

// One edit drag of a support end, from the grab of the pressed piece to its release: the
// grab, the moves over the grabbed support's own model or off every model, and the release
// that records one undo step (or deletes a support dropped beyond the tray, or takes the
// drag back). The manager makes it at the first step of a drag and drops it when the drag
// has finished, so that nothing of one drag is left for the next or for the other gestures.
class TrelSupportDragSession
{
public:
    // The grabbed support as the grab found it; defined beside the drag's code, which alone
    // reads it.
    struct Grab;

    TrelSupportDragSession(TrelSupportStore &store, TrelSupportLook &look,
                           TrelSupportListener &listener, TrelSupportInternalOperations &operations,
                           TrelSupportEndShape &endShape);
    ~TrelSupportDragSession();
    TrelSupportDragSession(const TrelSupportDragSession &) = delete;
    TrelSupportDragSession &operator=(const TrelSupportDragSession &) = delete;

    // Only the ends of a support are grabbed: not a body, a strut or a base.
    static bool grabs(const TrelSupportInstance *piece);
    // The grab of a piece that grabs() accepts; a chain too short for the end grabs nothing.
    void grab(TrelSupportInstance *piece);
    // False where the position is refused; normal is corrected in place.
    bool moveOverModel(TrelModelInstance *model, QVector3D point, QVector3D &normal);
    void moveOverTray(QVector3D point, bool onTray);
    // The releases of the "Advanced" and the "Normal" style; both finish the drag.
    void releaseAdvanced(QVector3D position, QVector3D normal, bool overModel, QVector3D trayPoint);
    void releaseNormal(const QVector3D &position, const QVector3D &normal, bool overModel,
                       const QVector3D &trayPoint);
    // The struts of the dragged bodies keyed again by the bodies at their other ends.
    void removeConnection();
    // A piece that comes back within the drag moves with the grabbed end.
    void fileDragPiece(TrelModelInstance *instance,
                       const QSharedPointer<TrelSupportInstance> &piece);
    // A piece of an end given up; kept to come back within the drag when keep is set.
    void hideDragPiece(TrelModelInstance *instance,
                       const QSharedPointer<TrelSupportInstance> &piece, bool keep);

    // The struts of the dragged bodies (filled at the grab) and, after removeConnection,
    // the same struts keyed by the bodies at their other ends.
    TrelSupportConnectionMap &connections() { return m_connections; }
    TrelSupportConnectionMap &otherConnections() { return m_otherConnections; }
    // The pieces of the end the support had before it changed its kind; null until one is
    // given up.
    QSharedPointer<TrelSupportList> hiddenEndPieces() const { return m_hiddenEndPieces; }
    // Recorded, refused or taken back: the manager drops the session.
    bool finished() const { return m_finished; }

private:
    void finish();
    bool dragChangedAnything() const;
    void restoreDragGrab();
    void deleteDraggedSupport();

    TrelSupportStore &m_store;
    TrelSupportLook &m_look;
    TrelSupportListener &m_listener;
    TrelSupportInternalOperations &m_operations;
    TrelSupportEndShape &m_endShape;
    TrelSupportConnectionMap m_connections;
    TrelSupportConnectionMap m_otherConnections;
    // The pieces of the grabbed support's end before the drag, per model.
    TrelSupportListMap m_startPieces;
    QSharedPointer<TrelSupportList> m_hiddenEndPieces;
    // Null while no grab awaits recording.
    QSharedPointer<Grab> m_grab;
    bool m_moved = false;
    bool m_finished = false;
};
