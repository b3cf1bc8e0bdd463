#pragma once

#include "engine_library.h"

// Opens a console of the process's own (used under a debugger when there is no parent console)
// and points the standard streams, the runtime's and the engine's, at it.
void OpenDebugConsole(EngineLibrary& engine);
