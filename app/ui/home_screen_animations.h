#pragma once

#include "animated_value.h"
#include "animation_driver.h"
#include "glitch_runs.h"

#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <QTimer>

#include <memory>

// What moves on the home screen, owned by the view: the logo's five drivers and the values
// derived from them, the 4 s logo timer, and the glitch runs of the status line with the random
// generator they draw from. The status line as displayed lives here, since only the glitch runs
// write it; the state holds the status as the run reported it.
class HomeScreenAnimations : public QObject {
    Q_OBJECT
public:
    // `statusText` is what the status line shows until the first glitch.
    explicit HomeScreenAnimations(QString statusText, QObject* parent = nullptr);
    ~HomeScreenAnimations() override;

    // Creates the five drivers in order, starts the four that repeat, then runs the fade-in.
    // Only the first call does anything.
    void start();
    bool isStarted() const { return m_started; }
    // Stops and releases the drivers, cancels the logo timer and ends the glitch runs; nothing
    // moves afterwards. Safe to call twice.
    void stop();

    // The view reports each drawn frame here: the first one after the fade-in has ended makes the
    // update run due (`fadeInShown`), right after that frame's painting.
    void frameDrawn();

    // Plays the glitch of `target` on the status line: five scrambled frames 42 ms apart, then
    // the text itself; the run ends 252 ms later. Runs overlap; the one started last ends last.
    void runGlitch(const QString& target);
    // Glitch runs still playing.
    std::size_t glitchRunsPlaying() const { return m_glitchRuns.running(); }
    // The status line exactly as displayed.
    const QString& statusText() const { return m_statusText; }
    // Reseeds the glitch's generator (tests).
    void seedRandom(quint32 seed) { m_random.seed(seed); }

    int logoIndex() const { return m_logoIndex; }
    const QTimer* logoTimer() const { return m_logoTimer.get(); }

    AnimationDriver* logoFadeCtrl() const { return m_logoFadeCtrl.get(); }
    AnimationDriver* logoPulseCtrl() const { return m_logoPulseCtrl.get(); }
    AnimationDriver* logoGlowCtrl() const { return m_logoGlowCtrl.get(); }
    AnimationDriver* scanCtrl() const { return m_scanCtrl.get(); }
    AnimationDriver* progressShimmerCtrl() const { return m_progressShimmerCtrl.get(); }

    double logoOpacity() const { return m_logoOpacity.value(); }
    double logoScale() const { return m_logoScale.value(); }
    double logoPulse() const { return m_logoPulse.value(); }
    double logoGlow() const { return m_logoGlow.value(); }
    double scanLine() const { return m_scanLine.value(); }
    double shimmer() const { return m_progressShimmerCtrl ? m_progressShimmerCtrl->value() : 0.0; }

signals:
    // The status line or the logo index changed: the screen rebuilds.
    void changed();
    // One of the logo's drivers ticked.
    void logoTicked();
    // The shimmer driver ticked.
    void shimmerTicked();
    // The view should draw a frame (the fade-in has ended and waits for one).
    void frameWanted();
    // The fade-in has ended and a frame has been drawn since: the update run is due.
    void fadeInShown();

private:
    void createDrivers();
    void fadeInEnded();

    bool m_started = false;
    bool m_stopped = false;
    bool m_framePending = false;

    QString m_statusText;
    QRandomGenerator m_random;
    GlitchRuns m_glitchRuns;
    int m_logoIndex = 0;

    std::unique_ptr<AnimationDriver> m_logoFadeCtrl;
    std::unique_ptr<AnimationDriver> m_logoPulseCtrl;
    std::unique_ptr<AnimationDriver> m_logoGlowCtrl;
    std::unique_ptr<AnimationDriver> m_scanCtrl;
    std::unique_ptr<AnimationDriver> m_progressShimmerCtrl;
    AnimatedValue m_logoOpacity, m_logoScale, m_logoPulse, m_logoGlow, m_scanLine;
    std::unique_ptr<QTimer> m_logoTimer;
};
