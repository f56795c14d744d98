#include "meshtools/TrelModelDataToOffFormat.h"
#include "modelio/TrelMeshResults.h"
#include "modelio/TrelModelLoader.h"

#include "boolean/CorkBridge.h"
#include "meshlib/TrelMeshConversion.h"
#include "meshlib/TrelMeshFinish.h"
#include "meshlib/TrelRepairMark.h"
#include "meshtools/TrelMeshJobProgress.h"
#include "scene/TrelGetModelDataVisitor.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelSceneHandOff.h"
#include "scenegraph/TrelBoundingBoxf.h"

#include <QDebug>
#include <QScopeGuard>

#include <bitset>
#include <exception>

// The booleans of one model with tool models (the text labels' join and engraving): the
// tools merged into one solid, then united with the target or subtracted from it once. A
// result is handed on only when it is one closed, manifold surface that does not cross
// itself, with no more parts than the target had: anything else would fail every later
// boolean, cut and repair, so the model is kept as it was and the reason is given.

namespace {

TrelModelInstanceManager *instanceBooleanManager(TrelModelInstanceManager *manager)
{
    return manager ? manager : TrelModelInstanceManager::getInstance();
}

// The world box of a result, for its place on the tray: the target's position is not the
// centre of a rotated, asymmetric model, and a label changes the box.
QVector3D worldCentreOf(const TrelModelData &data)
{
    TrelBoundingBoxf box;
    if (const QList<QVector3D> *vertices = data.getVertexArray())
        for (const QVector3D &v : *vertices)
            box.expandBy(v);
    return box.valid() ? box.center() : QVector3D();
}

} // namespace

bool TrelModelDataToOffFormat::targetWorldMesh(const Source &target, Mesh &mesh)
{
    if (!target.valid || !target.mesh)
        return false;
    if (!TrelModelDataToOffInternal(target.mesh.data(), mesh, target.toWorld).ok())
        return false;
    // An odd number of mirrored axes turns the faces inside out; an even number does not.
    if (std::bitset<3>(unsigned(target.mirror) & 7u).count() % 2 == 1)
        trelReverseOrientation(mesh);
    return true;
}

bool TrelModelDataToOffFormat::mergedToolsMesh(const QList<TrelModelInstance *> &tools,
                                               bool maskFirst, Mesh &merged)
{
    merged.clear();
    for (qsizetype i = 0; i < tools.size(); ++i) {
        TrelModelInstance *tool = tools.at(i);
        if (!tool)
            return false;
        QMatrix4x4 toWorld;
        tool->computeLocalToWorldMatrix(toWorld);
        if (i == 0 && maskFirst)
            tool->setNodeMask(1);
        TrelGetModelDataVisitor visitor;
        tool->accept(visitor);
        Mesh scratch;
        if (!visitor.modelData()
            || !TrelModelDataToOffInternal(visitor.modelData(), scratch, toWorld).ok())
            return false;
        if (trelIsClosed(scratch) && trelVolume(scratch) < 0)
            trelReverseOrientation(scratch);
        trelJoin(merged, scratch);
    }
    return !merged.isEmpty();
}

bool TrelModelDataToOffFormat::kernelBoolean(unsigned type, const Mesh &one, const Mesh &two,
                                             Mesh &result)
{
    trelbool::CorkTriMesh oneRecord{}, twoRecord{}, resultRecord{};
    const auto release = qScopeGuard([&] {
        trelbool::freeCorkTriMesh(&oneRecord);
        trelbool::freeCorkTriMesh(&twoRecord);
        trelbool::freeCorkTriMesh(&resultRecord);
    });
    TrelModelData oneData, twoData, resultData;
    offToModelData(one, &oneData);
    offToModelData(two, &twoData);
    meshConvert->trelMeshToCork(oneData, &oneRecord);
    meshConvert->trelMeshToCork(twoData, &twoRecord);
    // The kernel takes its own lock: one kernel operation at a time in the process.
    const trelbool::CancelScope cancelled(&shutdownFlag);
    if (!meshConvert->meshBoolen(oneRecord, twoRecord, &resultRecord,
                                 corkAndTrelMeshConvert::boolenType(type))
        || resultRecord.triangleCount == 0)
        return false;
    meshConvert->corkMeshToTrel(resultRecord, resultData);
    return TrelModelDataToOffInternal(&resultData, result).ok();
}

bool TrelModelDataToOffFormat::unitedToolsMesh(const QList<TrelModelInstance *> &tools,
                                               bool maskFirst, Mesh &united)
{
    if (!mergedToolsMesh(tools, maskFirst, united))
        return false;
    TrelModelData joined;
    offToModelData(united, &joined);
    if (tools.size() < 2 || trelFindCrossings(joined).pairs == 0)
        return true;
    // Letters set close on a bend reach into each other.
    united.clear();
    for (TrelModelInstance *tool : tools) {
        Mesh one;
        if (!mergedToolsMesh({tool}, false, one))
            return false;
        if (united.isEmpty()) {
            united = std::move(one);
            continue;
        }
        // Letters side by side on a flat wall have their caps in one plane, which the kernel
        // may cut into pieces that do not close; the exact corefinement unites them then.
        Mesh both;
        bool done = kernelBoolean(corkAndTrelMeshConvert::Union, united, one, both);
        if (done) {
            TrelModelData bothData;
            offToModelData(both, &bothData);
            done = !trelNeedsRepair(bothData);
        }
        if (!done) {
            both.clear();
            if (!trelCorefine(TrelBooleanOp::Union, united, one, both, true, &shutdownFlag).ok())
                return false;
        }
        united = std::move(both);
    }
    return !united.isEmpty();
}

bool TrelModelDataToOffFormat::bringInstanceResult(const Source &target,
                                                   QSharedPointer<TrelModelData> data,
                                                   const Mesh *mesh, TrelModelLoader *loader,
                                                   const PlacedModels &placed)
{
    TrelModelInstance *instance = target.instance.data();
    if (loader) {
        loader->AdjustModelDataForBoolOperation({data}, false, worldCentreOf(*data),
                                                {target.entryPath}, true, QQuaternion(1, 0, 0, 0),
                                                QVector3D(1, 1, 1));
        return true;
    }
    if (placed) {
        // The same placement as the loader's above; a result that cannot be prepared is
        // reported and handed on to no one.
        TrelMeshResultPlacement placement;
        placement.position = worldCentreOf(*data);
        placement.boolResult = true;
        // Where the target stood: the window carries its supports over or lays it down.
        placement.keepFirstHeight = true;
        TrelMeshPreparation::Passes passes;
        const TrelResult<TrelModelInfo> made
            = trelPlaceMeshResults({data}, {target.entryPath}, placement, passes);
        if (made.ok())
            placed(made.value);
        else if (!made.cancelled())
            qCritical().noquote() << made.message;
        return true;
    }
    // Into the target's own mesh under its transform, on the scene's thread.
    Mesh fromData;
    if (!mesh) {
        if (!TrelModelDataToOffInternal(data.data(), fromData).ok())
            return false;
        mesh = &fromData;
    }
    QMatrix4x4 toLocal = target.toWorld.inverted();
    if (!rewriteModel(instance, *mesh, toLocal))
        return false;
    TrelModelInstanceManager *manager = instanceBooleanManager(modelInstanceManager);
    const TrelResult<bool> flagged = trelTakeFromSceneThread<bool>(
        manager,
        [manager, instance] {
            if (!manager->getEntryByInstance(instance))
                return false;
            trelMarkRepairNeed(*instance);
            instance->setBoolResultFlag(true);
            return true;
        },
        &sceneCallsEnded);
    if (!flagged.ok() || !flagged.value)
        return false;
    emit repairFinish1({instance});
    return true;
}

bool TrelModelDataToOffFormat::instanceBoolean(const char *operation, TrelModelInstance *instance,
                                               const QList<TrelModelInstance *> &tools,
                                               TrelModelLoader *loader, const PlacedModels &placed,
                                               bool maskFirstTool, const InstanceCombine &combine,
                                               std::optional<TrelBooleanOp> exactFallback)
{
    lastInstanceFailure.clear();
    if (tools.isEmpty())
        return false;
    const QString elsewhere = tr("Try another position or a smaller text.");
    lastInstanceFailure
        = tr("The label could not be joined to this model here.") + QLatin1Char(' ') + elsewhere;
    try {
        TrelMeshJobProgress progress(addingLabelText, 5);
        progress.report(1);
        const QList<Source> sources = takeSources({instance});
        Mesh target, merged, result;
        if (sources.isEmpty() || !targetWorldMesh(sources.first(), target)
            || !unitedToolsMesh(tools, maskFirstTool, merged))
            return false;
        progress.report(3);
        // Each tool's box, widened by half its size and a millimetre, so that a long triangle
        // of the model cut by a tool still has a corner in it.
        std::vector<std::pair<QVector3D, QVector3D>> reach;
        for (TrelModelInstance *tool : tools) {
            const TrelBoundingBoxf box = tool->getBoundingBox();
            if (!box.valid())
                continue;
            const QVector3D margin
                = (box.maxPoint() - box.minPoint()) * 0.5f + QVector3D(1.0f, 1.0f, 1.0f);
            reach.emplace_back(box.minPoint() - margin, box.maxPoint() + margin);
        }
        // The census of the model as it was, asked only when a result is not sound: a model
        // that is open or crosses itself is the reason, and a repair its remedy.
        TrelMeshOpenings before;
        bool beforeTaken = false;
        const auto targetCensus = [&]() -> const TrelMeshOpenings & {
            if (!beforeTaken && sources.first().mesh)
                before = trelRepairCensus(*sources.first().mesh);
            beforeTaken = true;
            return before;
        };
        auto data = QSharedPointer<TrelModelData>::create();
        TrelMeshOpenings left;
        bool combined = false;
        // A union must join its tools to the model; a difference may cut a piece off.
        const bool joins = exactFallback == TrelBooleanOp::Union;
        const auto sound = [&] {
            return combined && !trelNeedsRepair(left)
                   && (!joins || left.parts <= std::max(1, targetCensus().parts));
        };
        const auto attempt = [&](const InstanceCombine &how) {
            result.clear();
            // A shut-down ends the operation within moments and leaves the scene alone.
            combined = !shutdownFlag.load() && how(sources.first(), target, merged, result);
            if (combined) {
                data = QSharedPointer<TrelModelData>::create();
                offToModelData(result, data.data());
                left = trelFindOpenings(*data);
                // Crossings are looked for where the tools reached: elsewhere the surface
                // is the model's own, whose mark already says whether it crosses itself.
                if (left.triangles > 0 && left.clean()) {
                    const TrelCrossingSearch crossings
                        = trelFindCrossings(*data, reach.empty() ? nullptr : &reach);
                    left.selfIntersections = crossings.pairs;
                    left.selfIntersectionPlaces = crossings.places;
                }
            }
        };
        attempt(combine);
        // The kernel still cuts faces that lie in one plane (a letter's cap on a flat wall,
        // a wall's long thin triangles) into open or crossing pieces at times; the exact
        // corefinement then does the same operation right, only slower.
        if (!sound() && exactFallback && !shutdownFlag.load() && !trelNeedsRepair(targetCensus()))
            attempt([this, op = *exactFallback](const Source &, Mesh &one, Mesh &two, Mesh &out) {
                const TrelOutcome outcome = trelCorefine(op, one, two, out, true, &shutdownFlag);
                return outcome.ok();
            });
        if (shutdownFlag.load())
            return false;
        progress.report(4);
        if (!sound()) {
            if (trelNeedsRepair(targetCensus()))
                lastInstanceFailure
                    = tr("The label could not be joined to this model: its surface has flaws "
                         "(%1). Repair the model with Repair Model, then add the label again.")
                          .arg(targetCensus().describe());
            else if (combined && joins && !trelNeedsRepair(left))
                lastInstanceFailure = tr("Part of the label does not touch the model.")
                                      + QLatin1Char(' ') + elsewhere;
            else if (combined)
                lastInstanceFailure = tr("The label would leave flaws in the model's surface (%1).")
                                          .arg(left.describe())
                                      + QLatin1Char(' ') + elsewhere;
            qWarning().noquote() << operation << lastInstanceFailure;
            return false;
        }
        const bool brought = bringInstanceResult(sources.first(), data, &result, loader, placed);
        progress.report(5);
        if (brought)
            lastInstanceFailure.clear();
        return brought;
    } catch (const std::exception &e) {
        qWarning().noquote() << operation << e.what();
    } catch (...) {
        qWarning().noquote() << operation << "the operation failed";
    }
    return false;
}

bool TrelModelDataToOffFormat::boolUnionOfObject(TrelModelInstance *instance,
                                                 QList<TrelModelInstance *> modlelist,
                                                 TrelModelLoader *ploader)
{
    return unionOfObject(instance, modlelist, ploader, {});
}

bool TrelModelDataToOffFormat::boolUnionOfObject(TrelModelInstance *instance,
                                                 QList<TrelModelInstance *> modlelist,
                                                 const PlacedModels &placed)
{
    return unionOfObject(instance, modlelist, nullptr, placed);
}

bool TrelModelDataToOffFormat::unionOfObject(TrelModelInstance *instance,
                                             const QList<TrelModelInstance *> &modlelist,
                                             TrelModelLoader *ploader, const PlacedModels &placed)
{
    // United, not joined: shells laid into each other cross, and no later boolean or
    // repair gets past them.
    return instanceBoolean(
        "boolUnionOfObject:", instance, modlelist, ploader, placed, true,
        [this](const Source &, Mesh &target, Mesh &tools, Mesh &result) {
            return kernelBoolean(corkAndTrelMeshConvert::Union, target, tools, result);
        },
        TrelBooleanOp::Union);
}

bool TrelModelDataToOffFormat::boolUnionOfObject(TrelModelInstance *instance,
                                                 QList<TrelModelInstance *> modlelist)
{
    return boolUnionOfObject(instance, modlelist, static_cast<TrelModelLoader *>(nullptr));
}

bool TrelModelDataToOffFormat::boolDiffOfObject(TrelModelInstance *instance,
                                                QList<TrelModelInstance *> modlelist,
                                                TrelModelLoader *ploader)
{
    const bool oneTool = modlelist.size() == 1;
    return instanceBoolean(
        "boolDiffOfObject:", instance, modlelist, ploader, {}, true,
        [this, oneTool](const Source &source, Mesh &target, Mesh &tools, Mesh &result) {
            // A label's own surface is left as it is: its letters may touch by design.
            if (!source.labeled && (oneTool ? source.needRepair : trelDoesSelfIntersect(target)))
                repairSelfInterSectons(target);
            const TrelOutcome outcome = trelCorefine(TrelBooleanOp::Difference, target, tools,
                                                     result, true, &shutdownFlag);
            if (!outcome.ok() && !outcome.cancelled())
                qWarning().noquote() << "boolDiffOfObject:" << outcome.message;
            return outcome.ok();
        });
}

bool TrelModelDataToOffFormat::boolDiffOfObject(TrelModelInstance *instance,
                                                QList<TrelModelInstance *> modlelist)
{
    return boolDiffOfObject(instance, modlelist, nullptr);
}

bool TrelModelDataToOffFormat::boolDiffOfObject_cork(TrelModelInstance *instance,
                                                     QList<TrelModelInstance *> modlelist,
                                                     TrelModelLoader *ploader)
{
    return corkDiffOfObject(instance, modlelist, ploader, {});
}

bool TrelModelDataToOffFormat::boolDiffOfObject_cork(TrelModelInstance *instance,
                                                     QList<TrelModelInstance *> modlelist,
                                                     const PlacedModels &placed)
{
    return corkDiffOfObject(instance, modlelist, nullptr, placed);
}

bool TrelModelDataToOffFormat::corkDiffOfObject(TrelModelInstance *instance,
                                                const QList<TrelModelInstance *> &modlelist,
                                                TrelModelLoader *ploader,
                                                const PlacedModels &placed)
{
    return instanceBoolean(
        "boolDiffOfObject_cork:", instance, modlelist, ploader, placed, false,
        [this](const Source &, Mesh &target, Mesh &tools, Mesh &result) {
            if (kernelBoolean(corkAndTrelMeshConvert::Difference, target, tools, result))
                return true;
            if (!shutdownFlag.load())
                qWarning("boolDiffOfObject_cork: the kernel gave no result");
            return false;
        },
        TrelBooleanOp::Difference);
}

bool TrelModelDataToOffFormat::boolDiffOfObject_cork(TrelModelInstance *instance,
                                                     QList<TrelModelInstance *> modlelist)
{
    return boolDiffOfObject_cork(instance, modlelist, static_cast<TrelModelLoader *>(nullptr));
}
