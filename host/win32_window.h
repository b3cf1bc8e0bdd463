#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The host's top-level window: registers the window class once per process, creates the window
// invisible at a DPI-scaled position and size, routes messages to HandleMessage, keeps one child
// content window filling the client area, follows DPI changes and the user's app theme.
class Win32Window {
public:
    // Answers the DPI of a monitor; the host asks the UI engine.
    using MonitorDpiQuery = std::function<UINT(HMONITOR)>;

    explicit Win32Window(MonitorDpiQuery monitorDpi);
    virtual ~Win32Window();

    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Position and size are logical (96 DPI) units; the size includes frame and title bar.
    bool Open(const std::wstring& title, int x, int y, int width, int height);
    // Shows the window; returns whether it was visible before.
    bool Reveal();
    void Teardown();
    void AttachContent(HWND content);
    RECT ClientBounds() const;
    void SetExitOnClose(bool exitOnClose) { m_exitOnClose = exitOnClose; }

    HWND WindowHandle() const { return m_windowHandle; }
    HWND ContentHandle() const { return m_contentHandle; }

    static const wchar_t* ClassName();
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) noexcept;
    static void ApplyTitleBarTheme(HWND window);

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool AfterCreate();
    virtual void BeforeDestroy();

private:
    bool m_exitOnClose = false;
    HWND m_windowHandle = nullptr;
    HWND m_contentHandle = nullptr;
    MonitorDpiQuery m_monitorDpi;
};
