#include "meshtools/TrelModelDataToOffFormat.h"

#include "scene/TrelModelData.h"

#include <QDebug>

// The worker's own sources of the dental and label tools: the scan-to-model base, the
// honeycomb base, the base outline, the outline prism and the QR-code label mesh. Until
// they are built each gives its failure with a warning.

void TrelModelDataToOffFormat::refuseScanJob(const char *job)
{
    qWarning("TrelModelDataToOffFormat::%s: scan to model is not built yet; nothing was changed",
             job);
    emit reapairScanDentalModelFinsh(true);
    emit cannotReapairScanDentalModel();
}

void TrelModelDataToOffFormat::repairScanModelAndFairHole(TrelModelInstance *, float, float,
                                                          QVector3D, QVector3D)
{
    refuseScanJob("repairScanModelAndFairHole");
}

void TrelModelDataToOffFormat::repairScanModelListAndFairHole(QList<TrelModelInstance *>, float,
                                                              float, QVector3D, QVector3D)
{
    refuseScanJob("repairScanModelListAndFairHole");
}

void TrelModelDataToOffFormat::repairScanModelHollowSpliteDighole(TrelModelInstance *, float, float,
                                                                  float, float, QList<QVector3D>,
                                                                  QList<bool>, QVector3D, QVector3D)
{
    refuseScanJob("repairScanModelHollowSpliteDighole");
}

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

TrelModelData *TrelModelDataToOffFormat::createStlQrCode(QString)
{
    qWarning("createStlQrCode: the QR-code label is not built yet");
    return {};
}
