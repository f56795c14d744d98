#include "printer/TrelPrinterBuildAreaProvider.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelConstants.h"
#include "scene/TrelDialogs.h"
#include "scene/TrelModelInstanceManager.h"
#include "support/TrelSupportProjectBridge.h"
#include "widgets/TrelWidgetDialogProvider.h"
#include "widgets/trelTitleBar.h"
#include "workflow/TrelMainWidget.h"

#include <QApplication>
#include <QHashSeed>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QSettings>
#include <QShortcut>
#include <QSurfaceFormat>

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
    // Until the shell's main window exists, this window holds the central widget.
    auto *centre = new TrelMainWidget(&window);
    centre->init();
    window.setCentralWidget(centre);

    auto *open = new QShortcut(QKeySequence::Open, &window);
    QObject::connect(open, &QShortcut::activated, centre, &TrelMainWidget::onOpenButtonClicked);
    QStringList paths = app.arguments().mid(1);
    for (QString &path : paths)
        path = startDir.absoluteFilePath(path);

    window.show();
    centre->loadingFiles(paths, false);
    return app.exec();
}
