#include "shell/TrelStartUp.h"

#include "network/TrelPrinterFtp.h"
#include "printer/TrelPrinterBuildAreaProvider.h"
#include "printer/TrelPrinterPropertyManager.h"
#include "printer/TrelPrinterTypeMgr.h"
#include "scene/Singleton.h"
#include "scene/TrelConstants.h"
#include "scene/TrelDialogs.h"
#include "scene/TrelModelInstanceManager.h"
#include "scene/TrelUtils.h"
#include "shell/QtSingleApplication.h"
#include "shell/TrelMainWindow.h"
#include "support/TrelSupportProjectBridge.h"
#include "widgets/TrelMessageBox.h"
#include "widgets/TrelWidgetDialogProvider.h"

#include <QDir>
#include <QHashSeed>
#include <QSurfaceFormat>
#include <QTextCodec>
#include <QTimer>

int main_impl(int argc, char *argv[])
{
    // Saved XML keeps one attribute order from run to run, so user files diff cleanly.
    QHashSeed::setDeterministicGlobalSeed();
    TrelStartUp::quietDebugOutput();
    // High-DPI scaling is always on in Qt 6; desktop GL is the only kind on this platform.
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL, true);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QCoreApplication::setOrganizationName(QLatin1String(Trel::OrganisationName));
    QCoreApplication::setApplicationName(QLatin1String(Trel::ApplicationName));
    QCoreApplication::setApplicationVersion(QLatin1String(Trel::VersionString));
    // Before anything of this run writes a setting: the file holds the printers' password.
    TrelPrinterAccount::keepSettingsFilePrivate();

    QSurfaceFormat format;
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSamples(4);
    QSurfaceFormat::setDefaultFormat(format);

    QtSingleApplication app(argc, argv, true);
    const QString styleSheet = TrelStartUp::readStyleSheet(QStringLiteral(":/theme.qss"));
    if (!styleSheet.isEmpty())
        app.setStyleSheet(styleSheet);

    TrelWidgetDialogProvider dialogs;
    TrelDialogs::setProvider(&dialogs);
    // Worker threads read these services; they are made now, before any worker exists.
    TrelPrinterTypeMgr::createAtStartUp();
    TrelStartUp::makeStoredPrinterTypeCurrent(TrelUtils::getPrinterTypeValue());
    TrelPrinterBuildAreaProvider buildArea;
    TrelModelInstanceManager::getInstance()->setBuildAreaProvider(&buildArea);
    // Project files store support chains through the support library.
    TrelSupportProjectBridge::installProcessBridge();

    const QDir startDir = QDir::current();
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    QCoreApplication::processEvents();

    const QStringList arguments
        = TrelStartUp::resolveArguments(QCoreApplication::arguments().mid(1), startDir);
    if (!app.lockError().isEmpty()) {
        // Not another instance: this one starts, without the guarantee of being alone.
        TrelMessageBox::error(
            nullptr, QPoint(), QObject::tr("Error"),
            QObject::tr("Trel Dental cannot tell whether it is running already: %1")
                .arg(app.lockError()),
            QObject::tr("OK"));
    } else if (app.isRunning()) {
        const QString message = TrelStartUp::joinArguments(arguments);
        if (!message.isEmpty())
            app.sendMessage(message, 5000);
        return 0;
    }
    // Makes this process the running instance when the lock could not be checked above.
    app.isRunning();

    QCoreApplication::processEvents();
    TrelMainWindow window;
    window.setWindowTitle(QLatin1String(Trel::ApplicationName));
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setMinimumSize(1024, 768);
    window.init();
    QObject::connect(&app, SIGNAL(messageReceived(const QString &)), &window,
                     SLOT(handleMessage(const QString &)));
    QObject::connect(&window, SIGNAL(needToShow()), &app, SLOT(activateWindow()));
    // A start while this process winds its jobs down opens a window of its own with its
    // files, where this one would drop them.
    QObject::connect(&window, &TrelMainWindow::closing, &app, &QtSingleApplication::closeChannel);
    window.setExecuteFlag(TrelStartUp::executeFlagFor(arguments));
    if (!arguments.isEmpty())
        window.setLoadParameters(TrelStartUp::joinArguments(arguments));
    QTimer::singleShot(10, &window, &TrelMainWindow::onAppStartDelayExec);
    window.show();
    app.setActivationWindow(&window, true);
    QString settingsProblem
        = Singleton<TrelPrinterPropertyManager>::getInstance()->settingsFolderProblem();
    const QString writeProblem = TrelStartUp::settingsWriteProblem();
    if (!writeProblem.isEmpty())
        settingsProblem
            += (settingsProblem.isEmpty() ? QString() : QStringLiteral("\n")) + writeProblem;
    if (!settingsProblem.isEmpty())
        QTimer::singleShot(0, &window, [settingsProblem] {
            TrelMessageBox::warning(nullptr, QPoint(), QObject::tr("Warning"), settingsProblem,
                                    QObject::tr("OK"));
        });
    // The user's printers are not lost, only out of use: the user must learn where they are.
    const QString setAside
        = Singleton<TrelPrinterPropertyManager>::getInstance()->setAsideFilePath();
    if (!setAside.isEmpty())
        QTimer::singleShot(0, &window, [setAside] {
            TrelMessageBox::warning(
                nullptr, QPoint(), QObject::tr("Warning"),
                QObject::tr("Your printer file could not be read. It was set aside as %1, "
                            "where your printers and profiles are kept; a new printer file "
                            "was started.")
                    .arg(QDir::toNativeSeparators(setAside)),
                QObject::tr("OK"));
        });
    const int result = app.exec();
    TrelDialogs::setProvider(nullptr);
    return result;
}
