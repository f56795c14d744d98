#pragma once

// The libraries write their debug and info lines for the window's log; in a bench they
// only bury the figures. A bench shows them when started with --debug, and
// QT_LOGGING_RULES still overrides these rules as it does everywhere.

#include <QLoggingCategory>

#include <cstring>

namespace BenchLogging {

inline bool debugAsked(int argc, char **argv)
{
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--debug") == 0)
            return true;
    }
    return false;
}

inline void quietUnlessAsked(int argc, char **argv)
{
    if (!debugAsked(argc, argv))
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
}

} // namespace BenchLogging
