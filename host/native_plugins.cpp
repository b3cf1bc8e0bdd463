/*
 * Registers the link-opening plug-in through the engine's registrar for its name.
 */
#include "native_plugins.h"

void RegisterNativePlugins(EngineLibrary& library, EngineRef engine) {
    library.RegisterLinkOpenerPlugin(library.GetPluginRegistrar(engine, kLinkOpenerPluginName));
}
