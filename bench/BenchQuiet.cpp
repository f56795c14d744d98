// Linked into every bench: the libraries' debug and info lines are for the window's log and in
// a bench only bury the figures, so they are off from the start unless the bench was started
// with --debug (QT_LOGGING_RULES still overrides, as it does everywhere, and serves the benches
// whose harness takes no such flag). Set before main, so that no bench can forget it: the
// command line comes from the process's own record.

#include <QLoggingCategory>

#include <fstream>
#include <iterator>
#include <string>

namespace {

bool debugAsked()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t end = line.find('\0', start);
        const std::string word = line.substr(start, end == std::string::npos ? end : end - start);
        if (word == "--debug")
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

const bool quiet = [] {
    if (debugAsked())
        return false;
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    return true;
}();

} // namespace
