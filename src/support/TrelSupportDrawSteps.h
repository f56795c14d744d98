#pragma once

// Small steps of chain geometry that drawing supports with the mouse, over the tray and
// over a model, shares with dragging their ends.

#include "support/TrelSupportInstance.h"
#include "support/TrelSupportTreeData.h"

#include <QQuaternion>
#include <QSharedPointer>
#include <QVector3D>

#include <algorithm>
#include <cmath>

namespace TrelDrawSteps {

using DrawTree = TrelSupportTreeData;
using DrawTreePtr = QSharedPointer<TrelSupportTreeData>;
using DrawPiecePtr = QSharedPointer<TrelSupportInstance>;
using DrawPieceList = QSharedPointer<TrelSupportList>;

constexpr float drawHalfPi = 1.57079632675f;
constexpr float drawThirty = 0.5235987755833333f;

inline bool drawFinite(const QVector3D &v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

inline float drawDistance(const QVector3D &a, const QVector3D &b)
{
    const double dx = double(a.x()) - double(b.x());
    const double dy = double(a.y()) - double(b.y());
    const double dz = double(a.z()) - double(b.z());
    return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// The angle of n above the plane towards up, n of unit length.
inline float elevation(const QVector3D &n, const QVector3D &up)
{
    return drawHalfPi - std::acos(std::clamp(QVector3D::dotProduct(n, up), -1.0f, 1.0f));
}

inline QVector3D raisedToThirty(const QVector3D &normal, const QVector3D &n, const QVector3D &up,
                                float e)
{
    const QVector3D axis = QVector3D::crossProduct(n, up).normalized();
    return QQuaternion::fromAxisAndAngle(axis, (drawThirty - e) * 180.0f / 3.1415926535f)
        .rotatedVector(normal);
}

// The direction a lower end leaves the model along: a normal facing up by less than 30
// degrees is raised to 30, so the lower head stands steep enough to print.
inline QVector3D landingDirection(const QVector3D &normal)
{
    const QVector3D n = normal.normalized();
    const QVector3D up(0.0f, 0.0f, 1.0f);
    const float e = elevation(n, up);
    return (e > 0.0f && e < drawThirty ? raisedToThirty(normal, n, up, e) : normal).normalized();
}

inline DrawTreePtr drawNode(DrawTree::SupportDataType type, const QVector3D &start,
                            float startRadius)
{
    auto node = DrawTreePtr::create();
    node->type = type;
    node->startPoint = start;
    node->startRadius = startRadius;
    return node;
}

inline void drawLink(const DrawTreePtr &above, const DrawTreePtr &below)
{
    above->nextNode = below;
    below->preNodes.append(above);
}

inline DrawTreePtr firstBefore(const DrawTree &node)
{
    return node.preNodes.isEmpty() ? DrawTreePtr() : node.preNodes.first();
}

// The lowest node of a drawing: its little support, or the first node with nothing below.
inline DrawTreePtr lowestOf(const DrawPieceList &drawn, bool little)
{
    if (!drawn)
        return {};
    for (const DrawPiecePtr &p : std::as_const(*drawn)) {
        const DrawTreePtr node = p ? p->treeRelation() : DrawTreePtr();
        if (!node)
            continue;
        if (little ? node->type == DrawTree::SUPPORT_LITTLE : node->nextNode.isNull())
            return node;
    }
    return {};
}

// On n's axis as far from its start as the hit point.
inline QVector3D snapPoint(const DrawTree &n, const QVector3D &hit)
{
    return n.startPoint + n.direction * drawDistance(n.startPoint, hit);
}

// l's end lies on n's axis below n's start.
inline bool endsOnAxis(const DrawTree &l, const DrawTree &n)
{
    return ((l.endPoint - n.startPoint).normalized() - n.direction.normalized()).length() <= 1e-4f;
}

} // namespace TrelDrawSteps
