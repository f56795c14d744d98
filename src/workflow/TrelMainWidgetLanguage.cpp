/*
 * Renews the visible texts of the window, its panels and its workers after a language change. A
 * scope of "Position" or "OneQuickPrint" refreshes that one panel, and any other scope runs the
 * whole pass. Panels are called directly, while objects working on other threads get the call
 * posted to them, so their texts may change a little after this method has returned. tr() looks a
 * text up at the moment of the call, so the new translator has to be installed before
 * retranslateUi is called.
 */
#include "workflow/TrelMainWidget.h"

#include "arrange/TrelDantalModlePosSeting.h"
#include "arrange/TrelModelLayout.h"
#include "arrange/ui/TrelDentalWin.h"
#include "dental/ui/TrelScanDentalModelReapairForm.h"
#include "labels/ui/TrelFontWidget.h"
#include "meshfix/ui/TrelHollowUI.h"
#include "meshfix/ui/TrelRepairModelWnd.h"
#include "meshfix/ui/deletemodeltrangleWidget.h"
#include "meshtools/TrelModeSpliteHelper.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "meshtools/ui/TrelDigHoleWidget.h"
#include "meshtools/ui/TrelSpliteView.h"
#include "modelio/TrelModelLoader.h"
#include "network/ui/TrelLoginWindow.h"
#include "network/ui/TrelUserInfoDlg.h"
#include "settings/TrelPrintSetting.h"
#include "slice/TrelSliceWoker.h"
#include "slice/ui/TrelSliceView.h"
#include "support/TrelCreateSupports.h"
#include "support/ui/TrelSupportUIContainer.h"
#include "view/TrelPositionWin.h"
#include "view/TrelRotation.h"
#include "view/TrelSizeSetWin.h"
#include "workflow/TrelCopyUI.h"
#include "workflow/TrelFrameRules.h"
#include "workflow/TrelOneClickPrintWidget.h"
#include "workflow/TrelWorkFlowWidget.h"
#include "workflow/printerSettingInfoWidget.h"

#include <QAction>
#include <QFontInfo>
#include <QMenu>
#include <QPushButton>

#include <cmath>

// The language refresh of the window and of everything it owns.

namespace {

// An object on another thread takes its new texts there, between two of its jobs.
template<typename T>
void retranslateQueued(T *object, void (T::*method)())
{
    // The object is also the context of the posted call: if it is destroyed before its thread gets
    // to the event, Qt discards the call and the captured pointer is not used. A worker that does
    // not exist yet is skipped.
    if (object)
        QMetaObject::invokeMethod(
            object, [object, method] { (object->*method)(); }, Qt::QueuedConnection);
}

template<typename T>
void retranslateHere(T *panel)
{
    // A template because it needs no common base class, just a retranslateUi() without arguments.
    // The null test lets the full pass run before all panels have been created.
    if (panel)
        panel->retranslateUi();
}

} // namespace

void TrelMainWidget::retranslateUi(const QString &scope)
{
    // Both short cuts return before any shared text is touched. The two panels are also part of
    // the full pass below, so a caller needs no second call for them.
    if (scope == QLatin1String("Position")) {
        retranslateHere(positionWin);
        return;
    }
    if (scope == QLatin1String("OneQuickPrint")) {
        retranslateHere(quickPrintPanel);
        return;
    }

    // 1. What keeps texts of its own.
    retranslateQueued(m_jobs.createSupports(), &TrelCreateSupports::retranslateUI);
    if (sliceView)
        sliceView->retranslateText();
    retranslateText();
    retranslateQueued(m_jobs.modelLoader(), &TrelModelLoader::retranslateText);
    retranslateQueued(m_jobs.sliceWorker(), &TrelSliceWoker::retranslateText);
    if (userInfoDlg)
        userInfoDlg->retranslateUi();
    if (loginWindow)
        loginWindow->retranslateText();

    // 2 and 3. The tooltips; the arrangement job between the first and the others.
    auto tip = [](QPushButton *button, const QString &text) {
        // Buttons may be missing while the tool bar is not built, so each one is tested here and
        // not at the calls.
        if (button)
            button->setToolTip(text);
    };
    tip(m_buttons.topToolOpen, tr("Open"));
    // Only posted at this point: the tooltips that follow do not wait for the arrangement job to
    // take its texts.
    retranslateQueued(m_jobs.modelLayout(), &TrelModelLayout::retranslate);
    tip(m_buttons.topToolSave, tr("Save Project"));
    tip(m_buttons.topToolSaveAs, tr("Save Project As"));
    tip(m_buttons.topToolExportSTL, tr("Export STL"));
    tip(m_buttons.leftToolMove, tr("Position"));
    tip(m_buttons.leftToolRot, tr("Rotation"));
    tip(m_buttons.leftToolSupport, tr("Supports"));
    tip(m_buttons.leftToolSize, tr("Size"));
    tip(m_buttons.leftToolText3d, tr("Label"));
    // Disabled with fewer than two models; the tip says why.
    tip(m_buttons.leftToolInlayGeneration,
        tr("Inlay: subtract model B from model A (needs two models)"));
    tip(m_buttons.leftToolLogin, tr("Login"));
    tip(m_buttons.leftToolDentalsort, tr("Auto Arrange"));
    tip(m_buttons.leftToolScanDentalReapair, tr("Adding Base"));
    tip(m_buttons.leftToolHollow, tr("Hollow"));
    tip(m_buttons.topToolCopy, tr("Copy"));
    tip(m_buttons.deleteTrangleFaceBtn, tr("Trimming"));
    tip(m_buttons.sliceBtn, tr("Slice"));
    tip(m_buttons.leftToolBool, tr("Hole"));
    tip(m_buttons.leftToolSplit, tr("Split"));
    tip(m_buttons.topToolRepair, tr("Repair"));
    // Its icon fills the button: a caption would be drawn over it.
    tip(m_buttons.toolEditor, tr("Editor"));

    // 4. The tool panels.
    retranslateHere(quickPrintPanel);
    retranslateHere(sizeSetWin);
    retranslateHere(rotationWin);
    retranslateHere(positionWin);
    retranslateHere(supportPanel);
    retranslateHere(copyUI);
    retranslateHere(scanDentalForm);
    retranslateHere(hollowUI);
    retranslateHere(digHoleWidget);
    retranslateHere(spliteView);
    retranslateHere(fontWidget);
    retranslateHere(dentalWin);
    retranslateHere(repairModelWnd);

    // 5. The view's context menu.
    if (rightMenu) {
        // The first part of each pair is the action's fixed object name and is not translated; the
        // second is the text shown. Matching by the shown text would fail after the first change:
        // an action named "Copy" may by then read "Kopieren", yet its object name still matches.
        // Actions with other names keep their text.
        const std::pair<const char *, QString> items[] = {{"Copy", tr("Copy")},
                                                          {"Delete", tr("Delete")},
                                                          {"To Platform", tr("To Platform")},
                                                          {"Centered", tr("Centered")}};
        for (const auto &[name, text] : items)
            for (QAction *action : rightMenu->actions())
                if (action->objectName() == QLatin1String(name))
                    action->setText(text);
    }

    // 6. The texts of the tools' message boxes.
    m_texts.strOK = tr("OK");
    m_texts.strToolWarning = tr("Warning");
    m_texts.strRepairFailed = tr("Repair Failed. Please try another position.");
    m_texts.strDigHoleFailed = tr("Failed to dig holes. Please try another position.");
    m_texts.strSplitFailed = tr("Split Failed. Please try another position.");
    m_texts.strLabelFailed = tr("Label Failed. Please try another position.");
    m_texts.strHollowFailed = tr("Hollow Failed. Only one model can be hollowed out at a time!");

    // 7. Button texts.
    auto text = [](QPushButton *button, const QString &value) {
        if (button)
            button->setText(value);
    };
    text(m_buttons.developTool, tr("test tool"));
    text(m_buttons.halvoBtn, tr("Halvo"));
    text(m_buttons.nextState, tr("Next"));
    text(m_buttons.preState, tr("Back"));
    text(m_buttons.nextPrinterSetting, tr("Next"));

    // 8. The rest of what the window owns.
    retranslateHere(printSetting);
    retranslateHere(triangleWidget);
    retranslateHere(workFlowWidget);
    // The slice view is visited twice: its retranslateText() ran in the first step, and this call
    // covers the texts set by its retranslateUi().
    retranslateHere(sliceView);
    retranslateQueued(m_jobs.splitHelper(), &TrelModeSpliteHelper::retranslateUi);
    retranslateQueued(m_jobs.meshWorker(), &TrelModelDataToOffFormat::retranslateUi);
    retranslateHere(printerInfoWidget);
    retranslateQueued(m_jobs.dentalArranger(), &TrelDantalModlePosSeting::retranslate);

    // 9. "Save Project As" in the size its button leaves room for, from the sizes the
    // fonts are shown in.
    QPushButton *save = m_buttons.topToolSave;
    QPushButton *saveAs = m_buttons.topToolSaveAs;
    if (save && saveAs) {
        // QFont::pixelSize() gives -1 for a font that was set in points, which is useless for a
        // comparison; QFontInfo gives the size really in use. The width and the number of
        // characters are those the button has now, so a later change of either needs another pass
        // to be fitted.
        const int size = TrelFrameRules::fittedSaveAsPixelSize(
            QFontInfo(save->font()).pixelSize(), QFontInfo(saveAs->font()).pixelSize(),
            saveAs->width(), int(saveAs->text().size()));
        // Changing a copy of the button's own font keeps its family, weight and style. The new
        // size is read back by the next pass, so the result of one fit is an input of the next.
        QFont font = saveAs->font();
        // setPixelSize() ignores zero and negative values with a warning, so the size is held at 1
        // or above: a fitted size of 0 becomes 1, while 11 stays 11.
        font.setPixelSize(std::max(1, size));
        saveAs->setFont(font);
    }
}
