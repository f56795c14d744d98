// Opening a project through the model loader: the project reader rebuilds meshes, models
// and supports, and the loader prepares every mesh with its usual passes, keeping the
// coordinates the file gives.

#include "modelio/TrelModelLoader.h"

#include "modelio/TrelLoadingError.h"
#include "modelio/TrelSceneImporter.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scenegraph/PrimitiveFunctor.h"
#include "scenegraph/TrelProgressHandler.h"

#include <QDebug>
#include <QFile>

#include <memory>
#include <new>

namespace {

// The passes of model k of n share stage 2 of a project load: welding takes the first half
// of the model's share and the topology pass the second, so progress never goes back.
class TrelSceneStageProgress final : public TrelProgressHandler
{
public:
    // model counts from 1: loadScene passes k + 1 and update() takes the 1 off again, so model 1
    // of 4 fills 0 to 0.25 of the stage.
    TrelSceneStageProgress(TrelProgressHandler &whole, int model, int models)
        : m_whole(whole)
        , m_model(model)
        , m_models(models)
    {
        // The passes see one stage here. The stage numbers of the whole load stay in m_whole,
        // where loadScene sets them.
        stage = 1;
        stageCount = 1;
    }

    // Called through options.topologyStarts; fractions reported from then on land in the second
    // half of the model's share.
    void setTopologyHalf(bool topology) { m_topology = topology; }

    void update(float fraction) override
    {
        // Model 2 of 4, half way through the topology pass: share is 0.25 + 0.5 = 0.75, and the
        // whole stands at (1 + 0.75) / 4 = 0.4375.
        const float share = 0.5f * fraction + (m_topology ? 0.5f : 0.0f);
        m_whole.updateProgress((float(m_model - 1) + share) / float(m_models));
    }
    void setCloseBtnshow(bool show) override { m_whole.setCloseBtnshow(show); }

private:
    TrelProgressHandler &m_whole;
    int m_model;
    int m_models;
    bool m_topology = false;
};

} // namespace

void TrelModelLoader::loadScene(QString sceneName)
{
    reset();
    // Cleared before anything can return, so that after a cancel lastError() is empty instead of
    // telling of an earlier load.
    m_lastError.clear();
    // The message is stored before the signal goes out, so a directly connected slot can already
    // read lastError().
    const auto failed = [this](const QString &message) {
        m_lastError = message;
        if (!message.isEmpty())
            qCritical().noquote() << message;
        emit loadedFailed();
    };

    {
        // The probe has a scope of its own, so the file is closed again before the reader is given
        // the same path.
        QFile file(sceneName);
        if (!trelOpenRegularFile(file)) {
            failed(trelLoadingError(sceneName,
                                    trelIsUnreadableKind(sceneName)
                                        ? trelNotRegularFileText()
                                        : QStringLiteral("  cannot be opened."),
                                    TrelLoadingKind::Scene));
            return;
        }
        // A file shorter than five bytes cannot match and goes on to the reader, which judges it.
        if (file.read(5) == "scene") {
            failed(trelLoadingError(
                sceneName, QStringLiteral("  is a scene file of a kind that cannot be opened."),
                TrelLoadingKind::Scene));
            return;
        }
    }

    // Declared outside the if so that it lives until the function returns; the importer and the
    // shares below keep using progress.
    std::unique_ptr<TrelDefaltProgressHandler> own;
    TrelProgressHandler *progress = m_progressHandler;
    if (!progress) {
        own = std::make_unique<TrelDefaltProgressHandler>();
        progress = own.get();
    }
    progress->info = m_caption;
    progress->stageCount = 2;
    progress->stage = 1;

    TrelSceneImporter importer;
    importer.setProgressHandler(progress);
    importer.setCancelFlag(&m_cancelFlag);
    TrelSceneImporter::ReadResult read = importer.readScene(sceneName);
    if (read.status == TrelSceneImporter::ReadResult::Canceled) {
        emit taskCanceled();
        return;
    }
    if (!read.isRead()) {
        m_lastError = read.message;
        emit loadedFailed();
        return;
    }

    progress->stage = 2;
    const auto describe = [&sceneName](const QString &what) {
        return trelLoadingError(sceneName, what, TrelLoadingKind::Scene);
    };
    // Filled model by model but emitted only at the very end, so a load that stops half way hands
    // out none of it.
    SceneInfo info;
    const QList<TrelSceneImporter::ModelItem> &items = read.scene._modelItems;
    // Set once failed() has already reported a model without triangles, so the end of the function
    // must return without a second signal.
    bool empty = false;
    // Set when the preparation of a model stopped: cancelled, or failed for want of memory.
    TrelOutcome stopped;
    stopped.status = TrelResultStatus::Ok;
    TrelOutcome outcome = runGuarded(
        [&] {
            for (int k = 0; k < items.size() && !empty && stopped.ok(); ++k) {
                const TrelSceneImporter::ModelItem &item = items.at(k);
                if (item._instanceList.isEmpty())
                    continue; // nothing shows this mesh
                // A model skipped above still counts in items.size(), so the bar jumps over its
                // share.
                TrelSceneStageProgress share(*progress, k + 1, int(items.size()));
                TrelMeshPreparation::Options options;
                options.placement = TrelMeshPreparation::Placement::KeepCoordinates;
                options.progress = &share;
                // The callback refers to share, which lives until this round ends and so outlasts
                // the prepare() call.
                options.topologyStarts = [&share] { share.setTopologyHalf(true); };
                // Works on the mesh itself, once per model; the instances appended below all take
                // the one closed result.
                const TrelMeshPreparation::Prepared prepared
                    = TrelMeshPreparation::prepare(*item._modelData, options, m_passes);
                if (!prepared.ok()) {
                    stopped = prepared;
                    break;
                }
                if (prepared.triangles == 0) {
                    empty = true;
                    failed(describe(
                        QStringLiteral("  ")
                        + QStringLiteral("model %1 (%2) holds no triangles once degenerate "
                                         "and repeated ones are dropped.")
                              .arg(k + 1)
                              .arg(item._name)));
                    break;
                }
                const bool closed = prepared.closed;
                for (const TrelDB::TrelModelInstanceWithSupports &record : item._instanceList) {
                    InstanceItem instance;
                    instance._instance = record._instance;
                    instance._supportInstanceList = record._supportInstanceList;
                    instance._supportContainer = record._supportContainer;
                    instance._name = item._name;
                    instance._closed = closed;
                    instance._loaded = true;
                    info._instanceItems.append(instance);
                }
            }
        },
        describe);
    // A stop found inside the loop leaves it normally, so runGuarded knows nothing of it and its
    // outcome is replaced here. The message still lacks the file name, which describe adds.
    if (!stopped.ok()) {
        outcome = stopped;
        if (outcome.failed()) {
            outcome.message = describe(outcome.message);
            qCritical().noquote() << outcome.message;
        }
    }
    if (outcome.cancelled()) {
        emit taskCanceled();
        return;
    }
    if (outcome.failed()) {
        m_lastError = outcome.message;
        emit loadedFailed();
        return;
    }
    if (empty)
        return;

    info._printerProperty = read.scene._printerProperty;
    info._profile = read.scene._profile;
    info._modelType = read.scene._modelType;
    info._manufacturer = read.scene._manufacturer;
    info._sceneName = sceneName;
    info._message = read.warning;
    // Models skipped at the end of the list report nothing, so the bar is filled here.
    progress->updateProgress(1.0f);
    emit loadSceneFinished(info);
}
