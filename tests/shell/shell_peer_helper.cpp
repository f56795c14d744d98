// Either the running instance (prints "running", then "message:<text>" for every message)
// or a later start (sends its arguments joined with "?", prints the outcome, exits 0).
#include "shell/QtSingleApplication.h"
#include "shell/TrelStartUp.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    QtSingleCoreApplication app(argc, argv);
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
                     [](const QString &text) {
                         std::printf("message:%s\n", text.toUtf8().constData());
                         std::fflush(stdout);
                     });
    std::printf("running\n");
    std::fflush(stdout);
    return app.exec();
}
