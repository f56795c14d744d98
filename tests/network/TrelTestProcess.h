#pragma once

#include <QProcess>

namespace TrelTest {

// Stops a server the test started, by its pid: politely, then for good.
inline void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace TrelTest
