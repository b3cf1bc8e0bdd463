#pragma once

#include "engine_library.h"
#include "ui_engine.h"

#include <QPointer>
#include <QStringList>
#include <QWindow>

#include <memory>
#include <string>
#include <vector>

class QtEngineView;

// One engine: the application module's entry with its arguments, and the view it draws into.
// Defined here because the host only sees the opaque handle.
struct EngineInstance : public UiEngine {
    QStringList arguments;
    // The host's window as Qt sees it; declared before the view so that it outlives it.
    std::unique_ptr<QWindow> hostWindow;
    std::unique_ptr<QtEngineView> view;
    QPointer<QWidget> root;
    NextFrameCallback frameCallback = nullptr;
    void* frameContext = nullptr;
    bool entryRunning = false;
    bool ending = false;
    std::vector<std::unique_ptr<EnginePluginRegistrar>> registrars;

    ~EngineInstance() override;

    void initialiseToolkit() override;
    int run(QWidget* rootWidget) override;

    void RunEntry();
    void FrameDrawn();
    void OfferFrameWhileHidden();
    void ReleaseView();
};

struct EngineView {
    EngineInstance* engine;
};

struct EngineViewController {
    std::unique_ptr<EngineInstance> engine;
    EngineView view;
};

struct EnginePluginRegistrar {
    std::string name;
    bool linkOpenerRegistered = false;
};
