// Win32Window on its own: class lifetime, content, DPI change, title-bar theme.
#include "message_pump.h"
#include "win32_window.h"

#include <dwmapi.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

UINT FixedDpi(HMONITOR) {
    return 96;
}

// True while the window class is registered for this module, looked up under the name Win32Window
// reports.
bool ClassRegistered() {
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    return GetClassInfoExW(GetModuleHandleW(nullptr), Win32Window::ClassName(), &info) != 0;
}

// A window with a plain child as content, counting its hooks.
class ContentWindow : public Win32Window {
public:
    ContentWindow()
        : Win32Window(FixedDpi) {}
    ~ContentWindow() override {
        if (m_content)
            DestroyWindow(m_content);
    }

    int beforeDestroyCalls = 0;

protected:
    // The content is made as a top-level popup. After AttachContent the test expects it to be a
    // child of the window.
    bool AfterCreate() override {
        m_content = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
        AttachContent(m_content);
        return true;
    }
    // Counts BeforeDestroy calls so that a test can see the hook ran when the native window went.
    void BeforeDestroy() override { ++beforeDestroyCalls; }

private:
    HWND m_content = nullptr;
};

RECT ClientOf(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return rect;
}

RECT WindowRectOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

} // namespace

TEST(Win32Window, ClassStaysRegisteredUntilLastObjectGoes) {
    // No Win32Window may be alive in the process at this point, since the class is registered only
    // while an object exists.
    ASSERT_FALSE(ClassRegistered());
    auto first = std::make_unique<Win32Window>(FixedDpi);
    auto second = std::make_unique<Win32Window>(FixedDpi);
    ASSERT_TRUE(first->Open(L"first", 10, 10, 300, 200));
    EXPECT_TRUE(ClassRegistered());

    // Destroying only the native window clears the handle the object reports, but the object keeps
    // the class registered.
    DestroyWindow(first->WindowHandle());
    EXPECT_EQ(first->WindowHandle(), nullptr);
    EXPECT_TRUE(ClassRegistered()) << "the object still exists";

    first.reset();
    EXPECT_TRUE(ClassRegistered()) << "another object still exists";

    second.reset();
    EXPECT_FALSE(ClassRegistered());

    // A later Open registers it again.
    Win32Window third(FixedDpi);
    EXPECT_TRUE(third.Open(L"third", 10, 10, 300, 200));
    EXPECT_TRUE(ClassRegistered());
}

TEST(Win32Window, OpensHiddenWithItsTitleAndClass) {
    Win32Window window(FixedDpi);
    ASSERT_TRUE(window.Open(L"Pelvoro - Dervo ERP", 10, 10, 1280, 720));
    HWND handle = window.WindowHandle();
    EXPECT_FALSE(IsWindowVisible(handle));
    wchar_t text[64] = {};
    GetWindowTextW(handle, text, 64);
    EXPECT_STREQ(text, L"Pelvoro - Dervo ERP");
    // The full frame style, the redraw-on-resize class style and a class icon are all required.
    EXPECT_EQ(GetWindowLongPtrW(handle, GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(GetClassLongPtrW(handle, GCL_STYLE), CS_HREDRAW | CS_VREDRAW);
    EXPECT_NE(GetClassLongPtrW(handle, GCLP_HICON), 0);
    const RECT rect = WindowRectOf(handle);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 10);
    EXPECT_EQ(rect.right - rect.left, 1280);
    EXPECT_EQ(rect.bottom - rect.top, 720);
    // Reveal returns whether the window was already visible: false on the first call, true on the
    // second.
    EXPECT_FALSE(window.Reveal());
    EXPECT_TRUE(IsWindowVisible(handle));
    EXPECT_TRUE(window.Reveal());
}

TEST(Win32Window, ContentFillsClientAreaAfterResizeAndTakesFocusOnActivation) {
    ContentWindow window;
    ASSERT_TRUE(window.Open(L"t", 10, 10, 400, 300));
    HWND content = window.ContentHandle();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(GetParent(content), window.WindowHandle());
    EXPECT_TRUE(GetWindowLongPtrW(content, GWL_STYLE) & WS_CHILD);
    window.Reveal();

    // After each resize, the content's client area ends where the frame's does, so the content
    // fills the frame.
    for (const SIZE size : {SIZE{640, 480}, SIZE{333, 222}}) {
        SetWindowPos(window.WindowHandle(), nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        const RECT client = ClientOf(window.WindowHandle());
        const RECT inner = ClientOf(content);
        EXPECT_EQ(inner.right, client.right);
        EXPECT_EQ(inner.bottom, client.bottom);
    }

    // Focus is put on the frame each time, and WM_ACTIVATE, active or inactive, hands it back to
    // the content.
    for (const WPARAM state : {WPARAM(WA_ACTIVE), WPARAM(WA_INACTIVE)}) {
        SetFocus(window.WindowHandle());
        ASSERT_NE(GetFocus(), content);
        SendMessageW(window.WindowHandle(), WM_ACTIVATE, state, 0);
        EXPECT_EQ(GetFocus(), content);
    }
}

TEST(Win32Window, DpiChangeAppliesSuggestedRectangle) {
    Win32Window window(FixedDpi);
    ASSERT_TRUE(window.Open(L"t", 10, 10, 400, 300));
    window.Reveal();
    // The suggested rectangle is 700 by 500 at (30, 40), so right and bottom are 730 and 540. The
    // window must take it exactly and answer 0.
    RECT suggested{30, 40, 30 + 700, 40 + 500};
    EXPECT_EQ(SendMessageW(window.WindowHandle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                           reinterpret_cast<LPARAM>(&suggested)),
              0);
    const RECT rect = WindowRectOf(window.WindowHandle());
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.right, 730);
    EXPECT_EQ(rect.bottom, 540);
}

TEST(Win32Window, SecondOpenReplacesFirstNativeWindow) {
    ContentWindow window;
    ASSERT_TRUE(window.Open(L"one", 10, 10, 300, 200));
    HWND first = window.WindowHandle();
    const int before = window.beforeDestroyCalls;
    // Opening again destroys the first native window, which runs BeforeDestroy, and makes a new
    // one.
    ASSERT_TRUE(window.Open(L"two", 10, 10, 300, 200));
    EXPECT_FALSE(IsWindow(first));
    EXPECT_NE(window.WindowHandle(), first);
    EXPECT_GT(window.beforeDestroyCalls, before);
}

TEST(Win32Window, DestroyPostsQuitOnlyWithExitOnClose) {
    for (const bool exitOnClose : {false, true}) {
        // Drains any quit message left behind earlier, so each round sees only its own.
        TakeQuitMessage();
        Win32Window window(FixedDpi);
        ASSERT_TRUE(window.Open(L"t", 10, 10, 300, 200));
        window.SetExitOnClose(exitOnClose);
        DestroyWindow(window.WindowHandle());
        EXPECT_EQ(TakeQuitMessage(), exitOnClose);
    }
}
