#include "child_modes.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// Under Wine a crash would open a modal dialog and hang the run: end the process at once.
LONG WINAPI EndOnCrash(EXCEPTION_POINTERS*) {
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

int main(int argc, char** argv) {
    SetUnhandledExceptionFilter(EndOnCrash);
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    const int childCode = RunChildMode();
    if (childCode >= 0)
        return childCode;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
