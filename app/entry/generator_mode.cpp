#include "generator_mode.h"

#include "generator_run.h"

#include <cstdio>
#include <exception>
#include <iostream>

int runGeneratorMode(const QStringList& arguments)
{
    // Console only: no Qt application object, so the generator runs without any display.
    try {
        return runGenerator(arguments, std::cout);
    } catch (const std::exception& failure) {
        std::cout.flush();
        std::fprintf(stderr, "Error: %s\n", failure.what());
    } catch (...) {
        std::cout.flush();
        std::fputs("Error: unexpected failure\n", stderr);
    }
    return 1;
}
