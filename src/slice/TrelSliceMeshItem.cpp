/*
 * Builds a slicing mesh from a triangle list and checks that half-edges can be followed without
 * leaving their arrays. fromTriangles moves the vertices into tray space, notes whether the
 * transform mirrors them and has the topology functor fill the half-edge array from the indices.
 * isConsistent reads just that array and the vertex count, so it serves half-edges from another
 * source equally well.
 */
#include "slice/TrelSliceMeshItem.h"

#include "scenegraph/TrelTopologyFunctor.h"
#include "scenegraph/TriangleFunctor.h"

#include <algorithm>
#include <limits>

namespace {

constexpr unsigned kTriangles = 0x0004; // GL_TRIANGLES

} // namespace

TrelSliceMeshItem TrelSliceMeshItem::fromTriangles(const QList<QVector3D> &vertices,
                                                   const QList<uint32_t> &indices,
                                                   const QMatrix4x4 &toTray, float zScale)
{
    TrelSliceMeshItem item;
    item.worldVertices = QSharedPointer<QList<QVector3D>>::create();
    item.worldVertices->reserve(vertices.size());
    for (const QVector3D &v : vertices) {
        QVector3D w = toTray.map(v);
        w.setZ(w.z() * zScale);
        item.worldVertices->append(w);
    }
    // Determinant of the upper 3x3 part alone, as translation cannot mirror: scaling by (-1, 1, 1)
    // gives -1 and marks the item reversed, (-1, -1, 1) gives 1 and does not.
    const float det = toTray(0, 0) * (toTray(1, 1) * toTray(2, 2) - toTray(1, 2) * toTray(2, 1))
                      - toTray(0, 1) * (toTray(1, 0) * toTray(2, 2) - toTray(1, 2) * toTray(2, 0))
                      + toTray(0, 2) * (toTray(1, 0) * toTray(2, 1) - toTray(1, 1) * toTray(2, 0));
    item.reversed = det < 0.0f;

    auto halfEdges = std::make_shared<std::vector<HalfEdge>>();
    // With fewer than three indices, or more than an int can count, the half-edge array stays
    // empty but not null, and isConsistent() accepts it.
    if (indices.size() >= 3 && indices.size() <= std::numeric_limits<int>::max()) {
        TriangleIndexFunctor<TrelTopologyFunctor> topology;
        topology.halfEdges = halfEdges.get();
        topology.halfEdges->reserve(size_t(indices.size()));
        topology.drawElements(kTriangles, int(indices.size()), indices.constData());
        topology.halfEdges = nullptr;
        topology.edgeMap.clear();
    }
    // The raw pointer is taken before the move, which empties the local shared pointer; the array
    // itself stays where it is.
    item.halfEdges = halfEdges.get();
    item.ownedHalfEdges = std::move(halfEdges);
    return item;
}

bool TrelSliceMeshItem::isConsistent() const
{
    return halfEdges && isConsistent(0, halfEdges->size());
}

bool TrelSliceMeshItem::isConsistent(size_t begin, size_t end) const
{
    if (!halfEdges || !worldVertices)
        return false;
    const std::vector<HalfEdge> &edges = *halfEdges;
    const size_t count = edges.size();
    const size_t vertexCount = size_t(worldVertices->size());
    for (size_t d = begin; d < std::min(end, count); ++d) {
        const HalfEdge &e = edges[d];
        // A mirror of -1 passes, as a half-edge without an opposite. next is range-checked here
        // because it indexes the array just below.
        if (e.vertex >= vertexCount || e.next >= count || e.mirror >= qint64(count)
            || e.mirror < -1)
            return false;
        // Three steps must lead back to d, as in 0, 1, 2, 0. A half-edge that is its own next
        // would also return to d, hence the n1 == d test. The neighbours may lie outside [begin,
        // end); they are only read.
        const quint32 n1 = e.next;
        const quint32 n2 = edges[n1].next;
        if (n2 >= count || edges[n2].next != d || n1 == d)
            return false;
    }
    return true;
}
