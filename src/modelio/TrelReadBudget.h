#pragma once

#include <QString>

#include <algorithm>

// What one file may make the readers produce, in one place. Components,
// constellations, object placements and compression let a small file ask for
// any amount of memory or time, so every reader counts against these limits
// while it reads and stops as soon as a file would go over one, with a
// message that names the limit. Each is far above a full tray of scans.
namespace TrelReadBudget {

inline constexpr qint64 maximumTriangles = 50'000'000;
inline constexpr qint64 maximumVertices = 3 * maximumTriangles; // a soup has three per triangle
inline constexpr qint64 maximumObjectPlacements = qint64(1) << 20;
inline constexpr int maximumModelsPerProject = 2'000;
inline constexpr qint64 maximumSupportRecordsPerProject = 40'000;
inline constexpr qint64 maximumInflatedEntryBytes = qint64(1) << 30;

// Work per byte of the file. Deflate reaches 1000 to 1 on crafted input, while
// the parts of models and projects inflate a few times; nested placements let
// a few bytes stand for millions of triangles, while real files place a model a
// few times. Each bound has a floor, so that small honest files never meet it.
inline constexpr qint64 maximumInflationRatio = 100;
inline constexpr qint64 inflationFloorBytes = qint64(32) << 20;
inline constexpr qint64 maximumTrianglesPerFileByte = 200;
inline constexpr qint64 trianglesFloor = 1'000'000;

// Bytes the entries of an archive of fileBytes may inflate to.
inline qint64 inflatedBytesFor(qint64 fileBytes)
{
    const qint64 bytes = std::max<qint64>(fileBytes, 0);
    if (bytes > (maximumInflatedEntryBytes - inflationFloorBytes) / maximumInflationRatio)
        return maximumInflatedEntryBytes;
    return inflationFloorBytes + maximumInflationRatio * bytes;
}

// Triangles a file of fileBytes may make, placements counted.
inline qint64 trianglesFor(qint64 fileBytes)
{
    const qint64 bytes = std::max<qint64>(fileBytes, 0);
    if (bytes > (maximumTriangles - trianglesFloor) / maximumTrianglesPerFileByte)
        return maximumTriangles;
    return trianglesFloor + maximumTrianglesPerFileByte * bytes;
}

// What a placed object would add: its meshes and every placement below it.
struct MeshSize
{
    qint64 triangles = 0;
    qint64 vertices = 0;
    qint64 placements = 0;

    // Saturates, so that counts of nested placements cannot wrap round.
    MeshSize &operator+=(const MeshSize &other)
    {
        constexpr qint64 ceiling = qint64(1) << 62;
        triangles = std::min(ceiling, triangles + other.triangles);
        vertices = std::min(ceiling, vertices + other.vertices);
        placements = std::min(ceiling, placements + other.placements);
        return *this;
    }
};

// The reader's message ("  would produce more than N triangles."), or an empty
// text while the size is within the budget.
inline QString overBudget(const MeshSize &size)
{
    if (size.triangles > maximumTriangles)
        return QStringLiteral("  would produce more than %1 triangles.").arg(maximumTriangles);
    if (size.vertices > maximumVertices)
        return QStringLiteral("  would produce more than %1 vertices.").arg(maximumVertices);
    if (size.placements > maximumObjectPlacements)
        return QStringLiteral("  would place objects more than %1 times.")
            .arg(maximumObjectPlacements);
    return QString();
}

// The limits above, and what a file of fileBytes may make at all.
inline QString overBudget(const MeshSize &size, qint64 fileBytes)
{
    const QString over = overBudget(size);
    if (!over.isEmpty())
        return over;
    const qint64 triangles = trianglesFor(fileBytes);
    if (size.triangles > triangles || size.vertices > 3 * triangles)
        return QStringLiteral("  would produce more than %1 triangles from its %2 bytes "
                              "(placements counted).")
            .arg(triangles)
            .arg(fileBytes);
    return QString();
}

} // namespace TrelReadBudget
