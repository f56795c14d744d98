/*
 * Visitors that gather meshes, bounds and world-space geometry from the scene tree, and one that
 * moves models onto z = 0. Where a mesh visit needs to know its model, the instance visit stores
 * that first and then descends. The bound and floor visitors finish their work at the instance and
 * do not go down to its meshes. Results stay in the visitor's members after the traversal.
 */
#include "scene/TrelSceneQueryVisitors.h"

#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"

TrelCollectSceneInfoVistor::TrelCollectSceneInfoVistor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{}

void TrelCollectSceneInfoVistor::reset()
{
    m_sceneInfo.clear();
    // Cleared too, so that a loose mesh in the next pass is not credited to the last model of this
    // one.
    m_currentInstance = nullptr;
}

void TrelCollectSceneInfoVistor::apply(TrelModelInstance &instance)
{
    m_currentInstance = &instance;
    TrelNodeVistor::apply(instance);
}

void TrelCollectSceneInfoVistor::apply(TrelModelData &modelData)
{
    // Meshes are listed by the models that show them; a loose mesh has none.
    if (m_currentInstance)
        m_sceneInfo[&modelData].append(m_currentInstance);
}

TrelCollectModelVisitor::TrelCollectModelVisitor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{}

void TrelCollectModelVisitor::apply(TrelModelData &modelData)
{
    // Each mesh replaces the one before, so the last one visited remains.
    m_modelData = &modelData;
}

TrelComputeInstanceBoundVistor::TrelComputeInstanceBoundVistor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{}

void TrelComputeInstanceBoundVistor::reset()
{
    // Visits only grow the box; without this, a second pass would keep the extent of the first.
    m_boundingBox.init();
}

void TrelComputeInstanceBoundVistor::apply(TrelModelInstance &instance)
{
    const TrelBoundingBoxf box = instance.getBoundingBox();
    if (box.valid())
        m_boundingBox.expandBy(box);
}

TrelFloorInstanceVistor::TrelFloorInstanceVistor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{}

void TrelFloorInstanceVistor::apply(TrelModelInstance &instance)
{
    const TrelBoundingBoxf box = instance.getBoundingBox();
    if (!box.valid())
        return;
    // Only z changes: with the box's bottom at 3 and a position z of 10 the new z is 7; with the
    // bottom at -2 it is 12.
    const QVector3D p = instance.getPosition();
    instance.setPosition(QVector3D(p.x(), p.y(), p.z() - box.zMin()));
}

TrelModelWorldCoordVisitor::TrelModelWorldCoordVisitor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
    , vertices(QSharedPointer<QList<QVector3D>>::create())
    , indices(QSharedPointer<QList<unsigned int>>::create())
    , normals(QSharedPointer<QList<QVector3D>>::create())
    , halfEdges(QSharedPointer<std::vector<HalfEdge>>::create())
{}

void TrelModelWorldCoordVisitor::apply(TrelModelInstance &instance)
{
    // Stored before descending, because the mesh visit reads both the flag and the matrix.
    mirrorFlag = instance.getMirrorFlag();
    matrix.setToIdentity();
    instance.computeLocalToWorldMatrix(matrix);
    TrelNodeVistor::apply(instance);
}

void TrelModelWorldCoordVisitor::apply(TrelModelData &modelData)
{
    // Replaced by each mesh, while the arrays below are appended to and keep what they already
    // hold.
    faces = modelData.getFaceArray2();
    if (!vertices)
        vertices = QSharedPointer<QList<QVector3D>>::create();
    if (!indices)
        indices = QSharedPointer<QList<unsigned int>>::create();
    if (!normals)
        normals = QSharedPointer<QList<QVector3D>>::create();
    if (!halfEdges)
        halfEdges = QSharedPointer<std::vector<HalfEdge>>::create();

    if (const std::vector<HalfEdge> *meshHalfEdges = modelData.getHalfEdgeArray())
        halfEdges->insert(halfEdges->end(), meshHalfEdges->begin(), meshHalfEdges->end());
    if (const QList<QVector3D> *meshVertices = modelData.getVertexArray()) {
        vertices->reserve(vertices->size() + meshVertices->size());
        for (const QVector3D &v : *meshVertices)
            vertices->append(matrix.map(v));
    }
    if (const QList<QVector3D> *meshNormals = modelData.getNormalArray()) {
        // The inverse transpose keeps normals perpendicular under uneven scaling: with x scaled by
        // 2, (1, 1, 0) becomes (0.5, 1, 0). That changes the length, hence the normalizing below.
        const QMatrix3x3 normalMatrix = matrix.normalMatrix();
        normals->reserve(normals->size() + meshNormals->size());
        for (const QVector3D &n : *meshNormals) {
            const float *m = normalMatrix.constData(); // column-major
            const QVector3D mapped(m[0] * n.x() + m[3] * n.y() + m[6] * n.z(),
                                   m[1] * n.x() + m[4] * n.y() + m[7] * n.z(),
                                   m[2] * n.x() + m[5] * n.y() + m[8] * n.z());
            normals->append(mapped.normalized());
        }
    }
    if (const QList<unsigned int> *meshIndices = modelData.getIndexArray()) {
        // A reflection reverses a triangle's winding. For these flags b and c are swapped to turn
        // it back, so 0, 1, 2 is written as 0, 2, 1.
        const bool flip = mirrorFlag == 1 || mirrorFlag == 2 || mirrorFlag == 4 || mirrorFlag == 7;
        indices->reserve(indices->size() + meshIndices->size());
        // Takes whole triangles only: of 7 indices the last one is dropped.
        for (qsizetype k = 0; k + 2 < meshIndices->size(); k += 3) {
            const unsigned int a = (*meshIndices)[k];
            const unsigned int b = (*meshIndices)[k + 1];
            const unsigned int c = (*meshIndices)[k + 2];
            if (flip)
                *indices << a << c << b;
            else
                *indices << a << b << c;
        }
    }
}

TrelIntanceBoundingBoxVisitor::TrelIntanceBoundingBoxVisitor()
    : TrelNodeVistor(TRAVERSE_NONE)
{}

// Does not descend, so the box grows only when the visitor is applied to a mesh itself, using the
// matrix it holds at that time.
void TrelIntanceBoundingBoxVisitor::apply(TrelModelInstance &) {}

void TrelIntanceBoundingBoxVisitor::apply(TrelModelData &modelData)
{
    if (const QList<QVector3D> *meshVertices = modelData.getVertexArray()) {
        // Maps every vertex rather than the corners of a local box, which would give too large a
        // result for a rotated mesh.
        for (const QVector3D &v : *meshVertices)
            boundingBox.expandBy(matrix.map(v));
    }
}
