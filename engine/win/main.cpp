#include "host_entry.h"
#include "qt_windows_engine.h"

#include <windows.h>

// The Windows program: the host runs the window and its message loop, and Qt is its UI engine.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    QtWindowsEngine engine;
    return RunHost(engine);
}
