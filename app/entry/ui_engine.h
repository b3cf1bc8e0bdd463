#pragma once

class QWidget;

// What the application module needs from the UI engine that hosts it. The engine starts Qt only
// when the window mode asks for it, so that the generator runs without any display.
class UiEngine {
public:
    virtual ~UiEngine() = default;

    // Starts the UI toolkit (the Qt application object) and makes the application's assets
    // readable. Called once, by the window mode only.
    virtual void initialiseToolkit() = 0;

    // Shows `root` as the application's view and runs the event loop until the process ends.
    // Returns the exit code.
    virtual int run(QWidget* root) = 0;
};
