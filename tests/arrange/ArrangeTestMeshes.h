#pragma once

#include "../common/TrelTestModels.h"
#include "arrange/TrelArrangeModel.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"

#include <QList>
#include <QPointF>
#include <QSharedPointer>
#include <QVector3D>

#include <cmath>

// Meshes and model copies for the arrangement tests: meshes carry one normal per triangle
// corner (that of its triangle), as the loader leaves them.
namespace ArrangeTest {

inline QSharedPointer<TrelModelData> meshOf(const QList<QVector3D> &vertices,
                                            const QList<unsigned int> &indices,
                                            bool withNormals = true)
{
    auto mesh = QSharedPointer<TrelModelData>::create();
    mesh->setVertexArray(QSharedPointer<QList<QVector3D>>::create(vertices));
    mesh->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(indices));
    if (withNormals) {
        auto normals = QSharedPointer<QList<QVector3D>>::create();
        for (qsizetype i = 0; i + 2 < indices.size(); i += 3) {
            const QVector3D a = vertices[indices[i]];
            const QVector3D n
                = QVector3D::normal(vertices[indices[i + 1]] - a, vertices[indices[i + 2]] - a);
            *normals << n << n << n;
        }
        mesh->setNormalArray(normals);
    }
    return mesh;
}

// A closed box of the size, centred over the origin and standing on z = 0.
inline QSharedPointer<TrelModelData> boxMesh(const QVector3D &size)
{
    return meshOf(TrelTestModels::boxCorners(QVector3D(-size.x() / 2, -size.y() / 2, 0),
                                             QVector3D(size.x() / 2, size.y() / 2, size.z())),
                  TrelTestModels::boxTriangles());
}

// A closed upright cylinder standing on z = 0.
inline QSharedPointer<TrelModelData> cylinderMesh(int segments, float radius, float height)
{
    const auto shape = TrelTestModels::cylinder(segments, radius, height)
                           ->getChild(0)
                           .dynamicCast<TrelModelData>();
    return meshOf(*shape->getVertexArray(), *shape->getIndexArray());
}

// A box over lo..hi whose +y side is a fan of four triangles around its centre, so that
// side carries more triangles than any other.
inline QSharedPointer<TrelModelData> denseSideBox(const QVector3D &lo, const QVector3D &hi)
{
    QList<QVector3D> vertices = TrelTestModels::boxCorners(lo, hi);
    QList<unsigned int> indices;
    const QList<unsigned int> &box = TrelTestModels::boxTriangles();
    for (qsizetype i = 0; i < box.size(); i += 3) {
        const bool onPlusY = vertices[box[i]].y() >= hi.y() && vertices[box[i + 1]].y() >= hi.y()
                             && vertices[box[i + 2]].y() >= hi.y();
        if (!onPlusY)
            indices << box[i] << box[i + 1] << box[i + 2];
    }
    // The +y side's corners are 3, 2, 6 and 7.
    const unsigned int centre = unsigned(vertices.size());
    vertices << QVector3D((lo.x() + hi.x()) / 2, hi.y(), (lo.z() + hi.z()) / 2);
    const unsigned int ring[] = {3, 7, 6, 2};
    for (int k = 0; k < 4; ++k)
        indices << centre << ring[k] << ring[(k + 1) % 4];
    return meshOf(vertices, indices);
}

// An L-shaped slab: its footprint is the hull of the L.
inline QSharedPointer<TrelModelData> lShapeMesh(float length, float width, float arm)
{
    const QList<QPointF> outline{{0, 0},     {length, 0},  {length, arm},
                                 {arm, arm}, {arm, width}, {0, width}};
    QList<QVector3D> vertices;
    for (const QPointF &p : outline)
        vertices << QVector3D(float(p.x()), float(p.y()), 0);
    for (const QPointF &p : outline)
        vertices << QVector3D(float(p.x()), float(p.y()), 5);
    QList<unsigned int> indices;
    for (unsigned int i = 1; i + 1 < 6; ++i)
        indices << 0 << i + 1 << i << 6 << 6 + i << 7 + i;
    for (unsigned int i = 0; i < 6; ++i) {
        const unsigned int j = (i + 1) % 6;
        indices << i << j << 6 + j << i << 6 + j << 6 + i;
    }
    return meshOf(vertices, indices);
}

// A mesh of the points alone, at one height: its footprint is their hull.
inline QSharedPointer<TrelModelData> flatMesh(const QList<QPointF> &points, float z = 1.0f)
{
    QList<QVector3D> vertices;
    for (const QPointF &p : points)
        vertices << QVector3D(float(p.x()), float(p.y()), z);
    return meshOf(vertices, {}, false);
}

// Count points on an ellipse of half-axes rx and ry, turned by the angle (radians).
inline QList<QPointF> ellipsePoints(int count, double rx, double ry, double turn = 0.0)
{
    QList<QPointF> points;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * M_PI * i / count;
        const double x = rx * std::cos(a), y = ry * std::sin(a);
        points << QPointF(x * std::cos(turn) - y * std::sin(turn),
                          x * std::sin(turn) + y * std::cos(turn));
    }
    return points;
}

// A horseshoe of a dental arch: its outer and inner edge, along points each.
inline QList<QPointF> archPoints(int along)
{
    QList<QPointF> points;
    for (int i = 0; i < along; ++i) {
        const double theta = M_PI * (0.02 + 0.96 * i / (along - 1));
        const QPointF centre(26 * std::cos(theta), 40 * std::sin(theta) - 8);
        const QPointF tangent(-26 * std::sin(theta), 40 * std::cos(theta));
        const QPointF normal
            = QPointF(tangent.y(), -tangent.x()) / std::hypot(tangent.x(), tangent.y());
        const double halfWidth = 4.5 + 2.5 * std::abs(std::cos(theta));
        points << centre + halfWidth * normal << centre - halfWidth * normal;
    }
    return points;
}

// A model in the scene showing mesh, and the run's copy of it.
struct Placed
{
    QSharedPointer<TrelModelInstance> instance;
    QSharedPointer<TrelModelData> mesh;

    TrelArrangeModel copy() const { return TrelArrangeModel::of(instance.data(), mesh); }
};

inline Placed place(const QSharedPointer<TrelModelData> &mesh,
                    const QVector3D &position = QVector3D(), const QQuaternion &attitude = {},
                    const QVector3D &scale = QVector3D(1, 1, 1), int mirror = 0)
{
    Placed placed{QSharedPointer<TrelModelInstance>::create(), mesh};
    placed.instance->addChild(mesh);
    placed.instance->setPosition(position);
    placed.instance->setAttitude(attitude);
    placed.instance->setScale(scale);
    placed.instance->setMirrorFlag(mirror);
    return placed;
}

} // namespace ArrangeTest
