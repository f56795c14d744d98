#pragma once

#include "scenegraph/TrelResult.h"
#include "scenegraph/TrelUnifyVertFunctor.h"
#include "scenegraph/TriangleFunctor.h"

#include <QList>
#include <QSharedPointer>
#include <QVector3D>
#include <QtGlobal>

#include <atomic>
#include <functional>

class TrelModelData;
class TrelProgressHandler;

// The one preparation of a mesh for the scene, whatever made it (a reader, a project, a
// mesh tool, the hollowing or the repair): welding (vertices within 1e-5 merged, repeated
// triangles dropped), dropping degenerate triangles, placing, half-edges with the closed
// test, corner normals, pick colours and faces. Each pass hands the mesh new arrays; the
// per-triangle passes run over chunks of triangles on every core, each chunk writing only
// its own part of the outputs.
namespace TrelMeshPreparation {

// The state of the passes that keep some while they run, for one mesh at a time, and their
// cancel: cancel() is safe from any thread and stops the running pass at its next poll.
class Passes
{
public:
    void cancel() { setCancelled(true); }
    void reset() { setCancelled(false); }
    void setCancelled(bool cancelled) { m_cancelled.store(cancelled); }
    const std::atomic<bool> *cancelFlag() const { return &m_cancelled; }

    // Threads of the welding and half-edge passes (0: every core); meshes prepared side
    // by side share the cores.
    int threads = 0;
    TriangleFunctor<TrelUnifyVertFunctor> unify;

private:
    std::atomic<bool> m_cancelled{false};
};

enum class Placement {
    Recentre,        // the mesh is moved to be centred on the origin
    KeepCoordinates, // the mesh stays where it is and its box is computed
};

struct Options
{
    // Meshes made by the mesh tools share their vertices already and are not welded.
    bool weld = true;
    // A mesh without an index list is a soup to weld: corner k is vertex k, as a file's
    // soup is read for a weld at once (the list of 0, 1, 2, ... would cost four bytes a
    // corner for nothing). Only with weld; a mesh that has a list is welded over it.
    bool soupWithoutIndices = false;
    Placement placement = Placement::Recentre;
    // Not owned; reports the welding pass, then the half-edge pass.
    TrelProgressHandler *progress = nullptr;
    // Runs before the half-edge pass, for the caller's progress stages.
    std::function<void()> topologyStarts;
};

// How a preparation ended. A mesh with no triangle left is prepared (its arrays empty) and
// ok; the callers that refuse such a mesh look at triangles.
struct [[nodiscard]] Prepared : TrelOutcome
{
    // Every half-edge has a partner and the mesh has a triangle.
    bool closed = false;
    qsizetype triangles = 0;
};

// The whole preparation. A cancel gives cancelled; a lack of memory or any other failure
// inside a pass gives failed, with a message that starts with two spaces, for the caller
// to put after the name of what it prepared.
Prepared prepare(TrelModelData &mesh, const Options &options, Passes &passes);

// The error ladder of the preparation, for callers that do more around it: runs work and
// reports a cancel of a pass as cancelled, a lack of memory or another exception as failed
// with what happened (starting with two spaces).
[[nodiscard]] TrelOutcome guarded(const std::function<void()> &work);

// The single passes, for callers that need only some; a cancel throws the pass's
// ProcessStatus.
struct Welded
{
    QSharedPointer<QList<QVector3D>> vertices;
    QSharedPointer<QList<unsigned int>> indices;
};
// The welding of a triangle list into new arrays, leaving the given ones alone. Null
// indices: the vertices are a soup, corner k vertex k.
Welded weld(const QList<QVector3D> &vertices, const QList<unsigned int> *indices,
            TrelProgressHandler *progress, Passes &passes);
Welded weld(const QList<QVector3D> &vertices, const QList<unsigned int> &indices,
            TrelProgressHandler *progress, Passes &passes);
void weld(TrelModelData &mesh, TrelProgressHandler *progress, Passes &passes);
// Drops triangles with a repeated vertex and gives the mesh an unpicked picked list.
void dropDegenerate(TrelModelData &mesh);
// Half-edges and the overlap map of repeated directed edges; true when every half-edge has
// a partner (an empty mesh counts as closed here).
bool topology(TrelModelData &mesh, TrelProgressHandler *progress, Passes &passes);
bool topology(TrelModelData &mesh);
void normals(TrelModelData &mesh);
void colors(TrelModelData &mesh);
// The pick colours of all meshes are one table, each mesh's list its start: it goes once no
// list holds it (a mesh going calls this), and counts the corners it holds, 0 once gone.
void releaseUnusedPickColors();
qsizetype sharedPickColorCorners();
void faces(TrelModelData &mesh);
// The arrays a mesh derives from its vertex and index lists: normals, pick colours,
// half-edges and faces; returns what topology() returns. Bounds, the picked marks and the
// GPU buffers are left to the caller.
bool rebuildArrays(TrelModelData &mesh);
// The same arrays written into the mesh's own ones, emptied and refilled, so that every
// holder of them sees the new ones; an array the mesh lacks is made. Without an overlap map
// the repeated directed edges are not recorded (the closed test still sees them).
bool rebuildArraysInPlace(TrelModelData &mesh);
// True when some half-edge of the mesh's array has no partner (false without an array).
bool hasOpenEdge(const TrelModelData &mesh);

} // namespace TrelMeshPreparation
