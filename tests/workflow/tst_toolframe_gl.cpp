/*
 * Builds the real main window and drives its tool frame from outside: signals are emitted as the
 * panels, the view and the tool workers would emit them, and the visible effects are read back.
 * One group of tests compares the window's wiring record with a table of expected rows, and the
 * others follow single connections, tool results, failures, mode changes and language refreshes.
 * Tests that need a shown window call makeWidget() first, and cleanup() empties the shared
 * instance and support managers before that window goes. Worker signals are emitted on the
 * worker's own thread and reach the window through its event loop, so their effects are polled
 * with the QTRY macros.
 */
#include "TrelScriptedDialogs.h"
#include "TrelSignalWait.h"
#include "TrelTestMain.h"
#include "modelio/TrelModelLoader.h"

#include "dental/ui/TrelScanDentalModelReapairForm.h"
#include "labels/TrelText3dModelInstance.h"
#include "meshfix/TrelHollow.h"
#include "meshfix/ui/TrelDevelopToolModelWnd.h"
#include "meshfix/ui/TrelHollowUI.h"
#include "meshfix/ui/TrelRepairModelWnd.h"
#include "meshfix/ui/halvoWidget.h"
#include "meshtools/TrelBoolOperationHelper.h"
#include "meshtools/TrelModeSpliteHelper.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportFactory.h"
#include "support/TrelSupportInstance.h"
#include "support/TrelSupportManager.h"
#include "support/TrelSupportPieces.h"
#include "support/TrelSupportTreeData.h"
#include "support/ui/TrelSupportUIContainer.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"
#include "workflow/RightTools.h"
#include "workflow/TrelCopyUI.h"
#include "workflow/TrelFrameRules.h"
#include "workflow/TrelMainWidget.h"
#include "workflow/TrelWorkFlowWidget.h"

#include <QAction>
#include <QFontInfo>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSurfaceFormat>
#include <QTranslator>
#include <QUndoStack>

#include <functional>
#include <memory>

namespace {

// Every frame row by its key. Rows whose other end another part of the window brings (the
// view's scan, trimming and brush tools) may be absent; when made,
// they must be made once and well.
enum class FrameRowExpect { Made, Elsewhere };

// The key is the group letter followed by the row number without padding, so group 'D' and row 28
// give "D28". The expected table and the recorded rows both go through here, which keeps the two
// comparable as plain strings.
QString frameKey(char group, int row)
{
    return QStringLiteral("%1%2").arg(group).arg(row);
}

// Expands a count per group into one entry per row. A row added to or removed from the window's
// wiring needs its count changed here: too low a count makes recordHoldsEachRowOnce() meet an
// unknown key, too high a count makes rowIsRecorded() miss a row.
QList<std::pair<QString, FrameRowExpect>> frameRowTable()
{
    QList<std::pair<QString, FrameRowExpect>> rows;
    // Rows are numbered from 1, and the last argument lists the row numbers that may be absent.
    // add('E', 10, {7}) yields E1 to E10, with E7 as Elsewhere and the other nine as Made.
    const auto add = [&rows](char group, int count, const QList<int> &elsewhere) {
        for (int row = 1; row <= count; ++row)
            rows.append({frameKey(group, row), elsewhere.contains(row) ? FrameRowExpect::Elsewhere
                                                                       : FrameRowExpect::Made});
    };
    add('A', 3, {});
    add('B', 10, {});
    add('C', 10, {});
    add('D', 29, {});
    add('E', 10, {7});
    add('F', 10, {});
    add('G', 9, {});
    add('H', 5, {});
    // The developer panel counts the files of its own exporter itself.
    add('I', 12, {12});
    add('J', 7, {1, 2, 3, 4, 5, 6, 7});
    add('K', 5, {});
    add('L', 11, {});
    add('M', 10, {10});
    return rows;
}

// Builds a closed cube with one corner at the origin. It has 8 shared corners and 12 triangles,
// two for each side.
QSharedPointer<TrelModelInstance> frameBox(float size)
{
    QList<QVector3D> v;
    // The three low bits of the index choose the x, y and z of a corner. With size 8, index 5
    // (binary 101) gives (8, 0, 8). The triangle list below relies on this numbering.
    for (int i = 0; i < 8; ++i)
        v << QVector3D(i & 1 ? size : 0, i & 2 ? size : 0, i & 4 ? size : 0);
    const QList<unsigned int> f{0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    auto data = QSharedPointer<TrelModelData>::create();
    data->setVertexArray(QSharedPointer<QList<QVector3D>>::create(v));
    data->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(f));
    // One entry per index, so 36 for the 12 triangles, which keeps this array as long as the index
    // array.
    data->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(f.size(), QVector2D()));
    // Runs after the vertices, indices and picked faces are set, since it works on the arrays the
    // data already holds.
    TrelMeshPreparation::rebuildArrays(*data);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(data);
    return instance;
}

// Adds a cube to the manager and hands back a plain pointer for comparing and selecting. The
// pointer owns nothing: the instance belongs to the shared pointer in the entry.
TrelModelInstance *frameAddBox(TrelModelInstanceManager *manager, float size)
{
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = frameBox(size);
    manager->addInstanceEntryListWithoutLocation({entry});
    return entry->instance.data();
}

// Emits on the object's own thread, as its worker would.
void frameEmitOn(QObject *object, std::function<void()> emitter)
{
    // Blocks the caller until the emitter has run on the object's thread, so locals captured by
    // reference stay valid. That thread needs a running event loop and must not be the calling
    // thread, because a blocking queued call to one's own thread deadlocks. Only the emission is
    // finished on return; slots queued to the GUI thread still wait for its event loop.
    QMetaObject::invokeMethod(object, std::move(emitter), Qt::BlockingQueuedConnection);
}

// Marks every text of the central widget's context.
class FrameMarkingTranslator : public QTranslator
{
public:
    // The leading "~" shows that a text was looked up again in this context: "Open" becomes
    // "~Open". For other contexts the null string tells Qt that there is no translation here, so
    // their texts stay unmarked.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "TrelMainWidget") == 0)
            return QStringLiteral("~") + QString::fromUtf8(sourceText);
        return {};
    }
    // A QTranslator that has loaded no file reports itself as empty, and Qt announces no language
    // change when an empty one is installed.
    bool isEmpty() const override { return false; }
};

} // namespace

// The tool frame of the central widget: its record of rows, the rows' ends, the handlers
// around tool jobs and the language refresh.
class tst_ToolFrame : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order they are declared, and a slot whose name ends in _data
    // fills the table for its namesake. cleanup() runs after each data row, not just after each
    // test.
    void initTestCase();
    // The record window outlives cleanup(), so it is released here at the latest, while the
    // application object still exists.
    void cleanupTestCase() { m_recordWidget.reset(); }
    void cleanup();
    void rowIsRecorded_data();
    void rowIsRecorded();
    void recordHoldsEachRowOnce();
    void panelsAndThreads();
    void rowReachesItsReceiver_data();
    void rowReachesItsReceiver();
    void copyHandler_data();
    void copyHandler();
    void replacingResultIsOneUndoStep_data();
    void replacingResultIsOneUndoStep();
    void hollowKeepsTheSupportsOfAClosedBase_data();
    void hollowKeepsTheSupportsOfAClosedBase();
    void unlockRestoresTheTools();
    void failuresUnlockAndWarn_data();
    void failuresUnlockAndWarn();
    void scanFinishAndChain();
    void modeCasesAndReset();
    void scopedRefreshes();
    void fullRefreshTranslates();
    void saveAsFit_data();
    void saveAsFit();

private:
    void makeWidget();
    // True while the tools are locked, judged by the step bar alone.
    bool locked() const;
    // The shown window of the running test, made by makeWidget() and destroyed by cleanup() after
    // every row.
    std::unique_ptr<TrelMainWidget> m_widget;
    // A window that is initialised but never shown, kept across the rows of rowIsRecorded() so
    // that the whole window is not built again for each key. It must not exist next to m_widget,
    // so makeWidget() drops it.
    std::unique_ptr<TrelMainWidget> m_recordWidget;
};

void tst_ToolFrame::initTestCase()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    // The default format applies to contexts created afterwards, so it is set before the first
    // window is built.
    QSurfaceFormat::setDefaultFormat(format);
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
}

void tst_ToolFrame::makeWidget()
{
    // The drilling and split tools are process-wide: one window at a time.
    m_recordWidget.reset();
    m_widget = std::make_unique<TrelMainWidget>();
    // init() comes before the change of state, and the window is shown last, so that it appears
    // already in the design step.
    m_widget->init();
    m_widget->changeState(TrelMainWidget::WorkFlowDesign);
    m_widget->resize(1024, 700);
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
}

bool tst_ToolFrame::locked() const
{
    // The button of the layout step stands for the whole lock: it is disabled when a tool job
    // starts and enabled again when the job ends.
    return !m_widget->stepBar()->buttonOfStep(TrelMainWidget::WorkFlowLayout)->isEnabled();
}

void tst_ToolFrame::cleanup()
{
    // Both managers are process-wide singletons. Without this, models and supports of one row
    // would still be there in the next, and checks on exact instance counts would fail.
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
    TrelSupportManager::getInstance()->releaseSupports();
    // Last, so that the managers are emptied while the window that works with them is still alive.
    m_widget.reset();
}

void tst_ToolFrame::rowIsRecorded_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("mustBeMade");
    for (const auto &[key, expect] : frameRowTable())
        QTest::newRow(qPrintable(key)) << key << (expect == FrameRowExpect::Made);
}

void tst_ToolFrame::rowIsRecorded()
{
    QFETCH(QString, key);
    QFETCH(bool, mustBeMade);
    // One window serves every row.
    if (!m_recordWidget) {
        m_recordWidget = std::make_unique<TrelMainWidget>();
        m_recordWidget->init();
    }
    // Collects every record entry with this key instead of stopping at the first, so that a
    // connection made twice shows up. An Elsewhere row passes with no entry or with one, a Made
    // row needs exactly one, and any entry found must have connected successfully.
    QList<TrelWiringRecord::FrameRow> found;
    for (const TrelWiringRecord::FrameRow &row : m_recordWidget->wiring().frameRows())
        if (frameKey(row.group, row.row) == key)
            found << row;
    QVERIFY2(found.size() <= 1, "wired twice");
    if (mustBeMade)
        QCOMPARE(found.size(), 1);
    for (const TrelWiringRecord::FrameRow &row : found)
        QVERIFY2(row.made, "the connect failed");
}

void tst_ToolFrame::recordHoldsEachRowOnce()
{
    makeWidget();
    // The reverse of rowIsRecorded(): that test starts from the table and looks for each row in
    // the record, this one starts from the record and demands that each entry is in the table and
    // appears once. Together they let neither side gain a row unnoticed.
    QStringList known;
    for (const auto &entry : frameRowTable())
        known << entry.first;
    QStringList seen;
    for (const TrelWiringRecord::FrameRow &row : m_widget->wiring().frameRows()) {
        const QString key = frameKey(row.group, row.row);
        QVERIFY2(known.contains(key), qPrintable(key));
        QVERIFY2(!seen.contains(key), qPrintable(key));
        seen << key;
    }
    // The numbered rows keep their own order, the hollowing worker's result among them.
    QVERIFY(m_widget->wiring().madeRows().contains(52));
    QVERIFY(!m_widget->wiring().skippedRows().contains(52));
}

void tst_ToolFrame::panelsAndThreads()
{
    makeWidget();
    struct Panel
    {
        // The expected direct parent tells the panels apart: findChild() searches all levels, so
        // the developer panel is found from the window although its parent is the view.
        TrelFrameWidget *panel;
        QWidget *parent;
        int type;
    };
    auto *repair = m_widget->findChild<TrelRepairModelWnd *>();
    auto *hollow = m_widget->findChild<TrelHollowUI *>();
    auto *external = m_widget->findChild<halvoWidget *>();
    auto *developer = m_widget->findChild<TrelDevelopToolModelWnd *>();
    QVERIFY(repair && hollow && external && developer);
    for (const Panel &p :
         {Panel{repair, m_widget.get(), 15}, Panel{hollow, m_widget.get(), 14},
          Panel{external, m_widget.get(), 18}, Panel{developer, m_widget->view(), 21}}) {
        QCOMPARE(p.panel->parentWidget(), p.parent);
        QCOMPARE(p.panel->getType(), p.type);
        QVERIFY(p.panel->isHidden());
    }
    // The engine and the repair worker on the main worker thread; the five tool workers each
    // on its own thread, in the order they start.
    QCOMPARE(m_widget->jobs().modelRepair()->thread(), m_widget->mainWorkerThread());
    QCOMPARE(m_widget->jobs().dentalArranger()->thread(), m_widget->mainWorkerThread());
    // The size is compared before any at() call, so a missing thread ends the test there instead
    // of reading past the end of the list.
    const QList<QThread *> threads = m_widget->jobs().toolThreads();
    QCOMPARE(threads.size(), 5);
    QCOMPARE(m_widget->jobs().text3dWorker()->thread(), threads.at(0));
    QCOMPARE(m_widget->jobs().meshWorker()->thread(), threads.at(1));
    QCOMPARE(TrelBoolOperationHelper::GetInstance()->thread(), threads.at(2));
    QCOMPARE(TrelModeSpliteHelper::GetInstance()->thread(), threads.at(3));
    QCOMPARE(m_widget->jobs().hollowWorker()->thread(), threads.at(4));
    for (QThread *thread : threads) {
        QVERIFY(thread->isRunning());
        // No tool thread may run above or below the priority of the thread the test runs on.
        QCOMPARE(thread->priority(), QThread::currentThread()->priority());
    }
}

void tst_ToolFrame::rowReachesItsReceiver_data()
{
    QTest::addColumn<int>("which");
    const char *names[] = {"C1 view font to the worker",       "L1 L2 text worker locks, unlocks",
                           "L3 L4 own lock and unlock",        "G3 repair panel unlocks",
                           "H5 hollow panel unlocks",          "I10 developer panel unlocks",
                           "M4 supports panel size",           "D28 edge trimming to the view",
                           "C7 font reaches the worker thread"};
    for (int i = 0; i < int(std::size(names)); ++i)
        QTest::newRow(names[i]) << i;
}

void tst_ToolFrame::rowReachesItsReceiver()
{
    QFETCH(int, which);
    makeWidget();
    TrelMainWidget &w = *m_widget;
    TrelText3dModelInstance *text = w.jobs().text3dWorker();
    const TrelFontProperty font{QStringLiteral("DejaVuSans.ttf"), QStringLiteral("AB"), 4, 1, 1};
    // Locks through the mesh tools, whose signal takes effect during the emit, and then runs the
    // given unlock. The unlock is polled because it may arrive through the event loop. Checking
    // the lock first matters: otherwise a window that never locked would pass as unlocked.
    auto lockThen = [&](const std::function<void()> &unlock) {
        emit w.meshTools()->setUIstate();
        QVERIFY(locked());
        unlock();
        QTRY_VERIFY(!locked());
    };
    switch (which) {
    case 0: {
        // The spy sits on the text tools, not on the view, so the count of one shows that the
        // view's signal was passed on once, with its font data intact.
        QSignalSpy spy(w.textTools(), &TrelTextTools::changeModleProperty);
        emit w.view()->ChangeFontProperty(font);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<TrelFontProperty>().text, QStringLiteral("AB"));
        break;
    }
    case 1:
        // Lock and unlock both cross from the worker thread to the GUI thread, so both are polled.
        // The second emission waits until the lock has been seen; sent together, the two could
        // pass before the first check.
        frameEmitOn(text, [text] { emit text->setUIstate(); });
        QTRY_VERIFY(locked());
        frameEmitOn(text, [text] { emit text->endUIset(true); });
        QTRY_VERIFY(!locked());
        break;
    case 2:
        lockThen([&] { emit w.meshTools()->endUIset(true); });
        break;
    case 3:
        lockThen([&] { emit w.findChild<TrelRepairModelWnd *>()->finishRepairModel(true); });
        break;
    case 4:
        lockThen([&] { emit w.findChild<TrelHollowUI *>()->finishHollow(true); });
        break;
    case 5:
        lockThen([&] {
            emit w.view()->findChild<TrelDevelopToolModelWnd *>()->finishRepairModel(true);
        });
        break;
    case 6: {
        QSignalSpy spy(&w, &TrelMainWidget::updateWidgetsSize);
        emit w.view()->findChild<TrelSupportUIContainer *>()->updateWidgetSize();
        QCOMPARE(spy.size(), 1);
        break;
    }
    case 7: {
        auto *form = w.findChild<TrelScanDentalModelReapairForm *>();
        QVERIFY(form);
        // The flag has to start as true, or the emitted false would change nothing and prove
        // nothing.
        QVERIFY(w.view()->deleteEdgeTriangles());
        emit form->deleteEdgeTrangleFace(false);
        QVERIFY(!w.view()->deleteEdgeTriangles());
        break;
    }
    case 8: {
        emit w.textTools()->changeModleProperty(font);
        QString seen;
        QThread *where = nullptr;
        // The font travels to the worker through its queue, so the text is polled. The lambda is
        // called anew on each try, and getText() runs on the worker's own thread, which avoids
        // reading the text from the GUI thread while the worker changes it.
        QTRY_VERIFY([&] {
            frameEmitOn(text, [&] {
                seen = text->getText();
                where = QThread::currentThread();
            });
            return seen == QLatin1String("AB");
        }());
        QCOMPARE(where, w.jobs().toolThreads().first());
        break;
    }
    }
}

void tst_ToolFrame::copyHandler_data()
{
    QTest::addColumn<int>("copies");
    QTest::newRow("none") << 0;
    QTest::newRow("three") << 3;
}

void tst_ToolFrame::copyHandler()
{
    QFETCH(int, copies);
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    TrelModelInstance *box = frameAddBox(manager, 5);
    frameAddBox(manager, 6);
    // Just the first of the two boxes is selected, so three copies must give 2 + 3 = 5 instances.
    // Copying both boxes would give 8.
    manager->selectInstanceWithClear(box);
    auto *copy = m_widget->findChild<TrelCopyUI *>();
    QVERIFY(copy);
    emit copy->sendCopyModelNumber(copies);
    QTRY_COMPARE(manager->getAllInstances().size(), 2 + copies);
    // The poll above succeeds as soon as the count is right, and with zero copies that is at once.
    // The extra wait gives surplus copies time to arrive before the count is compared again.
    QTest::qWait(50);
    QCOMPARE(manager->getAllInstances().size(), 2 + copies);
    auto *list = m_widget->rightPanel()->findChild<QListWidget *>();
    QVERIFY(list);
    QCOMPARE(list->currentRow(), 0);
}

void tst_ToolFrame::replacingResultIsOneUndoStep_data()
{
    QTest::addColumn<bool>("hollow");
    QTest::newRow("drilling: result and source together") << false;
    QTest::newRow("hollowing: the shell, then its source") << true;
}

void tst_ToolFrame::replacingResultIsOneUndoStep()
{
    QFETCH(bool, hollow);
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    TrelSupportManager *supports = TrelSupportManager::getInstance();
    QUndoStack *stack = m_widget->undoRedoStack();
    TrelModelInstance *source = frameAddBox(manager, 8);
    // Registers an empty support group and an empty list for the source. That is enough to see the
    // registration vanish with the source and return on undo, without building any real support.
    supports->internalAddSupportByInstance({{source, QSharedPointer<TrelGroup>::create()}},
                                           {{source, QSharedPointer<TrelSupportList>::create()}});
    // The expected step is counted from here, since the setup above may already have left entries
    // on the stack.
    const int before = stack->count();
    TrelModelLoader::ModelInfo info;
    TrelModelLoader::InstanceItem item;
    item._instance = frameBox(9);
    item._name = QStringLiteral("drilled");
    item._loaded = true;
    item._closed = true;
    info._instanceItems << item;
    if (hollow) {
        trelHollow *worker = m_widget->jobs().hollowWorker();
        // Hollowing reports its result in two signals, first the new shell and then the source to
        // delete. Two separate undo steps would raise the count by two, and a single undo would
        // then leave the scene half restored.
        frameEmitOn(worker, [worker, info, source] {
            emit worker->BoolOperateModelFinished(info, true);
            emit worker->sig_DeleteSelectInstances({source});
        });
    } else {
        TrelBoolOperationHelper *drill = TrelBoolOperationHelper::GetInstance();
        // Drilling sends the result and the sources to replace in one signal, yet the checks that
        // follow are the same for both tools.
        frameEmitOn(drill, [drill, info, source] {
            emit drill->BoolOperateModelReplacing(info, {source});
        });
    }
    QTRY_COMPARE(stack->count(), before + 1);
    QCOMPARE(manager->getAllInstances().size(), 1);
    QVERIFY(manager->getAllInstances().first() != source);
    QVERIFY(!supports->getAllSupportGroups().contains(source));

    stack->undo();
    // Compared by pointer: undo has to bring back the very same source object, as the only
    // instance, not an equal copy. Its supports are keyed by that pointer too.
    QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{source});
    QVERIFY(supports->getAllSupportGroups().contains(source));
}

void tst_ToolFrame::hollowKeepsTheSupportsOfAClosedBase_data()
{
    QTest::addColumn<bool>("closedBase");
    QTest::newRow("closed base: the supports stay") << true;
    QTest::newRow("open base: removed, and said") << false;
}

void tst_ToolFrame::hollowKeepsTheSupportsOfAClosedBase()
{
    QFETCH(bool, closedBase);
    makeWidget();
    TrelScriptedDialogs dialogs;
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    TrelSupportManager *supports = TrelSupportManager::getInstance();
    QUndoStack *stack = m_widget->undoRedoStack();
    // A model lifted 5 mm on one foot.
    TrelModelInstance *source = frameAddBox(manager, 8);
    source->setPosition(source->getPosition() + QVector3D(0, 0, 5));
    // Taken after the lift and kept as a value, because the source leaves the scene later while
    // its lowest z is still needed for the comparison with the shell.
    const TrelBoundingBoxf sourceBox = source->getBoundingBox();
    TrelGeneralSupportFactory1 factory;
    const QVector3D at(sourceBox.xMin() + 1, sourceBox.yMin() + 1, 0);
    // The foot runs from z 5, the height of the lift, down to z 0 on the tray. It stands 1 mm
    // inside the corner with the lowest x and y, so its top end lies under the model.
    auto foot = factory.createSupportFootInstance(TrelSupportParam::SHAPE_OCTAGON,
                                                  at + QVector3D(0, 0, 5), at, 0.4f);
    // The tree node repeats the end points of the foot and links to it, and setTreeRelation()
    // links back, so either can be reached from the other. The foot also has to know its model
    // before it is registered under that model.
    auto node = QSharedPointer<TrelSupportTreeData>::create();
    node->type = TrelSupportTreeData::SUPPORT_FOOT;
    node->startPoint = at + QVector3D(0, 0, 5);
    node->endPoint = at;
    node->supportInstance = foot;
    foot->setTreeRelation(node);
    foot->setInstance(source);
    auto group = QSharedPointer<TrelGroup>::create();
    group->addChild(foot);
    auto pieces = QSharedPointer<TrelSupportList>::create();
    pieces->append(foot);
    supports->internalAddSupportByInstance({{source, group}}, {{source, pieces}});
    // Makes sure the setup took hold; without supports on the source, the later checks on the
    // shell would say nothing.
    QVERIFY(supports->checkInstanceSupports(source));
    const int before = stack->count();

    // The shell as the worker hands it over: laid on the tray.
    m_widget->meshTools()->setHollowBase(closedBase);
    TrelModelLoader::ModelInfo info;
    TrelModelLoader::InstanceItem item;
    item._instance = frameBox(8);
    item._name = QStringLiteral("hollowed");
    item._loaded = true;
    item._closed = true;
    info._instanceItems << item;
    trelHollow *worker = m_widget->jobs().hollowWorker();
    frameEmitOn(worker, [worker, info, source] {
        emit worker->BoolOperateModelFinished(info, true);
        emit worker->sig_DeleteSelectInstances({source});
    });
    QTRY_COMPARE(stack->count(), before + 1);
    TrelModelInstance *shell = manager->getAllInstances().first();
    QVERIFY(shell != source);
    // With a closed base the supports move over to the shell, which is raised from the tray to the
    // height of the source so that it still meets their tips. With an open base the shell stays at
    // z 0 without supports, and one message tells the user.
    QCOMPARE(supports->checkInstanceSupports(shell), closedBase);
    if (closedBase) {
        QCOMPARE(shell->getBoundingBox().zMin(), sourceBox.zMin());
        QCOMPARE(dialogs.messages.size(), 0);
    } else {
        QCOMPARE(shell->getBoundingBox().zMin(), 0.0f);
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.first().text.contains(QLatin1String("supports")));
    }

    stack->undo();
    QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{source});
    QVERIFY(supports->checkInstanceSupports(source));
    // After undo the supports belong to the source alone. In the closed case this shows that they
    // were moved back and not duplicated.
    QVERIFY(!supports->checkInstanceSupports(shell));
}

void tst_ToolFrame::unlockRestoresTheTools()
{
    makeWidget();
    QPushButton *open = m_widget->toolButton(QStringLiteral("TopToolOpen"));
    QPushButton *undo = m_widget->toolButton(QStringLiteral("TopToolUndo"));
    QPushButton *redo = m_widget->toolButton(QStringLiteral("TopToolRedo"));
    QPushButton *hollow = m_widget->toolButton(QStringLiteral("LeftToolHollow"));
    QVERIFY(open && undo && redo && hollow);
    // Hollowing is made the active tool before the lock, so the end of the job has a checked
    // button to release.
    hollow->setChecked(true);
    m_widget->meshTools()->updateUIWhenBoolOperate();
    // Disabled by hand, so that its later state shows what the unlock does, whatever the lock did
    // to this button.
    open->setEnabled(false);
    QVERIFY(locked());
    QVERIFY(!hollow->isEnabled());
    QVERIFY(m_widget->slicePreview()->isHidden());

    QSignalSpy toggled(m_widget.get(), &TrelMainWidget::buttonToggledDefult);
    // The argument tells whether the tool state has really ended. With false nothing may change:
    // the lock stays, the button stays disabled and no signal goes out.
    m_widget->meshTools()->updateUIAfterBoolOperate(false);
    QVERIFY(locked());
    QVERIFY(!open->isEnabled());
    QCOMPARE(toggled.size(), 0);

    m_widget->meshTools()->updateUIAfterBoolOperate(true);
    QVERIFY(!locked());
    QVERIFY(open->isEnabled());
    QVERIFY(hollow->isEnabled());
    QVERIFY(!hollow->isChecked());
    // Nothing to undo or redo.
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    QCOMPARE(toggled.size(), 1);
    // The unlock announces button 0 with true exactly once; the spy was set up after the lock, so
    // it counts nothing from before.
    QCOMPARE(toggled.at(0).at(0).toInt(), 0);
    QCOMPARE(toggled.at(0).at(1).toBool(), true);
}

void tst_ToolFrame::failuresUnlockAndWarn_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("text");
    QTest::newRow("drilling") << 0
                              << QStringLiteral(
                                     "Failed to dig holes. Please try another position.");
    QTest::newRow("split") << 1 << QStringLiteral("Split Failed. Please try another position.");
    QTest::newRow("hollow") << 2
                            << QStringLiteral(
                                   "Hollow Failed. Only one model can be hollowed out at a time!");
    QTest::newRow("label") << 3 << QStringLiteral("Label Failed. Please try another position.");
    QTest::newRow("scan") << 4 << QStringLiteral("Repair Failed. Please try another position.");
}

void tst_ToolFrame::failuresUnlockAndWarn()
{
    QFETCH(int, tool);
    QFETCH(QString, text);
    makeWidget();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    frameAddBox(manager, 5);
    frameAddBox(manager, 6);
    // Both boxes start unselected, so a selection of two at the end of the drilling case can only
    // come from the failure handler.
    manager->deselectAllInstances();
    TrelScriptedDialogs dialogs;
    m_widget->meshTools()->updateUIWhenBoolOperate();
    // The drilling job reports its end before its failure, the hollowing job the other way
    // round; either way the window comes back and the user is told.
    switch (tool) {
    case 0:
        // Here the call is queued to the worker's thread and returns at once, unlike
        // frameEmitOn(). The test waits through the two polls after the switch instead.
        QMetaObject::invokeMethod(TrelBoolOperationHelper::GetInstance(), [] {
            TrelBoolOperationHelper *drill = TrelBoolOperationHelper::GetInstance();
            emit drill->digHoleFinish(true);
            emit drill->cannotDigHole();
        });
        break;
    case 1:
        QMetaObject::invokeMethod(TrelModeSpliteHelper::GetInstance(), [] {
            TrelModeSpliteHelper *split = TrelModeSpliteHelper::GetInstance();
            emit split->spliteFinish(true);
            emit split->cannotSplit();
        });
        break;
    case 2:
        // The hollowing case runs entirely on the GUI thread: the handler is called directly, and
        // the panel then signals the end of the job.
        m_widget->meshTools()->onHollowErrText();
        emit m_widget->findChild<TrelHollowUI *>()->finishHollow(true);
        break;
    case 3: {
        TrelText3dModelInstance *label = m_widget->jobs().text3dWorker();
        QMetaObject::invokeMethod(label, [label] {
            emit label->addlabelfailed();
            emit label->addTextFinsh(true);
            emit label->endUIset(true);
        });
        break;
    }
    case 4: {
        TrelModelDataToOffFormat *mesh = m_widget->jobs().meshWorker();
        QMetaObject::invokeMethod(mesh, [mesh] {
            emit mesh->reapairScanDentalModelFinsh(true);
            emit mesh->cannotReapairScanDentalModel();
        });
        break;
    }
    }
    // Exactly one warning is expected, however many signals the job sends. The label case emits
    // three of them and still may not show a second box.
    QTRY_COMPARE(dialogs.messages.size(), 1);
    QTRY_VERIFY(!locked());
    const TrelMessageRequest &box = dialogs.messages.first();
    QCOMPARE(box.kind, TrelMessageRequest::Warning);
    QCOMPARE(box.title, QStringLiteral("Warning"));
    QCOMPARE(box.text, text);
    QCOMPARE(box.parent, m_widget->window());
    if (tool == 0)
        QCOMPARE(manager->getSelectedInstance().size(), 2);
}

void tst_ToolFrame::scanFinishAndChain()
{
    makeWidget();
    QSignalSpy reclick(m_widget->meshTools(), &TrelMeshTools::canReclickReapairScanDentalModel);
    QSignalSpy ended(m_widget->meshTools(), &TrelMeshTools::endUIset);
    m_widget->meshTools()->updateUIWhenBoolOperate();
    m_widget->meshTools()->onReapairScanDentalModelFinsh(false);
    QCOMPARE(reclick.size(), 1);
    // The false result is passed on as it is, but the end signal carries true: a failed scan
    // repair must unlock the tools just like a successful one.
    QCOMPARE(reclick.at(0).at(0).toBool(), false);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.at(0).at(0).toBool(), true);
    QVERIFY(!locked());

    QSignalSpy hollow(m_widget->meshTools(), &TrelMeshTools::unionHollow);
    QSignalSpy drill(m_widget->meshTools(), &TrelMeshTools::UnionDigHole);
    QSignalSpy split(m_widget->meshTools(), &TrelMeshTools::unionSplite);
    QList<QVector3D> holes{QVector3D(1, 2, 3)};
    // The three flags name the steps still to run. With {false, true, true} the drilling signal
    // goes out and splitting waits for a later turn. No further end signal follows, since the
    // chain is not finished.
    m_widget->meshTools()->onUnionReapairScanDentalModelFinsh(nullptr, {false, true, true}, 1, 2,
                                                              holes);
    QCOMPARE(drill.size(), 1);
    QCOMPARE(hollow.size() + split.size(), 0);
    QCOMPARE(ended.size(), 1);
    // With no step left the chain ends the tool state.
    m_widget->meshTools()->onUnionReapairScanDentalModelFinsh(nullptr, {false, false, false}, 1, 2,
                                                              holes);
    QCOMPARE(hollow.size() + drill.size() + split.size(), 1);
    QCOMPARE(reclick.size(), 2);
    QCOMPARE(reclick.at(1).at(0).toBool(), true);
    QCOMPARE(ended.size(), 2);
    QCOMPARE(ended.at(1).at(0).toBool(), true);
}

void tst_ToolFrame::modeCasesAndReset()
{
    makeWidget();
    auto *external = m_widget->findChild<halvoWidget *>();
    auto *developer = m_widget->view()->findChild<TrelDevelopToolModelWnd *>();
    auto *scan = m_widget->findChild<TrelScanDentalModelReapairForm *>();
    QVERIFY(external && developer && scan);
    struct ModeCase
    {
        int mode;
        QWidget *panel;
    };
    for (const ModeCase &c : {ModeCase{TrelOperationMode::ScanToModel, scan},
                              ModeCase{TrelOperationMode::Halvo, external},
                              ModeCase{TrelOperationMode::DeveloperTool, developer}}) {
        m_widget->onChangeOperationMode(c.mode);
        QVERIFY2(c.panel->isVisible(), qPrintable(QString::number(c.mode)));
        // The developer panel goes only once it has slid down to its button.
        if (c.panel == developer) {
            // Leaving the mode while the panel is still sliding keeps it visible. The mode is then
            // entered again, and the test waits until the panel's top reaches the y of its button,
            // because only from there does the Default below hide it.
            m_widget->onChangeOperationMode(TrelOperationMode::Default);
            QVERIFY(developer->isVisible());
            m_widget->onChangeOperationMode(c.mode);
            const int buttonY = m_widget->toolButton(QStringLiteral("developtool"))->y();
            QTRY_COMPARE(developer->y(), buttonY);
        }
        m_widget->onChangeOperationMode(TrelOperationMode::Default);
        QVERIFY2(c.panel->isHidden(), qPrintable(QString::number(c.mode)));
    }
    // A mode outside 0 to 22 shows nothing.
    m_widget->onChangeOperationMode(99);
    // The casts give the three pointers one common type, which a braced list in a range loop
    // needs.
    for (QWidget *panel : {static_cast<QWidget *>(external), static_cast<QWidget *>(developer),
                           static_cast<QWidget *>(scan)})
        QVERIFY(panel->isHidden());
}

void tst_ToolFrame::scopedRefreshes()
{
    makeWidget();
    QPushButton *open = m_widget->toolButton(QStringLiteral("TopToolOpen"));
    QPushButton *inlay = m_widget->toolButton(QStringLiteral("LeftToolInlayGeneration"));
    // These two scopes are meant for other parts of the window. The marks set by hand would be
    // overwritten by any refresh that touches the tool tips, so their survival shows the narrow
    // reach.
    for (const QString &scope : {QStringLiteral("Position"), QStringLiteral("OneQuickPrint")}) {
        open->setToolTip(QStringLiteral("mark"));
        inlay->setToolTip(QStringLiteral("mark"));
        m_widget->retranslateUi(scope);
        QCOMPARE(open->toolTip(), QStringLiteral("mark"));
        QCOMPARE(inlay->toolTip(), QStringLiteral("mark"));
    }
    // The scope is compared with its case: "position" is not "Position", so this call refreshes
    // the tool tips and replaces the marks.
    m_widget->retranslateUi(QStringLiteral("position"));
    QCOMPARE(open->toolTip(), QStringLiteral("Open"));
    // The tip says why the button is grey; nothing overwrites it with the bare name.
    QCOMPARE(inlay->toolTip(),
             QStringLiteral("Inlay: subtract model B from model A (needs two models)"));
    // The icon buttons carry no caption over their icons.
    QVERIFY(inlay->text().isEmpty());
}

void tst_ToolFrame::fullRefreshTranslates()
{
    makeWidget();
    FrameMarkingTranslator marking;
    // The translator is needed just for the one refresh and is removed before any check can end
    // the test early, since it lives on this stack frame.
    QCoreApplication::installTranslator(&marking);
    m_widget->retranslateUi(QStringLiteral("ALL"));
    QCoreApplication::removeTranslator(&marking);
    const QList<std::pair<const char *, const char *>> tips{
        {"TopToolOpen", "Open"},
        {"TopToolSave", "Save Project"},
        {"TopToolSaveAs", "Save Project As"},
        {"TopToolExportSTL", "Export STL"},
        {"LeftToolMove", "Position"},
        {"LeftToolRot", "Rotation"},
        {"LeftToolSupport", "Supports"},
        {"LeftToolSize", "Size"},
        {"LeftToolText3d", "Label"},
        {"LeftToolLogin", "Login"},
        {"LeftToolDentalsort", "Auto Arrange"},
        {"LeftToolScanDentalReapair", "Adding Base"},
        {"LeftToolHollow", "Hollow"},
        {"TopToolCopy", "Copy"},
        {"DeleteTrangleFaceBtn", "Trimming"},
        {"SliceBtn", "Slice"},
        {"LeftToolBool", "Hole"},
        {"LeftToolSplit", "Split"},
        {"TopToolRepair", "Repair"},
        {"LeftToolInlayGeneration", "Inlay: subtract model B from model A (needs two models)"},
        {"ToolEditor", "Editor"}};
    for (const auto &[name, source] : tips) {
        QPushButton *button = m_widget->toolButton(QString::fromLatin1(name));
        // A null button fails here with its name in the output, before its tool tip is read.
        QVERIFY2(button, name);
        QCOMPARE(button->toolTip(), QStringLiteral("~") + QString::fromLatin1(source));
    }
    const QList<std::pair<const char *, const char *>> texts{{"developtool", "test tool"},
                                                             {"Halvo", "Halvo"},
                                                             {"nextState", "Next"},
                                                             {"preState", "Back"},
                                                             {"nextPrinterSetting", "Next"}};
    for (const auto &[name, source] : texts) {
        QPushButton *button = m_widget->toolButton(QString::fromLatin1(name));
        QVERIFY2(button, name);
        QCOMPARE(button->text(), QStringLiteral("~") + QString::fromLatin1(source));
    }
    QStringList actions;
    for (QAction *action : m_widget->contextMenu()->actions())
        actions << action->text();
    for (const char *source : {"Copy", "Delete", "To Platform", "Centered"})
        QVERIFY2(actions.contains(QStringLiteral("~") + QString::fromLatin1(source)), source);
    // The warnings of the tools follow as well.
    TrelScriptedDialogs dialogs;
    // The marking translator is already gone, so the "~" in this warning can only come from texts
    // that the refresh stored earlier, not from a lookup made when the box is shown.
    m_widget->meshTools()->onCannotsplit();
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.first().title, QStringLiteral("~Warning"));
    QCOMPARE(dialogs.messages.first().text,
             QStringLiteral("~Split Failed. Please try another position."));
}

void tst_ToolFrame::saveAsFit_data()
{
    QTest::addColumn<int>("save");
    QTest::addColumn<int>("saveAs");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("characters");
    QTest::addColumn<int>("expected");
    // At 13 pixels, ten characters count as 13 * 10 = 130 wide. That fits into 200 but not into
    // 125, where each character has 12.5: equal sizes then give 12, differing sizes 13. At width
    // 60 each character has 6. With no characters there is no share to work out, and the save
    // button's 13 is expected even though the other size is 9.
    QTest::newRow("fits") << 13 << 13 << 200 << 10 << 13;
    QTest::newRow("equal sizes, too wide") << 13 << 13 << 125 << 10 << 12;
    QTest::newRow("sizes differ, too wide") << 13 << 12 << 125 << 10 << 13;
    QTest::newRow("sizes differ, much too wide") << 13 << 12 << 60 << 10 << 6;
    QTest::newRow("no text") << 13 << 9 << 125 << 0 << 13;
}

void tst_ToolFrame::saveAsFit()
{
    QFETCH(int, save);
    QFETCH(int, saveAs);
    QFETCH(int, width);
    QFETCH(int, characters);
    QFETCH(int, expected);
    // The rule is checked first as a plain function, then again through the real buttons, so a
    // failure shows whether the arithmetic or its use in the refresh is wrong.
    QCOMPARE(TrelFrameRules::fittedSaveAsPixelSize(save, saveAs, width, characters), expected);

    // On the buttons, from the sizes the fonts are shown in.
    if (!m_widget)
        makeWidget();
    QPushButton *saveButton = m_widget->toolButton(QStringLiteral("TopToolSave"));
    QPushButton *saveAsButton = m_widget->toolButton(QStringLiteral("TopToolSaveAs"));
    QFont font = saveButton->font();
    font.setPixelSize(save);
    saveButton->setFont(font);
    font = saveAsButton->font();
    font.setPixelSize(saveAs);
    saveAsButton->setFont(font);
    // A fixed width keeps the layout from resizing the button, so the refresh works with the same
    // width as the expected value.
    saveAsButton->setFixedWidth(width);
    saveAsButton->setText(QString(characters, QLatin1Char('x')));
    // QFontInfo gives the size of the font really used, which can differ from the requested one.
    // Both sizes are read before the refresh, because the refresh changes the second.
    const int shownSave = QFontInfo(saveButton->font()).pixelSize();
    const int shownSaveAs = QFontInfo(saveAsButton->font()).pixelSize();
    m_widget->retranslateUi(QStringLiteral("ALL"));
    QCOMPARE(QFontInfo(saveAsButton->font()).pixelSize(),
             TrelFrameRules::fittedSaveAsPixelSize(shownSave, shownSaveAs, width, characters));
    // Each refresh starts from the size the previous one left. From 13 and 13 the first gives 12,
    // from 13 and 12 the second gives 13, and then the sizes are equal again and the third gives
    // 12.
    if (characters == 10 && width == 125 && save == saveAs) {
        // Once the sizes differ the other rule applies: 12, 13, 12.
        m_widget->retranslateUi(QStringLiteral("ALL"));
        QCOMPARE(QFontInfo(saveAsButton->font()).pixelSize(), 13);
        m_widget->retranslateUi(QStringLiteral("ALL"));
        QCOMPARE(QFontInfo(saveAsButton->font()).pixelSize(), 12);
    }
}

// The test class is declared in a source file and uses Q_OBJECT, so its moc file is included
// below, after the full class definition.
TREL_TEST_WIDGETS_MAIN(tst_ToolFrame)
#include "tst_toolframe_gl.moc"
