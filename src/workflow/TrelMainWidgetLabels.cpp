#include "workflow/TrelMainWidget.h"

#include "labels/TrelFontProperty.h"
#include "labels/TrelText3dModelInstance.h"
#include "labels/ui/TrelFontWidget.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "settings/TrelPrintSetting.h"
#include "view/TrelWorldView.h"

#include <QThread>

// The text label tool: its panel, the merge worker on the first tool thread, and the
// requests and results between the view, the panel and the worker.

void TrelMainWidget::makeTextTool()
{
    TrelModelInstanceManager *instances = getModelInstanceManager();
    // The font, the letters' placement and the clicked model cross the threads queued.
    TrelText3dModelInstance::registerMetaTypes();
    TrelJobWorkers::registerQueuedTypes();

    auto *text = new TrelText3dModelInstance;
    text->setWorldView(worldView);
    text->setModelInstanceManager(instances);
    auto *thread = new QThread(this);
    m_jobs.toolThreads.append(thread);
    text->moveToThread(thread);
    m_jobs.text3dWorker = text;
    // Gone with its thread, so that it never outlives the thread it was moved to.
    connect(thread, &QThread::finished, text, &QObject::deleteLater);

    wireFrame('C', 1,
              connect(worldView, &TrelWorldView::ChangeFontProperty, this,
                      &TrelMainWidget::onChangeFontProperty));
    wireFrame('C', 2,
              connect(fontWidget, SIGNAL(changeFontProperty(TrelFontProperty)), worldView,
                      SLOT(onChangeFontProperty(TrelFontProperty))));
    wireFrame(
        'C', 3,
        connect(this, &TrelMainWidget::sig_language, fontWidget, &TrelFontWidget::onSetLanguage));
    wireFrame(
        'C', 4,
        connect(this, &TrelMainWidget::sig_language, printSetting, &TrelPrintSetting::setLanguage));
    // The view's letter names are not needed: the worker builds the letters again.
    wireFrame(
        'C', 5,
        connect(worldView, &TrelWorldView::text3DUnionModel, this,
                [this](QList<trelFontMatrixProperty> *placement, TrelModelInstance *target,
                       const QList<QString> &) { onSelectModelForAddFont(placement, target); }));
    wireFrame('C', 6,
              connect(this, &TrelMainWidget::modelForAddFont, text,
                      &TrelText3dModelInstance::onSelectModelForAddFont));
    wireFrame('C', 7,
              connect(this, &TrelMainWidget::changeModleProperty, text,
                      &TrelText3dModelInstance::onChangeFontProperty));
    wireFrame('C', 8,
              connect(fontWidget, &TrelFontWidget::sendRadioCheck, text,
                      &TrelText3dModelInstance::setBoolOperateType));
    wireFrame('C', 9,
              connect(text, &TrelText3dModelInstance::addlabelfailed, this,
                      &TrelMainWidget::onaddlabelfailed));
    wireFrame('C', 10,
              connect(text, &TrelText3dModelInstance::addTextFinsh, worldView,
                      &TrelWorldView::onCanAddTextToModel));
    // The merged model and the clicked model it replaces come together, so that they are
    // one undo step.
    wireFrame('K', 4,
              connect(text, &TrelText3dModelInstance::BoolOperateModelReplacing, this,
                      &TrelMainWidget::onBoolOperateReplacingModelFinished));
    wireFrame('L', 1,
              connect(text, &TrelText3dModelInstance::setUIstate, this,
                      &TrelMainWidget::updateUIWhenBoolOperate));
    wireFrame('L', 2,
              connect(text, &TrelText3dModelInstance::endUIset, this,
                      &TrelMainWidget::updateUIAfterBoolOperate));
    wireFrame('L', 11,
              connect(this, &TrelMainWidget::modelForAddFont, this,
                      &TrelMainWidget::onSetWorkFlowStateDisable));
}

void TrelMainWidget::onChangeFontProperty(TrelFontProperty property)
{
    emit changeModleProperty(property);
}

void TrelMainWidget::onSelectModelForAddFont(QList<trelFontMatrixProperty> *placement,
                                             TrelModelInstance *model)
{
    emit modelForAddFont(placement, model);
    emit setUIstate();
}
