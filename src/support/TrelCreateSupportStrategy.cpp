/*
 * Holds the state of one model's support run and does its first steps: world points, lowest points
 * and the sampled face points. The model comes first, then the world points, since the search for
 * lowest points reads them. The probes that later rules ask are built at their first use over one
 * shared triangle mesh and keep plain pointers to it and to their targets, which fixes the order
 * in which things are freed. A cancel is an atomic flag that the steps turn into an exception.
 */
#include "support/TrelCreateSupportStrategy.h"

#include "render/TrelPickingFramebuffer.h"
#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelCollectHangLineVisitor.h"
#include "support/TrelProbeMesh.h"
#include "support/TrelRayProbe.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportProbeVisitors.h"
#include "support/TrelSupportRunParams.h"
#include "support/TrelSupportTreeData.h"
#include "support/TrelSupportWorkStatus.h"

#include <QDebug>

TrelCreateSupportStrategy::TrelCreateSupportStrategy(QObject *parent)
    : TrelSupportStrategy(parent)
    , m_supportContainer(QSharedPointer<TrelGroup>::create())
    , m_supportInstanceList(QSharedPointer<PieceList>::create())
    , m_params(TrelSupportRunParams::current())
{
    m_facePointCollector.setParameters(m_params);
}

TrelCreateSupportStrategy::~TrelCreateSupportStrategy() = default;

void TrelCreateSupportStrategy::setParameters(const TrelSupportParam::Values &values)
{
    m_params = TrelSupportRunParams::sanitized(values);
    // The collector gets the same sanitized values, so sampling and the later filtering agree on
    // the lengths.
    m_facePointCollector.setParameters(m_params);
}

void TrelCreateSupportStrategy::setTaskCanceled(bool canceled)
{
    m_taskCanceled.store(canceled);
    // The collector has a flag of its own, which lets the sampling stop before control returns to
    // this class.
    m_facePointCollector.setCancelWork(canceled);
}

void TrelCreateSupportStrategy::throwIfCanceled() const
{
    if (m_taskCanceled.load())
        throw TrelSupportWorkCanceled;
}

void TrelCreateSupportStrategy::setCurrentModel(TrelModelInstance *instance)
{
    m_currentModel = instance;
    // The probes go before the mesh they point to. This also drops a probe handed in by a setter,
    // so a scripted one must be set after the model.
    m_rayProbe.reset();
    m_segmentProbe.reset();
    m_probeMesh.reset();
    m_modelBounds = instance ? instance->computeBoundingBox(QMatrix4x4()) : TrelBoundingBoxf();
}

void TrelCreateSupportStrategy::getWorldPoints()
{
    if (!m_currentModel)
        return;
    TrelTransformToWorldPointVisitor visitor;
    m_currentModel->accept(visitor);
    m_worldPoints = visitor.getWorldPoints();
}

void TrelCreateSupportStrategy::generateLowestPoints()
{
    if (!m_currentModel)
        return;
    // Needs getWorldPoints to have run for this model, because the visitor takes its heights from
    // these points.
    TrelCollectHangLineVisitor visitor(m_worldPoints, 65.0);
    visitor.setSupportPointSpace(m_params.supportPointSpace);
    m_currentModel->accept(visitor);
    m_lowestPoints = visitor.getHangPointList();
}

void TrelCreateSupportStrategy::generateFacePoints()
{
    if (!m_currentModel)
        return;
    try {
        TrelSupportParam::Instance()->printAll();
        m_facePointCollector.modelTypeName = modelTypeName;
        m_currentModel->accept(m_facePointCollector);
        if (m_taskCanceled.load()) {
            qDebug("---generateFacePoints throw");
            throwIfCanceled();
        }
        TouchPointList points = m_facePointCollector.touchPoints();
        // A cancel here or in the filter leaves m_touchPoints as it was, since the new points are
        // appended only after both.
        throwIfCanceled();
        filterAllPoint(points);
        m_touchPoints += points;
    } catch (TrelSupportWorkStatus) {
        // Returns normally; the run sees the cancel at its own check.
    }
}

TrelProbeMesh *TrelCreateSupportStrategy::probeMesh()
{
    // Built once in world coordinates. Without a model or mesh the result is null, and the next
    // call looks again.
    if (!m_probeMesh && m_currentModel) {
        TrelGetModelDataVisitor find;
        m_currentModel->accept(find);
        if (TrelModelData *mesh = find.modelData()) {
            QMatrix4x4 world;
            m_currentModel->computeLocalToWorldMatrix(world);
            m_probeMesh = std::make_unique<TrelProbeMesh>(*mesh, world);
        }
    }
    return m_probeMesh.get();
}

TrelPickingFramebuffer &TrelCreateSupportStrategy::probeTarget()
{
    if (!m_probeTarget)
        m_probeTarget = std::make_unique<TrelPickingFramebuffer>(true);
    return *m_probeTarget;
}

void TrelCreateSupportStrategy::setRayProbe(std::unique_ptr<TrelRayProbe> probe)
{
    m_rayProbe = std::move(probe);
}

TrelRayProbe *TrelCreateSupportStrategy::rayProbe()
{
    // The probe gets plain pointers to the mesh and target owned here, so neither may be replaced
    // while the probe lives.
    if (!m_rayProbe)
        m_rayProbe = std::make_unique<TrelGLRayProbe>(m_currentModel, probeMesh(), &probeTarget());
    return m_rayProbe.get();
}

void TrelCreateSupportStrategy::releaseGLResources()
{
    // The GL probe draws these; a scripted one stays.
    if (dynamic_cast<TrelGLRayProbe *>(m_rayProbe.get()))
        m_rayProbe.reset();
    if (dynamic_cast<TrelGLSegmentProbe *>(m_segmentProbe.get()))
        m_segmentProbe.reset();
    // Freed only after the GL probes above that point to them. The accessors build all of these
    // again when next asked.
    m_segmentTarget.reset();
    m_probeMesh.reset();
    m_probeTarget.reset();
}

void TrelCreateSupportStrategy::setSegmentProbe(std::unique_ptr<TrelSegmentProbe> probe)
{
    m_segmentProbe = std::move(probe);
}

TrelSegmentProbe *TrelCreateSupportStrategy::segmentProbe()
{
    if (!m_segmentProbe) {
        // The segment probe draws into a target of its own, apart from the one the ray probe uses.
        if (!m_segmentTarget)
            m_segmentTarget = std::make_unique<TrelPickingFramebuffer>(true);
        m_segmentProbe = std::make_unique<TrelGLSegmentProbe>(m_currentModel, probeMesh(),
                                                              m_segmentTarget.get());
    }
    return m_segmentProbe.get();
}

#include "moc_TrelCreateSupportStrategy.cpp"
