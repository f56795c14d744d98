#pragma once

#include <QSharedPointer>
#include <QString>

class TrelNode;
class TrelNodeVistor;

// Base of node update callbacks: the update traversal runs the callback a node holds.
class TrelNodeCallBack
{
public:
    TrelNodeCallBack() = default;
    explicit TrelNodeCallBack(const QString &name)
        : m_name(name)
    {}
    virtual ~TrelNodeCallBack() = default;

    virtual void operator()(TrelNode *node, TrelNodeVistor *visitor) = 0;

    // Calls the callback, then goes on with the traversal as traverse() does.
    void run(TrelNode *node, TrelNodeVistor *visitor);
    // Goes on by the visitor's traversal mode: nothing, the parents or the children.
    static void traverse(TrelNode *node, TrelNodeVistor *visitor);

    void setName(const QString &name) { m_name = name; }
    const QString &getName() const { return m_name; }

    // The chain is followed only by the link visitor. A callback that would close a
    // loop is refused.
    bool setNestedCallback(const QSharedPointer<TrelNodeCallBack> &callback);
    QSharedPointer<TrelNodeCallBack> getNestedCallback() const { return m_nestedCallback; }

private:
    QSharedPointer<TrelNodeCallBack> m_nestedCallback;
    QString m_name;
};
