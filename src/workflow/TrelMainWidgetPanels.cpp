#include "workflow/TrelMainWidget.h"

#include "meshfix/TrelModelRepair.h"
#include "meshfix/ui/TrelDevelopToolModelWnd.h"
#include "meshfix/ui/halvoWidget.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "meshtools/ui/TrelBoolDiffDialog.h"
#include "scene/TrelModelInstanceManager.h"
#include "view/TrelWorldView.h"

#include <QPropertyAnimation>
#include <QPushButton>

// The external-tool and developer panels: no button of the bars reaches them, only their
// modes (21 and 22).

void TrelMainWidget::makeDeveloperPanels()
{
    TrelModelInstanceManager *instances = getModelInstanceManager();
    halvoPanel = new halvoWidget(this);
    m_slides.halvoAnim = new QPropertyAnimation(halvoPanel, "pos", this);
    halvoPanel->hide();
    instances->registerUIDelegate(halvoPanel);

    developToolWnd = new TrelDevelopToolModelWnd(worldView);
    m_slides.developToolAnim = new QPropertyAnimation(developToolWnd, "pos", this);
    developToolWnd->hide();
    instances->registerUIDelegate(developToolWnd);
    TrelModelDataToOffFormat *mesh = m_jobs.meshWorker;
    TrelModelRepair *repair = m_jobs.modelRepair;
    if (boolDiffDialog)
        wireFrame('I', 3,
                  connect(boolDiffDialog, &TrelBoolDiffDialog::updatUI, developToolWnd,
                          &TrelDevelopToolModelWnd::compute_Finish));
    wireFrame('I', 4, connect(developToolWnd, &TrelDevelopToolModelWnd::sigDiffModel, this, [this] {
                  if (!boolDiffDialog)
                      return;
                  boolDiffDialog->show();
                  boolDiffDialog->flushModelList();
              }));
    if (mesh) {
        wireFrame('I', 5,
                  connect(developToolWnd, &TrelDevelopToolModelWnd::sigUnionModel, mesh,
                          &TrelModelDataToOffFormat::unionModel));
        wireFrame('I', 6,
                  connect(developToolWnd, &TrelDevelopToolModelWnd::sigIntersectModel, mesh,
                          &TrelModelDataToOffFormat::intersectModel));
        wireFrame('I', 7,
                  connect(mesh, &TrelModelDataToOffFormat::boolComputeFinish, developToolWnd,
                          &TrelDevelopToolModelWnd::compute_Finish));
    }
    wireFrame('I', 8,
              connect(developToolWnd, &TrelDevelopToolModelWnd::sigRepairModels, repair,
                      &TrelModelRepair::repair));
    wireFrame('I', 9,
              connect(repair, &TrelModelRepair::repairFinish, developToolWnd,
                      &TrelDevelopToolModelWnd::compute_Finish));
    wireFrame('I', 10,
              connect(developToolWnd, &TrelDevelopToolModelWnd::finishRepairModel, this,
                      &TrelMainWidget::updateUIAfterBoolOperate));
    // The panel's exporter counts its own files (the panel makes that row itself).
    wireFrame('I', 11,
              connect(developToolWnd->loader(), &TrelModelLoader::loadModelFinished, this,
                      &TrelMainWidget::onLoadingModelFinished));
}

void TrelMainWidget::showExternalToolPanel()
{
    if (!halvoPanel)
        return;
    halvoPanel->setVisible(true);
    halvoPanel->raise();
    QPushButton *button = m_buttons.halvoBtn;
    const int bx = button ? button->x() : 0;
    const int by = button ? button->y() : 0;
    const int bw = button ? button->width() : 0;
    const int centre = bx + 40 + bw / 2;
    const int x = centre > width() ? width() - halvoPanel->width()
                                   : int(bx + 40 - halvoPanel->width() / 2.0);
    const QPoint at(x, by + 100);
    if (!m_slides.halvoAnim) {
        halvoPanel->move(at);
        return;
    }
    m_slides.halvoAnim->stop();
    m_slides.halvoAnim->setDuration(300);
    m_slides.halvoAnim->setStartValue(at);
    m_slides.halvoAnim->setEndValue(at);
    m_slides.halvoAnim->start();
}

void TrelMainWidget::showDeveloperPanel()
{
    if (!developToolWnd)
        return;
    developToolWnd->show();
    developToolWnd->raise();
    QPushButton *button = m_buttons.developTool;
    const int bx = button ? button->x() : 0;
    const int by = button ? button->y() : 0;
    const int x = int(bx + 40 - developToolWnd->width() / 2.0);
    const QPoint from(x, by - developToolWnd->height());
    const QPoint to(x, by);
    if (!m_slides.developToolAnim) {
        developToolWnd->move(to);
        return;
    }
    m_slides.developToolAnim->stop();
    m_slides.developToolAnim->setDuration(300);
    m_slides.developToolAnim->setStartValue(from);
    m_slides.developToolAnim->setEndValue(to);
    m_slides.developToolAnim->start();
}
