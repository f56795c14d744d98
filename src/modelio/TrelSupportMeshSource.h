#pragma once

#include <QList>
#include <QMatrix4x4>
#include <QVector3D>

class TrelModelInstance;

// One mesh as an export writes it: its own triangles and the matrix that places them on
// the tray. The lists are copies taken on the GUI thread; Qt shares their data until
// either side changes it, so a copy is cheap and later edits of the scene do not reach it.
struct TrelExportMesh
{
    QList<QVector3D> vertices;
    QList<unsigned int> indices; // three per triangle
    QMatrix4x4 placement;        // mesh coordinates to tray millimetres
};

// Hands the STL export the support pieces of a model. The support manager implements it;
// until supports exist nothing does, and models are exported alone.
class TrelSupportMeshSource
{
public:
    virtual ~TrelSupportMeshSource() = default;
    // The support pieces of the model in list order, each with its own placement (pieces
    // are placed in tray coordinates). Called on the GUI thread.
    virtual QList<TrelExportMesh> supportMeshesOf(const TrelModelInstance *instance) const = 0;
};
