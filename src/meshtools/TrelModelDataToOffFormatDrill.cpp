/*
 * Drills a hole by subtracting a cutter mesh (data2) from a body mesh (data1) and hands the
 * results back as new models in allmodelDatas. Two routes do the same job: one converts to Mesh,
 * mends self-intersections and uses corefinement, the other passes Cork records to the kernel
 * behind meshConvert. Both refuse a drilled body of fewer than fewestDrilledFaces faces, and both
 * add the cut-away plug after the body when TrelBoolOperationHelper::isKeepParts() says so.
 * Exceptions are caught and logged, and a scope guard reports the last progress step and emits
 * digHoleFinish however the run ends. The shorter overloads forward with labeled set to false.
 */
#include "meshtools/TrelModelDataToOffFormat.h"

#include "boolean/CorkBridge.h"
#include "meshtools/TrelBoolOperationHelper.h"
#include "meshtools/TrelMeshJobProgress.h"
#include "meshtools/TrelMeshtoolsLog.h"
#include "scene/TrelModelData.h"

#include <QDebug>
#include <QScopeGuard>

#include <exception>

// The two drill booleans: the body minus the cutter and, on request, the cut-away plug.

namespace {

// Below this a drilled body is taken for a cut that went wrong.
constexpr std::size_t fewestDrilledFaces = 10;

// Three indices make a triangle and a remainder is dropped: 30 indices give 10, which passes
// fewestDrilledFaces, while 29 give 9, which does not. A mesh with no index array counts as 0 and
// so is refused like an empty one.
qsizetype triangleCountOf(const TrelModelData &data)
{
    const QList<unsigned int> *indices = data.getIndexArray();
    return indices ? indices->size() / 3 : 0;
}

} // namespace

bool TrelModelDataToOffFormat::boolOperationOfTowObject(
    TrelModelData &data1, TrelModelData &data2, QList<QSharedPointer<TrelModelData>> &allmodelDatas,
    bool repair, bool labeled)
{
    // Read once before the work starts, so a change of the setting during the run does not affect
    // this run.
    const bool keepParts = TrelBoolOperationHelper::isKeepParts();
    TrelMeshJobProgress progress(diggingHoleText, 5);
    progress.report(1);
    // Runs on failure too, so digHoleFinish(true) marks the end of the job and the return value
    // alone tells the outcome. On success the list is already filled when the signal goes out. The
    // guard is declared after progress, so it is destroyed first and may still use it.
    const auto finish = qScopeGuard([this, &progress] {
        progress.report(5);
        emit digHoleFinish(true);
    });
    try {
        Mesh body, cutter;
        if (!TrelModelDataToOffInternal(&data1, body).ok()
            || !TrelModelDataToOffInternal(&data2, cutter).ok()) {
            qWarning("boolOperationOfTowObject: a mesh could not be converted");
            return false;
        }
        progress.report(2);
        if (trelDoesSelfIntersect(body))
            repairSelfInterSectons(body);
        if (labeled && !repair) {
            if (trelBoundsVolume(body)) {
                if (trelDoesSelfIntersect(body))
                    repairSelfInterSectons(body);
            } else {
                // A body that bounds no volume is repaired even when no self-intersection was
                // found; the closed test below still decides whether it can be drilled.
                repairSelfInterSectons(body);
            }
        }
        // An open body has no inside to drill into: the corefinement would hand back a
        // shell that looks drilled.
        if (!trelIsClosed(body)) {
            qWarning("boolOperationOfTowObject: the body does not bound a volume");
            return false;
        }
        qCDebug(lcTrelMeshtools) << "originMesh" << body.numberOfFaces() << cutter.numberOfFaces();
        Mesh remaining;
        // The order of the operands matters: body minus cutter. Both meshes serve again for the
        // plug further down, so they must still hold their input after this call.
        const TrelOutcome difference
            = trelCorefine(TrelBooleanOp::Difference, body, cutter, remaining, false);
        qCDebug(lcTrelMeshtools) << "RDiff" << remaining.numberOfFaces();
        // A body the cutter swallowed, or one the corefinement refused, is no drilled body;
        // reporting success with nothing appended would replace the model by nothing.
        if (!difference.ok() || remaining.numberOfFaces() < fewestDrilledFaces) {
            // A result with too few faces returns false without a message; the warning is for a
            // corefinement that reported an error.
            if (!difference.ok())
                qWarning().noquote() << "boolOperationOfTowObject:" << difference.message;
            return false;
        }
        auto drilled = QSharedPointer<TrelModelData>::create();
        offToModelData(remaining, drilled.data());
        allmodelDatas.append(drilled);
        progress.report(3);
        if (keepParts) {
            Mesh plug;
            // A failed or empty intersection does not fail the drilling: the list then gets the
            // drilled body without a plug, and the method still returns true.
            const TrelOutcome intersection
                = trelCorefine(TrelBooleanOp::Intersection, body, cutter, plug, false);
            // An empty plug (a cutter that missed) is no part worth a model.
            if (intersection.ok() && plug.numberOfFaces() > 0) {
                auto piece = QSharedPointer<TrelModelData>::create();
                offToModelData(plug, piece.data());
                allmodelDatas.append(piece);
            }
        }
        return true;
    } catch (const std::exception &e) {
        qWarning().noquote() << "boolOperationOfTowObject:" << e.what();
    } catch (...) {
        qWarning("boolOperationOfTowObject: the drilling failed");
    }
    return false;
}

bool TrelModelDataToOffFormat::boolOperationOfTowObject(
    TrelModelData &data1, TrelModelData &data2, QList<QSharedPointer<TrelModelData>> &allmodelDatas,
    bool repair)
{
    return boolOperationOfTowObject(data1, data2, allmodelDatas, repair, false);
}

bool TrelModelDataToOffFormat::corkblooenDigHole(
    TrelModelData &data1, TrelModelData &data2, QList<QSharedPointer<TrelModelData>> &allmodelDatas,
    bool repair, bool labeled)
{
    Q_UNUSED(repair);
    Q_UNUSED(labeled);
    TrelMeshJobProgress progress(diggingHoleText, 5);
    // Value-initialised because the guard below frees the four records on every way out, also when
    // an early return or an exception left some of them unfilled.
    trelbool::CorkTriMesh bodyRecord{}, cutterRecord{}, remainingRecord{}, plugRecord{};
    const auto finish = qScopeGuard([&] {
        progress.report(5);
        trelbool::freeCorkTriMesh(&bodyRecord);
        trelbool::freeCorkTriMesh(&cutterRecord);
        trelbool::freeCorkTriMesh(&remainingRecord);
        trelbool::freeCorkTriMesh(&plugRecord);
        emit digHoleFinish(true);
    });
    try {
        meshConvert->trelMeshToCork(data1, &bodyRecord);
        meshConvert->trelMeshToCork(data2, &cutterRecord);
        progress.report(1);
        // The kernel takes its own lock: one kernel operation at a time in the process.
        if (!meshConvert->meshBoolen(bodyRecord, cutterRecord, &remainingRecord,
                                     corkAndTrelMeshConvert::Difference)) {
            qWarning("corkblooenDigHole: the kernel gave no result");
            return false;
        }
        progress.report(3);
        auto drilled = QSharedPointer<TrelModelData>::create();
        meshConvert->corkMeshToTrel(remainingRecord, drilled.data());
        // A cutter that swallowed the body leaves nothing to stand in for the model.
        if (triangleCountOf(*drilled) < qsizetype(fewestDrilledFaces)) {
            qWarning("corkblooenDigHole: nothing of the body is left");
            return false;
        }
        // Results gather in a local list and reach the caller's in one append at the end, so an
        // exception while the plug is made leaves allmodelDatas as it was.
        QList<QSharedPointer<TrelModelData>> results{drilled};
        if (TrelBoolOperationHelper::isKeepParts()) {
            progress.report(4);
            if (meshConvert->meshBoolen(bodyRecord, cutterRecord, &plugRecord,
                                        corkAndTrelMeshConvert::Intersection)) {
                auto piece = QSharedPointer<TrelModelData>::create();
                meshConvert->corkMeshToTrel(plugRecord, piece.data());
                if (triangleCountOf(*piece) > 0)
                    results.append(piece);
            }
        }
        allmodelDatas.append(results);
        return true;
    } catch (const std::exception &e) {
        qWarning().noquote() << "corkblooenDigHole:" << e.what();
    } catch (...) {
        qWarning("corkblooenDigHole: the drilling failed");
    }
    return false;
}

bool TrelModelDataToOffFormat::corkblooenDigHole(
    TrelModelData &data1, TrelModelData &data2, QList<QSharedPointer<TrelModelData>> &allmodelDatas,
    bool repair)
{
    return corkblooenDigHole(data1, data2, allmodelDatas, repair, false);
}
