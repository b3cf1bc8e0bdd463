#include "app_entry.h"

#include "generator_mode.h"
#include "my_http_overrides.h"
#include "window_mode.h"

bool isGeneratorMode(const QStringList& arguments) {
    return arguments.contains(QStringLiteral("--generate")) ||
           arguments.contains(QStringLiteral("-g"));
}

int appMain(const QStringList& arguments, UiEngine& engine) {
    // First, in both modes: every HTTP client of the process comes from this factory.
    MyHttpOverrides::install();
    if (isGeneratorMode(arguments))
        return runGeneratorMode(arguments);
    return runWindowMode(arguments, engine);
}
