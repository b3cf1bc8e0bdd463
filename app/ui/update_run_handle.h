#pragma once

#include <QCoro/QCoroTask>

#include <functional>

class UpdateScreen;

// The update run as the home screen's state holds it: how to start it and how to close its
// session log. Statuses do not pass through here; the run reports them to the screen through the
// UpdateScreen port it was created with. The program binds the handle to the update engine, the
// tests to a recording double.
struct UpdateRunHandle {
    // Runs the whole update; the state keeps the returned task.
    std::function<QCoro::Task<>()> start;
    // Writes out the pending log lines, then closes the log (the screen is going away).
    std::function<void()> closeLog;
};

// Creates the run that reports to `screen`. Called once, when the run is due.
using UpdateRunFactory = std::function<UpdateRunHandle(UpdateScreen& screen)>;
