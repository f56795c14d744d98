#include "TrelScriptedDialogs.h"
#include "TrelTestMain.h"
#include "TrelTestModels.h"

#include "modelio/TrelSceneExporter.h"
#include "modelio/TrelSceneInfoManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelEventHub.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "shell/TrelMainWindow.h"
#include "widgets/trelTitleBar.h"
#include "workflow/TrelMainWidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>

namespace {

using TrelTestModels::cylinder;

void writeGeometry(int width, int height, int x, int y)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("MainWindow"));
    settings.setValue(QStringLiteral("width"), width);
    settings.setValue(QStringLiteral("height"), height);
    settings.setValue(QStringLiteral("x"), x);
    settings.setValue(QStringLiteral("y"), y);
}

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void maximisedWithoutStoredGeometry();
    void storedGeometryIsRestored();
    void localeLanguages_data();
    void localeLanguages();
    void storedLanguageRestored();
    void titles();
    void closeWithoutQuestion_data();
    void closeWithoutQuestion();
    void closeAnswers_data();
    void closeAnswers();
    void yesClosesOnceSaved();
    void failedSaveKeepsTheWindowAndAsksAgain();
    void plainHandOffOpensModels();
    void missingHandedFileIsNotFound();
    void printRequestPipeIsNamed();
    void startArguments();

private:
    void makeWindow();

    std::unique_ptr<TrelMainWindow> m_window;
    std::unique_ptr<TrelScriptedDialogs> m_dialogs;
};

void tst_MainWindow::initTestCase()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("VERSION:2.5.1.9"));
    TrelPrinterTypeMgr::createAtStartUp();
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
}

void tst_MainWindow::init()
{
    QSettings().clear();
    m_dialogs = std::make_unique<TrelScriptedDialogs>();
}

void tst_MainWindow::cleanup()
{
    m_window.reset();
    Singleton<TrelSceneInfoManager>::resetForTest();
    m_dialogs.reset();
}

void tst_MainWindow::makeWindow()
{
    m_window = std::make_unique<TrelMainWindow>();
    QCOMPARE(g_main, m_window.get());
    m_window->setWindowFlags(Qt::FramelessWindowHint);
    m_window->setMinimumSize(1024, 768);
    m_window->init();
    m_window->setExecuteFlag(1);
}

void tst_MainWindow::maximisedWithoutStoredGeometry()
{
    writeGeometry(800, 600, 10, 10);
    QSettings().remove(QStringLiteral("MainWindow/y"));
    makeWindow();
    QVERIFY(m_window->windowState() & Qt::WindowMaximized);
}

void tst_MainWindow::storedGeometryIsRestored()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect last(area.left() + 30, area.top() + 20, 1100, 800);
    QVERIFY2(area.contains(last), "the screen is smaller than the test expects");
    writeGeometry(last.width(), last.height(), last.x(), last.y());
    makeWindow();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(!(m_window->windowState() & Qt::WindowMaximized));
    QCOMPARE(m_window->geometry(), last);
}

void tst_MainWindow::localeLanguages_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");

    QTest::newRow("de_AT") << "de_AT"
                           << "german";
    QTest::newRow("tr_TR") << "tr_TR"
                           << "turkish";
    QTest::newRow("zh_TW") << "zh_TW"
                           << "chinese";
    QTest::newRow("pt_BR") << "pt_BR"
                           << "english";
    QTest::newRow("it_IT") << "it_IT"
                           << "italy";
    QTest::newRow("ja_JP") << "ja_JP"
                           << "japan";
    QTest::newRow("en_GB") << "en_GB"
                           << "english";
    QTest::newRow("C") << "C"
                       << "english";
}

void tst_MainWindow::localeLanguages()
{
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QCOMPARE(TrelMainWindow::languageForLocale(locale), language);
}

void tst_MainWindow::storedLanguageRestored()
{
    QSettings().setValue(QStringLiteral("LANGUAGE/language"), QStringLiteral("german"));
    makeWindow();
    QCOMPARE(m_window->currentLanguage(), QStringLiteral("german"));
    m_window.reset();

    // An unknown name stays, unloaded, and is written back.
    QSettings().setValue(QStringLiteral("LANGUAGE/language"), QStringLiteral("Chinese"));
    makeWindow();
    QCOMPARE(m_window->currentLanguage(), QStringLiteral("Chinese"));
    QCOMPARE(QSettings().value(QStringLiteral("LANGUAGE/language")).toString(),
             QStringLiteral("Chinese"));
}

void tst_MainWindow::titles()
{
    makeWindow();
    TrelMainWidget *centre = m_window->mainWidget();
    emit centre->loadFileType(TrelMainWidget::LoadedProject);
    m_window->setTitleShowName(QStringLiteral("case"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("case-Trel Dental"));
    emit centre->modelChanged(QString(), true);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("case [[*]]-Trel Dental"));
    emit centre->modelChanged(QString(), false);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("case-Trel Dental"));

    emit centre->loadFileType(TrelMainWidget::LoadedModels);
    m_window->setTitleShowName(QStringLiteral("upper"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("upper [[*]]-Trel Dental"));
    // The window's own bar is what the user reads.
    QCOMPARE(m_window->titleBar()->titleText(), QStringLiteral("upper [*]-Trel Dental"));

    emit centre->loadFileType(TrelMainWidget::LoadedSlice);
    m_window->setTitleShowName(QStringLiteral("slices"));
    emit centre->modelChanged(QString(), true);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("upper [[*]]-Trel Dental"));
    m_window->setTitleShowName(QString());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("upper [[*]]-Trel Dental"));
}

void tst_MainWindow::closeWithoutQuestion_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("withModel");

    QTest::newRow("unchanged, empty") << false << false;
    QTest::newRow("changed, empty") << true << false;
    QTest::newRow("unchanged, with a model") << false << true;
}

void tst_MainWindow::closeWithoutQuestion()
{
    QFETCH(bool, changed);
    QFETCH(bool, withModel);
    makeWindow();
    m_window->show();
    TrelSceneInfoManager *sceneInfo = Singleton<TrelSceneInfoManager>::getInstance();
    if (withModel) {
        m_window->mainWidget()->getModelInstanceManager()->addInstanceEntry(cylinder());
        sceneInfo->doLoadSceneFinished();
    }
    if (changed)
        sceneInfo->sceneDirtied();
    QSignalSpy closed(TrelEventHub::getInstance(), &TrelEventHub::closed);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(m_window->close());
    QVERIFY(clock.elapsed() < 2000);
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(closed.size(), 1);
    QSettings settings;
    for (const char *key :
         {"MainWindow/width", "MainWindow/height", "MainWindow/x", "MainWindow/y"})
        QVERIFY2(settings.contains(QLatin1String(key)), key);
}

void tst_MainWindow::closeAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");

    QTest::newRow("No") << int(TrelMessageNo) << true;
    QTest::newRow("Cancel") << int(TrelMessageCancel) << false;
    QTest::newRow("box closed") << int(TrelMessageClosed) << false;
}

void tst_MainWindow::closeAnswers()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    makeWindow();
    m_window->show();
    m_window->mainWidget()->getModelInstanceManager()->addInstanceEntry(cylinder());
    Singleton<TrelSceneInfoManager>::getInstance()->sceneDirtied();
    QSettings().remove(QStringLiteral("MainWindow"));

    m_dialogs->messageAnswers.enqueue(answer);
    QCOMPARE(m_window->close(), closes);
    QCOMPARE(m_dialogs->messages.size(), 1);
    const TrelMessageRequest &question = m_dialogs->messages.first();
    QCOMPARE(question.kind, TrelMessageRequest::Choise);
    QCOMPARE(question.title, QStringLiteral("Confirm"));
    QCOMPARE(question.text,
             QStringLiteral(
                 "The project has been changed. Do you want to save changes before closing? "));
    QCOMPARE(question.yesText, QStringLiteral("Yes"));
    QCOMPARE(question.cancelText, QStringLiteral("Cancel"));
    QCOMPARE(question.noText, QStringLiteral("No"));
    QCOMPARE(m_window->isVisible(), !closes);
    // The geometry is written only by a close that happens.
    QCOMPARE(QSettings().contains(QStringLiteral("MainWindow/width")), closes);
}

void tst_MainWindow::yesClosesOnceSaved()
{
    makeWindow();
    m_window->show();
    m_window->mainWidget()->getModelInstanceManager()->addInstanceEntry(cylinder());
    TrelSceneInfoManager *sceneInfo = Singleton<TrelSceneInfoManager>::getInstance();
    sceneInfo->sceneDirtied();
    QSignalSpy saveAsked(sceneInfo, &TrelSceneInfoManager::saveScene);
    m_dialogs->messageAnswers.enqueue(TrelMessageYes);
    // The save really starts; the writer waits until the test lets it go.
    QTemporaryDir dir;
    m_dialogs->saveFileNames.enqueue(dir.filePath(QStringLiteral("closing.tprj")));
    QSemaphore gate;
    QMetaObject::invokeMethod(m_window->mainWidget()->jobs().sceneExporter,
                              [&gate] { gate.acquire(); });

    QVERIFY(!m_window->close());
    QCOMPARE(saveAsked.size(), 1);
    QTest::qWait(100);
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->closeDecision()->isWaitingForSave());
    // A close while the save runs is refused without a second question.
    QVERIFY(!m_window->close());
    QCOMPARE(m_dialogs->messages.size(), 1);

    gate.release();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 20000);
    QCOMPARE(m_dialogs->messages.size(), 1);
}

void tst_MainWindow::failedSaveKeepsTheWindowAndAsksAgain()
{
    makeWindow();
    m_window->show();
    m_window->mainWidget()->getModelInstanceManager()->addInstanceEntry(cylinder());
    TrelSceneInfoManager *sceneInfo = Singleton<TrelSceneInfoManager>::getInstance();
    sceneInfo->sceneDirtied();

    m_dialogs->messageAnswers.enqueue(TrelMessageYes);
    QVERIFY(!m_window->close());
    // Cancelled or failed: no project, the window stays and forgets the close.
    sceneInfo->doSaveStuffFailed();
    QTest::qWait(100);
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->closeDecision()->isWaitingForSave());

    m_dialogs->messageAnswers.enqueue(TrelMessageNo);
    QVERIFY(m_window->close());
    QCOMPARE(m_dialogs->messages.size(), 2);
}

void tst_MainWindow::plainHandOffOpensModels()
{
    makeWindow();
    m_window->show();
    TrelModelInstanceManager *manager = m_window->mainWidget()->getModelInstanceManager();
    const QString a = TrelTest::dataPath(QStringLiteral("modelio/tetra_binary.stl"));
    const QString b = TrelTest::dataPath(QStringLiteral("modelio/box_10x20x20_ascii.stl"));
    QSignalSpy raised(m_window.get(), &TrelMainWindow::needToShow);
    const int before = manager->getAllInstanceEntryList().size();

    m_window->setExecuteFlag(0);
    m_window->handleMessage(a);
    QCOMPARE(raised.size(), 0);

    m_window->setExecuteFlag(2);
    m_window->handleMessage(QString());
    QCOMPARE(raised.size(), 1);
    m_window->handleMessage(a + QLatin1Char('?') + b);
    QCOMPARE(raised.size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(manager->getAllInstanceEntryList().size(), before + 2, 20000);
}

void tst_MainWindow::missingHandedFileIsNotFound()
{
    makeWindow();
    m_window->show();
    TrelModelInstanceManager *manager = m_window->mainWidget()->getModelInstanceManager();
    const QString a = TrelTest::dataPath(QStringLiteral("modelio/tetra_binary.stl"));
    const QString missing = QDir::temp().filePath(QStringLiteral("no-such-model-4711.stl"));
    const int before = manager->getAllInstanceEntryList().size();
    m_window->setExecuteFlag(2);
    m_window->handleMessage(missing + QLatin1Char('?') + a);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().kind, TrelMessageRequest::Error);
    QCOMPARE(m_dialogs->messages.first().text,
             QStringLiteral("File not found: ") + QDir::toNativeSeparators(missing));
    // The file that is there still opens, and nothing calls the missing one corrupt.
    QTRY_COMPARE_WITH_TIMEOUT(manager->getAllInstanceEntryList().size(), before + 1, 20000);
    QTest::qWait(100);
    QCOMPARE(m_dialogs->messages.size(), 1);
}

void tst_MainWindow::printRequestPipeIsNamed()
{
    makeWindow();
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("job.printRequest"));
    QVERIFY(::mkfifo(qPrintable(pipe), 0600) == 0);
    m_window->setExecuteFlag(2);
    QElapsedTimer timer;
    timer.start();
    m_window->handleMessage(pipe);
    QVERIFY(timer.elapsed() < 1000);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().kind, TrelMessageRequest::Error);
    QVERIFY2(m_dialogs->messages.first().text.contains(QDir::toNativeSeparators(pipe)
                                                       + QStringLiteral("  is no regular file")),
             qPrintable(m_dialogs->messages.first().text));
}

void tst_MainWindow::startArguments()
{
    makeWindow();
    m_window->setLoadParameters(QStringLiteral("a.stl?b.stl"));
    QCOMPARE(m_window->startArguments(), QStringLiteral("a.stl?b.stl"));
    QVERIFY(m_dialogs->messages.isEmpty());
    m_window->setLoadParameters(QString());
    QCOMPARE(m_window->startArguments(), QStringLiteral("a.stl?b.stl"));
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.first().kind, TrelMessageRequest::Info);
    QCOMPARE(m_dialogs->messages.first().text,
             QStringLiteral("Element path value is empty in printRequest file."));
    QVERIFY(!m_dialogs->messages.first().parent);
}

TREL_TEST_WIDGETS_MAIN(tst_MainWindow)
#include "tst_mainwindow_gl.moc"
