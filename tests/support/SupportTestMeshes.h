/*
 * Makes small triangle lists, packs them as binary STL bytes and writes them to disk, so that
 * reading can be tested on known input. The other two helpers judge a finished mesh: one by its
 * half-edge partners, one by the sign and size of its volume.
 */
#pragma once

#include "scenegraph/HalfEdge.h"
#include "support/TrelSupportData.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QList>
#include <QSet>
#include <QVector3D>

#include <array>

namespace SupportTest {

using Triangle = std::array<QVector3D, 3>;

// A binary STL of the triangles; headerCount < 0 writes the true count.
inline QByteArray binaryStl(const QList<Triangle> &triangles, qint64 headerCount = -1)
{
    QByteArray bytes(80, ' ');
    // Append keeps the 80 header bytes; the count lands right behind them.
    QDataStream out(&bytes, QIODevice::Append);
    out.setByteOrder(QDataStream::LittleEndian);
    // QDataStream would otherwise write each float as an 8-byte double and break the 50-byte
    // facet: 12 normal, 36 corners, 2 attribute.
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << quint32(headerCount < 0 ? triangles.size() : headerCount);
    for (const Triangle &t : triangles) {
        out << 0.0f << 0.0f << 0.0f;
        for (const QVector3D &p : t)
            out << p.x() << p.y() << p.z();
        out << quint16(0);
    }
    return bytes;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// n separate triangles along x, none sharing a corner.
inline QList<Triangle> triangleRow(int n)
{
    QList<Triangle> triangles;
    for (int i = 0; i < n; ++i) {
        // Each is 1 wide at a step of 2: x 0 to 1, then 2 to 3.
        const float x = float(i) * 2.0f;
        triangles.append({QVector3D(x, 0, 0), QVector3D(x + 1, 0, 0), QVector3D(x, 1, 0)});
    }
    return triangles;
}

// Every half-edge has a partner: the mesh is closed.
inline bool isClosed(const TrelSupportData &mesh)
{
    const std::vector<HalfEdge> *edges = mesh.getHalfEdges();
    // A mesh without edges must not pass merely because the loop finds nothing.
    if (!edges || edges->empty())
        return false;
    for (const HalfEdge &e : *edges) {
        if (e.mirror < 0)
            return false;
    }
    return true;
}

// Six times the enclosed volume; positive for outward winding.
inline double signedVolume6(const TrelSupportData &mesh)
{
    const QList<QVector3D> &v = *mesh.getVertexArray();
    const QList<unsigned int> &idx = *mesh.getIndexArray();
    double sum = 0.0;
    for (qsizetype k = 0; k + 2 < idx.size(); k += 3) {
        const QVector3D a = v[idx[k]], b = v[idx[k + 1]], c = v[idx[k + 2]];
        // The signed tetrahedron from the origin to the face, times six; a closed unit cube sums
        // to 6.
        sum += double(QVector3D::dotProduct(a, QVector3D::crossProduct(b, c)));
    }
    return sum;
}

} // namespace SupportTest
