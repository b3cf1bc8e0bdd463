/*
 * Runs the home screen's motion. start creates the drivers and turns their ticks into signals.
 * When the logo fade-in finishes, fadeInEnded asks for a frame and starts the logo timer, and the
 * next frameDrawn queues fadeInShown. Glitch runs write each frame, or the final text, into
 * m_statusText and emit changed. stop is final: start, runGlitch, fadeInEnded and the queued
 * fadeInShown check m_stopped and do nothing afterwards.
 */
#include "home_screen_animations.h"

#include "glitch_frame.h"
#include "ui_style.h"

HomeScreenAnimations::HomeScreenAnimations(QString statusText, QObject* parent)
    : QObject(parent)
    , m_statusText(std::move(statusText))
    , m_random(QRandomGenerator::securelySeeded())
    , m_glitchRuns([this](const QString& target, bool last) {
        // The last step shows the target itself; every other step shows a new random scramble of
        // it.
        m_statusText = last ? target : GlitchFrame::build(target, m_random);
        emit changed();
    }) {}

HomeScreenAnimations::~HomeScreenAnimations() {
    // The drivers and the timer are released through stop before the members are destroyed.
    stop();
}

void HomeScreenAnimations::start() {
    // A stopped object cannot be started again.
    if (m_started || m_stopped)
        return;
    m_started = true;
    createDrivers();
    // A tick of any of the four logo drivers asks for a logo refresh; the shimmer has its own
    // signal.
    for (AnimationDriver* driver :
         {m_logoFadeCtrl.get(), m_logoPulseCtrl.get(), m_logoGlowCtrl.get(), m_scanCtrl.get()})
        connect(driver, &AnimationDriver::ticked, this, &HomeScreenAnimations::logoTicked);
    connect(m_progressShimmerCtrl.get(), &AnimationDriver::ticked, this,
            &HomeScreenAnimations::shimmerTicked);
    // Only the fade, which runs once, is watched for its end.
    connect(m_logoFadeCtrl.get(), &AnimationDriver::finished, this,
            &HomeScreenAnimations::fadeInEnded);
    // The fade starts last, after the repeating drivers and all values built on them exist.
    m_logoFadeCtrl->start();
}

void HomeScreenAnimations::createDrivers() {
    using Mode = AnimationDriver::Mode;
    const QEasingCurve easeInOut = AnimationDriver::bezier(UiStyle::easeInOut);

    m_logoFadeCtrl = std::make_unique<AnimationDriver>(UiStyle::logoFadeMs, Mode::Once);
    // Opacity and scale share the fade driver, each with its own curve, so both advance together
    // over the fade.
    m_logoOpacity = AnimatedValue(m_logoFadeCtrl.get(),
                                  AnimationDriver::bezier(UiStyle::easeOutCubic), 0.0, 1.0);
    m_logoScale = AnimatedValue(m_logoFadeCtrl.get(), AnimationDriver::bezier(UiStyle::easeOutBack),
                                UiStyle::logoScaleFrom, 1.0);

    m_logoPulseCtrl = std::make_unique<AnimationDriver>(UiStyle::logoPulseMs, Mode::RepeatReverse);
    // The repeating drivers start as they are made, so they already run while the fade plays.
    m_logoPulseCtrl->start();
    m_logoPulse = AnimatedValue(m_logoPulseCtrl.get(), easeInOut, 1.0, UiStyle::logoPulseTo);

    m_logoGlowCtrl = std::make_unique<AnimationDriver>(UiStyle::logoGlowMs, Mode::RepeatReverse);
    m_logoGlowCtrl->start();
    m_logoGlow = AnimatedValue(m_logoGlowCtrl.get(), easeInOut, UiStyle::logoGlowFrom, 1.0);

    m_scanCtrl = std::make_unique<AnimationDriver>(UiStyle::scanMs, Mode::Repeat);
    m_scanCtrl->start();
    m_scanLine = AnimatedValue(m_scanCtrl.get(), easeInOut, -1.0, 1.0);

    m_progressShimmerCtrl = std::make_unique<AnimationDriver>(UiStyle::shimmerMs, Mode::Repeat);
    m_progressShimmerCtrl->start();
}

void HomeScreenAnimations::fadeInEnded() {
    if (m_stopped)
        return;
    // The run is due right after the next frame is drawn, not at the fade's end itself.
    m_framePending = true;
    // The screen repaints the logo on this signal, and that paint reaches frameDrawn through its
    // event filter.
    emit frameWanted();
    // The logo timer exists only from the fade's end; logoTimer() is null before.
    m_logoTimer = std::make_unique<QTimer>();
    m_logoTimer->setInterval(UiStyle::logoTimerMs);
    connect(m_logoTimer.get(), &QTimer::timeout, this, [this] {
        // The first and only logo image; the tick still rebuilds the screen.
        m_logoIndex = 0;
        emit changed();
    });
    m_logoTimer->start();
}

void HomeScreenAnimations::frameDrawn() {
    if (!m_framePending)
        return;
    // Cleared first, so only the first frame after the fade-in makes the run due.
    m_framePending = false;
    // Queued, so that the run begins once the frame's painting has finished.
    QTimer::singleShot(0, this, [this] {
        // stop may come between queueing and delivery, so the flag is checked again.
        if (!m_stopped)
            emit fadeInShown();
    });
}

void HomeScreenAnimations::runGlitch(const QString& target) {
    if (!m_stopped)
        m_glitchRuns.start(target);
}

void HomeScreenAnimations::stop() {
    if (m_stopped)
        return;
    m_stopped = true;
    m_framePending = false;
    m_glitchRuns.clear();
    for (auto* driver : {&m_logoFadeCtrl, &m_logoPulseCtrl, &m_logoGlowCtrl, &m_scanCtrl,
                         &m_progressShimmerCtrl}) {
        // Each driver is disconnected before it stops, so nothing it emits while stopping reaches
        // this object.
        if (*driver) {
            (*driver)->disconnect(this);
            (*driver)->stop();
        }
    }
    // The values are cleared before their drivers are freed, so none refers to a freed driver.
    m_logoOpacity = m_logoScale = m_logoPulse = m_logoGlow = m_scanLine = AnimatedValue();
    m_logoFadeCtrl.reset();
    m_logoPulseCtrl.reset();
    m_logoGlowCtrl.reset();
    m_scanCtrl.reset();
    m_progressShimmerCtrl.reset();
    // The timer exists only if the fade-in ended before the stop.
    if (m_logoTimer) {
        m_logoTimer->stop();
        m_logoTimer.reset();
    }
}
