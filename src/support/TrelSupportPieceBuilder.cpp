/*
 * Turns nodes of a support tree into scene pieces: build() picks the factory call for the node's
 * type, and keep() links the result to its node, numbers it and adds it to the list and the group.
 * buildBase() works on the whole node list instead: it marks the feet with the chosen style and
 * makes one base under them, which also goes through keep(). storedBase() reads back the settings
 * that buildBase() wrote into a base node. A foot takes its shape from its node at the moment it
 * is built, so a shape set by buildBase() reaches only feet built after it.
 */
#include "support/TrelSupportPieceBuilder.h"

#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportTreeData.h"

namespace {

using Tree = TrelSupportTreeData;
using TreePtr = QSharedPointer<TrelSupportTreeData>;

// Looks both ways along the chain: the upper touch point has the little support as its next node,
// the lower one has it as its first previous node.
bool endsLittleSupport(const Tree &node)
{
    // The link forward is weak, so it is held for the check; a node that is gone reads as null and
    // counts as no neighbour.
    const TreePtr below = node.nextNode.toStrongRef();
    if (below && below->type == Tree::SUPPORT_LITTLE)
        return true;
    return !node.preNodes.isEmpty() && node.preNodes.first()
           && node.preNodes.first()->type == Tree::SUPPORT_LITTLE;
}

TreePtr touchNode(Tree::SupportDataType type, const QVector3D &at, float radius)
{
    auto node = TreePtr::create();
    node->type = type;
    node->startPoint = at;
    node->endPoint = at;
    node->startRadius = radius;
    node->endRadius = radius;
    return node;
}

} // namespace

TrelSupportPieceBuilder::TrelSupportPieceBuilder(TrelSupportFactory &factory,
                                                 TrelModelInstance *instance,
                                                 QSharedPointer<TrelGroup> group,
                                                 QSharedPointer<PieceList> pieces)
    : m_factory(factory)
    , m_instance(instance)
    , m_group(std::move(group))
    , m_pieces(std::move(pieces))
{}

// Acts on pieces built after the call, and nothing switches the mode back off.
void TrelSupportPieceBuilder::useEditingRules(float touchRadius, float headStartRadius,
                                              int indexBase)
{
    m_editing = true;
    m_touchRadius = touchRadius;
    m_headStartRadius = headStartRadius;
    m_indexBase = indexBase;
}

void TrelSupportPieceBuilder::keep(const QSharedPointer<TrelSupportInstance> &piece,
                                   const Node &node, bool inFront)
{
    // A null piece changes neither the node, the list nor the group, so it uses up no index.
    if (!piece)
        return;
    piece->setTreeRelation(node);
    if (!m_editing || m_instance) {
        piece->setInstance(m_instance);
        // The list size is read before the append: with an index base of 5 and two pieces in the
        // list, the new piece gets 7.
        piece->setIndex(m_indexBase + int(m_pieces->size()));
    }
    node->supportInstance = piece;
    m_pieces->append(piece);
    if (inFront && !m_editing)
        m_group->insertChildAtTheBeginning(piece);
    else
        m_group->addChild(piece);
}

void TrelSupportPieceBuilder::build(const Node &node)
{
    // Set even when the node gets no piece below.
    node->marked = true;
    const QVector3D start = node->startPoint;
    const QVector3D end = node->endPoint;
    const float r1 = node->startRadius;
    const float r2 = node->endRadius;
    switch (node->type) {
    case Tree::SUPPORT_TOUCH:
    case Tree::SUPPORT_INTERNAL_TOUCH:
        // The ends of a stored little support come again with it.
        if (!m_editing && endsLittleSupport(*node))
            break;
        keep(m_factory.createSupportTouchPointInstance(start, m_editing ? m_touchRadius : r1), node,
             true);
        break;
    case Tree::SUPPORT_HEAD:
        keep(
            m_factory.createSupportHeadInstance(start, end, m_editing ? m_headStartRadius : r1, r2),
            node);
        break;
    case Tree::SUPPORT_LOWER_HEAD:
        // The lower head keeps the radii of its node in both modes; only the upper head's start
        // follows the editing radius.
        keep(m_factory.createSupportHeadInstance(start, end, r1, r2), node);
        break;
    case Tree::SUPPORT_JOINT:
    case Tree::SUPPORT_LOWER_JOINT:
        keep(m_factory.createSupportJointInstance(start, r1), node);
        break;
    case Tree::SUPPORT_BODY:
        keep(m_factory.createSupportBodyInstance(node->shape, start, end, r1), node);
        break;
    case Tree::SUPPORT_FOOT:
        keep(m_factory.createSupportFootInstance(node->shape, start, end, r1), node);
        break;
    case Tree::SUPPORT_CONNECTION:
        keep(m_factory.createSupportConnectionInstance(node->shape, start, end, r1, r2), node);
        break;
    case Tree::SUPPORT_LITTLE: {
        // One stored node stands for a whole small support: a ball at each end, the
        // ends' nodes made here and linked to it.
        // A stored node keeps the ball radius as its end radius; a hand-made one has one
        // radius for all three pieces.
        const float ends = m_editing ? r1 : r2;
        const TreePtr top = touchNode(Tree::SUPPORT_TOUCH, start, ends);
        const TreePtr bottom = touchNode(Tree::SUPPORT_INTERNAL_TOUCH, end, ends);
        // These are the links endsLittleSupport() follows. preNodes holds strong pointers, so the
        // body's node keeps top alive and bottom keeps the body's node alive; nextNode keeps
        // nothing alive.
        top->nextNode = node;
        node->preNodes = {top};
        node->nextNode = bottom;
        bottom->preNodes.append(node);
        // Kept in the order ball, body, ball, so the three get consecutive indices and go to the
        // end of the group in both modes.
        keep(m_factory.createSupportTouchPointInstance(start, r1), top);
        keep(m_factory.createSupportBodyInstance(node->shape, start, end, r1), node);
        keep(m_factory.createSupportTouchPointInstance(end, r1), bottom);
        break;
    }
    // A base node lands here too, since its piece comes from buildBase().
    default:
        break;
    }
}

// The first base node in the list wins. Without one, settings stays untouched, so defaults the
// caller put there remain.
bool TrelSupportPieceBuilder::storedBase(const QList<Node> &nodes, BaseSettings &settings)
{
    for (const Node &node : nodes) {
        if (node && node->type == Tree::SUPPORT_BASE) {
            settings.style = node->baseStyle;
            settings.radius = node->startRadius;
            settings.height = node->length;
            return true;
        }
    }
    return false;
}

void TrelSupportPieceBuilder::buildBase(const QList<Node> &nodes, const BaseSettings &settings)
{
    const TrelSupportParam::BaseStyle style = settings.style;
    QList<QVector3D> feet;
    for (const Node &node : nodes) {
        if (!node || node->type != Tree::SUPPORT_FOOT)
            continue;
        // Each foot records the style, also for BASE_POINT, where its shape stays as it is.
        node->baseStyle = style;
        if (style != TrelSupportParam::BASE_POINT) {
            node->shape = TrelSupportParam::SHAPE_IN_BASE;
            feet.append(node->endPoint);
        }
    }
    // Also the way out for BASE_POINT, which collects no feet.
    if (feet.isEmpty())
        return;
    const QVector3D center = m_instance ? m_instance->getPosition() : QVector3D();
    auto base = TreePtr::create();
    base->type = Tree::SUPPORT_BASE;
    base->baseStyle = style;
    base->points = feet;
    // Radius and height go into the fields where storedBase() looks for them.
    base->startRadius = settings.radius;
    base->length = settings.height;
    keep(m_factory.createSupportBaseInstance(feet, center, style, base->length, base->startRadius),
         base);
}
