#pragma once

#include "meshlib/TrelMeshFinish.h"
#include "meshlib/TrelMeshOpenings.h"
#include "meshlib/TrelSurfaceMesh.h"

#include <atomic>
#include <functional>

class TrelModelData;

// Repair of a scene mesh taken as a triangle soup, with CGAL: the soup repaired and
// oriented, made a surface mesh, every boundary cycle triangulated and refined, and the
// result written back with every derived array rebuilt (normals, pick colours, half-edges
// with the overlap map, faces) and the picked marks reset. The vertices keep their
// coordinates: recentring is the caller's.
struct TrelSoupRepairOptions
{
    // Fraction of the repair done, 0 to 1, between the steps.
    std::function<void(float)> progress;
    // Polled between the steps and in the last stage; a cancel before the write-back leaves
    // the mesh as it was, one in the last stage leaves it as the filling wrote it.
    const std::atomic<bool> *cancel = nullptr;
    // Boundary cycles longer than this are filled only where a Delaunay search finds a
    // patch, never by the search whose time grows with the cube of the length; a cycle it
    // cannot fill stays open.
    int maxCubicHoleEdges = 1000;
    // The caller prepares the mesh next, which builds every derived array anew (the
    // placement of a new model does): a clean closed soup, which the repair leaves as it
    // is, is then handed back without building them, its arrays and marks untouched.
    bool preparedNext = false;
    // The mesh comes from the model loader, which merged equal points and dropped every
    // triangle that repeats another in any order: there is no duplicate to search for. (A
    // soup whose points still had to be merged is searched by a hash of each triangle's
    // corners, not CGAL's ordered search over the whole soup, with the same triangles kept.)
    bool welded = false;
};

// Ok once the mesh was written back; otherwise (a failure with its message, or a
// cancellation before the last stage) the mesh is unchanged.
struct [[nodiscard]] TrelSoupRepairResult : TrelOutcome
{
    // Every half-edge of the written-back mesh has a partner. A mesh without triangles
    // counts as closed.
    bool closed = false;
    // Boundary cycles found, and those left open by the filling.
    int holes = 0;
    int holesLeftOpen = 0;
    // What the written-back mesh still has open, counted from its triangles, with the
    // crossing triangles found near what the repair changed (or anywhere in a small mesh).
    TrelMeshOpenings left;
    // What the last stage cut out, filled and turned.
    TrelMeshFinishResult finish;
};

TrelSoupRepairResult trelRepairSoup(TrelModelData &mesh, const TrelSoupRepairOptions &options = {});

// The mesh tools' form: true when the repaired mesh is closed. A mesh that cannot be
// repaired (see trelRepairSoup) is left unchanged and gives false; nothing is thrown.
bool repairModelData(TrelModelData &mesh);
