#include "window_mode.h"

#include <cstdio>

int runWindowMode(const QStringList& arguments, UiEngine& engine)
{
    Q_UNUSED(arguments);
    Q_UNUSED(engine);
    std::fputs("window: not built yet\n", stderr);
    return 2;
}
