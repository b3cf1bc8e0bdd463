#pragma once

#include "engine_library.h"

// The link-opening plug-in's name as the engine knows it.
inline constexpr char kLinkOpenerPluginName[] = "LinkOpenerPlugin";

// Registers the native plug-ins that the application module uses with `engine`.
void RegisterNativePlugins(EngineLibrary& library, EngineRef engine);
