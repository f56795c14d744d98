#include "meshtools/TrelMeshJobProgress.h"
#include "meshtools/TrelModelDataToOffFormat.h"

#include "scene/TrelModelData.h"

#include <QDebug>

#include <exception>

// Scan to model: the three jobs that turn an open scan into a closed model on a base, and
// the base's wall. Until they are built every job ends on its failure path, so the window
// leaves its mesh-operation state and the user is told; nothing in the scene changes.

namespace {

// The stand-in of a job's geometry: it fails.
bool scanJobNotBuilt(const char *job)
{
    qWarning("TrelModelDataToOffFormat::%s: scan to model is not built yet; nothing was changed",
             job);
    return false;
}

// Runs a job on the bar (its caption, stage 1 of stages first) and turns anything its
// geometry throws into a failure, so that a request on the worker's thread always gets its
// answer. A failed job shows its last stage before the bar goes.
bool scanJobSucceeded(const QString &caption, const char *job, int stages)
{
    TrelMeshJobProgress progress(caption, stages);
    progress.report(1);
    bool ok = false;
    try {
        ok = scanJobNotBuilt(job);
    } catch (const std::exception &e) {
        qWarning() << "TrelModelDataToOffFormat::" << job << "failed:" << e.what();
    } catch (...) {
        qWarning("TrelModelDataToOffFormat::%s failed", job);
    }
    if (!ok)
        progress.report(stages);
    return ok;
}

} // namespace

void TrelModelDataToOffFormat::refuseScanJob(const char *)
{
    emit reapairScanDentalModelFinsh(true);
    emit cannotReapairScanDentalModel();
}

void TrelModelDataToOffFormat::repairScanModelAndFairHole(TrelModelInstance *instance, float, float,
                                                          QVector3D, QVector3D)
{
    if (!instance)
        return;
    const char *job = "repairScanModelAndFairHole";
    if (!scanJobSucceeded(captionAddingBase(), job, 5))
        refuseScanJob(job);
}

void TrelModelDataToOffFormat::repairScanModelListAndFairHole(QList<TrelModelInstance *> instances,
                                                              float, float, QVector3D, QVector3D)
{
    const char *job = "repairScanModelListAndFairHole";
    // No scan: nothing to add or remove, and the window comes back.
    if (instances.isEmpty()) {
        TrelMeshJobProgress progress(captionAddingBase(), 2);
        progress.report(1);
        progress.report(2);
    } else if (!scanJobSucceeded(captionAddingBase(), job, 3 * int(instances.size()) + 2)) {
        refuseScanJob(job);
        return;
    }
    emit reapairScanDentalModelFinsh(true);
}
void TrelModelDataToOffFormat::repairScanModelHollowSpliteDighole(TrelModelInstance *instance,
                                                                  float, float, float, float,
                                                                  QList<QVector3D>, QList<bool>,
                                                                  QVector3D, QVector3D)
{
    if (!instance)
        return;
    const char *job = "repairScanModelHollowSpliteDighole";
    // A failure stops the chain here.
    if (!scanJobSucceeded(captionAddingBase(), job, 5))
        refuseScanJob(job);
}

bool TrelModelDataToOffFormat::offToScanDentalModelData(Mesh &, TrelModelData *, float, float, int,
                                                        int)
{
    qWarning("offToScanDentalModelData: the scan base wall is not built yet");
    return false;
}

bool TrelModelDataToOffFormat::scanDentalModeBorderIndexlist(Mesh &, QList<unsigned int> &)
{
    qWarning("scanDentalModeBorderIndexlist: the border walk is not built yet");
    return false;
}

void TrelModelDataToOffFormat::addTrigleToScanDentalMode(Mesh &, QList<QVector3D> &,
                                                         QList<unsigned int> &,
                                                         QList<unsigned int> &,
                                                         QList<unsigned int> &, unsigned int, int,
                                                         int)
{
    qWarning("addTrigleToScanDentalMode: the first wall band is not built yet; no band was made");
}

void TrelModelDataToOffFormat::addTrigleToScanDentalMode2(const QList<QVector3D> &,
                                                          QList<QVector3D> &, QList<unsigned int> &,
                                                          QList<unsigned int> &,
                                                          QList<unsigned int> &, unsigned int, int,
                                                          bool, float)
{
    qWarning("addTrigleToScanDentalMode2: the straight wall band is not built yet; no band was "
             "made");
}
