/*
 * Runs the host with the Qt implementation of the engine library.
 */
#include "host_entry.h"
#include "qt_windows_engine.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    QtWindowsEngine engine;
    return RunHost(engine);
}
