/*
 * Carries a cut plane into a mesh's own coordinates and tests the vertices there, so no vertex has
 * to be transformed. The whole-mesh test and the triangle selection measure against the same plane
 * and the same margin, which keeps their answers in step. The selection splits the triangles into
 * neighbouring chunks, gives each chunk its own list and flag so that threads share no output, and
 * joins the lists in chunk order at the end.
 */
#include "scenegraph/TrelCutTriangles.h"

#include "scenegraph/TrelParallel.h"

#include <algorithm>
#include <cmath>

namespace TrelCutTriangles {

namespace {

// Below this many triangles the threads cost more than they save.
constexpr qsizetype kTrianglesPerChunk = 1 << 16;

} // namespace

QVector4D planeInMesh(const QVector4D &plane, const QMatrix4x4 &toTray)
{
    // A plane is carried back as the row vector plane × toTray, with no inverse. For a shift of
    // +10 in z and the plane (0, 0, -1, 15), q is (0, 0, -1, 5): mesh z = 5 is tray z = 15.
    float q[4];
    for (int column = 0; column < 4; ++column)
        q[column] = plane.x() * toTray(0, column) + plane.y() * toTray(1, column)
                    + plane.z() * toTray(2, column);
    // Counts w once, which takes the bottom row of toTray to be (0, 0, 0, 1).
    q[3] += plane.w();
    return QVector4D(q[0], q[1], q[2], q[3]);
}

bool leavesNothing(const QList<QVector3D> &vertices, const QVector4D &plane,
                   const QMatrix4x4 &toTray)
{
    if (vertices.isEmpty())
        return false;
    const QVector4D q = planeInMesh(plane, toTray);
    // Scaled by the tray plane's normal, not by q's: the distance below has the tray's value even
    // when toTray scales the mesh.
    const float margin = -1e-3f * plane.toVector3D().length();
    for (const QVector3D &v : vertices) {
        const float d = q.x() * v.x() + q.y() * v.y() + q.z() * v.z() + q.w();
        // Negated so that a NaN counts as not cut away.
        if (!(d < margin))
            return false;
    }
    return true;
}

Selection select(const QList<QVector3D> &vertices, const QList<unsigned int> &indices,
                 const QVector4D &plane, const QMatrix4x4 &toTray)
{
    Selection result;
    const qsizetype triangles = indices.size() / 3;
    // These returns leave the kind Unusable. The size limits let corner numbers and the vertex
    // count fit in 32 bits.
    if (indices.size() % 3 != 0 || vertices.size() > qsizetype(UINT32_MAX)
        || indices.size() > qsizetype(UINT32_MAX))
        return result;
    const QVector4D q = planeInMesh(plane, toTray);
    const float margin = -1e-3f * plane.toVector3D().length();

    // 200,000 triangles make 3 chunks, fewer if there are fewer threads, and a small mesh makes 1.
    const int chunks = int(std::min<qsizetype>(
        std::max<qsizetype>(1, triangles / kTrianglesPerChunk), TrelParallel::threadCount()));
    std::vector<std::vector<uint32_t>> kept(static_cast<size_t>(chunks));
    // Not bool: a vector of bool packs its bits, and threads setting neighbouring flags would
    // write the same byte.
    std::vector<char> bad(static_cast<size_t>(chunks), 0);
    const unsigned int vertexCount = unsigned(vertices.size());
    const auto pick = [&](int chunk) {
        // Each chunk ends where the next begins: 10 triangles in 3 chunks give 0-3, 3-6 and 6-10.
        const qsizetype from = triangles * chunk / chunks;
        const qsizetype to = triangles * (chunk + 1) / chunks;
        std::vector<uint32_t> &out = kept[size_t(chunk)];
        const unsigned int *index = indices.constData();
        const QVector3D *vertex = vertices.constData();
        for (qsizetype t = from; t < to; ++t) {
            bool keep = false;
            // Goes through all three corners even once the triangle is kept, so that a bad index
            // in a later corner is still found.
            for (int k = 0; k < 3; ++k) {
                const unsigned int i = index[3 * t + k];
                if (i >= vertexCount) {
                    bad[size_t(chunk)] = 1;
                    return;
                }
                const QVector3D &v = vertex[i];
                const float d = q.x() * v.x() + q.y() * v.y() + q.z() * v.z() + q.w();
                // A NaN compares false and keeps the triangle.
                if (!(d < margin))
                    keep = true;
            }
            if (keep) {
                const uint32_t corner = uint32_t(3 * t);
                out.insert(out.end(), {corner, corner + 1, corner + 2});
            }
        }
    };
    if (chunks == 1)
        pick(0);
    else
        TrelParallel::forEach(chunks, pick, {}, chunks);
    if (std::find(bad.cbegin(), bad.cend(), 1) != bad.cend())
        return result;

    size_t total = 0;
    for (const std::vector<uint32_t> &part : kept)
        total += part.size();
    // An empty index list also ends here, as All, because 0 equals 0.
    if (total == size_t(indices.size())) {
        result.kind = Selection::All;
        return result;
    }
    if (total == 0) {
        result.kind = Selection::None;
        return result;
    }
    result.kind = Selection::Some;
    if (chunks == 1) {
        result.corners = std::move(kept.front());
        return result;
    }
    result.corners.reserve(total);
    for (const std::vector<uint32_t> &part : kept)
        result.corners.insert(result.corners.end(), part.cbegin(), part.cend());
    return result;
}

} // namespace TrelCutTriangles
