#pragma once

#include "meshlib/TrelMeshFinish.h"
#include "meshlib/TrelMeshOpenings.h"
#include "scene/TrelUnionFind.h"
#include "scenegraph/HalfEdge.h"
#include "scenegraph/TrelResult.h"

#include <QList>
#include <QMultiMap>
#include <QString>
#include <QVector3D>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class TrelModelData;
class TrelProgressHandler;

// The half-edge repair of one mesh, in place: the mesh's own half-edges split it into
// connected parts; duplicate triangles (same corners, same turn) and triangles whose three
// edges all repeat neighbouring edges in the same direction are dropped; open edges of a
// part whose ends lie within a growing tolerance are welded; the remaining holes are closed
// with the triangles of least total area; then half-edges, overlap map, faces and pick
// colours are rebuilt from the final index list. The caller hands a mesh no one else
// reads meanwhile.
//
// Half-edge h belongs to triangle h / 3 and to index slot h; it runs from the vertex of
// next(next(h)) to its own vertex. The steps are public so that each can be run alone.
class TrelHalfEdgeRepair
{
public:
    // Failed: the mesh was not read, or its repair was refused (see message); failed or
    // cancelled, a caller keeps its model unchanged.
    struct [[nodiscard]] Outcome : TrelOutcome
    {
        // Some half-edge has no partner after the repair, or an edge is not shared by
        // exactly two triangles turned alike.
        bool open = true;
        int holesLeftOpen = 0; // holes longer than the cap, left as they were
        // What the repaired mesh still has open, counted from its final triangles, with
        // the crossing triangles the last stage found near the repair's changes.
        TrelMeshOpenings left;
        // What the last stage cut out, filled and turned.
        TrelMeshFinishResult finish;
    };

    // Single-precision epsilon: corners closer than this chain two open edges.
    static constexpr float chainTolerance = 1.1920929e-7f;

    explicit TrelHalfEdgeRepair(int maxHoleEdges = 1000);

    // All steps on mesh; progress is reported within the handler's current stage. The
    // cancel flag is polled between steps; a cancelled run leaves the mesh half repaired,
    // so callers repair a copy.
    Outcome run(TrelModelData &mesh, TrelProgressHandler *handler = nullptr,
                const std::atomic<bool> *cancel = nullptr);

    // Makes mesh the current mesh. A failure with the reason when its triangles cannot be
    // read (no index list, a count not a multiple of three, an index past the vertices,
    // a coordinate that is not a number). Half-edges that do not match the index list are
    // rebuilt from it, dropping triangles with a repeated corner first.
    TrelOutcome setMesh(TrelModelData &mesh);

    // The half-edges of a mesh given without any of its own (a copy of a scene's mesh that
    // shares its lists): read in their place and never written. What the steps change of
    // them (partners, welded corners, the fills' half-edges) is kept by the repair, so that
    // they are not copied; run() lets them go before its last stage.
    std::shared_ptr<const std::vector<HalfEdge>> sharedHalfEdges;
    // The half-edges as the steps left them, wherever they are kept (marks apart).
    size_t halfEdgeCount() const { return m_own ? m_own->size() : m_baseSize + m_added.size(); }
    HalfEdge halfEdge(unsigned h) const
    {
        return HalfEdge{vertexOf(h), mirrorOf(h), next(h), false};
    }

    void SplitMesh2Parts(TrelProgressHandler *handler = nullptr);
    void RemoveDoubleTri();
    void FixFlippedTri();
    void CheckNoPair();
    void CheckNearby(TrelProgressHandler *handler = nullptr);
    bool RepaireNearby(int a, int b, float tolerance);
    // Removes the triangles of the removal list from the index, normal, picked and face
    // arrays in one pass; the half-edge array keeps its numbering.
    void dropTriangles();

    void identifyHoles(TrelProgressHandler *handler = nullptr);
    void trianglulateHoles(TrelProgressHandler *handler = nullptr);
    void FillHoles(TrelProgressHandler *handler = nullptr);
    bool isAdjacent(int a, int b, float tolerance) const;
    float computeArea(int i, int j, int k) const;
    void addToMesh(int hole, const std::vector<std::vector<int>> &split, int a, int c,
                   std::vector<std::array<unsigned int, 3>> &triangles) const;
    static float computeDistance(const QVector3D &a, const QVector3D &b);
    bool refine(unsigned int h0, unsigned int h1, unsigned int h2);
    void removeTriangle(int h0, int h1, int h2);
    static QVector3D circumcenter3d(const QVector3D &a, const QVector3D &b, const QVector3D &c);

    // Rebuilds half-edges, overlap map, faces and pick colours from the index list (and
    // the normals when their count no longer matches); returns true when some half-edge
    // has no partner.
    bool rebuildTopology();

    // False: the repaired mesh is left without pick colours, which follow from its triangle
    // count alone, for a caller that fits a list it holds already (the Repair command fits
    // the scene's own once the scene lets go of it).
    bool buildPickColors = true;
    // False: the repaired mesh is left without normals and picked marks; `origins` tells,
    // for each of its triangles, the triangle of the given mesh whose corners' normals and
    // marks it keeps, or newTriangle for one that takes its normal from its corners and is
    // unpicked. For a caller that fits the lists it holds (the Repair command, the scene's
    // own, in place) instead of the repair carrying copies of them. Kept triangles keep
    // their order, so each origin lies at or after its triangle. A mesh whose half-edges
    // had to be rebuilt (dropping triangles) keeps its arrays and leaves origins empty.
    bool keepCornerArrays = true;
    static constexpr std::uint32_t newTriangle = TrelMeshFinishOptions::originNew;
    std::vector<std::uint32_t> origins;
    // False: a result that the last stage paired (every edge shared by two triangles turned
    // alike) is left without half-edges, and `mirrors` holds the partner of each index
    // slot's half-edge, for a caller that builds them once the mesh's old ones have gone
    // (the Repair command, at the swap: the two are then never held at once). Other
    // results have their half-edges built, and leave mirrors empty.
    bool buildHalfEdges = true;
    std::vector<std::uint32_t> mirrors;
    // The half-edges of an index list paired as mirrors tell.
    static void halfEdgesFromMirrors(const QList<unsigned int> &indices,
                                     const std::vector<std::uint32_t> &mirrors,
                                     std::vector<HalfEdge> &halfEdges);

    // The connected parts: each part's half-edges in the order the walk reached them, three
    // per triangle, as runs of one array.
    struct Parts
    {
        std::vector<unsigned int> halfEdges;
        std::vector<size_t> ends; // where each part's run ends

        qsizetype size() const { return qsizetype(ends.size()); }
        bool isEmpty() const { return ends.empty(); }
        size_t begin(qsizetype part) const { return part == 0 ? 0 : ends[size_t(part) - 1]; }
        size_t end(qsizetype part) const { return ends[size_t(part)]; }
        void clear()
        {
            std::vector<unsigned int>().swap(halfEdges);
            std::vector<size_t>().swap(ends);
        }
    };

    // Working lists, in the order the steps leave them.
    Parts parts;
    QList<QList<unsigned int>> openEdges;
    QList<QList<unsigned int>> holes;
    QList<unsigned int> removal;
    TrelUnionFind vertexSets;
    int holesLeftOpen = 0;

private:
    // False when the mesh's half-edges show it cannot be refused as beyond repair.
    bool mayBeBeyondRepair() const;
    // The half-edge as the steps left it, but for the partner and a welded vertex (see
    // mirrorOf and vertexOf).
    const HalfEdge &edge(unsigned h) const
    {
        if (m_own)
            return (*m_own)[h];
        return h < m_baseSize ? m_base[h] : m_added[h - m_baseSize];
    }
    qint32 mirrorOf(unsigned h) const;
    void setMirror(unsigned h, qint32 mirror);
    // The mesh's own half-edges, made from the shared ones and what changed of them first.
    std::vector<HalfEdge> &ownHalfEdges();
    // Forgets the half-edges the steps read and what changed of them (not the steps' marks);
    // the mesh's own stay.
    void releaseHalfEdges();
    unsigned next(unsigned h) const;
    unsigned vertexOf(unsigned h) const;
    QVector3D position(unsigned h) const; // position of the vertex of h
    QVector3D startPosition(unsigned h) const { return position(next(next(h))); }
    bool marked(unsigned h) const;
    void setMark(unsigned h, bool on);
    void addRemoval(unsigned triangle);
    bool sameTriangle(unsigned a, unsigned b) const;
    bool nearbyPair(unsigned a, unsigned b, float tolerance) const;
    // Where each half-edge of a list starts and ends.
    struct EdgeEnds
    {
        std::vector<QVector3D> start, end;
    };
    EdgeEnds endsOf(const QList<unsigned int> &list) const;
    // Appends the triangle to the index, normal, picked and face arrays and its three
    // half-edges (no partners); returns the number of its first half-edge.
    unsigned appendTriangle(unsigned p, unsigned q, unsigned r);

    TrelModelData *m_mesh = nullptr;
    // The half-edges the steps read: the mesh's own, written in place (m_own), or the
    // shared ones (m_base), whose changed partners, welded vertices and added half-edges
    // are kept beside them.
    std::vector<HalfEdge> *m_own = nullptr;
    std::shared_ptr<const std::vector<HalfEdge>> m_share;
    const HalfEdge *m_base = nullptr;
    size_t m_baseSize = 0;
    std::unordered_map<unsigned, qint32> m_mirrorChanged;
    std::vector<HalfEdge> m_added;
    std::vector<unsigned> m_rootOf; // by vertex: its weld's root, or itself
    qsizetype m_unpaired = 0;       // half-edges without a partner when the mesh was set
    // Where the part walk met half-edges without a partner, in the parts' array; true
    // while no partner of the half-edges it walked can have changed.
    std::vector<size_t> m_unpairedAt;
    bool m_unpairedAtValid = false;
    // The steps' marks (dropped triangles' half-edges), by half-edge; a bit each, as the
    // removal's, since few are set.
    std::vector<bool> m_marks;
    QMultiMap<unsigned int, unsigned int> m_overlap;
    std::vector<bool> m_inRemoval;
    int m_maxHoleEdges;
    // run()'s cancel flag, polled between holes: a mesh of very many holes fills for long.
    const std::atomic<bool> *m_cancel = nullptr;
};
