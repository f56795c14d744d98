/*
 * Wraps finished meshes in new instances and collects them as records, either laid out in rows on
 * the tray or left in place. Both routes prepare each mesh through trelInstanceForMeshResult and
 * stop at once on a cancel. They differ on failure: the row layout gives up the whole batch,
 * because a later position depends on the models before it, while the in-place route notes the
 * error in that mesh's record and goes on.
 */
#include "modelio/TrelMeshResults.h"
#include "modelio/TrelModelLoader.h"

#include "modelio/TrelLoadingError.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelConstants.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelSceneQueryVisitors.h"

#include <algorithm>

// mesh and closed must not be null. closed is written only on success, so the caller has to
// initialise it. The preparation works on mesh itself, before it becomes the child of the
// instance.
TrelResult<QSharedPointer<TrelModelInstance>>
trelInstanceForMeshResult(const QSharedPointer<TrelModelData> &mesh, bool removeIntersectingFaces,
                          TrelMeshPreparation::Passes &passes, bool *closed)
{
    using Result = TrelResult<QSharedPointer<TrelModelInstance>>;
    TrelMeshPreparation::Options options;
    options.weld = false;
    const TrelMeshPreparation::Prepared prepared
        = TrelMeshPreparation::prepare(*mesh, options, passes);
    if (prepared.cancelled())
        return Result::cancellation();
    if (!prepared.ok())
        return Result::failure(prepared.message);
    *closed = prepared.closed;
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    instance->setValueUnit(QString::fromLatin1(Trel::Unit::Millimeter));
    instance->setNeedRepairTopoFlag(!prepared.closed);
    instance->setrevmoveIntersectFaceFlag(removeIntersectingFaces);
    return Result::success(instance);
}

TrelResult<TrelModelInfo> trelPlaceMeshResults(const QList<QSharedPointer<TrelModelData>> &meshes,
                                               const QStringList &names,
                                               const TrelMeshResultPlacement &placement,
                                               TrelMeshPreparation::Passes &passes)
{
    using Result = TrelResult<TrelModelInfo>;
    const QString type = TrelPrinterTypeMgr::getInstance()->getPrinterType();
    const float halfWidth = Singleton<TrelPrinterPropertyManager>::getInstance()
                                ->getFirstPrinterPropertyFromDefaultMemory(type)
                                .computeBuildArea()
                                .x()
                            / 2.0f;
    // runningX and runningY are the centre of the model being placed; rowDepth is the greatest
    // depth so far in the current row.
    float runningX = placement.position.x();
    float previousHalfWidth = 0.0f;
    float runningY = placement.position.y();
    float rowDepth = 0.0f;
    TrelModelInfo info;
    for (int i = 0; i < meshes.size(); ++i) {
        if (!meshes.at(i))
            continue;
        TrelInstanceItem item;
        // The index and the count include null meshes, so a skipped mesh does not shift the names
        // of those after it.
        item._name = TrelModelLoader::meshOperationName(names, int(meshes.size()), i);
        if (item._name.isEmpty())
            item._name = QStringLiteral("test");
        item._loaded = true;
        const auto made = trelInstanceForMeshResult(meshes.at(i), placement.removeIntersectingFaces,
                                                    passes, &item._closed);
        if (made.cancelled())
            return Result::cancellation();
        if (!made.ok())
            return Result::failure(trelLoadingError(item._name, made.message));
        const QSharedPointer<TrelModelInstance> &instance = made.value;
        instance->setBoolResultFlag(placement.boolResult);
        instance->setName(item._name);

        // An invalid box counts as a model of no size, which still gets the 20 mm gap.
        const TrelBoundingBoxf box = instance->getBoundingBox();
        const float width = box.valid() ? box.xMax() - box.xMin() : 0.0f;
        const float depth = box.valid() ? box.yMax() - box.yMin() : 0.0f;
        // Each model stands 20 mm beside the previous one: both half widths apart. Past
        // the tray's half width a new row starts at its left edge, 20 mm in front of the
        // deepest model of the row before, so that it meets none of them.
        if (!info._instanceItems.isEmpty())
            runningX += previousHalfWidth + width / 2.0f + 20.0f;
        // With a half width of 100 and models 40 wide starting at x 0, the second stands at 60;
        // the third would stand at 120, so it opens a new row at 20 - 100 + 10 = -70, its left
        // side 10 mm inside the tray's edge. A first model given beyond the half width wraps too,
        // moving 20 mm forward as rowDepth is still 0.
        if (runningX > halfWidth) {
            runningX = width / 2.0f - halfWidth + 10.0f;
            runningY -= rowDepth + 20.0f;
            rowDepth = 0.0f;
        }
        instance->setPosition(QVector3D(runningX, runningY, placement.position.z()));
        previousHalfWidth = width / 2.0f;
        rowDepth = std::max(rowDepth, depth);
        instance->setAttitude(placement.attitude);
        instance->setScale(placement.scale);
        // Standing the model on the tray comes after the turn and the scale, since both can change
        // its lowest point. The test is for the first record, not for index 0, so null meshes at
        // the front do not use up keepFirstHeight.
        if (!(placement.keepFirstHeight && info._instanceItems.isEmpty())) {
            TrelFloorInstanceVistor floor;
            instance->accept(floor);
        }

        item._instance = instance;
        info._instanceItems.append(item);
    }
    return Result::success(info);
}

TrelResult<TrelModelInfo> trelMeshResultsInPlace(const QList<QSharedPointer<TrelModelData>> &meshes,
                                                 const QStringList &names,
                                                 bool removeIntersectingFaces,
                                                 TrelMeshPreparation::Passes &passes)
{
    using Result = TrelResult<TrelModelInfo>;
    TrelModelInfo info;
    for (int i = 0; i < meshes.size(); ++i) {
        TrelInstanceItem item;
        item._name = TrelModelLoader::meshOperationName(names, int(meshes.size()), i);
        // A null mesh keeps the record's defaults, not loaded and without a message, so that
        // records and meshes still match by index.
        if (meshes.at(i)) {
            const auto made = trelInstanceForMeshResult(meshes.at(i), removeIntersectingFaces,
                                                        passes, &item._closed);
            if (made.cancelled())
                return Result::cancellation();
            // On failure the value is null and _closed stays false, as it was never written.
            item._instance = made.value;
            item._loaded = made.ok();
            if (!made.ok())
                item._message = trelLoadingError(item._name, made.message);
        }
        info._instanceItems.append(item);
    }
    return Result::success(info);
}
