#pragma once

#include <optional>
#include <string>

// The current user's RoamingAppData known folder. Throws a std::runtime_error-derived exception
// when the folder cannot be resolved.
std::u16string roamingAppDataPath();

// A string of the running executable's version block, looked up in the table 040904e4 first and
// 040904b0 second; nullopt when neither holds `key`.
std::optional<std::u16string> executableVersionString(const wchar_t* key);
