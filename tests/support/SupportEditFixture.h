#pragma once

// Supports for the editing tests: chain nodes linked as generation links them, turned into
// pieces by the real factory and piece builder, and handed to a fresh manager with a real
// container node and an undo stack of eight places.

#include "render/TrelRenderSceneVistor.h"
#include "render/TrelSceneNode.h"
#include "scene/RequestDrawCallBack.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelUIDelegate.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportParam.h"
#include "support/TrelSupportPieceBuilder.h"
#include "support/TrelSupportTreeData.h"

#include <QList>
#include <QSharedPointer>
#include <QUndoStack>

namespace SupportEditFixture {

using Node = TrelSupportTreeData;
using NodePtr = QSharedPointer<TrelSupportTreeData>;
using Piece = QSharedPointer<TrelSupportInstance>;

inline NodePtr node(Node::SupportDataType type, QVector3D start, QVector3D end, float r1, float r2)
{
    auto n = NodePtr::create();
    n->type = type;
    n->startPoint = start;
    n->endPoint = end;
    n->startRadius = r1;
    n->endRadius = r2;
    const bool towardsTouch = type == Node::SUPPORT_HEAD || type == Node::SUPPORT_LOWER_HEAD;
    n->direction = (towardsTouch ? start - end : end - start).normalized();
    n->length = type == Node::SUPPORT_TOUCH || type == Node::SUPPORT_INTERNAL_TOUCH
                    ? r1
                    : (end - start).length();
    return n;
}

// upper lies above lower in the chain.
inline void link(const NodePtr &upper, const NodePtr &lower)
{
    upper->nextNode = lower;
    lower->preNodes.append(upper);
}

inline void chain(const QList<NodePtr> &topDown)
{
    for (qsizetype k = 1; k < topDown.size(); ++k)
        link(topDown.at(k - 1), topDown.at(k));
}

// touch, head, joint, body down to z = 1, foot to the tray; touch radius 0.3, head start
// 0.3, body radius 0.5.
inline QList<NodePtr> post(float x, float y, float top = 10.0f)
{
    const QVector3D t(x, y, top), h(x, y, top - 1.0f), b(x, y, 1.0f), f(x, y, 0.0f);
    QList<NodePtr> nodes{
        node(Node::SUPPORT_TOUCH, t, t, 0.3f, 0.3f), node(Node::SUPPORT_HEAD, t, h, 0.3f, 0.5f),
        node(Node::SUPPORT_JOINT, h, h, 0.5f, 0.5f), node(Node::SUPPORT_BODY, h, b, 0.5f, 0.5f),
        node(Node::SUPPORT_FOOT, b, f, 0.5f, 0.5f)};
    chain(nodes);
    return nodes;
}

// A support landing on the model: touch, head, joint, body, lower joint, lower head,
// internal touch (top down).
inline QList<NodePtr> onModel(float x, float y)
{
    const QVector3D t(x, y, 10), h(x, y, 9), l(x, y, 4), m(x, y, 3);
    QList<NodePtr> nodes{node(Node::SUPPORT_TOUCH, t, t, 0.3f, 0.3f),
                         node(Node::SUPPORT_HEAD, t, h, 0.3f, 0.5f),
                         node(Node::SUPPORT_JOINT, h, h, 0.5f, 0.5f),
                         node(Node::SUPPORT_BODY, h, l, 0.5f, 0.5f),
                         node(Node::SUPPORT_LOWER_JOINT, l, l, 0.5f, 0.5f),
                         node(Node::SUPPORT_LOWER_HEAD, m, l, 0.25f, 0.5f),
                         node(Node::SUPPORT_INTERNAL_TOUCH, m, m, 0.25f, 0.25f)};
    chain(nodes);
    return nodes;
}

// Two branches into a trunk on a foot. Order: branch A (touch, head, joint, body), branch
// B (the same), merge joint, trunk body, foot.
inline QList<NodePtr> tree(float x, float y)
{
    const QVector3D merge(x, y, 6);
    QList<NodePtr> nodes;
    for (const float dx : {-2.0f, 2.0f}) {
        const QVector3D t(x + dx, y, 12), h(x + dx, y, 11);
        const QList<NodePtr> branch{node(Node::SUPPORT_TOUCH, t, t, 0.3f, 0.3f),
                                    node(Node::SUPPORT_HEAD, t, h, 0.3f, 0.5f),
                                    node(Node::SUPPORT_JOINT, h, h, 0.5f, 0.5f),
                                    node(Node::SUPPORT_BODY, h, merge, 0.5f, 0.5f)};
        chain(branch);
        nodes += branch;
    }
    const QVector3D b(x, y, 1), f(x, y, 0);
    const NodePtr m = node(Node::SUPPORT_JOINT, merge, merge, 0.5f, 0.5f);
    const NodePtr trunk = node(Node::SUPPORT_BODY, merge, b, 0.5f, 0.5f);
    const NodePtr foot = node(Node::SUPPORT_FOOT, b, f, 0.5f, 0.5f);
    link(nodes.at(3), m);
    link(nodes.at(7), m);
    chain({m, trunk, foot});
    nodes << m << trunk << foot;
    return nodes;
}

// A strut between two bodies.
inline NodePtr strut(const NodePtr &from, const NodePtr &to)
{
    const QVector3D a = from->startPoint + QVector3D(0, 0, -2);
    const QVector3D b = to->startPoint + QVector3D(0, 0, -4);
    NodePtr c = node(Node::SUPPORT_CONNECTION, a, b, 0.3f, 0.3f);
    c->connectedBodies = {from.data(), to.data()};
    from->connections.append(c);
    to->connections.append(c);
    return c;
}

// A support standing on the tray by itself: a body from top down to its foot at z 1.
inline QList<NodePtr> standing(float x, float y, float top = 8.0f, float r = 0.5f)
{
    QList<NodePtr> nodes{node(Node::SUPPORT_BODY, {x, y, top}, {x, y, 1}, r, r),
                         node(Node::SUPPORT_FOOT, {x, y, 1}, {x, y, 0}, r, r)};
    chain(nodes);
    return nodes;
}

// The node of the first piece of the type.
inline NodePtr nodeOfType(const QSharedPointer<TrelSupportList> &list, Node::SupportDataType t)
{
    if (list)
        for (const QSharedPointer<TrelSupportInstance> &p : std::as_const(*list))
            if (p && p->treeRelation() && p->treeRelation()->type == t)
                return p->treeRelation();
    return {};
}

inline Piece pieceOf(const NodePtr &n)
{
    return n->supportInstance.toStrongRef();
}

struct Supports
{
    QSharedPointer<TrelGroup> group = QSharedPointer<TrelGroup>::create();
    QSharedPointer<TrelSupportList> pieces = QSharedPointer<TrelSupportList>::create();
};

inline Supports build(TrelModelInstance *model, const QList<NodePtr> &nodes)
{
    Supports s;
    TrelGeneralSupportFactory1 factory;
    TrelSupportPieceBuilder builder(factory, model, s.group, s.pieces);
    for (const NodePtr &n : nodes)
        builder.build(n);
    return s;
}

class RecordingDelegate : public TrelUIDelegate
{
public:
    QList<NotifySelectedSupportArgs> told;
    void onSelectedOneWholeSupports(const NotifySelectedSupportArgs &args) override
    {
        told.append(args);
    }
};

class DrawCounter : public RequestDrawCallBack
{
public:
    int draws = 0;
    void requestDraw() override { ++draws; }
};

// A fresh manager per test with its container node, stack and delegate.
struct Bench
{
    QSharedPointer<TrelSceneNode> container = QSharedPointer<TrelSceneNode>::create();
    QUndoStack stack;
    RecordingDelegate delegate;
    DrawCounter draw;
    TrelSupportManager manager;
    QSharedPointer<TrelModelInstance> a = QSharedPointer<TrelModelInstance>::create();
    QSharedPointer<TrelModelInstance> b = QSharedPointer<TrelModelInstance>::create();

    Bench()
    {
        stack.setUndoLimit(8);
        manager.setSupportContainerNode(container);
        manager.setUndoRedoStack(&stack);
        manager.addUIDelegate(&delegate);
        manager.setRequestDrawCallBack(&draw);
    }
    ~Bench() { stack.clear(); }

    // The supports as one generation step (then taken off the history).
    Supports give(TrelModelInstance *model, const QList<NodePtr> &nodes)
    {
        Supports s = build(model, nodes);
        manager.internalAddSupportByInstance({{model, s.group}}, {{model, s.pieces}});
        return s;
    }

    // Pieces hanging under the container node, on no model.
    Supports giveDetached(const QList<NodePtr> &nodes)
    {
        Supports s = build(nullptr, nodes);
        for (const Piece &p : std::as_const(*s.pieces)) {
            manager.detachedSupports()->append(p);
            container->addChild(p);
        }
        return s;
    }
};

// A render pass from matrix view leaves the container's facing normal and angle.
inline void viewFrom(TrelSceneNode &container, const QMatrix4x4 &view)
{
    container.setShowClipEnable(false);
    container.setSupportEditShowEnable(true);
    TrelRenderSceneVistor render;
    render.pushModelViewMatrix(view);
    container.accept(render);
}

inline int countIn(const TrelSupportList &list, const Piece &p)
{
    return int(list.count(p));
}

inline int childCount(const TrelGroup &group, const Piece &p)
{
    int n = 0;
    for (const auto &child : group.getChildren())
        n += child.data() == p.data() ? 1 : 0;
    return n;
}

} // namespace SupportEditFixture
