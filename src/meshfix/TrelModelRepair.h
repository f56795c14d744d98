#pragma once

#include "meshlib/TrelMeshOpenings.h"
#include "modelio/TrelModelInfo.h"
#include "scene/TrelInstancePointer.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

class TrelModelData;
class TrelProgressHandler;
class TrelModelInstance;
class TrelModelInstanceManager;

// The mesh repair worker of the main worker thread. Two jobs, both started by queued
// signals and both ending with their signals whatever happens inside:
//
// - repair(): the half-edge repair of the selected models (parts, duplicate and flipped
//   triangles, welding of nearby open edges, hole filling). Each mesh is copied on the
//   scene's thread, repaired on the worker's and swapped back in on the scene's thread,
//   so the view never draws arrays being changed. A model changed or removed meanwhile
//   keeps its change and is not swapped. Ends with repairFinish, repairFinish1 (the
//   models worked on) and repairFinished (no items), sent once the swap is done.
// - CGALrepair(): the polygon-soup repair of the defective models of a loading job, set
//   by setModelInstance; those models are not in the scene yet. Ends with repairFinished
//   carrying the items, each with its closed flag, and the scene flag given.
//
// Cancelling: cancelRepairTask, which the central widget emits on its own thread, stops a
// running job at its next step. A cancelled job changes no model of the scene and sends
// no repairFinished; the half-edge job still sends repairFinish and an empty
// repairFinish1, so that the panel that started it comes back.
//
// A mesh that cannot be read as triangles (indices out of range, an index count not a
// multiple of three, coordinates that are not numbers) is left as it is, flagged as
// needing repair (closed false for the soup job) and named in lastMessages().
class TrelModelRepair : public QObject
{
    Q_OBJECT

public:
    // The loaded models of one loading job and where they came from.
    struct ModelInfo
    {
        // Per item the instance, its source path (_name) and its closed flag are used.
        QList<TrelInstanceItem> _instanceItems;
        // True when the items come from a project and keep their own placement.
        bool _sceneFlag = false;
        // Filled by the soup job: one line per item it could not close or read, its
        // source path and what is left (the holes with their open edges and where, the
        // non-manifold and wrongly oriented edges), for the warning that names them.
        QStringList _leftOpen;
    };

    explicit TrelModelRepair(QObject *parent = nullptr);
    ~TrelModelRepair() override;

    // Registers ModelInfo under "TrelModelRepair::ModelInfo" and the instance lists of the
    // signals; the constructor calls it.
    static void registerMetaTypes();

    // The scene the half-edge job reads and changes; the process-wide manager unless set.
    void setInstanceManager(TrelModelInstanceManager *manager) { m_manager = manager; }

    // Any thread: the running job stops at its next step (as cancelRepairTask does), and so
    // does one that was announced by repairRequested and has not started yet.
    void cancel();
    bool isCancelled() const { return m_cancel.load(); }

    // The job record as the last job left it.
    const ModelInfo &jobRecord() const { return m_jobRecord; }
    // What the last job could not repair and why, one line per model: a model left open
    // is named with what is left (leftOpenText), never passed over as repaired.
    QStringList lastMessages() const { return m_messages; }

    // "<what is left>" of a repaired mesh, and for holes longer than the half-edge job's
    // cap a note that this repair leaves them and the soup repair may close them.
    static QString leftOpenText(const TrelMeshOpenings &left, int holesBeyondCap = 0);

    // Holes longer than this many edges are left open by the half-edge job: its filling
    // costs time with the cube and memory with the square of the edge count.
    static constexpr int maxHoleEdges = 1000;

public slots:
    // Called where a job is asked for, as its call is queued (connect it directly, ahead of
    // the queued repair or CGALrepair): a cancel from then on stops that job even before it
    // starts. A job that was not announced forgets a cancel that came before it started.
    void repairRequested();
    // Keeps the record's items for CGALrepair and its scene flag for the reply.
    void setModelInstance(TrelModelRepair::ModelInfo failLoadedItems);
    void repair();
    void CGALrepair();

signals:
    void repairFinished(TrelModelRepair::ModelInfo repairedItems);
    void repairFinish1(QList<TrelModelInstance *> instances);
    void repairFinish();
    // Emitted by the central widget when it cancels all work.
    void cancelRepairTask();
    // Declared for the tools; nothing emits it.
    void rebuildTopology(std::vector<TrelModelInstance *> instances);

private:
    struct Snapshot;
    enum class HandOver { Clean, NotClean, Cancelled };
    // The half-edge road on a copy of a loaded model's triangles, for the repair of loaded
    // models where the soup's road does not end clean: Clean when it ends closed, manifold
    // and free of crossings, without losing every triangle.
    HandOver repairByHalfEdges(TrelModelData &mesh, TrelProgressHandler *handler);

    TrelModelInstanceManager *manager() const;
    // Runs on the manager's thread; false when the job was cancelled while waiting.
    bool takeSelection(QList<Snapshot> &snapshots);
    void finishInPlace(QList<Snapshot> snapshots, bool cancelled);
    // At a job's start: takes its announcement, or forgets an earlier cancel without one.
    void startRequest();

    ModelInfo m_jobRecord;
    bool m_incomingSceneFlag = false;
    TrelModelInstanceManager *m_manager = nullptr;
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_requested{0}; // jobs announced and not yet started
    QStringList m_messages;
};

Q_DECLARE_METATYPE(TrelModelRepair::ModelInfo)
