// Support editing: the edit state, the edit style, hand-placed supports entering and leaving
// the scene, and the bases rebuilt when edits are applied.

#include "support/TrelSupportManager.h"

#include "render/TrelSceneNode.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportChangeVistors.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportParam.h"
#include "support/TrelSupportPieceBuilder.h"
#include "support/TrelSupportPieces.h"
#include "support/TrelSupportTreeData.h"

#include <algorithm>

namespace {

using Tree = TrelSupportTreeData;
using TreePtr = QSharedPointer<TrelSupportTreeData>;
using PiecePtr = QSharedPointer<TrelSupportInstance>;

// Covers touch points on the model and internal touch points alike, so both kinds go to the front
// of the group when supports are added.
bool isTouchPiece(const TrelSupportInstance &piece)
{
    const int type = piece.getSupportDataType();
    return type == Tree::SUPPORT_TOUCH || type == Tree::SUPPORT_INTERNAL_TOUCH;
}

} // namespace

// Shared by starting and applying an edit: both begin with nothing selected and differ only in the
// flag given to the pieces.
void TrelSupportManager::changeSupportState(bool inEdit)
{
    // Has to run before the clear, while the map still names the pieces that were selected.
    resetAllSelectedAttribute();
    m_selectedSupports.clear();
    for (const QSharedPointer<TrelSupportList> &list : std::as_const(m_supportPieces))
        if (list)
            for (const PiecePtr &piece : std::as_const(*list))
                if (piece)
                    piece->setInEdit(inEdit);
    requestDraw();
}

void TrelSupportManager::startEditSupport()
{
    changeSupportState(true);
}

void TrelSupportManager::applyEditSupport()
{
    changeSupportState(false);
    // The flag is already off here, and the reset comes after the rebuild so that it also reaches
    // bases that have just been made.
    generateAllSupportsBase();
    resetAllSupportAttribute();
    requestDraw();
}

void TrelSupportManager::endEditSupport()
{
    // Unlike applying, this step neither clears the selection map nor rebuilds the bases.
    resetAllSupportAttribute();
    requestDraw();
}

void TrelSupportManager::changeEditMode(QString mode)
{
    emit sig_supportEditModeChanged(mode);
}

void TrelSupportManager::editCustomerGenerateChanged()
{
    // The same order as when editing starts: first the look, then the map. The in-edit flags stay
    // as they are, since the edit goes on.
    resetAllSelectedAttribute();
    m_selectedSupports.clear();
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
        // The strut's own body list is only read, never changed, which is what makes the unlinking
        // reversible.
        for (TrelSupportTreeData *body : std::as_const(strut->connectedBodies)) {
            if (!body)
                continue;
            // Linking checks for the strut first because a new strut is already in its bodies'
            // connections. For a strut between A and B, the first add changes nothing, an undo
            // removes it from both, and a redo appends it once to each.
            if (!linked)
                body->connections.removeAll(strut);
            else if (!body->connections.contains(strut))
                body->connections.append(strut);
        }
    }
}

} // namespace

void TrelSupportManager::onInternalEditAddSupports(TrelSupportGroupMap groups,
                                                   TrelSupportListMap pieces)
{
    // Only the keys of groups are used: the pieces come from the other map, and the group they
    // join is the one registered here. A null key stands for supports on no model.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        TrelModelInstance *instance = it.key();
        const QSharedPointer<TrelSupportList> added = pieces.value(instance);
        if (!added)
            continue;
        linkStruts(*added, true);
        if (!instance) {
            // No model: listed exactly while hanging under the container.
            for (const PiecePtr &piece : std::as_const(*added))
                putBack(nullptr, piece);
            continue;
        }
        // A model's first support brings its group and list into being together. They enter the
        // maps only after the group has been attached, so a failed attach leaves no entry for a
        // group outside the scene.
        if (!m_supportGroups.contains(instance)) {
            const auto group = QSharedPointer<TrelGroup>::create();
            if (!attachGroup(group))
                break;
            m_supportGroups.insert(instance, group);
            m_supportPieces.insert(instance, QSharedPointer<TrelSupportList>::create());
        }
        const QSharedPointer<TrelGroup> group = m_supportGroups.value(instance);
        // A reference into the map, so a list created for a null entry is stored there and not
        // just held locally.
        QSharedPointer<TrelSupportList> &list = m_supportPieces[instance];
        if (!list)
            list = QSharedPointer<TrelSupportList>::create();
        for (const PiecePtr &piece : std::as_const(*added)) {
            if (!piece)
                continue;
            // The list keeps the order of arrival while the group does not: adding T1, H, T2,
            // where the T are touch points, to an empty group lists them as T1, H, T2 but leaves
            // the children as T2, T1, H.
            list->append(piece);
            // Touch points first, as generation orders them.
            if (isTouchPiece(*piece))
                group->insertChildAtTheBeginning(piece);
            else
                group->addChild(piece);
        }
        changeUnselecteAttribute(added);
    }
    emit sig_supportChanged();
    requestDraw();
}

void TrelSupportManager::onInternalEditRemoveSupports(TrelSupportGroupMap groups,
                                                      TrelSupportListMap pieces)
{
    // The group stays, also when it is left empty; an empty list counts as no supports.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        // As with adding, groups supplies just the keys, and a null key reaches takeOut for pieces
        // that stand on no model.
        const QSharedPointer<TrelSupportList> removed = pieces.value(it.key());
        if (!removed)
            continue;
        for (const PiecePtr &piece : std::as_const(*removed))
            takeOut(it.key(), piece);
        linkStruts(*removed, false);
    }
    emit sig_supportChanged();
    requestDraw();
}

// --- pieces from hand-made chains ------------------------------------------------------

namespace {

QSharedPointer<TrelSupportList> buildEdited(TrelModelInstance *instance,
                                            const QSharedPointer<TrelGroup> &group,
                                            const QList<TreePtr> &nodes, int indexBase)
{
    // The builder fills this list as it goes. The result is never null, and without a group it is
    // empty.
    auto pieces = QSharedPointer<TrelSupportList>::create();
    if (!group)
        return pieces;
    const TrelSupportParam *param = TrelSupportParam::Instance();
    const float touch = param->supportTouchPointRadius();
    TrelGeneralSupportFactory1 factory;
    TrelSupportPieceBuilder builder(factory, instance, group, pieces);
    // The second value is the head rate times the touch radius: a radius of 0.3 and a rate of 2
    // give 0.6. Both are read once, so every node of the call gets the same sizes.
    builder.useEditingRules(touch, param->currentTouchHeadRate() * touch, indexBase);
    for (const TreePtr &node : nodes)
        if (node)
            builder.build(node);
    return pieces;
}

} // namespace

QSharedPointer<TrelSupportList>
TrelSupportManager::generateSupportInstance(TrelModelInstance *instance,
                                            QSharedPointer<TrelGroup> &group,
                                            QList<QSharedPointer<TrelSupportTreeData>> &nodes)
{
    // Indexing continues after the model's pieces: with 12 listed it starts at 12, with no list at
    // 0. The count is read, not reserved, so a second call before these pieces are added starts at
    // the same number.
    const QSharedPointer<TrelSupportList> existing = m_supportPieces.value(instance);
    return buildEdited(instance, group, nodes, existing ? int(existing->size()) : 0);
}

QSharedPointer<TrelSupportList>
TrelSupportManager::generateSupportInstance(QSharedPointer<TrelGroup> &group,
                                            QList<QSharedPointer<TrelSupportTreeData>> &nodes)
{
    return buildEdited(nullptr, group, nodes, 0);
}

// --- bases ------------------------------------------------------------------------------

void TrelSupportManager::generateAllSupportsBase()
{
    // Works model by model: old bases are taken out, feet are reshaped and their lower ends
    // collected, then one new base is made through those ends.
    const TrelSupportParam *param = TrelSupportParam::Instance();
    const TrelSupportParam::BaseStyle style = param->baseStyle();
    bool changed = false;
    for (auto it = m_supportPieces.cbegin(); it != m_supportPieces.cend(); ++it) {
        // A shared copy of the pointer: the pieces change below, but the map being iterated does
        // not.
        const QSharedPointer<TrelSupportList> list = it.value();
        const QSharedPointer<TrelGroup> group = m_supportGroups.value(it.key());
        if (!list || !group)
            continue;
        const bool withBase = style != TrelSupportParam::BASE_POINT;
        // Without a base style, a model that has no base piece is left untouched, its feet
        // included.
        if (!withBase && std::none_of(list->cbegin(), list->cend(), [](const PiecePtr &p) {
                return p && p->getSupportDataType() == Tree::SUPPORT_BASE;
            }))
            continue;
        QList<QVector3D> feet;
        for (qsizetype i = 0; i < list->size(); ++i) {
            // Copying the pointer keeps the piece alive while it is removed from the group and the
            // list.
            const PiecePtr piece = list->at(i);
            const TreePtr node = piece ? piece->treeRelation() : TreePtr();
            if (!node)
                continue;
            if (node->type == Tree::SUPPORT_BASE) {
                group->removeChild(piece);
                // Stepping back keeps the next piece from being skipped: after removing index 3, i
                // becomes 2 and the loop returns to 3, where the following piece now sits. The
                // index is signed, so a base at 0 works too.
                list->removeAt(i);
                --i;
                changed = true;
            } else if (node->type == Tree::SUPPORT_FOOT) {
                auto *foot = dynamic_cast<TrelSupportFoot *>(piece.data());
                if (!foot)
                    continue;
                node->baseStyle = style;
                // A foot standing in a base has the plain shape of the base's feet.
                TrelFootDataChangedVistor visitor;
                visitor.setShape(withBase ? TrelSupportParam::SHAPE_IN_BASE
                                          : param->supportShape());
                piece->accept(visitor);
                if (visitor.newSupportData())
                    foot->setData(visitor.newSupportData());
                // Read after the new data is set, so the base is built from the feet in their
                // final shape.
                if (withBase)
                    feet.append(foot->endPoint());
                changed = true;
            }
        }
        if (withBase && !feet.isEmpty()) {
            // Slightly more than the foot height: a foot height of 0.5 gives 0.501.
            const float height = param->footHeight() + 0.001f;
            const float radius = param->supportBodyRadius();
            const QVector3D position = it.key() ? it.key()->getPosition() : QVector3D();
            TrelGeneralSupportFactory1 factory;
            const PiecePtr base
                = factory.createSupportBaseInstance(feet, position, style, height, radius);
            if (base) {
                auto node = TreePtr::create();
                node->type = Tree::SUPPORT_BASE;
                node->baseStyle = style;
                node->length = height;
                node->startRadius = node->endRadius = radius;
                // These points are what getFullTrayRect later reads as the outline of the base.
                node->points = feet;
                node->supportInstance = base;
                base->setTreeRelation(node);
                base->setInstance(it.key());
                // Taken before the append, so the index equals the base's position in the list.
                base->setIndex(int(list->size()));
                list->append(base);
                group->addChild(base);
            }
        }
        if (withBase && feet.isEmpty())
            continue;
        changeUnselecteAttribute(list);
    }
    // The scene is to be saved again and its boxes are new.
    if (changed)
        emit sig_supportChanged();
    requestDraw();
}

void TrelSupportManager::getFullTrayRect(QVector3D &minPoint, QVector3D &maxPoint) const
{
    const float footHeight = TrelSupportParam::Instance()->footHeight();
    // The limits start inverted so that the first point replaces both. Points (10, 20) and (30, 5)
    // give a minimum of (10, 5) and a maximum of (30, 20), while z keeps its starting values.
    minPoint = QVector3D(9999, 9999, 0);
    maxPoint = QVector3D(-9999, -9999, footHeight);
    for (const QSharedPointer<TrelSupportList> &list : m_supportPieces) {
        if (!list)
            continue;
        for (const PiecePtr &piece : std::as_const(*list)) {
            const TreePtr node = piece ? piece->treeRelation() : TreePtr();
            if (!node || node->type != Tree::SUPPORT_BASE)
                continue;
            // The points are used as stored, with neither the base's radius nor the model's
            // position added.
            for (const QVector3D &p : std::as_const(node->points)) {
                minPoint.setX(std::min(minPoint.x(), p.x()));
                minPoint.setY(std::min(minPoint.y(), p.y()));
                maxPoint.setX(std::max(maxPoint.x(), p.x()));
                maxPoint.setY(std::max(maxPoint.y(), p.y()));
            }
        }
    }
}
