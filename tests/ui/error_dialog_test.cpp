/*
 * Drives the error dialog of the shown main window. The dialog covers and dims the whole window,
 * disables the screen behind, keeps focus on its one exit button, and ignores Escape, Tab and
 * clicks outside. Long text scrolls, and the button ends the event loop with code 1 and completes
 * the waiting task. A startup failure given to the app shows the dialog and keeps the update run
 * from starting.
 */
#include "dialog_text_button.h"
#include "error_dialog.h"
#include "glitch_status_text.h"
#include "home_screen.h"
#include "my_app.h"
#include "recording_run.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Builds and shows the main window with a recording run factory. Members are built in declaration
// order, so clock and record exist before app takes them; the clock starts once app is built.
struct ShownApp {
    explicit ShownApp(QString failure = {})
        : app(RecordingRun::factory(record, clock), std::move(failure)) {
        clock.start();
        app.resize(1280, 720);
        app.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&app));
    }
    QElapsedTimer clock;
    RunRecord record;
    MyApp app;
};
} // namespace

TEST(ErrorDialog, ShowsOverTheDimmedScreenAndIgnoresEscapeAndOutsideClicks) {
    ShownApp shown;
    HomeScreenState& state = shown.app.homeScreen()->state();
    bool closed = false;
    QObject::connect(&state, &HomeScreenState::errorDialogClosed, [&] { closed = true; });
    // The task stays unready until the dialog is closed, which lets the test check that none of
    // the inputs below closes it.
    const QCoro::Task<> wait =
        state.showErrorDialog(QStringLiteral("Exception: Manifest okunamadı."));
    ErrorDialog* dialog = shown.app.errorDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->geometry(), shown.app.rect());
    EXPECT_EQ(dialog->text(), QStringLiteral("Exception: Manifest okunamadı."));
    EXPECT_FALSE(shown.app.homeScreen()->isEnabled()); // the screen behind takes no input
    EXPECT_TRUE(dialog->exitButton()->hasFocus());
    EXPECT_EQ(dialog->exitButton()->label(), QStringLiteral("ÇIKIŞ"));

    // Dimmed: a corner of the window is darker than the screen's own background there.
    const QImage withDialog = shown.app.grab().toImage();
    dialog->hide();
    const QImage without = shown.app.grab().toImage();
    dialog->show();
    // Comparing the same pixel with the dialog hidden and then shown isolates the dialog's own
    // effect.
    EXPECT_LT(qGreen(withDialog.pixel(3, 3)), qGreen(without.pixel(3, 3)));

    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::keyClick(dialog->exitButton(), Qt::Key_Escape);
    QTest::keyClick(dialog->exitButton(), Qt::Key_Tab);
    // Points (5, 5) and (1270, 700) lie near opposite corners of the 1280×720 window, away from
    // the button.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(1270, 700));
    pump(50);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(closed);
    EXPECT_FALSE(wait.isReady());
    EXPECT_EQ(shown.app.errorDialog(), dialog);
    EXPECT_TRUE(dialog->exitButton()->hasFocus()); // Tab finds nothing else to focus
}

TEST(ErrorDialog, LongTextScrollsWhileTitleAndButtonStayInView) {
    ShownApp shown;
    QString text;
    // 200 lines are far taller than the 720 px window, so the text area must scroll while the
    // panel itself stays inside the window.
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("Satır %1: bağlantı kurulamadı, sunucu yanıt vermedi.\n").arg(i);
    const QCoro::Task<> wait = shown.app.homeScreen()->state().showErrorDialog(text);
    ErrorDialog* dialog = shown.app.errorDialog();
    ASSERT_NE(dialog, nullptr);
    pump(20);
    EXPECT_TRUE(shown.app.rect().contains(dialog->panelRect()));
    EXPECT_TRUE(dialog->panelRect().contains(dialog->exitButton()->geometry()));
    QScrollBar* bar = dialog->contentArea()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(ErrorDialog, ExitButtonEndsTheEventLoopWithCodeOne) {
    ShownApp shown;
    const QCoro::Task<> wait =
        shown.app.homeScreen()->state().showErrorDialog(QStringLiteral("Error"));
    ErrorDialog* dialog = shown.app.errorDialog();
    ASSERT_NE(dialog, nullptr);
    // A fallback so that a broken button cannot hang the test.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    // The key is sent from inside the loop, 50 ms after exec starts, because exec blocks until the
    // button quits it.
    QTimer::singleShot(50, [dialog] { QTest::keyClick(dialog->exitButton(), Qt::Key_Space); });
    EXPECT_EQ(QApplication::exec(), 1);
    // The dialog is closed, and the run's wait for it ends (resumed from the event loop).
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(waitUntil([&] { return wait.isReady(); }, 1000));

    // The pointer works the same way.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    // A fresh window and dialog, so the first dialog's closed state cannot affect the mouse case.
    ShownApp again;
    const QCoro::Task<> againWait =
        again.app.homeScreen()->state().showErrorDialog(QStringLiteral("Error"));
    DialogTextButton* button = again.app.errorDialog()->exitButton();
    QTimer::singleShot(50, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    EXPECT_EQ(QApplication::exec(), 1);
    EXPECT_TRUE(waitUntil([&] { return againWait.isReady(); }, 1000));
}

TEST(ErrorDialog, StartupFailureIsShownAndNoRunStarts) {
    // The failure text given at construction is shown at once, with no update run needed to report
    // it.
    ShownApp shown(QStringLiteral("Güvenilen sertifikalar yüklenemedi: eksik dosya"));
    ErrorDialog* dialog = shown.app.errorDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text(), QStringLiteral("Güvenilen sertifikalar yüklenemedi: eksik dosya"));
    // The frame and the 1600 ms wait reach past the 1200 ms fade-in, the point at which a run
    // would otherwise start.
    shown.app.homeScreen()->animations().frameDrawn();
    pump(1600);
    EXPECT_EQ(shown.record.starts, 0);
    EXPECT_TRUE(shown.app.homeScreen()->state().statusText().startsWith(QStringLiteral("Error: ")));
    EXPECT_EQ(shown.app.homeScreen()->statusLine()->text(),
              QStringLiteral("Error: Güvenilen sertifikalar yüklenemedi: eksik dosya"));
}
