#pragma once

#include <QList>
#include <QString>
#include <QVector3D>

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

class TrelModelData;

// The last stage of both repairs, on the mesh's vertex and index lists in place: what the
// repair's own steps leave that keeps the mesh from being a closed, manifold surface
// without self-intersections is cut out and the holes it leaves are filled again:
// - every triangle on an edge of three or more triangles;
// - closed parts that bound no volume (a sheet folded onto itself, a triangle and its
//   reverse), and loose triangles;
// - triangles that cross another or are degenerate;
// - triangles that cannot be turned alike with their neighbours; the others of a part are
//   turned like its first, and a closed part turned inwards (not inside another) is turned
//   out;
// - the holes are filled with the triangles of least total area, never on an edge the mesh
//   has already.
// A few rounds, each on what the previous one changed. Normals and picked marks that are in
// step with the index list are kept in step (new triangles unpicked); the other derived
// arrays are the caller's to rebuild.
struct TrelMeshFinishOptions
{
    // Where the repair found or changed something: on a large mesh the search for crossing
    // triangles looks only near these (and near what this stage changes), since a search of
    // the whole would cost more than the repair itself.
    std::vector<QVector3D> around;
    // Meshes up to this many triangles are searched whole.
    int wholeSearchTriangles = 100000;
    // Holes longer than this stay open: the filling costs time with the cube of the length.
    int maxHoleEdges = 300;
    int rounds = 4;
    // The crossing search's bounds, whatever the mesh (triangles crowded on one spot, long
    // triangles whose boxes all meet): crossing pairs past maxCrossingPairs are counted,
    // not kept, and the search stops once the box tests of the stage's searches, each test
    // of a pair that met counted pairTestWeight times, pass testsPerTriangle for each of
    // the mesh's triangles plus baseTests. A search stopped by either leaves the mesh as it was
    // (beyondBounds). A whole mesh of even triangles takes about 60 tests a triangle, and a search
    // near a repair's changes fewer.
    int maxCrossingPairs = 1 << 20;
    std::uint64_t testsPerTriangle = 1024;
    std::uint64_t baseTests = std::uint64_t(1) << 27;
    static constexpr std::uint64_t pairTestWeight = 16;
    // Polled between the steps and through the crossing search, a part of its tree at a
    // time; a cancelled stage leaves the mesh as it was.
    const std::atomic<bool> *cancel = nullptr;
    // When given, one entry per triangle kept in step with the index list like the
    // normals: a kept triangle keeps its entry, a turned or new one gets originNew.
    std::vector<std::uint32_t> *origins = nullptr;
    static constexpr std::uint32_t originNew = 0xffffffffu;
    // When given, and the stage ends with every edge shared by two triangles turned alike:
    // for each corner slot h of the resulting index list, the partner of half-edge h (which
    // runs from the triangle's previous corner to h's), as TrelHalfEdgeBuilder pairs them,
    // taken from the stage's own edge table. Left empty otherwise.
    std::vector<std::uint32_t> *mirrors = nullptr;
};

struct TrelMeshFinishResult
{
    int removedTriangles = 0;
    int addedTriangles = 0;
    int turnedTriangles = 0;
    int zeroVolumeShells = 0; // removed
    int looseTriangles = 0;   // removed: triangles without a neighbour
    // Crossing (or degenerate) triangle pairs left where the search looked, and the centre
    // of each of the first few.
    int selfIntersections = 0;
    QList<QVector3D> selfIntersectionPlaces;
    bool searchedWhole = false;
    bool cancelled = false;
    // The stage would have cut out most of the mesh (a soup of loose triangles, a flat
    // sheet capped over itself): it left the mesh as it was, and the repair cannot close it.
    // A stage that cannot end clean otherwise also leaves the mesh as it was; either way
    // the crossings it found first are reported.
    bool refused = false;
    // The crossing search stopped at one of its bounds (more crossing pairs than it keeps,
    // more box tests than it makes): the mesh was left as it was. selfIntersections holds
    // the pairs counted until then.
    bool beyondBounds = false;
    bool crossingsBeyondKept = false; // of those, more crossing pairs than were kept
    // A vertex with a coordinate that is no number or infinite: nothing was done.
    bool nonFinite = false;

    bool changed() const { return removedTriangles || addedTriangles || turnedTriangles; }
};

TrelMeshFinishResult trelFinishRepair(TrelModelData &mesh,
                                      const TrelMeshFinishOptions &options = {});

// For the user, in the context "TrelMeshFinish": why the stage left the mesh as it was (its
// bounds, non-finite coordinates); empty when it did its work or had none to do.
QString trelFinishLeftMessage(const TrelMeshFinishResult &result);

// The crossing (or degenerate) triangle pairs of the whole mesh, changing nothing:
// selfIntersections and the first places. Past `bound` pairs they are only counted, within
// the test bounds, and crossingsBeyondKept tells so; beyondBounds tells that the count is
// a lower bound (past `bound`, or the tests ran out); cancelled, that the flag was set.
TrelMeshFinishResult trelCountCrossings(TrelModelData &mesh, int bound,
                                        const std::atomic<bool> *cancel = nullptr);

// The last stage's search for crossing (or degenerate) triangle pairs, over the whole mesh
// and without changing it: the check behind the "Needs Repair" mark and the tools that must
// leave no crossing. Pairs count as CGAL's test of a surface mesh lists them; the centres
// of the first few are kept. A mesh whose index list is not whole triangles of its
// vertices counts as one pair. With boxes (lower and upper corners), only the triangles
// with a corner in one of them are searched, among themselves: where a tool changed a large
// mesh, the rest being as it was.
// The search keeps the stage's bounds: where they stop it (or a coordinate is no number),
// complete is false and pairs is at least 1, a lower bound.
struct TrelCrossingSearch
{
    int pairs = 0;
    QList<QVector3D> places;
    bool complete = true;
};
TrelCrossingSearch trelFindCrossings(const TrelModelData &mesh,
                                     const std::vector<std::pair<QVector3D, QVector3D>> *within
                                     = nullptr);

// Read by both repairs before any work of theirs. The repairs mend a surface with holes:
// their fill, their last stage and its search for crossings grow with the holes, and a
// mesh with this many holes and this large a share of its edges open (loose triangles, a
// sheet riddled with holes) is more rim than surface. No repair within their steps
// closes it; trying took minutes and gigabytes, so it is refused untouched with the counts.
struct TrelOpenEdgeShare
{
    // Holes at or past this many, with open edges at or past this share of the edges:
    // beyond repair. One long rim (an open scan's) is a single hole and is repaired.
    static constexpr qsizetype hopelessHoles = 1000;
    static constexpr int hopelessPercent = 10;

    qsizetype triangles = 0;
    qsizetype edges = 0;     // distinct vertex pairs of neighbouring corners
    qsizetype openEdges = 0; // of those, used by one triangle
    qsizetype holes = 0;     // loops of open edges
    bool cancelled = false;

    bool beyondRepair() const
    {
        return holes >= hopelessHoles && openEdges * 100 >= edges * hopelessPercent;
    }
    // For the user, in the context "TrelMeshFinish": why the repair was refused.
    QString message() const;
};

// From the index list alone, in time linear in its size; the cancel flag is polled
// throughout. Indices past the vertex array are skipped.
TrelOpenEdgeShare trelMeasureOpenEdges(const TrelModelData &mesh,
                                       const std::atomic<bool> *cancel = nullptr);
