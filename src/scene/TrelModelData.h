#pragma once

#include "scene/FacetTri.h"
#include "scenegraph/HalfEdge.h"
#include "scenegraph/TrelDrawable.h"
#include "scenegraph/TrelRenderInfo.h"

#include <QImage>
#include <QList>
#include <QMatrix4x4>
#include <QMetaType>
#include <QMultiMap>
#include <QOpenGLFunctions>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>

#include <atomic>
#include <memory>
#include <vector>

class PrimitiveFunctor;
class PrimitiveIndexFunctor;

// The triangle mesh of one model: an indexed triangle list whose other per-element arrays
// are in corner order (entry k belongs to index-list entry k, so to triangle k / 3). It is
// drawn unindexed, as the triangles expanded into a flat position list, from four GPU
// buffers uploaded lazily by draw() while a context is current.
//
// Ownership: every array is held by QSharedPointer and may be shared with copies, instances
// and worker jobs; a setter replaces only this mesh's reference. Copies also share the GPU
// buffers until one of them has to upload again, which then takes buffers of its own, so a
// copy never overwrites what another copy draws. GL objects are released by the last holder
// through Qt's shared-resource guard: at once when a context of their share group is current
// on the releasing thread, otherwise at that group's next makeCurrent. A mesh may therefore
// be freed on any thread without a context and never calls GL there.
//
// No lock guards the arrays: one thread at a time changes a mesh.
class TrelModelData : public TrelDrawable, protected QOpenGLFunctions
{
public:
    TrelModelData();
    TrelModelData(const TrelModelData &other);
    ~TrelModelData() override;

    void accept(TrelNodeVistor &visitor) override;
    // Walk the triangles (GL_TRIANGLES over the index list); nothing without both arrays.
    void accept(PrimitiveFunctor &functor) const;
    void accept(PrimitiveIndexFunctor &functor) const;
    // Box of the vertices mapped by matrix; empty without vertices. Leaves boundBox alone.
    TrelBoundingBoxf computeBoundingBox(const QMatrix4x4 &matrix) const override;
    void draw(TrelRenderInfo &renderInfo) override;
    bool isCutAway(const TrelRenderInfo &renderInfo) override;

    // Arrays. Getters return the shared container for editing in place, or null.
    void setVertexArray(QSharedPointer<QList<QVector3D>> vertices);
    QList<QVector3D> *getVertexArray() { return m_vertexArray.data(); }
    const QList<QVector3D> *getVertexArray() const { return m_vertexArray.data(); }
    void setNormalArray(QSharedPointer<QList<QVector3D>> normals)
    {
        m_normalArray = std::move(normals);
    }
    QList<QVector3D> *getNormalArray() { return m_normalArray.data(); }
    const QList<QVector3D> *getNormalArray() const { return m_normalArray.data(); }
    void setColorArray(QSharedPointer<QList<QVector4D>> colors)
    {
        m_colorArray = std::move(colors);
    }
    QList<QVector4D> *getColorArray() { return m_colorArray.data(); }
    void setIndiceArray(QSharedPointer<QList<unsigned int>> indices)
    {
        m_indexArray = std::move(indices);
    }
    QList<unsigned int> *getIndexArray() { return m_indexArray.data(); }
    const QList<unsigned int> *getIndexArray() const { return m_indexArray.data(); }
    void setPickedFaceArray(QSharedPointer<QList<QVector2D>> picked)
    {
        m_pickedFaceArray = std::move(picked);
    }
    QList<QVector2D> *getPickedFaceArray() { return m_pickedFaceArray.data(); }
    const QList<QVector2D> *getPickedFaceArray() const { return m_pickedFaceArray.data(); }
    void setHalfEdgeArray(QSharedPointer<std::vector<HalfEdge>> halfEdges)
    {
        if (halfEdges != m_halfEdgeArray)
            m_halfEdgeReaders.reset();
        m_halfEdgeArray = std::move(halfEdges);
    }
    // The editing getters first give the mesh an array of its own while a reader holds the
    // current one (shareHalfEdgeArray), so that what it reads never changes under it.
    std::vector<HalfEdge> *getHalfEdgeArray()
    {
        detachHalfEdgesFromReaders();
        return m_halfEdgeArray.data();
    }
    const std::vector<HalfEdge> *getHalfEdgeArray() const { return m_halfEdgeArray.data(); }
    // There is one half-edge array; this names the same one.
    std::vector<HalfEdge> *getMirrorHalfEdgeArray() { return getHalfEdgeArray(); }
    const std::vector<HalfEdge> *getMirrorHalfEdgeArray() const { return m_halfEdgeArray.data(); }
    // The half-edges as they are now, read-only, for a job on another thread (null without
    // any): shared, not copied. While the job holds them, the mesh copies them before it
    // changes them in place, and an array set anew leaves them to the job. Take it on the
    // thread that edits the mesh.
    std::shared_ptr<const std::vector<HalfEdge>> shareHalfEdgeArray() const;
    void setFaceArray(QSharedPointer<std::vector<FacetTri>> faces)
    {
        m_faceArray = std::move(faces);
    }
    std::vector<FacetTri> *getFaceArray() { return m_faceArray.data(); }
    const std::vector<FacetTri> *getFaceArray() const { return m_faceArray.data(); }
    QSharedPointer<std::vector<FacetTri>> getFaceArray2() const { return m_faceArray; }
    void setOverlapTriangle(QSharedPointer<QMultiMap<unsigned int, unsigned int>> overlap)
    {
        m_overlapTriangle = std::move(overlap);
    }
    QMultiMap<unsigned int, unsigned int> *getOverlapTriangle() { return m_overlapTriangle.data(); }
    const QMultiMap<unsigned int, unsigned int> *getOverlapTriangle() const
    {
        return m_overlapTriangle.data();
    }

    void setValueUnit(QString unit) { m_valueUnit = std::move(unit); }
    QString getValueUnit() const { return m_valueUnit; }

    // Box of the vertex positions as last grown by genBoundBox().
    const TrelBoundingBoxf &getBoundBox() const { return m_boundBox; }
    void setBoundBox(const TrelBoundingBoxf &box) { m_boundBox = box; }

    // False makes the next draw upload every array again.
    bool getBuffersCreated() const { return m_buffersCreated; }
    void setBuffersCreated(bool created) { m_buffersCreated = created; }

    bool isInverted() const { return m_inverted; }

    // Index-list position of the first corner of the triangle a fairing starts from;
    // -1 while the view has not set one.
    int getFairingCenter() const { return m_fairingCenter; }
    void setFairingCenter(int corner) { m_fairingCenter = corner; }

    // Corner positions of the picked triangles, sorted, three per triangle.
    const QList<unsigned int> &getSelectedVertics() const { return m_selectedVertics; }

    // Everything an edit of the mesh may change, for an undo step to give back. Each array
    // is a container of its own, so that later edits in place leave the state alone; the
    // lists share their data with the mesh until either side writes.
    struct State
    {
        QSharedPointer<QList<QVector3D>> vertices;
        QSharedPointer<QList<QVector3D>> normals;
        QSharedPointer<QList<QVector4D>> colors;
        QSharedPointer<QList<unsigned int>> indices;
        QSharedPointer<QList<QVector2D>> picked;
        QSharedPointer<std::vector<HalfEdge>> halfEdges;
        QSharedPointer<std::vector<FacetTri>> faces;
        QSharedPointer<QMultiMap<unsigned int, unsigned int>> overlap;
        QList<unsigned int> selectedVertics;
        TrelBoundingBoxf boundBox;
        QString valueUnit;
        bool inverted = false;
        int fairingCenter = -1;
    };
    State state() const;
    // Puts the state back (copied again, so that it can be put back any number of times);
    // the next draw uploads everything.
    void restoreState(const State &state);

    // Whole-mesh operations.
    // Grows boundBox by every vertex; does not empty it first.
    void genBoundBox();
    // Moves the mesh so that its box is centred on the origin.
    void correctVertexArray();
    // Turns the mesh inside out: normals negated, every triangle's winding reversed.
    void invert();
    // Rewrites the vertex buffer from the current positions for an unchanged triangle
    // list; needs a current context and buffers made by a draw.
    void updateVertexSequence();
    // Diagnostic dump of the half-edges to "topo1.txt" and "topo2.txt".
    void generateMirrorStruct() const;

    // Selection (corner positions; see the editing operations in TrelModelDataEdit.cpp).
    // Picks every triangle with a corner on a black pixel of mask; m maps mesh
    // coordinates to mask pixels.
    void calcSelectedVertics(QMatrix4x4 m, QImage &mask);
    void setSelectFaceIndexs(QList<int> corners, bool dedupe);
    void setUnSelectFaceIndexs(QList<int> corners);
    void setPickedFaceArrayFromSelect(QSet<unsigned int> &corners);
    void unSelectedVertics();
    bool deleteSelectVertexIndex() const { return !m_selectedVertics.isEmpty(); }

    // Deletes the picked triangles and rebuilds every derived array; false (and nothing
    // changed) without a selection.
    bool deleteAdgesRetopo();

    // Bakes m into the vertex positions and regenerates normals and colours.
    void changeMatrix(QMatrix4x4 &m);
    // Raises and smooths the patch around fairingCenter. region and rim are half-edge
    // indices. Refuses (false, nothing changed) without a valid centre, half-edges, a
    // region whose entries all name half-edges, or a positive radius.
    bool surfaceFairingLoop(int passes, QList<int> region, QList<int> rim, float lift,
                            float radius);
    bool selectSurfaceFairing(QList<int> region, QList<int> rim, float lift, float radius);

    // Append to an array that is already set; indices are taken as they are.
    void addVertexArray(const QList<QVector3D> *vertices);
    void addIndiceArray(const QList<unsigned int> *indices);
    void addPickedFaceArray(const QList<QVector2D> *picked);

    // Diagnostics: every vertex mapped by m (or a * b) to the debug output.
    void getPVM_Coords(const QMatrix4x4 &m) const;
    void getPVM_Coords(const QMatrix4x4 &a, const QMatrix4x4 &b) const;

private:
    struct GpuBuffers;

    // The triangles expanded into corner order; empty without both arrays.
    QList<QVector3D> expandedPositions() const;
    bool uploadBuffers();
    // Draws what a cut plane leaves of the uploaded triangles; false when it cannot tell
    // (the caller then draws them all).
    bool drawCut(const TrelRenderInfo::Cut &cut);
    void regenerateNormals();
    void regenerateColors();
    bool fairingInputValid(const QList<int> &region, const QList<int> &rim, float radius) const;
    void detachHalfEdgesFromReaders()
    {
        if (m_halfEdgeReaders && m_halfEdgeReaders->load(std::memory_order_acquire) > 0)
            copyHalfEdgesForReaders();
    }
    void copyHalfEdgesForReaders();

    QSharedPointer<QList<QVector3D>> m_vertexArray;
    QSharedPointer<QList<QVector3D>> m_normalArray;
    QSharedPointer<QList<QVector4D>> m_colorArray;
    QSharedPointer<QList<unsigned int>> m_indexArray;
    QSharedPointer<QList<QVector2D>> m_pickedFaceArray;
    QSharedPointer<std::vector<HalfEdge>> m_halfEdgeArray;
    // How many shares of m_halfEdgeArray are held (null: none was ever taken). Copies of the
    // mesh share it with the array, since an edit through either would reach both.
    mutable std::shared_ptr<std::atomic<int>> m_halfEdgeReaders;
    QSharedPointer<std::vector<FacetTri>> m_faceArray;
    QSharedPointer<QMultiMap<unsigned int, unsigned int>> m_overlapTriangle;
    QList<unsigned int> m_selectedVertics;
    TrelBoundingBoxf m_boundBox;
    std::shared_ptr<GpuBuffers> m_gpu;
    bool m_buffersCreated = false;
    QString m_valueUnit;
    bool m_inverted = false;
    int m_fairingCenter = -1;
};

Q_DECLARE_METATYPE(TrelModelData)
