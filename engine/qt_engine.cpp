#include "qt_engine.h"

#include "first_frame_watch.h"

#include <QApplication>
#include <QLayout>
#include <QPixmap>
#include <QWidget>

QtEngine::QtEngine(int& argc, char** argv)
    : m_argc(argc)
    , m_argv(argv) {
    m_sinceStart.start();
}

QtEngine::~QtEngine() = default;

void QtEngine::initialiseToolkit() {
    // A host that already runs Qt (the tests) keeps its application object.
    if (!m_application && !QCoreApplication::instance())
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
}

int QtEngine::run(QWidget* root) {
    initialiseToolkit();
    root->setWindowTitle(windowTitle());
    root->resize(windowSize());
    new FirstFrameWatch(root, m_sinceStart);

    // The first frame is drawn before the window is mapped, so the window never shows up empty
    // and its first frame on screen comes from warm font and glyph caches.
    root->ensurePolished();
    if (root->layout())
        root->layout()->activate();
    root->grab();

    root->show();
    return QApplication::exec();
}
