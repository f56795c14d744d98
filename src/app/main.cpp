#include "scene/TrelConstants.h"
#include "scene/TrelDialogs.h"
#include "support/TrelSupportProjectBridge.h"
#include "widgets/TrelWidgetDialogProvider.h"

#include <QApplication>
#include <QHashSeed>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QSettings>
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
    format.setSamples(4);
    QSurfaceFormat::setDefaultFormat(format);

    QApplication app(argc, argv);
    QFile theme(QStringLiteral(":/theme.qss"));
    if (theme.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(theme.readAll()));

    TrelWidgetDialogProvider dialogs;
    TrelDialogs::setProvider(&dialogs);
    // Project files store support chains through the support library.
    TrelSupportProjectBridge::installProcessBridge();

    QDir::setCurrent(QCoreApplication::applicationDirPath());

    QMainWindow window;
    window.setWindowTitle(QString::fromLatin1(Trel::ApplicationName));
    window.setMinimumSize(1024, 768);
    window.show();
    return app.exec();
}
