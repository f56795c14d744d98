/*
 * Converts scene models to the kernel's flat arrays and back, and sends a numeric operation type
 * to the matching kernel call. A boolean takes two filled records, passes them through the
 * dispatcher, and turns the resulting record into new lists for a model. Coordinates are float in
 * the scene and double in the kernel, so the way in is exact and the way back rounds.
 */
#include "boolean/CorkBridge.h"

#include "boolean/TrelBooleanLog.h"
#include "scene/TrelModelData.h"

#include <QDebug>
#include <QMatrix4x4>

using trelbool::CorkTriMesh;

namespace {

// The pointers in out are overwritten without being released, so it must not own arrays on entry.
// A null matrix means the vertices are copied as they are.
void fill(TrelModelData &data, CorkTriMesh *out, const QMatrix4x4 *matrix)
{
    const QList<QVector3D> *vertices = data.getVertexArray();
    const QList<unsigned int> *indices = data.getIndexArray();
    // A missing list counts as empty; the record then still gets zero-length arrays that have to
    // be released.
    const qsizetype nVerts = vertices ? vertices->size() : 0;
    const qsizetype nIndices = indices ? indices->size() : 0;
    // Seven indices give two triangles, while the array below holds all seven.
    out->triangleCount = std::uint32_t(nIndices / 3);
    out->vertexCount = std::uint32_t(nVerts);
    out->triangles = new std::uint32_t[std::size_t(nIndices)];
    for (qsizetype i = 0; i < nIndices; ++i)
        out->triangles[i] = (*indices)[i];
    out->vertices = new double[std::size_t(nVerts) * 3];
    for (qsizetype i = 0; i < nVerts; ++i) {
        // The mapping is done in float, before the widening to double.
        const QVector3D v = matrix ? matrix->map((*vertices)[i]) : (*vertices)[i];
        out->vertices[3 * i] = double(v.x());
        out->vertices[3 * i + 1] = double(v.y());
        out->vertices[3 * i + 2] = double(v.z());
    }
}

} // namespace

void corkAndTrelMeshConvert::trelMeshToCork(TrelModelData &data, CorkTriMesh *out)
{
    const qsizetype nVerts = data.getVertexArray() ? data.getVertexArray()->size() : 0;
    const qsizetype nIndices = data.getIndexArray() ? data.getIndexArray()->size() : 0;
    qCDebug(lcTrelBoolean) << "vvvvvvvvvvvvvvvvvvsize" << nVerts << nIndices;
    fill(data, out, nullptr);
}

void corkAndTrelMeshConvert::trelMeshToCork(TrelModelData &data, CorkTriMesh *out,
                                            QMatrix4x4 matrix)
{
    fill(data, out, &matrix);
}

void corkAndTrelMeshConvert::corkMeshToTrel(const CorkTriMesh &in, TrelModelData *data)
{
    // Fresh arrays: another holder of the old ones keeps their content.
    auto vertices = QSharedPointer<QList<QVector3D>>::create();
    auto indices = QSharedPointer<QList<unsigned int>>::create();
    // One entry per triangle corner, not per vertex: two triangles give six zero pairs.
    auto picked = QSharedPointer<QList<QVector2D>>::create();
    vertices->reserve(in.vertexCount);
    for (std::uint32_t i = 0; i < in.vertexCount; ++i)
        vertices->append(QVector3D(float(in.vertices[3 * i]), float(in.vertices[3 * i + 1]),
                                   float(in.vertices[3 * i + 2])));
    indices->reserve(qsizetype(in.triangleCount) * 3);
    picked->reserve(qsizetype(in.triangleCount) * 3);
    for (std::uint32_t i = 0; i < 3 * in.triangleCount; ++i) {
        indices->append(in.triangles[i]);
        picked->append(QVector2D(0, 0));
    }
    // The model is touched only once all three lists are complete.
    data->setVertexArray(vertices);
    data->setIndiceArray(indices);
    data->setPickedFaceArray(picked);
}

void corkAndTrelMeshConvert::corkMeshToTrel(const CorkTriMesh &in, TrelModelData &data)
{
    corkMeshToTrel(in, &data);
}

// The records are passed by value but their arrays are shared, and stay the caller's to release.
// Operand order decides the result of Difference: in0 minus in1.
TrelOutcome corkAndTrelMeshConvert::meshBoolen(CorkTriMesh in0, CorkTriMesh in1, CorkTriMesh *out,
                                               unsigned type)
{
    switch (type) {
    case Union:
        return trelbool::computeUnion(in0, in1, out);
    case Difference:
        return trelbool::computeDifference(in0, in1, out);
    case Intersection:
        return trelbool::computeIntersection(in0, in1, out);
    case SymmetricDifference:
        return trelbool::computeSymmetricDifference(in0, in1, out);
    case Resolve:
        return trelbool::resolveIntersections(in0, in1, out);
    default:
        return TrelOutcome::success();
    }
}
