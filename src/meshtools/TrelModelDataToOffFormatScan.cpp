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

// Runs a job's geometry and turns anything it throws into a failure, so that a request on
// the worker's thread always gets its answer.
template<typename Work>
bool scanJobSucceeded(const char *job, Work work)
{
    try {
        return work();
    } catch (const std::exception &e) {
        qWarning() << "TrelModelDataToOffFormat::" << job << "failed:" << e.what();
    } catch (...) {
        qWarning("TrelModelDataToOffFormat::%s failed", job);
    }
    return false;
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
    const int stages = 5;
    TrelMeshJobProgress progress(captionAddingBase(), stages);
    progress.report(1);
    if (scanJobSucceeded(job, [job] { return scanJobNotBuilt(job); }))
        return;
    progress.report(stages);
    refuseScanJob(job);
}

void TrelModelDataToOffFormat::repairScanModelListAndFairHole(QList<TrelModelInstance *> instances,
                                                              float, float, QVector3D, QVector3D)
{
    const char *job = "repairScanModelListAndFairHole";
    const int stages = 3 * int(instances.size()) + 2;
    TrelMeshJobProgress progress(captionAddingBase(), stages);
    progress.report(1);
    // No scan: nothing to add or remove, and the window comes back.
    if (instances.isEmpty()) {
        progress.report(stages);
        emit reapairScanDentalModelFinsh(true);
        return;
    }
    if (scanJobSucceeded(job, [job] { return scanJobNotBuilt(job); }))
        return;
    progress.report(stages);
    refuseScanJob(job);
}

void TrelModelDataToOffFormat::repairScanModelHollowSpliteDighole(TrelModelInstance *instance,
                                                                  float, float, float, float,
                                                                  QList<QVector3D>, QList<bool>,
                                                                  QVector3D, QVector3D)
{
    if (!instance)
        return;
    const char *job = "repairScanModelHollowSpliteDighole";
    const int stages = 5;
    TrelMeshJobProgress progress(captionAddingBase(), stages);
    progress.report(1);
    if (scanJobSucceeded(job, [job] { return scanJobNotBuilt(job); }))
        return;
    // The chain stops here.
    progress.report(stages);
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
