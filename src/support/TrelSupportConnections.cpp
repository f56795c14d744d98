#include "support/TrelCreateSupportStrategy.h"

#include "support/TrelSupportTreeData.h"

#include <QDebug>

#include <atomic>
#include <cmath>

namespace {

// A zig-zag climbs at least a millimetre a strut on a body leaning down; this bounds the
// walk for bodies that would not let it climb.
constexpr int maxStruts = 1000;

} // namespace

void TrelCreateSupportStrategy::generateSupportConnectionTreeData()
{
    // The tall supports standing on the tray take part; the neighbours among them come from
    // the triangulation of their positions shared with the raft builder, which this library
    // does not have yet: until it does, no connections are made.
    int tall = 0;
    for (const QSharedPointer<TrelSupportTreeData> &node : std::as_const(m_treeDataList)) {
        const auto below = node->nextNode.toStrongRef();
        const bool standing = node->type == TrelSupportTreeData::SUPPORT_BODY && below
                              && below->type == TrelSupportTreeData::SUPPORT_FOOT;
        if (standing && node->length < 6.0f)
            continue;
        tall += standing ? 1 : 0;
        throwIfCanceled();
    }
    static std::atomic<bool> told{false};
    if (tall > 1 && !told.exchange(true))
        qWarning("supports: connections need the support triangulation; none are made");
    throwIfCanceled();
}

void TrelCreateSupportStrategy::generateSupportConnectionTreeData(TrelSupportTreeData *first,
                                                                  TrelSupportTreeData *second)
{
    if (!first || !second)
        return;
    const float d = first->startPoint.toVector2D().distanceToPoint(second->startPoint.toVector2D());
    QVector3D a = first->endPoint - first->direction;
    QVector3D b = second->endPoint - (1.0f + d) * second->direction;
    generateSupportConnectionTreeData(a, b, first, second, d);
}

void TrelCreateSupportStrategy::generateSupportConnectionTreeData(QVector3D &a, QVector3D &b,
                                                                  TrelSupportTreeData *first,
                                                                  TrelSupportTreeData *second,
                                                                  float distance)
{
    if (!first || !second)
        return;
    const float r = m_params.supportBodyRadius;
    const TrelSupportParam::SupportShape shape = m_params.supportShape;
    TrelSupportTreeData *n1 = first;
    TrelSupportTreeData *n2 = second;
    // The zig-zag climbs only along bodies whose direction points down.
    if (!(n1->direction.z() < 0.0f) || !(n2->direction.z() < 0.0f))
        return;
    for (int strut = 0; strut < maxStruts; ++strut) {
        if (!(a.z() + 1.0f <= n1->startPoint.z() && b.z() + 1.0f <= n2->startPoint.z()))
            return;
        bool blocked = false;
        isConflict(a, b, 2.4f * n1->startRadius, blocked, TrelConflictVisitor::ORTHOGRAPHIC);
        QVector3D nextA, nextB;
        if (!blocked) {
            auto connection = QSharedPointer<TrelSupportTreeData>::create();
            connection->type = TrelSupportTreeData::SUPPORT_CONNECTION;
            connection->startPoint = a;
            connection->endPoint = b;
            connection->direction = (b - a).normalized();
            connection->startRadius = connection->endRadius = r;
            connection->length = (a - b).length();
            connection->shape = shape;
            connection->connectedBodies = {n1, n2};
            n1->connections.append(connection);
            n2->connections.append(connection);
            m_treeDataList.append(connection);
            nextA = b - 5.0f * n2->direction;
            nextB = a - (2.0f * distance + 5.0f) * n1->direction;
        } else {
            nextA = b - n2->direction;
            nextB = a - 2.0f * (distance + 1.0f) * n1->direction;
        }
        a = nextA;
        b = nextB;
        std::swap(n1, n2);
    }
}
