// Either the running instance (prints "running", then "message:<text>" for every message)
// or a later start (sends its arguments joined with "?", prints the outcome, exits 0). The
// message "close-channel" makes the running instance close its channel, print "closed" and
// stay busy for three seconds before it ends, as a closing window winds its jobs down.
#include "shell/QtSingleApplication.h"
#include "shell/TrelStartUp.h"

#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    // TREL_PEER_ID: the channel of a test's own process instead of this executable's.
    const QString id = qEnvironmentVariable("TREL_PEER_ID");
    QtSingleCoreApplication app(id, argc, argv);
    if (!app.lockError().isEmpty())
        std::printf("lockerror\n");
    if (app.isRunning()) {
        const QString message = TrelStartUp::joinArguments(app.arguments().mid(1));
        if (message.isEmpty())
            std::printf("nothing sent\n");
        else
            std::printf(app.sendMessage(message, 5000) ? "sent ok\n" : "sent failed\n");
        std::fflush(stdout);
        return 0;
    }
    QObject::connect(&app, &QtSingleCoreApplication::messageReceived, &app,
                     [&app](const QString &text) {
                         std::printf("message:%s\n", text.toUtf8().constData());
                         std::fflush(stdout);
                         if (text != QLatin1String("close-channel"))
                             return;
                         app.closeChannel();
                         std::printf("closed\n");
                         std::fflush(stdout);
                         QThread::sleep(3);
                         app.quit();
                     });
    std::printf("running\n");
    std::fflush(stdout);
    return app.exec();
}
