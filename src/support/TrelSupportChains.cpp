/*
 * Turns touch points on the model into chains of support nodes, linked from touch point through
 * head and joint to body. Each point passes a series of checks, among them a ray cast along its
 * normal, and a rejected one is recorded in m_unsupported with its position and a reason. The
 * others have their nodes appended to m_treeDataList from top to bottom. A head runs from the
 * point along the normal, while the stored direction points the opposite way, back towards the
 * model.
 */
#include "support/TrelCreateSupportStrategy.h"

#include "scenegraph/TrelFinite.h"
#include "support/TrelRayProbe.h"
#include "support/TrelSupportTreeData.h"

#include <cmath>

namespace {

// Sets both directions of the link and replaces any earlier predecessors of lower. Whoever cuts a
// link must clear both ends, as the short head case below does.
void linkChainNodes(const QSharedPointer<TrelSupportTreeData> &upper,
                    const QSharedPointer<TrelSupportTreeData> &lower)
{
    upper->nextNode = lower;
    lower->preNodes = {upper};
}

} // namespace

// The results are in-out: without a probe nothing is written, and without a hit hitPoint keeps its
// value. The caller must therefore set them first, and with no probe its preset "no hit" stands.
void TrelCreateSupportStrategy::getIntersection(QVector3D origin, QVector3D direction,
                                                float viewWidth, float length, float touchRadius,
                                                bool &invalid, bool &intersect, QVector3D &hitPoint,
                                                QVector3D &hitNormal)
{
    TrelRayProbe *probe = rayProbe();
    if (!probe)
        return;
    const TrelRayProbe::Answer answer
        = probe->cast(origin, direction, viewWidth, length, 2.0f * touchRadius);
    intersect = answer.hit;
    invalid = answer.invalid;
    hitNormal = answer.normal;
    if (invalid) {
        hitPoint = origin;
        return;
    }
    if (intersect)
        hitPoint = answer.point;
    // A hit above the start does not count as an obstacle, since a usable head leads downwards.
    if (hitPoint.z() > origin.z())
        intersect = invalid = false;
}

void TrelCreateSupportStrategy::generateSupportTreeDatas()
{
    const float h = m_params.supportHeadLength;
    const float t = m_params.supportTouchPointRadius;
    const float r = m_params.supportBodyRadius;
    const float k = m_params.currentTouchHeadRate;
    const TrelSupportParam::SupportShape shape = m_params.supportShape;

    for (const QSharedPointer<TouchPoint> &touch : std::as_const(m_touchPoints)) {
        const QVector3D p = touch->getTouchPoint();
        const QVector3D n = touch->getNormal().normalized();
        // Points that name nowhere, or no direction, get nothing (and need no ray).
        const auto drop = [this, &p](Unsupported reason) { m_unsupported.append({p, reason}); };
        if (!trelIsFinite(p) || !trelIsFinite(n)) {
            drop(Unsupported::NoDirection);
            continue;
        }
        // Normalizing a zero vector gives a zero vector, so a missing normal ends up here.
        if (n.isNull()) {
            drop(Unsupported::NoDirection);
            throwIfCanceled();
            continue;
        }
        // Preset to the tray point straight below, which stays in force if no ray is cast or the
        // ray meets nothing.
        QVector3D hitPoint(p.x(), p.y(), 0.0f), hitNormal;
        bool invalid = false, intersect = false;
        if (p.z() >= m_modelBounds.zMin()) {
            getIntersection(p, n, 1.8f * r, h, t, invalid, intersect, hitPoint, hitNormal);
            if (invalid) {
                drop(Unsupported::StartsInside);
                continue;
            }
        }
        // A hit below the tray is raised to z = 0 and must then be at least a touch diameter away.
        // With t = 0.2, a point at z = 0.3 and a hit straight below it, the distance is 0.3, less
        // than 0.4, and the point is dropped. This precedes the intersect test, so the tray is the
        // reason recorded.
        if (hitPoint.z() < 0.0f) {
            hitPoint.setZ(0.0f);
            if (p.distanceToPoint(hitPoint) < 2.0f * t) {
                drop(Unsupported::OnTheTray);
                continue;
            }
        }
        if (intersect) {
            drop(Unsupported::HeadMeetsModel);
            continue;
        }
        const QVector3D d = (-n).normalized();
        const QVector3D e = p + n * h;
        // Both tests are written negated so that a NaN, which fails every comparison, is rejected
        // too. A horizontal normal gives d.z() = 0 and is dropped as well.
        if (!(d.z() > 0.0f) || !((e - p).length() > 1.99f * t)) {
            drop(Unsupported::NotFacingDown);
            throwIfCanceled();
            continue;
        }

        auto touchNode = QSharedPointer<TrelSupportTreeData>::create();
        touchNode->type = TrelSupportTreeData::SUPPORT_TOUCH;
        touchNode->startPoint = p;
        touchNode->startRadius = t;
        touchNode->direction = d;
        touchNode->length = t;
        auto head = QSharedPointer<TrelSupportTreeData>::create();
        head->type = TrelSupportTreeData::SUPPORT_HEAD;
        head->startPoint = p;
        head->startRadius = t * k;
        head->endPoint = e;
        head->endRadius = r;
        head->direction = d;
        head->length = (e - p).length();
        auto joint = QSharedPointer<TrelSupportTreeData>::create();
        joint->type = TrelSupportTreeData::SUPPORT_JOINT;
        joint->startPoint = e;
        joint->startRadius = r;
        joint->length = r;
        auto body = QSharedPointer<TrelSupportTreeData>::create();
        body->type = TrelSupportTreeData::SUPPORT_BODY;
        body->startPoint = e;
        body->startRadius = r;
        body->endRadius = r;
        for (auto *node : {touchNode.data(), head.data(), joint.data(), body.data()})
            node->shape = shape;
        linkChainNodes(touchNode, head);
        linkChainNodes(head, joint);
        linkChainNodes(joint, body);

        // Too close to the tray for any support.
        if (p.z() < t) {
            drop(Unsupported::OnTheTray);
            continue;
        }
        // With r = 0.5, h = 1.8 and a point at z = 2 facing straight down, the head would end at z
        // = 0.2. It is stretched to the tray instead, with length 2.
        if (r > e.z()) {
            // The head's end would come within a body radius of the tray: straight down.
            head->direction = QVector3D(0.0f, 0.0f, 1.0f);
            head->endPoint = QVector3D(p.x(), p.y(), 0.0f);
            head->length = p.z();
            // The link is cut at both ends, making the head the last node of its chain; joint and
            // body are not added to the list.
            head->nextNode.clear();
            joint->preNodes.clear();
            m_treeDataList << touchNode << head;
        } else {
            m_treeDataList << touchNode << head << joint << body;
        }
        throwIfCanceled();
    }
}
