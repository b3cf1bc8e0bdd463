#pragma once

#include "ui_texts.h"
#include "update_run_handle.h"
#include "update_screen.h"

#include <QObject>
#include <QString>

// The state of the home screen: what the update run has reported (status, overall and file
// progress, log path), the run itself, which it starts once the logo has faded in, and the error
// dialog's wait. It is the run's UpdateScreen port; a status goes one way, from the run through
// here to the view, which plays it on the status line.
class HomeScreenState : public QObject, public UpdateScreen {
    Q_OBJECT
public:
    // `makeRun` creates the update run when it is due; without one no run starts.
    explicit HomeScreenState(UpdateRunFactory makeRun = {}, QObject* parent = nullptr);
    ~HomeScreenState() override;

    // Starts the update run, once, while mounted. The view calls it when the logo has faded in
    // and a frame has been drawn since.
    void startUpdateProcess();
    // Removal: writes out and closes the run's log; nothing reported afterwards is shown. Safe to
    // call twice.
    void remove();

    // UpdateScreen.
    bool isMounted() const override { return m_mounted; }
    void showStatus(const QString& text, double progress) override;
    void setFileProgress(double value) override;
    void setLogPath(const QString& path) override;
    QCoro::Task<> showErrorDialog(const QString& text) override;
    void endProcess(int code) override;

    // The error dialog's "ÇIKIŞ": ends the process with code 1 and closes the dialog, which ends
    // the wait of showErrorDialog.
    void exitFromErrorDialog();

    double progress() const { return m_progress; }
    double fileProgress() const { return m_fileProgress; }
    const QString& logPath() const { return m_logPath; }
    // The latest status reported; the status line reaches it through a glitch.
    const QString& statusText() const { return m_statusText; }
    bool runStarted() const { return m_runStarted; }

signals:
    // A state update: the screen rebuilds from the fields.
    void changed();
    // A new status: the view plays its glitch on the status line.
    void statusReported(const QString& text);
    // The view should show the error dialog with `text`.
    void errorDialogRequested(const QString& text);
    // The error dialog has been closed; the view takes it down.
    void errorDialogClosed();

private:
    UpdateRunFactory m_makeRun;
    UpdateRunHandle m_run;
    // The running update; declared after the handle, whose objects it uses.
    QCoro::Task<> m_runTask;
    bool m_mounted = true;
    bool m_runStarted = false;

    double m_progress = 0.0;
    double m_fileProgress = 0.0;
    QString m_logPath;
    QString m_statusText = UiTexts::initialStatus();
};
