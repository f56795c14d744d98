#pragma once

#include <QVector3D>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// Half-edge mesh under construction by the hull. Disabled faces and half-edges
// keep their slots and are reused by addFace / addHalfEdge.
class TrelMeshBuilder
{
public:
    static constexpr std::uint32_t Disabled = 0xFFFFFFFFu;

    struct HalfEdge
    {
        std::uint32_t vertex = 0; // the vertex it points to; Disabled when disabled
        std::uint32_t opposite = 0;
        std::uint32_t face = 0;
        std::uint32_t next = 0;
    };

    struct Face
    {
        Face()
            : visible(0)
            , queued(0)
            , horizonMask(0)
        {}

        std::uint32_t halfEdge = 0; // Disabled when the face is disabled
        QVector3D normal;           // not normalised
        float offset = 0.0f;        // normal . p + offset is the scaled signed distance of p
        float farthestDistance = 0.0f;
        std::uint32_t farthestPoint = 0;
        std::uint64_t visitedIteration = 0;
        unsigned visible : 1;
        unsigned queued : 1;
        unsigned horizonMask : 3;
        std::unique_ptr<std::vector<unsigned>> outsidePoints; // null when there are none
    };

    TrelMeshBuilder() = default;
    // The tetrahedron a b c d; d must lie on the negative side of the plane a b c.
    TrelMeshBuilder(unsigned a, unsigned b, unsigned c, unsigned d);

    unsigned addFace();
    unsigned addHalfEdge();
    // Returns the face's outside points, which the caller takes over.
    std::unique_ptr<std::vector<unsigned>> disableFace(unsigned face);
    void disableHalfEdge(unsigned halfEdge);
    std::array<unsigned, 3> getVertexIndicesOfFace(const Face &face) const;

    std::vector<Face> faces;
    std::vector<HalfEdge> halfEdges;
    std::vector<unsigned> disabledFaces;
    std::vector<unsigned> disabledHalfEdges;
};

// Convex hull of a point cloud (Quickhull). The result lists every hull vertex
// once, without faces. Side tests are strict comparisons with 0, without tolerance.
// Clouds with all points equal, collinear or coplanar give the single point, the two
// end points, or the outline of the planar hull.
class TrelQuickHull
{
public:
    std::vector<QVector3D> getConvexHull(const std::vector<QVector3D> &points, bool flag);
    std::vector<QVector3D> buildMesh(const std::vector<QVector3D> &points, bool flag);

    // Indices of the points with the largest x, smallest x, largest y, smallest y,
    // largest z and smallest z.
    std::array<std::uint32_t, 6> getExtremeValues() const;
    float getScale(const std::array<std::uint32_t, 6> &extremes) const;

    // Empty when the cloud spans no volume.
    TrelMeshBuilder getInitialTetrahedron();
    bool addPointToFace(TrelMeshBuilder::Face &face, unsigned pointIndex);
    void createConvexHalfEdgeMesh();
    // Orders the horizon into a closed loop; false when it cannot be closed.
    bool reorderHorizonEdges(std::vector<unsigned> &horizonEdges) const;

    const TrelMeshBuilder &getMeshBuilder() const { return builder; }

private:
    // Dimension spanned by the cloud (0 to 3) and the points that span it.
    int chooseInitialPoints(std::array<unsigned, 4> &chosen) const;
    std::vector<QVector3D> planarHull(const std::array<unsigned, 4> &chosen) const;
    void dropActivePoint(unsigned face, unsigned pointIndex);

    std::vector<QVector3D> points;
    TrelMeshBuilder builder;
    std::array<std::uint32_t, 6> extremes{};
    std::vector<unsigned> newFaces;
    std::vector<unsigned> newHalfEdges;
    std::vector<std::unique_ptr<std::vector<unsigned>>> orphanPointLists;
    std::deque<unsigned> m_faceQueue; // faces waiting to be processed, first in first out
};
