#include "meshtools/TrelModelDataToOffFormat.h"
#include "modelio/TrelModelLoader.h"

#include "boolean/CorkBridge.h"
#include "meshlib/TrelMeshConversion.h"
#include "meshlib/TrelRepairMark.h"
#include "meshtools/TrelMeshJobProgress.h"
#include "meshtools/TrelMeshtoolsLog.h"
#include "scene/TrelDialogs.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"

#include <QDebug>
#include <QMetaObject>

#include <cmath>
#include <exception>

// The booleans of whole models: the selection's union, intersection and difference, A minus
// B for the dialog and the inlay panel, and the two-mesh booleans other tools call.

namespace {

TrelModelInstanceManager *booleanManager(TrelModelInstanceManager *manager)
{
    return manager ? manager : TrelModelInstanceManager::getInstance();
}

// The box is the window's: it is shown on the scene's thread, after the finish signal that
// was queued before it, and the job does not wait for it.
void showBooleanFailure(TrelModelInstanceManager *manager, const QString &title,
                        const QString &text)
{
    QMetaObject::invokeMethod(
        manager,
        [title, text] {
            TrelMessageRequest request;
            request.kind = TrelMessageRequest::Info;
            request.title = title;
            request.text = text;
            TrelDialogs::message(request);
        },
        Qt::QueuedConnection);
}

// The area of the mesh as the scene will hold it.
double booleanArea(const Mesh &mesh)
{
    TrelModelData data;
    offToModelData(mesh, data);
    const QList<QVector3D> &v = *data.getVertexArray();
    const QList<unsigned int> &f = *data.getIndexArray();
    double area = 0;
    for (qsizetype t = 0; t + 2 < f.size(); t += 3)
        area += 0.5
                * double(
                    QVector3D::crossProduct(v[f[t + 1]] - v[f[t]], v[f[t + 2]] - v[f[t]]).length());
    return area;
}

} // namespace

bool TrelModelDataToOffFormat::worldMeshOf(const Source &source, Mesh &mesh)
{
    if (!source.valid || !source.mesh)
        return false;
    const TrelOutcome status = TrelModelDataToOffInternal(source.mesh.data(), mesh, source.toWorld);
    if (!status.ok()) {
        qWarning().noquote() << "booleans:" << source.name << status.message;
        return false;
    }
    // An odd number of mirrored axes turns every face inside out.
    if (trelIsClosed(mesh) && trelVolume(mesh) < 0)
        trelReverseOrientation(mesh);
    return true;
}

TrelOutcome TrelModelDataToOffFormat::soundBoolean(TrelBooleanOp op, const Mesh &a, const Mesh &b,
                                                   Mesh &result, bool *flawed)
{
    *flawed = false;
    // The mark's own rule, on the mesh as the scene will hold it: the corefinement's exact
    // result rounded to floats leaves slivers that cross where the operands share a plane
    // (models standing on the tray), and the kernel decides shared planes exactly.
    const auto sound = [this](const Mesh &mesh) {
        if (shutdownFlag.load())
            return false;
        TrelModelData data;
        offToModelData(mesh, &data);
        return !trelNeedsRepair(data);
    };
    const unsigned type = op == TrelBooleanOp::Union          ? corkAndTrelMeshConvert::Union
                          : op == TrelBooleanOp::Intersection ? corkAndTrelMeshConvert::Intersection
                                                              : corkAndTrelMeshConvert::Difference;
    Mesh kernel, exact;
    const bool kernelDone = kernelBoolean(type, a, b, kernel);
    if (kernelDone && sound(kernel)) {
        result = std::move(kernel);
        return TrelOutcome::success();
    }
    if (shutdownFlag.load())
        return TrelOutcome::cancellation();
    const TrelOutcome outcome = trelCorefine(op, a, b, exact, true, &shutdownFlag);
    if (outcome.ok() && sound(exact)) {
        result = std::move(exact);
        return TrelOutcome::success();
    }
    if (shutdownFlag.load())
        return TrelOutcome::cancellation();
    if (!outcome.ok() && !kernelDone)
        return outcome;

    // Operands that touch in a point or along a line (a capsule's lowest point on the floor
    // that the arch stands on) have an exact result pinched there: two sheets of its surface
    // meet in that point, which no closed, manifold mesh holds without touching itself; the
    // kernel's pinch loses the triangles about it on the way into a surface mesh, the
    // corefinement's touches itself. B moved by a tenth of a micrometre, or by a micrometre
    // where the scene's floats cannot hold what that opens, far below what a printer shows,
    // opens or closes the pinch; the first way the mark passes is taken. Moving B changes
    // what it takes away by at most its area times the move, which bounds the volume.
    const double reference = outcome.ok() ? trelVolume(exact) : trelVolume(kernel);
    const double areaB = booleanArea(b);
    const QVector3D ways[] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    for (const double nudge : {1e-4, 1e-3})
        for (const QVector3D &way : ways) {
            if (shutdownFlag.load())
                return TrelOutcome::cancellation();
            QMatrix4x4 move;
            move.translate(way * float(nudge));
            Mesh moved, other;
            if (!trelMappedSurfaceMesh(b, move, moved).ok())
                continue;
            const auto near = [&](const Mesh &mesh) {
                return reference == 0
                       || std::abs(trelVolume(mesh) - reference)
                              <= nudge * areaB + 1e-7 * std::abs(reference);
            };
            // The corefinement only where the kernel gives nothing, not again where the
            // kernel's answer is unsound: a refusal costs about one boolean a way.
            const bool kernelGave = kernelBoolean(type, a, moved, other);
            if (!kernelGave && !shutdownFlag.load()
                && !trelCorefine(op, a, moved, other, true, &shutdownFlag).ok())
                continue;
            if (sound(other) && near(other)) {
                result = std::move(other);
                return TrelOutcome::success();
            }
        }
    if (shutdownFlag.load())
        return TrelOutcome::cancellation();
    *flawed = true;
    return TrelOutcome::failure(QStringLiteral("the result would need repair"));
}

bool TrelModelDataToOffFormat::combineSelection(TrelBooleanOp op, const QList<Source> &sources,
                                                Mesh &result, bool *flawed)
{
    *flawed = false;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        if (shutdownFlag.load())
            return false;
        const Source &source = sources.at(i);
        Mesh operand;
        if (!worldMeshOf(source, operand))
            return false;
        if (source.needRepair)
            repairSelfInterSectons(operand);
        if (i == 0) {
            result = std::move(operand);
            continue;
        }
        Mesh output;
        const TrelOutcome outcome = soundBoolean(op, result, operand, output, flawed);
        if (!outcome.ok()) {
            if (!outcome.cancelled())
                qWarning().noquote() << "booleans:" << outcome.message;
            return false;
        }
        result = std::move(output);
    }
    return true;
}

void TrelModelDataToOffFormat::selectionBoolean(TrelBooleanOp op, const QString &caption,
                                                const QString &failureTitle,
                                                const QString &failureText)
{
    bool finished = false;
    try {
        const QList<Source> sources = takeSelectedSources();
        if (sources.size() < 2) {
            emit boolComputeFinish();
            return;
        }
        TrelMeshJobProgress progress(caption, 5);
        progress.report(1);
        Mesh result;
        bool flawed = false;
        if (!combineSelection(op, sources, result, &flawed)) {
            emit boolComputeFinish();
            finished = true;
            if (!shutdownFlag.load())
                showBooleanFailure(
                    booleanManager(modelInstanceManager), failureTitle,
                    flawed ? tr("The result would cut through itself where the models meet, so "
                                "it was not made; the models are unchanged. Move one of them a "
                                "little and try again.")
                           : failureText);
            return;
        }
        progress.report(3);
        auto data = QSharedPointer<TrelModelData>::create();
        offToModelData(result, data.data());
        progress.report(4);
        deliverResults({data}, Placement());
        progress.report(5);
    } catch (const std::exception &e) {
        qWarning().noquote() << "booleans: the operation failed:" << e.what();
    } catch (...) {
        qWarning("booleans: the operation failed");
    }
    if (!finished)
        emit boolComputeFinish();
}

void TrelModelDataToOffFormat::unionModel()
{
    selectionBoolean(TrelBooleanOp::Union, tr("Unioning..."), QStringLiteral("union"),
                     QStringLiteral("union error"));
}

void TrelModelDataToOffFormat::intersectModel()
{
    selectionBoolean(TrelBooleanOp::Intersection, tr("Computing intersection..."),
                     QStringLiteral("Error"),
                     QStringLiteral("Catching en error when computing intersection."));
}

void TrelModelDataToOffFormat::diffModel()
{
    selectionBoolean(TrelBooleanOp::Difference, tr("Computing difference..."),
                     QStringLiteral("Error"), QStringLiteral("Computing difference error!"));
}

void TrelModelDataToOffFormat::diffTwoModel(TrelModelInstance *a, TrelModelInstance *b)
{
    try {
        TrelMeshJobProgress progress(tr("Computing difference..."), 5);
        progress.report(1);
        // Both models stay as they are whatever happens; the user learns why nothing came.
        const auto refuse = [this](const QString &why) {
            if (!shutdownFlag.load())
                showBooleanFailure(booleanManager(modelInstanceManager), tr("Inlay"), why);
        };
        if (!a || !b || a == b) {
            refuse(tr("Choose two different models as A and B."));
            emit boolComputeFinish();
            return;
        }
        const QList<Source> sources = takeSources({a, b});
        Mesh meshA, meshB, output;
        bool done = sources.size() == 2 && !shutdownFlag.load() && worldMeshOf(sources.at(0), meshA)
                    && !shutdownFlag.load() && worldMeshOf(sources.at(1), meshB);
        QString why = tr("A model could not be read as a surface.");
        if (done && (!trelIsClosed(meshA) || !trelIsClosed(meshB))) {
            done = false;
            why = tr("A and B must both be closed; repair the open model first.");
        }
        if (done) {
            bool flawed = false;
            const TrelOutcome outcome
                = soundBoolean(TrelBooleanOp::Difference, meshA, meshB, output, &flawed);
            done = outcome.ok();
            if (!done && !outcome.cancelled())
                qWarning().noquote() << "diffTwoModel:" << outcome.message;
            // Say what is wrong where it can be told: an operand that cuts through itself
            // has no inside to take from or to take away, and is mended by the repair.
            if (done || outcome.cancelled() || shutdownFlag.load())
                why.clear();
            else if (trelDoesSelfIntersect(meshA))
                why = tr("Model A crosses itself: some of its triangles cut through others. "
                         "Repair it (Repair Model), then subtract again.");
            else if (trelDoesSelfIntersect(meshB))
                why = tr("Model B crosses itself: some of its triangles cut through others. "
                         "Repair it (Repair Model), then subtract again.");
            else if (flawed)
                why = tr("The difference would cut through itself where A and B meet, so it was "
                         "not made; both models are unchanged. Move B a little and subtract "
                         "again.");
            else if (outcome.message == QLatin1String("the result is empty"))
                why = tr("Nothing is left of A: B covers all of it.");
            else
                why = tr("The difference of A and B could not be computed.");
        }
        if (!done) {
            refuse(why);
        } else {
            progress.report(3);
            auto data = QSharedPointer<TrelModelData>::create();
            offToModelData(output, data.data());
            progress.report(4);
            deliverResults({data}, Placement());
            progress.report(5);
        }
    } catch (const std::exception &e) {
        qCDebug(lcTrelMeshtools) << "Catching en error when corefine_and_compute_difference"
                                 << e.what();
    } catch (...) {
        qCDebug(lcTrelMeshtools) << "Catching en error when corefine_and_compute_difference";
    }
    emit boolComputeFinish();
}

Mesh TrelModelDataToOffFormat::meshBoolean(TrelBooleanOp op, const Mesh &mesh1, const Mesh &mesh2)
{
    Mesh result;
    const TrelOutcome outcome = trelCorefine(op, mesh1, mesh2, result, false, booleanStop());
    if (!outcome.ok() && !outcome.cancelled())
        qWarning().noquote() << "booleans of meshes:" << outcome.message;
    return result;
}

const std::atomic<bool> *TrelModelDataToOffFormat::booleanStop() const
{
    return chainBooleans ? &chainStop : &shutdownFlag;
}

Mesh TrelModelDataToOffFormat::unionModel2(Mesh mesh1, Mesh mesh2)
{
    TrelMeshJobProgress progress(tr("底部网格定位孔添加"), 5);
    progress.report(1);
    Mesh result = meshBoolean(TrelBooleanOp::Union, mesh1, mesh2);
    progress.report(5);
    return result;
}

Mesh TrelModelDataToOffFormat::intersectModel2(Mesh mesh1, Mesh mesh2)
{
    return meshBoolean(TrelBooleanOp::Intersection, mesh1, mesh2);
}

Mesh TrelModelDataToOffFormat::diffModel2(Mesh mesh1, Mesh mesh2)
{
    return meshBoolean(TrelBooleanOp::Difference, mesh1, mesh2);
}

void TrelModelDataToOffFormat::diffOfToObject(QString one, QString two)
{
    try {
        TrelModelLoader loader;
        TrelModelData first, second;
        if (!loader.loadOneModel(one, &first) || !loader.loadOneModel(two, &second))
            return;
        Mesh meshOne, meshTwo;
        if (!TrelModelDataToOffInternal(&first, meshOne).ok()
            || !TrelModelDataToOffInternal(&second, meshTwo).ok())
            return;
        // Computed and dropped: the offer has no caller that wants the result.
        Mesh output;
        (void)trelCorefine(TrelBooleanOp::Difference, meshTwo, meshOne, output, false);
    } catch (...) {
        qWarning("diffOfToObject: the difference failed");
    }
}

void TrelModelDataToOffFormat::diffOfToObject(TrelModelData &data1, TrelModelData &data2)
{
    try {
        Mesh mesh1, mesh2, output;
        if (!TrelModelDataToOffInternal(&data1, mesh1).ok()
            || !TrelModelDataToOffInternal(&data2, mesh2).ok())
            return;
        if (!trelCorefine(TrelBooleanOp::Difference, mesh1, mesh2, output, false).ok())
            return;
        auto data = QSharedPointer<TrelModelData>::create();
        offToModelData(output, data.data());
        // With a view, the result stands in for the selection: the removal and the new model
        // are applied on the scene's thread as one undo step.
        QList<TrelModelInstance *> replaced;
        if (worldView) {
            for (const Source &source : takeSelectedSources())
                if (source.valid)
                    replaced << source.instance.data();
        }
        deliverResults({data}, Placement(), replaced);
    } catch (...) {
        qWarning("diffOfToObject: the difference failed");
    }
}
