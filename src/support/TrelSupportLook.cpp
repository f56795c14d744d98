// The seven shared display states of supports and the colouring by operation mode.

#include "support/TrelSupportLook.h"

#include "support/TrelSupportStore.h"

#include "scene/TrelColorSetting.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelGroup.h"
#include "scenegraph/TrelStateAttribute.h"
#include "scenegraph/TrelStateSet.h"
#include "scenegraph/Uniform.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportTreeData.h"

#include <QColor>

namespace {

// Maps 0..255 channels to the 0..1 range of the material uniforms and drops alpha: (51, 102, 255)
// becomes (0.2, 0.4, 1.0).
QVector3D fractions(const QColor &c)
{
    return QVector3D(float(c.red()) / 255.0f, float(c.green()) / 255.0f, float(c.blue()) / 255.0f);
}

// Gives ambient and diffuse the same colour, under one flag. The transparency uniform is passed in
// rather than created here, so several sets can hold the same object and one write reaches them
// all.
void fill(TrelStateSet &set, const QColor &colour, unsigned flag,
          const QSharedPointer<Uniform> &transparent = {})
{
    if (transparent)
        set.addUniform(transparent, flag);
    set.addUniform(
        QSharedPointer<Uniform>::create(QStringLiteral("material.ambient"), fractions(colour)),
        flag);
    set.addUniform(
        QSharedPointer<Uniform>::create(QStringLiteral("material.diffuse"), fractions(colour)),
        flag);
}

// Colours whole groups through the group's own state set; the state sets of the pieces inside are
// not touched.
void colourGroups(const TrelSupportGroupMap &groups, const QSharedPointer<TrelStateSet> &set)
{
    for (const QSharedPointer<TrelGroup> &group : groups)
        if (group)
            group->setStateSet(set);
}

bool isTouch(const TrelSupportInstance &piece)
{
    const int type = piece.getSupportDataType();
    return type == TrelSupportTreeData::SUPPORT_TOUCH
           || type == TrelSupportTreeData::SUPPORT_INTERNAL_TOUCH;
}

// Accepts a null list and skips null entries, so callers need no checks of their own. The visitor
// must not add to or remove from the list being walked.
template<typename Visit>
void forEachPiece(const QSharedPointer<TrelSupportList> &pieces, Visit visit)
{
    if (!pieces)
        return;
    for (const QSharedPointer<TrelSupportInstance> &piece : std::as_const(*pieces))
        if (piece)
            visit(*piece);
}

} // namespace

// The seven sets start out empty and get their colours in initStateSet(). Pieces and groups share
// these objects, so changing a set's contents changes everything that wears it.
TrelSupportLook::TrelSupportLook(const TrelSupportStore &store)
    : m_store(store)
    , m_editSelectedTransparentStateSet(QSharedPointer<TrelStateSet>::create())
    , m_editUnselectTransparentStateSet(QSharedPointer<TrelStateSet>::create())
    , m_editSelectedStateSet(QSharedPointer<TrelStateSet>::create())
    , m_editUnselectStateSet(QSharedPointer<TrelStateSet>::create())
    , m_editUnselectOverrideStateSet(QSharedPointer<TrelStateSet>::create())
    , m_generalSelectedStateSet(QSharedPointer<TrelStateSet>::create())
    , m_generalUnselectStateSet(QSharedPointer<TrelStateSet>::create())
{}

// Must run before transparency is shown, because it creates the uniform that showTransparency()
// writes to. The four sets marked protected keep their colour on a piece when its group is
// coloured; the other three carry the override flag instead.
void TrelSupportLook::initStateSet()
{
    constexpr unsigned protectedFlag = TrelStateAttribute::PROTECTED;
    constexpr unsigned overrideFlag = TrelStateAttribute::OVERRIDE;
    m_transparentUniform
        = QSharedPointer<Uniform>::create(QStringLiteral("material.transparent"), 1.0f);
    fill(*m_editSelectedStateSet, TrelColorSetting::SUPPORT_MODE_EDIT_SELECTED_COLOR,
         protectedFlag);
    fill(*m_editUnselectStateSet, TrelColorSetting::SUPPORT_MODE_EDIT_UNSELECT_COLOR,
         protectedFlag);
    fill(*m_editSelectedTransparentStateSet, TrelColorSetting::SUPPORT_MODE_EDIT_SELECTED_COLOR,
         protectedFlag, m_transparentUniform);
    fill(*m_editUnselectTransparentStateSet, TrelColorSetting::SUPPORT_MODE_EDIT_UNSELECT_COLOR,
         protectedFlag, m_transparentUniform);
    fill(*m_editUnselectOverrideStateSet, TrelColorSetting::SUPPORT_MODE_EDIT_UNSELECT_COLOR,
         overrideFlag);
    fill(*m_generalSelectedStateSet, TrelColorSetting::SUPPORT_GENERAL_SELECTED_COLOR,
         overrideFlag);
    fill(*m_generalUnselectStateSet, TrelColorSetting::SUPPORT_GENERAL_UNSELECT_COLOR,
         overrideFlag);
}

// Writes the single uniform held by both see-through sets, so the value applies to every piece
// wearing either of them, not to one piece.
void TrelSupportLook::showTransparency(float alpha)
{
    m_transparentUniform->set(alpha);
}

void TrelSupportLook::onUpdateSupportColorByOperateMode(int mode,
                                                        const TrelSupportGroupMap &generated,
                                                        const TrelSupportGroupMap &selectedGroups)
{
    // The plain tools show the selection by colouring groups, automatic support shows no
    // selection, and editing sets the look piece by piece. The redraw is requested for every mode,
    // even one that changes no colours.
    switch (mode) {
    case TrelOperationMode::Default:
    case TrelOperationMode::Move:
    case TrelOperationMode::Rotate:
    case TrelOperationMode::Scale:
    case TrelOperationMode::HoleDrilling:
        onGeneralModelChangeColor(generated, selectedGroups);
        break;
    case TrelOperationMode::AutoSupport:
        onAutoSupportChangeColor(generated, selectedGroups);
        break;
    case TrelOperationMode::SupportEdit:
        changeSupportTransparentValue();
        break;
    default:
        break; // other tools leave the colours as they are
    }
    m_store.requestDraw();
}

void TrelSupportLook::onGeneralModelChangeColor(const TrelSupportGroupMap &generated,
                                                const TrelSupportGroupMap &selectedGroups)
{
    colourGroups(generated, m_generalUnselectStateSet);
    colourGroups(m_store.supportGroups, m_generalUnselectStateSet);
    // Comes last so that a selected group which is also in one of the other maps ends up with the
    // selected colour.
    colourGroups(selectedGroups, m_generalSelectedStateSet);
}

// Gives selected groups the same unselected editing colour as the rest, so the selection does not
// stand out in this mode.
void TrelSupportLook::onAutoSupportChangeColor(const TrelSupportGroupMap &generated,
                                               const TrelSupportGroupMap &selectedGroups)
{
    colourGroups(generated, m_editUnselectStateSet);
    colourGroups(m_store.supportGroups, m_editUnselectStateSet);
    colourGroups(selectedGroups, m_editUnselectStateSet);
}

void TrelSupportLook::changeSupportTransparentValue()
{
    const auto colour = [&](const QSharedPointer<TrelSupportList> &pieces,
                            const QSharedPointer<TrelSupportList> &selected) {
        if (!pieces)
            return;
        for (const QSharedPointer<TrelSupportInstance> &piece : std::as_const(*pieces)) {
            // Touch points keep the look they have; they are not drawn with the see-through sets.
            if (!piece || isTouch(*piece))
                continue;
            const float alpha = piece->getColorAlpha();
            showTransparency(alpha);
            // Shown as selected only if the piece is opaque enough and is in the selection. The
            // search through the selected list is linear, so the cheaper tests come first. With an
            // alpha below the threshold even a selected piece gets the unselected look.
            const bool shownSelected = selected && !selected->isEmpty()
                                       && alpha >= m_transparentThreshold
                                       && selected->contains(piece);
            piece->setStateSet(shownSelected ? m_editSelectedTransparentStateSet
                                             : m_editUnselectTransparentStateSet);
        }
    };
    // An instance with no entry in the selection yields a null list, and its pieces are then shown
    // as unselected.
    for (auto it = m_store.supportPieces.cbegin(); it != m_store.supportPieces.cend(); ++it)
        colour(it.value(), m_store.selectedSupports.value(it.key()));
    // Pieces that belong to no instance have their selection stored under the null key.
    colour(m_store.detachedSupports, m_store.selectedSupports.value(nullptr));
}

// Puts one look on every piece of the store, touch points included, whatever its alpha or
// selection. The selection itself is left unchanged.
void TrelSupportLook::resetAllSupportAttribute()
{
    const auto reset
        = [&](TrelSupportInstance &piece) { piece.setStateSet(m_editUnselectOverrideStateSet); };
    for (const QSharedPointer<TrelSupportList> &pieces : std::as_const(m_store.supportPieces))
        forEachPiece(pieces, reset);
    forEachPiece(m_store.detachedSupports, reset);
}

// --- the looks of support editing -----------------------------------------------------

void TrelSupportLook::showUnselected(TrelSupportInstance &piece)
{
    // Touch points take the solid look in every mode, so their alpha never reaches the shared
    // uniform.
    if (isTouch(piece)) {
        piece.setStateSet(m_editUnselectStateSet);
        return;
    }
    showTransparency(piece.getColorAlpha());
    // The see-through set is used only while supports are edited; in other modes the piece gets
    // the solid unselected colour.
    piece.setStateSet(m_mode == TrelOperationMode::SupportEdit ? m_editUnselectTransparentStateSet
                                                               : m_editUnselectStateSet);
}

void TrelSupportLook::changeSelectedAttribute(const QSharedPointer<TrelSupportList> &pieces)
{
    forEachPiece(pieces, [&](TrelSupportInstance &piece) {
        // Supports drawn see-through show only their touch points as selected.
        if (isTouch(piece) || piece.getColorAlpha() >= m_transparentThreshold)
            piece.setStateSet(m_editSelectedStateSet);
    });
}

void TrelSupportLook::resetSelectedAttribute(TrelModelInstance *instance)
{
    // Looked up without inserting, so an instance with no selection is left alone and gains no
    // empty entry.
    const auto it = m_store.selectedSupports.constFind(instance);
    if (it != m_store.selectedSupports.cend())
        resetSelectedAttribute(it.value());
}

void TrelSupportLook::resetSelectedAttribute(const QSharedPointer<TrelSupportList> &pieces)
{
    forEachPiece(pieces, [&](TrelSupportInstance &piece) { showUnselected(piece); });
}

void TrelSupportLook::changeUnselecteAttribute(const QSharedPointer<TrelSupportList> &pieces)
{
    resetSelectedAttribute(pieces);
}

void TrelSupportLook::resetSelectedAttribute(const TrelSupportListMap &selection)
{
    for (const QSharedPointer<TrelSupportList> &pieces : selection)
        forEachPiece(pieces, [&](TrelSupportInstance &piece) {
            if (isTouch(piece) || double(piece.getColorAlpha()) >= 0.999)
                piece.setStateSet(m_editUnselectStateSet);
        });
}

// Finds the pieces through the stored selection, so it has to run before that selection is
// emptied; it does not empty it.
void TrelSupportLook::resetAllSelectedAttribute()
{
    for (const QSharedPointer<TrelSupportList> &pieces : std::as_const(m_store.selectedSupports))
        resetSelectedAttribute(pieces);
    m_store.requestDraw();
}

void TrelSupportLook::showAsTheRest(const QSharedPointer<TrelSupportList> &pieces)
{
    // A piece back from the history still wears the look it left with (selected, or the
    // see-through look of editing), which is protected against its group's colour.
    // While editing, a piece the selection still names comes back selected.
    if (m_mode != TrelOperationMode::SupportEdit) {
        // Outside editing the selection is not consulted: every piece gets the same unselected
        // look.
        forEachPiece(pieces, [&](TrelSupportInstance &piece) {
            piece.setStateSet(m_editUnselectOverrideStateSet);
        });
        return;
    }
    // Split into two lists first, because the two looks follow different rules for touch points
    // and alpha.
    auto selected = QSharedPointer<TrelSupportList>::create();
    auto unselected = QSharedPointer<TrelSupportList>::create();
    for (const QSharedPointer<TrelSupportInstance> &piece : std::as_const(*pieces)) {
        if (!piece)
            continue;
        // Each piece is looked up under its own instance, so one list may mix pieces of several
        // models. A piece without an instance uses the null key, as detached supports do.
        const QSharedPointer<TrelSupportList> chosen
            = m_store.selectedSupports.value(piece->instance());
        (chosen && chosen->contains(piece) ? selected : unselected)->append(piece);
    }
    forEachPiece(unselected, [&](TrelSupportInstance &piece) { showUnselected(piece); });
    changeSelectedAttribute(selected);
}
