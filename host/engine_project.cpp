#include "engine_project.h"

namespace {

// The folder under the data folder where the build lays out the module's assets.
constexpr wchar_t kAssetsFolderName[] = L"app_assets";

} // namespace

EngineProject EngineProject::FromDataFolder(const std::wstring& dataFolder) {
    EngineProject project;
    project.assetsPath = dataFolder + L"\\" + kAssetsFolderName;
    project.icuDataPath = dataFolder + L"\\icudtl.dat";
    project.modulePath = dataFolder + L"\\app.so";
    return project;
}
