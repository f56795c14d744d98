#pragma once

#include "scene/TrelSupportInternalOperations.h"

#include <QList>
#include <QSharedPointer>

class TrelModelInstance;
class TrelSupportInstance;
class TrelSupportListener;
class TrelSupportLook;
struct TrelSupportTreeData;
struct TrelSupportStore;

// Selecting whole supports while they are edited (a click, a band), deleting the selected
// ones and putting them back by undo, and the struts that edit drags and tilted heads take
// away and give back. Each completed selection and each deletion is one undo step.
class TrelSupportEditing
{
public:
    TrelSupportEditing(TrelSupportStore &store, TrelSupportLook &look,
                       TrelSupportListener &listener, TrelSupportInternalOperations &operations);
    ~TrelSupportEditing();
    TrelSupportEditing(const TrelSupportEditing &) = delete;
    TrelSupportEditing &operator=(const TrelSupportEditing &) = delete;

    // Selection and deletion, called by their undo commands.
    void onInternalSelectedSupport(TrelModelInstance *instance,
                                   QSharedPointer<TrelSupportList> &pieces);
    void onInternalResetAndClearSelectedSupport();
    void onInternalBoxSeleteSupport(TrelSupportListMap selection);
    void onInternalEditKeyDeleteSupports(const DeleteSupportInfo &info);
    void onInternalEditKeyAddSupports(const DeleteSupportInfo &info);
    // A click's whole support, and a band's from its start over the pieces it shows to its
    // end.
    void selectWhole(TrelSupportInstance *piece);
    bool isSelected(const TrelSupportInstance *piece) const;
    void beginBand();
    void bandOver(const QList<TrelSupportInstance *> &pieces);
    void endBand();
    void deselect();
    // The pieces of node and of every node above it, each node before those above it.
    void findAllPresSupport(QSharedPointer<TrelSupportTreeData> &node, TrelSupportList &out) const;
    // The whole tree of node: down to the end of its chain, then everything above.
    void findAllNextAndPresSupports(QSharedPointer<TrelSupportTreeData> &node,
                                    TrelSupportList &out) const;
    // Delete: the selected pieces leave the scene with the struts of removed bodies, as
    // one undo step. The selection keeps naming them.
    void onDeletedSelectedSupportInstance();
    void deleteSupportConnectionWhenBeginDrag(TrelSupportConnectionMap &one,
                                              TrelSupportConnectionMap &another);
    void recoverSupportConnectionWhenEndDrag(TrelSupportConnectionMap &one,
                                             TrelSupportConnectionMap &another);
    // Unlinks every strut of the node and takes the struts out of the scene and of the
    // model's list, so that they are neither saved nor sliced.
    void onRemoveBodySupportConntions(QSharedPointer<TrelSupportTreeData> body);

private:
    // The whole support of the piece: everything above the last node it shares with no
    // other chain.
    QSharedPointer<TrelSupportList> wholeSupportOf(TrelSupportInstance *piece) const;
    void notifySelected(const QSharedPointer<TrelSupportList> &pieces);

    TrelSupportStore &m_store;
    TrelSupportLook &m_look;
    TrelSupportListener &m_listener;
    TrelSupportInternalOperations &m_operations;
    bool m_boxSelecting = false;
};
