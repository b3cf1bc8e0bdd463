#pragma once

#include "engine_library.h"

// The host's whole run: console, COM, the engine's project, the main window and the message
// loop. Returns the process exit code: 0 after the loop, 1 when the window cannot be opened.
int RunHost(EngineLibrary& engine);
