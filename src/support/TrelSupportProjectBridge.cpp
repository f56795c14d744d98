#include "support/TrelSupportProjectBridge.h"

#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportInstance.h"

#include <QHash>

namespace {

using Tree = TrelSupportTreeData;
using TreePtr = QSharedPointer<TrelSupportTreeData>;
using Node = TrelSupportChainNode;

bool endsLittleSupport(const Tree &node)
{
    const TreePtr below = node.nextNode.toStrongRef();
    if (below && below->type == Tree::SUPPORT_LITTLE)
        return true;
    return !node.preNodes.isEmpty() && node.preNodes.first()
           && node.preNodes.first()->type == Tree::SUPPORT_LITTLE;
}

Tree::SupportDataType typeOf(int type)
{
    return type >= Tree::SUPPORT_NONE && type <= Tree::SUPPORT_BASE ? Tree::SupportDataType(type)
                                                                   : Tree::SUPPORT_NONE;
}

TrelSupportParam::SupportShape shapeOf(int shape)
{
    return shape >= TrelSupportParam::SHAPE_IN_BASE && shape <= TrelSupportParam::SHAPE_OCTAGON
               ? TrelSupportParam::SupportShape(shape)
               : TrelSupportParam::SHAPE_PLUS;
}

// Unknown kinds are taken as the full plate, as the reader takes kinds above it.
TrelSupportParam::BaseStyle baseStyleOf(int kind)
{
    return kind >= TrelSupportParam::BASE_POINT && kind <= TrelSupportParam::BASE_FULL
               ? TrelSupportParam::BaseStyle(kind)
               : TrelSupportParam::BASE_FULL;
}

// One rebuild: pieces of the stored nodes under one group, indices in building order.
class PieceBuilder
{
public:
    explicit PieceBuilder(const QSharedPointer<TrelModelInstance> &instance)
        : m_instance(instance)
    {
        m_supports.pieces = QSharedPointer<TrelSupportList>::create();
        m_supports.group = QSharedPointer<TrelGroup>::create();
    }

    void build(const TreePtr &node);
    void buildBase(const QList<TreePtr> &nodes);
    TrelProjectSupportBridge::Supports result() const { return m_supports; }

private:
    void keep(const QSharedPointer<TrelSupportInstance> &piece, const TreePtr &node,
              bool inFront = false);
    static TreePtr touchNode(Tree::SupportDataType type, const QVector3D &at, float radius);

    QSharedPointer<TrelModelInstance> m_instance;
    TrelGeneralSupportFactory1 m_factory;
    TrelProjectSupportBridge::Supports m_supports;
};

void PieceBuilder::keep(const QSharedPointer<TrelSupportInstance> &piece, const TreePtr &node,
                        bool inFront)
{
    if (!piece)
        return;
    piece->setInstance(m_instance.data());
    piece->setTreeRelation(node);
    piece->setIndex(int(m_supports.pieces->size()));
    node->supportInstance = piece;
    m_supports.pieces->append(piece);
    if (inFront)
        m_supports.group->insertChildAtTheBeginning(piece);
    else
        m_supports.group->addChild(piece);
}

TreePtr PieceBuilder::touchNode(Tree::SupportDataType type, const QVector3D &at, float radius)
{
    auto node = TreePtr::create();
    node->type = type;
    node->startPoint = at;
    node->endPoint = at;
    node->startRadius = radius;
    node->endRadius = radius;
    return node;
}

void PieceBuilder::build(const TreePtr &node)
{
    const QVector3D start = node->startPoint;
    const QVector3D end = node->endPoint;
    const float r1 = node->startRadius;
    const float r2 = node->endRadius;
    switch (node->type) {
    case Tree::SUPPORT_TOUCH:
    case Tree::SUPPORT_INTERNAL_TOUCH:
        // The ends of a little support come again with it.
        if (endsLittleSupport(*node))
            break;
        keep(m_factory.createSupportTouchPointInstance(start, r1), node, true);
        break;
    case Tree::SUPPORT_HEAD:
    case Tree::SUPPORT_LOWER_HEAD:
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
        const TreePtr top = touchNode(Tree::SUPPORT_TOUCH, start, r2);
        const TreePtr bottom = touchNode(Tree::SUPPORT_INTERNAL_TOUCH, end, r2);
        top->nextNode = node;
        node->preNodes = {top};
        node->nextNode = bottom;
        bottom->preNodes.append(node);
        keep(m_factory.createSupportTouchPointInstance(start, r1), top);
        keep(m_factory.createSupportBodyInstance(node->shape, start, end, r1), node);
        keep(m_factory.createSupportTouchPointInstance(end, r1), bottom);
        break;
    }
    default:
        break;
    }
}

void PieceBuilder::buildBase(const QList<TreePtr> &nodes)
{
    TreePtr stored;
    for (const TreePtr &node : nodes) {
        if (node->type == Tree::SUPPORT_BASE) {
            stored = node;
            break;
        }
    }
    if (!stored)
        return;
    const TrelSupportParam::BaseStyle style = stored->baseStyle;
    QList<QVector3D> feet;
    for (const TreePtr &node : nodes) {
        if (node->type != Tree::SUPPORT_FOOT)
            continue;
        node->baseStyle = style;
        if (style != TrelSupportParam::BASE_POINT) {
            node->shape = TrelSupportParam::SHAPE_IN_BASE;
            feet.append(node->endPoint);
        }
    }
    if (feet.isEmpty())
        return;
    const QVector3D center = m_instance ? m_instance->getPosition() : QVector3D();
    auto base = TreePtr::create();
    base->type = Tree::SUPPORT_BASE;
    base->baseStyle = style;
    base->points = feet;
    base->startRadius = stored->startRadius;
    base->length = stored->length;
    keep(m_factory.createSupportBaseInstance(feet, center, style, base->length, base->startRadius),
         base);
}

} // namespace

QList<TreePtr> TrelSupportProjectBridge::toTreeData(const QList<TrelSupportChainNode> &nodes)
{
    QList<TreePtr> tree;
    tree.reserve(nodes.size());
    for (const Node &plain : nodes) {
        auto node = TreePtr::create();
        node->type = typeOf(plain.type);
        node->startPoint = plain.startPoint;
        node->startRadius = plain.startRadius;
        node->endPoint = plain.endPoint;
        node->endRadius = plain.endRadius;
        node->direction = plain.direction;
        node->length = plain.length;
        node->shape = shapeOf(plain.shape);
        node->baseStyle = baseStyleOf(plain.baseKind);
        node->points = plain.points;
        tree.append(node);
    }
    const auto at = [&tree](int position) {
        return position >= 0 && position < tree.size() ? tree.at(position) : TreePtr();
    };
    for (qsizetype k = 0; k < nodes.size(); ++k) {
        const Node &plain = nodes.at(k);
        Tree &node = *tree.at(k);
        node.nextNode = at(plain.next);
        for (int upper : plain.upper) {
            // A node above itself would own itself.
            if (const TreePtr above = at(upper); above && upper != k)
                node.preNodes.append(above);
        }
        // Only bodies own connections, so connections never own each other in a ring.
        if (node.type == Tree::SUPPORT_BODY) {
            for (int connection : plain.connections) {
                if (const TreePtr c = at(connection))
                    node.connections.append(c);
            }
        }
        if (node.type == Tree::SUPPORT_CONNECTION) {
            for (int end : plain.connectionEnds) {
                if (const TreePtr body = at(end))
                    node.connectedBodies.append(body.data());
            }
        }
    }
    return tree;
}

TrelSupportChains TrelSupportProjectBridge::chainsOf(const TrelModelInstance &instance,
                                                     const TrelSupportList &pieces) const
{
    Q_UNUSED(instance);
    // Every node behind a piece and every node linked to one, pieces' nodes first.
    QList<TreePtr> order;
    QHash<const Tree *, int> position;
    QHash<const Tree *, int> pieceOf;
    const auto add = [&](const TreePtr &node) {
        if (node && !position.contains(node.data())) {
            position.insert(node.data(), int(order.size()));
            order.append(node);
        }
    };
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        const QSharedPointer<TrelSupportInstance> &piece = pieces.at(k);
        const TreePtr node = piece ? piece->treeRelation() : TreePtr();
        add(node);
        // The position in this list, not the stored index: indices link records in the
        // file and must not repeat, which a stale index after editing could.
        if (node && !pieceOf.contains(node.data()))
            pieceOf.insert(node.data(), int(k));
    }
    for (qsizetype k = 0; k < order.size(); ++k) {
        const TreePtr node = order.at(k);
        for (const TreePtr &above : node->preNodes)
            add(above);
        add(node->nextNode.toStrongRef());
        for (const TreePtr &connection : node->connections)
            add(connection);
    }

    const auto positionOf = [&position](const Tree *node) { return position.value(node, -1); };
    TrelSupportChains chains;
    chains.nodes.reserve(order.size());
    for (const TreePtr &node : order) {
        Node plain;
        plain.type = int(node->type);
        plain.startPoint = node->startPoint;
        plain.startRadius = node->startRadius;
        plain.endPoint = node->endPoint;
        plain.endRadius = node->endRadius;
        plain.direction = node->direction;
        plain.length = node->length;
        plain.shape = int(node->shape);
        plain.baseKind = int(node->baseStyle);
        for (const TreePtr &above : node->preNodes) {
            if (above)
                plain.upper.append(positionOf(above.data()));
        }
        plain.next = positionOf(node->nextNode.toStrongRef().data());
        plain.points = node->points;
        plain.pieceIndex = pieceOf.value(node.data(), -1);
        // A joined body known to no piece cannot be followed safely: left out.
        for (const Tree *body : node->connectedBodies) {
            if (position.contains(body))
                plain.connectionEnds.append(positionOf(body));
        }
        for (const TreePtr &connection : node->connections) {
            if (connection)
                plain.connections.append(positionOf(connection.data()));
        }
        chains.nodes.append(plain);
    }
    for (const QSharedPointer<TrelSupportInstance> &piece : pieces) {
        const TreePtr node = piece ? piece->treeRelation() : TreePtr();
        chains.pieceNodes.append(node ? positionOf(node.data()) : -1);
    }
    return chains;
}

TrelProjectSupportBridge::Supports
TrelSupportProjectBridge::buildSupports(const QSharedPointer<TrelModelInstance> &instance,
                                        const QList<TrelSupportChainNode> &nodes,
                                        const std::atomic<bool> *cancelFlag)
{
    const QList<TreePtr> tree = toTreeData(nodes);
    PieceBuilder builder(instance);
    bool canceled = false;
    for (const TreePtr &node : tree) {
        builder.build(node);
        if (cancelFlag && cancelFlag->load()) {
            canceled = true;
            break;
        }
    }
    if (!canceled)
        builder.buildBase(tree);

    // Nodes without a piece go with this list; plain links to them would dangle.
    for (const TreePtr &node : tree) {
        node->connectedBodies.removeIf(
            [](const Tree *body) { return body->supportInstance.isNull(); });
    }
    return builder.result();
}

void TrelSupportProjectBridge::installProcessBridge()
{
    static TrelSupportProjectBridge bridge;
    TrelProjectSupportBridge::install(&bridge);
}
