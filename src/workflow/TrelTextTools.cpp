#include "workflow/TrelTextTools.h"

#include "labels/TrelText3dModelInstance.h"
#include "labels/ui/TrelFontWidget.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "settings/TrelPrintSetting.h"
#include "view/TrelWorldView.h"
#include "workflow/TrelFrame.h"
#include "workflow/TrelJobWorkers.h"
#include "workflow/TrelMainWidgetTexts.h"
#include "workflow/TrelMeshTools.h"
#include "workflow/TrelWiringRecord.h"

#include <QThread>

#include <utility>

TrelTextTools::TrelTextTools(TrelFrame &frame)
    : QObject(frame.frameWidget())
    , m_frame(frame)
    , m_wiring(frame.wiringRecord())
{}

void TrelTextTools::makeTextTool()
{
    TrelWorldView *view = m_frame.view();
    TrelFontWidget *font = m_frame.textPanel();
    TrelPrintSetting *settings = m_frame.settingsPage();
    TrelModelInstanceManager *instances = m_frame.getModelInstanceManager();
    // The font, the letters' placement and the clicked model cross the threads queued.
    TrelText3dModelInstance::registerMetaTypes();
    TrelJobWorkers::registerQueuedTypes();

    TrelText3dModelInstance *text
        = m_frame.jobWorkers().makeText3dWorker(view, instances, m_frame.frameWidget());

    m_wiring.wireFrame('C', 1,
                       connect(view, &TrelWorldView::ChangeFontProperty, this,
                               &TrelTextTools::onChangeFontProperty));
    m_wiring.wireFrame('C', 2,
                       connect(font, SIGNAL(changeFontProperty(TrelFontProperty)), view,
                               SLOT(onChangeFontProperty(TrelFontProperty))));
    m_wiring.wireFrame('C', 3, m_frame.followLanguage(font, [font](const QString &language) {
        font->onSetLanguage(language);
    }));
    m_wiring.wireFrame('C', 4,
                       m_frame.followLanguage(settings, [settings](const QString &language) {
                           settings->setLanguage(language);
                       }));
    // The view's letter names are not needed: the worker builds the letters again.
    m_wiring.wireFrame(
        'C', 5,
        connect(view, &TrelWorldView::text3DUnionModel, this,
                [this](QList<trelFontMatrixProperty> *placement, TrelModelInstance *target,
                       const QList<QString> &) { onSelectModelForAddFont(placement, target); }));
    connect(view, &TrelWorldView::textLabelDoesNotFit, this, [this] {
        m_frame.meshTools()->warnToolFailed(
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
                       connect(font, &TrelFontWidget::sendRadioCheck, text,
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
                               m_frame.meshTools(), &TrelMeshTools::onEditResultReplacing));
    m_wiring.wireFrame('L', 1,
                       connect(text, &TrelText3dModelInstance::setUIstate, m_frame.meshTools(),
                               &TrelMeshTools::updateUIWhenBoolOperate));
    m_wiring.wireFrame('L', 2,
                       connect(text, &TrelText3dModelInstance::endUIset, m_frame.meshTools(),
                               &TrelMeshTools::updateUIAfterBoolOperate));
    m_wiring.wireFrame('L', 11,
                       connect(this, &TrelTextTools::modelForAddFont, m_frame.frameWidget(),
                               [this] { m_frame.onSetWorkFlowStateDisable(); }));
}

void TrelTextTools::onChangeFontProperty(TrelFontProperty property)
{
    emit changeModleProperty(property);
}

void TrelTextTools::onSelectModelForAddFont(QList<trelFontMatrixProperty> *placement,
                                            TrelModelInstance *model)
{
    emit modelForAddFont(placement, model);
    emit m_frame.meshTools()->setUIstate();
}

void TrelTextTools::onaddlabelfailed()
{
    const QString reason = std::exchange(m_failureReason, QString());
    m_frame.meshTools()->warnToolFailed(reason.isEmpty() ? m_frame.texts().strLabelFailed
                                                         : m_frame.texts().strLabelFailed
                                                               + QLatin1Char('\n') + reason);
}

#include "moc_TrelTextTools.cpp"
