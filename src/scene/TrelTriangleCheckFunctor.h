#pragma once

#include <QList>
#include <QVector2D>

// Rebuilds an index list without degenerate triangles and a matching picked list with
// nothing picked; used as TriangleIndexFunctor<TrelTriangleCheckFunctor>.
struct TrelTriangleCheckFunctor
{
    void operator()(unsigned a, unsigned b, unsigned c)
    {
        if (a == b || b == c || a == c)
            return;
        if (indices) {
            indices->append(a);
            indices->append(b);
            indices->append(c);
        }
        if (picked) {
            picked->append(QVector2D(0.0f, 0.0f));
            picked->append(QVector2D(0.0f, 0.0f));
            picked->append(QVector2D(0.0f, 0.0f));
        }
    }

    QList<unsigned int> *indices = nullptr;
    QList<QVector2D> *picked = nullptr;
};
