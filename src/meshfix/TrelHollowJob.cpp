/*
 * Hollows a private copy of one model, so that the work can run away from the scene.
 * makeHollowRequest gathers the arrays, matrices and thickness; hollowModel takes that request
 * through toWorld, cuts the cavity and writes the shell into a new mesh through toLocal. The
 * request's own mesh is read again at the write-back, so it must stay unchanged until then.
 * Refusals and standard exceptions come back as a message in the result.
 */
#include "meshfix/TrelHollowJob.h"

#include "meshfix/Hollowing.h"
#include "meshlib/TriangleMesh.h"

#include "scene/TrelModelData.h"

#include <QCoreApplication>

#include <exception>
#include <new>

namespace {

// A null list becomes an empty one. The elements are shared with the source until either side
// writes.
template<typename T>
QSharedPointer<QList<T>> copiedList(const QList<T> *list)
{
    return list ? QSharedPointer<QList<T>>::create(*list) : QSharedPointer<QList<T>>::create();
}

QString trHollow(const char *text)
{
    return QCoreApplication::translate("trelHollow", text);
}

} // namespace

// The thickness is not checked here; hollowModel refuses an unusable one.
TrelHollowRequest makeHollowRequest(const TrelModelData &mesh, const QMatrix4x4 &toWorld,
                                    const QMatrix4x4 &toLocal, double thickness)
{
    TrelHollowRequest request;
    request.mesh = QSharedPointer<TrelModelData>::create();
    request.mesh->setVertexArray(copiedList(mesh.getVertexArray()));
    request.mesh->setIndiceArray(copiedList(mesh.getIndexArray()));
    request.mesh->setPickedFaceArray(copiedList(mesh.getPickedFaceArray()));
    request.toWorld = toWorld;
    request.toLocal = toLocal;
    request.thickness = thickness;
    return request;
}

TrelHollowResult hollowModel(const TrelHollowRequest &request,
                             const std::function<void(int)> &progress,
                             const std::atomic<bool> *cancel)
{
    // Calling an empty std::function throws, and progress is empty by default.
    auto report = [&progress](int eighths) {
        if (progress)
            progress(eighths);
    };
    TrelHollowResult result;
    // Written as a negation so that a NaN thickness is refused along with zero and negative ones.
    if (!request.mesh || !(request.thickness > 0)) {
        result.message = trHollow("Nothing to hollow.");
        return result;
    }
    try {
        report(1);
        Slic3r::TriangleMesh mesh(*request.mesh, request.toWorld);
        report(2);
        if (trelCancelRequested(cancel))
            return TrelHollowResult::cancellation();
        if (!mesh.require_shared_vertices()) {
            result.message = trHollow("The model could not be repaired for hollowing.");
            return result;
        }
        Slic3r::sla::HollowingConfig config;
        config.wall_thickness = request.thickness;
        config.quality = 0.1;
        config.closing_offset = 0.1;
        config.enabled = true;
        Slic3r::sla::JobController ctl;
        ctl.cancel = cancel;
        const bool hollowed = Slic3r::sla::hollow_mesh(mesh, config, ctl);
        // Asked before hollowed is read, so that a cancelled run is not reported as a model too
        // thin.
        if (trelCancelRequested(cancel))
            return TrelHollowResult::cancellation();
        // Without a cavity the write-back would add the outer surface a second time.
        if (!hollowed) {
            result.message
                = trHollow("The model is too thin to hold a cavity with this wall thickness.");
            return result;
        }
        report(4);
        auto target = QSharedPointer<TrelModelData>::create();
        if (!mesh.WriteStlDataToTrelModelData(*request.mesh, *target, request.toLocal)) {
            result.message = trHollow("The hollowed model could not be written.");
            return result;
        }
        report(5);
        result = TrelHollowResult::success(target);
    } catch (const std::bad_alloc &) {
        // Caught ahead of std::exception, its base class, which would otherwise take it.
        result.message = trHollow("Not enough memory to hollow this model.");
    } catch (const std::exception &e) {
        result.message = trHollow("Hollowing failed: %1").arg(QString::fromLocal8Bit(e.what()));
    }
    return result;
}
