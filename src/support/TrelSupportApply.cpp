// Support editing: the edit state, the edit style, hand-placed supports entering and leaving
// the scene, and the bases rebuilt when edits are applied.

#include "support/TrelSupportApply.h"

#include "render/TrelSceneNode.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportChangeVistors.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportListener.h"
#include "support/TrelSupportLook.h"
#include "support/TrelSupportParam.h"
#include "support/TrelSupportPieceBuilder.h"
#include "support/TrelSupportPieces.h"
#include "support/TrelSupportStore.h"
#include "support/TrelSupportTreeData.h"

#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>

namespace {

using Tree = TrelSupportTreeData;
using TreePtr = QSharedPointer<TrelSupportTreeData>;
using PiecePtr = QSharedPointer<TrelSupportInstance>;

// Decides only the child order in onInternalEditAddSupports. Internal touch points count as touch
// points there too.
bool isTouchPiece(const TrelSupportInstance &piece)
{
    const int type = piece.getSupportDataType();
    return type == Tree::SUPPORT_TOUCH || type == Tree::SUPPORT_INTERNAL_TOUCH;
}

} // namespace

// Keeps references to store, look and listener without owning them, so all three must outlive this
// object.
TrelSupportApply::TrelSupportApply(TrelSupportStore &store, TrelSupportLook &look,
                                   TrelSupportListener &listener)
    : m_store(store)
    , m_look(look)
    , m_listener(listener)
{}

TrelSupportApply::~TrelSupportApply() = default;

// Shared by startEditSupport and applyEditSupport: whichever way the flag goes, the selection is
// emptied first, so neither leaves a piece selected. Models with a null list and null pieces are
// passed over.
void TrelSupportApply::changeSupportState(bool inEdit)
{
    m_look.resetAllSelectedAttribute();
    m_store.selectedSupports.clear();
    for (const QSharedPointer<TrelSupportList> &list : std::as_const(m_store.supportPieces))
        if (list)
            for (const PiecePtr &piece : std::as_const(*list))
                if (piece)
                    piece->setInEdit(inEdit);
    m_store.requestDraw();
}

void TrelSupportApply::startEditSupport()
{
    changeSupportState(true);
}

void TrelSupportApply::applyEditSupport()
{
    // The order matters. The look is reset after the rebuild because the rebuild may replace base
    // pieces, and because generateAllSupportsBase returns early without touching any look when the
    // bases are already current.
    changeSupportState(false);
    generateAllSupportsBase();
    m_look.resetAllSupportAttribute();
    m_store.requestDraw();
}

// Resets the look alone. The pieces' edit flag, the selection and the bases stay as they are,
// unlike in applyEditSupport.
void TrelSupportApply::endEditSupport()
{
    m_look.resetAllSupportAttribute();
    m_store.requestDraw();
}

// The mode is passed straight on to the listener; nothing of it is kept here.
void TrelSupportApply::changeEditMode(QString mode)
{
    m_listener.editModeChanged(mode);
}

void TrelSupportApply::editCustomerGenerateChanged()
{
    m_look.resetAllSelectedAttribute();
    m_store.selectedSupports.clear();
}

// --- hand-placed supports ---------------------------------------------------------------

namespace {

// The struts of an added support hang in the neighbour's connections from the moment they are
// made; while the support is undone they must not, or a Delete or drag of the neighbour would
// bring them back. The strut keeps its bodies, so that a redo links it again.
void linkStruts(const TrelSupportList &pieces, bool linked)
{
    for (const PiecePtr &piece : pieces) {
        const TreePtr strut = piece ? piece->treeRelation() : TreePtr();
        if (!strut || strut->type != TrelSupportTreeData::SUPPORT_CONNECTION)
            continue;
        // The bodies are plain pointers, so they must still exist when a step is undone or redone.
        // Only their connections change; the strut's own connectedBodies list is left alone, which
        // is what lets a later call find the same bodies.
        for (TrelSupportTreeData *body : std::as_const(strut->connectedBodies)) {
            if (!body)
                continue;
            // Linking checks for the strut first because it is already linked on the first add.
            // Without the check that add would list it twice in the body.
            if (!linked)
                body->connections.removeAll(strut);
            else if (!body->connections.contains(strut))
                body->connections.append(strut);
        }
    }
}

} // namespace

// The keys of groups choose the models, while the group values are not read: pieces go under the
// group held in the store. A model found only in pieces is therefore skipped. The listener and the
// redraw are called once, after all models.
void TrelSupportApply::onInternalEditAddSupports(TrelSupportGroupMap groups,
                                                 TrelSupportListMap pieces)
{
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        TrelModelInstance *instance = it.key();
        const QSharedPointer<TrelSupportList> added = pieces.value(instance);
        if (!added)
            continue;
        linkStruts(*added, true);
        if (!instance) {
            // No model: listed exactly while hanging under the container.
            for (const PiecePtr &piece : std::as_const(*added))
                m_store.putBack(nullptr, piece);
            continue;
        }
        // First supports of this model. The group is attached before it is recorded, so a group
        // that could not be attached never gets into the store's maps.
        if (!m_store.supportGroups.contains(instance)) {
            const auto group = QSharedPointer<TrelGroup>::create();
            if (!m_store.attachGroup(group))
                break;
            // Both maps get the model together, since the rebuild and restore code below skips a
            // model that has a list but no group.
            m_store.supportGroups.insert(instance, group);
            m_store.supportPieces.insert(instance, QSharedPointer<TrelSupportList>::create());
        }
        const QSharedPointer<TrelGroup> group = m_store.supportGroups.value(instance);
        // Taken by reference so that a list created to replace a null one is stored in the map and
        // not just in a local.
        QSharedPointer<TrelSupportList> &list = m_store.supportPieces[instance];
        if (!list)
            list = QSharedPointer<TrelSupportList>::create();
        // The added list must be separate from the store's own list for this model: the loop
        // appends to the latter, which would otherwise grow while being walked. makePieces returns
        // a fresh list, which meets this.
        for (const PiecePtr &piece : std::as_const(*added)) {
            if (!piece)
                continue;
            // List order and child order differ. Adding foot F and touch points T1, T2 to a group
            // holding B lists F, T1, T2 after the older pieces, but the children become T2, T1, B,
            // F, because each touch point goes in front of the one before.
            list->append(piece);
            // Touch points first, as generation orders them.
            if (isTouchPiece(*piece))
                group->insertChildAtTheBeginning(piece);
            else
                group->addChild(piece);
        }
        m_look.changeUnselecteAttribute(added);
    }
    m_listener.supportsChanged();
    m_store.requestDraw();
}

// The counterpart of onInternalEditAddSupports for undo. A null model needs no branch here, as
// takeOut is given the key either way. Since the model's group stays recorded, a later redo reuses
// it instead of attaching another.
void TrelSupportApply::onInternalEditRemoveSupports(TrelSupportGroupMap groups,
                                                    TrelSupportListMap pieces)
{
    // The group stays, also when it is left empty; an empty list counts as no supports.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const QSharedPointer<TrelSupportList> removed = pieces.value(it.key());
        if (!removed)
            continue;
        for (const PiecePtr &piece : std::as_const(*removed))
            m_store.takeOut(it.key(), piece);
        linkStruts(*removed, false);
    }
    m_listener.supportsChanged();
    m_store.requestDraw();
}

// --- pieces from hand-made chains ------------------------------------------------------

namespace {

// Builds all nodes with one builder, so their pieces gather in one new list. Without a group the
// result is an empty list, not null, so callers can walk it unchecked.
QSharedPointer<TrelSupportList> buildEdited(TrelModelInstance *instance,
                                            const QSharedPointer<TrelGroup> &group,
                                            const QList<TreePtr> &nodes, int indexBase)
{
    auto pieces = QSharedPointer<TrelSupportList>::create();
    if (!group)
        return pieces;
    const TrelSupportParam *param = TrelSupportParam::Instance();
    const float touch = param->supportTouchPointRadius();
    TrelGeneralSupportFactory1 factory;
    TrelSupportPieceBuilder builder(factory, instance, group, pieces);
    // The second value is the touch radius scaled by the head rate: a radius of 0.2 with a rate of
    // 1.5 passes 0.2 and 0.3.
    builder.useEditingRules(touch, param->currentTouchHeadRate() * touch, indexBase);
    for (const TreePtr &node : nodes)
        if (node)
            builder.build(node);
    return pieces;
}

} // namespace

QSharedPointer<TrelSupportList>
TrelSupportApply::makePieces(TrelModelInstance *instance, QSharedPointer<TrelGroup> &group,
                             QList<QSharedPointer<TrelSupportTreeData>> &nodes)
{
    // Indices continue after the listed pieces: with 12 in the store the base is 12, and with no
    // list it is 0. The store is only read, so two calls without an add between them start from
    // the same index.
    const QSharedPointer<TrelSupportList> existing = m_store.supportPieces.value(instance);
    return buildEdited(instance, group, nodes, existing ? int(existing->size()) : 0);
}

QSharedPointer<TrelSupportList>
TrelSupportApply::makePieces(QSharedPointer<TrelGroup> &group,
                             QList<QSharedPointer<TrelSupportTreeData>> &nodes)
{
    // With no model there is no list to count, so the index base is 0.
    return buildEdited(nullptr, group, nodes, 0);
}

// --- bases ------------------------------------------------------------------------------

namespace {

// Where a foot stands once its base is rebuilt: the foot follows its position over the tray.
QVector3D footPointOf(const TrelSupportFoot &foot)
{
    // Used both to build a base and to check it, so the two agree on where a foot stands. A foot
    // at position (12, 5, 3) whose end point has z 0 gives (12, 5, 0).
    const QVector3D position = foot.getPosition();
    return QVector3D(position.x(), position.y(), foot.endPoint().z());
}

// Whether a rebuild for this style would give this model's supports what they have: the
// same feet styled for it and, with a base, one base of the style, size and feet.
bool baseIsCurrent(const TrelSupportList &list, TrelSupportParam::BaseStyle style, float height,
                   float radius)
{
    // Feet are gathered in list order, as rebuildAllBases does, because the comparison at the end
    // depends on order.
    QList<QVector3D> feet;
    QList<TreePtr> bases;
    for (const PiecePtr &piece : list) {
        const TreePtr node = piece ? piece->treeRelation() : TreePtr();
        if (!node)
            continue;
        if (node->type == Tree::SUPPORT_BASE) {
            bases << node;
        } else if (node->type == Tree::SUPPORT_FOOT) {
            const auto *foot = dynamic_cast<const TrelSupportFoot *>(piece.data());
            if (!foot)
                continue;
            if (node->baseStyle != style)
                return false;
            feet << footPointOf(*foot);
        }
    }
    // No base is wanted here, so a base left behind after its last foot was removed makes the
    // model stale, and the rebuild then takes it out.
    if (style == TrelSupportParam::BASE_POINT || feet.isEmpty())
        return bases.isEmpty();
    if (bases.size() != 1)
        return false;
    const TrelSupportTreeData &base = *bases.first();
    // The points are compared exactly, so the slightest move of a foot calls for a new base.
    // Height and radius allow for rounding only, and the height passed in must include the same
    // small addition that the rebuild stores in length.
    return base.baseStyle == style && base.points == feet && qFuzzyCompare(base.length, height)
           && qFuzzyCompare(base.startRadius, radius);
}

} // namespace

// What a base rebuild changes on one model: its piece list and the mesh and style of its feet.
struct TrelSupportSetState
{
    struct Foot
    {
        // The shared pointers keep the foot and its recorded mesh alive for as long as the undo
        // step exists, even after the foot has been given another mesh.
        QSharedPointer<TrelSupportFoot> piece;
        QSharedPointer<TrelSupportData> data;
        TrelSupportParam::BaseStyle style = TrelSupportParam::BASE_POINT;
    };
    // Serves only as the key into the store's maps and is not dereferenced, so a model that has
    // left the maps is simply skipped on restore.
    TrelModelInstance *instance = nullptr;
    // Holding the pieces here keeps a replaced base alive, so that undo can put the same object
    // back.
    TrelSupportList pieces;
    QList<Foot> feet;
};

namespace {

// The rebuild runs before the push, so the push runs nothing.
class RebuildBasesCommand : public QUndoCommand
{
public:
    RebuildBasesCommand(TrelSupportApply *apply, QList<TrelSupportSetState> before,
                        QList<TrelSupportSetState> after)
        : m_apply(apply)
        , m_before(std::move(before))
        , m_after(std::move(after))
    {}
    void redo() override
    {
        // QUndoStack::push calls redo at once, when the scene already shows the after state. That
        // first call only sets the flag; later ones restore.
        if (m_pushed)
            m_apply->internalRestoreSupportSets(m_after);
        m_pushed = true;
    }
    void undo() override { m_apply->internalRestoreSupportSets(m_before); }

private:
    // Not owned; it must outlive the command's stay on the undo stack.
    TrelSupportApply *m_apply;
    QList<TrelSupportSetState> m_before;
    QList<TrelSupportSetState> m_after;
    bool m_pushed = false;
};

} // namespace

QList<TrelSupportSetState> TrelSupportApply::supportSetStates() const
{
    QList<TrelSupportSetState> states;
    for (auto it = m_store.supportPieces.cbegin(); it != m_store.supportPieces.cend(); ++it) {
        if (!it.value())
            continue;
        TrelSupportSetState state;
        state.instance = it.key();
        // A copy of the list, so later appends and removals in the store do not reach the
        // snapshot. The pieces themselves are shared, which is why the mesh and style of the feet,
        // changed in place by a rebuild, are recorded separately.
        state.pieces = *it.value();
        for (const PiecePtr &piece : std::as_const(state.pieces)) {
            const QSharedPointer<TrelSupportFoot> foot = piece.dynamicCast<TrelSupportFoot>();
            const TreePtr node = piece ? piece->treeRelation() : TreePtr();
            // The mesh is recorded by pointer and not copied, so a recorded mesh must not be
            // altered in place.
            if (foot && node)
                state.feet << TrelSupportSetState::Foot{foot, foot->getData(), node->baseStyle};
        }
        states << state;
    }
    return states;
}

// Brings each model to its recorded state by difference. With F1, F2, B2 listed and F1, F2, B1
// recorded, B2 leaves the group, B1 enters it, and the feet stay where they are.
void TrelSupportApply::internalRestoreSupportSets(const QList<TrelSupportSetState> &states)
{
    for (const TrelSupportSetState &state : states) {
        const QSharedPointer<TrelGroup> group = m_store.supportGroups.value(state.instance);
        const QSharedPointer<TrelSupportList> list = m_store.supportPieces.value(state.instance);
        if (!group || !list)
            continue;
        for (const PiecePtr &piece : std::as_const(*list))
            if (piece && !state.pieces.contains(piece))
                group->removeChild(piece);
        // Both loops compare with the old list, so it may be overwritten only after them;
        // otherwise no piece would look new and the old base would not return to the group.
        for (const PiecePtr &piece : state.pieces)
            if (piece && !list->contains(piece))
                group->addChild(piece);
        *list = state.pieces;
        for (const TrelSupportSetState::Foot &foot : state.feet) {
            if (const TreePtr node = foot.piece->treeRelation())
                node->baseStyle = foot.style;
            // Feet whose mesh is already the recorded one are not set again.
            if (foot.data && foot.data != foot.piece->getData())
                foot.piece->setData(foot.data);
        }
        m_look.showAsTheRest(list);
    }
    m_listener.supportsChanged();
    m_store.requestDraw();
}

void TrelSupportApply::generateAllSupportsBase()
{
    const TrelSupportParam *param = TrelSupportParam::Instance();
    // Must stay the same sum as in rebuildAllBases. A foot height of 1 gives 1.001, and comparing
    // that with 1 would fail, so every call would rebuild and push another step.
    const float height = param->footHeight() + 0.001f;
    const float radius = param->supportBodyRadius();
    // A null list counts as current, and so does a store with no models.
    const bool current
        = std::all_of(m_store.supportPieces.cbegin(), m_store.supportPieces.cend(),
                      [&](const QSharedPointer<TrelSupportList> &list) {
                          return !list || baseIsCurrent(*list, param->baseStyle(), height, radius);
                      });
    // Entering or passing the Supports step with nothing changed changes nothing: no new
    // base, no step, and the scene stays saved.
    if (current) {
        m_store.requestDraw();
        return;
    }
    // Has to be taken before the rebuild, which edits the lists, styles and meshes in place. The
    // after state is read in the push below, once the rebuild is done.
    const QList<TrelSupportSetState> before = supportSetStates();
    rebuildAllBases();
    // The stack takes ownership of the command. Without a stack the rebuild still stands, but
    // cannot be undone.
    if (m_store.undoRedoStack)
        m_store.undoRedoStack->push(new RebuildBasesCommand(this, before, supportSetStates()));
}

void TrelSupportApply::rebuildAllBases()
{
    const TrelSupportParam *param = TrelSupportParam::Instance();
    const TrelSupportParam::BaseStyle style = param->baseStyle();
    bool changed = false;
    // Only the lists the map points to are changed, not the map itself, so the iterator stays
    // valid.
    for (auto it = m_store.supportPieces.cbegin(); it != m_store.supportPieces.cend(); ++it) {
        const QSharedPointer<TrelSupportList> list = it.value();
        const QSharedPointer<TrelGroup> group = m_store.supportGroups.value(it.key());
        if (!list || !group)
            continue;
        const bool withBase = style != TrelSupportParam::BASE_POINT;
        if (!withBase && std::none_of(list->cbegin(), list->cend(), [](const PiecePtr &p) {
                return p && p->getSupportDataType() == Tree::SUPPORT_BASE;
            }))
            continue;
        QList<QVector3D> feet;
        for (qsizetype i = 0; i < list->size(); ++i) {
            // Copied, not referenced, so the piece lives on after removeAt drops it from the list.
            const PiecePtr piece = list->at(i);
            const TreePtr node = piece ? piece->treeRelation() : TreePtr();
            if (!node)
                continue;
            if (node->type == Tree::SUPPORT_BASE) {
                group->removeChild(piece);
                list->removeAt(i);
                // Steps back because removeAt shifts the rest down. In F1, B, F2, removing B at 1
                // puts F2 at 1, which the loop would otherwise skip. The index is signed, so a
                // base at 0 may take it to -1 for a moment.
                --i;
                changed = true;
            } else if (node->type == Tree::SUPPORT_FOOT) {
                auto *foot = dynamic_cast<TrelSupportFoot *>(piece.data());
                if (!foot)
                    continue;
                // Set whether or not the visitor yields a new mesh, since baseIsCurrent reads this
                // style on the next call.
                node->baseStyle = style;
                // A foot standing in a base has the plain shape of the base's feet.
                TrelFootDataChangedVistor visitor;
                visitor.setShape(withBase ? TrelSupportParam::SHAPE_IN_BASE
                                          : param->supportShape());
                piece->accept(visitor);
                if (visitor.newSupportData())
                    foot->setData(visitor.newSupportData());
                // Read once the foot has its final mesh, so the point stored in the base is the
                // one baseIsCurrent will compute from the same foot.
                if (withBase)
                    feet.append(footPointOf(*foot));
                changed = true;
            }
        }
        // With no feet left, the old base is gone and nothing replaces it.
        if (withBase && !feet.isEmpty()) {
            const float height = param->footHeight() + 0.001f;
            const float radius = param->supportBodyRadius();
            const QVector3D position = it.key() ? it.key()->getPosition() : QVector3D();
            TrelGeneralSupportFactory1 factory;
            const PiecePtr base
                = factory.createSupportBaseInstance(feet, position, style, height, radius);
            if (base) {
                // Style, length, start radius and points are what baseIsCurrent compares later. A
                // value left out here would make the fresh base look stale at once.
                auto node = TreePtr::create();
                node->type = Tree::SUPPORT_BASE;
                node->baseStyle = style;
                node->length = height;
                node->startRadius = node->endRadius = radius;
                node->points = feet;
                node->supportInstance = base;
                base->setTreeRelation(node);
                base->setInstance(it.key());
                // Read before the append, so the index equals the base's place in the list: 12
                // after 12 remaining pieces.
                base->setIndex(int(list->size()));
                list->append(base);
                group->addChild(base);
            }
        }
        if (withBase && feet.isEmpty())
            continue;
        // Comes after the append so that the new base is covered too.
        m_look.changeUnselecteAttribute(list);
    }
    // The scene is to be saved again and its boxes are new.
    if (changed)
        m_listener.supportsChanged();
    m_store.requestDraw();
}

// Spans the foot points stored in the bases, without adding the base radius. Points (10, 20) and
// (30, 5) give x from 10 to 30 and y from 5 to 20, while z runs from 0 to the foot height whatever
// the points hold.
void TrelSupportApply::getFullTrayRect(QVector3D &minPoint, QVector3D &maxPoint) const
{
    const float footHeight = TrelSupportParam::Instance()->footHeight();
    // Starts inside out so that the first point replaces both corners. A minimum still above the
    // maximum tells the caller that no base was found.
    minPoint = QVector3D(9999, 9999, 0);
    maxPoint = QVector3D(-9999, -9999, footHeight);
    for (const QSharedPointer<TrelSupportList> &list : m_store.supportPieces) {
        if (!list)
            continue;
        for (const PiecePtr &piece : std::as_const(*list)) {
            const TreePtr node = piece ? piece->treeRelation() : TreePtr();
            // Only base pieces count; feet standing without a base do not widen the extent.
            if (!node || node->type != Tree::SUPPORT_BASE)
                continue;
            for (const QVector3D &p : std::as_const(node->points)) {
                minPoint.setX(std::min(minPoint.x(), p.x()));
                minPoint.setY(std::min(minPoint.y(), p.y()));
                maxPoint.setX(std::max(maxPoint.x(), p.x()));
                maxPoint.setY(std::max(maxPoint.y(), p.y()));
            }
        }
    }
}
