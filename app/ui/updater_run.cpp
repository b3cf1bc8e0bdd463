/*
 * Adapts the update engine to the UpdateRun interface: each call forwards to the Updater it owns,
 * which reports to the screen given at construction.
 */
#include "updater_run.h"

UpdaterRun::UpdaterRun(UpdateScreen& screen, UpdaterOptions options)
    : m_updater(screen, std::move(options)) {}

QCoro::Task<> UpdaterRun::start() {
    return m_updater.startUpdateProcess();
}

void UpdaterRun::setStatus(const QString& text, double progress) {
    m_updater.setStatus(text, progress);
}

void UpdaterRun::closeLog() {
    // Writes out pending lines, then closes.
    m_updater.flushLog();
    m_updater.closeLog();
}
