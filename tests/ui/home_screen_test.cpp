/*
 * Tests the home screen as a whole and through its parts. HomeScreenState holds status, progress
 * and log path and starts the update run; HomeScreenAnimations owns the timed drivers and glitch
 * runs; the widgets show both. Most tests pair a recording run factory with an elapsed-time clock
 * to see when the run starts and is closed, which must happen only after the logo fade-in ends and
 * a frame is drawn, and never after removal. Others check layout, throttled rebuilds, the log
 * line, the link chip and the logo fallback.
 */
#include "animated_logo.h"
#include "cyber_progress_bar.h"
#include "file_progress_bar.h"
#include "folder_button.h"
#include "glitch_status_text.h"
#include "home_screen.h"
#include "log_path_line.h"
#include "recording_run.h"
#include "ui_test_support.h"
#include "url_chip.h"
#include "url_strip.h"

#include <QDesktopServices>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>

#include <gtest/gtest.h>

// Receives what the screen hands to the desktop's link opener.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Registers this object as the handler for `scheme`, so each URL the screen opens with that
    // scheme reaches open() instead of the desktop. The slot is found by name, hence Q_OBJECT and
    // the moc include at the end.
    explicit OpenedUrls(const QString& scheme)
        : m_scheme(scheme) {
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // Unregistering in the destructor keeps later tests from calling a deleted handler.
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(m_scheme); }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }

private:
    QString m_scheme;
};

TEST(HomeScreen, OpensWithItsStartingValues) {
    HomeScreen screen;
    screen.resize(1280, 720);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    EXPECT_EQ(screen.statusLine()->text(), QStringLiteral("Başlatılıyor..."));
    EXPECT_EQ(CyberProgressBar::percentText(screen.progressBar()->progress()),
              QStringLiteral("0%"));
    EXPECT_EQ(FileProgressBar::labelText(screen.fileBar()->progress()),
              QStringLiteral("Dosya İndirme: 0.00%"));
    EXPECT_FALSE(screen.logLine()->isVisible());
    // The column's gaps: logo slot, 40, status line.
    const QRect slot = screen.logoSlot()->geometry();
    EXPECT_EQ(slot.size(), QSize(320, 260));
    // QRect::bottom() is top + height - 1, so the extra -1 turns the difference into the gap in
    // pixels.
    EXPECT_EQ(screen.statusLine()->geometry().top() - slot.bottom() - 1, 40);
    EXPECT_EQ(screen.progressBar()->geometry().top() - screen.statusLine()->geometry().bottom() - 1,
              20);
    // The bar's drawn rect, mapped into screen coordinates, gives where the bar ends inside its
    // widget.
    const int barBottom =
        screen.progressBar()
            ->mapTo(&screen, screen.progressBar()->barRect().bottomLeft().toPoint())
            .y();
    EXPECT_EQ(screen.fileBar()->mapTo(&screen, QPoint(0, 0)).y() - barBottom, 16);
    // The logo is centred over its slot.
    EXPECT_EQ(screen.logo()->geometry().center(), slot.center());
    // The per-file bar spans the content area: window minus 10 px body and 40 px scroll margins.
    EXPECT_EQ(screen.fileBar()->width(), 1280 - 2 * 10 - 2 * 40);
}

TEST(HomeScreen, DriversHaveTheirDurationsAndCurves) {
    HomeScreenAnimations animations{QString()};
    animations.start();
    EXPECT_EQ(animations.logoFadeCtrl()->duration(), 1200);
    EXPECT_EQ(animations.logoPulseCtrl()->duration(), 2000);
    EXPECT_EQ(animations.logoGlowCtrl()->duration(), 1900);
    EXPECT_EQ(animations.scanCtrl()->duration(), 2400);
    EXPECT_EQ(animations.progressShimmerCtrl()->duration(), 1600);
    for (AnimationDriver* d :
         {animations.logoPulseCtrl(), animations.logoGlowCtrl(), animations.scanCtrl(),
          animations.progressShimmerCtrl(), animations.logoFadeCtrl()})
        EXPECT_TRUE(d->isRunning());

    // Values mapped through the curves onto their ranges.
    AnimationDriver* fade = animations.logoFadeCtrl();
    // Stopping the driver lets setValue place it at fixed points, so the mapped values can be read
    // without the clock moving them.
    fade->stop();
    fade->setValue(0.0);
    EXPECT_DOUBLE_EQ(animations.logoOpacity(), 0.0);
    EXPECT_NEAR(animations.logoScale(), 0.78, 1e-9);
    double peak = 0.0;
    // Sampling 99 points between the ends finds the peak of the scale curve, since both ends stay
    // at or below 1.
    for (int i = 1; i < 100; ++i) {
        fade->setValue(i / 100.0);
        peak = std::max(peak, animations.logoScale());
    }
    EXPECT_GT(peak, 1.0); // the zoom overshoots before settling
    fade->setValue(1.0);
    EXPECT_NEAR(animations.logoScale(), 1.0, 1e-6);
    EXPECT_NEAR(animations.logoOpacity(), 1.0, 1e-6);

    animations.logoGlowCtrl()->stop();
    animations.logoGlowCtrl()->setValue(0.0);
    EXPECT_NEAR(animations.logoGlow(), 0.3, 1e-9);
    animations.scanCtrl()->stop();
    animations.scanCtrl()->setValue(0.5);
    EXPECT_NEAR(animations.scanLine(), 0.0, 1e-6);
    animations.logoPulseCtrl()->stop();
    animations.logoPulseCtrl()->setValue(1.0);
    EXPECT_NEAR(animations.logoPulse(), 1.04, 1e-6);
}

TEST(HomeScreen, PulseRunsForwardThenBackward) {
    // A 200 ms driver that repeats in reverse; stopping at 330 ms lands about 130 ms into its way
    // back.
    AnimationDriver pulse(200, AnimationDriver::Mode::RepeatReverse);
    QList<double> values;
    QObject::connect(&pulse, &AnimationDriver::ticked, [&](double t) { values.append(t); });
    pulse.start();
    pump(330);
    pulse.stop();
    ASSERT_GT(values.size(), 5);
    const auto top = std::max_element(values.begin(), values.end());
    EXPECT_GT(*top, 0.85);
    EXPECT_LT(values.back(), *top - 0.2); // on its way back down, not jumping to 0
    EXPECT_GT(values.back(), 0.0);
}

namespace {
// The state and the animations, connected as the view connects them.
struct StateAndAnimations {
    // Members are built in declaration order, so state exists when animations takes its starting
    // status text. The two connections make each reported status play a glitch, and the end of the
    // fade-in start the run.
    explicit StateAndAnimations(UpdateRunFactory makeRun = {})
        : state(std::move(makeRun))
        , animations(state.statusText()) {
        QObject::connect(&state, &HomeScreenState::statusReported, &animations,
                         &HomeScreenAnimations::runGlitch);
        QObject::connect(&animations, &HomeScreenAnimations::fadeInShown, &state,
                         &HomeScreenState::startUpdateProcess);
    }
    HomeScreenState state;
    HomeScreenAnimations animations;
};
} // namespace

TEST(HomeScreen, UpdateRunStartsOnlyAfterFadeInAndOneMoreFrame) {
    QElapsedTimer clock;
    RunRecord record;
    clock.start();
    StateAndAnimations screen(RecordingRun::factory(record, clock));
    HomeScreenAnimations& animations = screen.animations;
    animations.start();
    qint64 fadeEnded = -1;
    QObject::connect(animations.logoFadeCtrl(), &AnimationDriver::finished,
                     [&] { fadeEnded = clock.elapsed(); });
    // No view draws frames: the fade ends, but the run waits for a frame.
    ASSERT_TRUE(waitUntil([&] { return fadeEnded >= 0; }, 3000));
    // Qt's animation clock runs in frame ticks, so the end may come a tick before 1200 ms of wall
    // time.
    EXPECT_GE(fadeEnded, 1150);
    // 400 ms past the fade with no frame drawn: the run must still not have started.
    pump(400);
    EXPECT_EQ(record.starts, 0);
    ASSERT_NE(animations.logoTimer(), nullptr);
    EXPECT_EQ(animations.logoTimer()->interval(), 4000);

    animations.frameDrawn();
    EXPECT_EQ(record.starts, 0); // right after the frame, not inside it
    // The start arrives from the event loop shortly after frameDrawn returns.
    ASSERT_TRUE(waitUntil([&] { return record.starts == 1; }, 1000));
    EXPECT_TRUE(screen.state.runStarted());
    // A second frame does not start another run.
    animations.frameDrawn();
    pump(50);
    EXPECT_EQ(record.starts, 1);
    screen.state.startUpdateProcess(); // the run starts once only
    EXPECT_EQ(record.starts, 1);
}

TEST(HomeScreen, ShownScreenStartsTheRunAfterTheFadeIn) {
    QElapsedTimer clock;
    RunRecord record;
    clock.start();
    HomeScreen screen(RecordingRun::factory(record, clock));
    screen.resize(1280, 720);
    screen.show();
    qint64 fadeEnded = -1;
    QObject::connect(screen.animations().logoFadeCtrl(), &AnimationDriver::finished,
                     [&] { fadeEnded = clock.elapsed(); });
    // One second in, the 1200 ms fade-in is not over, so nothing has started yet.
    pump(1000);
    EXPECT_EQ(record.starts, 0);
    ASSERT_TRUE(waitUntil([&] { return record.starts == 1; }, 3000));
    EXPECT_GE(fadeEnded, 1150);
    EXPECT_GE(record.startedAt, fadeEnded);

    // The run reports to the state through its port; the screen shows it through a glitch.
    ASSERT_EQ(record.screen, &screen.state());
    record.screen->showStatus(QStringLiteral("Yapılandırma alınıyor..."), 0.29);
    ASSERT_TRUE(waitUntil(
        [&] { return screen.statusLine()->text() == QStringLiteral("Yapılandırma alınıyor..."); },
        1000));
    EXPECT_EQ(CyberProgressBar::percentText(screen.progressBar()->progress()),
              QStringLiteral("28%"));
}

TEST(HomeScreen, RemovalClosesTheLogStopsDriversAndTimer) {
    QElapsedTimer clock;
    RunRecord record;
    clock.start();
    StateAndAnimations screen(RecordingRun::factory(record, clock));
    HomeScreenState& state = screen.state;
    HomeScreenAnimations& animations = screen.animations;
    animations.start();
    // Waiting for the logo timer means the fade has ended.
    ASSERT_TRUE(waitUntil([&] { return animations.logoTimer() != nullptr; }, 3000));
    animations.frameDrawn();
    ASSERT_TRUE(waitUntil([&] { return record.starts == 1; }, 1000));
    // remove() closes the run's log once and unmounts the state; stop() releases the drivers and
    // the logo timer, which then read as null.
    state.remove();
    animations.stop();
    EXPECT_EQ(record.closes, 1);
    EXPECT_FALSE(state.isMounted());
    EXPECT_EQ(animations.logoFadeCtrl(), nullptr);
    EXPECT_EQ(animations.progressShimmerCtrl(), nullptr);
    EXPECT_EQ(animations.logoTimer(), nullptr);
    // A status reported after removal is not shown.
    ASSERT_EQ(record.screen, &state);
    record.screen->showStatus(QStringLiteral("Sonra"), 0.5);
    EXPECT_DOUBLE_EQ(state.progress(), 0.0);
    EXPECT_EQ(animations.glitchRunsPlaying(), 0u);
    // A second remove() must not close the log again.
    state.remove();
    EXPECT_EQ(record.closes, 1);
}

TEST(HomeScreen, RemovedViewClosesTheLogAndReleasesItsDrivers) {
    QElapsedTimer clock;
    RunRecord record;
    clock.start();
    auto screen = std::make_unique<HomeScreen>(RecordingRun::factory(record, clock));
    screen->resize(1280, 720);
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return record.starts == 1; }, 3000));
    // The QPointer turns null when the driver is deleted, which shows that destroying the view
    // frees its drivers.
    const QPointer<AnimationDriver> pulse = screen->animations().logoPulseCtrl();
    ASSERT_FALSE(pulse.isNull());
    EXPECT_TRUE(pulse->isRunning());
    screen.reset();
    EXPECT_EQ(record.closes, 1);
    EXPECT_TRUE(pulse.isNull());
}

TEST(HomeScreen, RemovedBeforeFadeEndsStartsNothing) {
    QElapsedTimer clock;
    RunRecord record;
    clock.start();
    StateAndAnimations screen(RecordingRun::factory(record, clock));
    screen.animations.start();
    // Removed 300 ms in, well before the 1200 ms fade ends; the later frame and the 1300 ms wait
    // reach past the point at which the run would have started.
    pump(300);
    screen.state.remove();
    screen.animations.stop();
    screen.animations.frameDrawn();
    pump(1300);
    EXPECT_EQ(record.starts, 0);
    EXPECT_EQ(screen.animations.logoTimer(), nullptr);
}

TEST(HomeScreen, UpdatesInABurstReachTheScreenOncePerIntervalAndTheLastOneStays) {
    HomeScreen screen;
    screen.resize(1280, 720);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    // Two quiet intervals make sure no rebuild is pending before the first update.
    pump(2 * UiStyle::rebuildIntervalMs);
    // After a quiet interval an update shows at once...
    screen.state().setFileProgress(0.25);
    EXPECT_DOUBLE_EQ(screen.fileBar()->progress(), 0.25);
    // ...the ones right behind it wait for the next rebuild, which shows the latest.
    for (int i = 1; i <= 1000; ++i)
        screen.state().setFileProgress(0.25 + 0.5 * i / 1000);
    EXPECT_DOUBLE_EQ(screen.fileBar()->progress(), 0.25);
    // The last of the 1000 values, 0.25 + 0.5 × 1000 / 1000 = 0.75, is the one the next rebuild
    // shows.
    pump(2 * UiStyle::rebuildIntervalMs);
    EXPECT_DOUBLE_EQ(screen.fileBar()->progress(), 0.75);
}

TEST(HomeScreen, LogLineShowsPathWithEllipsisAndFolderButton) {
    HomeScreen screen;
    screen.resize(1280, 720);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    const QString path =
        QStringLiteral("/home/kullanıcı/.local/share/Velmorant/Pelvoro - Dervo ERP/updater.log");
    screen.state().setLogPath(path);
    pump(20);
    LogPathLine* line = screen.logLine();
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->shownText(), QStringLiteral("Log: ") + path);
    // Centred as a row.
    EXPECT_NEAR(line->mapTo(&screen, line->rect().center()).x(), 640, 2);

    screen.resize(440, 720); // the column's content is then 320 px wide
    pump(20);
    // At that width the path no longer fits, so it is cut at the end with an ellipsis while the
    // "Log: " prefix stays.
    EXPECT_TRUE(line->shownText().endsWith(QStringLiteral("…")));
    EXPECT_TRUE(line->shownText().startsWith(QStringLiteral("Log: ")));
    EXPECT_TRUE(line->button()->isVisible());
    // The button's right edge stays at least 50 px inside the window, the 10 px body margin plus
    // the 40 px scroll margin.
    EXPECT_LE(line->button()->mapTo(&screen, QPoint(line->button()->width(), 0)).x(), 440 - 50);

    FolderButton* button = line->button();
    EXPECT_EQ(button->toolTip(), QStringLiteral("Finder'da aç"));
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(button->focusPolicy() & Qt::TabFocus, Qt::TabFocus);

    OpenedUrls opened(QStringLiteral("file"));
    // Space, Return and a click each open the folder, giving three URLs.
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(opened.urls.size(), 3);
    // The folder opened is the log file's parent directory, as a local file URL.
    EXPECT_EQ(opened.urls[0].toLocalFile(),
              QStringLiteral("/home/kullanıcı/.local/share/Velmorant/Pelvoro - Dervo ERP"));
}

TEST(HomeScreen, LinkChipOpensTheSiteEachTimeItIsPressed) {
    UrlStrip strip;
    strip.resize(600, 40);
    strip.show();
    UrlChip* chip = strip.chip();
    EXPECT_EQ(chip->url(), UrlStrip::siteUrl());
    EXPECT_EQ(chip->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_NEAR(chip->geometry().center().x(), 300, 1);
    // The handler is registered for the site URL's own scheme, whatever that scheme is.
    const QString scheme = QUrl(UrlStrip::siteUrl()).scheme();
    OpenedUrls opened(scheme);
    // A click and Enter each open the site once, so it opens on every press.
    QTest::mouseClick(chip, Qt::LeftButton);
    QTest::keyClick(chip, Qt::Key_Enter);
    ASSERT_EQ(opened.urls.size(), 2);
    EXPECT_EQ(opened.urls[0], QUrl(UrlStrip::siteUrl()));
}

TEST(HomeScreen, MissingLogoImageShowsTheFallbackInsideTheCard) {
    AnimatedLogo missing({QStringLiteral("assets/images/no-such-logo.webp")});
    EXPECT_TRUE(missing.entryIsFallback(0));
    AnimatedLogo shipped(AnimatedLogo::defaultAssets());
    EXPECT_FALSE(shipped.entryIsFallback(0)); // the shipped WebP decodes
    EXPECT_DOUBLE_EQ(shipped.entryOpacity(0), 1.0);

    for (AnimatedLogo* logo : {&missing, &shipped}) {
        // Sized to the 320×260 slot plus the allowed overflow on both sides, with the same values
        // set on both logos.
        logo->resize(320 + 2 * UiStyle::logoOverflowX, 260 + 2 * UiStyle::logoOverflowY);
        logo->setValues(1.0, 1.0, 1.0, 1.0, -1.0);
    }
    const QImage a = renderWidget(missing);
    const QImage b = renderWidget(shipped);
    EXPECT_NE(a, b);
    // Something cyan is drawn in the card's middle (the glyph) where the image is missing.
    const QPoint centre = missing.rect().center();
    int cyan = 0;
    // Scans the 64 × 40 px area just above the card's centre, 2560 pixels, for the fallback
    // glyph's cyan.
    for (int y = centre.y() - 40; y < centre.y(); ++y)
        for (int x = centre.x() - 32; x < centre.x() + 32; ++x) {
            const QRgb p = a.pixel(x, y);
            cyan += qBlue(p) > 0xA0 && qGreen(p) > 0x90 && qRed(p) < 0x40;
        }
    EXPECT_GT(cyan, 50);
}

TEST(HomeScreen, CardBorderAlphaFollowsTheGlow) {
    EXPECT_EQ(AnimatedLogo::borderColor(0.0).rgba(), 0x2200E5FFu);
    EXPECT_EQ(AnimatedLogo::borderColor(1.0).rgba(), 0x9900E5FFu);
    // Halfway between 0x22 (34) and 0x99 (153) is 34 + 119 × 0.5 = 93.5, which qRound makes 94.
    EXPECT_EQ(AnimatedLogo::borderColor(0.5).alpha(), qRound(0x22 + (0x99 - 0x22) * 0.5));
}

#include "home_screen_test.moc"
