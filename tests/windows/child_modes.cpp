#include "child_modes.h"

#include "host_entry.h"
#include "stand_in_engine.h"
#include "win32_window.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 0xF];
    }
    return hex;
}

// Reports every time a host window is about to be shown, with its rectangle at that moment.
LRESULT CALLBACK ShowWatcher(int code, WPARAM wparam, LPARAM lparam)
{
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

int RunHostChild(StandInEngine::Options options, bool printArguments)
{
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

} // namespace

int RunChildMode()
{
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
    std::fprintf(stderr, "unknown child mode\n");
    return 98;
}
