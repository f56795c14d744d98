/*
 * Translates between support nodes linked by pointers and a flat list in which a link is a
 * position and -1 means no link. Reading creates the nodes first and links them second, then has a
 * piece builder make the pieces in list order, followed by the stored base. Writing gathers the
 * nodes reachable from the pieces first, so that their positions are known before any link is
 * written. Links to the node below are weak and links to the nodes above are owning, while joined
 * bodies are raw pointers that need pruning before the node list goes away.
 */
#include "support/TrelSupportProjectBridge.h"

#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportPieceBuilder.h"

#include <QHash>

namespace {

using Tree = TrelSupportTreeData;
using TreePtr = QSharedPointer<TrelSupportTreeData>;
using ChainNode = TrelSupportChainNode;

// The range is checked before the cast because the stored type is a plain int. An unknown type
// becomes SUPPORT_NONE instead of dropping the node, which would shift the positions that links
// refer to.
Tree::SupportDataType typeOf(int type)
{
    return type >= Tree::SUPPORT_NONE && type <= Tree::SUPPORT_BASE ? Tree::SupportDataType(type)
                                                                    : Tree::SUPPORT_NONE;
}

// A shape outside the enum's range, negative ones included, falls back to the plus section.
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

} // namespace

// Two passes are needed because a link may point forward to a node that does not exist yet. Node k
// of the result belongs to node k of the input; pieceIndex is not read here.
QList<TreePtr> TrelSupportProjectBridge::toTreeData(const QList<TrelSupportChainNode> &nodes)
{
    QList<TreePtr> tree;
    tree.reserve(nodes.size());
    for (const ChainNode &plain : nodes) {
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
    // Positions come from stored data, so -1 and anything past the end give a null pointer, which
    // the callers below treat as no link.
    const auto at = [&tree](int position) {
        return position >= 0 && position < tree.size() ? tree.at(position) : TreePtr();
    };
    for (qsizetype k = 0; k < nodes.size(); ++k) {
        const ChainNode &plain = nodes.at(k);
        Tree &node = *tree.at(k);
        node.nextNode = at(plain.next);
        // In a list of three, node 2 with upper positions 1, 2 and 9 keeps only 1: 2 is the node
        // itself and 9 lies outside the list.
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
            // These are raw pointers that own nothing, so they hold only while the tree list or
            // another owner keeps the body alive.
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
    // Serves both as the lookup for links and as the set of nodes already collected; the order
    // list keeps the keyed nodes alive.
    QHash<const Tree *, int> position;
    // When two pieces share a node, the first piece's position is kept.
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
    // The list grows while it is walked, so its size is read again on each turn. The loop ends,
    // even on rings, because add takes a node only once.
    for (qsizetype k = 0; k < order.size(); ++k) {
        // The pointer is copied, not referenced, since add may reallocate the list.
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
        ChainNode plain;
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
        // A missing node below looks up a null key, which add never stores, and so gives -1.
        plain.next = positionOf(node->nextNode.toStrongRef().data());
        plain.points = node->points;
        // Nodes reached only through links have no piece in the list and get -1.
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
        // Pieces without a node still get an entry, -1, so that entry k keeps matching piece k.
        chains.pieceNodes.append(node ? positionOf(node.data()) : -1);
    }
    return chains;
}

// On cancel the pieces built so far are returned, without the base. The result does not tell a
// canceled run from a full one, so the caller has to look at the flag itself.
TrelProjectSupportBridge::Supports
TrelSupportProjectBridge::buildSupports(const QSharedPointer<TrelModelInstance> &instance,
                                        const QList<TrelSupportChainNode> &nodes,
                                        const std::atomic<bool> *cancelFlag)
{
    const QList<TreePtr> tree = toTreeData(nodes);
    TrelProjectSupportBridge::Supports supports;
    supports.pieces = QSharedPointer<TrelSupportList>::create();
    supports.group = QSharedPointer<TrelGroup>::create();
    TrelGeneralSupportFactory1 factory;
    TrelSupportPieceBuilder builder(factory, instance.data(), supports.group, supports.pieces);
    bool canceled = false;
    for (const TreePtr &node : tree) {
        builder.build(node);
        // Read after a node is built, so a flag set beforehand still lets the first node through.
        if (cancelFlag && cancelFlag->load()) {
            canceled = true;
            break;
        }
    }
    TrelSupportPieceBuilder::BaseSettings base;
    if (!canceled && TrelSupportPieceBuilder::storedBase(tree, base))
        builder.buildBase(tree, base);

    // Nodes without a piece go with this list; plain links to them would dangle.
    for (const TreePtr &node : tree) {
        // Runs while the tree list still owns the nodes, since the test dereferences the raw body
        // pointers.
        node->connectedBodies.removeIf(
            [](const Tree *body) { return body->supportInstance.isNull(); });
    }
    return supports;
}

void TrelSupportProjectBridge::installProcessBridge()
{
    // Built at the first call and kept until the process exits, so the installed pointer stays
    // valid; a repeated call installs the same object.
    static TrelSupportProjectBridge bridge;
    TrelProjectSupportBridge::install(&bridge);
}
