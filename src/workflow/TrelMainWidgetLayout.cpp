#include "workflow/TrelMainWidget.h"

#include "scenegraph/TrelProgressHandler.h"
#include "view/TrelWorldView.h"
#include "widgets/TrelProgressBar.h"
#include "workflow/RightTools.h"
#include "workflow/TrelWorkFlowWidget.h"
#include "workflow/printerSettingInfoWidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QUndoStack>

// Tool bars, the frame's layout and the texts of the whole widget.

void TrelMainWidget::InitTopTools() {}

void TrelMainWidget::InitLeftTools() {}

void TrelMainWidget::InitToolsWidgets() {}

void TrelMainWidget::InitToolsTabWidgets() {}

void TrelMainWidget::InitLayout()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(worldView);
}

void TrelMainWidget::InitRightMenu() {}

void TrelMainWidget::InitProbar()
{
    auto *bar = new TrelProgressBar(this);
    bar->setFixedSize(400, 50);
    auto *cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("cancel_job"));
    cancel->setFixedSize(15, 15);
    bar->setCancelButton(cancel);
    bar->setInfo(QString(), 0);
    m_progressBar = bar;
    probar_wid = bar;
}

void TrelMainWidget::retranslateUi(const QString &) {}

void TrelMainWidget::onMainWinSizeChanged(int) {}

void TrelMainWidget::onSliderLostFocus() {}

void TrelMainWidget::onSliderDownPlaneChanged(int) {}

void TrelMainWidget::onSliderUpPlaneChanged(int) {}

void TrelMainWidget::onClickedHome()
{
    worldView->BottomView();
}

void TrelMainWidget::onClickedLeftView()
{
    worldView->LeftView();
}

void TrelMainWidget::onClickedRightView()
{
    worldView->RightView();
}

void TrelMainWidget::onClickedTopView()
{
    worldView->TopView();
}

void TrelMainWidget::onClickedFrontView()
{
    worldView->FrontView();
}

void TrelMainWidget::onClickedNextState()
{
    btnSetDown(false, 0);
    changeToNextState();
}

void TrelMainWidget::onClickedPreState()
{
    btnSetDown(false, 0);
    changeToPreState();
}

void TrelMainWidget::onClickedLastState()
{
    changeToLastState();
}

void TrelMainWidget::onRightBtnClicked(bool) {}

void TrelMainWidget::onHelpWndshow()
{
    emit sig_showHelpWnd();
}

void TrelMainWidget::onSoftWareSetWndshow()
{
    emit sig_showSofeWareSetWnd();
}

void TrelMainWidget::onPrintSettingInfoWndshow() {}

void TrelMainWidget::disableUndoRedoBtn()
{
    if (topToolUndo)
        topToolUndo->setEnabled(false);
    if (topToolRedo)
        topToolRedo->setEnabled(false);
}

void TrelMainWidget::enableUndoRedoBtn()
{
    if (topToolRedo)
        topToolRedo->setEnabled(undoStack->canRedo());
    if (topToolUndo)
        topToolUndo->setEnabled(undoStack->canUndo());
}

void TrelMainWidget::changeRedoStatus(bool status)
{
    if (topToolRedo)
        topToolRedo->setEnabled(status);
}

void TrelMainWidget::changeUndoStatus(bool status)
{
    if (topToolUndo)
        topToolUndo->setEnabled(status);
}

void TrelMainWidget::on_redobtn_clicked()
{
    undoStack->redo();
}

void TrelMainWidget::on_undobtn_clicked()
{
    undoStack->undo();
}

void TrelMainWidget::deleteCurSelectModel()
{
    onDeleteKeyPressed();
}

void TrelMainWidget::updateUIForDefaultMode() {}

void TrelMainWidget::on_Rightbtn_clicked(QPoint) {}

void TrelMainWidget::onLoginBtnClicked() {}

void TrelMainWidget::resizeEvent(QResizeEvent *event)
{
    if (m_progressBar) {
        const int x = int(width() / 2.0 - m_progressBar->width() / 2.0);
        m_progressBar->move(x, height() - 123);
        if (QPushButton *cancel = m_progressBar->cancelButton())
            cancel->move(x + m_progressBar->width() - 1, height() - 123);
    }
    // A first placement until the tool bars have their own: the step bar on top in the
    // middle, the printer strip waiting below the view, the panel on the right.
    if (workFlowWidget) {
        workFlowWidget->adjustSize();
        workFlowWidget->move((width() - workFlowWidget->width()) / 2, 10);
        workFlowWidget->raise();
    }
    if (printerInfoWidget && worldView && !printerInfoWidget->isVisible())
        printerInfoWidget->move((worldView->width() - printerInfoWidget->width()) / 2,
                                worldView->height() + 1);
    if (rightTools && worldView)
        rightTools->move(worldView->width() - rightTools->width() - 10, 80);
    QWidget::resizeEvent(event);
}

void TrelMainWidget::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
}
