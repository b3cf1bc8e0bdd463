#pragma once

#include "home_screen_state.h"
#include "update_run.h"

#include <QElapsedTimer>
#include <QStringList>

// An update run that only records what the screen asks of it.
struct RunRecord {
    int starts = 0;
    qint64 startedAt = -1;
    int closes = 0;
    QStringList logged;
};

class RecordingRun : public UpdateRun {
public:
    RecordingRun(HomeScreenState& screen, RunRecord& record, const QElapsedTimer& clock)
        : m_screen(screen)
        , m_record(record)
        , m_clock(clock) {}

    QCoro::Task<> start() override {
        ++m_record.starts;
        m_record.startedAt = m_clock.elapsed();
        co_return;
    }
    void setStatus(const QString& text, double progress) override {
        m_record.logged.append(text);
        m_screen.showStatus(text, progress);
    }
    void closeLog() override { ++m_record.closes; }

    static HomeScreenState::RunFactory factory(RunRecord& record, const QElapsedTimer& clock) {
        return [&record, &clock](HomeScreenState& state) {
            return std::make_unique<RecordingRun>(state, record, clock);
        };
    }

private:
    HomeScreenState& m_screen;
    RunRecord& m_record;
    const QElapsedTimer& m_clock;
};
