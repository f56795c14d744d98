#include "workflow/TrelMainWidget.h"

#include "workflow/TrelWorkFlowWidget.h"

#include "meshfix/ui/TrelRepairModelWnd.h"
#include "scene/TrelModelInstanceManager.h"
#include "workflow/RightTools.h"

#include <QKeyEvent>

// Work-flow steps and operation modes.

void TrelMainWidget::changeState(int step)
{
    currentWorkFlow = step;
    emit sig_workFlowWidgetSet(step);
}

void TrelMainWidget::showToolWidget(int) {}

void TrelMainWidget::btnSetDown(bool, int) {}

void TrelMainWidget::btnsetEnabled(bool) {}

void TrelMainWidget::changeToNextState() {}

void TrelMainWidget::changeToPreState() {}

void TrelMainWidget::changeToLastState() {}

void TrelMainWidget::onWorkFlowChangeState(int step)
{
    btnSetDown(false, 0);
    changeState(step);
}

void TrelMainWidget::onSetWorkFlowType(int type)
{
    workFlowType = type;
    if (workFlowWidget)
        workFlowWidget->setWorkFlowType(type);
}

void TrelMainWidget::onPrintSettingState(bool) {}

void TrelMainWidget::onUpdatePrinterSettingInfo() {}

void TrelMainWidget::updatePrinterInfo(QString printerType, QString serialNumber,
                                       QString manufacturer, QString profileName)
{
    if (operationMode == 5)
        emit sig_PrinterInfo(printerType, serialNumber, manufacturer, profileName);
}

void TrelMainWidget::setPrintSettingSize(int) {}

void TrelMainWidget::showPrinterSettingNext(bool) {}

void TrelMainWidget::showPrinterInfoAndworkFlowTips(bool) {}

void TrelMainWidget::updateLaguage(QString language)
{
    emit sig_language(language);
}

void TrelMainWidget::onChangeOperationMode(int mode)
{
    onlyChangeOperationMode(mode);
}

void TrelMainWidget::onlyChangeOperationMode(int mode)
{
    operationMode = mode;
    emit operationModeChanged(mode);
}

void TrelMainWidget::hideAllWidget() {}

void TrelMainWidget::onToolBtnToggled(int, bool) {}

void TrelMainWidget::updateUIBeforeLoading() {}

void TrelMainWidget::updateUIAfterLoading() {}

void TrelMainWidget::updateUIBeforeWriting() {}

void TrelMainWidget::updateUIAfterWriting() {}

void TrelMainWidget::updateRightUIBeforeOperating() {}

void TrelMainWidget::updateUIBeforeExportSlice() {}

void TrelMainWidget::updateRightUIAfterOperating() {}

void TrelMainWidget::updateUIAfterSendSlice() {}

void TrelMainWidget::updateUI_Back() {}

void TrelMainWidget::cancelAllStuff() {}

void TrelMainWidget::procOpereteModelInstances(QList<TrelModelInstance *> instances, int code)
{
    TrelModelInstanceManager *manager = getModelInstanceManager();
    if (!manager)
        return;
    switch (code) {
    case 1:
        manager->hideInstances(instances);
        break;
    case 2:
        manager->duplicate();
        break;
    case 3: {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        onHotKeyPressed(&press);
        if (rightTools)
            emit rightTools->slicingBtnEnabled(manager->hasInstance());
        break;
    }
    case 4:
        manager->mirrorInstances(instances, 1);
        break;
    case 5:
        manager->mirrorInstances(instances, 2);
        break;
    case 6:
        manager->mirrorInstances(instances, 4);
        break;
    case 7:
        manager->floor();
        break;
    case 8:
        manager->updateMove(MoveCommand{});
        break;
    case 11:
        if (repairModelWnd)
            emit repairModelWnd->sigCGALRepairModel(1.0, 0);
        break;
    default:
        manager->showInstances(instances);
        break;
    }
}

void TrelMainWidget::procSelectOrNotSelectInstance(QList<TrelModelInstance *> instances, int)
{
    if (TrelModelInstanceManager *manager = getModelInstanceManager())
        manager->selectInstances(instances);
}

void TrelMainWidget::onSetWorkFlowStateDisable()
{
    if (workFlowWidget)
        workFlowWidget->setWorkFlowTypeAllEnable(false);
}

void TrelMainWidget::onSetWorkFlowStateEnable()
{
    if (workFlowWidget)
        workFlowWidget->setWorkFlowTypeAllEnable(true);
}
