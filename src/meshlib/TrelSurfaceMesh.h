#pragma once

#include "scenegraph/TrelResult.h"

#include <QString>

#include <cstddef>
#include <memory>

// The project's one bridge to CGAL. Only the files under meshlib/cgal include CGAL; the rest
// of the program sees a surface mesh as this opaque handle and calls the operations through
// plain headers in its own types. A CGAL operation checks its input itself before CGAL sees
// it (CGAL's own checks vanish in a Release build) and reports failure as a TrelOutcome; the
// conversions' failures are the ones below, with these texts.

// Indices out of range or points that are not finite: nothing was handed to CGAL.
TrelOutcome trelCgalInvalidInput();
// The repaired triangle soup is not a manifold, consistently oriented polygon mesh.
TrelOutcome trelCgalInvalidSoup();
// CGAL gave up: out of memory or an internal failure.
TrelOutcome trelCgalFailed();

// Owns one CGAL surface mesh (double-precision points, inexact constructions).
class TrelSurfaceMesh
{
public:
    TrelSurfaceMesh();
    ~TrelSurfaceMesh();
    TrelSurfaceMesh(TrelSurfaceMesh &&other) noexcept;
    TrelSurfaceMesh &operator=(TrelSurfaceMesh &&other) noexcept;
    TrelSurfaceMesh(const TrelSurfaceMesh &) = delete;
    TrelSurfaceMesh &operator=(const TrelSurfaceMesh &) = delete;

    // A deep copy: elements, garbage and property maps; the two meshes share nothing.
    [[nodiscard]] TrelSurfaceMesh copy() const;

    // Elements in use (removed ones not counted).
    std::size_t numberOfVertices() const;
    std::size_t numberOfFaces() const;
    bool isEmpty() const { return numberOfFaces() == 0 && numberOfVertices() == 0; }
    // Removes every element and property map.
    void clear();

    // For the operations inside the CGAL fence (defined in meshlib/cgal/TrelCgalTypes.h).
    struct Data;
    Data &data() { return *d; }
    const Data &data() const { return *d; }

private:
    std::unique_ptr<Data> d;
};
