#pragma once

#include "animated_value.h"
#include "animation_driver.h"
#include "glitch_runs.h"
#include "update_run_handle.h"
#include "update_screen.h"

#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

// The state of the home screen and the hub of the window: what the screen shows, its five
// animations, the logo timer, and the update run that it starts once the logo has faded in.
class HomeScreenState : public QObject, public UpdateScreen {
    Q_OBJECT
public:
    // `makeRun` creates the update run when it is due; without one no run starts.
    explicit HomeScreenState(UpdateRunFactory makeRun = {}, QObject* parent = nullptr);
    ~HomeScreenState() override;

    // Start-up when the screen is first inserted: the drivers in order, then the fade-in.
    void mount();
    // Removal: close the log, stop the drivers, cancel the logo timer. Safe to call twice.
    void remove();

    // The view reports each drawn frame here; the one-time hook after the fade-in runs right
    // after the next one.
    void frameDrawn();

    // Plays the glitch of `target` on the status line: five scrambled frames 42 ms apart, then
    // the text itself; the run ends 252 ms later. Runs overlap; the one started last ends last.
    void runGlitch(const QString& target);
    // Glitch runs still playing.
    std::size_t glitchRunsPlaying() const { return m_glitchRuns.running(); }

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

    // Fields the screen shows.
    double progress() const { return m_progress; }
    double fileProgress() const { return m_fileProgress; }
    const QString& logPath() const { return m_logPath; }
    const QString& statusText() const { return m_statusText; }
    int logoIndex() const { return m_logoIndex; }
    bool runStarted() const { return m_runStarted; }
    QRandomGenerator& random() { return m_random; }
    // Reseeds the generator (tests).
    void seedRandom(quint32 seed) { m_random.seed(seed); }

    AnimationDriver* logoFadeCtrl() const { return m_logoFadeCtrl.get(); }
    AnimationDriver* logoPulseCtrl() const { return m_logoPulseCtrl.get(); }
    AnimationDriver* logoGlowCtrl() const { return m_logoGlowCtrl.get(); }
    AnimationDriver* scanCtrl() const { return m_scanCtrl.get(); }
    AnimationDriver* progressShimmerCtrl() const { return m_progressShimmerCtrl.get(); }
    const QTimer* logoTimer() const { return m_logoTimer.get(); }

    double logoOpacity() const { return m_logoOpacity.value(); }
    double logoScale() const { return m_logoScale.value(); }
    double logoPulse() const { return m_logoPulse.value(); }
    double logoGlow() const { return m_logoGlow.value(); }
    double scanLine() const { return m_scanLine.value(); }
    double shimmer() const { return m_progressShimmerCtrl ? m_progressShimmerCtrl->value() : 0.0; }

signals:
    // A state update: the screen rebuilds from the fields.
    void changed();
    // One of the logo's drivers ticked.
    void logoTicked();
    // The shimmer driver ticked.
    void shimmerTicked();
    // The view should draw a frame (the after-frame hook is waiting for one).
    void frameWanted();
    // The view should show the error dialog with `text`.
    void errorDialogRequested(const QString& text);
    // The error dialog has been closed; the view takes it down.
    void errorDialogClosed();

private:
    void startUpdateProcess();

    UpdateRunFactory m_makeRun;
    UpdateRunHandle m_run;
    // The running update; declared after the handle, whose objects it uses.
    QCoro::Task<> m_runTask;
    bool m_mounted = true;
    bool m_started = false;
    bool m_hookPending = false;
    bool m_runStarted = false;

    double m_progress = 0.0;
    double m_fileProgress = 0.0;
    QString m_logPath;
    QString m_statusText = QStringLiteral("Başlatılıyor...");
    int m_logoIndex = 0;
    QRandomGenerator m_random;
    GlitchRuns m_glitchRuns;

    std::unique_ptr<AnimationDriver> m_logoFadeCtrl;
    std::unique_ptr<AnimationDriver> m_logoPulseCtrl;
    std::unique_ptr<AnimationDriver> m_logoGlowCtrl;
    std::unique_ptr<AnimationDriver> m_scanCtrl;
    std::unique_ptr<AnimationDriver> m_progressShimmerCtrl;
    AnimatedValue m_logoOpacity, m_logoScale, m_logoPulse, m_logoGlow, m_scanLine;
    std::unique_ptr<QTimer> m_logoTimer;
};
