#pragma once

#include "scenegraph/TrelBoundingBoxf.h"

#include <QList>
#include <QMatrix4x4>
#include <QVector3D>
#include <QVector4D>

class PrimitiveFunctor;
class PrimitiveIndexFunctor;

// Steps shared by the meshes kept as an indexed triangle list: vertex positions
// and an index list, three entries per triangle, with any other per-element
// array in corner order. A null or empty array gives nothing.
namespace TrelMeshArrays {

// Hands the triangles to the functor (GL_TRIANGLES over the index list).
void walkTriangles(const QList<QVector3D> *vertices, const QList<unsigned int> *indices,
                   PrimitiveFunctor &functor);
void walkTriangles(const QList<QVector3D> *vertices, const QList<unsigned int> *indices,
                   PrimitiveIndexFunctor &functor);

// Box of the vertices mapped by matrix.
TrelBoundingBoxf boundingBox(const QList<QVector3D> *vertices, const QMatrix4x4 &matrix);
// Grows box by every vertex; does not empty it first.
void expandBox(TrelBoundingBoxf &box, const QList<QVector3D> *vertices);
// Grows box by the vertices, then moves both so that the box is centred on the
// origin; false, and nothing changed, without vertices.
bool centreOnOrigin(QList<QVector3D> *vertices, TrelBoundingBoxf &box);

// The triangles expanded into corner order, three positions per triangle. An
// index past the vertices drops its triangle, so the result is then shorter
// than the index list.
QList<QVector3D> cornerPositions(const QList<QVector3D> *vertices,
                                 const QList<unsigned int> *indices);
// Each triangle's normal once per corner.
QList<QVector3D> cornerNormals(const QList<QVector3D> *vertices,
                               const QList<unsigned int> *indices);
// Each triangle's pick colour (the colour of its number) once per corner.
QList<QVector4D> pickColors(const QList<QVector3D> *vertices, const QList<unsigned int> *indices);

} // namespace TrelMeshArrays
