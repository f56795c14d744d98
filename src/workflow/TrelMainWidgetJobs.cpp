/*
 * Carries out the window's hot keys and the removal of models, and holds small helpers for the
 * progress bar and for finding a tool button. A key event is mapped to a HotKey by TrelJobRules,
 * and the switch then drives a manager, a view tool, the right panel or a button. Where a button
 * stands for the action, the key goes through the button, so that the slots connected to it run as
 * they do for the mouse. Deleting has two entries, the Delete hot key and onDeleteKeyPressed; they
 * treat operationMode differently, but both take whole models away through removeSelectedModels.
 */
#include "workflow/TrelMainWidget.h"

#include "arrange/TrelModelLayout.h"
#include "arrange/ui/TrelDentalWin.h"
#include "modelio/TrelSTLExport.h"
#include "scene/TrelDialogs.h"
#include "scene/TrelDirectory.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "settings/TrelPrintSetting.h"
#include "slice/ui/TrelSliceView.h"
#include "support/TrelCreateSupports.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportParam.h"
#include "support/ui/TrelSupportUIContainer.h"
#include "view/TrelWorldView.h"
#include "widgets/TrelMessageBox.h"

#include "widgets/TrelProgressBar.h"
#include "workflow/RightTools.h"
#include "workflow/TrelJobRules.h"
#include "workflow/TrelOneClickPrintWidget.h"
#include "workflow/TrelViewTools.h"
#include "workflow/TrelWorkFlowWidget.h"
#include <utility>

#include <QDebug>
#include <QKeyEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPushButton>
#include <QSurfaceFormat>

// Progress and hot keys.

void TrelMainWidget::setProgress(const QString &caption, int percent)
{
    // Progress that arrives while there is no bar is dropped, not kept for later.
    if (m_progressBar)
        m_progressBar->setInfo(caption, percent);
}

QPushButton *trelButtonOrNamed(const QObject *root, QPushButton *member, const char *objectName)
{
    if (member)
        return member;
    // The search covers all descendants of root, not just its direct children, and can still give
    // null, so callers have to test the result. root is used only when member is null, and must be
    // valid then.
    return root->findChild<QPushButton *>(QString::fromLatin1(objectName));
}

// --- keys ----------------------------------------------------------------------------------

namespace {

// A full click: the button toggles and emits its signals.
void clickIfEnabled(QPushButton *button)
{
    if (button && button->isEnabled())
        button->click();
}

// The tool letter's toggle: the click signal first, then the new check state.
void toggleIfEnabled(QPushButton *button)
{
    if (!button || !button->isEnabled())
        return;
    // Read once before the signal, because a slot of clicked may change the check state itself.
    // With an unchecked button, clicked(true) goes out while isChecked() is still false, and only
    // then does setChecked(true) raise toggled. QPushButton::click() does it the other way round:
    // the state changes first.
    const bool checked = button->isChecked();
    emit button->clicked(!checked);
    button->setChecked(!checked);
}

} // namespace

void TrelMainWidget::onHotKeyPressed(QKeyEvent *event)
{
    if (!event || !isVisible())
        return;
    using TrelJobRules::HotKey;
    TrelModelInstanceManager *instances = getModelInstanceManager();
    // The three buttons whose click is the action; before the tool bar exists, the action.
    auto emitClicked = [this](QPushButton *member, const char *name, auto fallback) {
        // Raises the signal alone: unlike click(), this does not ask whether the button is enabled
        // and leaves its pressed and checked states as they are.
        if (QPushButton *button = trelButtonOrNamed(this, member, name))
            emit button->clicked(false);
        else
            fallback();
    };
    auto viaRightPanel = [this](void (RightTools::*action)()) {
        if (rightTools)
            (rightTools->*action)();
    };

    // A tool letter's button, by member or, before the tool bar exists, by object name.
    auto toolKeyButton = [this](HotKey tool) {
        // The rows hold pointers to members, not buttons. The table can therefore be static and
        // still read m_buttons at each key press, finding a button that was created after the
        // table was first used.
        static const struct
        {
            HotKey key;
            QPushButton *TrelToolBarButtons::*member;
            const char *name;
        } tools[] = {
            {HotKey::MoveTool, &TrelToolBarButtons::leftToolMove, "LeftToolMove"},
            {HotKey::QuickPrintTool, &TrelToolBarButtons::leftToolOnePrint, "LeftToolOnePrint"},
            {HotKey::RotateTool, &TrelToolBarButtons::leftToolRot, "LeftToolRot"},
            {HotKey::SizeTool, &TrelToolBarButtons::leftToolSize, "LeftToolSize"},
            {HotKey::SupportTool, &TrelToolBarButtons::leftToolSupport, "LeftToolSupport"},
        };
        for (const auto &row : tools)
            if (row.key == tool)
                return trelButtonOrNamed(this, m_buttons.*row.member, row.name);
        // The cast keeps the lambda's return type the same on both paths; a plain nullptr would
        // have a type of its own and the deduction would fail.
        return static_cast<QPushButton *>(nullptr);
    };

    const HotKey key = TrelJobRules::hotKeyFor(event->key(), event->modifiers());
    // There is no default on purpose of coverage: with every HotKey listed, a compiler can warn
    // when a new one is added without a case.
    switch (key) {
    case HotKey::None:
        break;
    case HotKey::SelectAll:
        instances->selectAllInstances();
        break;
    case HotKey::LeftView:
        m_viewTools->onClickedLeftView();
        break;
    case HotKey::RightView:
        m_viewTools->onClickedRightView();
        break;
    case HotKey::TopView:
        m_viewTools->onClickedTopView();
        break;
    case HotKey::HomeView:
        m_viewTools->onClickedHome();
        break;
    case HotKey::FrontView:
        m_viewTools->onClickedFrontView();
        break;
    case HotKey::DeselectAll:
        instances->deselectAllInstances();
        break;
    case HotKey::Copy:
        viaRightPanel(&RightTools::procInstancesCopy);
        break;
    case HotKey::MirrorX:
        viaRightPanel(&RightTools::procInstancesMirror_x);
        break;
    case HotKey::MirrorY:
        viaRightPanel(&RightTools::procInstancesMirror_y);
        break;
    case HotKey::MirrorZ:
        viaRightPanel(&RightTools::procInstancesMirror_z);
        break;
    case HotKey::SaveAs:
        emitClicked(m_buttons.topToolSaveAs, "TopToolSaveAs", [this] { sceneSaveAs(); });
        break;
    case HotKey::NewProject:
        emitClicked(m_buttons.topToolNew, "TopToolNew", [this] { sceneCreate(); });
        break;
    case HotKey::CancelAll:
        cancelAllStuff();
        break;
    case HotKey::Save:
        sceneSave();
        break;
    case HotKey::Open:
        onOpenButtonClicked();
        break;
    case HotKey::Redo:
        on_redobtn_clicked();
        break;
    case HotKey::Undo:
        on_undobtn_clicked();
        break;
    case HotKey::ExportStl:
        emitClicked(m_buttons.topToolExportSTL, "TopToolExportSTL",
                    [this] { m_printJobs->exportSTL(); });
        break;
    case HotKey::MoveTool:
    case HotKey::RotateTool:
        clickIfEnabled(toolKeyButton(key));
        break;
    case HotKey::QuickPrintTool:
    case HotKey::SizeTool:
    case HotKey::SupportTool:
        toggleIfEnabled(toolKeyButton(key));
        break;
    case HotKey::Delete:
        // In these modes the hot key removes nothing. Selected supports are deleted by
        // onDeleteKeyPressed, not from here.
        if (operationMode == TrelOperationMode::SupportEdit
            || operationMode == TrelOperationMode::Text || operationMode == TrelOperationMode::Idle)
            break;
        // Trimming deletes marked faces, never whole models: the break is taken even when there is
        // no view to ask.
        if (operationMode == TrelOperationMode::Trimming) {
            if (worldView)
                worldView->deleteSelectModelTrangleFace();
            break;
        }
        removeSelectedModels();
        break;
    }
}

void TrelMainWidget::removeSelectedModels()
{
    TrelModelInstanceManager *instances = getModelInstanceManager();
    // A generation running on the worker must not go on working on a model that left.
    if (m_supportTools->isSupportGenerationRunning() && m_jobs.createSupports()) {
        // Has to come before the removal, while the manager's selection still names the models
        // that are leaving. The call is direct because a queued one would wait until the running
        // generation had returned to its event loop.
        for (TrelModelInstance *instance : instances->getSelectedInstance())
            m_jobs.createSupports()->dropInstance(instance);
    }
    instances->removeSelectedInstanceEntryList();
}

void TrelMainWidget::onDeleteKeyPressed()
{
    TrelModelInstanceManager *instances = getModelInstanceManager();
    switch (operationMode) {
    case TrelOperationMode::Text:
    case TrelOperationMode::Idle:
        return;
    case TrelOperationMode::SupportEdit:
        getSupportManager()->onDeletedSelectedSupportInstance();
        return;
    case TrelOperationMode::ScanToModel:
        // The models go only if the view has no edge triangles to delete, or if there is no view;
        // otherwise just the faces are removed and the models stay.
        if (worldView && worldView->deleteEdgeTriangles())
            worldView->deleteSelectModelTrangleFace();
        else
            removeSelectedModels();
        return;
    default:
        removeSelectedModels();
        // Asked after the removal, so the answer reflects what is left: deleting the last model
        // gives false and turns slicing off, deleting one of two gives true.
        if (rightTools)
            emit rightTools->slicingBtnEnabled(instances->hasInstance());
        return;
    }
}

// --- STL export ----------------------------------------------------------------------------
