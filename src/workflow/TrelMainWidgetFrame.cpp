#include "workflow/TrelMainWidget.h"

#include "meshfix/TrelModelRepair.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "support/TrelSupportManager.h"
#include "support/ui/TrelSupportUIContainer.h"
#include "view/TrelWorldView.h"
#include "workflow/RightTools.h"
#include "workflow/TrelCopyUI.h"

#include <QDebug>
#include <QPropertyAnimation>

// The tool panels and tool workers of the frame, and the handlers of the tool results.

namespace {

void checked(const QMetaObject::Connection &connection, const char *what)
{
    if (!connection)
        qWarning("TrelMainWidget: the frame's connection %s could not be made", what);
}

} // namespace

void TrelMainWidget::InitFrame()
{
    TrelModelInstanceManager *instances = getModelInstanceManager();
    TrelSupportManager *supports = getSupportManager();

    // The repair of defective models of a load runs on the main worker thread.
    modelRepair = new TrelModelRepair;
    modelRepair->setInstanceManager(instances);
    modelRepair->moveToThread(&workerThread);
    checked(connect(&workerThread, &QThread::finished, modelRepair, &QObject::deleteLater),
            "finished/deleteLater");
    checked(connect(this, &TrelMainWidget::repair, modelRepair, &TrelModelRepair::CGALrepair),
            "repair/CGALrepair");
    checked(connect(this, &TrelMainWidget::setModelInstance, modelRepair,
                    &TrelModelRepair::setModelInstance),
            "setModelInstance");
    checked(connect(modelRepair, &TrelModelRepair::cancelRepairTask, this,
                    &TrelMainWidget::repairFailed),
            "cancelRepairTask/repairFailed");
    checked(connect(modelRepair, &TrelModelRepair::repairFinished, this,
                    &TrelMainWidget::repairFinished),
            "repairFinished");

    supportPanel = new TrelSupportUIContainer(worldView);
    supportAnim = new QPropertyAnimation(supportPanel, "pos", this);
    supportPanel->hide();
    connect(supportPanel, &TrelSupportUIContainer::changeOperationMode, this,
            &TrelMainWidget::onChangeOperationMode);
    emit updateWidgetsSize();
    supportPanel->setModelInstanceObserver(instances);
    supportPanel->setSupportInstanceObserver(supports);
    instances->registerUIDelegate(supportPanel);
    supports->addUIDelegate(supportPanel);

    // The model list follows the scene, and the scene the list's requests.
    instances->setModelManagerWid(rightTools);
    connect(rightTools, &RightTools::opereteModelInstances, this,
            &TrelMainWidget::procOpereteModelInstances);
    connect(rightTools, &RightTools::selectOrNotSelectModelItem, this,
            &TrelMainWidget::procSelectOrNotSelectInstance);

    copyUI = new TrelCopyUI(this);
    instances->registerUIDelegate(copyUI);
    copyAnim = new QPropertyAnimation(copyUI, "pos", this);
    copyUI->hide();
    connect(copyUI, &TrelCopyUI::sendCopyModelNumber, this, [this](int count) {
        for (int i = 0; i < count; ++i)
            rightTools->procInstancesCopy();
        rightTools->setUIListWidgetCurrentRow(0);
    });
}

void TrelMainWidget::releaseFramePanels()
{
    if (supportPanel) {
        getModelInstanceManager()->unregisterUIDelegate(supportPanel);
        getSupportManager()->removeUIDelegate(supportPanel);
    }
    if (copyUI)
        getModelInstanceManager()->unregisterUIDelegate(copyUI);
    getModelInstanceManager()->setModelManagerWid(nullptr);
}

void TrelMainWidget::onArragementCobtextConstruced() {}

void TrelMainWidget::updateUIWhenBoolOperate() {}

void TrelMainWidget::updateUIAfterBoolOperate(bool) {}

void TrelMainWidget::updateWorldView()
{
    if (worldView)
        worldView->update();
}

void TrelMainWidget::onHollow(double wallThickness, bool closedBase)
{
    emit Hollow(wallThickness, closedBase);
    emit operationModeChanged(14);
    emit setUIstate();
}

void TrelMainWidget::onHollowErrText() {}

void TrelMainWidget::onaddlabelfailed() {}

void TrelMainWidget::onSelectScanModelForReapair(TrelModelInstance *, float, float, QVector3D,
                                                 QVector3D)
{
}

void TrelMainWidget::onSelectScanModelListForReapair(QList<TrelModelInstance *>, float, float,
                                                     QVector3D, QVector3D)
{
}

void TrelMainWidget::onReapairScanDentalModelFinsh(bool) {}

void TrelMainWidget::onCannotReapairScanDentalModel() {}

void TrelMainWidget::onUnionReapairScanDentalModelFinsh(TrelModelInstance *, QList<bool>, float,
                                                        float, QList<QVector3D> &)
{
}

void TrelMainWidget::onDigHoleFinish(bool) {}

void TrelMainWidget::onCannotDigHole() {}

void TrelMainWidget::onSpliteFinish(bool) {}

void TrelMainWidget::onCannotsplit() {}
