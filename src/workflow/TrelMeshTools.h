#pragma once

#include "modelio/TrelModelInfo.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVector3D>

class TrelFrame;
class TrelModelInstance;
class TrelModelInstanceManager;
class TrelWiringRecord;

// The mesh tools of the frame: repair, trimming, hollowing, drilling, splitting, the
// scan-to-model chain and the dental editor's brush, with their workers on the tool
// threads, and the lock a tool job puts on the window until it ends. The central widget
// owns it and reaches it through meshTools().
class TrelMeshTools : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("scene/TrelModelInstance.h")

public:
    // The frame's parts the mesh tools use are asked of the frame as they are needed.
    explicit TrelMeshTools(TrelFrame &frame);

    // The lock rows, the mesh-processing worker, the panels with their helpers and the
    // trimming rows, in the frame's order.
    void makeMeshTools();
    // The dental editor's choices and its repair to the view's brush.
    void wireEditorTools();
    // A tool's failure, told in the one warning box of the tools.
    void warnToolFailed(const QString &text);
    // The progress bar's cancel while the one-click chain runs: the step that runs ends as
    // it would, no further step starts, and the chain is taken back whole, so the scan
    // stands as it was before the click.
    void cancelChain();
    // After a repair or fill: the models that still need repair, one line each.
    void warnNotFullyRepaired(const QStringList &lines);

public slots:
    void onsigRigidRegistMode(TrelModelInstance *, TrelModelInstance *) {}
    // A tool result that replaces its sources: the new models added and selected and the
    // sources still in the scene removed, as one undo step.
    void onBoolOperateReplacingModelFinished(TrelModelInfo info,
                                             QList<TrelModelInstance *> replaced);
    // The hollowing worker's shell, kept until the worker names the model it replaces, so
    // that both are one undo step.
    void onHollowResult(TrelModelInfo info);
    // A label merged into a model or holes drilled into it: the result stands where the
    // model stood, on copies of its supports, in the same one step.
    void onEditResultReplacing(TrelModelInfo info, QList<TrelModelInstance *> replaced);
    // The same for the split tool, whose sources also lose their supports in that step.
    void onSplitReplacing(TrelModelInfo info, QList<TrelModelInstance *> replaced);
    void updateUIWhenBoolOperate();
    void updateUIAfterBoolOperate(bool ok);
    void updateWorldView();
    void onHollow(double wallThickness, bool closedBase);
    // The base of the hollow under way: a closed one keeps the model's supports.
    void setHollowBase(bool closedBase) { m_hollowClosedBase = closedBase; }
    void onHollowErrText();
    void onSelectScanModelForReapair(TrelModelInstance *instance, float a, float b,
                                     QVector3D normal, QVector3D point);
    void onSelectScanModelListForReapair(QList<TrelModelInstance *> instances, float a, float b,
                                         QVector3D normal, QVector3D point);
    void onReapairScanDentalModelFinsh(bool ok);
    void onCannotReapairScanDentalModel();
    void onUnionReapairScanDentalModelFinsh(TrelModelInstance *instance, QList<bool> steps, float a,
                                            float b, QList<QVector3D> &holes);
    void onDigHoleFinish(bool ok);
    void beginDrillEdit(TrelModelInstance *instance);
    void onCannotDigHole();
    void onSpliteFinish(bool ok);
    void onCannotsplit();

signals:
    // A tool job starts (the window locks) and ends (ok: the window comes back).
    void setUIstate();
    void endUIset(bool ok);
    void boolOperationMode(bool on);
    void scanDentalModelForReapair(TrelModelInstance *instance, float a, float b, QVector3D normal,
                                   QVector3D point);
    void scanDentalModelListForReapair(QList<TrelModelInstance *> instances, float a, float b,
                                       QVector3D normal, QVector3D point);
    void unionHollow(TrelModelInstance *instance, QList<bool> steps, float a, float b,
                     QList<QVector3D> holes);
    void unionSplite(TrelModelInstance *instance, QList<bool> steps, float a, float b,
                     QList<QVector3D> holes);
    void UnionDigHole(TrelModelInstance *instance, QList<bool> steps, float a, float b,
                      QList<QVector3D> holes);
    void referencePlaneAdjust(int value);
    void clipPlaneSet(bool on);
    void canReclickReapairScanDentalModel(bool can);
    void canDigHoleModel(bool can);
    void canSpliteModel(bool can);
    void Hollow(double wallThickness, bool closedBase);

private:
    // The mesh-processing worker on its tool thread, with its rows.
    void makeMeshWorker();
    // The repair, trimming, split, scan-to-model and hollowing panels, and the hollowing
    // worker on its thread.
    void makeMeshPanels();
    void makeDrillingTool(TrelModelInstanceManager *instances);
    // The trimming panel's requests to the view, and the view's repair marks to the list.
    void wireSurfaceTools();
    void replaceModels(const TrelModelInfo &info, const QList<TrelModelInstance *> &replaced,
                       bool withSupports);
    // A waiting hollowing shell added on its own.
    void flushHollowResult();
    // The shell in place of its source, in one undo step, with the source's supports
    // where the base stays closed.
    void replaceHollowed(TrelModelInfo info, const QList<TrelModelInstance *> &replaced);
    // The one-click dental chain, from the click to its last step's end, is one undo step:
    // its steps' replacements go into one macro. The window stays locked meanwhile.
    void beginChain();
    void endChain();
    // Ends the chain after its last step; one whose base failed, or that was cancelled, is
    // taken back whole.
    void finishChain();
    // The chain taken back whole where it stands: the scan as it was before the chain, and
    // nothing of it to redo.
    void takeBackChain();
    // A tool that replaced meshes took the supports standing on them away: the models of
    // the list that have supports are named once the tool's step is complete (the chain's
    // at its end), in one message.
    void noteSupportsRemoved(const QList<TrelModelInstance *> &models);
    void tellSupportsRemoved();

    TrelFrame &m_frame;
    TrelWiringRecord &m_wiring;
    // The hollowing shell waiting for the model it replaces.
    TrelModelInfo m_hollowResult;
    bool m_hollowResultWaiting = false;
    // A drilling or a repair whose model edit is open until the job's end.
    bool m_drillEditOpen = false;
    bool m_repairEditOpen = false;
    bool m_hollowClosedBase = true;
    bool m_chainOpen = false;
    // The chain's base failed: its steps are taken back, so the scan stands as it was.
    bool m_chainBaseFailed = false;
    // The user cancelled while the chain ran: its next step is not started, and it is
    // taken back once the step that runs is in.
    bool m_chainCancelled = false;
    int m_chainStart = 0;
    // Named by noteSupportsRemoved, told by tellSupportsRemoved.
    QStringList m_supportsRemoved;
    // The models a running repair or chain started with that had supports, with their
    // names.
    QList<QPair<TrelModelInstance *, QString>> m_repairSupported;
    QList<QPair<TrelModelInstance *, QString>> m_chainSupported;
    // Those of the list that no longer stand in the scene with supports, noted as removed.
    void noteSupportsGone(QList<QPair<TrelModelInstance *, QString>> &supported);
    QList<QPair<TrelModelInstance *, QString>>
    supportedOf(const QList<TrelModelInstance *> &models) const;
};
