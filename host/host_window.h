/*
 * Declares the main window that carries the engine's view: the constructor only stores the library
 * and a copy of the project, AfterCreate builds the view controller, HandleMessage offers messages
 * to the engine first, and BeforeDestroy ends the controller.
 */
#pragma once

#include "engine_library.h"
#include "engine_project.h"
#include "win32_window.h"

#include <memory>

// The host's main window: carries the UI engine's view as its content. Every message goes to the
// engine first.
class HostWindow : public Win32Window {
public:
    HostWindow(EngineLibrary& engine, const EngineProject& project);
    ~HostWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam,
                          LPARAM lparam) noexcept override;
    bool AfterCreate() override;
    void BeforeDestroy() override;

private:
    // Ends the controller through the library it came from, which also ends the engine the
    // controller owns.
    struct ViewControllerDeleter {
        EngineLibrary* engine;
        void operator()(EngineViewController* controller) const {
            engine->DestroyViewController(controller);
        }
    };
    using ViewControllerPtr = std::unique_ptr<EngineViewController, ViewControllerDeleter>;

    void CreateViewController(int width, int height);
    static void OnNextFrame(void* context);

    EngineLibrary& m_engine;
    EngineProject m_project;
    ViewControllerPtr m_viewController;
};
