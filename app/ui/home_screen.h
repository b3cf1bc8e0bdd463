#pragma once

#include "home_screen_animations.h"
#include "home_screen_state.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <memory>

class AnimatedLogo;
class CyberProgressBar;
class FileProgressBar;
class GlitchStatusText;
class LogPathLine;
class QScrollArea;
class UrlStrip;

// The one screen: a centred column of logo, status line, progress bars, link strip and log line
// on the theme's page body. It owns its state, which holds what the update run reports, and its
// animations, and shows the values of both; only the logo and the overall bar repaint per
// animation frame.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(UpdateRunFactory makeRun = {}, QWidget* parent = nullptr);
    ~HomeScreen() override;

    HomeScreenState& state() { return *m_state; }
    HomeScreenAnimations& animations() { return *m_animations; }
    AnimatedLogo* logo() const { return m_logo; }
    GlitchStatusText* statusLine() const { return m_status; }
    CyberProgressBar* progressBar() const { return m_bar; }
    FileProgressBar* fileBar() const { return m_fileBar; }
    UrlStrip* urlStrip() const { return m_urlStrip; }
    LogPathLine* logLine() const { return m_logLine; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* logoSlot() const { return m_logoSlot; }

    // What the per-file bar shows for a file progress: the value inside (0, 1), else 0.
    static double shownFileProgress(double fileProgress);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildColumn();
    // A status goes from the state to the glitch; the animations repaint the logo and the bar,
    // and tell the state when the update run is due.
    void connectStateAndAnimations();
    // A state update: rebuilds now, or once the rebuild interval since the last one has passed.
    void scheduleRebuild();
    void rebuild();
    void refreshLogo();
    void placeLogo();

    std::unique_ptr<HomeScreenState> m_state;
    std::unique_ptr<HomeScreenAnimations> m_animations;
    QScrollArea* m_scroll;
    QWidget* m_column;
    QWidget* m_logoSlot;
    AnimatedLogo* m_logo;
    GlitchStatusText* m_status;
    CyberProgressBar* m_bar;
    FileProgressBar* m_fileBar;
    UrlStrip* m_urlStrip;
    LogPathLine* m_logLine;
    QTimer m_rebuildTimer;
    QElapsedTimer m_sinceRebuild;
};
