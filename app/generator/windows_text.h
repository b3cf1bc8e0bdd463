#pragma once

#include <string>

// Text conversions of the generator's Windows code: paths travel as UTF-8 inside the generator and
// as UTF-16 through the Win32 API.

// `utf8` as UTF-16, for the wide Win32 calls.
std::wstring toWide(const std::string& utf8);

// `text` as UTF-8; false when it holds an unpaired surrogate (`out` then gets a lossy form for
// messages).
bool toUtf8(const std::wstring& text, std::string& out);

// The system's text for a Win32 error code, on one line.
std::string windowsErrorText(unsigned long code);
