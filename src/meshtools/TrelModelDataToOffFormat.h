#pragma once

#include "meshlib/TrelMeshOperations.h"
#include "meshlib/TrelSurfaceMesh.h"
#include "modelio/TrelModelInfo.h"
#include "scene/TrelInstancePointer.h"
#include "scene/TrelModelData.h"

#include <QList>
#include <QMatrix4x4>
#include <QObject>
#include <QQuaternion>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector3D>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class TrelModelLoader;
struct TrelMeshFinishResult;
class QTimer;
class TrelDefaltProgressHandler;
class TrelModelInstance;
class TrelModelInstanceManager;
class TrelWorldView;
class corkAndTrelMeshConvert;

// The tools' surface mesh (CGAL's Surface_mesh over double points, behind meshlib's fence).
using Mesh = TrelSurfaceMesh;

// The mesh-processing worker: booleans, repair, cuts and the mesh work of the dental and
// label tools over CGAL surface meshes, with progress on the one bar and results brought
// into the scene through a model loader made for the job.
//
// The central widget's worker lives on a tool thread of its own and takes queued requests;
// the view, the tool helpers and short-lived callers own further ones and call them on
// their own thread. A job reads the scene only through snapshots taken on the scene's
// thread (takeSources); new models and removals reach the scene as queued signals, and a
// result that rewrites an existing model is applied on the scene's thread (rewriteModel).
// Every entry slot catches everything and answers through its own failure path.
//
// The bodies are split by concern: the frame, conversions and results here
// (TrelModelDataToOffFormat.cpp), the write-back (...Retopology.cpp), the repair and
// boolean requests (...Repair.cpp, ...Booleans.cpp) and the dental and label sources
// (...Scan.cpp).
class TrelModelDataToOffFormat : public QObject
{
    Q_OBJECT

public:
    // Where a tool hands the record of a new model it made, instead of a loader's signal.
    using PlacedModels = std::function<void(const TrelModelInfo &)>;

    // What a job needs of one model, copied on the scene's thread.
    struct Source
    {
        // Keeps the model alive for its identity; the job never changes it.
        QSharedPointer<TrelModelInstance> instance;
        // Shares the model's arrays as they were when the copy was taken.
        QSharedPointer<TrelModelData> mesh;
        QMatrix4x4 toWorld;
        QVector3D position;
        QQuaternion attitude;
        QVector3D scale{1, 1, 1};
        int mirror = 0;
        bool needRepair = false;
        bool removeIntersectingFaces = false;
        bool labeled = false;
        QString entryPath;
        QString name;
        bool valid = false;
    };

    // Where a job's new models go (the loader's arguments).
    struct Placement
    {
        bool removeIntersectingFaces = false;
        QVector3D position;
        QStringList names;
        bool labeled = false;
        QQuaternion attitude{1, 0, 0, 0};
        QVector3D scale{1, 1, 1};
        // Each new model where its mesh lies (the loader's plain path), not side by side
        // from position.
        bool inPlace = false;
        // The first model keeps the height its mesh lies at (see TrelMeshResultPlacement).
        bool keepFirstHeight = false;
    };

    // An extruded outline: the bottom points, then their top copies; the bottom cap, the top
    // cap, then the walls.
    struct CounterGeometry
    {
        QList<QVector3D> vertices;
        QList<std::array<unsigned int, 3>> triangles;
    };

    TrelModelDataToOffFormat();
    ~TrelModelDataToOffFormat() override;

    static void registerMetaTypes();

    void setModelInstanceManager(TrelModelInstanceManager *manager);
    TrelModelInstanceManager *getModelInstanceManager() const { return modelInstanceManager; }
    // Why the last union or kernel difference of a model with tools gave nothing, for the
    // technician; empty after one that succeeded.
    QString instanceBooleanFailure() const { return lastInstanceFailure; }

    // Records the request. Only the steps of the one-click chain read it (the scan's base,
    // the honeycomb base and its label, their booleans included): such a step stops at its
    // next poll and hands nothing to the scene. Other jobs run to their end. The chain
    // clears it as it begins (clearCancel), on the thread that starts it, ahead of the
    // queued job, so that a cancel from its start on reaches the job.
    void cancel();
    void clearCancel();
    bool isCancelRequested() const { return cancelFlag.load(); }
    // Whether a chain step stops: cancelled since the chain began, or shutting down.
    bool isChainStopped() const { return chainStop.load(); }
    // For the shut-down only: the job under way stops at its next poll and hands nothing
    // to the scene, and the jobs' calls to the scene's thread end (endSceneCalls).
    void stopForShutdown();
    bool isStopping() const { return shutdownFlag.load(); }
    // Ends the jobs' calls to the scene's thread (snapshots, write-backs): a job waiting for
    // one gives it up and goes on without it, so the scene's thread may wait for the
    // worker's thread without serving it. For the shut-down; there is no way back.
    void endSceneCalls();
    // Lets the jobs call the scene's thread again (the split helper, which outlives the
    // threads it is lent to).
    void resumeSceneCalls() { sceneCallsEnded = false; }
    // A helper that owns this worker and outlives the thread it was lent to goes back to
    // home before that thread ends: a run waiting for the scene gives that up, the helper
    // moves on its own thread, and the scene calls resume.
    void bringHelperHome(QObject *helper, QThread *home);

    // The five captions; read once by a job when it starts.
    QString captionSplitting() const { return splittingText; }
    QString captionDiggingHole() const { return diggingHoleText; }
    QString captionAddingLabel() const { return addingLabelText; }
    QString captionAddingBase() const { return addingBaseText; }
    QString captionRepairing() const { return repairingText; }

    // Conversions. The failed statuses are the one defined error; each job turns it into
    // its own failure path.
    // Without a matrix: triangles a half-edge mesh refuses in index order are dropped.
    [[nodiscard]] TrelOutcome TrelModelDataToOffInternal(TrelModelData *data, Mesh &mesh);
    // With a matrix: every triangle goes into the soup, and the soup's test decides.
    [[nodiscard]] TrelOutcome TrelModelDataToOffInternal(TrelModelData *data, Mesh &mesh,
                                                         const QMatrix4x4 &matrix);
    void offToModelData(const Mesh &mesh, TrelModelData *data);

    // Write-back. The target gets the mesh's live elements, every point mapped by matrix,
    // its arrays reused and every derived array rebuilt, and is recentred on its box; the
    // bool is not used.
    void meshTomodleReTopology(TrelModelData *data, Mesh mesh, QMatrix4x4 matrix, bool flag);
    // Rebuilds the target from its own soup; a soup that is not a polygon mesh leaves it
    // unchanged.
    void modelReTopology(TrelModelData *data);
    // Flattens mesh and writes "result.off" to the user's log folder (flatteningFilePath);
    // true when the flattening failed, with no file left. The second mesh is not read.
    bool planarTriangulatedSurfaceMeshes(Mesh &mesh, Mesh &unused);
    static QString flatteningFilePath();
    // The soup repair of a scene mesh; true when the result is closed.
    bool repairModelData(TrelModelData *data);

    // Repair of surface meshes. The first removes the first face of every intersecting
    // pair and fills every hole after; the second tries CGAL's own removal first and
    // leaves the holes of its fallback open.
    void repairSelfInterSectons(Mesh &mesh);
    void repairSelfInterSectons2(Mesh &mesh);
    // Whether the model's own mesh (no transform) intersects itself.
    bool checkSelfIntersect(TrelModelInstance *instance);
    bool is_small_hole(TrelHalfedgeIndex h, Mesh &mesh, double maxSize);
    // The faces the first repair removes for these pairs: the first face of every pair,
    // ascending, once each.
    static std::set<TrelFaceIndex>
    firstFacesOf(const std::vector<std::pair<TrelFaceIndex, TrelFaceIndex>> &pairs);
    // One model's repair (soup repair, then its holes by mode as repairModel fills them),
    // on a copy of its mesh: the status of the soup repair, *closed from the result.
    // With fair, every patch is faired as well. *around gets the points of every rim and
    // of the patches' new vertices, where the last stage looks for crossings.
    TrelOutcome repairedMeshOf(const TrelModelData &data, double holeSize, int holeMode, Mesh &mesh,
                               bool *closed, bool fair = false,
                               std::vector<QVector3D> *around = nullptr);

    // The dental and label sources.
    // Bodies: the honeycomb base, its outline and prism and the appending of meshes in
    // ...Honeycomb.cpp, the QR plate in ...QrCode.cpp, the scan base in ...Scan.cpp.
    QList<QSharedPointer<TrelModelData>>
    createHexagonalInstace2(TrelModelInstance *instance, float height, int rows, int columns);
    // The contours of the model's bottom for a mode: 0 the outer trace, 1 the outer and
    // inner traces, 2 one joined horseshoe contour, 3 the four points bounding the opening
    // (2 and 3 give the two traces when the bottom surrounds the box centre).
    QList<QList<QVector3D>> getInstanceBaseCounter2(TrelModelInstance *instance, int mode);
    // The outline the base's plate is made of: the region the contours of the mode fill,
    // bordered by loops that do not cross themselves, without slivers, repeated points and
    // points in line with their neighbours.
    QList<QList<QVector3D>> plateOutline(TrelModelInstance *instance, int mode);
    // The older outer trace (36 directions round the model's position); the int is ignored.
    QList<QVector3D> getInstanceBaseCounter(TrelModelInstance *instance, int unused);
    // Contours extruded straight up by height; contours of fewer than three points take no
    // part.
    CounterGeometry getCounterGeometry(QList<QList<QVector3D>> contours, float height);
    // One contour, or the stored outline list (always empty), raised by 1 mm.
    CounterGeometry getCounterGeometry(QList<QVector3D> contour);
    CounterGeometry getCounterGeometry();
    void addMeshToInstance(TrelModelInstance *instance, TrelModelData *data);
    void addMeshToModelData(TrelModelData *target, TrelModelData *data);
    // Moves a label plate (built round the origin) onto the tray in model's box centre, or
    // as far toward +y as it takes to stand clear of base, which holds the model's based
    // mesh in scene coordinates, and then back until it reaches into base by 1.5 mm. False
    // when there is nothing to place.
    bool placeLabelOnBase(TrelModelData *label, const TrelModelData *base,
                          TrelModelInstance *model);
    // base and a label placed on it as one solid in the scene's precision; null when the
    // union fails or is no sound solid.
    QSharedPointer<TrelModelData> unitedWithLabel(const TrelModelData &base,
                                                  const TrelModelData &label);
    // The QR relief plate of text; the caller owns it.
    TrelModelData *createStlQrCode(QString text);
    // The scan base's wall (scan to model). The mesh is rebuilt as a clean mesh and written
    // into data, then the wall grows down from its longest border to a flat bottom ring at
    // baseLevel - drop - baseHeight; false when no usable border was found. A border list
    // holds vertex numbers of the rebuilt mesh (which equal the output's), later the output
    // indices of a ring.
    bool offToScanDentalModelData(Mesh &mesh, TrelModelData *data, float baseLevel,
                                  float baseHeight, int drop, int spacing);
    // Whether the mesh intersects itself; offered without callers.
    bool isRepairSelfInterSectons(Mesh &mesh);
    // The longest border as a closed walk; false when there is none or the walk does not close.
    bool scanDentalModeBorderIndexlist(Mesh &mesh, QList<unsigned int> &border);
    // The first band: a resampled ring, pushed outward and dropped, stitched to the border.
    void addTrigleToScanDentalMode(Mesh &mesh, QList<QVector3D> &newVertices,
                                   QList<unsigned int> &newIndices, QList<unsigned int> &ring,
                                   QList<unsigned int> &border, unsigned int base, int spacing,
                                   int drop);
    // A straight band below the previous ring (border): dropped by drop when relative, else
    // at z.
    void addTrigleToScanDentalMode2(const QList<QVector3D> &vertices, QList<QVector3D> &newVertices,
                                    QList<unsigned int> &newIndices, QList<unsigned int> &ring,
                                    QList<unsigned int> &border, unsigned int base, int drop,
                                    bool relative, float z);

    // Frame services of the jobs.
    // Snapshots of the given models, taken on the scene's thread; a model gone from the
    // scene gives an invalid source.
    // A private copy of a model that this thread made and is about to hand to the scene: its
    // placement and its mesh (lists shared until either side writes). Work that goes on after
    // the hand-over reads the copy, not the model the scene's thread is adding meanwhile.
    static QSharedPointer<TrelModelInstance> standInFor(const TrelModelInstance &instance);
    QList<Source> takeSources(const QList<TrelModelInstance *> &instances) const;
    QList<Source> takeSelectedSources() const;
    // The snapshots themselves, on the scene's thread.
    static QList<Source> sourcesOf(TrelModelInstanceManager *manager,
                                   const QList<TrelModelInstance *> &instances);
    // Hands the meshes to a loader made here and relays its record: as
    // BoolOperateModelFinished, or, when the result replaces models, as
    // BoolOperateModelReplacing with them. Returns the new instances.
    // With models to replace, beforeAnnounce sees the new instances before the record goes
    // out, while no other thread knows them yet.
    QList<TrelModelInstance *>
    deliverResults(const QList<QSharedPointer<TrelModelData>> &meshes, const Placement &placement,
                   const QList<TrelModelInstance *> &replaced = {},
                   const std::function<void(const QList<TrelModelInstance *> &)> &beforeAnnounce
                   = {});
    // Writes mesh (mapped by matrix) into the model's data on the scene's thread, so the
    // view never draws half-written arrays, and moves the model by its recentring shift so
    // that it keeps its place. False when the model is gone or the mesh was refused.
    bool rewriteModel(TrelModelInstance *instance, const Mesh &mesh, const QMatrix4x4 &matrix);

    // Two meshes combined (mesh1 minus mesh2 for the difference); a failure gives an empty
    // mesh. The honeycomb base and the raft call them directly.
    Mesh unionModel2(Mesh mesh1, Mesh mesh2);
    Mesh intersectModel2(Mesh mesh1, Mesh mesh2);
    Mesh diffModel2(Mesh mesh1, Mesh mesh2);
    // Two meshes' difference; with a view, it replaces the selection in one undo step.
    void diffOfToObject(TrelModelData &data1, TrelModelData &data2);

    TrelWorldView *worldView = nullptr;

public slots:
    void retranslateUi();
    void onQuitWorkThread();

    // Booleans of the selection and of two models.
    void unionModel();
    void intersectModel();
    void diffModel();
    void diffTwoModel(TrelModelInstance *a, TrelModelInstance *b);
    // Offered without callers: two model files, two minus one, computed and dropped.
    void diffOfToObject(QString one, QString two);
    // Repair of the selected models with their holes.
    void repairModel(double holeSize, int onlySmallHoles);
    void triangulateRefineAndFairHole(TrelModelInstance *instance);
    // A target with tools, run in the caller's thread: the tools merged into one mesh, then
    // concatenated to the target (union) or subtracted once (CGAL or the kernel). With a
    // loader the result becomes a new labeled model placed at its own world centre; without
    // one it replaces the target's mesh under its transform and repairFinish1 names it.
    // False for no tools or any failure, with nothing brought into the scene.
    bool boolUnionOfObject(TrelModelInstance *instance, QList<TrelModelInstance *> modlelist,
                           TrelModelLoader *ploader);
    // As with a loader, but the new model's record goes to placed instead of a loader's
    // BoolOperateModelFinished.
    bool boolUnionOfObject(TrelModelInstance *instance, QList<TrelModelInstance *> modlelist,
                           const PlacedModels &placed);
    bool boolUnionOfObject(TrelModelInstance *instance, QList<TrelModelInstance *> modlelist);
    bool boolDiffOfObject(TrelModelInstance *instance, QList<TrelModelInstance *> modlelist,
                          TrelModelLoader *ploader);
    bool boolDiffOfObject(TrelModelInstance *instance, QList<TrelModelInstance *> modlelist);
    bool boolDiffOfObject_cork(TrelModelInstance *instance, QList<TrelModelInstance *> modlelist,
                               TrelModelLoader *ploader);
    bool boolDiffOfObject_cork(TrelModelInstance *instance, QList<TrelModelInstance *> modlelist,
                               const PlacedModels &placed);
    bool boolDiffOfObject_cork(TrelModelInstance *instance, QList<TrelModelInstance *> modlelist);
    // The drill booleans: data1 minus data2, both in one frame, appended to allmodelDatas
    // after what it holds, then the cut-away plug when the drilling tool keeps parts (an
    // empty plug is dropped). False, with nothing appended, when the drilling failed or
    // left less than a body. The CGAL form repairs the body first (labeled and not repair:
    // also an open one) and refuses a body that is still open; the kernel form checks
    // nothing else. digHoleFinish(true) follows every call. The 4-argument forms act as
    // labeled false.
    bool boolOperationOfTowObject(TrelModelData &data1, TrelModelData &data2,
                                  QList<QSharedPointer<TrelModelData>> &allmodelDatas, bool repair,
                                  bool labeled);
    bool boolOperationOfTowObject(TrelModelData &data1, TrelModelData &data2,
                                  QList<QSharedPointer<TrelModelData>> &allmodelDatas, bool repair);
    bool corkblooenDigHole(TrelModelData &data1, TrelModelData &data2,
                           QList<QSharedPointer<TrelModelData>> &allmodelDatas, bool repair,
                           bool labeled);
    bool corkblooenDigHole(TrelModelData &data1, TrelModelData &data2,
                           QList<QSharedPointer<TrelModelData>> &allmodelDatas, bool repair);
    // The plane cut (n, p): side 1 gives the part behind n (n . (x - p) <= 0), 2 the part in
    // front, 3 both in that order; any other code gives none. For 2 and 3 normal is negated
    // in place and stays so. Every part is closed along the cut; a throwing or refused clip
    // (a mesh that is not closed or intersects itself, a zero normal) gives an empty list,
    // and a plane missing the mesh gives it whole and an empty far part. needtopo has no
    // effect. In the caller's thread, without progress.
    QList<QSharedPointer<TrelModelData>> QieFen(QVector3D &normal, QVector3D &point,
                                                TrelModelData &modelData, int side, bool needtopo);
    QList<QSharedPointer<TrelModelData>> QieFen(QVector3D &normal, QVector3D &point,
                                                TrelModelData &modelData, int side);
    // The same on a placed model, cut and returned in world coordinates; a front part whose
    // closed clip is not manifold is clipped once more without closing it.
    QList<QSharedPointer<TrelModelData>> QieFen1(QVector3D &normal, QVector3D &point,
                                                 TrelModelInstance *instance, int side);
    // Scan to model.
    void repairScanModelAndFairHole(TrelModelInstance *instance, float a, float b, QVector3D normal,
                                    QVector3D point);
    void repairScanModelListAndFairHole(QList<TrelModelInstance *> instances, float a, float b,
                                        QVector3D normal, QVector3D point);
    void repairScanModelHollowSpliteDighole(TrelModelInstance *instance, float a, float b, float c,
                                            float d, QList<QVector3D> points, QList<bool> steps,
                                            QVector3D normal, QVector3D point);

signals:
    void boolComputeFinish();
    void boolComputeFailed();
    void BoolOperateModelFinished(TrelModelInfo modelInfo, bool keepOriCoord = true);
    // A result and the models it replaces, to be applied as one undo step.
    void BoolOperateModelReplacing(TrelModelInfo modelInfo, QList<TrelModelInstance *> replaced);
    void repairFinish();
    void repairFinish1(QList<TrelModelInstance *> instances);
    // After a repair: one line per model that still needs repair, naming what is left.
    void repairLeftDefects(QStringList lines);
    void digHoleFinish(bool ok);
    void sig_DeleteSelectInstances(QList<TrelModelInstance *> instances);
    void reapairScanDentalModelFinsh(bool ok);
    void cannotReapairScanDentalModel();
    void unionReapairScanDentalModelFinsh(TrelModelInstance *instance, QList<bool> steps, float a,
                                          float b, QList<QVector3D> points);
    void taskCanceled();
    void unionDigHoleFinish(bool ok);
    void spliteFinish(bool ok);
    void unionSpliteFinish(bool ok);
    void quitWorkThread();

private:
    // A model's mesh in the tray's frame, facing outwards; false when it cannot be read.
    bool worldMeshOf(const Source &source, Mesh &mesh);
    // The sources combined in order; flagged ones repaired first. False on any failure;
    // *flawed then tells that a step's result would have needed repair.
    bool combineSelection(TrelBooleanOp op, const QList<Source> &sources, Mesh &result,
                          bool *flawed);
    void selectionBoolean(TrelBooleanOp op, const QString &caption, const QString &failureTitle,
                          const QString &failureText);
    Mesh meshBoolean(TrelBooleanOp op, const Mesh &mesh1, const Mesh &mesh2);
    // One boolean of two models' solids for the selection and A minus B: by the kernel, by
    // the corefinement where the kernel gives nothing sound, and kept only when the result
    // rounded to the scene's coordinates is one the mark passes (closed, manifold, no
    // triangles crossing). Where neither is, B moved by a micrometre or less (operands
    // touching in a point) is tried the same way, its volume within what the move can change.
    // *flawed tells that a result came but the mark would pass none.
    TrelOutcome soundBoolean(TrelBooleanOp op, const Mesh &a, const Mesh &b, Mesh &result,
                             bool *flawed);
    // The flag the worker's own booleans poll: the shut-down's, or, in a chain step, the
    // chain's stop (raised by a cancel and by the shut-down).
    const std::atomic<bool> *booleanStop() const;
    // A repaired mesh into its model, which keeps its place, is laid on the tray and gets
    // its mark from closed and from the crossings the last stage left (finish); false when
    // the model is gone.
    bool swapInRepaired(TrelModelInstance *instance, const Mesh &mesh, bool closed,
                        QString *left = nullptr, const TrelMeshFinishResult *finish = nullptr);
    // The supports of repaired models no longer fit; removed in one step on the scene thread.
    void dropSupportsOf(const QList<TrelModelInstance *> &repaired);
    // The instance booleans' frame: the target's and the merged tools' meshes, combined,
    // and the result's way into the scene.
    using InstanceCombine
        = std::function<bool(const Source &target, Mesh &targetMesh, Mesh &tools, Mesh &result)>;
    // The union and the kernel's difference, into a loader or to placed (at most one set).
    bool unionOfObject(TrelModelInstance *instance, const QList<TrelModelInstance *> &modlelist,
                       TrelModelLoader *ploader, const PlacedModels &placed);
    bool corkDiffOfObject(TrelModelInstance *instance, const QList<TrelModelInstance *> &modlelist,
                          TrelModelLoader *ploader, const PlacedModels &placed);
    bool instanceBoolean(const char *operation, TrelModelInstance *instance,
                         const QList<TrelModelInstance *> &tools, TrelModelLoader *loader,
                         const PlacedModels &placed, bool maskFirstTool,
                         const InstanceCombine &combine,
                         std::optional<TrelBooleanOp> exactFallback = std::nullopt);
    bool targetWorldMesh(const Source &target, Mesh &mesh);
    bool mergedToolsMesh(const QList<TrelModelInstance *> &tools, bool maskFirst, Mesh &merged);
    // The tools as one solid: joined, or united one after another by the kernel where they
    // overlap, since the kernel reads a mesh that crosses itself as no solid at all.
    bool unitedToolsMesh(const QList<TrelModelInstance *> &tools, bool maskFirst, Mesh &united);
    // One kernel operation on two solids; false when the kernel gives nothing.
    bool kernelBoolean(unsigned type, const Mesh &one, const Mesh &two, Mesh &result);
    bool bringInstanceResult(const Source &target, QSharedPointer<TrelModelData> data,
                             const Mesh *mesh, TrelModelLoader *loader, const PlacedModels &placed);
    // A failed scan job's answer: the finish, then the warning.
    void refuseScanJob(const char *job);
    // Steps 3 to 11 of a scan job on one snapshot: the world copy cut (and a tilted plane
    // turned level), walled, every hole filled. Stages 2, 3 and 4 go to stage; false on any
    // failure, with nothing brought into the scene.
    bool scanBaseMesh(const Source &source, float cutHeight, float baseHeight, QVector3D normal,
                      QVector3D point, const std::function<void(int)> &stage,
                      QSharedPointer<TrelModelData> &result, bool &selfIntersects,
                      const std::atomic<bool> *cancel = nullptr);

    TrelModelInstanceManager *modelInstanceManager = nullptr;
    std::atomic<bool> cancelFlag{false};
    std::atomic<bool> shutdownFlag{false};
    // The chain steps' stop: raised by a cancel and by the shut-down, lowered by clearCancel.
    std::atomic<bool> chainStop{false};
    // Set while a chain step runs its booleans on this worker's thread.
    bool chainBooleans = false;
    std::atomic<bool> sceneCallsEnded{false};
    QTimer *quitTimer = nullptr;
    TrelDefaltProgressHandler *progressHandler = nullptr;
    corkAndTrelMeshConvert *meshConvert = nullptr;
    QList<QVector3D> scanBorderPoints;
    QList<QVector3D> baseCounterPoints;
    QString splittingText;
    QString diggingHoleText;
    QString addingLabelText;
    QString addingBaseText;
    QString repairingText;
    QString lastInstanceFailure;
};
