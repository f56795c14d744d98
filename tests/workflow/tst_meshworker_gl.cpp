#include "../meshtools/MeshWorkerTestSupport.h"
#include "TrelTestMain.h"

#include "dental/ui/TrelScanDentalModelReapairForm.h"
#include "meshtools/TrelModelDataToOffFormat.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelData.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelGroup.h"
#include "support/TrelSupportManager.h"
#include "view/TrelWorldView.h"
#include "workflow/TrelMainWidget.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QPushButton>
#include <QSignalSpy>
#include <QSurfaceFormat>
#include <QUndoStack>

#include <atomic>
#include <cmath>
#include <memory>

namespace {

QSharedPointer<TrelModelData> meshWorkerBox(float size)
{
    QList<QVector3D> v;
    for (int i = 0; i < 8; ++i)
        v << QVector3D(i & 1 ? size : 0, i & 2 ? size : 0, i & 4 ? size : 0);
    const QList<unsigned int> f{0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    auto data = QSharedPointer<TrelModelData>::create();
    data->setVertexArray(QSharedPointer<QList<QVector3D>>::create(v));
    data->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(f));
    data->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(f.size(), QVector2D()));
    return data;
}

// An open dome with a ragged lower edge: a scan to be based.
QSharedPointer<TrelModelData> meshWorkerScan()
{
    const int rings = 16, around = 40;
    QList<QVector3D> v{QVector3D(0, 0, 10)};
    for (int i = 1; i <= rings; ++i)
        for (int j = 0; j < around; ++j) {
            const double theta = 1.7 * i / rings, phi = 2 * M_PI * j / around;
            const double ragged = i == rings ? 0.5 * std::sin(5 * phi) : 0;
            v << QVector3D(float(12 * std::sin(theta) * std::cos(phi)),
                           float(8 * std::sin(theta) * std::sin(phi)),
                           float(10 * std::cos(theta) + ragged));
        }
    const auto at = [](int i, int j) { return unsigned(1 + (i - 1) * around + j % around); };
    QList<unsigned int> f;
    for (int j = 0; j < around; ++j)
        f << 0 << at(1, j) << at(1, j + 1);
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < around; ++j)
            f << at(i, j) << at(i + 1, j) << at(i + 1, j + 1) << at(i, j) << at(i + 1, j + 1)
              << at(i, j + 1);
    auto data = QSharedPointer<TrelModelData>::create();
    data->setVertexArray(QSharedPointer<QList<QVector3D>>::create(v));
    data->setIndiceArray(QSharedPointer<QList<unsigned int>>::create(f));
    data->setPickedFaceArray(QSharedPointer<QList<QVector2D>>::create(f.size(), QVector2D()));
    return data;
}

} // namespace

class tst_MeshWorkerWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void workerRunsOnItsToolThread();
    void rowsAreRecorded();
    void languageAndCancelReachTheWorker();
    void resultIsOneUndoStep();
    void replacingResultIsOneUndoStep();
    void closingDuringAJobWaits();
    void scanIsReplacedByItsModelInOneStep();
    void chainWithoutFurtherStepEndsTheOperation();

private:
    void makeWidget();
    std::unique_ptr<TrelMainWidget> m_widget;
};

void tst_MeshWorkerWindow::initTestCase()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
}

void tst_MeshWorkerWindow::makeWidget()
{
    m_widget = std::make_unique<TrelMainWidget>();
    m_widget->init();
    m_widget->changeState(TrelMainWidget::WorkFlowFile);
    m_widget->resize(1024, 700);
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
}

void tst_MeshWorkerWindow::cleanup()
{
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
    TrelSupportManager::getInstance()->releaseSupports();
    m_widget.reset();
}

void tst_MeshWorkerWindow::workerRunsOnItsToolThread()
{
    makeWidget();
    TrelModelDataToOffFormat *worker = m_widget->jobs().meshWorker;
    QVERIFY(worker);
    const QList<QThread *> threads = m_widget->jobs().toolThreads;
    const int at = int(threads.indexOf(worker->thread()));
    QVERIFY(at >= 0);
    // Before the hollowing worker's thread, the last of the list.
    QVERIFY(at < threads.size() - 1);
    QVERIFY(worker->thread()->isRunning());
    QCOMPARE(worker->worldView, m_widget->view());
    QCOMPARE(worker->getModelInstanceManager(), m_widget->getModelInstanceManager());
    QVERIFY(m_widget->getModelInstanceManager()->meshToolHooks());
    // The view's own worker stays on the GUI thread.
    QVERIFY(m_widget->view()->meshProcessingWorker());
    QCOMPARE(m_widget->view()->meshProcessingWorker()->thread(), QThread::currentThread());
}

void tst_MeshWorkerWindow::rowsAreRecorded()
{
    makeWidget();
    QVERIFY(m_widget->wiring().madeRows().contains(51));
    QVERIFY(!m_widget->wiring().skippedRows().contains(51));
    QStringList made;
    for (const TrelWiringRecord::FrameRow &row : m_widget->wiring().frameRows())
        if (row.made)
            made << QStringLiteral("%1%2").arg(row.group).arg(row.row);
    // Other tools' rows come between these as their objects arrive.
    for (const QString &key : QStringList{
             "D3", "D4", "D5", "D6", "D9", "K3", "M9", "G1",  "G2",  "L6",  "I2",  "F1",  "F5",
             "F7", "F8", "F9", "F2", "F3", "F4", "F6", "F10", "L8",  "D12", "D11", "E1",  "E2",
             "L5", "E3", "E4", "E5", "E6", "E8", "E9", "E10", "D10", "D13", "D14", "D15", "D16",
             "C2", "B1", "B2", "B4", "B3", "B6", "B5", "B7",  "B8",  "B10", "I1"})
        QVERIFY2(made.contains(key), qPrintable(key));
}

void tst_MeshWorkerWindow::languageAndCancelReachTheWorker()
{
    makeWidget();
    TrelModelDataToOffFormat *worker = m_widget->jobs().meshWorker;
    QVERIFY(!worker->isCancelRequested());
    m_widget->cancelAllStuff();
    QVERIFY(worker->isCancelRequested());
    // The language switch reaches the worker queued, between its jobs.
    QString caption;
    m_widget->retranslateUi(QString());
    MeshWorkerTest::runOnWorker(worker, [&] { caption = worker->captionAddingLabel(); });
    QCOMPARE(caption, QStringLiteral("Adding Label..."));
}

void tst_MeshWorkerWindow::resultIsOneUndoStep()
{
    makeWidget();
    TrelModelDataToOffFormat *worker = m_widget->jobs().meshWorker;
    QUndoStack *stack = m_widget->undoRedoStack();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    const int before = stack->count();
    MeshWorkerTest::runOnWorker(worker, [&] { worker->deliverResults({meshWorkerBox(10)}, {}); });
    QTRY_COMPARE(manager->getAllInstances().size(), 1);
    TrelModelInstance *added = manager->getAllInstances().first();
    QCOMPARE(added->getName(), QStringLiteral("untitled"));
    QVERIFY(std::abs(added->getBoundingBox().zMin()) < 1e-3f);
    QCOMPARE(manager->getSelectedInstance(), QList<TrelModelInstance *>{added});
    QCOMPARE(stack->count(), before + 1);
    stack->undo();
    QCOMPARE(manager->getAllInstances().size(), 0);
}

void tst_MeshWorkerWindow::replacingResultIsOneUndoStep()
{
    makeWidget();
    TrelModelDataToOffFormat *worker = m_widget->jobs().meshWorker;
    QUndoStack *stack = m_widget->undoRedoStack();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    auto mesh = meshWorkerBox(8);
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto source = QSharedPointer<TrelModelInstance>::create();
    source->addChild(mesh);
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = source;
    manager->addInstanceEntryListWithoutLocation({entry});
    const QVector3D place = source->getPosition();
    auto gone = QSharedPointer<TrelModelInstance>::create();
    const int before = stack->count();

    MeshWorkerTest::runOnWorker(worker, [&] {
        worker->deliverResults({meshWorkerBox(12)}, {}, {source.data(), gone.data()});
    });
    QTRY_COMPARE(stack->count(), before + 1);
    QCOMPARE(manager->getAllInstances().size(), 1);
    QVERIFY(manager->getAllInstances().first() != source.data());

    stack->undo();
    QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{source.data()});
    QCOMPARE(source->getPosition(), place);
    stack->redo();
    QCOMPARE(manager->getAllInstances().size(), 1);
    QVERIFY(manager->getAllInstances().first() != source.data());
}

void tst_MeshWorkerWindow::closingDuringAJobWaits()
{
    makeWidget();
    TrelModelDataToOffFormat *worker = m_widget->jobs().meshWorker;
    auto mesh = meshWorkerBox(8);
    auto source = QSharedPointer<TrelModelInstance>::create();
    source->addChild(mesh);
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = source;
    m_widget->getModelInstanceManager()->addInstanceEntryListWithoutLocation({entry});

    // A job that asks the scene for a snapshot while the window closes: it gives the call up.
    std::atomic<bool> ran{false};
    QMetaObject::invokeMethod(worker, [worker, &ran, instance = source.data()] {
        QThread::msleep(50);
        worker->takeSources({instance});
        ran = true;
    });
    m_widget.reset();
    QVERIFY(ran);
}

void tst_MeshWorkerWindow::scanIsReplacedByItsModelInOneStep()
{
    makeWidget();
    QUndoStack *stack = m_widget->undoRedoStack();
    TrelModelInstanceManager *manager = m_widget->getModelInstanceManager();
    auto mesh = meshWorkerScan();
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto scan = QSharedPointer<TrelModelInstance>::create();
    scan->addChild(mesh);
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = scan;
    manager->addInstanceEntryListWithoutLocation({entry});
    TrelSupportManager *supports = TrelSupportManager::getInstance();
    supports->internalAddSupportByInstance(
        {{scan.data(), QSharedPointer<TrelGroup>::create()}},
        {{scan.data(), QSharedPointer<TrelSupportList>::create()}});
    QVERIFY(supports->getAllSupportGroups().contains(scan.data()));
    const int before = stack->count();
    QSignalSpy reclick(m_widget->meshTools(), &TrelMeshTools::canReclickReapairScanDentalModel);
    QSignalSpy ended(m_widget->meshTools(), &TrelMeshTools::endUIset);
    QSignalSpy busy(m_widget->meshTools(), &TrelMeshTools::setUIstate);

    m_widget->meshTools()->onSelectScanModelForReapair(scan.data(), 3, 6, QVector3D(0, 0, -1),
                                                       QVector3D());
    QCOMPARE(busy.count(), 1);
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(ended.first().at(0).toBool(), true);
    QCOMPARE(reclick.count(), 1);
    QCOMPARE(stack->count(), before + 1);
    QCOMPARE(manager->getAllInstances().size(), 1);
    QVERIFY(manager->getAllInstances().first() != scan.data());
    QVERIFY(!supports->getAllSupportGroups().contains(scan.data()));
    stack->undo();
    QCOMPARE(manager->getAllInstances(), QList<TrelModelInstance *>{scan.data()});
    QVERIFY(supports->getAllSupportGroups().contains(scan.data()));
}

void tst_MeshWorkerWindow::chainWithoutFurtherStepEndsTheOperation()
{
    makeWidget();
    // The view's plane buttons reach the hidden scan panel.
    QVERIFY(!m_widget->wiring().skippedRows().contains(106));
    auto *form = m_widget->findChild<TrelScanDentalModelReapairForm *>();
    QVERIFY(form && form->isHidden());
    emit m_widget->view()->sig_ActivatePlaneAdjustbtn(true);
    QVERIFY(form->form().confirmPlaneBtn->isEnabled());

    QSignalSpy reclick(m_widget->meshTools(), &TrelMeshTools::canReclickReapairScanDentalModel);
    QSignalSpy ended(m_widget->meshTools(), &TrelMeshTools::endUIset);
    QSignalSpy hollow(m_widget->meshTools(), &TrelMeshTools::unionHollow);
    QSignalSpy split(m_widget->meshTools(), &TrelMeshTools::unionSplite);
    QList<QVector3D> points{QVector3D(1, 2, 3)};
    m_widget->meshTools()->onUnionReapairScanDentalModelFinsh(nullptr, {false, false, false, true},
                                                              2, 4, points);
    QCOMPARE(reclick.count(), 1);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(hollow.count() + split.count(), 0);
    // The split goes on when it is the first step ticked.
    m_widget->meshTools()->onUnionReapairScanDentalModelFinsh(nullptr, {false, false, true, false},
                                                              2, 4, points);
    QCOMPARE(split.count(), 1);
    QCOMPARE(split.first().at(4).value<QList<QVector3D>>(), points);
    QCOMPARE(ended.count(), 1);
}

TREL_TEST_WIDGETS_MAIN(tst_MeshWorkerWindow)
#include "tst_meshworker_gl.moc"
