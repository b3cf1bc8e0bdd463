#pragma once

#include "update_run_handle.h"
#include "update_screen.h"

#include <QElapsedTimer>

// What the screen asked of a recording run, and the port it was given to report to.
struct RunRecord {
    int starts = 0;
    qint64 startedAt = -1;
    int closes = 0;
    UpdateScreen* screen = nullptr;
};

// An update run that only records: its start, the closing of its log, and the screen it reports
// to. Tests report through `RunRecord::screen` as the engine would.
class RecordingRun {
public:
    static UpdateRunFactory factory(RunRecord& record, const QElapsedTimer& clock) {
        return [&record, &clock](UpdateScreen& screen) {
            record.screen = &screen;
            return UpdateRunHandle{[&record, &clock] { return start(record, clock); },
                                   [&record] {
                                       ++record.closes;
                                   }};
        };
    }

private:
    static QCoro::Task<> start(RunRecord& record, const QElapsedTimer& clock) {
        ++record.starts;
        record.startedAt = clock.elapsed();
        co_return;
    }
};
