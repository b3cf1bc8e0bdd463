#pragma once

#include "engine_library.h"

#include <memory>

class QApplication;

// The UI engine's Windows library on Qt, linked into the host. The application module's entry
// runs inside the host's process; its root widget becomes the view, a native Qt window that the
// host adopts as its child. Qt's Windows event dispatcher works through the thread's Win32
// messages, so the host's message loop and Qt's event loop serve one another's windows.
class QtWindowsEngine : public EngineLibrary {
public:
    QtWindowsEngine();
    ~QtWindowsEngine() override;

    EngineRef CreateEngine(const EngineStartRecord& record) override;
    ViewControllerRef CreateViewController(int width, int height, EngineRef engine) override;
    void DestroyViewController(ViewControllerRef controller) override;
    EngineRef GetEngine(ViewControllerRef controller) override;
    ViewRef GetView(ViewControllerRef controller) override;
    HWND GetViewWindow(ViewRef view) override;
    void SetNextFrameCallback(EngineRef engine, NextFrameCallback callback, void* context) override;
    void ForceRedraw(ViewControllerRef controller) override;
    bool HandleTopLevelWindowMessage(ViewControllerRef controller, HWND window, UINT message,
                                     WPARAM wparam, LPARAM lparam, LRESULT* result) override;
    void ReloadSystemFonts(EngineRef engine) override;
    PluginRegistrarRef GetPluginRegistrar(EngineRef engine, const char* pluginName) override;
    UINT GetMonitorDpi(HMONITOR monitor) override;
    void ResyncOutputStreams() override;
    void RegisterLinkOpenerPlugin(PluginRegistrarRef registrar) override;

private:
    void EnsureApplication();

    // Outlives every engine: Qt cannot be started twice in a process, and it may still be on the
    // call stack when the host ends an engine.
    std::unique_ptr<QApplication> m_application;
    int m_argc = 1;
    char m_programName[32] = "velmorant_updater";
    char* m_argv[2] = {m_programName, nullptr};
};
