#pragma once

#include "scenegraph/TrelBoundingBoxf.h"

#include <QList>
#include <QMatrix4x4>
#include <QSharedPointer>
#include <QString>

class TrelGroup;
class TrelNode;
class TrelNodeVistor;
class TrelStateSet;
class TrelNodeCallBack;

// Nodes from the outermost visited one down to the current one.
using TrelNodePath = QList<TrelNode *>;
using TrelNodePathList = QList<TrelNodePath>;

// Root of the scene-graph node family.
//
// Ownership: a group holds its children by QSharedPointer; the parent links kept here are
// plain pointers that the parent group clears when it lets go of the child (or dies).
// The cached box is in the parent's frame; it is recomputed lazily after dirtyBound().
class TrelNode
{
public:
    TrelNode();
    // Copies box, validity, mask and name; the copy has no parents, state set or callback.
    TrelNode(const TrelNode &other);
    TrelNode &operator=(const TrelNode &) = delete;
    virtual ~TrelNode();

    virtual void accept(TrelNodeVistor &visitor);
    virtual void ascend(TrelNodeVistor &visitor);
    virtual void traverse(TrelNodeVistor &visitor);
    virtual TrelBoundingBoxf computeBoundingBox(const QMatrix4x4 &matrix) const;

    TrelBoundingBoxf getBoundingBox() const;
    bool isBoundValid() const { return m_boundValid; }
    // Marks this node's box and every ancestor's box stale.
    void dirtyBound();
    // For changes the node has already folded into its own cache (a pure translation).
    void dirtyParentBound();

    quint32 getNodeMask() const { return m_nodeMask; }
    void setNodeMask(quint32 mask) { m_nodeMask = mask; }

    const QList<TrelGroup *> &getParents() const { return m_parents; }
    TrelGroup *getParent(int index) const { return m_parents.value(index, nullptr); }
    int getNumParents() const { return int(m_parents.size()); }
    void addParent(TrelGroup *parent);
    void removeParent(TrelGroup *parent);

    const QString &getName() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    void setStateSet(const QSharedPointer<TrelStateSet> &stateSet);
    QSharedPointer<TrelStateSet> getStateSet() const { return m_stateSet; }
    QSharedPointer<TrelStateSet> getOrCreateStateSet();
    void changeStateSetUniform(const QSharedPointer<TrelStateSet> &stateSet);

    QSharedPointer<TrelNodeCallBack> getUpdateCallback() const { return m_updateCallback; }
    void setUpdateCallback(const QSharedPointer<TrelNodeCallBack> &callback)
    {
        if (m_updateCallback != callback)
            m_updateCallback = callback;
    }

    // Every route from a root (or from stopNode) down to this node, one path per route.
    TrelNodePathList getParentalNodePaths(TrelNode *stopNode = nullptr) const;

protected:
    mutable TrelBoundingBoxf m_boundingBox;
    mutable bool m_boundValid = false;
    quint32 m_nodeMask = 0xFFFFFFFFu;
    QList<TrelGroup *> m_parents;
    QString m_name;
    QSharedPointer<TrelStateSet> m_stateSet;
    QSharedPointer<TrelNodeCallBack> m_updateCallback;

private:
    static quint64 nextClimbId();
    void dirtyBoundClimb(quint64 climbId);
    void dirtyParentsClimb(quint64 climbId);

    // Last invalidation climb that passed through this node; lets one climb visit each
    // ancestor once even where nodes are shared by several parents.
    quint64 m_lastClimbId = 0;
};
