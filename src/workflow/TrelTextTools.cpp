#include "workflow/TrelTextTools.h"

#include "labels/TrelText3dModelInstance.h"
#include "labels/ui/TrelFontWidget.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "settings/TrelPrintSetting.h"
#include "view/TrelWorldView.h"
#include "workflow/TrelMainWidget.h"

#include <QThread>

#include <utility>

TrelTextTools::TrelTextTools(TrelMainWidget *widget, const Parts &parts)
    : QObject(widget)
    , m_widget(widget)
    , m_parts(parts)
    , m_wiring(parts.wiring)
{}

void TrelTextTools::makeTextTool()
{
    TrelWorldView *view = m_parts.worldView;
    TrelModelInstanceManager *instances = m_widget->getModelInstanceManager();
    // The font, the letters' placement and the clicked model cross the threads queued.
    TrelText3dModelInstance::registerMetaTypes();
    TrelJobWorkers::registerQueuedTypes();

    TrelText3dModelInstance *text = m_parts.jobs.makeText3dWorker(view, instances, m_widget);

    m_wiring.wireFrame('C', 1,
                       connect(view, &TrelWorldView::ChangeFontProperty, this,
                               &TrelTextTools::onChangeFontProperty));
    m_wiring.wireFrame('C', 2,
                       connect(m_parts.fontWidget, SIGNAL(changeFontProperty(TrelFontProperty)),
                               view, SLOT(onChangeFontProperty(TrelFontProperty))));
    m_wiring.wireFrame('C', 3,
                       connect(m_widget, &TrelMainWidget::sig_language, m_parts.fontWidget,
                               &TrelFontWidget::onSetLanguage));
    m_wiring.wireFrame('C', 4,
                       connect(m_widget, &TrelMainWidget::sig_language, m_parts.printSetting,
                               &TrelPrintSetting::setLanguage));
    // The view's letter names are not needed: the worker builds the letters again.
    m_wiring.wireFrame(
        'C', 5,
        connect(view, &TrelWorldView::text3DUnionModel, this,
                [this](QList<trelFontMatrixProperty> *placement, TrelModelInstance *target,
                       const QList<QString> &) { onSelectModelForAddFont(placement, target); }));
    connect(view, &TrelWorldView::textLabelDoesNotFit, this, [this] {
        m_widget->meshTools()->warnToolFailed(
            tr("This label is too long for this surface. Try a shorter text or a smoother "
               "place."));
    });
    m_wiring.wireFrame('C', 6,
                       connect(this, &TrelTextTools::modelForAddFont, text,
                               &TrelText3dModelInstance::onSelectModelForAddFont));
    m_wiring.wireFrame('C', 7,
                       connect(this, &TrelTextTools::changeModleProperty, text,
                               &TrelText3dModelInstance::onChangeFontProperty));
    m_wiring.wireFrame('C', 8,
                       connect(m_parts.fontWidget, &TrelFontWidget::sendRadioCheck, text,
                               &TrelText3dModelInstance::setBoolOperateType));
    m_wiring.wireFrame('C', 9,
                       connect(text, &TrelText3dModelInstance::addlabelfailed, this,
                               &TrelTextTools::onaddlabelfailed));
    // The worker's reason comes just before the failure on the same queue.
    connect(text, &TrelText3dModelInstance::labelFailedBecause, this,
            [this](const QString &reason) { m_failureReason = reason; });
    m_wiring.wireFrame('C', 10,
                       connect(text, &TrelText3dModelInstance::addTextFinsh, view,
                               &TrelWorldView::onCanAddTextToModel));
    // The merged model and the clicked model it replaces come together, so that they are
    // one undo step.
    m_wiring.wireFrame('K', 4,
                       connect(text, &TrelText3dModelInstance::BoolOperateModelReplacing,
                               m_widget->meshTools(), &TrelMeshTools::onEditResultReplacing));
    m_wiring.wireFrame('L', 1,
                       connect(text, &TrelText3dModelInstance::setUIstate, m_widget->meshTools(),
                               &TrelMeshTools::updateUIWhenBoolOperate));
    m_wiring.wireFrame('L', 2,
                       connect(text, &TrelText3dModelInstance::endUIset, m_widget->meshTools(),
                               &TrelMeshTools::updateUIAfterBoolOperate));
    m_wiring.wireFrame('L', 11,
                       connect(this, &TrelTextTools::modelForAddFont, m_widget,
                               &TrelMainWidget::onSetWorkFlowStateDisable));
}

void TrelTextTools::onChangeFontProperty(TrelFontProperty property)
{
    emit changeModleProperty(property);
}

void TrelTextTools::onSelectModelForAddFont(QList<trelFontMatrixProperty> *placement,
                                            TrelModelInstance *model)
{
    emit modelForAddFont(placement, model);
    emit m_widget->meshTools()->setUIstate();
}

void TrelTextTools::onaddlabelfailed()
{
    const QString reason = std::exchange(m_failureReason, QString());
    m_widget->meshTools()->warnToolFailed(reason.isEmpty() ? m_parts.texts.strLabelFailed
                                                           : m_parts.texts.strLabelFailed
                                                                 + QLatin1Char('\n') + reason);
}

#include "moc_TrelTextTools.cpp"
