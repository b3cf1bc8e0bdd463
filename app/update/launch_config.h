#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How the installed application is started on one operating system.
struct LaunchConfig {
    // Relative to the work directory, "/" between folders.
    QString executablePath;
    QStringList arguments;
};

// The built-in launch table, looked up by OS label ("macos", "linux", "windows").
std::optional<LaunchConfig> launchConfigFor(const QString& osLabel);
