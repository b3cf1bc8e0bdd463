#pragma once

#include "ui_engine.h"

#include <QElapsedTimer>
#include <QSize>
#include <QString>

#include <memory>

class QApplication;

// The UI engine on Qt for Linux and other non-Windows platforms: a top-level window that carries
// the application's view. The window is mapped only once its first frame has been drawn.
class QtEngine : public UiEngine {
public:
    QtEngine(int& argc, char** argv);
    ~QtEngine() override;

    static QString windowTitle() { return QStringLiteral("Pelvoro - Dervo ERP"); }
    static QSize windowSize() { return {1280, 720}; }

    void initialiseToolkit() override;
    int run(QWidget* root) override;

private:
    int& m_argc;
    char** m_argv;
    QElapsedTimer m_sinceStart;
    std::unique_ptr<QApplication> m_application;
};
