#pragma once

#include "scenegraph/TrelBoundingBoxf.h"
#include "support/TouchPoint.h"
#include "support/TrelCollectFacePoint.h"
#include "support/TrelConflictVisitor.h"
#include "support/TrelSupportParam.h"
#include "support/TrelSupportStrategy.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVector2D>
#include <QVector3D>

#include <atomic>
#include <memory>

class TrelPickingFramebuffer;
class TrelGroup;
class TrelProbeMesh;
class TrelRayProbe;
class TrelSupportInstance;
struct TrelSupportTreeData;

// Automatic support generation for one model instance: finds where the model needs support,
// grows a chain from every touch point, ends the chains on the tray or the model and turns
// them into pieces under a group. One strategy per model and run, used once, in the run's
// thread with its context current.
//
// Cancelling: setTaskCanceled may come from any thread; the steps from generateFacePoints
// on stop by throwing TrelSupportWorkCanceled when it is set.
class TrelCreateSupportStrategy : public TrelSupportStrategy
{
    Q_OBJECT
public:
    using TouchPointList = QList<QSharedPointer<TouchPoint>>;
    using TreeDataList = QList<QSharedPointer<TrelSupportTreeData>>;
    using PieceList = QList<QSharedPointer<TrelSupportInstance>>;

    explicit TrelCreateSupportStrategy(QObject *parent = nullptr);
    ~TrelCreateSupportStrategy() override;

    // Keeps the instance (not owned) and its world box.
    void setCurrentModel(TrelModelInstance *instance) override;
    void setOpenGLContext(QOpenGLContext *context) override { m_openGLContext = context; }
    void setOpenGLSurface(QOffscreenSurface *surface) override { m_openGLSurface = surface; }
    void generateLowestPoints() override;
    void filterLowestPoints() override;
    void generateFacePoints() override;
    void GenerateSupportsFromTreeData(TrelSupportFactory *factory, bool withBase) override;

    virtual void getWorldPoints();
    virtual void generateSupportTreeDatas();
    virtual void makeTree();
    virtual void generateSupportFootTreeData();
    virtual void generateSupportConnectionTreeData();

    void setTaskCanceled(bool canceled);
    bool isTaskCanceled() const { return m_taskCanceled.load(); }
    // The run's copy of the parameters (defaults for unusable lengths); the current
    // process-wide values until set.
    void setParameters(const TrelSupportParam::Values &values);
    const TrelSupportParam::Values &parameters() const { return m_params; }
    void setTreeDataList(TreeDataList list) { m_treeDataList = std::move(list); }

    QSharedPointer<TrelGroup> supportContainer() const { return m_supportContainer; }
    QSharedPointer<PieceList> supportInstanceList() const { return m_supportInstanceList; }

    // Results of the steps so far.
    TrelModelInstance *currentModel() const { return m_currentModel; }
    const TrelBoundingBoxf &modelBounds() const { return m_modelBounds; }
    const QList<QVector3D> &worldPoints() const { return m_worldPoints; }
    const TouchPointList &lowestPoints() const { return m_lowestPoints; }
    const TouchPointList &touchPoints() const { return m_touchPoints; }
    const TreeDataList &treeDataList() const { return m_treeDataList; }
    TrelCollectFacePoint &facePointCollector() { return m_facePointCollector; }

    // The model's triangles for the ray and segment probes, built at the first call.
    TrelProbeMesh *probeMesh();
    // The target the probes of this strategy share.
    TrelPickingFramebuffer &probeTarget();
    // Frees the probes' GPU objects; call with the run's context current.
    void releaseGLResources();
    // The ray probe of the chain and foot rules: the GL one over probeMesh() unless set.
    void setRayProbe(std::unique_ptr<TrelRayProbe> probe);
    TrelRayProbe *rayProbe();

    // Removes from facePoints those above lift height + touch radius that lie closer than
    // min(2.1 x touch radius, spacing) to an accepted touch point; throws the run's
    // cancellation status after any accepted point when cancelled.
    void filterAllPoint(TouchPointList &facePoints);
    // The render ray test of a head: outputs as the chain rule reads them; hitPoint is
    // preset by the caller. A hit above the origin does not count.
    void getIntersection(QVector3D origin, QVector3D direction, float viewWidth, float length,
                         float touchRadius, bool &invalid, bool &intersect, QVector3D &hitPoint,
                         QVector3D &hitNormal);
    // Where a line from point, leaning outwards from the model's centre by angle degrees,
    // meets the tray.
    void rotateSupport(QVector3D point, QVector3D &out, float angle) const;
    // The same for a model of these bounds. Angles outside 0 to 89 degrees (the setting is
    // stored unchecked) and points above the centre give the point straight below; false
    // only when the line misses the tray.
    // A strut from a on first to b on second, linked into both bodies' connections.
    static QSharedPointer<TrelSupportTreeData>
    makeConnection(const QVector3D &a, const QVector3D &b, TrelSupportTreeData *first,
                   TrelSupportTreeData *second, float radius, TrelSupportParam::SupportShape shape);
    static bool tiltedTrayPoint(const TrelBoundingBoxf &bounds, const QVector3D &point,
                                QVector3D &out, float angle);
    // Marks node and every node above it for removal by the next foot step's sweep.
    void removeInvalidSupport(const QSharedPointer<TrelSupportTreeData> &node);
    static void removeInvalidSupport(TreeDataList &list,
                                     const QSharedPointer<TrelSupportTreeData> &node);
    // The piece or pieces of one chain node, by its type.
    void strategyGenerateSupport(QSharedPointer<TrelSupportTreeData> node,
                                 TrelSupportFactory *factory);
    // The base under all feet: from the run's parameters, or (useCurrentParameters false)
    // from the saved base node.
    void generateSupportBase(TrelSupportFactory *factory, bool useCurrentParameters);

    // The segment probe of the tree and strut rules: the GL one over probeMesh() unless set.
    void setSegmentProbe(std::unique_ptr<TrelSegmentProbe> probe);
    TrelSegmentProbe *segmentProbe();
    // Sets result when the model is seen in the box around the segment from a to b.
    void isConflict(QVector3D a, QVector3D b, float viewWidth, bool &result,
                    TrelConflictVisitor::OBSERVATION_MODE mode);
    // x and y of the merge point of two bodies starting at a and b.
    static QVector2D InterSectionOfDoubleCone(const QVector3D &a, const QVector3D &b);
    // Neither node's segment meets the model.
    bool canCollision(const TrelSupportTreeData &first, const TrelSupportTreeData &second);

    // The zig-zag of struts from a on first to b on second, climbing until a next point would
    // come within 1 mm of a body's top; distance is the bodies' planar distance. a and b are
    // overwritten on the way.
    void generateSupportConnectionTreeData(QVector3D &a, QVector3D &b, TrelSupportTreeData *first,
                                           TrelSupportTreeData *second, float distance);
    // The same from the first pair of points of two bodies.
    void generateSupportConnectionTreeData(TrelSupportTreeData *first, TrelSupportTreeData *second);

    // Why a sampled touch point ended without a support.
    enum class Unsupported {
        NoDirection,       // its point or normal is not a number, or the normal is zero
        StartsInside,      // the head's ray test starts inside the model
        HeadMeetsModel,    // the head would run into the model
        OnTheTray,         // the point lies too close to the tray for a support
        NotFacingDown,     // the surface does not face downwards, or the head is too short
        WayDownInside,     // the body's way down meets a face seen from behind
        WayDownMeetsModel, // the body would land on the model where it may not
    };
    struct UnsupportedPoint
    {
        QVector3D point;
        Unsupported reason;
    };
    // Every touch point the chain and foot steps gave no support, in the order found; the
    // run logs a summary by reason.
    const QList<UnsupportedPoint> &unsupportedPoints() const { return m_unsupported; }
    static QString unsupportedText(Unsupported reason);
    // Those of them a print can fail at: a point on the tray stands on the tray.
    int unsupportedCount() const;
    // Where those lie, in the order found.
    QList<QVector3D> unsupportedPositions() const;

    static bool filter_UpDirection_Support(const QVector3D &direction)
    {
        return direction.z() > 0.0f;
    }

    // The indication; handed to the face-point collector.
    QString modelTypeName;

protected:
    // Throws the run's cancellation status when a cancel was asked for.
    void throwIfCanceled() const;

    TrelModelInstance *m_currentModel = nullptr;
    QOpenGLContext *m_openGLContext = nullptr;
    QOffscreenSurface *m_openGLSurface = nullptr;
    TrelBoundingBoxf m_modelBounds;
    TrelCollectFacePoint m_facePointCollector;
    QList<QVector3D> m_worldPoints;
    TouchPointList m_lowestPoints;
    TouchPointList m_touchPoints;
    TreeDataList m_treeDataList;
    TreeDataList m_removedTreeDataList;
    QSharedPointer<TrelGroup> m_supportContainer;
    QSharedPointer<PieceList> m_supportInstanceList;
    std::atomic<bool> m_taskCanceled{false};
    TrelSupportParam::Values m_params;
    QList<UnsupportedPoint> m_unsupported;

    // Records the touch points above node (a body the foot step removes) as unsupported.
    void reportUnsupported(const QSharedPointer<TrelSupportTreeData> &node, Unsupported reason);
    void logUnsupported() const;

private:
    std::unique_ptr<TrelProbeMesh> m_probeMesh;
    std::unique_ptr<TrelPickingFramebuffer> m_probeTarget;
    std::unique_ptr<TrelRayProbe> m_rayProbe;
    std::unique_ptr<TrelSegmentProbe> m_segmentProbe;
    std::unique_ptr<TrelPickingFramebuffer> m_segmentTarget;
};
