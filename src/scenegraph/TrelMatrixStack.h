#pragma once

#include <QList>
#include <QMatrix4x4>

// The matrix stack of a pass over the tree: its top is the identity while it is empty,
// and popping an empty stack does nothing.
class TrelMatrixStack
{
public:
    void push(const QMatrix4x4 &matrix) { m_matrices.append(matrix); }
    void pop()
    {
        if (!m_matrices.isEmpty())
            m_matrices.removeLast();
    }
    QMatrix4x4 top() const { return m_matrices.isEmpty() ? QMatrix4x4() : m_matrices.last(); }
    bool isEmpty() const { return m_matrices.isEmpty(); }
    void clear() { m_matrices.clear(); }

private:
    QList<QMatrix4x4> m_matrices;
};
