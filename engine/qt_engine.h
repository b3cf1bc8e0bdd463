#pragma once

#include "ui_engine.h"

#include <memory>

class QApplication;

// The UI engine on Qt for Linux and other non-Windows platforms: a top-level window that carries
// the application's view.
class QtEngine : public UiEngine {
public:
    QtEngine(int& argc, char** argv);
    ~QtEngine() override;

    void initialiseToolkit() override;
    int run(QWidget* root) override;

private:
    int& m_argc;
    char** m_argv;
    std::unique_ptr<QApplication> m_application;
};
