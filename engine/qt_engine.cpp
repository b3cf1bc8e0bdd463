#include "qt_engine.h"

#include <QApplication>
#include <QWidget>

QtEngine::QtEngine(int& argc, char** argv) : m_argc(argc), m_argv(argv) {}

QtEngine::~QtEngine() = default;

void QtEngine::initialiseToolkit()
{
    if (!m_application)
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
}

int QtEngine::run(QWidget* root)
{
    initialiseToolkit();
    root->show();
    return m_application->exec();
}
