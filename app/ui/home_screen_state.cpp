#include "home_screen_state.h"

#include "glitch_frame.h"
#include "ui_style.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>

HomeScreenState::HomeScreenState(UpdateRunFactory makeRun, QObject* parent)
    : QObject(parent)
    , m_makeRun(std::move(makeRun))
    , m_random(QRandomGenerator::securelySeeded())
    , m_glitchRuns([this](const QString& target, bool last) {
        m_statusText = last ? target : GlitchFrame::build(target, m_random);
        emit changed();
    }) {}

HomeScreenState::~HomeScreenState() {
    remove();
}

void HomeScreenState::mount() {
    if (m_started)
        return;
    m_started = true;
    using Mode = AnimationDriver::Mode;
    const QEasingCurve easeInOut = AnimationDriver::bezier(UiStyle::easeInOut);

    m_logoFadeCtrl = std::make_unique<AnimationDriver>(UiStyle::logoFadeMs, Mode::Once);
    m_logoOpacity = AnimatedValue(m_logoFadeCtrl.get(),
                                  AnimationDriver::bezier(UiStyle::easeOutCubic), 0.0, 1.0);
    m_logoScale = AnimatedValue(m_logoFadeCtrl.get(), AnimationDriver::bezier(UiStyle::easeOutBack),
                                UiStyle::logoScaleFrom, 1.0);

    m_logoPulseCtrl = std::make_unique<AnimationDriver>(UiStyle::logoPulseMs, Mode::RepeatReverse);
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

    for (AnimationDriver* driver :
         {m_logoFadeCtrl.get(), m_logoPulseCtrl.get(), m_logoGlowCtrl.get(), m_scanCtrl.get()})
        connect(driver, &AnimationDriver::ticked, this, &HomeScreenState::logoTicked);
    connect(m_progressShimmerCtrl.get(), &AnimationDriver::ticked, this,
            &HomeScreenState::shimmerTicked);

    connect(m_logoFadeCtrl.get(), &AnimationDriver::finished, this, [this] {
        if (!m_mounted)
            return;
        // The run starts right after the next frame is drawn, not at the fade's end itself.
        m_hookPending = true;
        emit frameWanted();
        m_logoTimer = std::make_unique<QTimer>();
        m_logoTimer->setInterval(UiStyle::logoTimerMs);
        connect(m_logoTimer.get(), &QTimer::timeout, this, [this] {
            if (!m_mounted)
                return;
            m_logoIndex = 0;
            emit changed();
        });
        m_logoTimer->start();
    });
    m_logoFadeCtrl->start();
}

void HomeScreenState::frameDrawn() {
    if (!m_hookPending)
        return;
    m_hookPending = false;
    // Queued, so that the run begins once the frame's painting has finished.
    QTimer::singleShot(0, this, [this] {
        if (m_mounted)
            startUpdateProcess();
    });
}

void HomeScreenState::startUpdateProcess() {
    if (m_runStarted)
        return;
    m_runStarted = true;
    if (!m_makeRun)
        return;
    m_run = m_makeRun(*this);
    if (m_run.start)
        m_runTask = m_run.start();
}

void HomeScreenState::remove() {
    if (!m_mounted)
        return;
    m_mounted = false;
    m_hookPending = false;
    m_glitchRuns.clear();
    if (m_run.closeLog)
        m_run.closeLog();
    for (auto* driver : {&m_logoFadeCtrl, &m_logoPulseCtrl, &m_logoGlowCtrl, &m_scanCtrl,
                         &m_progressShimmerCtrl}) {
        if (*driver) {
            (*driver)->disconnect(this);
            (*driver)->stop();
        }
    }
    m_logoOpacity = m_logoScale = m_logoPulse = m_logoGlow = m_scanLine = AnimatedValue();
    m_logoFadeCtrl.reset();
    m_logoPulseCtrl.reset();
    m_logoGlowCtrl.reset();
    m_scanCtrl.reset();
    m_progressShimmerCtrl.reset();
    if (m_logoTimer) {
        m_logoTimer->stop();
        m_logoTimer.reset();
    }
}

void HomeScreenState::showStatus(const QString& text, double progress) {
    if (!m_mounted)
        return;
    m_progress = progress;
    emit changed();
    runGlitch(text);
}

void HomeScreenState::runGlitch(const QString& target) {
    if (m_mounted)
        m_glitchRuns.start(target);
}

void HomeScreenState::setFileProgress(double value) {
    if (!m_mounted)
        return;
    m_fileProgress = value;
    emit changed();
}

void HomeScreenState::setLogPath(const QString& path) {
    if (!m_mounted)
        return;
    m_logPath = path;
    emit changed();
}

QCoro::Task<> HomeScreenState::showErrorDialog(const QString& text) {
    if (!m_mounted)
        co_return;
    emit errorDialogRequested(text);
    co_await qCoro(this, &HomeScreenState::errorDialogClosed);
}

void HomeScreenState::endProcess(int code) {
    QCoreApplication::exit(code);
}

void HomeScreenState::exitFromErrorDialog() {
    endProcess(1);
    emit errorDialogClosed();
}
