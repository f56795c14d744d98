/*
 * Makes rectangular contours for raft tests and measures contours and indexed triangle meshes.
 * Signs carry orientation, and a signed volume means the enclosed volume only for a mesh that
 * passes isClosed().
 */
#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QRectF>
#include <QSharedPointer>
#include <QVector3D>

#include <algorithm>
#include <cmath>

namespace RaftTest {

using Contour = QList<QVector3D>;
using Part = QList<Contour>;
using Outline = QList<Part>;

// Counterclockwise when x0 < x1 and y0 < y1; clockwise reverses the point order.
inline Contour rect(float x0, float y0, float x1, float y1, bool clockwise = false)
{
    Contour c{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    if (clockwise)
        std::reverse(c.begin(), c.end());
    return c;
}

// A raft mesh as the builder hands it out.
struct Slab
{
    QSharedPointer<QList<QVector3D>> vertices;
    QSharedPointer<QList<unsigned int>> indices;
};

inline QRectF bounds(const Contour &c)
{
    // Inverted start limits let the first point replace all four; an empty contour would return
    // them as they are.
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (const QVector3D &p : c) {
        x0 = std::min(x0, double(p.x()));
        y0 = std::min(y0, double(p.y()));
        x1 = std::max(x1, double(p.x()));
        y1 = std::max(y1, double(p.y()));
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

inline double signedArea(const Contour &c)
{
    double a = 0;
    for (qsizetype i = 0; i < c.size(); ++i) {
        // The modulo joins the last point to the first. rect(0, 0, 2, 3) sums to 12 and gives 6,
        // or -6 when clockwise.
        const QVector3D &p = c[i], &q = c[(i + 1) % c.size()];
        a += double(p.x()) * q.y() - double(q.x()) * p.y();
    }
    return a / 2;
}

// Every directed edge once and its opposite once: closed and consistently oriented.
inline bool isClosed(const QList<unsigned int> &indices)
{
    QMap<QPair<unsigned, unsigned>, int> directed;
    for (qsizetype t = 0; t + 2 < indices.size(); t += 3)
        for (int k = 0; k < 3; ++k)
            ++directed[qMakePair(indices[t + k], indices[t + (k + 1) % 3])];
    for (auto it = directed.cbegin(); it != directed.cend(); ++it) {
        // value() yields 0 for an absent edge, so a border fails. Edges match by index, so
        // coincident vertices with different indices count as unjoined.
        if (it.value() != 1 || directed.value(qMakePair(it.key().second, it.key().first)) != 1)
            return false;
    }
    return !directed.isEmpty();
}

inline double signedVolume(const QList<QVector3D> &v, const QList<unsigned int> &indices)
{
    double vol = 0;
    for (qsizetype t = 0; t + 2 < indices.size(); t += 3) {
        const QVector3D a = v[indices[t]], b = v[indices[t + 1]], c = v[indices[t + 2]];
        // Each triangle forms a tetrahedron with the origin; outward counterclockwise faces give a
        // positive total.
        vol += double(QVector3D::dotProduct(a, QVector3D::crossProduct(b, c))) / 6.0;
    }
    return vol;
}

} // namespace RaftTest
