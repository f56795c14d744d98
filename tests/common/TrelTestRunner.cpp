#include "TrelTestMain.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Unit
{
    TrelTest::AppFactory makeApp;
    TrelTest::UnitRunner run;
};

// A function-local map: units register during static initialisation, in any order.
std::map<std::string, Unit> &units()
{
    static std::map<std::string, Unit> map;
    return map;
}

std::string unitName(const char *sourceFile)
{
    std::string name(sourceFile);
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const auto dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

int listUnits(FILE *out)
{
    for (const auto &entry : units())
        std::fprintf(out, "%s\n", entry.first.c_str());
    return 0;
}

} // namespace

bool TrelTest::registerUnit(const char *sourceFile, AppFactory makeApp, UnitRunner run)
{
    const auto inserted = units().emplace(unitName(sourceFile), Unit{makeApp, run}).second;
    if (!inserted) {
        std::fprintf(stderr, "Two test units are named %s\n", unitName(sourceFile).c_str());
        std::abort();
    }
    return true;
}

// Usage: <program> <unit> [Qt Test arguments...]; "--list" prints the units. A program
// holding a single unit runs it without being named.
int main(int argc, char *argv[])
{
    const auto &all = units();
    auto unit = all.end();
    std::vector<char *> args(argv, argv + argc);
    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0)
        return listUnits(stdout);
    if (argc >= 2)
        unit = all.find(argv[1]);
    if (unit != all.end()) {
        args.erase(args.begin() + 1);
    } else if (all.size() == 1 && (argc < 2 || argv[1][0] == '-')) {
        unit = all.begin();
    } else {
        std::fprintf(stderr, "Usage: %s <unit> [test arguments]; the units are:\n", argv[0]);
        listUnits(stderr);
        return 2;
    }
    args.push_back(nullptr);
    int unitArgc = static_cast<int>(args.size()) - 1;
    char **unitArgv = args.data();

    TrelTest::Environment environment;
    const auto app = unit->second.makeApp(unitArgc, unitArgv);
    TrelTest::Environment::initApplication();
    app->setAttribute(Qt::AA_Use96Dpi, true);
    return unit->second.run(unitArgc, unitArgv);
}
