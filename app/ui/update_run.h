#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// The update run as the home screen sees it: started once by the screen, reporting back through
// the screen's UpdateScreen interface, and holding the session log.
class UpdateRun {
public:
    virtual ~UpdateRun() = default;

    // Runs the whole update; failures end in the screen's error dialog.
    virtual QCoro::Task<> start() = 0;

    // Writes `text` to the session log, then shows it as the status with `progress`.
    virtual void setStatus(const QString& text, double progress) = 0;

    // Writes out pending log lines and closes the log (the screen is going away).
    virtual void closeLog() = 0;
};
