#include "../view/SurfaceTestMeshes.h"
#include "TrelSignalWait.h"
#include "TrelTestMain.h"
#include "TrelTestModels.h"

#include "arrange/TrelDantalModlePosSeting.h"
#include "arrange/ui/TrelDentalWin.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/TrelModelInstance.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelOperationMode.h"
#include "scenegraph/TrelWorldViewTransfrom.h"
#include "support/TrelSupportManager.h"
#include "view/TrelWorldView.h"
#include "view/TrelWorldViewPrivate.h"
#include "workflow/TrelMainWidget.h"

#include <QImage>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSurfaceFormat>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

// A horseshoe 40 mm wide, 26 mm deep and 8 mm high standing on the tray: two legs towards
// -Y joined by a bar from y = 5 to 10.
QSharedPointer<TrelModelInstance> dentalContextHorseshoe()
{
    SurfaceTest::Surface s;
    const auto addBox = [&s](QVector3D lo, QVector3D hi) {
        const unsigned int base = unsigned(s.vertices.size());
        s.vertices << TrelTestModels::boxCorners(lo, hi);
        for (unsigned int i : TrelTestModels::boxTriangles())
            s.indices << base + i;
    };
    addBox({-20, -16, 0}, {-12, 5, 8});
    addBox({12, -16, 0}, {20, 5, 8});
    addBox({-20, 5, 0}, {20, 10, 8});
    auto instance = QSharedPointer<TrelModelInstance>::create();
    instance->addChild(SurfaceTest::prepared(s));
    instance->setValueUnit(QStringLiteral("millimeter"));
    return instance;
}

// What became of one context and surface the central widget handed the engine: where each
// went, and whether the context was still current in the thread that destroyed it.
struct DentalContextPair
{
    QPointer<QOpenGLContext> context;
    QPointer<QOffscreenSurface> surface;
    std::shared_ptr<std::atomic<QThread *>> contextDiedIn
        = std::make_shared<std::atomic<QThread *>>(nullptr);
    std::shared_ptr<std::atomic<bool>> currentAtDeath = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<QThread *>> surfaceDiedIn
        = std::make_shared<std::atomic<QThread *>>(nullptr);
};

DentalContextPair watchHeldPair(TrelDantalModlePosSeting *engine)
{
    DentalContextPair pair;
    pair.context = engine->heldContext().data();
    pair.surface = engine->heldSurface().data();
    if (pair.context) {
        QOpenGLContext *context = pair.context.data();
        auto diedIn = pair.contextDiedIn;
        auto current = pair.currentAtDeath;
        // Sent before the native context goes, in the destroying thread.
        QObject::connect(
            context, &QOpenGLContext::aboutToBeDestroyed, context,
            [context, diedIn, current] {
                *diedIn = QThread::currentThread();
                *current = QOpenGLContext::currentContext() == context;
            },
            Qt::DirectConnection);
    }
    if (pair.surface) {
        auto diedIn = pair.surfaceDiedIn;
        QObject::connect(
            pair.surface.data(), &QObject::destroyed, pair.surface.data(),
            [diedIn] { *diedIn = QThread::currentThread(); }, Qt::DirectConnection);
    }
    return pair;
}

// Why the newest of the pairs is not a fresh one handed over as the central widget must:
// empty when it is.
QString dentalContextPairFault(const QList<DentalContextPair> &pairs, TrelMainWidget *widget)
{
    const DentalContextPair &pair = pairs.last();
    if (!pair.context || !pair.surface)
        return QStringLiteral("no pair");
    for (qsizetype j = 0; j + 1 < pairs.size(); ++j)
        if (pairs.at(j).context == pair.context || pairs.at(j).surface == pair.surface)
            return QStringLiteral("not new");
    if (pair.context->shareContext() != widget->view()->context())
        return QStringLiteral("not shared with the view's context");
    if (pair.context->thread() != widget->mainWorkerThread())
        return QStringLiteral("context not on the main worker thread");
    if (!pair.surface->isValid() || pair.surface->thread() != QThread::currentThread())
        return QStringLiteral("surface not valid on the GUI thread");
    if (pair.surface->requestedFormat() != QSurfaceFormat::defaultFormat())
        return QStringLiteral("surface not of the default format");
    return QString();
}

void dentalContextMouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// White pixels of a grey top view.
int dentalContextLitPixels(const QImage &image)
{
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += image.pixelIndex(x, y) == 255 ? 1 : 0;
    return lit;
}

} // namespace

// The dental arrangement engine's context hand-over through the real central widget, its
// view and its main worker thread under Xvfb.
class tst_DentalContext : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void everyEntryAndClickHandsAFreshPair();
    void replacementDuringARunWaitsForItsEnd();

private:
    void makeWidget();
    // Presses and releases the left button over the horseshoe's bar.
    void clickIntoTheView();

    std::unique_ptr<TrelMainWidget> m_widget;
    QSharedPointer<TrelModelInstance> m_model;
};

void tst_DentalContext::initTestCase()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSamples(4);
    QSurfaceFormat::setDefaultFormat(format);
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(QStringLiteral("KOVA"));
}

void tst_DentalContext::makeWidget()
{
    m_widget = std::make_unique<TrelMainWidget>();
    m_widget->init();
    m_widget->changeState(TrelMainWidget::WorkFlowLayout);
    m_widget->resize(1024, 700);
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    QTRY_VERIFY(m_widget->view()->context() && m_widget->view()->context()->isValid());
    m_widget->view()->privateData()->_camera->setAttitude(QQuaternion());
    m_model = dentalContextHorseshoe();
    auto entry = TrelModelInstanceManager::EntryPtr::create();
    entry->instance = m_model;
    m_widget->getModelInstanceManager()->addInstanceEntryListWithoutLocation({entry});
    m_widget->getModelInstanceManager()->selectInstances({});
    m_widget->view()->grabFramebuffer();
}

void tst_DentalContext::clickIntoTheView()
{
    TrelWorldView *view = m_widget->view();
    const QVector3D top = view->obtainWorldViewTrayMVPWMatrix().map(QVector3D(0, 7.5f, 8));
    const QPoint at(int(top.x()), view->height() - 1 - int(top.y()));
    dentalContextMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton);
    dentalContextMouse(view, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void tst_DentalContext::cleanup()
{
    TrelModelInstanceManager::getInstance()->removeAllInstanceEntryList();
    TrelSupportManager::getInstance()->releaseSupports();
    m_widget.reset();
    m_model.reset();
}

// The tool button enters mode 12 twice and a click into the view in it asks once more:
// each time a new pair, the context shared with the view's and moved to the main worker
// thread, the surface valid on this one. The engine keeps only the newest; the others go,
// each context on the worker thread and not current there.
void tst_DentalContext::everyEntryAndClickHandsAFreshPair()
{
    makeWidget();
    TrelDantalModlePosSeting *engine = m_widget->jobs().dentalArranger();
    QVERIFY(engine && !engine->heldContext());
    QPushButton *tool = m_widget->toolButton(QStringLiteral("LeftToolDentalsort"));
    QVERIFY(tool && tool->isCheckable() && tool->isEnabled());

    QList<DentalContextPair> pairs;
    tool->click();
    QCOMPARE(m_widget->currentOperationMode(), int(TrelOperationMode::DentalArrangement));
    pairs << watchHeldPair(engine);
    QString fault = dentalContextPairFault(pairs, m_widget.get());
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    tool->click();
    QCOMPARE(m_widget->currentOperationMode(), int(TrelOperationMode::Default));
    tool->click();
    QCOMPARE(m_widget->currentOperationMode(), int(TrelOperationMode::DentalArrangement));
    pairs << watchHeldPair(engine);
    fault = dentalContextPairFault(pairs, m_widget.get());
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(m_widget->getModelInstanceManager()->getSelectedInstance().isEmpty());
    clickIntoTheView();
    pairs << watchHeldPair(engine);
    fault = dentalContextPairFault(pairs, m_widget.get());
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The click selected the model before it asked.
    QCOMPARE(m_widget->getModelInstanceManager()->getSelectedInstance(),
             QList<TrelModelInstance *>{m_model.data()});

    // Only the newest pair stays.
    for (qsizetype i = 0; i + 1 < pairs.size(); ++i) {
        const DentalContextPair &pair = pairs.at(i);
        QTRY_VERIFY(pair.context.isNull() && pair.surface.isNull());
        QCOMPARE(pair.contextDiedIn->load(), m_widget->mainWorkerThread());
        QVERIFY(!pair.currentAtDeath->load());
        QCOMPARE(pair.surfaceDiedIn->load(), QThread::currentThread());
    }
    QCOMPARE(engine->heldContext().data(), pairs.last().context.data());
    QCOMPARE(engine->heldSurface().data(), pairs.last().surface.data());
}

// A click during an arrangement run hands a new pair that waits for the run's end: the run
// keeps the pair it started with, which goes after the run on its own thread, done-current;
// the top view rendered after that with the new pair shows the model.
void tst_DentalContext::replacementDuringARunWaitsForItsEnd()
{
    makeWidget();
    TrelDantalModlePosSeting *engine = m_widget->jobs().dentalArranger();
    m_widget->onChangeOperationMode(TrelOperationMode::DentalArrangement);
    const DentalContextPair first = watchHeldPair(engine);
    QVERIFY(first.context && first.surface);
    auto *panel = m_widget->findChild<TrelDentalWin *>();
    QVERIFY(panel);

    // The run stops on its worker thread once it has rendered and classified every model,
    // before it hands its poses back.
    QSemaphore entered;
    QSemaphore proceed;
    const QMetaObject::Connection hold = connect(
        engine, &TrelDantalModlePosSeting::sig_posturesReady, engine,
        [&entered, &proceed] {
            entered.release();
            proceed.tryAcquire(1, 60000);
        },
        Qt::DirectConnection);
    TrelTest::QueuedSpy finished(engine, &TrelDantalModlePosSeting::sig_finishArrangment);
    emit panel->sig_AutoArrangementCtypeModel(0, 0.0f);
    QTRY_VERIFY_WITH_TIMEOUT(entered.available() == 1, 30000);
    const int rendered = engine->renderCount();
    QVERIFY(rendered > 0);

    clickIntoTheView();
    const DentalContextPair second = watchHeldPair(engine);
    QVERIFY(second.context && second.context != first.context);
    QVERIFY(second.surface && second.surface != first.surface);
    // Serve this thread's queue: nothing of the running pair may go while the run runs.
    QCoreApplication::processEvents();
    QVERIFY(first.context && first.surface);
    QVERIFY(!first.contextDiedIn->load() && !first.surfaceDiedIn->load());

    proceed.release();
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
    disconnect(hold);
    QTRY_VERIFY(first.context.isNull() && first.surface.isNull());
    QCOMPARE(first.contextDiedIn->load(), m_widget->mainWorkerThread());
    QVERIFY(!first.currentAtDeath->load());
    QCOMPARE(first.surfaceDiedIn->load(), QThread::currentThread());
    QVERIFY(second.context && second.surface);
    QCOMPARE(engine->heldContext().data(), second.context.data());

    // The new pair renders the model, through the view's shared buffers' own copies.
    const TrelDentalSnapshot snapshot
        = TrelDentalSnapshot::take(*m_widget->getModelInstanceManager());
    QCOMPARE(snapshot.models.size(), 1);
    QImage image;
    TrelTest::runOn(engine, [&] { image = engine->SaveIMG(snapshot.models.first()); });
    QCOMPARE(engine->renderCount(), rendered + 1);
    QCOMPARE(image.size(), QSize(100, 100));
    // At a millimetre a pixel, whichever side the run laid it on: neither an empty image
    // nor a cleared one.
    const int lit = dentalContextLitPixels(image);
    QVERIFY2(lit > 100 && lit < 5000, qPrintable(QString::number(lit)));
}

TREL_TEST_WIDGETS_MAIN(tst_DentalContext)
#include "tst_dentalcontext_gl.moc"
