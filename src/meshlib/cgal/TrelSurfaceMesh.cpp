/*
 * Holds a CGAL mesh behind the pointer d and builds the failure outcomes for bad input, an invalid
 * polygon soup and an internal failure. The methods use d without a null check, so constructors
 * and moves must leave each object owning a Data.
 */
#include "meshlib/cgal/TrelCgalTypes.h"

#include <QCoreApplication>

TrelOutcome trelCgalInvalidInput()
{
    return TrelOutcome::failure(QCoreApplication::translate(
        "TrelCgal", "The mesh has indices out of range or coordinates that are not numbers."));
}

TrelOutcome trelCgalInvalidSoup()
{
    return TrelOutcome::failure(
        QStringLiteral("Input soup needs to define a valid polygon mesh! See "
                       "is_polygon_soup_a_polygon_mesh() for further information."));
}

TrelOutcome trelCgalFailed()
{
    return TrelOutcome::failure(
        QCoreApplication::translate("TrelCgal", "The mesh could not be repaired (out of memory or "
                                                "an internal failure)."));
}

TrelSurfaceMesh::TrelSurfaceMesh()
    : d(std::make_unique<Data>())
{}

TrelSurfaceMesh::~TrelSurfaceMesh() = default;

TrelSurfaceMesh::TrelSurfaceMesh(TrelSurfaceMesh &&other) noexcept
    : d(std::make_unique<Data>())
{
    // Swapping hands the freshly allocated Data to other, so a moved-from mesh is empty but still
    // usable.
    std::swap(d, other.d);
}

TrelSurfaceMesh &TrelSurfaceMesh::operator=(TrelSurfaceMesh &&other) noexcept
{
    // other receives this object's previous mesh, which lives on until other is cleared,
    // reassigned or destroyed.
    std::swap(d, other.d);
    return *this;
}

TrelSurfaceMesh TrelSurfaceMesh::copy() const
{
    TrelSurfaceMesh result;
    // Assigns the mesh itself, not the pointer, so the two objects never share a Data.
    result.d->mesh = d->mesh;
    return result;
}

std::size_t TrelSurfaceMesh::numberOfVertices() const
{
    return d->mesh.number_of_vertices();
}

std::size_t TrelSurfaceMesh::numberOfFaces() const
{
    return d->mesh.number_of_faces();
}

void TrelSurfaceMesh::clear()
{
    d->mesh.clear();
}
