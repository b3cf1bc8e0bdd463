// Finds the program's top-level window by its title and reports on it or types into it, as a user
// at the screen would:
//   window_probe.exe TITLE info           prints "window=X,Y,W,H client=X,Y,W,H visible=0|1"
//                                         (screen pixels; the client origin on the screen)
//   window_probe.exe TITLE press-return   brings the window forward and presses Return
// Waits up to 20 s for the window to exist and be visible; exits 1 when it does not.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

HWND waitForWindow(const wchar_t* title) {
    for (int i = 0; i < 200; ++i) {
        HWND window = FindWindowW(nullptr, title);
        if (window && IsWindowVisible(window))
            return window;
        Sleep(100);
    }
    return nullptr;
}

// Presses Return as the keyboard does. Should the key not reach the window (a desktop that does
// not let the window come forward), the key messages go straight to the focused content window.
void pressReturn(HWND window) {
    SetForegroundWindow(window);
    Sleep(200);
    INPUT keys[2] = {};
    keys[0].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = VK_RETURN;
    keys[1] = keys[0];
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
    for (int i = 0; i < 20 && IsWindow(window); ++i)
        Sleep(100);
    if (!IsWindow(window)) {
        std::printf("pressed through the keyboard\n");
        return;
    }
    HWND content = GetWindow(window, GW_CHILD);
    const HWND target = content ? content : window;
    PostMessageW(target, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageW(target, WM_KEYUP, VK_RETURN, 0xC01C0001);
    std::printf("pressed through key messages to the content window\n");
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return 2;
    HWND window = waitForWindow(argv[1]);
    if (!window) {
        std::printf("no visible window titled as given\n");
        return 1;
    }
    if (std::wcscmp(argv[2], L"press-return") == 0) {
        pressReturn(window);
        return 0;
    }
    RECT outer = {};
    GetWindowRect(window, &outer);
    RECT client = {};
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    std::printf("window=%ld,%ld,%ld,%ld client=%ld,%ld,%ld,%ld visible=%d\n", outer.left, outer.top,
                outer.right - outer.left, outer.bottom - outer.top, origin.x, origin.y,
                client.right, client.bottom, IsWindowVisible(window) ? 1 : 0);
    return 0;
}
