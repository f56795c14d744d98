/*
 * Answers a ray by sending a newly set up TrelIntersectFaceVisitor through the model instance and
 * copying its findings into an Answer. The instance, mesh and target are plain pointers that are
 * not deleted here, so they must stay valid while the probe casts.
 */
#include "support/TrelRayProbe.h"

#include "scene/TrelModelInstance.h"
#include "support/TrelSupportProbeVisitors.h"

TrelGLRayProbe::TrelGLRayProbe(TrelModelInstance *instance, TrelProbeMesh *mesh,
                               TrelPickingFramebuffer *target, bool touchAreaFirst)
    : m_instance(instance)
    , m_mesh(mesh)
    , m_target(target)
    , m_touchAreaFirst(touchAreaFirst)
{}

TrelRayProbe::Answer TrelGLRayProbe::cast(const QVector3D &origin, const QVector3D &direction,
                                          float viewWidth, float length, float touchSize)
{
    // Counted before the check, so a cast without an instance counts too; it reports neither hit
    // nor invalid.
    ++m_casts;
    Answer answer;
    if (!m_instance)
        return answer;
    TrelIntersectFaceVisitor visitor;
    visitor.setViewPort(viewWidth);
    visitor.setTouchSize(touchSize);
    visitor.touchAreaFirst = m_touchAreaFirst;
    visitor.setProbeMesh(m_mesh);
    visitor.setTarget(m_target);
    visitor.setEyesAndDirectionAndLength(origin, direction, length);
    m_instance->accept(visitor);
    answer.hit = visitor.isIntersection();
    answer.invalid = visitor.getIsInvalidPoint();
    answer.point = visitor.getIntersectPoint();
    answer.normal = visitor.getIntersectFaceNormal();
    return answer;
}
