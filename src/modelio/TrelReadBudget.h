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

} // namespace TrelReadBudget
