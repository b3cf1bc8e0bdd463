/*
 * Keeps a process-wide flag recording whether the host window class is registered, so
 * EnsureRegistered fills in and registers the class only once, and Unregister lets a later call
 * register it again. The class sends its messages to Win32Window::WindowProcedure and takes its
 * icon from the executable's own resources.
 */
#include "window_class_registry.h"

#include "win32_window.h"

#include <windows.h>

namespace {

constexpr int kIconResourceId = 101;

} // namespace

WindowClassRegistry& WindowClassRegistry::Get() {
    // Deliberately leaked: windows may be destroyed during static destruction.
    static auto* registry = new WindowClassRegistry();
    return *registry;
}

void WindowClassRegistry::EnsureRegistered() {
    if (m_registered)
        return;
    // GetModuleHandleW(nullptr) is the executable's module, so the icon named by kIconResourceId
    // must be a resource of the executable itself.
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = Win32Window::WindowProcedure;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResourceId));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // With no background brush the class erases nothing by itself.
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = Win32Window::ClassName();
    RegisterClassW(&windowClass);
    m_registered = true;
}

void WindowClassRegistry::Unregister() {
    UnregisterClassW(Win32Window::ClassName(), nullptr);
    m_registered = false;
}
