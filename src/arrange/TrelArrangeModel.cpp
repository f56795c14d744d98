/*
 * Copies the scene's models into plain values that an arrangement run can work on.
 * takeArrangeScene walks the manager's container with a visitor that groups instances by mesh,
 * then finds the shared pointer of each mesh and copies the placement of each instance showing it.
 * Matrices and boxes are computed from the copies, so a new pose in a copy changes its box but not
 * the scene.
 */
#include "arrange/TrelArrangeModel.h"

#include "printer/TrelPrinterBuildAreaProvider.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelSceneQueryVisitors.h"
#include "scenegraph/TrelGroup.h"

TrelArrangeModel TrelArrangeModel::of(TrelModelInstance *instance,
                                      QSharedPointer<const TrelModelData> mesh)
{
    TrelArrangeModel model;
    model.instance = instance;
    model.mesh = std::move(mesh);
    if (instance) {
        model.position = instance->getPosition();
        model.attitude = instance->getAttitude();
        model.scale = instance->getScale();
        model.mirrorFlag = instance->getMirrorFlag();
    }
    return model;
}

QMatrix4x4 TrelArrangeModel::shapeMatrix() const
{
    // The same order as the model's own matrix, so that a footprint and a pose computed
    // here are what the view shows once the pose is applied.
    QMatrix4x4 matrix;
    // Each QMatrix4x4 call multiplies on the right, so the last one acts on a vertex first. With
    // MIRROR_Y, a quarter turn about z and scale 2, (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0),
    // then (0, -2, 0).
    matrix.scale((mirrorFlag & TrelModelInstance::MIRROR_X) ? -1.0f : 1.0f,
                 (mirrorFlag & TrelModelInstance::MIRROR_Y) ? -1.0f : 1.0f,
                 (mirrorFlag & TrelModelInstance::MIRROR_Z) ? -1.0f : 1.0f);
    matrix.rotate(attitude);
    matrix.scale(scale);
    return matrix;
}

QMatrix4x4 TrelArrangeModel::localToWorld() const
{
    QMatrix4x4 matrix;
    matrix.translate(position);
    return matrix * shapeMatrix();
}

TrelBoundingBoxf TrelArrangeModel::boundingBox() const
{
    if (!mesh)
        return TrelBoundingBoxf();
    return mesh->computeBoundingBox(localToWorld());
}

namespace {

// The shared pointer of a mesh met by the scene walk, found among the model's children.
QSharedPointer<const TrelModelData> sharedMesh(const TrelGroup &group, const TrelModelData *mesh)
{
    // Searches depth first through nested groups. The visitor yields only raw mesh pointers; the
    // shared one found here keeps the mesh alive as long as the copy holds it.
    for (const QSharedPointer<TrelNode> &child : group.getChildren()) {
        if (!child)
            continue;
        if (child.data() == mesh)
            return child.dynamicCast<TrelModelData>();
        if (const auto *inner = dynamic_cast<const TrelGroup *>(child.data()))
            if (QSharedPointer<const TrelModelData> found = sharedMesh(*inner, mesh))
                return found;
    }
    return {};
}

} // namespace

QSizeF currentTraySize()
{
    const QVector3D area = TrelPrinterBuildAreaProvider().buildArea();
    return QSizeF(double(area.x()), double(area.y()));
}

TrelArrangeScene takeArrangeScene(const TrelModelInstanceManager &manager)
{
    TrelArrangeScene scene;
    scene.tray = currentTraySize();
    const QSharedPointer<TrelGroup> container = manager.getInstanceContainerNode();
    if (!container)
        return scene;
    TrelCollectSceneInfoVistor visitor;
    for (const QSharedPointer<TrelNode> &child : container->getChildren())
        if (child)
            child->accept(visitor);
    const TrelCollectSceneInfoVistor::SceneInfo &info = visitor.getSceneInfo();
    for (auto it = info.cbegin(); it != info.cend(); ++it) {
        for (TrelModelInstance *instance : it.value()) {
            // A mesh not found below the instance gives null, and that pairing is left out of the
            // run.
            QSharedPointer<const TrelModelData> mesh = sharedMesh(*instance, it.key());
            if (mesh)
                scene.models.append(TrelArrangeModel::of(instance, std::move(mesh)));
        }
    }
    return scene;
}
