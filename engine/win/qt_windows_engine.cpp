#include "qt_windows_engine.h"

#include "qt_engine_instance.h"
#include "qt_engine_view.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <shellscalingapi.h>

#include <cstdio>
#include <iostream>

QtWindowsEngine::QtWindowsEngine() = default;

QtWindowsEngine::~QtWindowsEngine() = default;

void QtWindowsEngine::EnsureApplication() {
    // Qt on Windows reads the real command line itself; argv only names the program.
    if (!m_application)
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
}

EngineRef QtWindowsEngine::CreateEngine(const EngineStartRecord& record) {
    auto engine = std::make_unique<EngineInstance>();
    for (int i = 0; i < record.entryPointArgumentCount; ++i)
        engine->arguments.append(QString::fromUtf8(record.entryPointArguments[i]));
    return engine.release();
}

ViewControllerRef QtWindowsEngine::CreateViewController(int width, int height, EngineRef engine) {
    // Owned from here on, whatever happens.
    std::unique_ptr<EngineInstance> owned(engine);
    if (!owned)
        return nullptr;
    EnsureApplication();
    EngineInstance* instance = owned.get();
    owned->view = std::make_unique<QtEngineView>([instance] { instance->FrameDrawn(); });
    owned->view->resize(width, height);
    if (!owned->view->winId())
        return nullptr;

    auto* controller = new EngineViewController{std::move(owned), EngineView{instance}};
    // The window mode runs Qt's loop for the life of the process, so the entry starts on the
    // first turn of the host's loop, once the host has adopted the view.
    QTimer::singleShot(0, instance->view.get(), [instance] { instance->RunEntry(); });
    return controller;
}

void QtWindowsEngine::DestroyViewController(ViewControllerRef controller) {
    if (!controller)
        return;
    EngineInstance* engine = controller->engine.get();
    engine->ReleaseView();
    if (engine->entryRunning) {
        // Qt's loop is further up the stack: end it; the engine deletes itself once its entry
        // has returned.
        engine->ending = true;
        QCoreApplication::exit(0);
        controller->engine.release();
    }
    delete controller;
}

EngineRef QtWindowsEngine::GetEngine(ViewControllerRef controller) {
    return controller ? controller->engine.get() : nullptr;
}

ViewRef QtWindowsEngine::GetView(ViewControllerRef controller) {
    return controller && controller->engine && controller->engine->view ? &controller->view
                                                                        : nullptr;
}

HWND QtWindowsEngine::GetViewWindow(ViewRef view) {
    if (!view || !view->engine->view)
        return nullptr;
    return reinterpret_cast<HWND>(view->engine->view->winId());
}

void QtWindowsEngine::SetNextFrameCallback(EngineRef engine, NextFrameCallback callback,
                                           void* context) {
    engine->frameCallback = callback;
    engine->frameContext = context;
}

void QtWindowsEngine::ForceRedraw(ViewControllerRef controller) {
    controller->engine->OfferFrameWhileHidden();
}

bool QtWindowsEngine::HandleTopLevelWindowMessage(ViewControllerRef, HWND, UINT, WPARAM, LPARAM,
                                                  LRESULT*) {
    // Qt's windows get their own messages; nothing of the host's top-level window is Qt's.
    return false;
}

void QtWindowsEngine::ReloadSystemFonts(EngineRef engine) {
    // WM_FONTCHANGE goes to top-level windows only; pass it to the view's window so that Qt's
    // platform layer sees it as for its own top-level windows, then let the widgets relayout.
    if (!engine->view)
        return;
    SendMessageW(reinterpret_cast<HWND>(engine->view->winId()), WM_FONTCHANGE, 0, 0);
    QEvent fontChange(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &fontChange);
}

PluginRegistrarRef QtWindowsEngine::GetPluginRegistrar(EngineRef engine, const char* pluginName) {
    engine->registrars.push_back(
        std::make_unique<EnginePluginRegistrar>(EnginePluginRegistrar{pluginName, false}));
    return engine->registrars.back().get();
}

UINT QtWindowsEngine::GetMonitorDpi(HMONITOR monitor) {
    UINT dpiX = 96;
    UINT dpiY = 96;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
        return 96;
    return dpiX;
}

void QtWindowsEngine::ResyncOutputStreams() {
    // The engine shares the host's C runtime: its streams are the ones the host just reopened.
    // Drop any error state the old, unconnected streams left behind.
    std::fflush(stdout);
    std::fflush(stderr);
    std::cout.clear();
    std::cerr.clear();
}

void QtWindowsEngine::RegisterLinkOpenerPlugin(PluginRegistrarRef registrar) {
    // Links open in-process through QDesktopServices; the registration only records that the
    // module may use the service.
    if (registrar)
        registrar->linkOpenerRegistered = true;
}
