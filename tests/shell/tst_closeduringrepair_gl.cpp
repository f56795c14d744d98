// Closing the real window while Repair Model works on ten thousand tetrahedra crowded on
// one spot: the window lets the single-instance channel go at once, so that a start
// meanwhile runs on its own, and the teardown ends within a second.

#include "CrowdedMeshes.h"
#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"

#include "meshfix/ui/TrelRepairModelWnd.h"
#include "modelio/TrelSceneInfoManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelMeshPreparation.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "shell/QtLocalPeer.h"
#include "shell/TrelMainWindow.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class tst_CloseDuringRepair : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void closingDuringRepairEndsSoonAndLetsTheNextStartRun();
};

void tst_CloseDuringRepair::initTestCase()
{
    TrelPrinterTypeMgr::createAtStartUp();
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
}

void tst_CloseDuringRepair::cleanup()
{
    Singleton<TrelSceneInfoManager>::resetForTest();
    QSettings().clear();
}

void tst_CloseDuringRepair::closingDuringRepairEndsSoonAndLetsTheNextStartRun()
{
    QSettings().clear();
    TrelScriptedDialogs dialogs;
    // This process is the running instance of a channel of its own, in a private folder.
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString id = QStringLiteral("trel-close-during-repair");
    QtLocalPeer peer(nullptr, id);
    QVERIFY(!peer.isClient());
    QSignalSpy handedOver(&peer, &QtLocalPeer::messageReceived);

    auto window = std::make_unique<TrelMainWindow>();
    window->setWindowFlags(Qt::FramelessWindowHint);
    window->setMinimumSize(1024, 768);
    window->init();
    window->setExecuteFlag(1);
    connect(window.get(), &TrelMainWindow::closing, &peer, &QtLocalPeer::closeChannel);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    const auto mesh = CrowdedMeshes::tetrahedraCluster(10000);
    TrelMeshPreparation::rebuildArrays(*mesh);
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(mesh);
    TrelModelInstanceManager::getInstance()->addInstanceEntry(instance);
    auto *repairPanel = window->findChild<TrelRepairModelWnd *>();
    QVERIFY(repairPanel);
    emit repairPanel->sigCGALRepairModel(10.0, 0);
    QTest::qWait(200);

    // Asked whether to save first: no.
    dialogs.messageAnswers.enqueue(TrelWindowCloseDecision::ChoiceNo);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(window->close());
    // A start while this process winds down, with a model of its own.
    QProcess next;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TREL_PEER_ID"), id);
    next.setProcessEnvironment(env);
    next.start(QStringLiteral(TREL_PEER_HELPER), {QStringLiteral("second.stl")});
    window.reset();
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    // It runs on its own, nothing handed to this process.
    QVERIFY(next.waitForReadyRead(2000));
    QCOMPARE(next.readLine().trimmed(), QByteArray("running"));
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    QTest::qWait(200);
    QCOMPARE(handedOver.count(), 0);
    next.kill();
    next.waitForFinished(5000);
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
}

TREL_TEST_WIDGETS_MAIN(tst_CloseDuringRepair)
#include "tst_closeduringrepair_gl.moc"
