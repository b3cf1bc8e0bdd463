/*
 * Reads one string from a file's version resource. It asks for the block's size, reads the block,
 * then looks up \StringFileInfo\<table>\<key> in each of the two tables in turn.
 */
#include "version_info.h"

#include <windows.h>

#include <vector>

std::optional<std::u16string> versionStringFromFile(const wchar_t* path, const wchar_t* key) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0)
        return std::nullopt;
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(path, 0, size, block.data()))
        return std::nullopt;
    for (const wchar_t* table : {L"040904e4", L"040904b0"}) {
        const std::wstring query = std::wstring(L"\\StringFileInfo\\") + table + L"\\" + key;
        void* value = nullptr;
        UINT length = 0;
        if (VerQueryValueW(block.data(), query.c_str(), &value, &length) && value) {
            // The length counts the terminating NUL when there is one.
            const auto* text = static_cast<const char16_t*>(value);
            // The length is in UTF-16 units, and char16_t has the size of wchar_t on Windows.
            // Trailing NULs are trimmed: "1.2.3" reported with length 6 becomes 5 characters.
            std::u16string result(text, length);
            while (!result.empty() && result.back() == u'\0')
                result.pop_back();
            return result;
        }
    }
    return std::nullopt;
}
