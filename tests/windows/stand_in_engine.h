#pragma once

#include "engine_library.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

// A UI engine for the host's tests: its view is a plain Win32 child window that "draws" a frame on
// a timer, and it records what the host asks of it.
class StandInEngine : public EngineLibrary {
public:
    struct Options {
        bool failViewController = false;
        bool drawsFrames = true;
        UINT frameDelayMs = 60;
        bool closeAfterFirstReveal = false; // posts WM_CLOSE to the host after the reveal
        bool printEvents = false;           // echoes each recorded event to standard output
        std::set<UINT> handledMessages;     // reported as handled, with result kHandledResult
    };
    static constexpr LRESULT kHandledResult = 42;

    explicit StandInEngine(Options options);
    ~StandInEngine() override;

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

    // What happened, in order ("engine created", "frame 1", "reveal", "engine ended", ...).
    const std::vector<std::string>& Events() const { return m_events; }
    const std::vector<std::string>& Arguments() const { return m_arguments; }
    const std::wstring& ModulePath() const { return m_modulePath; }
    int FontReloads() const { return m_fontReloads; }
    int FramesDrawn() const { return m_framesDrawn; }
    bool EngineAlive() const { return m_engineAlive; }
    HWND ViewWindow() const { return m_viewWindow; }

private:
    static LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void Record(const std::string& event);
    void DrawFrame();
    void ScheduleFrame();
    void DestroyWindows();

    Options m_options;
    std::vector<std::string> m_events;
    std::vector<std::string> m_arguments;
    std::wstring m_modulePath;
    bool m_engineAlive = false;
    bool m_controllerAlive = false;
    int m_fontReloads = 0;
    int m_framesDrawn = 0;
    int m_linkPluginRegistrations = 0;
    std::unique_ptr<EngineInstance> m_engine;
    std::unique_ptr<EngineViewController> m_controller;
    std::unique_ptr<EngineView> m_view;
    std::unique_ptr<EnginePluginRegistrar> m_registrar;
    HWND m_parkingWindow = nullptr;
    HWND m_viewWindow = nullptr;
    NextFrameCallback m_callback = nullptr;
    void* m_callbackContext = nullptr;
};
