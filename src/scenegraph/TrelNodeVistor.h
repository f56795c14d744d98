#pragma once

#include "scenegraph/TrelNode.h"

class TrelMatrixStack;

class TrelGroup;
class TrelTransform;
class TrelDrawable;
// Node classes of later parts of the system; only their accept() needs their full type.
class TrelModelInstance;
class TrelModelData;
class TrelTrackBall;
class TrelBillBoard;
class TrelSupportInstance;
class TrelSupportData;
class TrelTouchSupportInstance;
class TrelSupportHead;
class TrelSupportBody;
class TrelSupportFoot;
class TrelSupportBase;
class TrelSupportJoint;
class TrelGumLineInstance;
class TrelGumLineData;

class TrelRenderSceneVistor;
class TrelRenderInstancePickedVistor;
class TrelUpdateVisitor;

// Base of every pass over the tree. Each apply(X&) defaults to the apply of X's base
// class, so a visitor overrides only the classes it cares about.
//
// Nodes call visit(*this) from accept(). Node classes whose full type this library does
// not know name their chain of bases up to a class it knows, so that the defaults can
// still forward through it, e.g.
//     void TrelTouchSupportInstance::accept(TrelNodeVistor &v)
//     { v.visit<TrelTouchSupportInstance, TrelSupportInstance, TrelTransform>(*this); }
// and a mesh, which stays off the node path: v.visitOffPath<TrelModelData, TrelDrawable>(*this).
class TrelNodeVistor
{
public:
    enum TraversalMode {
        TRAVERSE_NONE = 0,
        TRAVERSE_PARENTS = 1,
        TRAVERSE_ALL_CHILDREN = 2,
    };

    explicit TrelNodeVistor(TraversalMode mode = TRAVERSE_NONE);
    TrelNodeVistor(const TrelNodeVistor &) = delete;
    TrelNodeVistor &operator=(const TrelNodeVistor &) = delete;
    virtual ~TrelNodeVistor();

    // Down-casts for nodes that treat one kind of pass specially; null in the base.
    virtual TrelRenderSceneVistor *asRenderSceneVistor();
    virtual TrelRenderInstancePickedVistor *asRenderSceneInstancePickedVistor();
    virtual TrelUpdateVisitor *asUpdateVistor();
    virtual void reset();

    virtual void apply(TrelNode &node);
    virtual void apply(TrelGroup &node);
    virtual void apply(TrelTransform &node);
    virtual void apply(TrelModelInstance &node);
    virtual void apply(TrelDrawable &node);
    virtual void apply(TrelModelData &node);
    virtual void apply(TrelTrackBall &node);
    virtual void apply(TrelBillBoard &node);
    virtual void apply(TrelSupportInstance &node);
    virtual void apply(TrelSupportData &node);
    virtual void apply(TrelTouchSupportInstance &node);
    virtual void apply(TrelSupportHead &node);
    virtual void apply(TrelSupportBody &node);
    virtual void apply(TrelSupportFoot &node);
    virtual void apply(TrelSupportBase &node);
    virtual void apply(TrelSupportJoint &node);
    virtual void apply(TrelGumLineInstance &node);
    virtual void apply(TrelGumLineData &node);

    quint32 getTraversalMask() const { return m_traversalMask; }
    void setTraversalMask(quint32 mask) { m_traversalMask = mask; }
    TraversalMode getTraversalMode() const { return m_traversalMode; }
    void setTraversalMode(TraversalMode mode) { m_traversalMode = mode; }

    // Upward walks put each parent in front, so the path always reads from the top down.
    void pushOntoNodePath(TrelNode *node);
    const TrelNodePath &getNodePath() const { return m_nodePath; }

    bool validNodeMask(const TrelNode &node) const
    {
        return (node.getNodeMask() & m_traversalMask) != 0;
    }

    // The visit protocol: mask test, push onto the path, apply for Node, pop.
    template<class Node, class... Bases>
    void visit(Node &node)
    {
        if (!validNodeMask(node))
            return;
        PathScope path(*this, &node);
        applyWithBases<Node, Bases...>(node);
    }

    // The same without touching the node path.
    template<class Node, class... Bases>
    void visitOffPath(Node &node)
    {
        if (!validNodeMask(node))
            return;
        applyWithBases<Node, Bases...>(node);
    }

protected:
    // Goes on from node as the traversal mode says: nowhere, to its parents or to its
    // children.
    void traverseByMode(TrelNode &node);
    // The same below a transform, with the transform's matrix folded into the top of stack
    // for the walk below it.
    void traverseByMode(TrelTransform &node, TrelMatrixStack &stack);

private:
    class PathScope
    {
    public:
        PathScope(TrelNodeVistor &visitor, TrelNode *node);
        ~PathScope();
        PathScope(const PathScope &) = delete;
        PathScope &operator=(const PathScope &) = delete;

    private:
        TrelNodeVistor &m_visitor;
        bool m_front;
    };

    // How the default apply of an incomplete class reaches the apply of its base: the
    // accepting node records a forwarder made where its full type is known.
    using ForwardFunction = void (*)(TrelNodeVistor &, void *);
    struct BaseForward
    {
        ForwardFunction function = nullptr;
        const void *node = nullptr;
        const void *type = nullptr;
    };

    template<class T>
    static const void *typeTag()
    {
        static const char tag = 0;
        return &tag;
    }

    class ForwardScope
    {
    public:
        ForwardScope(TrelNodeVistor &visitor, const BaseForward &forward)
            : m_visitor(visitor)
            , m_saved(visitor.m_baseForward)
        {
            visitor.m_baseForward = forward;
        }
        ~ForwardScope() { m_visitor.m_baseForward = m_saved; }
        ForwardScope(const ForwardScope &) = delete;
        ForwardScope &operator=(const ForwardScope &) = delete;

    private:
        TrelNodeVistor &m_visitor;
        BaseForward m_saved;
    };

    template<class From, class... Chain>
    struct ForwardChain
    {
        static ForwardFunction function() { return nullptr; }
    };
    template<class From, class To, class... Rest>
    struct ForwardChain<From, To, Rest...>
    {
        static void forward(TrelNodeVistor &visitor, void *node)
        {
            To &base = *static_cast<From *>(node);
            visitor.applyWithBases<To, Rest...>(base);
        }
        static ForwardFunction function() { return &forward; }
    };

    template<class Node, class... Bases>
    void applyWithBases(Node &node)
    {
        if constexpr (sizeof...(Bases) == 0) {
            apply(node);
        } else {
            BaseForward forward;
            forward.function = ForwardChain<Node, Bases...>::function();
            forward.node = &node;
            forward.type = typeTag<Node>();
            ForwardScope scope(*this, forward);
            apply(node);
        }
    }

    template<class T>
    void forwardToBase(T &node)
    {
        // Only the node being accepted right now can be forwarded; a direct call on
        // another object does nothing.
        if (m_baseForward.function && m_baseForward.node == &node
            && m_baseForward.type == typeTag<T>())
            m_baseForward.function(*this, static_cast<void *>(&node));
    }

    quint32 m_traversalMask = 0xFFFFFFFFu;
    TraversalMode m_traversalMode;
    TrelNodePath m_nodePath;
    BaseForward m_baseForward;
};
