/*
 * Converts paths to the extended-length form and builds on that. createFolders makes each missing
 * folder of such a path. processStartPath falls back to short names when a path is too long to
 * start a process in. The known-folder and version lookups resolve against the running user and
 * executable.
 */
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

// A truncated result has a length equal to the buffer size. The buffer doubles from MAX_PATH over
// 8 tries, up to 33280 characters, and the result is empty on failure.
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
    // Takes ownership at once, so the shell's memory is freed on failure too.
    std::unique_ptr<wchar_t, TaskMemDeleter> path(raw);
    if (FAILED(result) || !path) {
        char code[16];
        // The HRESULT goes into the message as eight hex digits.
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

// Slashes become backslashes first. "C:/a/b" becomes "\\?\C:\a\b", "\\srv\sh\x" becomes
// "\\?\UNC\srv\sh\x", and a relative "a\b" stays as it is.
std::wstring extendedLengthPath(std::wstring path) {
    for (wchar_t& c : path) {
        if (c == L'/')
            c = L'\\';
    }
    // Already extended, or a device name ("\\.\"): as it is.
    if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\"))
        return path;
    if (path.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + path.substr(2);
    const bool drive =
        path.size() >= 3 && path[1] == L':' && path[2] == L'\\' &&
        ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
    return drive ? L"\\\\?\\" + path : path;
}

unsigned long createFolders(const std::wstring& path, std::wstring* failed) {
    const std::wstring full = extendedLengthPath(path);
    // What is never made: "\\?\C:\" or "\\?\UNC\server\share\".
    std::size_t at = 0;
    // The UNC search starts after the eight-character prefix and skips two backslashes, past
    // server and share. For "\\?\UNC\srv\sh\a", at lands on the backslash after "sh".
    if (full.starts_with(L"\\\\?\\UNC\\")) {
        at = full.find(L'\\', 8);
        at = at == std::wstring::npos ? at : full.find(L'\\', at + 1);
    } else if (full.starts_with(L"\\\\?\\")) {
        // For "\\?\C:\a\b", at is 6, so "\\?\C:\a" and then "\\?\C:\a\b" are made.
        at = full.find(L'\\', 4);
    } else {
        // A relative path or a "\\.\" device name makes nothing.
        return ERROR_BAD_PATHNAME;
    }
    while (at != std::wstring::npos && at + 1 < full.size()) {
        const std::size_t next = full.find(L'\\', at + 1);
        const std::wstring folder = full.substr(0, next);
        at = next;
        // A doubled backslash yields a folder ending in a backslash, which is skipped. A trailing
        // backslash ends the loop through the at + 1 check.
        if (folder.back() == L'\\')
            continue;
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        // An existing item that is not a folder is turned into ERROR_ALREADY_EXISTS, so it goes
        // through the same recheck as a failed create below.
        DWORD error = ERROR_SUCCESS;
        if (attributes != INVALID_FILE_ATTRIBUTES)
            error = attributes & FILE_ATTRIBUTE_DIRECTORY ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS;
        else if (!CreateDirectoryW(folder.c_str(), nullptr))
            error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS) {
            // Made meanwhile by someone else, or a file in the way.
            const DWORD now = GetFileAttributesW(folder.c_str());
            if (now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY))
                error = ERROR_SUCCESS;
        }
        if (error != ERROR_SUCCESS) {
            if (failed)
                *failed = folder;
            return error;
        }
    }
    return ERROR_SUCCESS;
}

// Paths of up to 258 characters are returned unchanged.
std::wstring processStartPath(const std::wstring& path) {
    // SetCurrentDirectory's limit, the stricter of the two: MAX_PATH less the null and the
    // backslash it adds.
    if (path.size() <= MAX_PATH - 2)
        return path;
    const std::wstring full = extendedLengthPath(path);
    std::wstring shortPath(full.size() + 1, L'\0');
    const DWORD length =
        GetShortPathNameW(full.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
    // On failure, or when the buffer is too small, the long path is returned as it came.
    if (length == 0 || length >= shortPath.size())
        return path;
    shortPath.resize(length);
    // Back to the ordinary form, which CreateProcess takes.
    if (shortPath.starts_with(L"\\\\?\\UNC\\"))
        return L"\\\\" + shortPath.substr(8);
    if (shortPath.starts_with(L"\\\\?\\"))
        return shortPath.substr(4);
    return shortPath;
}
