#include "win_paths.h"

#include "known_folder_error.h"
#include "version_info.h"

// windows.h first: the other Win32 headers build on it.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct TaskMemDeleter {
    void operator()(wchar_t* memory) const { CoTaskMemFree(memory); }
};

std::wstring executablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    // Long paths: grow until the name fits.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
    return {};
}

} // namespace

std::u16string roamingAppDataPath() {
    wchar_t* raw = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &raw);
    std::unique_ptr<wchar_t, TaskMemDeleter> path(raw);
    if (FAILED(result) || !path) {
        char code[16];
        std::snprintf(code, sizeof(code), "0x%08lX", static_cast<unsigned long>(result));
        throw KnownFolderError(std::string("RoamingAppData klasörü bulunamadı (") + code + ")");
    }
    return std::u16string(reinterpret_cast<const char16_t*>(path.get()));
}

std::optional<std::u16string> executableVersionString(const wchar_t* key) {
    const std::wstring path = executablePath();
    if (path.empty())
        return std::nullopt;
    return versionStringFromFile(path.c_str(), key);
}
