#include "TrelTestMain.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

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

#if defined(__SANITIZE_ADDRESS__)
// LeakSanitizer looks for leaks at exit, after the application object has closed the display
// and with it unloaded the GL driver: a block the driver keeps then comes from no module, and
// no suppression can name it. Every library loaded once the unit has run stays loaded until
// the process ends, so that tools/lsan.supp can name the driver's and nothing else.
void keepLibrariesLoaded()
{
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            if (info->dlpi_name && info->dlpi_name[0])
                static_cast<std::vector<std::string> *>(data)->emplace_back(info->dlpi_name);
            return 0;
        },
        &names);
    // The loader's list is not walked while it is being changed.
    for (const std::string &name : names)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#endif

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
    const int result = unit->second.run(unitArgc, unitArgv);
#if defined(__SANITIZE_ADDRESS__)
    keepLibrariesLoaded();
#endif
    return result;
}
