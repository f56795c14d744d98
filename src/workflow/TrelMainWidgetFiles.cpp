#include "workflow/TrelMainWidget.h"

#include "modelio/TrelDB.h"
#include "scene/TrelDialogs.h"
#include "view/TrelLoadedModels.h"

#include <QDragEnterEvent>
#include <QDropEvent>

// Opening, loading and saving.

// Until the file classes are sorted here, every path goes to the loader as a model.
void TrelMainWidget::loadingFiles(const QList<QString> &paths, bool keepCoordinates)
{
    if (!paths.isEmpty())
        emit readModelFiles(paths, keepCoordinates);
}

void TrelMainWidget::setExocadOpenProFile(QList<QString> &) {}

void TrelMainWidget::onSceneSave(const QString &) {}

void TrelMainWidget::sceneClear() {}

void TrelMainWidget::autoAdjustValueUnit(const TrelModelLoader::ModelInfo &) {}

void TrelMainWidget::adaptModel(const TrelModelLoader::ModelInfo &) {}

void TrelMainWidget::onOpenButtonClicked()
{
    loadingFiles(TrelDialogs::getOpenFileNames(window(), strOpen, QString(),
                                               QStringLiteral("Models (*.stl *.obj *.amf *.3mf)")),
                 false);
}

void TrelMainWidget::onLoadingModelFinished(TrelModelLoader::ModelInfo info, bool)
{
    addLoadedModels(info, getModelInstanceManager());
}

void TrelMainWidget::onBoolOperateLoadingModelFinished(TrelModelLoader::ModelInfo, bool) {}

void TrelMainWidget::onLoadingFailed() {}

void TrelMainWidget::onLoadingCanceled() {}

void TrelMainWidget::loadModels(TrelModelLoader::ModelInfo) {}

void TrelMainWidget::repairFailed() {}

void TrelMainWidget::onLoadSceneFinished(TrelModelLoader::SceneInfo) {}

void TrelMainWidget::updatePrinterFileInfo(TrelModelLoader::SceneInfo, bool) {}

void TrelMainWidget::sceneSave() {}

void TrelMainWidget::sceneSaveAs() {}

void TrelMainWidget::onSaveScene()
{
    sceneSave();
}

void TrelMainWidget::writeSceneFinished(TrelDB::TrelSceneWriteResult) {}

bool TrelMainWidget::sceneCreate(bool)
{
    return false;
}

void TrelMainWidget::onPrepareSceneFile(QString) {}

void TrelMainWidget::onPrepareSceneFileFinished() {}

void TrelMainWidget::dragEnterEvent(QDragEnterEvent *event)
{
    QWidget::dragEnterEvent(event);
}

void TrelMainWidget::dropEvent(QDropEvent *event)
{
    QWidget::dropEvent(event);
}
