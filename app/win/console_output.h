#pragma once

#include <windows.h>

#include <string_view>

// Writes UTF-8 text to `stream` so that it reads right wherever it goes: a console gets the text
// as UTF-16 through WriteConsoleW (the console's code page plays no part), a file or pipe gets the
// UTF-8 bytes unchanged. Returns whether everything was written.
bool writeUtf8(HANDLE stream, std::string_view text);

// writeUtf8 on the process's standard output.
bool writeStandardOutput(std::string_view text);
