/*
 * Runs support generation from the user's request to its end and tells the user when the result is
 * incomplete. A start gathers the selected models, hands them with a shared OpenGL context to the
 * worker and signals the support manager, whose signal is wired to the worker. While the run is
 * active the worker's reports of unsupported points are collected; finish, cancel and failure then
 * share one routine that gives the interface back. In quick print mode a finished run goes on to
 * slicing, while a cancelled or failed one ends the chain.
 */
#include "workflow/TrelSupportTools.h"

#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "settings/TrelPrintSetting.h"
#include "support/TrelCreateSupports.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportParam.h"
#include "support/TrelUnsupportedMarks.h"
#include "support/ui/TrelSupportUIContainer.h"
#include "view/TrelWorldView.h"
#include "widgets/TrelMessageBox.h"
#include "workflow/RightTools.h"
#include "workflow/TrelFrame.h"
#include "workflow/TrelJobWorkers.h"
#include "workflow/TrelMainWidgetTexts.h"
#include "workflow/TrelPrintJobs.h"
#include "workflow/TrelWiringRecord.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QStringList>
#include <QSurfaceFormat>

#include <utility>

// The marks keep this test and the frame pointer inside it, so the frame must outlive them.
TrelSupportTools::TrelSupportTools(TrelFrame &frame)
    : QObject(frame.frameWidget())
    , m_frame(frame)
    , m_wiring(frame.wiringRecord())
{
    // Marks are shown only while their model still has supports: a cleared or undone
    // generation takes them with it, and a redo brings them back.
    m_unsupportedMarks = QSharedPointer<TrelUnsupportedMarks>::create(
        [frame = &frame](TrelModelInstance *instance) {
            // Without a support manager the answer is false, the same as for a model that has no
            // supports.
            TrelSupportManager *supports = frame->getSupportManager();
            return supports && supports->checkInstanceSupports(instance);
        });
}

// Starts a run and returns once the start signal is sent; the outcome comes back through the
// finish, cancel or failure handlers. The worker's inputs are all set before that signal, because
// the signal itself carries none of them.
void TrelSupportTools::onContextConstructed()
{
    TrelCreateSupports *generator = m_frame.jobWorkers().createSupports();
    if (!generator || !m_frame.view())
        return;
    // The worker's inputs are written directly; a second start would change them mid-run.
    if (supportRunActive) {
        qWarning("support generation is running; a second start is refused");
        return;
    }
    // Both refusals return above this line, so the interface is not put into its loading state
    // without a run whose end would restore it.
    m_frame.updateUIBeforeLoading();
    TrelModelInstanceManager *instances = m_frame.getModelInstanceManager();
    instances->removeSupportGroupsFromSelectedInstances();

    QSharedPointer<QOpenGLContext> context = TrelCreateSupports::shareContext(
        m_frame.view()->context(), m_frame.jobWorkers().workerThread());
    QSharedPointer<QOffscreenSurface> surface
        = TrelCreateSupports::makeSurface(QSurfaceFormat::defaultFormat());

    // Entries without a model are passed over. With nothing selected the list is empty and the run
    // still starts; its end then shows no message about missing supports, as there is no model to
    // speak of.
    QList<QSharedPointer<TrelModelInstance>> selected;
    for (const auto &entry : instances->getAllInstanceEntryList())
        if (entry && entry->selected && entry->instance)
            selected.append(entry->instance);
    generator->setInstances(selected);
    generator->setContext(context);
    generator->setOffscreenSurface(surface);
    if (m_frame.settingsPage())
        generator->setSupportModelType(m_frame.settingsPage()->m_ModelTypeName);

    // Left-overs are possible here: a cancelled run and a quick print both end without emptying
    // the model list, and its old models would otherwise be counted in this run's closing check.
    supportRunModels.clear();
    supportRunUnsupported.clear();
    for (const auto &instance : selected) {
        supportRunModels.append(instance);
        // The run says anew where this model's points are left; other models keep theirs.
        m_unsupportedMarks->setPoints(instance, {});
    }
    m_frame.view()->update();
    // Set before the signal, since reports of unsupported points are dropped while the flag is
    // false. Set afterwards, it could also stay true for good if a handler ended the run within
    // the emit, and later starts would be refused.
    supportRunActive = true;
    emit m_frame.getSupportManager()->sig_startGenerateSupport();
}

// The common end of a run, whatever its outcome: finish and cancel pass 100, failure passes 0. It
// undoes the loading state the start put on the interface, and clearing the flag lets the next
// start through.
void TrelSupportTools::endSupportRun(int percent)
{
    supportRunActive = false;
    // The tools come back in every case: the chain may have disabled them for slicing.
    m_frame.updateUIAfterLoading();
    m_frame.setProgress(QString(), percent);
    if (m_frame.view())
        m_frame.view()->setLeftButtonEnabled(true);
}

void TrelSupportTools::onCancelGenerateSupport()
{
    // The user ended this run, so the points counted so far are dropped without a warning. The
    // points already given to the marks are not touched here.
    supportRunUnsupported.clear();
    endSupportRun(100);
    // A cancelled stage ends the chain, whoever cancelled it; otherwise a later Generate
    // would go on to slicing.
    TrelPrintJobs *print = m_frame.printJobs();
    if (print->isOnePrintMode())
        print->endQuickPrint();
}

// Closes the run first, then picks the follow-up. Outside quick print at most one box appears: the
// one about unsupported points or, failing that, the one about no supports at all.
void TrelSupportTools::onFinishGenerateSupport()
{
    endSupportRun(100);
    TrelPrintJobs *print = m_frame.printJobs();
    // A print fails where a point was left without a support, so the user hears of it
    // before anything else, the quick print's slicing included.
    const bool warned = warnOfUnsupportedPoints();
    if (!print->isOnePrintMode()) {
        // The models are let go here because the check that would have emptied the list is
        // skipped.
        if (warned)
            supportRunModels.clear();
        else
            warnIfNoSupportsWereMade();
        return;
    }

    // The quick print goes on to slicing.
    if (!m_frame.settingsPage()) {
        qInfo("quick print: no Settings page, so no profile to slice with");
        // The chain stops through the same call that reports a slicing without success.
        print->updateUIAfterSlicing(false);
        return;
    }
    print->updateUIBeforeSlicing();
    // A copy, so the signal's argument does not change if the page's current profile does.
    const Profile profile = m_frame.settingsPage()->mCurrentProfile;
    emit m_frame.rightPanel()->slicingModel(profile);
}

// Takes the list and leaves it empty, so one run's models are not judged twice. The entries are
// weak pointers: a model deleted during the run is skipped, not kept alive by this list.
void TrelSupportTools::warnIfNoSupportsWereMade()
{
    const QList<QWeakPointer<TrelModelInstance>> models = std::exchange(supportRunModels, {});
    bool anyModel = false;
    for (const auto &weak : models) {
        const QSharedPointer<TrelModelInstance> instance = weak.toStrongRef();
        if (!instance)
            continue;
        // One model with supports is enough to stay silent: with three models of which only the
        // second has supports, the loop returns at the second.
        if (m_frame.getSupportManager()->checkInstanceSupports(instance.data()))
            return;
        anyModel = true;
    }
    // Reached with false when the selection was empty or its models have all been deleted since.
    if (!anyModel)
        return;
    // A run that ends without a support looks like a Generate that did nothing: say why.
    // The window's texts, translated in the window's own context.
    const float lift = TrelSupportParam::Instance()->modelLiftHeight();
    // The limit matches the two decimals shown: a lift of 0 reads "0.00" and gets the advice to
    // raise the models, while 5 reads "5.00" and gets the text about surfaces.
    const QString text
        = lift < 0.01f
              ? QCoreApplication::translate(
                    "TrelMainWidget",
                    "No supports were made: the selected models lie on the tray (lift height "
                    "%1 mm). Set a lift height above 0 mm to raise them, then generate again.")
                    .arg(double(lift), 0, 'f', 2)
              : QCoreApplication::translate(
                    "TrelMainWidget",
                    "No supports were made: at a lift height of %1 mm the selected models have "
                    "no surface that needs support.")
                    .arg(double(lift), 0, 'f', 2);
    TrelMessageBox::warning(m_frame.frameWidget(), m_frame.boxPosition(),
                            m_frame.texts().strWarning, text, m_frame.texts().strOK);
}

// Returns whether a box was shown, which the caller uses to leave out the second warning. Taking
// the list empties it, so the same points are not reported again.
bool TrelSupportTools::warnOfUnsupportedPoints()
{
    const QList<QPair<QString, int>> models = std::exchange(supportRunUnsupported, {});
    if (models.isEmpty())
        return false;
    QStringList lines;
    for (const auto &[model, count] : models) {
        const QString name
            = model.isEmpty() ? QCoreApplication::translate("TrelMainWidget", "a model") : model;
        // The plural form passes both values in one arg call, which fills the places in a single
        // pass; a model name that itself contains "%2" is therefore not overwritten by the count.
        lines << (count == 1 ? QCoreApplication::translate("TrelMainWidget",
                                                           "%1: 1 point could not be supported.")
                                   .arg(name)
                             : QCoreApplication::translate("TrelMainWidget",
                                                           "%1: %2 points could not be supported.")
                                   .arg(name, QString::number(count)));
    }
    const QString text = QCoreApplication::translate(
                             "TrelMainWidget",
                             "Automatic supports left overhangs without a support, where a print "
                             "can fail. Add supports there by hand or turn the model.\n%1")
                             .arg(lines.join(QLatin1Char('\n')));
    TrelMessageBox::warning(m_frame.frameWidget(), m_frame.boxPosition(),
                            m_frame.texts().strWarning, text, m_frame.texts().strOK);
    return true;
}

// Records one model's report for the warning at the end of the run and passes its points to the
// marks at once. Reports that arrive after the run has ended, or with a count of zero or less,
// change nothing.
void TrelSupportTools::onPointsUnsupported(TrelModelInstance *instance, int count,
                                           const QList<QVector3D> &points)
{
    if (!supportRunActive || count <= 0)
        return;
    // Looked up, never followed: a model taken out of the scene meanwhile needs no warning.
    const auto entry = m_frame.getModelInstanceManager()->getEntryByInstance(instance);
    if (!entry || !entry->instance)
        return;
    m_unsupportedMarks->setPoints(entry->instance, points);
    if (m_frame.view())
        m_frame.view()->update();
    // Only the last extension is cut: "jobs/arch.v2.stl" gives "arch.v2". A model without a file
    // path falls back to its own name, and if that is empty too the warning says "a model".
    QString name = QFileInfo(entry->filePath).completeBaseName();
    if (name.isEmpty())
        name = entry->instance->getName();
    // Reports are appended, not merged, so two for the same model give two lines in the warning.
    supportRunUnsupported.append({name, count});
}

// Resets everything after a failed run: the counts are dropped, progress goes back to 0, and the
// chain is ended without asking whether quick print is on.
void TrelSupportTools::createSupportFail()
{
    supportRunUnsupported.clear();
    endSupportRun(0);
    m_frame.printJobs()->endQuickPrint();
}

void TrelSupportTools::onSupportGenerationFailed(const QString &message)
{
    // The interface is restored before the box opens, so the tools are already back while the user
    // reads the message.
    createSupportFail();
    TrelMessageBox::error(nullptr, QPoint(), m_frame.texts().strError, message,
                          m_frame.texts().strOK);
}

// Quick print's first use of this class: fixed support values, then the same start as a normal
// run. The values go into the shared parameter object and are not put back here, so a later
// Generate finds them unless they are changed in between.
void TrelSupportTools::startQuickPrintSupports()
{
    TrelSupportParam *params = TrelSupportParam::Instance();
    params->setSupportBodyRadius(1.0f, true);
    params->setCurrentTouchHeadRate(1.0f, true);
    params->setSupportTouchPointRadius(0.5f, true);
    params->setSupportHeadLength(3.0f, true);
    params->setModelLiftHeight(5.0f);
    params->setFootHeight(1.0f, true);
    // The panel, where there is one, is told the same 5 that was just stored as the lift height,
    // so the two agree.
    if (m_frame.toolPanels().supportPanel)
        m_frame.toolPanels().supportPanel->onModelHeightChanged(5.0f);
    // A direct call, not the panel's signal, so the handlers wired to that signal, rows 55 and 62,
    // take no part.
    onContextConstructed();
}

// To be called once, after the worker, the support manager and the right panel exist, as these are
// used without a null test. A second call would connect everything again and run each handler
// twice per signal. The view and the support panel may be absent.
void TrelSupportTools::wireSupportGeneration()
{
    RightTools *rightPanel = m_frame.rightPanel();
    TrelSupportUIContainer *panel = m_frame.toolPanels().supportPanel;
    TrelCreateSupports *generator = m_frame.jobWorkers().createSupports();
    TrelSupportManager *supports = m_frame.getSupportManager();
    if (m_frame.view())
        m_frame.view()->addOverlay(m_unsupportedMarks);
    // Without the panel, rows 55, 62 and 64 are recorded as skipped, so each number is still
    // accounted for.
    if (panel)
        m_wiring.wire(55, connect(panel, &TrelSupportUIContainer::sig_startGenerateSupport, this,
                                  &TrelSupportTools::onContextConstructed));
    else
        m_wiring.skipRow(55);
    m_wiring.wire(56, connect(supports, &TrelSupportManager::sig_startGenerateSupport, generator,
                              &TrelCreateSupports::createSupport));
    // The frame's widget is the context object, so Qt drops this connection when the widget is
    // destroyed.
    m_wiring.wire(57,
                  connect(supports, &TrelSupportManager::sig_startGenerateSupport,
                          m_frame.frameWidget(), [this] { m_frame.onSetWorkFlowStateDisable(); }));
    m_wiring.wire(58, connect(generator, &TrelCreateSupports::sig_addInstanceSupport, supports,
                              &TrelSupportManager::onAddSupportsToInstance));
    m_wiring.wire(59, connect(generator, &TrelCreateSupports::sig_generateCommand, supports,
                              &TrelSupportManager::onGenerateSupportCommand));
    m_wiring.wire(60, connect(generator, &TrelCreateSupports::sig_generateFinish, supports,
                              &TrelSupportManager::onGenerateSupportFinish));
    m_wiring.wire(61, connect(generator, &TrelCreateSupports::sig_cancelSupportTask, supports,
                              &TrelSupportManager::onCancelSupportTask));
    // Not numbered rows either: a run that failed in the worker drops its pending supports
    // like a cancel, then ends the job and tells the user.
    connect(generator, &TrelCreateSupports::sig_generateFailed, supports,
            &TrelSupportManager::onGenerateSupportFailed);
    // Connected after the manager's handler: Qt calls handlers in connection order, so with both
    // in one thread the pending supports are gone before the error box opens.
    connect(generator, &TrelCreateSupports::sig_generateFailed, this,
            &TrelSupportTools::onSupportGenerationFailed);
    // Such a report counts only if it is handled before the run's end, which clears the active
    // flag.
    connect(generator, &TrelCreateSupports::sig_pointsUnsupported, this,
            &TrelSupportTools::onPointsUnsupported);
    if (panel)
        m_wiring.wire(62,
                      connect(panel, &TrelSupportUIContainer::sig_startGenerateSupport, rightPanel,
                              [rightPanel] { emit rightPanel->slicingBtnEnabled(false); }));
    else
        m_wiring.skipRow(62);
    // The counterpart of row 62: the slicing button, switched off when the panel starts a run,
    // comes back when the worker finishes.
    m_wiring.wire(63, connect(generator, &TrelCreateSupports::sig_generateFinish, rightPanel,
                              [rightPanel] { emit rightPanel->slicingBtnEnabled(true); }));
    if (panel)
        m_wiring.wire(64, connect(generator, &TrelCreateSupports::sig_generateFinish, panel,
                                  [panel] { emit panel->generalViewBtnEnable(true); }));
    else
        m_wiring.skipRow(64);
}

#include "moc_TrelSupportTools.cpp"
