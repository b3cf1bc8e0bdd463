/*
 * Writes UTF-8 text to a Windows handle, chosen by GetConsoleMode: a console gets the text
 * converted to UTF-16 and written with WriteConsoleW, anything else gets the bytes as they are.
 * Both ways loop until every unit is written and report any failure as false.
 */
#include "console_output.h"

#include <climits>
#include <string>

namespace {

bool writeConsole(HANDLE console, std::string_view text) {
    if (text.empty())
        return true;
    // MultiByteToWideChar takes an int length, so text longer than INT_MAX is refused rather than
    // cut.
    if (text.size() > static_cast<size_t>(INT_MAX))
        return false;
    const int length = static_cast<int>(text.size());
    // The first call, with no buffer, only counts the UTF-16 units needed; 0 means the conversion
    // failed.
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (units == 0)
        return false;
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), units);
    const wchar_t* next = wide.data();
    DWORD left = static_cast<DWORD>(wide.size());
    // A console may take a long text in several pieces.
    while (left > 0) {
        DWORD written = 0;
        // A call that writes nothing counts as failure, so the loop cannot spin forever.
        if (!WriteConsoleW(console, next, left, &written, nullptr) || written == 0)
            return false;
        next += written;
        left -= written;
    }
    return true;
}

bool writeBytes(HANDLE file, std::string_view text) {
    const char* next = text.data();
    size_t left = text.size();
    while (left > 0) {
        // Each WriteFile is capped at 0x10000000 bytes (256 MiB) so the size fits a DWORD; for
        // example 600 MiB goes as 256, 256 and 88 MiB.
        const DWORD chunk = left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(file, next, chunk, &written, nullptr) || written == 0)
            return false;
        next += written;
        left -= written;
    }
    return true;
}

} // namespace

bool writeUtf8(HANDLE stream, std::string_view text) {
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE)
        return false;
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, so redirected output takes the byte path.
    if (GetConsoleMode(stream, &mode))
        return writeConsole(stream, text);
    return writeBytes(stream, text);
}

bool writeStandardOutput(std::string_view text) {
    return writeUtf8(GetStdHandle(STD_OUTPUT_HANDLE), text);
}
