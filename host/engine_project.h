#pragma once

#include <string>
#include <vector>

// What the engine is started with; built once by the entry and copied into the window.
struct EngineProject {
    std::wstring assetsPath;
    std::wstring icuDataPath;
    std::wstring modulePath;
    std::string entryPoint;             // empty: the module's default entry point
    std::vector<std::string> arguments; // UTF-8, without the program name

    // The project for a data folder laid out beside the executable.
    static EngineProject FromDataFolder(const std::wstring& dataFolder);
};
