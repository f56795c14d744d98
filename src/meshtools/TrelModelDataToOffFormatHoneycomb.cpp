#include "meshtools/TrelModelDataToOffFormat.h"

#include "scene/TrelModelData.h"

#include <QDebug>

// The honeycomb base of the one-click dental chain: the outline of a model's bottom, its
// extrusion into a plate, the lattice and sockets united with the model, and the appending
// of a label mesh to the result. They run on their caller's thread and keep no state.
// Until they are built each gives its failure (an empty result) with a warning, which the
// chain reports as a failed base.

QList<QSharedPointer<TrelModelData>>
TrelModelDataToOffFormat::createHexagonalInstace2(TrelModelInstance *, float, int, int)
{
    qWarning("createHexagonalInstace2: the honeycomb base is not built yet");
    return {};
}

QList<QList<QVector3D>> TrelModelDataToOffFormat::getInstanceBaseCounter2(TrelModelInstance *, int)
{
    qWarning("getInstanceBaseCounter2: the base outline is not built yet");
    return {};
}

TrelModelDataToOffFormat::CounterGeometry
TrelModelDataToOffFormat::getCounterGeometry(QList<QList<QVector3D>>, float)
{
    qWarning("getCounterGeometry: the outline prism is not built yet");
    return {};
}

void TrelModelDataToOffFormat::addMeshToInstance(TrelModelInstance *, TrelModelData *)
{
    qWarning("addMeshToInstance: not built yet; the model was left as it was");
}

void TrelModelDataToOffFormat::addMeshToModelData(TrelModelData *, TrelModelData *)
{
    qWarning("addMeshToModelData: not built yet; the mesh was left as it was");
}
