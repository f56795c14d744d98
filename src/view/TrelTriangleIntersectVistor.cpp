/*
 * Finds the world-space point and unit normal that a mouse position meets on a triangle identified
 * by its colour code. Visiting an instance or support piece stores its local-to-world matrix and
 * then traverses on, so the mesh data reached below it is intersected in the right frame. The
 * triangle colour, window matrix and mouse position have to be set before the visitor is accepted.
 */
#include "view/TrelTriangleIntersectVistor.h"

#include "render/TrelPickColor.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/TrelGeometryUtils.h"
#include "support/TrelSupportData.h"
#include "support/TrelSupportInstance.h"

#include <QVector4D>

TrelTriangleIntersectVistor::TrelTriangleIntersectVistor()
    : TrelNodeVistor(TRAVERSE_ALL_CHILDREN)
{}

TrelTriangleIntersectVistor::~TrelTriangleIntersectVistor() = default;

void TrelTriangleIntersectVistor::apply(TrelModelInstance &node)
{
    // Set for model instances only; a visit to a support piece leaves it unchanged.
    m_visitedInstance = &node;
    QMatrix4x4 matrix;
    node.computeLocalToWorldMatrix(matrix);
    m_modelMatrix = matrix;
    traverseByMode(node);
}

void TrelTriangleIntersectVistor::apply(TrelSupportInstance &node)
{
    QMatrix4x4 matrix;
    node.computeLocalToWorldMatrix(matrix);
    m_modelMatrix = matrix;
    traverseByMode(node);
}

void TrelTriangleIntersectVistor::apply(TrelModelData &node)
{
    // The index is kept for model meshes only; for supports the code is decoded just inside
    // intersectMesh.
    m_triangleIndex = TrelPickColor::colorToId(m_triangleColor);
    intersectMesh(node.getVertexArray(), node.getIndexArray(), node.getNormalArray());
}

void TrelTriangleIntersectVistor::apply(TrelSupportData &node)
{
    intersectMesh(node.getVertexArray(), node.getIndexArray(), node.getNormalArray());
}

void TrelTriangleIntersectVistor::intersectMesh(const QList<QVector3D> *vertices,
                                                const QList<unsigned int> *indices,
                                                const QList<QVector3D> *normals)
{
    if (!vertices || !indices || !normals)
        return;
    QVector3D hit, normal;
    // m_found follows the last mesh tested, while the point and normal change only on a hit, so
    // read them only when found() is true.
    m_found = intersect(*vertices, *indices, *normals, TrelPickColor::colorToId(m_triangleColor),
                        m_modelMatrix, m_inverseWindowMatrix, m_mousePos, hit, normal);
    if (m_found) {
        m_intersection = hit;
        m_normal = normal;
    }
}

bool TrelTriangleIntersectVistor::intersect(const QList<QVector3D> &vertices,
                                            const QList<unsigned int> &indices,
                                            const QList<QVector3D> &normals, quint32 k,
                                            const QMatrix4x4 &model,
                                            const QMatrix4x4 &inverseWindow, const QPoint &mouse,
                                            QVector3D &hit, QVector3D &normal)
{
    // Triangle k starts at entry 3k, so k = 2 reads index entry 6. The normal is read at that same
    // entry, which means normals run parallel to the indices and not to the vertices.
    const qint64 i = 3 * qint64(k);
    if (i >= indices.size() || i >= normals.size() || indices.at(i) >= vertices.size())
        return false;
    const QVector3D p = model.map(vertices.at(indices.at(i)));
    // The normal matrix stretches normals by the inverse scale; a unit normal keeps tools
    // that step along it (drill depth, support heads) in millimetres.
    const QMatrix3x3 m = model.normalMatrix();
    const QVector3D raw = normals.at(i);
    QVector3D n;
    for (int row = 0; row < 3; ++row)
        n[row] = m(row, 0) * raw.x() + m(row, 1) * raw.y() + m(row, 2) * raw.z();
    n.normalize();
    // The plane is stored as n.x + d = 0 with d = -p.n: a corner at (0, 0, 5) with normal (0, 0,
    // 1) gives (0, 0, 1, -5).
    const QVector4D plane(n, -QVector3D::dotProduct(p, n));
    // Depths 0 and 1 at the same pixel, taken back to world space, are two points on the mouse's
    // view line.
    const QVector3D nearPoint
        = inverseWindow.map(QVector3D(float(mouse.x()), float(mouse.y()), 0.0f));
    const QVector3D farPoint
        = inverseWindow.map(QVector3D(float(mouse.x()), float(mouse.y()), 1.0f));
    QVector3D out;
    if (!TrelGeometryUtils::getPlaneLineIntersection(plane, nearPoint, farPoint, out))
        return false;
    hit = out;
    normal = n;
    return true;
}
