#include "glitch_runs.h"

#include "ui_style.h"

GlitchRuns::GlitchRuns(Show show, QObject* parent)
    : QObject(parent)
    , m_show(std::move(show)) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &GlitchRuns::step);
    m_clock.start();
}

void GlitchRuns::start(const QString& target) {
    m_runs.push_back({target, 0, m_clock.elapsed() + UiStyle::glitchStepMs});
    if (!m_timer.isActive())
        arm();
}

void GlitchRuns::clear() {
    m_runs.clear();
    m_timer.stop();
}

void GlitchRuns::step() {
    const qint64 now = m_clock.elapsed();
    // Only the runs due now are stepped: a stepped run goes to the back of the queue (due one
    // step from now, no earlier than any run waiting), and so would a run started from `m_show`.
    std::size_t due = 0;
    for (const Run& run : m_runs) {
        if (run.dueMs > now)
            break;
        ++due;
    }
    for (; due > 0 && !m_runs.empty(); --due) {
        Run run = std::move(m_runs.front());
        m_runs.pop_front();
        ++run.framesShown;
        const bool done = run.framesShown == UiStyle::glitchSteps;
        if (!done) {
            run.dueMs = now + UiStyle::glitchStepMs;
            m_runs.push_back(run);
        }
        m_show(run.target, false);
        if (done)
            m_show(run.target, true);
    }
    arm();
}

void GlitchRuns::arm() {
    if (m_runs.empty()) {
        m_timer.stop();
        return;
    }
    m_timer.start(int(qMax<qint64>(0, m_runs.front().dueMs - m_clock.elapsed())));
}
