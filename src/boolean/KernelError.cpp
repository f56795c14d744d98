/*
 * Turns kernel error reports into text on stderr and in a log file, and failures into KernelError.
 * A report function builds its whole text and hands it to writeBoth, which holds the one mutex
 * while it writes stderr first and then the log, opened on first use by errLocked. The stream,
 * mutex and opened flag are function statics, built when first asked for. The fail functions
 * report before they throw, so the report does not depend on who catches the exception.
 */
#include "boolean/KernelError.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>

namespace trelbool {

namespace {

std::mutex &logMutex()
{
    static std::mutex m;
    return m;
}

std::ofstream &logStream()
{
    static std::ofstream stream;
    return stream;
}

bool &logOpened()
{
    static bool opened = false;
    return opened;
}

void writeTime(std::ostream &out)
{
    std::time_t now = std::time(nullptr);
    // ctime's text ends with its own line end.
    char buffer[64] = {};
    if (ctime_r(&now, buffer))
        out << buffer;
}

void onExit()
{
    std::lock_guard<std::mutex> lock(logMutex());
    std::ofstream &log = logStream();
    log << "Ending error logging at " << std::endl;
    writeTime(log);
    log << std::endl;
    log.close();
}

// The caller must hold logMutex(); it is not recursive, so locking it again here would hang. The
// flag goes up before logInit() runs, so a log that fails to open is not tried again at the next
// report.
std::ostream &errLocked()
{
    if (!logOpened()) {
        logOpened() = true;
        logInit();
    }
    return logStream();
}

// The source path as the build gave it is long; the part below src/ names the
// file well enough for a report.
const char *shortName(const char *file)
{
    // ".../src/boolean/A.cpp" gives "boolean/A.cpp"; a path without "src/" comes back whole.
    const char *cut = std::strstr(file, "src/");
    return cut ? cut + 4 : file;
}

void writeBoth(const std::string &text)
{
    std::lock_guard<std::mutex> lock(logMutex());
    std::cerr << text << std::flush;
    std::ostream &log = errLocked();
    log << text;
    log.flush();
}

} // namespace

std::string errorLogPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                           + QStringLiteral("/Logs");
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("error_log.txt")).toLocal8Bit().toStdString();
}

void logInit()
{
    std::ofstream &log = logStream();
    log.open(errorLogPath(), std::ios::out | std::ios::app);
    log << "Begining error logging at " << std::endl;
    writeTime(log);
    // Registered after logStream() has built the stream, so at exit the handler runs before the
    // stream is destroyed.
    std::atexit(onExit);
}

std::ostream &err()
{
    std::lock_guard<std::mutex> lock(logMutex());
    return errLocked();
}

void reportError(const char *file, int line, const std::string &message)
{
    writeBoth(std::string("error at ") + shortName(file) + ", line #" + std::to_string(line) + ": "
              + message + "\n");
}

void reportEnsure(const char *file, int line, const char *condition)
{
    writeBoth(std::string("ENSURE FAILED at ") + shortName(file) + ", line #" + std::to_string(line)
              + ":\n    " + condition + "\n");
}

void failError(const char *file, int line, const std::string &message)
{
    reportError(file, line, message);
    throw KernelError(message);
}

void failEnsure(const char *file, int line, const char *condition)
{
    reportEnsure(file, line, condition);
    throw KernelError(std::string("internal check failed: ") + condition);
}

} // namespace trelbool
