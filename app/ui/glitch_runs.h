#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>

// The glitch runs in progress on the status line. Each run shows a frame after each of its
// `glitchSteps` waits of `glitchStepMs`, and the text itself right after the last frame. Runs
// overlap freely and do not affect one another.
//
// Every wait has the same length, so the runs fall due in the order in which they were started
// or last stepped: one queue and one timer serve them all. (A timer per run made each new run
// cost as much as all the others together, and a long check starts thousands a second.)
class GlitchRuns : public QObject {
    Q_OBJECT
public:
    // Called for each step of a run: a frame of `target`, or, when `last`, the text itself.
    using Show = std::function<void(const QString& target, bool last)>;

    explicit GlitchRuns(Show show, QObject* parent = nullptr);

    void start(const QString& target);
    // Ends every run without another step.
    void clear();
    std::size_t running() const { return m_runs.size(); }

private:
    struct Run {
        QString target;
        int framesShown = 0;
        qint64 dueMs = 0;
    };

    void step();
    void arm();

    Show m_show;
    std::deque<Run> m_runs;
    QTimer m_timer;
    QElapsedTimer m_clock;
};
