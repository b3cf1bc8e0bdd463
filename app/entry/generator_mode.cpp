#include "generator_mode.h"

#include <cstdio>

int runGeneratorMode(const QStringList& arguments)
{
    Q_UNUSED(arguments);
    std::fputs("generator: not built yet\n", stderr);
    return 2;
}
