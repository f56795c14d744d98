/*
 * Builds the tool panels of the main widget from one table and connects the two that belong to the
 * external-tool and developer modes. A row of the table is turned into a hidden panel, kept in a
 * member of the frame, and where it has a slide into a position animation kept in m_slides; the
 * mode switch later shows and moves them. The developer panel is then tied to the mesh and repair
 * workers, whose results come back to its compute_Finish. The table has to be worked through
 * first, because the developer wiring uses its panels straight from their members.
 */
#include "modelio/TrelModelLoader.h"
#include "workflow/TrelMainWidget.h"

#include "arrange/ui/TrelDentalWin.h"
#include "dental/ui/DentalEditor.h"
#include "dental/ui/InlayGeneration.h"
#include "dental/ui/TrelScanDentalModelReapairForm.h"
#include "labels/ui/TrelFontWidget.h"
#include "meshfix/TrelModelRepair.h"
#include "meshfix/ui/TrelDevelopToolModelWnd.h"
#include "meshfix/ui/TrelHollowUI.h"
#include "meshfix/ui/TrelRepairModelWnd.h"
#include "meshfix/ui/deletemodeltrangleWidget.h"
#include "meshfix/ui/halvoWidget.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "meshtools/ui/TrelBoolDiffDialog.h"
#include "meshtools/ui/TrelDigHoleWidget.h"
#include "meshtools/ui/TrelSpliteView.h"
#include "scene/TrelModelInstanceManager.h"
#include "support/ui/TrelSupportUIContainer.h"
#include "view/TrelPositionWin.h"
#include "view/TrelRotation.h"
#include "view/TrelSizeSetWin.h"
#include "view/TrelWorldView.h"
#include "workflow/TrelCopyUI.h"
#include "workflow/TrelOneClickPrintWidget.h"

#include <QPropertyAnimation>
#include <QPushButton>

#include <functional>
#include <type_traits>

void TrelMainWidget::makeSlidePanels()
{
    // Every tool panel of the frame, in the order it is made and so stacked among its
    // siblings: the member it is kept in, whether it stands over the view or over the whole
    // widget, and the member of its slide animation when it slides. Each starts hidden; the
    // make steps of the frame then give it what it needs and wire it.
    enum Over { View, Frame };
    // The panels have unrelated classes, so a row holds a factory that returns the common QWidget
    // base, and names its animation by pointer to member because the animation does not exist yet
    // while the table is built.
    struct Row
    {
        std::function<QWidget *(QWidget *parent)> make;
        Over over;
        QPropertyAnimation *TrelSlideAnimations::*slide;
    };
    // Turns a pointer to member into a factory for that member's own class. The type comes from
    // the member's declaration, so a new row needs nothing more than a constructor that takes the
    // parent widget.
    const auto keptIn = [this](auto member) {
        return [this, member](QWidget *parent) -> QWidget * {
            using Panel = std::remove_pointer_t<std::remove_reference_t<decltype(this->*member)>>;
            // The member is set before the row's loop sees the panel, and the Qt parent owns the
            // object; the frame's pointer is only a way to reach it.
            this->*member = new Panel(parent);
            return this->*member;
        };
    };
    using M = TrelMainWidget;
    using S = TrelSlideAnimations;
    // A later row stands above an earlier one with the same parent until something calls raise, so
    // moving a row changes which panel covers which.
    const Row rows[] = {
        {keptIn(&M::positionWin), View, &S::positionAnim},
        {keptIn(&M::rotationWin), View, &S::rotationAnim},
        {keptIn(&M::sizeSetWin), View, &S::sizeAnim},
        {keptIn(&M::supportPanel), View, &S::supportAnim},
        {keptIn(&M::copyUI), Frame, &S::copyAnim},
        {keptIn(&M::fontWidget), Frame, &S::fontAnim},
        {keptIn(&M::repairModelWnd), Frame, &S::repairAnim},
        {keptIn(&M::boolDiffDialog), View, nullptr},
        {keptIn(&M::triangleWidget), Frame, nullptr},
        {keptIn(&M::digHoleWidget), Frame, &S::digHoleAnim},
        {keptIn(&M::spliteView), Frame, &S::spliteAnim},
        {keptIn(&M::scanDentalForm), Frame, &S::scanRepairAnim},
        {keptIn(&M::hollowUI), Frame, &S::hollowAnim},
        {keptIn(&M::dentalWin), Frame, &S::dentalWinAnim},
        {keptIn(&M::inlayGeneration), Frame, nullptr},
        {keptIn(&M::dentalEditor), Frame, &S::dentalEditorAnim},
        {keptIn(&M::halvoPanel), Frame, &S::halvoAnim},
        {keptIn(&M::developToolWnd), View, &S::developToolAnim},
        {keptIn(&M::quickPrintPanel), View, &S::quickPrintAnim},
    };
    for (const Row &row : rows) {
        // The cast gives both arms of the choice the same pointer type. The view must exist by
        // now: a null parent would turn its panels into separate windows.
        QWidget *panel = row.make(row.over == View ? static_cast<QWidget *>(worldView) : this);
        // An explicit hide outlives the showing of the parent; without it the panel would appear
        // together with the frame.
        panel->hide();
        // The animation drives the panel's "pos" property, in the parent's coordinates, and is
        // owned by the frame. Its duration and end points are set when a mode starts it. A row
        // with nullptr leaves no slide, and such a panel is moved directly.
        if (row.slide)
            m_slides.*row.slide = new QPropertyAnimation(panel, "pos", this);
    }
}

// The external-tool and developer panels: no button of the bars reaches them, only their
// modes (21 and 22).

void TrelMainWidget::makeDeveloperPanels()
{
    // Both panels are handed to the manager as they are, so makeSlidePanels must have filled their
    // members before this runs.
    TrelModelInstanceManager *instances = getModelInstanceManager();
    instances->registerUIDelegate(halvoPanel);
    instances->registerUIDelegate(developToolWnd);
    TrelModelDataToOffFormat *mesh = m_jobs.meshWorker();
    TrelModelRepair *repair = m_jobs.modelRepair();
    // compute_Finish is the common end of the panel's operations: the difference dialog reports to
    // it here, the union and intersection worker and the repair below.
    if (boolDiffDialog)
        m_wiring.wireFrame('I', 3,
                           connect(boolDiffDialog, &TrelBoolDiffDialog::updatUI, developToolWnd,
                                   &TrelDevelopToolModelWnd::compute_Finish));
    m_wiring.wireFrame(
        'I', 4, connect(developToolWnd, &TrelDevelopToolModelWnd::sigDiffModel, this, [this] {
            // Tested when the signal arrives, not when it is connected. A difference needs its
            // models picked, so the request opens the dialog and refills its list for the scene as
            // it is now.
            if (!boolDiffDialog)
                return;
            boolDiffDialog->show();
            boolDiffDialog->flushModelList();
        }));
    // Union and intersection need no dialog and go straight to the mesh worker; without a worker
    // these rows are left out.
    if (mesh) {
        m_wiring.wireFrame('I', 5,
                           connect(developToolWnd, &TrelDevelopToolModelWnd::sigUnionModel, mesh,
                                   &TrelModelDataToOffFormat::unionModel));
        m_wiring.wireFrame('I', 6,
                           connect(developToolWnd, &TrelDevelopToolModelWnd::sigIntersectModel,
                                   mesh, &TrelModelDataToOffFormat::intersectModel));
        m_wiring.wireFrame('I', 7,
                           connect(mesh, &TrelModelDataToOffFormat::boolComputeFinish,
                                   developToolWnd, &TrelDevelopToolModelWnd::compute_Finish));
    }
    // The same signal is connected twice. Slots are called in the order they were connected, and
    // this one runs directly in the emitting thread, so repairRequested has returned before repair
    // is called or queued. Swapping the two connections would lose that order.
    TrelWiringRecord::checked(connect(developToolWnd, &TrelDevelopToolModelWnd::sigRepairModels,
                                      repair, &TrelModelRepair::repairRequested,
                                      Qt::DirectConnection),
                              "sigRepairModels/repairRequested");
    m_wiring.wireFrame('I', 8,
                       connect(developToolWnd, &TrelDevelopToolModelWnd::sigRepairModels, repair,
                               &TrelModelRepair::repair));
    m_wiring.wireFrame('I', 9,
                       connect(repair, &TrelModelRepair::repairFinish, developToolWnd,
                               &TrelDevelopToolModelWnd::compute_Finish));
    m_wiring.wireFrame('I', 10,
                       connect(developToolWnd, &TrelDevelopToolModelWnd::finishRepairModel,
                               m_meshTools, &TrelMeshTools::updateUIAfterBoolOperate));
    // The panel's exporter counts its own files (the panel makes that row itself).
    m_wiring.wireFrame('I', 11,
                       connect(developToolWnd->loader(), &TrelModelLoader::loadModelFinished, this,
                               &TrelMainWidget::onLoadingModelFinished));
}
