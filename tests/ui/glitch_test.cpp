/*
 * Tests the glitch effect on status text. GlitchFrame::build makes one scrambled frame of a target
 * from a random generator, and HomeScreenAnimations plays runs of such frames on a timer before
 * settling on the target. The tests check the shape of a frame, that spaces draw no random
 * numbers, the timing of one run, that overlapping and many staggered runs each finish with the
 * latest text left, and that stop() ends runs while a removed state ignores new values.
 */
#include "glitch_frame.h"
#include "glitch_status_text.h"
#include "home_screen.h"
#include "ui_style.h"
#include "ui_test_support.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {
const QString alphabet = QString::fromLatin1(UiStyle::glitchAlphabet);

// Every character is kept or comes from the alphabet; spaces stay where they are.
void expectScrambleOf(const QString& frame, const QString& target) {
    ASSERT_EQ(frame.size(), target.size());
    for (qsizetype i = 0; i < target.size(); ++i) {
        if (target[i] == QLatin1Char(' '))
            EXPECT_EQ(frame[i], QLatin1Char(' ')) << i;
        else
            EXPECT_TRUE(frame[i] == target[i] || alphabet.contains(frame[i]))
                << i << " " << frame.toStdString();
        // No frame may contain a surrogate code unit, which would be half of a character.
        EXPECT_FALSE(frame[i].isSurrogate());
    }
}
} // namespace

TEST(Glitch, FramesKeepLengthSpacesAndWholeTurkishLetters) {
    QRandomGenerator random(1234);
    const QStringList targets = {
        QStringLiteral("İndiriliyor: Şirket Raporu.xlsx"),
        QStringLiteral("Güncelleme tamamlandı! Başlatılıyor..."),
        QStringLiteral("✓ dosya ↓ çğıöşü ÇĞİÖŞÜ"),
    };
    int replaced = 0;
    int kept = 0;
    // Three targets times 50 frames give over four thousand non-space characters, so a fair coin
    // puts each count far above 500.
    for (const QString& target : targets) {
        for (int n = 0; n < 50; ++n) {
            const QString frame = GlitchFrame::build(target, random);
            expectScrambleOf(frame, target);
            for (qsizetype i = 0; i < target.size(); ++i) {
                if (target[i] != QLatin1Char(' '))
                    (frame[i] == target[i] ? kept : replaced)++;
            }
        }
    }
    // A fair coin: both sides come up often.
    EXPECT_GT(replaced, 500);
    EXPECT_GT(kept, 500);
    // A Turkish letter is replaced as one unit by an ASCII alphabet letter.
    QRandomGenerator again(7);
    bool sawTurkishReplaced = false;
    // Replacing the single code unit of "İ" with an ASCII letter changes the string, so one
    // difference within 40 tries shows that the replacement happens.
    for (int n = 0; n < 40 && !sawTurkishReplaced; ++n)
        sawTurkishReplaced = GlitchFrame::build(QStringLiteral("İ"), again) != QStringLiteral("İ");
    EXPECT_TRUE(sawTurkishReplaced);
}

TEST(Glitch, SpacesDrawNoRandomNumbersAndSeedsRepeat) {
    QRandomGenerator a(99);
    QRandomGenerator b(99);
    EXPECT_EQ(GlitchFrame::build(QStringLiteral("    "), a), QStringLiteral("    "));
    EXPECT_EQ(GlitchFrame::build(QString(), a), QString());
    EXPECT_EQ(a.generate(), b.generate()); // nothing was drawn from `a`

    QRandomGenerator c(5);
    QRandomGenerator d(5);
    const QString target = QStringLiteral("Yapılandırma alınıyor...");
    // Two generators with the same seed yield the same frame, so a seeded run can be repeated
    // exactly.
    EXPECT_EQ(GlitchFrame::build(target, c), GlitchFrame::build(target, d));
}

TEST(Glitch, RunShowsFiveFramesThenTheTextFrom252Ms) {
    HomeScreenAnimations animations(HomeScreenState().statusText()); // "Başlatılıyor..."
    animations.seedRandom(42);
    const QString target = QStringLiteral("İşletim sistemi algılanıyor...");
    QList<QPair<qint64, QString>> shown;
    QElapsedTimer clock;
    QObject::connect(&animations, &HomeScreenAnimations::changed, [&] {
        shown.append({clock.elapsed(), animations.statusText()});
    });
    clock.start();
    animations.runGlitch(target);
    EXPECT_EQ(animations.statusText(), QStringLiteral("Başlatılıyor...")); // nothing before 42 ms
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 7; }, 2000));
    // Pumping 100 ms more confirms that no further change arrives after the text.
    pump(100);
    ASSERT_EQ(shown.size(), 7); // six frames, then the text itself at once
    for (int i = 0; i < 6; ++i) {
        expectScrambleOf(shown[i].second, target);
        // Frame i+1 is due at 42·(i+1) ms, with 2 ms of slack for timer rounding; the sixth frame
        // falls at 252 ms, which is where the text appears.
        EXPECT_GE(shown[i].first, 42 * (i + 1) - 2) << i;
    }
    EXPECT_EQ(shown[6].second, target);
    // The text follows the sixth frame within 1 ms rather than after another 42 ms step.
    EXPECT_LE(shown[6].first - shown[5].first, 1);
    EXPECT_GE(shown[6].first, 250);
}

TEST(Glitch, OverlappingRunsEndWithTheLatestText) {
    HomeScreen screen;
    screen.animations().seedRandom(3);
    HomeScreenState& state = screen.state();
    state.showStatus(QStringLiteral("Yapılandırma alınıyor..."), 0.1);
    // The second status arrives about 100 ms into the first run, so both runs play at the same
    // time.
    pump(100);
    state.showStatus(QStringLiteral("Dosyalar kontrol ediliyor"), 0.2);
    EXPECT_DOUBLE_EQ(state.progress(), 0.2);
    EXPECT_EQ(screen.animations().glitchRunsPlaying(), 2u);
    pump(300); // both runs are over 352 ms after the first call
    // The later run ends last, so its text is the one left on the line.
    EXPECT_EQ(screen.animations().statusText(), QStringLiteral("Dosyalar kontrol ediliyor"));
    EXPECT_EQ(screen.statusLine()->text(), QStringLiteral("Dosyalar kontrol ediliyor"));
}

TEST(Glitch, ManyStaggeredRunsEachPlayAllTheirFramesAndTheLastTextStays) {
    HomeScreenAnimations animations{QString()};
    animations.seedRandom(11);
    int changes = 0;
    QObject::connect(&animations, &HomeScreenAnimations::changed, [&] { ++changes; });
    const int batches = 4;
    const int perBatch = 500;
    QString last;
    for (int b = 0; b < batches; ++b) {
        for (int i = 0; i < perBatch; ++i) {
            last = QStringLiteral("✓ dosya%1.dat güncel.").arg(b * perBatch + i);
            animations.runGlitch(last);
        }
        // The pumps of 10, 17 and 24 ms start each batch of 500 runs that long after the one
        // before, so due times of different batches interleave.
        pump(10 + 7 * b); // batches fall due between each other's steps
    }
    EXPECT_EQ(animations.glitchRunsPlaying(), std::size_t(batches * perBatch));
    ASSERT_TRUE(waitUntil([&] { return animations.glitchRunsPlaying() == 0; }, 3000));
    pump(60);
    // Every run emits glitchSteps frames plus its final text and none is dropped, giving 4 × 500 ×
    // (glitchSteps + 1) changes.
    EXPECT_EQ(changes, batches * perBatch * (UiStyle::glitchSteps + 1));
    EXPECT_EQ(animations.statusText(), last);
}

TEST(Glitch, RemovedScreenStopsRunsAndIgnoresStatus) {
    HomeScreenState state;
    HomeScreenAnimations animations(state.statusText());
    QObject::connect(&state, &HomeScreenState::statusReported, &animations,
                     &HomeScreenAnimations::runGlitch);
    state.showStatus(QStringLiteral("Birinci"), 0.3);
    pump(60);
    EXPECT_EQ(animations.glitchRunsPlaying(), 1u);
    // stop() clears the run started by "Birinci", so the text stays at whatever frame it had
    // reached.
    state.remove();
    animations.stop();
    EXPECT_EQ(animations.glitchRunsPlaying(), 0u);
    const QString frozen = animations.statusText();
    pump(300);
    EXPECT_EQ(animations.statusText(), frozen);
    // After remove() the state drops each new status, progress value and log path, keeping the
    // values it had before.
    state.showStatus(QStringLiteral("İkinci"), 0.9);
    state.setFileProgress(0.5);
    state.setLogPath(QStringLiteral("/tmp/x/updater.log"));
    // Likewise, runGlitch after stop() starts no run.
    animations.runGlitch(QStringLiteral("Üçüncü"));
    EXPECT_EQ(animations.glitchRunsPlaying(), 0u);
    pump(300);
    EXPECT_EQ(animations.statusText(), frozen);
    EXPECT_EQ(state.statusText(), QStringLiteral("Birinci"));
    EXPECT_DOUBLE_EQ(state.progress(), 0.3);
    EXPECT_DOUBLE_EQ(state.fileProgress(), 0.0);
    EXPECT_TRUE(state.logPath().isEmpty());
}
