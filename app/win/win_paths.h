#pragma once

#include <optional>
#include <string>

// The current user's RoamingAppData known folder. Throws a std::runtime_error-derived exception
// when the folder cannot be resolved.
std::u16string roamingAppDataPath();

// A string of the running executable's version block, looked up in the table 040904e4 first and
// 040904b0 second; nullopt when neither holds `key`.
std::optional<std::u16string> executableVersionString(const wchar_t* key);

// `path` ("/" or "\\" separated) in the form that lifts the 260-character limit of the file
// functions: "\\?\C:\..." or "\\?\UNC\server\share\...". Such a path is taken as it is (no "." or
// ".." resolved), so only an absolute path is converted; any other comes back with its separators
// turned and nothing else changed.
std::wstring extendedLengthPath(std::wstring path);

// Creates the folder `path` (absolute) with its missing parents. Returns ERROR_SUCCESS or the
// Win32 error of the folder that could not be made; `failed` then names it.
unsigned long createFolders(const std::wstring& path, std::wstring* failed = nullptr);

// `path` (an existing file or folder) as a process can be started with: CreateProcess takes a
// working folder and a program of fewer than 260 characters only. A longer path comes back in
// its short (8.3) form, which names the same file; a shorter one, or one whose volume keeps no
// short names, comes back as it is.
std::wstring processStartPath(const std::wstring& path);
