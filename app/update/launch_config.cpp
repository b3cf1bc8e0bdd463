/*
 * Maps an OS label to the executable path and the arguments used to start the installed
 * application, from a fixed table of three entries whose arguments are all empty.
 */
#include "launch_config.h"

#include <array>
#include <utility>

std::optional<LaunchConfig> launchConfigFor(const QString& osLabel) {
    static const std::array<std::pair<const char*, LaunchConfig>, 3> launchConfigs = {{
        {"macos", {QStringLiteral("pelvoro2.app/Contents/MacOS/pelvoro2"), {}}},
        {"linux", {QStringLiteral("pelvoro2"), {}}},
        {"windows", {QStringLiteral("pelvoro2.exe"), {}}},
    }};
    for (const auto& [label, config] : launchConfigs) {
        // The match is exact and case-sensitive: "Windows" finds nothing and the result is
        // nullopt.
        if (osLabel == QLatin1String(label))
            return config;
    }
    return std::nullopt;
}
