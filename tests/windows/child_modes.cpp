#include "child_modes.h"

#include "child_process.h"
#include "debug_console.h"
#include "host_entry.h"
#include "stand_in_engine.h"
#include "win32_window.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Reports every time a host window is about to be shown, with its rectangle at that moment.
LRESULT CALLBACK ShowWatcher(int code, WPARAM wparam, LPARAM lparam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && call->message == WM_SHOWWINDOW && call->wParam) {
        wchar_t className[128] = {};
        GetClassNameW(call->hwnd, className, 128);
        if (std::wstring(className) == Win32Window::ClassName()) {
            RECT rect{};
            GetWindowRect(call->hwnd, &rect);
            std::printf("shown %ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top);
            std::fflush(stdout);
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

int RunHostChild(StandInEngine::Options options, bool printArguments) {
    options.printEvents = true;
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, ShowWatcher, nullptr, GetCurrentThreadId());
    StandInEngine engine(options);
    const int code = RunHost(engine);
    if (hook)
        UnhookWindowsHookEx(hook);
    if (printArguments) {
        std::printf("args %zu\n", engine.Arguments().size());
        for (const std::string& argument : engine.Arguments())
            std::printf("arg [%s]\n", Hex(argument).c_str());
    }
    std::printf("host returned %d\n", code);
    std::fflush(stdout);
    return code;
}

// Opens the debug console and reports, on the original standard output, what the console shows
// after both runtime streams wrote to it.
int DebugConsoleChild() {
    // A handle of its own: reopening the runtime's stdout closes the original one.
    HANDLE report = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(),
                    &report, 0, FALSE, DUPLICATE_SAME_ACCESS);
    FreeConsole();
    StandInEngine engine({});
    OpenDebugConsole(engine);
    std::printf("to standard output\n");
    std::fprintf(stderr, "to standard error\n");
    std::fflush(stdout);
    std::fflush(stderr);

    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    std::string lines;
    for (SHORT row = 0; row < 4; ++row) {
        wchar_t text[40] = {};
        DWORD read = 0;
        ReadConsoleOutputCharacterW(console, text, 39, COORD{0, row}, &read);
        std::wstring line(text, read);
        line.erase(line.find_last_not_of(L' ') + 1);
        lines += std::string(line.begin(), line.end()) + "\n";
    }
    for (const std::string& event : engine.Events())
        lines += event + "\n";
    DWORD written = 0;
    WriteFile(report, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
    CloseHandle(report);
    CloseHandle(console);
    return 0;
}

// Keeps a hidden window open until the process is ended, so that Wine's desktop process stays up
// for the whole test run instead of ending and starting again between tests.
int HoldDesktop() {
    CreateWindowExW(0, L"STATIC", L"desktop holder", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                    nullptr, GetModuleHandleW(nullptr), nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}

} // namespace

int RunChildMode() {
    wchar_t buffer[64] = {};
    if (GetEnvironmentVariableW(kChildModeVariable, buffer, 64) == 0)
        return -1;
    const std::wstring mode = buffer;
    StandInEngine::Options options;
    if (mode == L"host-fail") {
        options.failViewController = true;
        return RunHostChild(options, false);
    }
    if (mode == L"host-args") {
        options.failViewController = true;
        return RunHostChild(options, true);
    }
    if (mode == L"host-close") {
        options.closeAfterFirstReveal = true;
        return RunHostChild(options, false);
    }
    if (mode == L"hold-desktop")
        return HoldDesktop();
    if (mode == L"debug-console")
        return DebugConsoleChild();
    std::fprintf(stderr, "unknown child mode\n");
    return 98;
}
