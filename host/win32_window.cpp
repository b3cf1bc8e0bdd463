/*
 * Wraps a top-level Win32 window. Open registers the class, scales the requested geometry by the
 * monitor's DPI and creates the window hidden; WM_NCCREATE binds the handle to its object through
 * GWLP_USERDATA, and later messages go to the virtual HandleMessage. Subclasses hook in through
 * AfterCreate, called at the end of Open, and BeforeDestroy, called first by Teardown. A content
 * child set by AttachContent is kept filling the client area and focused.
 */
#include "win32_window.h"

#include "window_class_registry.h"

#include <dwmapi.h>

#include <memory>

namespace {

// Number of Win32Window objects alive; the class goes away with the last one.
int g_liveWindowCount = 0;

// mingw-w64 10 does not name this attribute yet.
constexpr DWORD kUseImmersiveDarkMode = 20;

// AppsUseLightTheme under the current user's hive is 0 when apps use the dark theme.
constexpr wchar_t kThemeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kThemeValue[] = L"AppsUseLightTheme";

struct LibraryDeleter {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using UniqueLibrary = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryDeleter>;

// Lets the non-client area (title bar, frame) follow DPI changes where the system offers it.
void EnableNonClientScaling(HWND window) {
    // Looked up at run time, so a User32 without EnableNonClientDpiScaling only skips the call;
    // the library reference is freed on return.
    UniqueLibrary user32(LoadLibraryW(L"User32.dll"));
    if (!user32)
        return;
    using EnableFunction = BOOL(WINAPI*)(HWND);
    auto enable = reinterpret_cast<EnableFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32.get(), "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
}

// Truncates toward zero: at 144 DPI (scale 1.5) an x of 11 gives 16 (16.5 cut) and a width of 1280
// gives 1920.
int ScaleTruncated(int value, double factor) {
    return static_cast<int>(static_cast<double>(value) * factor);
}

} // namespace

Win32Window::Win32Window(MonitorDpiQuery monitorDpi)
    : m_monitorDpi(std::move(monitorDpi)) {
    ++g_liveWindowCount;
}

// The count drops before Teardown, so tearing down the last live window unregisters the class.
Win32Window::~Win32Window() {
    --g_liveWindowCount;
    Teardown();
}

const wchar_t* Win32Window::ClassName() {
    return L"VelmorantUpdaterHostWindow";
}

bool Win32Window::Open(const std::wstring& title, int x, int y, int width, int height) {
    Teardown();
    WindowClassRegistry::Get().EnsureRegistered();

    const POINT origin{x, y};
    HMONITOR monitor = MonitorFromPoint(origin, MONITOR_DEFAULTTONEAREST);
    const UINT dpi = m_monitorDpi(monitor);
    const double scale = dpi / 96.0;

    // Passing this lets WindowProcedure bind the object at WM_NCCREATE, so m_windowHandle is set
    // before CreateWindowExW returns.
    HWND window = CreateWindowExW(0, ClassName(), title.c_str(), WS_OVERLAPPEDWINDOW,
                                  ScaleTruncated(x, scale), ScaleTruncated(y, scale),
                                  ScaleTruncated(width, scale), ScaleTruncated(height, scale),
                                  nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ApplyTitleBarTheme(window);
    return AfterCreate();
}

bool Win32Window::Reveal() {
    return ShowWindow(m_windowHandle, SW_SHOWNORMAL) != 0;
}

// Teardown can run twice for one window, here and from WM_DESTROY; clearing the handle before
// DestroyWindow makes the nested call skip it.
void Win32Window::Teardown() {
    BeforeDestroy();
    if (m_windowHandle) {
        HWND window = m_windowHandle;
        m_windowHandle = nullptr;
        DestroyWindow(window);
    }
    if (g_liveWindowCount == 0)
        WindowClassRegistry::Get().Unregister();
}

void Win32Window::AttachContent(HWND content) {
    m_contentHandle = content;
    // A window that was created top-level becomes a proper child: WS_CHILD instead of WS_POPUP
    // before the parent changes, as SetParent requires.
    const LONG_PTR style = GetWindowLongPtrW(content, GWL_STYLE);
    SetWindowLongPtrW(content, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD);
    SetParent(content, m_windowHandle);
    const RECT bounds = ClientBounds();
    MoveWindow(content, bounds.left, bounds.top, bounds.right - bounds.left,
               bounds.bottom - bounds.top, TRUE);
    SetFocus(content);
}

RECT Win32Window::ClientBounds() const {
    RECT bounds{};
    GetClientRect(m_windowHandle, &bounds);
    return bounds;
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) noexcept {
    // Messages that arrive before the pointer is stored here, or for a window without an object,
    // go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        EnableNonClientScaling(window);
        if (self)
            self->m_windowHandle = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self)
        return self->HandleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam,
                                   LPARAM lparam) noexcept {
    switch (message) {
    // The handle is already being destroyed, so it is cleared first to keep Teardown from
    // destroying it again; only an exit-on-close window ends the message loop.
    case WM_DESTROY:
        m_windowHandle = nullptr;
        Teardown();
        if (m_exitOnClose)
            PostQuitMessage(0);
        return 0;
    case WM_SIZE: {
        const RECT bounds = ClientBounds();
        if (m_contentHandle)
            MoveWindow(m_contentHandle, bounds.left, bounds.top, bounds.right - bounds.left,
                       bounds.bottom - bounds.top, TRUE);
        return 0;
    }
    case WM_ACTIVATE:
        if (m_contentHandle)
            SetFocus(m_contentHandle);
        return 0;
    case WM_DPICHANGED: {
        // lparam points at the system's suggested rectangle for the new DPI; applying it resizes
        // the window, and the WM_SIZE that follows refits the content.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyTitleBarTheme(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

bool Win32Window::AfterCreate() {
    return true;
}

void Win32Window::BeforeDestroy() {}

void Win32Window::ApplyTitleBarTheme(HWND window) {
    DWORD lightTheme = 0;
    DWORD size = sizeof(lightTheme);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kThemeValue, RRF_RT_REG_DWORD,
                                        nullptr, &lightTheme, &size);
    // Some registries write the buffer even when the read fails; it is only used on success.
    if (status != ERROR_SUCCESS)
        return;
    // A stored 0 (dark apps) turns the title bar dark; any other value keeps it light.
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
}
