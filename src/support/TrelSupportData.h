#pragma once

#include "scenegraph/HalfEdge.h"
#include "scenegraph/TrelBoundingBoxf.h"
#include "scenegraph/TrelDrawable.h"
#include "scenegraph/TrelResult.h"

#include <QList>
#include <QMutex>
#include <QOpenGLFunctions>
#include <QSharedPointer>
#include <QString>
#include <QVector3D>
#include <QVector4D>

#include <memory>
#include <vector>

class PrimitiveFunctor;
class PrimitiveIndexFunctor;
class QOpenGLContext;

// The triangle mesh of one support piece: the only child of the piece. The meshes of touch
// points, joints, bodies, connections and feet are shared by every piece of a kind and shape,
// so one mesh has many parents; heads and bases have meshes of their own.
//
// Normals and colours are per corner (entry k belongs to index-list entry k); a colour is the
// pick colour of its triangle. A mesh is filled once and then only read, from any thread. It is
// drawn unindexed from GPU buffers made on its first draw in each OpenGL share group; buffers
// are released with the mesh through Qt's shared-resource guard.
class TrelSupportData : public TrelDrawable, protected QOpenGLFunctions
{
public:
    TrelSupportData();
    ~TrelSupportData() override;
    TrelSupportData(const TrelSupportData &) = delete;
    TrelSupportData &operator=(const TrelSupportData &) = delete;

    void accept(TrelNodeVistor &visitor) override;
    // Calls the visitor's apply directly: no mask test, no node path.
    void accept(TrelNodeVistor *visitor);
    // Walk the triangles; nothing without vertices and indices.
    void accept(PrimitiveFunctor &functor) const;
    void accept(PrimitiveIndexFunctor &functor) const;
    // Box of the vertices under matrix (with the division by w); empty without vertices.
    // The stored box is not used.
    TrelBoundingBoxf computeBoundingBox(const QMatrix4x4 &matrix) const override;
    void draw(TrelRenderInfo &renderInfo) override;
    // Every vertex beyond the pass's cut, as the piece is placed.
    bool isCutAway(const TrelRenderInfo &renderInfo) override;

    void setVertexArray(QSharedPointer<QList<QVector3D>> vertices)
    {
        m_vertexArray = std::move(vertices);
    }
    void setNormalArray(QSharedPointer<QList<QVector3D>> normals)
    {
        m_normalArray = std::move(normals);
    }
    void setIndiceArray(QSharedPointer<QList<unsigned int>> indices)
    {
        m_indexArray = std::move(indices);
    }
    void setColorArray(QSharedPointer<QList<QVector4D>> colors)
    {
        m_colorArray = std::move(colors);
    }
    void setHalfEdges(QSharedPointer<std::vector<HalfEdge>> halfEdges)
    {
        m_halfEdges = std::move(halfEdges);
    }

    QList<QVector3D> *getVertexArray() { return m_vertexArray.data(); }
    const QList<QVector3D> *getVertexArray() const { return m_vertexArray.data(); }
    QList<QVector3D> *getNormalArray() { return m_normalArray.data(); }
    const QList<QVector3D> *getNormalArray() const { return m_normalArray.data(); }
    QList<unsigned int> *getIndexArray() { return m_indexArray.data(); }
    const QList<unsigned int> *getIndexArray() const { return m_indexArray.data(); }
    QList<QVector4D> *getColorArray() { return m_colorArray.data(); }
    const QList<QVector4D> *getColorArray() const { return m_colorArray.data(); }
    const std::vector<HalfEdge> *getHalfEdges() const { return m_halfEdges.data(); }

    int triangleCount() const;
    bool isEmpty() const { return triangleCount() == 0; }

    // Grows the stored box by every vertex; does not empty it first.
    void genBoundBox();
    const TrelBoundingBoxf &getBoundBox() const { return m_boundBox; }
    // Moves the vertices so that the box centre lies at the origin; a second call changes
    // nothing.
    void correctVertexArray();

    // Fills mesh from a binary STL file: weld, centre, pick colours, normals, half-edges. A
    // missing, short or truncated file leaves the mesh as it was and returns false.
    static bool initDataFromStl(TrelSupportData &mesh, const QString &path);
    // The same, telling why it failed: the file and the byte offset.
    static TrelOutcome readStl(TrelSupportData &mesh, const QString &path);
    // The finishing steps of a mesh given as a triangle soup (or any triangle list):
    // weld, centre, pick colours, normals, half-edges. A mesh already indexed as one solid
    // goes without the weld, which would join its corners that only touch.
    static void finishMesh(TrelSupportData &mesh, QSharedPointer<QList<QVector3D>> vertices,
                           QSharedPointer<QList<unsigned int>> indices, bool weld = true);

    // Makes the GPU buffers for the current context's share group; false without a
    // context or without triangles.
    bool formDrawBuffer();
    bool buffersFormed() const;

private:
    struct GpuBuffers;

    std::shared_ptr<GpuBuffers> buffersFor(QOpenGLContext *context);
    std::shared_ptr<GpuBuffers> makeBuffers(QOpenGLContext *context) const;

    QSharedPointer<QList<QVector3D>> m_vertexArray;
    QSharedPointer<QList<QVector3D>> m_normalArray;
    QSharedPointer<QList<unsigned int>> m_indexArray;
    QSharedPointer<QList<QVector4D>> m_colorArray;
    QSharedPointer<std::vector<HalfEdge>> m_halfEdges;
    TrelBoundingBoxf m_boundBox;

    // A shared mesh may be drawn from the GUI thread and the generation thread.
    mutable QMutex m_gpuLock;
    std::vector<std::shared_ptr<GpuBuffers>> m_gpu;
    bool m_buffersFormed = false;
};
