#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Opaque handles of the UI engine's Windows library. The host never looks inside them.
struct EngineInstance;
struct EngineViewController;
struct EngineView;
struct EnginePluginRegistrar;

using EngineRef = EngineInstance*;
using ViewControllerRef = EngineViewController*;
using ViewRef = EngineView*;
using PluginRegistrarRef = EnginePluginRegistrar*;

using NextFrameCallback = void (*)(void* context);

// What the engine is started with. Paths are relative to the executable's folder.
struct EngineStartRecord {
    const wchar_t* assetsPath = nullptr;
    const wchar_t* icuDataPath = nullptr;
    const wchar_t* modulePath = nullptr;
    const char* entryPoint = nullptr; // empty: the module's default entry point
    int entryPointArgumentCount = 0;
    const char* const* entryPointArguments = nullptr; // none when the count is 0
};

// The operations the host needs from the UI engine's Windows library and from the link-opening
// plug-in library. Both are outside the host; the real program uses the Qt implementation, the
// tests a plain Win32 stand-in.
class EngineLibrary {
public:
    virtual ~EngineLibrary() = default;

    virtual EngineRef CreateEngine(const EngineStartRecord& record) = 0;

    // Takes over `engine` whether it succeeds or not, starts it if it is not running (which runs
    // the module's entry point) and returns the view controller, or nullptr.
    virtual ViewControllerRef CreateViewController(int width, int height, EngineRef engine) = 0;
    // Ends the view and the engine that the view controller owns.
    virtual void DestroyViewController(ViewControllerRef controller) = 0;
    virtual EngineRef GetEngine(ViewControllerRef controller) = 0;
    virtual ViewRef GetView(ViewControllerRef controller) = 0;
    virtual HWND GetViewWindow(ViewRef view) = 0;

    // `callback` runs once, on the UI thread, after the next frame has been drawn.
    virtual void SetNextFrameCallback(EngineRef engine, NextFrameCallback callback,
                                      void* context) = 0;
    virtual void ForceRedraw(ViewControllerRef controller) = 0;

    // True when the engine handled the message; `result` then holds its result.
    virtual bool HandleTopLevelWindowMessage(ViewControllerRef controller, HWND window,
                                             UINT message, WPARAM wparam, LPARAM lparam,
                                             LRESULT* result) = 0;
    virtual void ReloadSystemFonts(EngineRef engine) = 0;
    virtual PluginRegistrarRef GetPluginRegistrar(EngineRef engine, const char* pluginName) = 0;
    virtual UINT GetMonitorDpi(HMONITOR monitor) = 0;
    virtual void ResyncOutputStreams() = 0;

    // The link-opening plug-in library's one registration operation.
    virtual void RegisterLinkOpenerPlugin(PluginRegistrarRef registrar) = 0;
};
