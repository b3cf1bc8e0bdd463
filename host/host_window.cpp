/*
 * Embeds the UI engine's view in a Win32Window. Once the native window exists, AfterCreate builds
 * the engine and its view controller from the stored project, registers the plug-ins, makes the
 * view's window the content and waits for the first drawn frame before showing anything. Each
 * message is offered to the engine before the base class sees it. The view controller is released
 * in BeforeDestroy and again in the destructor, so the view and the engine end while the native
 * window still exists.
 */
#include "host_window.h"

#include "native_plugins.h"

#include <cstdio>

// The DPI query is forwarded to the engine library, and the deleter keeps a pointer to the same
// library so that it also ends the view controller.
HostWindow::HostWindow(EngineLibrary& engine, const EngineProject& project)
    : Win32Window([&engine](HMONITOR monitor) { return engine.GetMonitorDpi(monitor); })
    , m_engine(engine)
    , m_project(project)
    , m_viewController(nullptr, ViewControllerDeleter{&engine}) {}

HostWindow::~HostWindow() {
    // The view and the engine end before the native window goes (in the base destructor).
    m_viewController.reset();
}

bool HostWindow::AfterCreate() {
    if (!Win32Window::AfterCreate())
        return false;
    const RECT bounds = ClientBounds();
    CreateViewController(bounds.right - bounds.left, bounds.bottom - bounds.top);
    if (!m_viewController)
        return false;
    EngineRef engine = m_engine.GetEngine(m_viewController.get());
    ViewRef view = m_engine.GetView(m_viewController.get());
    if (!engine || !view)
        return false;
    RegisterNativePlugins(m_engine, engine);
    AttachContent(m_engine.GetViewWindow(view));
    m_engine.SetNextFrameCallback(engine, &HostWindow::OnNextFrame, this);
    // A frame drawn before the callback was set would otherwise leave the window hidden.
    m_engine.ForceRedraw(m_viewController.get());
    return true;
}

void HostWindow::CreateViewController(int width, int height) {
    m_viewController.reset();

    // The record holds pointers into m_project's strings and into this vector, both alive for the
    // whole CreateEngine call; an empty list goes out as nullptr with a count of 0.
    std::vector<const char*> arguments;
    arguments.reserve(m_project.arguments.size());
    for (const std::string& argument : m_project.arguments)
        arguments.push_back(argument.c_str());

    EngineStartRecord record;
    record.assetsPath = m_project.assetsPath.c_str();
    record.icuDataPath = m_project.icuDataPath.c_str();
    record.modulePath = m_project.modulePath.c_str();
    record.entryPoint = m_project.entryPoint.c_str();
    record.entryPointArgumentCount = static_cast<int>(arguments.size());
    record.entryPointArguments = arguments.empty() ? nullptr : arguments.data();

    EngineRef engine = m_engine.CreateEngine(record);
    // From here on the view controller owns the engine, even when its creation fails.
    m_viewController.reset(m_engine.CreateViewController(width, height, engine));
    if (!m_viewController) {
        std::fputs("Failed to create view controller.\n", stderr);
        std::fflush(stderr);
    }
}

// The window is created hidden and stays so until this first-frame callback shows it.
void HostWindow::OnNextFrame(void* context) {
    static_cast<HostWindow*>(context)->Reveal();
}

LRESULT HostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam,
                                  LPARAM lparam) noexcept {
    if (m_viewController) {
        LRESULT result = 0;
        if (m_engine.HandleTopLevelWindowMessage(m_viewController.get(), window, message, wparam,
                                                 lparam, &result))
            return result;
    }
    // Reached only when the engine did not handle WM_FONTCHANGE itself; the engine then reloads
    // its fonts, and the base class still handles the message.
    if (message == WM_FONTCHANGE && m_viewController)
        m_engine.ReloadSystemFonts(m_engine.GetEngine(m_viewController.get()));
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void HostWindow::BeforeDestroy() {
    // Emptied before the engine ends, so that messages sent meanwhile are not offered to it.
    if (m_viewController) {
        ViewControllerPtr controller = std::move(m_viewController);
        controller.reset();
    }
    Win32Window::BeforeDestroy();
}
