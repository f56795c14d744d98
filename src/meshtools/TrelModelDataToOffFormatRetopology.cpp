#include "meshtools/TrelModelDataToOffFormat.h"

#include "meshlib/TrelMeshConversion.h"
#include "meshlib/TrelParameterization.h"
#include "meshtools/TrelMeshtoolsLog.h"
#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelSceneHandOff.h"
#include "scenegraph/TrelBoundingBoxf.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

// The write-back of surface meshes into scene meshes, and the flattening export.

namespace {

// The mesh recentred on a box grown over its own vertices only: a box kept from before
// would never shrink, and a model that lost geometry would float above the tray. Returns
// the shift's opposite, the old centre in the mesh's coordinates.
QVector3D recentre(TrelModelData &data)
{
    data.setBoundBox(TrelBoundingBoxf());
    TrelBoundingBoxf box;
    if (const QList<QVector3D> *vertices = data.getVertexArray())
        for (const QVector3D &v : *vertices)
            box.expandBy(v);
    data.correctVertexArray();
    return box.valid() ? box.center() : QVector3D();
}

// Steps shared by the write-backs: the live elements into the target's own vertex, index
// and picked-face lists.
void writeElements(const TrelSurfaceMesh &mesh, TrelModelData &data)
{
    if (QList<unsigned int> *indices = data.getIndexArray())
        indices->clear();
    if (QList<QVector3D> *vertices = data.getVertexArray())
        vertices->clear();
    offToModelData(mesh, data);
}

// meshTomodleReTopology's body; the recentring shift through *centre. False (the target
// unchanged) when the mapped mesh is not a polygon mesh or not finite.
bool writeBack(TrelModelData &data, const TrelSurfaceMesh &mesh, const QMatrix4x4 &matrix,
               QVector3D *centre)
{
    // The mapped mesh is written out without being built: only its soup's test is needed.
    const TrelOutcome status = trelWriteMappedMesh(mesh, matrix, data);
    if (!status.ok()) {
        qWarning().noquote() << "meshTomodleReTopology: the mesh was not written back:"
                             << status.message;
        return false;
    }
    TrelMeshPreparation::rebuildArraysInPlace(data);
    data.setBuffersCreated(false);
    *centre = recentre(data);
    return true;
}

} // namespace

void TrelModelDataToOffFormat::meshTomodleReTopology(TrelModelData *data, Mesh mesh,
                                                     QMatrix4x4 matrix, bool)
{
    QVector3D centre;
    if (data)
        writeBack(*data, mesh, matrix, &centre);
}

void TrelModelDataToOffFormat::modelReTopology(TrelModelData *data)
{
    if (!data)
        return;
    TrelSurfaceMesh local;
    const TrelOutcome status = trelModelDataSoupToMesh(*data, local);
    if (!status.ok()) {
        qWarning().noquote() << "modelReTopology: the model was left as it was:" << status.message;
        return;
    }
    writeElements(local, *data);
    TrelMeshPreparation::rebuildArrays(*data);
    // New arrays must reach the GPU, or the view goes on drawing the old ones.
    data->setBuffersCreated(false);
    recentre(*data);
}

QString TrelModelDataToOffFormat::flatteningFilePath()
{
    // The user's own log folder: the working directory is the program's folder, which an
    // installed program may not write and a user should not find filled.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                           + QStringLiteral("/Logs");
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("result.off"));
}

bool TrelModelDataToOffFormat::planarTriangulatedSurfaceMeshes(Mesh &mesh, Mesh &)
{
    const QString path = flatteningFilePath();
    QFile::remove(path);
    const TrelFlattenResult result = trelFlattenToOff(mesh, path);
    if (result.failed()) {
        qCDebug(lcTrelMeshtools).noquote() << QStringLiteral("Error: ") + result.message;
        return true;
    }
    return false;
}

bool TrelModelDataToOffFormat::rewriteModel(TrelModelInstance *instance, const Mesh &mesh,
                                            const QMatrix4x4 &matrix)
{
    if (!instance)
        return false;
    TrelModelInstanceManager *manager
        = modelInstanceManager ? modelInstanceManager : TrelModelInstanceManager::getInstance();
    // The job waits for its write; the write runs while it waits, or never once abandoned.
    const TrelResult<bool> written = trelTakeFromSceneThread<bool>(
        manager,
        [&] {
            if (!manager->getEntryByInstance(instance))
                return false;
            TrelGetModelDataVisitor visitor;
            instance->accept(visitor);
            TrelModelData *data = visitor.modelData();
            QVector3D centre;
            if (!data || !writeBack(*data, mesh, matrix, &centre))
                return false;
            // The vertices moved by -centre in the model's own frame; the model moves by the
            // same amount in the tray's frame (through its attitude, mirror and scale), so it
            // stays where it was. Its bound is refreshed before anyone lays it on the tray.
            QMatrix4x4 toWorld;
            instance->computeLocalToWorldMatrix(toWorld);
            const QVector3D shift = toWorld.map(centre) - toWorld.map(QVector3D());
            instance->setPosition(instance->getPosition() + shift);
            instance->dirtyBound();
            return true;
        },
        &sceneCallsEnded);
    return written.ok() && written.value;
}
