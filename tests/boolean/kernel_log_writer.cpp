// Writes as many kernel errors as its argument says, then one failed check.
#include "boolean/KernelError.h"

#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    const int errors = argc > 1 ? std::atoi(argv[1]) : 0;
    for (int i = 0; i < errors; ++i)
        TRELBOOL_ERROR("test error " + std::to_string(i + 1));
    if (argc > 2) {
        try {
            TRELBOOL_ENSURE(errors < 0);
        } catch (const trelbool::KernelError &) {
            return 3; // reported and thrown, not ended
        }
    }
    return 0;
}
