#include "host_entry.h"

#include "command_line.h"
#include "debug_console.h"
#include "engine_project.h"
#include "host_window.h"

// windows.h first: the other Win32 headers build on it.
#include <windows.h>

#include <objbase.h>

namespace {

constexpr wchar_t kTitle[] = L"Pelvoro - Dervo ERP";
constexpr int kOriginX = 10;
constexpr int kOriginY = 10;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

} // namespace

int RunHost(EngineLibrary& engine) {
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        OpenDebugConsole(engine);

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project = EngineProject::FromDataFolder(L"data");
    project.arguments = CollectArguments();

    HostWindow window(engine, project);
    if (!window.Open(kTitle, kOriginX, kOriginY, kWidth, kHeight))
        return 1;
    window.SetExitOnClose(true);

    MSG message;
    // -1 (an error) ends the loop too, instead of spinning on it.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    return 0;
}
