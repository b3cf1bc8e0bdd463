/*
 * Stands in for the UI engine in the host's tests: it implements EngineLibrary with plain Win32
 * windows and records each request as a text event. CreateEngine stores the module path and
 * arguments and has to come first, because CreateViewController refuses any engine but the current
 * one and drops it. A controller that is made owns a hidden popup parking window with a visible
 * child view, and a timer on that view draws a frame. Each frame records itself, runs the one-shot
 * next-frame callback and can post WM_CLOSE to the top-level window. DestroyViewController tears
 * down the windows and all three records together.
 */
#include "stand_in_engine.h"

#include <shellscalingapi.h>

#include <cstdio>

// The opaque handle types of the engine interface are small records here. The owner and engine
// pointers tie each record to the instance that made it.
struct EngineInstance {
    StandInEngine* owner;
};
struct EngineViewController {
    EngineInstance* engine;
};
struct EngineView {
    HWND window;
};
struct EnginePluginRegistrar {
    std::string name;
};

namespace {

constexpr wchar_t kViewClass[] = L"StandInEngineView";
constexpr UINT_PTR kFrameTimer = 1;

// Registers the view class once per process with the default procedure. Each view window is
// switched to ViewProcedure afterwards, and the class is never unregistered.
void RegisterViewClass() {
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kViewClass;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&windowClass);
    registered = true;
}

} // namespace

StandInEngine::StandInEngine(Options options)
    : m_options(std::move(options)) {}

// Only the windows need explicit teardown; the owned records go with their unique_ptr members.
StandInEngine::~StandInEngine() {
    DestroyWindows();
}

// Every event is kept in order for Events(), and each printed line is flushed right away.
void StandInEngine::Record(const std::string& event) {
    m_events.push_back(event);
    if (m_options.printEvents) {
        std::printf("%s\n", event.c_str());
        std::fflush(stdout);
    }
}

// A second call replaces the earlier engine and frees its record. A null module path is stored as
// empty, and entryPointArgumentCount arguments are copied, so the record need not outlive the
// call.
EngineRef StandInEngine::CreateEngine(const EngineStartRecord& record) {
    m_engine = std::make_unique<EngineInstance>(EngineInstance{this});
    m_engineAlive = true;
    m_modulePath = record.modulePath ? record.modulePath : L"";
    m_arguments.clear();
    for (int i = 0; i < record.entryPointArgumentCount; ++i)
        m_arguments.emplace_back(record.entryPointArguments[i]);
    Record("engine created");
    return m_engine.get();
}

ViewControllerRef StandInEngine::CreateViewController(int width, int height, EngineRef engine) {
    // An engine other than the current one is refused in the same way as a forced failure.
    if (m_options.failViewController || engine != m_engine.get()) {
        // The view controller owns the engine even when it cannot be made.
        m_engine.reset();
        m_engineAlive = false;
        Record("view controller failed");
        return nullptr;
    }
    RegisterViewClass();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // The view lives in a hidden window of the engine's own until the host adopts it.
    m_parkingWindow = CreateWindowExW(0, kViewClass, L"", WS_POPUP, 0, 0, width, height, nullptr,
                                      nullptr, instance, nullptr);
    m_viewWindow = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                   m_parkingWindow, nullptr, instance, nullptr);
    // A failed parking window also ends up here, because a WS_CHILD window cannot be made without
    // a parent.
    if (!m_viewWindow) {
        DestroyWindows();
        m_engine.reset();
        m_engineAlive = false;
        Record("view controller failed");
        return nullptr;
    }
    // The instance pointer is stored before the procedure is swapped, so ViewProcedure finds it on
    // the first message it receives. Earlier creation messages went to DefWindowProcW from the
    // class.
    SetWindowLongPtrW(m_viewWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(m_viewWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ViewProcedure));
    m_controller = std::make_unique<EngineViewController>(EngineViewController{m_engine.get()});
    m_view = std::make_unique<EngineView>(EngineView{m_viewWindow});
    m_controllerAlive = true;
    Record("view controller created");
    // The module starts drawing on its own, whether or not anyone waits for the frame.
    ScheduleFrame();
    return m_controller.get();
}

void StandInEngine::DestroyViewController(ViewControllerRef controller) {
    // A stale controller, or one already destroyed, is ignored, so a second call records nothing.
    if (controller != m_controller.get() || !m_controllerAlive)
        return;
    // The windows go first, which also stops the frame timer, so no frame is drawn during
    // teardown.
    DestroyWindows();
    m_controller.reset();
    m_view.reset();
    m_engine.reset();
    m_controllerAlive = false;
    m_engineAlive = false;
    Record("engine ended");
}

// Each handle is cleared once destroyed, so repeated calls do nothing more. The timer is killed
// before its window goes.
void StandInEngine::DestroyWindows() {
    if (m_viewWindow) {
        KillTimer(m_viewWindow, kFrameTimer);
        DestroyWindow(m_viewWindow);
        m_viewWindow = nullptr;
    }
    if (m_parkingWindow) {
        DestroyWindow(m_parkingWindow);
        m_parkingWindow = nullptr;
    }
}

// Reads the engine from the controller record itself, without checking that it is the current
// controller.
EngineRef StandInEngine::GetEngine(ViewControllerRef controller) {
    return controller ? controller->engine : nullptr;
}

// Only the current controller has a view; any other value, null included, gives null.
ViewRef StandInEngine::GetView(ViewControllerRef controller) {
    return controller == m_controller.get() ? m_view.get() : nullptr;
}

HWND StandInEngine::GetViewWindow(ViewRef view) {
    return view ? view->window : nullptr;
}

// The engine argument is ignored. A newer callback replaces a pending one, and a callback fires at
// most once, on the next frame drawn.
void StandInEngine::SetNextFrameCallback(EngineRef, NextFrameCallback callback, void* context) {
    m_callback = callback;
    m_callbackContext = context;
}

void StandInEngine::ForceRedraw(ViewControllerRef) {
    ScheduleFrame();
}

// SetTimer with the same id replaces a pending timer, so repeated scheduling delays one frame
// instead of queuing several. Nothing is scheduled before a view exists or when drawsFrames is
// off.
void StandInEngine::ScheduleFrame() {
    if (m_options.drawsFrames && m_viewWindow)
        SetTimer(m_viewWindow, kFrameTimer, m_options.frameDelayMs, nullptr);
}

void StandInEngine::DrawFrame() {
    // The timer repeats, so it is killed to draw one frame per schedule. UpdateWindow sends
    // WM_PAINT at once, so the frame is painted before it is counted.
    KillTimer(m_viewWindow, kFrameTimer);
    InvalidateRect(m_viewWindow, nullptr, FALSE);
    UpdateWindow(m_viewWindow);
    ++m_framesDrawn;
    Record("frame " + std::to_string(m_framesDrawn));
    if (!m_callback)
        return;
    // The callback is cleared before it runs, so it fires once and may set a new callback from
    // inside itself.
    NextFrameCallback callback = m_callback;
    m_callback = nullptr;
    callback(m_callbackContext);
    Record("after frame callback");
    // The close goes to the top-level ancestor, which is the host's window once the host has
    // adopted the view.
    if (m_options.closeAfterFirstReveal)
        PostMessageW(GetAncestor(m_viewWindow, GA_ROOT), WM_CLOSE, 0, 0);
}

LRESULT CALLBACK StandInEngine::ViewProcedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
    auto* self = reinterpret_cast<StandInEngine*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_TIMER:
        if (self && wparam == kFrameTimer)
            self->DrawFrame();
        return 0;
    // Fills the area to repaint with one fixed solid colour; nothing else is drawn.
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        HBRUSH brush = CreateSolidBrush(RGB(0x10, 0x18, 0x28));
        FillRect(dc, &paint.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

bool StandInEngine::HandleTopLevelWindowMessage(ViewControllerRef, HWND, UINT message, WPARAM,
                                                LPARAM, LRESULT* result) {
    // Only messages listed in the options are claimed, each with kHandledResult. Any other message
    // goes back to the host with result untouched.
    if (!m_options.handledMessages.count(message))
        return false;
    *result = kHandledResult;
    return true;
}

void StandInEngine::ReloadSystemFonts(EngineRef) {
    ++m_fontReloads;
    Record("fonts reloaded");
}

PluginRegistrarRef StandInEngine::GetPluginRegistrar(EngineRef, const char* pluginName) {
    // Each call replaces the previous registrar, so a pointer returned earlier no longer points at
    // a live record.
    m_registrar = std::make_unique<EnginePluginRegistrar>(EnginePluginRegistrar{pluginName});
    return m_registrar.get();
}

UINT StandInEngine::GetMonitorDpi(HMONITOR monitor) {
    UINT dpiX = 96;
    UINT dpiY = 96;
    // Falls back to 96 when the query fails. Only the horizontal value is returned.
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
        return 96;
    return dpiX;
}

void StandInEngine::ResyncOutputStreams() {
    Record("output streams resynced");
}

void StandInEngine::RegisterLinkOpenerPlugin(PluginRegistrarRef registrar) {
    ++m_linkPluginRegistrations;
    Record("plugin registered: " + (registrar ? registrar->name : std::string("(none)")));
}
