/*
 * Checks that the engine's run loop draws the root window's first frame before showing it, keeps
 * the window visible while the loop runs, and returns the loop's exit code. It also checks the
 * window's fixed title, size and accessible name.
 */
#include "glitch_status_text.h"
#include "home_screen.h"
#include "my_app.h"
#include "qt_engine.h"
#include "ui_test_support.h"

#include <QGuiApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Notes whether the widget drew a frame before it was first shown.
class PaintWatch : public QObject {
public:
    bool paintedWhileHidden = false;
    bool shown = false;
    // Returns false so every event still reaches the widget; a paint that arrives before the first
    // Show counts as drawing while hidden.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && !widget->isVisible() && !shown)
            paintedWhileHidden = true;
        if (event->type() == QEvent::Show)
            shown = true;
        return false;
    }
};
} // namespace

TEST(EngineWindow, ShowsTheRootWithTitleAndSizeAfterItsFirstFrame) {
    int argc = 0;
    QtEngine engine(argc, nullptr);
    MyApp root;
    PaintWatch watch;
    root.homeScreen()->statusLine()->installEventFilter(&watch);
    bool visibleInLoop = false;
    // Leaves the loop after 300 ms with code 7, which run must hand back.
    QTimer::singleShot(300, [&] {
        visibleInLoop = root.isVisible();
        QCoreApplication::exit(7);
    });
    EXPECT_EQ(engine.run(&root), 7);
    EXPECT_TRUE(watch.paintedWhileHidden);
    EXPECT_TRUE(visibleInLoop);
    EXPECT_EQ(root.windowTitle(), QStringLiteral("Pelvoro - Dervo ERP"));
    EXPECT_EQ(root.size(), QSize(1280, 720));
    // Nothing is appended to the caption by the platform.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_EQ(root.accessibleName(), QStringLiteral("Pelvoro Güncelleyici"));
}
