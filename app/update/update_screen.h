#pragma once

#include <QString>

#include <QCoro/QCoroTask>

// What the update run needs from the screen that shows it. The home screen's state implements it;
// the engine's tests use a recording implementation. The run calls the display operations only
// while isMounted() is true.
class UpdateScreen {
public:
    virtual ~UpdateScreen() = default;

    // True from the screen's creation until it is removed.
    virtual bool isMounted() const = 0;

    // Sets the overall progress (0.0 to 1.0) and starts the glitch display of `text` without
    // waiting for it. Logging is the run's job, not the screen's.
    virtual void showStatus(const QString& text, double progress) = 0;

    // Sets the progress of the file being downloaded (0.0 to 1.0).
    virtual void setFileProgress(double value) = 0;

    // Shows the session log's path under the progress bars.
    virtual void setLogPath(const QString& path) = 0;

    // Shows the modal error dialog with `text`; completes when the dialog has been closed.
    virtual QCoro::Task<> showErrorDialog(const QString& text) = 0;

    // Ends the process with `code` (after a successful launch).
    virtual void endProcess(int code) = 0;
};
