// A support added with one click in Manual: what fits at the point, found with two rays.

#include "support/TrelSupportAdder.h"

#include "scene/TrelModelInstance.h"
#include "scene/TrelSupportCommands.h"
#include "scene/TrelSupportInternalOperations.h"
#include "scenegraph/TrelFinite.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelCreateSupportStrategy.h"
#include "support/TrelCreateSupports.h"
#include "support/TrelProbeMesh.h"
#include "support/TrelRayProbe.h"
#include "support/TrelSupportApply.h"
#include "support/TrelSupportClickProbe.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportParam.h"
#include "support/TrelSupportProbeVisitors.h"
#include "support/TrelSupportStore.h"
#include "support/TrelSupportStruts.h"
#include "support/TrelSupportTreeData.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQuaternion>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using Tree = TrelSupportTreeData;
using TreePtr = QSharedPointer<TrelSupportTreeData>;

// Thirty degrees in radians, to compare with the result of acos.
constexpr float thirtyDegrees = 0.5235987755833333f;

// Sets only what the node types have in common; end, direction, length and end radius are left to
// the caller.
TreePtr makeNode(Tree::SupportDataType type, const QVector3D &start, float startRadius,
                 TrelSupportParam::SupportShape shape)
{
    auto node = TreePtr::create();
    node->type = type;
    node->startPoint = start;
    node->startRadius = startRadius;
    node->shape = shape;
    return node;
}

// Measures from startPoint, which must be set first. From (0, 0, 10) to (0, 0, 2) the direction is
// (0, 0, -1) and the length 8; an end equal to the start gives a null direction and length 0.
void setEnd(Tree &node, const QVector3D &end)
{
    node.endPoint = end;
    node.direction = (end - node.startPoint).normalized();
    node.length = (end - node.startPoint).length();
}

// Takes the nodes from the touch downwards and links each neighbouring pair both ways. preNodes is
// appended to, so linking the same chain twice would enter its nodes twice.
void linkDown(const QList<TreePtr> &topDown)
{
    for (qsizetype k = 1; k < topDown.size(); ++k) {
        topDown.at(k - 1)->nextNode = topDown.at(k);
        topDown.at(k)->preNodes.append(topDown.at(k - 1));
    }
}

// The context the rays render with for one click: shares the view's, current on its own
// offscreen surface until it goes; then the context that was current before is again.
class ClickContext
{
public:
    explicit ClickContext(QOpenGLContext *viewContext)
    {
        // Remembered before the early returns, so the destructor can restore it even when no click
        // context was made.
        m_previous = QOpenGLContext::currentContext();
        m_previousSurface = m_previous ? m_previous->surface() : nullptr;
        if (!viewContext)
            return;
        m_context = TrelCreateSupports::shareContext(viewContext, nullptr);
        if (!m_context)
            return;
        m_surface = TrelCreateSupports::makeSurface(QSurfaceFormat::defaultFormat());
        m_current = m_surface->isValid() && m_context->makeCurrent(m_surface.data());
    }
    ~ClickContext()
    {
        // The context is released while its surface still exists, then both are freed, and only
        // then does the earlier context become current again.
        if (m_current)
            m_context->doneCurrent();
        m_surface.reset();
        m_context.reset();
        if (m_previous && m_previousSurface)
            m_previous->makeCurrent(m_previousSurface);
    }
    ClickContext(const ClickContext &) = delete;
    ClickContext &operator=(const ClickContext &) = delete;
    bool isCurrent() const { return m_current; }

private:
    QOpenGLContext *m_previous = nullptr;
    QSurface *m_previousSurface = nullptr;
    QSharedPointer<QOpenGLContext> m_context;
    QSharedPointer<QOffscreenSurface> m_surface;
    bool m_current = false;
};

} // namespace

TrelSupportAdder::TrelSupportAdder(TrelSupportStore &store, TrelSupportClickProbe &clickProbe,
                                   TrelSupportStruts &struts, TrelSupportApply &pieceMaker,
                                   TrelSupportInternalOperations &operations)
    : m_store(store)
    , m_clickProbe(clickProbe)
    , m_struts(struts)
    , m_pieceMaker(pieceMaker)
    , m_operations(operations)
{}

TrelSupportAdder::~TrelSupportAdder() = default;

// Casts with m_rayProbe if one is set, even without an instance, and otherwise with a GL probe
// made for this one ray. An origin inside the model wins over a hit and gives the origin back.
// With neither, point keeps the caller's value, so callers can preset it to the result they want
// for a miss.
void TrelSupportAdder::calcPositionByPtAndDire(TrelModelInstance *instance, QVector3D origin,
                                               QVector3D direction, float width, float length,
                                               float touchSize, bool &invalid, bool &hit,
                                               QVector3D &point, QVector3D &normal)
{
    TrelRayProbe::Answer answer;
    if (m_rayProbe) {
        answer = m_rayProbe->cast(origin, direction, width, length, touchSize);
    } else if (instance) {
        // Drawn with the context the click made current.
        TrelGLRayProbe probe(instance, clickProbeMesh(instance), nullptr, true);
        answer = probe.cast(origin, direction, width, length, touchSize);
    }
    hit = answer.hit;
    invalid = answer.invalid;
    normal = answer.normal;
    if (invalid)
        point = origin;
    else if (hit)
        point = answer.point;
}

// Runs the visitor directly: m_rayProbe, the click's mesh, the touch size and the touch-area-first
// search play no part. The point follows the same rule as in calcPositionByPtAndDire(); without an
// instance, point and normal stay as they were.
void TrelSupportAdder::calcPositionByPtAndDire1(TrelModelInstance *instance, QVector3D origin,
                                                QVector3D direction, float width, float length,
                                                bool &invalid, bool &hit, QVector3D &point,
                                                QVector3D &normal)
{
    hit = invalid = false;
    if (!instance)
        return;
    TrelIntersectFaceVisitor visitor;
    visitor.setViewPort(width);
    visitor.setEyesAndDirectionAndLength(origin, direction, length);
    instance->accept(visitor);
    hit = visitor.isIntersection();
    invalid = visitor.getIsInvalidPoint();
    normal = visitor.getIntersectFaceNormal();
    if (invalid)
        point = origin;
    else if (hit)
        point = visitor.getIntersectPoint();
}

TrelProbeMesh *TrelSupportAdder::clickProbeMesh(TrelModelInstance *instance)
{
    return m_clickProbe.meshOf(instance);
}

// Looks for a tray point for a body leaning by angle, based on the model's bounding box, or on a
// default box without an instance. On false the caller must choose the tray point itself.
bool TrelSupportAdder::rotateSupport(TrelModelInstance *instance, QVector3D top,
                                     QVector3D &trayPoint, float angle)
{
    const TrelBoundingBoxf bounds
        = instance ? instance->computeBoundingBox(QMatrix4x4()) : TrelBoundingBoxf();
    return TrelCreateSupportStrategy::tiltedTrayPoint(bounds, top, trayPoint, angle);
}

// Checks the input, turns the direction, casts one or two rays and builds either a single little
// support or a chain down to the tray or the model. The nodes stay local until the undo command is
// pushed at the end, so an early return leaves no partly added support. direction is also an
// output: the caller sees the turned vector.
void TrelSupportAdder::onAddSupport(TrelModelInstance *instance, QVector3D &point,
                                    QVector3D &direction, QOpenGLContext *viewContext)
{
    if (!instance || !trelIsFinite(point) || !trelIsFinite(direction) || direction.isNull()
        || point.z() < 0.0f) {
        qWarning("TrelSupportManager: no support added without a model, a normal or a point above "
                 "the tray.");
        return;
    }
    // Pieces listed without their group (a damaged state) would be added to nothing shown.
    if (m_store.supportPieces.contains(instance) && !m_store.supportGroups.contains(instance)) {
        qWarning("TrelSupportManager: the model's supports have no group; no support added.");
        return;
    }
    if (!m_store.undoRedoStack) {
        qWarning("TrelSupportManager: no undo stack; no support added.");
        return;
    }

    // 1. At least 30 degrees below the horizontal, turned about the horizontal axis across it.
    const QVector3D d0 = direction.normalized();
    // The angle below the horizontal: 0 for a level direction, a quarter turn for straight down,
    // negative when pointing up. The clamp keeps rounding from pushing the dot product outside the
    // range of acos, which would give NaN.
    const float below = 1.57079632675f
                        - std::acos(std::clamp(QVector3D::dotProduct(d0, {0, 0, -1}), -1.0f, 1.0f));
    if (below < thirtyDegrees) {
        // Level and at right angles to the direction, so the turn changes the steepness and keeps
        // the heading. For (1, 0, 0) the axis is (0, 1, 0), and 30 degrees about it give (0.866,
        // 0, -0.5).
        const QVector3D axis = QVector3D(-d0.y(), d0.x(), 0.0f).normalized();
        direction
            = QQuaternion::fromAxisAndAngle(axis, (thirtyDegrees - below) * 180.0f / 3.1415926535f)
                  .rotatedVector(direction);
    }
    const QVector3D dHat = direction.normalized();

    // 2. The scripted probes of tests draw nothing and need no context.
    std::optional<ClickContext> context;
    if (!m_rayProbe) {
        context.emplace(viewContext);
        if (!context->isCurrent()) {
            qWarning("TrelSupportManager: no OpenGL context for the click; no support added.");
            return;
        }
    }
    // Calls endClick() on every way out from here. It is declared after the context and so
    // destroyed before it, which means endClick() runs while the click's context is still current.
    struct CheckedForTheClick
    {
        TrelSupportClickProbe &probe;
        ~CheckedForTheClick() { probe.endClick(); }
    } checkedForTheClick{m_clickProbe};
    if (!m_rayProbe)
        m_clickProbe.beginClick(instance);

    // 3.
    const TrelSupportParam *param = TrelSupportParam::Instance();
    const float hl = param->supportHeadLength();
    const float tilt = param->tiltAngle();
    const float br = param->supportBodyRadius();
    const float tr = param->supportTouchPointRadius();
    const float k = param->currentTouchHeadRate();
    const float f = param->footHeight();
    const TrelSupportParam::SupportShape sh = param->supportShape();
    const TrelSupportParam::BaseStyle bs = param->baseStyle();
    auto group = QSharedPointer<TrelGroup>::create();
    // A reference to the caller's point, so point must stay unchanged while the nodes are built.
    const QVector3D &P = point;
    const QVector3D E = P + hl * dHat;

    QList<TreePtr> nodes;
    bool hit = false, invalid = false;
    QVector3D normal;
    QVector3D target;
    bool little = false;

    // 4. The model close along the normal: a little support to it.
    QVector3D first(0, 0, 0);
    // The touch size of 2 tr hides faces nearer than tr, so the surface around the clicked point
    // is not taken for an obstacle. With hl = 3, br = 0.5 and tr = 0.2 the ray reaches 6.5 and
    // ignores the first 0.2.
    calcPositionByPtAndDire(instance, P, direction, 2.0f * br, 2.0f * hl + br, 2.0f * tr, invalid,
                            hit, first, normal);
    if (hit && !invalid) {
        target = first;
        little = true;
    }
    // 5. Straight down from the head end.
    bool downHit = false, downInvalid = false;
    // Preset to the tray below the head end, where it stays when the ray meets nothing.
    QVector3D Q(E.x(), E.y(), 0.0f), downNormal;
    if (!little) {
        calcPositionByPtAndDire(instance, E, QVector3D(0, 0, -1), 2.0f * br, E.z(), 0.0f,
                                downInvalid, downHit, Q, downNormal);
        // Too short a drop for a body and a second head. With hl = 3 and br = 0.5, a surface up to
        // 3.5 below E gets a little support.
        if (downHit && !downInvalid && (Q - E).length() <= hl + br) {
            target = Q;
            little = true;
        }
    }

    if (little) {
        // 7.
        if (double(P.z()) - 1.6 * double(tr) > double(target.z())) {
            auto n = TreePtr::create();
            n->type = Tree::SUPPORT_LITTLE;
            n->startPoint = P;
            n->endPoint = target;
            n->direction = dHat;
            n->length = (P - target).length();
            n->startRadius = tr;
            nodes = {n};
        }
    } else if (P.z() >= tr) {
        // 6.
        const TreePtr touch = makeNode(Tree::SUPPORT_TOUCH, P, tr, sh);
        touch->direction = -dHat;
        const TreePtr head = makeNode(Tree::SUPPORT_HEAD, P, k * tr, sh);
        head->direction = -dHat;
        // Subtracting the reversed direction gives E again, where joint and body begin.
        head->endPoint = P - hl * head->direction;
        head->endRadius = br;
        // With the head end less than a body radius above the tray there is no room for joint,
        // body and foot, so the head alone runs straight down to the tray.
        if (E.z() < br) {
            head->direction = QVector3D(0, 0, 1);
            head->endPoint = QVector3D(P.x(), P.y(), 0);
            head->length = P.z();
            linkDown({touch, head});
            nodes = {touch, head};
        } else if (!downInvalid) {
            head->length = hl;
            const TreePtr joint = makeNode(Tree::SUPPORT_JOINT, E, br, sh);
            const TreePtr body = makeNode(Tree::SUPPORT_BODY, E, br, sh);
            setEnd(*body, QVector3D(E.x(), E.y(), f));
            // Goes to the tray when nothing lies below, or when the surface is nearer to P than
            // two head lengths. The second case comes from slanted heads: with hl = 3 and a head
            // 30 degrees below level, a surface 3.8 under E is past the little support's 3.5 but
            // only about 5.9 from P.
            if (!downHit || (Q - P).length() < 2.0f * hl) {
                QVector3D F(0, 0, 0);
                // The tilt stays within 0 to 89 degrees; other angles stand straight.
                if (!rotateSupport(instance, E, F, tilt))
                    F = QVector3D(E.x(), E.y(), 0);
                // The body stops at foot height above the tray point, and the foot covers the
                // rest.
                setEnd(*body, QVector3D(F.x(), F.y(), f));
                // Starts 0.001 above the body's end so that the two overlap slightly: with f = 1
                // the body ends at 1 and the foot runs from 1.001 to 0.
                const TreePtr foot = makeNode(
                    Tree::SUPPORT_FOOT, QVector3D(F.x(), F.y(), f + 0.001f), br,
                    bs == TrelSupportParam::BASE_POINT ? sh : TrelSupportParam::SHAPE_IN_BASE);
                foot->endRadius = br;
                foot->baseStyle = bs;
                setEnd(*foot, QVector3D(F.x(), F.y(), 0));
                linkDown({touch, head, joint, body, foot});
                nodes = {touch, head, joint, body, foot};
                // The chain is already linked when the body is handed over, so its neighbours can
                // be reached from it. The struts join the same node list and so become part of the
                // same undo step.
                if (param->hasConn())
                    nodes += m_struts.generateSupportsConn(instance, body);
            } else {
                const TreePtr internal = makeNode(Tree::SUPPORT_INTERNAL_TOUCH, Q, tr, sh);
                const TreePtr lowerHead = makeNode(Tree::SUPPORT_LOWER_HEAD, Q, k * tr, sh);
                // Points into the surface, so the end lies hl out along its normal. For a level
                // surface at height 5 and hl = 3 the lower head ends at height 8.
                lowerHead->direction = -downNormal.normalized();
                lowerHead->endPoint = Q - hl * lowerHead->direction;
                lowerHead->endRadius = br;
                lowerHead->length = hl;
                const TreePtr lowerJoint
                    = makeNode(Tree::SUPPORT_LOWER_JOINT, lowerHead->endPoint, br, sh);
                // The body ends at the lower head instead of straight below E, so it leans when
                // the surface slopes.
                setEnd(*body, lowerHead->endPoint);
                linkDown({touch, head, joint, body, lowerJoint, lowerHead, internal});
                nodes = {touch, head, joint, body, lowerJoint, lowerHead, internal};
            }
        }
    }
    // Reached with no nodes when the target was too close, the point was lower than a touch radius
    // or the head end was inside the model. Returning here avoids an undo step that does nothing.
    if (nodes.isEmpty())
        return;

    // 8.
    const QSharedPointer<TrelSupportList> pieces = m_pieceMaker.makePieces(instance, group, nodes);
    EditInstanceAddedSupportInfo info;
    info.setInstanceGroup({{instance, group}});
    info.setInstanceSupportList({{instance, pieces}});
    // push() runs the command's redo at once, so the edit takes effect here, and the stack owns
    // the command from then on.
    m_store.undoRedoStack->push(new EditAddSupportsCommand(&m_operations, info));
}
