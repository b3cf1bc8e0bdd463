/*
 * Implements each UpdateScreen callback by appending its arguments to public lists, so a test can
 * drive an update run with no window and then read back, in order, the statuses, per-file progress
 * values, dialog texts and exit codes. isMounted returns the writable `mounted` flag, and
 * showErrorDialog records its text and completes at once.
 */
#pragma once

#include "update_screen.h"

#include <QList>
#include <QPair>
#include <QString>

// An UpdateScreen that records every call, for driving the update run without a window.
class RecordingScreen : public UpdateScreen {
public:
    bool mounted = true;
    QList<QPair<QString, double>> statuses;
    QList<double> fileProgress;
    QString logPath;
    QStringList dialogs;
    QList<int> endCodes;

    bool isMounted() const override { return mounted; }
    void showStatus(const QString& text, double progress) override {
        statuses.append({text, progress});
    }
    void setFileProgress(double value) override { fileProgress.append(value); }
    void setLogPath(const QString& path) override { logPath = path; }
    QCoro::Task<> showErrorDialog(const QString& text) override {
        dialogs.append(text);
        co_return;
    }
    void endProcess(int code) override { endCodes.append(code); }

    QStringList statusTexts() const {
        QStringList texts;
        for (const auto& status : statuses)
            texts.append(status.first);
        return texts;
    }
};
