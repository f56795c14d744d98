#include "modelio/TrelModelLoader.h"
#include "printer/TrelPrinterBuildAreaProvider.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelConstants.h"
#include "scene/TrelDialogs.h"
#include "scene/TrelModelInstanceManager.h"
#include "scenegraph/TrelProgressHandler.h"
#include "support/TrelSupportProjectBridge.h"
#include "view/TrelLoadedModels.h"
#include "view/TrelWorldView.h"
#include "widgets/TrelProgressBar.h"
#include "widgets/TrelWidgetDialogProvider.h"
#include "widgets/trelTitleBar.h"

#include <QApplication>
#include <QHashSeed>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QShortcut>
#include <QSurfaceFormat>
#include <QThread>

namespace {

// Stands in for the central widget until the work-flow library hosts it: the 3D view with
// the one progress bar and its cancel button over it, placed as the central widget places them.
class StandInCentre : public QWidget
{
public:
    StandInCentre()
    {
        setObjectName(QStringLiteral("StandInCentre"));
        setStyleSheet(QStringLiteral("QWidget#StandInCentre { background-color: #1c1d22; }"));
        view = new TrelWorldView(this);
        bar = new TrelProgressBar(this);
        bar->setFixedSize(400, 50);
        button = new QPushButton(this);
        button->setObjectName(QStringLiteral("cancel_job"));
        button->setFixedSize(15, 15);
        button->setWindowFlag(Qt::WindowStaysOnTopHint);
        bar->setCancelButton(button);
        bar->setInfo(QString(), 0);
        probar_wid = bar;
    }
    ~StandInCentre() override { probar_wid = nullptr; }

    TrelWorldView *view;
    TrelProgressBar *bar;
    QPushButton *button;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        view->setGeometry(rect());
        const int x = int(width() / 2.0 - bar->width() / 2.0);
        bar->move(x, height() - 123);
        button->move(x + bar->width() - 1, height() - 123);
        QWidget::resizeEvent(event);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // Saved XML keeps one attribute order from run to run, so user files diff cleanly.
    QHashSeed::setDeterministicGlobalSeed();
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setOrganizationName(QString::fromLatin1(Trel::OrganisationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(Trel::ApplicationName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(Trel::VersionString));

    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    // No multisampling: under Mesa's software renderer a multisampled view drew no models.
    format.setSamples(0);
    QSurfaceFormat::setDefaultFormat(format);

    QApplication app(argc, argv);
    QFile theme(QStringLiteral(":/theme.qss"));
    if (theme.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(theme.readAll()));

    // Worker threads read these services; they are made now, before any worker exists.
    TrelPrinterTypeMgr::createAtStartUp();

    TrelPrinterBuildAreaProvider buildArea;
    TrelWidgetDialogProvider dialogs;
    TrelDialogs::setProvider(&dialogs);
    // Project files store support chains through the support library.
    TrelSupportProjectBridge::installProcessBridge();

    // Until the work-flow chooses the printer, the first built-in one decides the tray.
    TrelModelInstanceManager::getInstance()->setBuildAreaProvider(&buildArea);
    TrelPrinterTypeMgr::getInstance()->updatePrinterType(
        Singleton<TrelPrinterPropertyManager>::getInstance()
            ->getFirstPrinterPropertyFromDefaultMemory(QString())
            .printerType.type);

    const QDir startDir = QDir::current();
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    QMainWindow window;
    window.setWindowTitle(QString::fromLatin1(Trel::ApplicationName));
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setMinimumSize(1024, 768);
    auto *titleBar = new trelTitleBar(&window);
    titleBar->setFixedHeight(30);
    window.setMenuWidget(titleBar);
    auto *centre = new StandInCentre;
    window.setCentralWidget(centre);

    // Models named on the command line or picked with Ctrl+O load with progress.
    TrelModelLoader::registerMetaTypes();
    QThread loaderThread;
    auto *loader = new TrelModelLoader;
    loader->moveToThread(&loaderThread);
    QObject::connect(&loaderThread, &QThread::finished, loader, &QObject::deleteLater);
    QObject::connect(centre->bar, &TrelProgressBar::sig_cancelJob, loader, [loader] { loader->cancel(); },
                     Qt::DirectConnection);
    QObject::connect(loader, &TrelModelLoader::loadModelFinished, centre->bar,
                     [centre](const TrelModelLoader::ModelInfo &info, bool) {
                         centre->bar->setInfo(QString(), 100);
                         addLoadedModels(info, centre->view->getModelInstanceManager());
                     });
    QObject::connect(loader, &TrelModelLoader::loadedFailed, centre->bar,
                     [bar = centre->bar] { bar->setInfo(QString(), 0); });
    QObject::connect(loader, &TrelModelLoader::taskCanceled, centre->bar,
                     [bar = centre->bar] { bar->setInfo(QString(), 0); });
    loaderThread.start();
    auto load = [loader](const QStringList &paths) {
        if (!paths.isEmpty())
            QMetaObject::invokeMethod(loader, "loadModels", Qt::QueuedConnection,
                                      Q_ARG(QStringList, paths), Q_ARG(bool, false));
    };
    auto *open = new QShortcut(QKeySequence::Open, &window);
    QObject::connect(open, &QShortcut::activated, &window, [&window, load] {
        load(TrelDialogs::getOpenFileNames(&window, QObject::tr("Open"), QString(),
                                           QStringLiteral("Models (*.stl *.obj *.amf *.3mf)")));
    });
    QStringList paths = app.arguments().mid(1);
    for (QString &path : paths)
        path = startDir.absoluteFilePath(path);

    window.show();
    load(paths);
    const int result = app.exec();
    loader->cancel();
    loaderThread.quit();
    loaderThread.wait();
    return result;
}
