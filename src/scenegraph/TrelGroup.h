#pragma once

#include "scenegraph/TrelNode.h"

// A node with an ordered list of children, owned jointly through QSharedPointer; every
// child records this group as a (non-owning) parent, and the group unlinks itself from
// its children when it lets them go or is destroyed.
class TrelGroup : public TrelNode
{
public:
    using ChildList = QList<QSharedPointer<TrelNode>>;

    TrelGroup();
    // The copy shares the children and is entered in their parent lists like any parent.
    TrelGroup(const TrelGroup &other);
    ~TrelGroup() override;

    void accept(TrelNodeVistor &visitor) override;
    void traverse(TrelNodeVistor &visitor) override;
    TrelBoundingBoxf computeBoundingBox(const QMatrix4x4 &matrix) const override;

    // Refuses null, and a child that would close a cycle (this group or one of its
    // ancestors). A child already present is listed again.
    template<class T>
    bool addChild(const QSharedPointer<T> &child)
    {
        return insertChildNode(m_children.size(), child);
    }
    template<class T>
    bool insertChildAtTheBeginning(const QSharedPointer<T> &child)
    {
        return insertChildNode(0, child);
    }
    // Removes the first entry holding the same object.
    template<class T>
    bool removeChild(const QSharedPointer<T> &child)
    {
        return removeChildNode(child.data());
    }

    unsigned getNumChildren() const { return unsigned(m_children.size()); }
    QSharedPointer<TrelNode> getChild(unsigned index) const { return m_children.value(index); }
    const ChildList &getChildren() const { return m_children; }

    // Trims a range that runs past the end; false for pos out of range or count 0.
    bool removeChildren(unsigned pos, unsigned count);
    void removeAllChildren();
    void removeLastChildren();

protected:
    ChildList m_children;

private:
    bool insertChildNode(qsizetype index, const QSharedPointer<TrelNode> &child);
    bool removeChildNode(const TrelNode *child);
    bool isSelfOrAncestor(const TrelNode *node) const;
};
