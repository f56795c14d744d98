/*
 * Builds the window's tool panels and the repair worker, ties them to the scene managers through
 * signals and delegate registration, and takes the registrations back on release. InitFrame makes
 * the slide and view panels first, because the connections after them already use those panels,
 * then wires the repair worker, then lets the tool classes make their parts, and starts the tool
 * threads as its last step. releaseFramePanels undoes the manager side of this. The short methods
 * at the end let other code raise the window's signals, read its panel pointers or follow its
 * language.
 */
#include "workflow/TrelMainWidget.h"

#include "arrange/TrelDantalModlePosSeting.h"
#include "arrange/ui/TrelDentalWin.h"
#include "dental/ui/DentalEditor.h"
#include "dental/ui/InlayGeneration.h"
#include "dental/ui/TrelScanDentalModelReapairForm.h"
#include "labels/ui/TrelFontWidget.h"
#include "meshfix/TrelHollow.h"
#include "meshfix/TrelModelRepair.h"
#include "meshfix/ui/TrelDevelopToolModelWnd.h"
#include "meshfix/ui/TrelHollowUI.h"
#include "meshfix/ui/TrelRepairModelWnd.h"
#include "meshfix/ui/deletemodeltrangleWidget.h"
#include "meshfix/ui/halvoWidget.h"
#include "meshtools/TrelBoolOperationHelper.h"
#include "meshtools/TrelMeshToolEntries.h"
#include "meshtools/TrelModeSpliteHelper.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "meshtools/ui/TrelBoolDiffDialog.h"
#include "meshtools/ui/TrelDigHoleWidget.h"
#include "meshtools/ui/TrelSpliteView.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "slice/ui/TrelSliceView.h"
#include "support/TrelCreateSupports.h"
#include "support/TrelSupportManager.h"
#include "support/ui/TrelSupportUIContainer.h"
#include "view/TrelWorldView.h"
#include "widgets/TrelMessageBox.h"
#include "workflow/RightTools.h"
#include "workflow/TrelCopyUI.h"
#include "workflow/TrelWorkFlowWidget.h"

#include <QDebug>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QThread>
#include <QUndoStack>

#include <utility>

// The frame step: the tool panels, the repair worker, and the areas that make their tools.

void TrelMainWidget::InitFrame()
{
    TrelModelInstanceManager *instances = getModelInstanceManager();
    TrelSupportManager *supports = getSupportManager();
    makeSlidePanels();
    makeViewPanels();

    // The repair of defective models of a load runs on the main worker thread.
    m_jobs.makeRepairWorker(instances);
    // The repair object goes with its thread: Qt still carries out deferred deletes once finished
    // has been emitted, so the object is destroyed on the thread it worked on.
    m_wiring.wireFrame('G', 9,
                       connect(m_jobs.workerThread(), &QThread::finished, m_jobs.modelRepair(),
                               &QObject::deleteLater));
    // Directly, ahead of the queued start: a cancel from the request on reaches it.
    TrelWiringRecord::checked(connect(this, &TrelMainWidget::repair, m_jobs.modelRepair(),
                                      &TrelModelRepair::repairRequested, Qt::DirectConnection),
                              "repair/repairRequested");
    // One emission of repair therefore does two things: repairRequested has already run on the
    // emitting thread, while CGALrepair waits in the worker's event queue behind whatever it is
    // still doing.
    m_wiring.wireFrame(
        'G', 5,
        connect(this, &TrelMainWidget::repair, m_jobs.modelRepair(), &TrelModelRepair::CGALrepair));
    m_wiring.wireFrame('G', 6,
                       connect(this, &TrelMainWidget::setModelInstance, m_jobs.modelRepair(),
                               &TrelModelRepair::setModelInstance));
    // A cancelled repair ends in repairFailed, not in repairFinished, so code waiting for the end
    // of a repair has to handle both.
    m_wiring.wireFrame('G', 7,
                       connect(m_jobs.modelRepair(), &TrelModelRepair::cancelRepairTask, this,
                               &TrelMainWidget::repairFailed));
    m_wiring.wireFrame('G', 8,
                       connect(m_jobs.modelRepair(), &TrelModelRepair::repairFinished, this,
                               &TrelMainWidget::repairFinished));

    m_wiring.wireFrame('M', 4,
                       connect(supportPanel, &TrelSupportUIContainer::updateWidgetSize, this,
                               &TrelMainWidget::updateWidgetsSize));
    m_wiring.wireFrame('M', 5,
                       connect(supportPanel, &TrelSupportUIContainer::changeOperationMode, this,
                               &TrelMainWidget::onChangeOperationMode));
    // The panel's size request is passed on through this same signal of the window; raising it
    // once by hand gives the listeners a first layout without waiting for the panel to ask.
    emit updateWidgetsSize();
    // The link runs both ways: the panel is given the managers to work on, and the managers are
    // given the panel to notify. Both registrations have their counterpart in releaseFramePanels.
    supportPanel->setModelInstanceObserver(instances);
    supportPanel->setSupportInstanceObserver(supports);
    instances->registerUIDelegate(supportPanel);
    supports->addUIDelegate(supportPanel);

    // The model list follows the scene, and the scene the list's requests.
    instances->setModelManagerWid(rightTools);
    m_wiring.wireFrame('M', 6,
                       connect(rightTools, &RightTools::opereteModelInstances, this,
                               &TrelMainWidget::procOpereteModelInstances));
    m_wiring.wireFrame('M', 7,
                       connect(rightTools, &RightTools::selectOrNotSelectModelItem, this,
                               &TrelMainWidget::procSelectOrNotSelectInstance));
    m_wiring.wireFrame('M', 8,
                       connect(m_jobs.modelRepair(), &TrelModelRepair::repairFinish1, rightTools,
                               &RightTools::refresh_NeedRetopo));

    instances->registerUIDelegate(copyUI);
    m_wiring.wireFrame('M', 1,
                       connect(copyUI, &TrelCopyUI::sendCopyModelNumber, this, [this](int count) {
                           // One Copy is one step whatever its number: eight copies would
                           // otherwise fill the whole history and push the model's own
                           // steps off it.
                           undoStack->beginMacro(QString());
                           // Whatever duplicate pushes becomes a child of the open macro, so a
                           // single undo takes back all the copies. beginMacro and endMacro must
                           // stay paired: QUndoStack refuses undo and redo while a macro is open,
                           // so an early return between them would leave the history locked.
                           getModelInstanceManager()->duplicate(count);
                           rightTools->setUIListWidgetCurrentRow(0);
                           undoStack->endMacro();
                       }));

    // The tool threads are appended in the order they start: text, mesh processing,
    // drilling, split, hollow.
    m_textTools->makeTextTool();
    m_meshTools->makeMeshTools();
    m_dentalTools->makeDentalPanel();
    m_dentalTools->makeInlayAndEditorPanels();
    m_meshTools->wireEditorTools();
    makeDeveloperPanels();
    makeQuickPrintPanel();
    // Registered once already: the managers keep one entry, so each is told once.
    instances->registerUIDelegate(digHoleWidget);
    instances->registerUIDelegate(spliteView);

    // Stays behind the make calls above, since they fill the list of threads; a thread appended
    // afterwards would not be reached by this call.
    m_jobs.startToolThreads();
}

// Takes the panels off the managers' lists so that neither notifies a panel that is about to go.
// Both managers are used here and must still be alive. Panels that were not made are skipped, so a
// partly built frame can be released too.
void TrelMainWidget::releaseFramePanels()
{
    // Handled apart from the loop because this panel is registered with both managers.
    if (supportPanel) {
        getModelInstanceManager()->unregisterUIDelegate(supportPanel);
        getSupportManager()->removeUIDelegate(supportPanel);
    }
    // Naming the element type converts each panel to its delegate base. A null pointer stays null
    // through that conversion, so the test in the loop also holds for a panel that does not exist.
    for (TrelUIDelegate *panel : std::initializer_list<TrelUIDelegate *>{
             copyUI, hollowUI, repairModelWnd, triangleWidget, spliteView, digHoleWidget,
             dentalEditor, scanDentalForm, halvoPanel, developToolWnd})
        if (panel)
            getModelInstanceManager()->unregisterUIDelegate(panel);
    getModelInstanceManager()->setModelManagerWid(nullptr);
    getModelInstanceManager()->setMeshToolHooks(nullptr);
}

void TrelMainWidget::relayoutFrame()
{
    // Qt sends no resize event while the size is unchanged, so the handler is called directly,
    // with the current size as both new and old. The layout is done when this returns; code in
    // resizeEvent that compares the two sizes will see no difference.
    QResizeEvent relayout(size(), size());
    resizeEvent(&relayout);
}

TrelToolPanels TrelMainWidget::toolPanels() const
{
    // Filled by position, so the order must follow the fields of TrelToolPanels. The pointers are
    // those held at the moment of the call; a panel made later is not in a result taken earlier.
    return {supportPanel,   dentalWin,      inlayGeneration, dentalEditor,
            repairModelWnd, triangleWidget, hollowUI,        boolDiffDialog,
            spliteView,     scanDentalForm, digHoleWidget};
}

void TrelMainWidget::startQuickPrintSupports()
{
    m_supportTools->startQuickPrintSupports();
}

void TrelMainWidget::announceOperationMode(int mode)
{
    // Only tells the listeners: the operationMode member, which the delete keys go by, is not set
    // here.
    emit operationModeChanged(mode);
}

void TrelMainWidget::announceDefaultTool(int id, bool checked)
{
    emit buttonToggledDefult(id, checked);
}

void TrelMainWidget::announceRightPanel(bool checked)
{
    emit m_rightButtonClicked(checked);
}

void TrelMainWidget::askForHelp()
{
    emit sig_showHelpWnd();
}

void TrelMainWidget::askForSoftwareSettings()
{
    emit sig_showSofeWareSetWnd();
}

QMetaObject::Connection
TrelMainWidget::followLanguage(QObject *context,
                               std::function<void(const QString &language)> follow)
{
    // The connection ends by itself when context is destroyed, and follow runs on the thread
    // context lives on; the returned handle allows an earlier disconnect. context must not be
    // null, or nothing is connected. follow is first called at the next language change, not with
    // the current language.
    return connect(this, &TrelMainWidget::sig_language, context, std::move(follow));
}
