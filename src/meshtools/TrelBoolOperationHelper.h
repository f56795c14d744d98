#pragma once

#include "meshtools/TrelBoolModel.h"
#include "modelio/TrelModelInfo.h"
#include "scene/TrelInstancePointer.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVector3D>

#include <atomic>
#include <functional>

class QThread;
class TrelGroup;
class TrelModelData;
class TrelModelDataToOffFormat;
class TrelModelInstance;
class TrelModelInstanceManager;
class TrelNode;
class TrelWorldView;

// What the drilling helper needs of its panel, which lives on the GUI thread: the depth it
// shows, read when the size changes.
class TrelDigHoleDepthSource
{
public:
    virtual ~TrelDigHoleDepthSource() = default;
    virtual float getDepth() const = 0;
};

// The engine of the drilling tool: the cutter under the pointer, the hole marks the clicks
// leave, and the runs that drill them.
//
// One per process (GetInstance), first made by the view on the GUI thread and later moved to
// a tool thread of its own. The cutter, the pick point and normal, the marks and their group
// are the view's and the panel's: they change on the GUI thread only, so the parameter
// slots and the mark slots must be called there. A run takes the model's world copy and the
// marks' world meshes on the GUI thread and hands them to the helper's thread as values;
// the drilling works on those copies only, and the clearing after it is posted back.
class TrelBoolOperationHelper : public QObject
{
    Q_OBJECT

public:
    static TrelBoolOperationHelper *GetInstance();
    // The panel's "Keep subtracted parts", for the drill booleans on any thread.
    static bool isKeepParts();

    // A model's mesh mapped into the tray's frame, faces kept outward.
    struct WorldMesh
    {
        QList<QVector3D> vertices;
        QList<unsigned int> indices;
    };

    void setDepthSource(TrelDigHoleDepthSource *source) { m_depthSource = source; }
    // A panel going away leaves the size changes with the cutter's own depth.
    void forgetDepthSource(const TrelDigHoleDepthSource *source)
    {
        if (m_depthSource == source)
            m_depthSource = nullptr;
    }
    void setWorldView(TrelWorldView *view) { m_worldView = view; }
    // The scene the runs read and replace in; the process-wide one when not set.
    void setModelInstanceManager(TrelModelInstanceManager *manager);
    // Back to home from the tool thread it was lent to, before that thread ends.
    void returnTo(QThread *home);

    TrelBoolOperaionDataStruct &cutter() { return m_cutter; }
    QSharedPointer<TrelNode> cutterNode() const;
    // The group the view draws the marks under.
    void setPreviewContainer(const QSharedPointer<TrelGroup> &group);
    QSharedPointer<TrelGroup> markGroup() const { return m_markGroup; }
    const QList<QSharedPointer<TrelModelInstance>> &marks() const { return m_marks; }
    bool isHaveMarks() const { return !m_marks.isEmpty(); }

    void setPickPoint(const QVector3D &point) { m_pickPoint = point; }
    void setPickNormal(const QVector3D &normal) { m_pickNormal = normal; }
    QVector3D pickPoint() const { return m_pickPoint; }
    QVector3D pickNormal() const { return m_pickNormal; }
    // The cutter placed at the pick point along the pick normal.
    void replaceCutter();

    QSharedPointer<TrelModelInstance> createLabelHoleModel(QSharedPointer<TrelModelData> mesh);
    void setHolePositionList(QList<QVector3D> &points) { m_holePositions = points; }
    QList<QVector3D> holePositions() const { return m_holePositions; }
    // The height of the bars' axis; the chain's step sets it before each bar.
    void setHoleHeight(float height) { m_holeHeight = height; }
    TrelModelDataToOffFormat *drillWorker() const { return m_worker; }

    // Every mark's world mesh, oldest first; a mark without a mesh gives none.
    QList<WorldMesh> markWorldMeshes() const;
    // The model's world mesh as the scene holds it now; empty for a model without a mesh.
    static WorldMesh worldMeshOfInstance(TrelModelInstance *instance);
    // The marks as one cutter: united by the kernel, so that overlapping marks leave one
    // hole; a pair the kernel cannot unite stays side by side. Null without a mark mesh.
    static QSharedPointer<TrelModelData> unitedCutter(const QList<WorldMesh> &marks);

    // Where the chain's bars stand: along the first two hole positions, or at the third
    // pointing away from the first two. Invalid without enough positions or a direction.
    struct BarPlacement
    {
        QVector3D position;
        QQuaternion attitude;
        QVector3D scale;
        QVector3D direction;
        bool valid = false;
    };
    BarPlacement barPlacement2() const;
    BarPlacement barPlacement3() const;
    // The cutter moved to a bar's place without drilling (GUI thread).
    void updateTransform2();
    void updateTransform3();

public slots:
    // The panel's parameters (GUI thread).
    void slot_depth_value_changed(double depth);
    void slot_size_value_changed(double size);
    void slot_shape_value_changed(int shape);
    void slot_save_type_value_changed(bool keep);
    void BoolViewShow(bool show);
    // The marks (GUI thread).
    void onLabelDigHolePos(TrelModelInstance *instance);
    void removeAllChildren();
    void removeLastChildren();
    // The runs. Apply: every mark into the model at once, on the GUI thread's copies.
    void digHoleWithUnionModel(TrelModelInstance *instance);
    // The cutter where it stands.
    void digHole(TrelModelInstance *instance);
    // The dental chain's step, on the helper's thread: a bar of the current shape, size b
    // and 100.5 mm long, laid horizontally at height a between the first two points, drilled
    // by the corefinement; with list[2] set the drilled model (null on failure) goes on to
    // the split step.
    void unionDigHole(TrelModelInstance *instance, QList<bool> checklist, float a, float b,
                      QList<QVector3D> list);
    // The bar drilled into the model on the helper's thread; the new model, or null.
    TrelModelInstance *digHole2(TrelModelInstance *instance);
    // A 50 mm bar from the third hole position outward, on the helper's thread; the new
    // model, or null.
    TrelModelInstance *digHole3(TrelModelInstance *instance);

signals:
    void sig_update();
    void sig_boolView_hide();
    void sig_DeleteSelectInstances(QList<TrelModelInstance *> instances);
    void sig_startDigHole();
    void digHoleFinish(bool ok);
    void cannotDigHole();
    void BoolOperateModelFinished(TrelModelInfo modelInfo, bool keepOriCoord = true);
    // The drilled model (and the plugs) and the model they replace, as one undo step.
    void BoolOperateModelReplacing(TrelModelInfo modelInfo, QList<TrelModelInstance *> replaced);
    void sig_unionSplite(TrelModelInstance *instance, QList<bool> checklist, float a, float b,
                         QList<QVector3D> list);
    void updateToDigholeWidget();

private:
    static constexpr float startSizeOfHole = 3.0f;
    TrelBoolOperationHelper();
    ~TrelBoolOperationHelper() override;

    struct DrillJob
    {
        QSharedPointer<TrelModelInstance> instance;
        QString entryPath;
        WorldMesh body;
        QList<WorldMesh> cutters;
        bool needRepair = false;
        bool labeled = false;
        bool clearMarks = false;
    };
    // Collects a job on the GUI thread; false without a model or a readable mesh.
    bool takeJob(TrelModelInstance *instance, QList<WorldMesh> cutters, DrillJob &job);
    void queueJob(DrillJob job);
    // On the helper's thread.
    void runJob(const DrillJob &job);
    // Runs fn on the GUI thread, after what was posted before it.
    void onGui(std::function<void()> fn);
    void hideCutterLater();
    // The bar placed and drilled by the corefinement; the new model, or null after the
    // failure was reported.
    TrelModelInstance *drillBar(TrelModelInstance *instance, const BarPlacement &placement);
    void placeCutterLater(const BarPlacement &placement);

    TrelBoolOperaionDataStruct m_cutter;
    QList<QSharedPointer<TrelModelInstance>> m_marks;
    QSharedPointer<TrelGroup> m_markGroup;
    QVector3D m_upAxis{0, 0, 1};
    QVector3D m_pickPoint;
    QVector3D m_pickNormal;
    TrelWorldView *m_worldView = nullptr;
    TrelModelDataToOffFormat *m_worker = nullptr;
    TrelDigHoleDepthSource *m_depthSource = nullptr;
    TrelModelInstanceManager *m_manager = nullptr;
    QList<QVector3D> m_holePositions;
    float m_holeHeight = 0;
    // The cutter's cross-section and shape as the bars read them on the helper's thread;
    // the panel and the chain write them.
    std::atomic<float> m_sectionSize{startSizeOfHole};
    std::atomic<int> m_barShape{0};
};
