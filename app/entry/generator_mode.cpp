#include "generator_mode.h"

#include "generator_run.h"

#include <cstdio>
#include <exception>
#include <iostream>

#ifdef _WIN32
#include "console_stream.h"
#endif

namespace {

// A windowed program on Windows has no C runtime stdout bound to the console it attached to, and
// a console shows UTF-8 bytes wrongly: there the lines go through the console stream.
std::ostream& standardOutput() {
#ifdef _WIN32
    return consoleOutput();
#else
    return std::cout;
#endif
}

} // namespace

int runGeneratorMode(const QStringList& arguments) {
    // Console only: no Qt application object, so the generator runs without any display.
    try {
        return runGenerator(arguments, standardOutput());
    } catch (const std::exception& failure) {
        standardOutput().flush();
        std::fprintf(stderr, "Error: %s\n", failure.what());
    } catch (...) {
        standardOutput().flush();
        std::fputs("Error: unexpected failure\n", stderr);
    }
    return 1;
}
