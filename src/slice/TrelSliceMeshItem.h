#pragma once

#include "scenegraph/HalfEdge.h"

#include <QList>
#include <QMatrix4x4>
#include <QSharedPointer>
#include <QVector3D>

#include <cstdint>
#include <memory>
#include <vector>

// One mesh handed to the slicing job: its vertices in tray coordinates (mm,
// origin at the tray centre, z already multiplied by the profile's Z scale) and
// its half-edges, which the job only reads (its marks are its own, the array's
// visited fields are left as they are). The array must stay unchanged until the
// contour stage has finished.
struct TrelSliceMeshItem
{
    QSharedPointer<QList<QVector3D>> worldVertices;
    const std::vector<HalfEdge> *halfEdges = nullptr;
    // Keeps the half-edges alive: those built by fromTriangles, or a scene mesh's own,
    // shared read-only; empty where the caller keeps them.
    std::shared_ptr<const std::vector<HalfEdge>> ownedHalfEdges;
    // The mesh's triangles run the other way in tray space (a mirror with an odd
    // number of axes), so its contours are built with reversed orientation.
    bool reversed = false;

    // A mesh from a triangle list (three indices per triangle, counter-clockwise
    // seen from outside): vertices mapped by toTray, then z scaled by zScale.
    // A transform with a negative determinant marks the item reversed.
    static TrelSliceMeshItem fromTriangles(const QList<QVector3D> &vertices,
                                           const QList<uint32_t> &indices,
                                           const QMatrix4x4 &toTray = QMatrix4x4(),
                                           float zScale = 1.0f);

    // Every half-edge names a vertex, a next and an opposite inside the arrays and
    // next runs round its triangle in three steps.
    bool isConsistent() const;
    // The same for the half-edges [begin, end) alone (false without the arrays).
    bool isConsistent(size_t begin, size_t end) const;
};

// Everything the job cuts, in scene order: the models' meshes first, then the
// support pieces' (never reversed).
struct TrelSliceScene
{
    QList<TrelSliceMeshItem> modelItems;
    QList<TrelSliceMeshItem> supportItems;
    bool needRepairTopo = false;
};

// Hands the job the support pieces of the scene; the support manager implements it.
class TrelSliceSupportSource
{
public:
    virtual ~TrelSliceSupportSource() = default;
    // The support piece meshes in tray coordinates with z multiplied by zScale.
    virtual QList<TrelSliceMeshItem> sliceSupportItems(float zScale) const = 0;
};

// The source of a scene without supports.
class TrelNoSliceSupports : public TrelSliceSupportSource
{
public:
    QList<TrelSliceMeshItem> sliceSupportItems(float) const override { return {}; }
};
