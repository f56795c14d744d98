#pragma once

// Error reporting of the boolean kernel. Every error and failed internal check
// writes its line to stderr and to "error_log.txt" in the user's log folder (errorLogPath),
// then (for failures) throws KernelError, which the kernel interface turns into
// a failed operation. Nothing here ends the process.

#include <iosfwd>
#include <stdexcept>
#include <string>

namespace trelbool {

class KernelError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The error log stream, opened (and its start lines written) on first use.
// Writers hold logLock() while they write, so lines of two threads never mix.
std::ostream &err();
void logInit();
// "error_log.txt" in "Logs" under the application's per-user data folder: the working
// directory is the program's folder, which an installed program may not write.
std::string errorLogPath();

// "error at <file>, line #<line>: <message>" to stderr and the log.
void reportError(const char *file, int line, const std::string &message);
// "ENSURE FAILED at <file>, line #<line>:\n    <condition>" to stderr and the log.
void reportEnsure(const char *file, int line, const char *condition);

[[noreturn]] void failError(const char *file, int line, const std::string &message);
[[noreturn]] void failEnsure(const char *file, int line, const char *condition);

} // namespace trelbool

#define TRELBOOL_ERROR(message) ::trelbool::reportError(__FILE__, __LINE__, (message))
#define TRELBOOL_FAIL(message) ::trelbool::failError(__FILE__, __LINE__, (message))
#define TRELBOOL_ENSURE(condition)                                                                 \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::trelbool::failEnsure(__FILE__, __LINE__, #condition);                                \
    } while (0)
