#include "app_entry.h"

#include "generator_mode.h"
#include "window_mode.h"

bool isGeneratorMode(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--generate")) ||
           arguments.contains(QStringLiteral("-g"));
}

int appMain(const QStringList& arguments, UiEngine& engine)
{
    if (isGeneratorMode(arguments))
        return runGeneratorMode(arguments);
    return runWindowMode(arguments, engine);
}
