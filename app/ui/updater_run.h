#pragma once

#include "update_run.h"
#include "updater.h"

// The real update run: the update engine reporting to the home screen.
class UpdaterRun : public UpdateRun {
public:
    explicit UpdaterRun(UpdateScreen& screen, UpdaterOptions options = {});

    QCoro::Task<> start() override;
    void setStatus(const QString& text, double progress) override;
    void closeLog() override;

private:
    Updater m_updater;
};
