/*
 * Holds the home screen's state and serves as the update run's UpdateScreen port. The run reports
 * status, progress and log path through the setters; each setter stores a field and emits changed
 * for the view. Once remove has run, every setter and the error dialog request return without
 * effect. The run is built by the factory on the first startUpdateProcess while mounted, and its
 * task is kept in a member.
 */
#include "home_screen_state.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>

HomeScreenState::HomeScreenState(UpdateRunFactory makeRun, QObject* parent)
    : QObject(parent)
    , m_makeRun(std::move(makeRun)) {}

HomeScreenState::~HomeScreenState() {
    remove();
}

void HomeScreenState::startUpdateProcess() {
    // The run starts at most once. m_runStarted is set even when there is no factory, so a later
    // call cannot start one either.
    if (m_runStarted || !m_mounted)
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
    // closeLog runs only on the first removal, because m_mounted guards repeat calls, including
    // the one from the destructor.
    if (m_run.closeLog)
        m_run.closeLog();
}

void HomeScreenState::showStatus(const QString& text, double progress) {
    if (!m_mounted)
        return;
    m_progress = progress;
    m_statusText = text;
    emit changed();
    emit statusReported(text);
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
    // The coroutine resumes when errorDialogClosed is emitted, which exitFromErrorDialog does
    // after asking the application to exit.
    co_await qCoro(this, &HomeScreenState::errorDialogClosed);
}

void HomeScreenState::endProcess(int code) {
    QCoreApplication::exit(code);
}

void HomeScreenState::exitFromErrorDialog() {
    endProcess(1);
    emit errorDialogClosed();
}
