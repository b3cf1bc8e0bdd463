/*
 * Assembles the home screen's scroll column and keeps it in step with the state and animations
 * objects it owns. Signals from both feed scheduleRebuild, which allows at most one rebuild per
 * rebuild interval; rebuild copies the current values into the child widgets. The logo is a
 * sibling of its fixed-size slot, placed over it with an overflow margin by an event filter that
 * also reports each logo paint to the animations. The animations start on the first show.
 */
#include "home_screen.h"

#include "animated_logo.h"
#include "cyber_progress_bar.h"
#include "file_progress_bar.h"
#include "glitch_status_text.h"
#include "log_path_line.h"
#include "page_body.h"
#include "ui_style.h"
#include "url_strip.h"
#include "velmorant_theme.h"

#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

HomeScreen::HomeScreen(UpdateRunFactory makeRun, QWidget* parent)
    : QWidget(parent)
    , m_state(std::make_unique<HomeScreenState>(std::move(makeRun)))
    , m_animations(std::make_unique<HomeScreenAnimations>(m_state->statusText()))
    , m_scroll(new QScrollArea)
    , m_column(new QWidget)
    , m_logoSlot(new QWidget(m_column))
    , m_logo(new AnimatedLogo(AnimatedLogo::defaultAssets(), m_column))
    , m_status(new GlitchStatusText(m_column))
    , m_bar(new CyberProgressBar(m_column))
    , m_fileBar(new FileProgressBar(m_column))
    , m_urlStrip(new UrlStrip(m_column))
    , m_logLine(new LogPathLine(m_column)) {
    // The child widgets already exist from the initialiser list; buildColumn only lays them out.
    buildColumn();

    // The logo paints beyond its slot (the glow), under the rest of the column.
    m_logo->lower();
    // Moves and resizes of the slot reposition the logo; each paint of the logo tells the
    // animations that a frame was drawn.
    m_logoSlot->installEventFilter(this);
    m_logo->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The scroll area sits inside the theme's page body, which fills this widget without margins.
    layout->addWidget(VelmorantTheme().getBody(m_scroll));

    // Single-shot, so one pending rebuild gathers every update that arrives within the interval.
    m_rebuildTimer.setSingleShot(true);
    connect(&m_rebuildTimer, &QTimer::timeout, this, &HomeScreen::rebuild);
    connectStateAndAnimations();
    // The first rebuild fills the widgets before any signal arrives and starts the rebuild clock.
    rebuild();
}

void HomeScreen::buildColumn() {
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Resizable, so the column follows the viewport and its stretches can centre the content.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);

    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(UiStyle::scrollMarginX, UiStyle::scrollMarginY,
                               UiStyle::scrollMarginX, UiStyle::scrollMarginY);
    column->setSpacing(0);
    // Stretches at both ends centre the content vertically when the viewport is taller than it.
    column->addStretch(1);
    m_logoSlot->setFixedSize(UiStyle::logoWidth, UiStyle::logoHeight);
    column->addWidget(m_logoSlot, 0, Qt::AlignHCenter);
    column->addSpacing(UiStyle::gapLogoStatus);
    column->addWidget(m_status, 0, Qt::AlignHCenter);
    column->addSpacing(UiStyle::gapStatusBar);
    column->addWidget(m_bar, 0, Qt::AlignHCenter);
    // The bar widget's own reach below the bar is part of this gap.
    column->addSpacing(UiStyle::gapBarFile - UiStyle::barOverflowBelow);
    // The file bar and link strip take the column's full width; the widgets around them are
    // centred at their own size.
    column->addWidget(m_fileBar);
    column->addSpacing(UiStyle::gapFileLinks);
    column->addWidget(m_urlStrip);
    column->addSpacing(UiStyle::gapLinksLog);
    column->addWidget(m_logLine, 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_scroll->setWidget(m_column);
    // The scroll area paints the column's background by default; the page body shows through.
    m_column->setAutoFillBackground(false);
}

void HomeScreen::connectStateAndAnimations() {
    connect(m_state.get(), &HomeScreenState::changed, this, &HomeScreen::scheduleRebuild);
    connect(m_state.get(), &HomeScreenState::statusReported, m_animations.get(),
            &HomeScreenAnimations::runGlitch);
    connect(m_animations.get(), &HomeScreenAnimations::changed, this, &HomeScreen::scheduleRebuild);
    connect(m_animations.get(), &HomeScreenAnimations::logoTicked, this, &HomeScreen::refreshLogo);
    // Repainting the logo draws the frame the fade-in waits for, and the event filter then reports
    // it.
    connect(m_animations.get(), &HomeScreenAnimations::frameWanted, m_logo,
            qOverload<>(&QWidget::update));
    connect(m_animations.get(), &HomeScreenAnimations::shimmerTicked, this,
            [this] { m_bar->setShimmer(m_animations->shimmer()); });
    // The update run starts only once the fade-in has ended and a frame has been shown after it.
    connect(m_animations.get(), &HomeScreenAnimations::fadeInShown, m_state.get(),
            &HomeScreenState::startUpdateProcess);
}

HomeScreen::~HomeScreen() {
    // Removal: the log is closed first, then everything that moves stops.
    m_state->remove();
    m_animations->stop();
}

double HomeScreen::shownFileProgress(double fileProgress) {
    // An exact 0 or 1 shows an empty bar: 0.5 stays 0.5, while 1.0 or a negative value gives 0.
    return fileProgress > 0.0 && fileProgress < 1.0 ? fileProgress : 0.0;
}

void HomeScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show starts the animations; showing the screen again does not restart them.
    if (!m_animations->isStarted()) {
        m_animations->start();
        // Pushes the new drivers' values into the logo at once, before their first tick.
        refreshLogo();
    }
}

void HomeScreen::scheduleRebuild() {
    if (m_rebuildTimer.isActive())
        return; // the pending rebuild will show the latest values
    // For example, with a 50 ms interval and 20 ms since the last rebuild, the timer fires in 30
    // ms; at 50 ms or more the rebuild runs at once.
    const qint64 since = m_sinceRebuild.elapsed();
    if (since >= UiStyle::rebuildIntervalMs)
        rebuild();
    else
        m_rebuildTimer.start(UiStyle::rebuildIntervalMs - int(since));
}

void HomeScreen::rebuild() {
    // The clock restarts on every rebuild, direct or timed, so the next interval counts from here.
    m_sinceRebuild.start();
    const HomeScreenState& s = *m_state;
    m_status->setText(m_animations->statusText());
    m_bar->setProgress(s.progress());
    m_fileBar->setProgress(shownFileProgress(s.fileProgress()));
    m_logLine->setLogPath(s.logPath());
    // The log line stays hidden until a log path has been reported.
    m_logLine->setVisible(!s.logPath().isEmpty());
    m_logo->setLogoIndex(m_animations->logoIndex());
}

void HomeScreen::refreshLogo() {
    const HomeScreenAnimations& a = *m_animations;
    // Before start and after stop the drivers do not exist, so nothing is pushed to the logo.
    if (!a.logoFadeCtrl())
        return;
    m_logo->setValues(a.logoOpacity(), a.logoScale(), a.logoPulse(), a.logoGlow(), a.scanLine());
}

void HomeScreen::placeLogo() {
    // The logo extends beyond the slot by the overflow on each side, so its glow can paint outside
    // the slot.
    m_logo->setGeometry(
        m_logoSlot->geometry().adjusted(-UiStyle::logoOverflowX, -UiStyle::logoOverflowY,
                                        UiStyle::logoOverflowX, UiStyle::logoOverflowY));
}

bool HomeScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_logoSlot && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeLogo();
    else if (watched == m_logo && event->type() == QEvent::Paint)
        m_animations->frameDrawn();
    // The base filter decides, so watched events still reach their targets.
    return QWidget::eventFilter(watched, event);
}
