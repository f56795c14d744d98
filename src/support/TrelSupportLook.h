#pragma once

#include "scene/SelectedModelSupportChangedDelegate.h"
#include "scene/TrelOperationMode.h"

#include <QSharedPointer>

class TrelStateSet;
class Uniform;
struct TrelSupportStore;

// How supports look: the seven shared display states, attached to support groups or to
// single pieces by operation mode and selection; attaching another shared state is the
// only way a support's colour changes. It reads the store's supports and selection, keeps
// the mode, and changes nothing but the pieces' and groups' states.
class TrelSupportLook
{
public:
    explicit TrelSupportLook(const TrelSupportStore &store);
    TrelSupportLook(const TrelSupportLook &) = delete;
    TrelSupportLook &operator=(const TrelSupportLook &) = delete;

    // Fills the seven states with their colours (once, at the manager's construction).
    void initStateSet();

    // The operation mode the pieces are shown for (never 0: the view's 0 is the move mode).
    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }
    // By operation mode, then a redraw; the groups of the running generation and of the
    // selected models are coloured with the scene's.
    void onUpdateSupportColorByOperateMode(int mode, const TrelSupportGroupMap &generated,
                                           const TrelSupportGroupMap &selectedGroups);
    void onGeneralModelChangeColor(const TrelSupportGroupMap &generated,
                                   const TrelSupportGroupMap &selectedGroups);
    void onAutoSupportChangeColor(const TrelSupportGroupMap &generated,
                                  const TrelSupportGroupMap &selectedGroups);
    void changeSupportTransparentValue();
    // Every piece gets the overriding edit-unselected look.
    void resetAllSupportAttribute();
    // The looks of selected and unselected pieces in support editing.
    void changeSelectedAttribute(const QSharedPointer<TrelSupportList> &pieces);
    void resetSelectedAttribute(TrelModelInstance *instance);
    void resetSelectedAttribute(const QSharedPointer<TrelSupportList> &pieces);
    void resetSelectedAttribute(const TrelSupportListMap &selection);
    void changeUnselecteAttribute(const QSharedPointer<TrelSupportList> &pieces);
    void resetAllSelectedAttribute();
    // Pieces brought back by an undo or redo look like the pieces around them.
    void showAsTheRest(const QSharedPointer<TrelSupportList> &pieces);
    // One piece shown unselected for the current mode.
    void showUnselected(TrelSupportInstance &piece);

    QSharedPointer<TrelStateSet> generalSelectedStateSet() const
    {
        return m_generalSelectedStateSet;
    }
    QSharedPointer<TrelStateSet> generalUnselectStateSet() const
    {
        return m_generalUnselectStateSet;
    }
    QSharedPointer<TrelStateSet> editSelectedStateSet() const { return m_editSelectedStateSet; }
    QSharedPointer<TrelStateSet> editUnselectStateSet() const { return m_editUnselectStateSet; }
    QSharedPointer<TrelStateSet> editSelectedTransparentStateSet() const
    {
        return m_editSelectedTransparentStateSet;
    }
    QSharedPointer<TrelStateSet> editUnselectTransparentStateSet() const
    {
        return m_editUnselectTransparentStateSet;
    }
    QSharedPointer<TrelStateSet> editUnselectOverrideStateSet() const
    {
        return m_editUnselectOverrideStateSet;
    }

private:
    void showTransparency(float alpha);

    const TrelSupportStore &m_store;
    int m_mode = TrelOperationMode::Default;
    // Colour alpha at or above which a piece counts as opaque for the edit colours.
    float m_transparentThreshold = 0.5f;
    // Shared by both transparent looks: the piece shown last decides the value.
    QSharedPointer<Uniform> m_transparentUniform;
    QSharedPointer<TrelStateSet> m_editSelectedTransparentStateSet;
    QSharedPointer<TrelStateSet> m_editUnselectTransparentStateSet;
    QSharedPointer<TrelStateSet> m_editSelectedStateSet;
    QSharedPointer<TrelStateSet> m_editUnselectStateSet;
    QSharedPointer<TrelStateSet> m_editUnselectOverrideStateSet;
    QSharedPointer<TrelStateSet> m_generalSelectedStateSet;
    QSharedPointer<TrelStateSet> m_generalUnselectStateSet;
};
