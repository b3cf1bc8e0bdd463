#pragma once

#include <optional>
#include <string>

// A string of the version block of the executable or library at `path`, looked up in the table
// 040904e4 first and 040904b0 second; nullopt when the file has no version block or neither table
// holds `key`.
std::optional<std::u16string> versionStringFromFile(const wchar_t* path, const wchar_t* key);
