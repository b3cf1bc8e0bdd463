/*
 * Turns the process's UTF-16 command line into UTF-8 arguments: CollectArguments splits it with
 * the shell's rules, frees the split array through LocalDeleter and converts each argument after
 * the program name with ToUtf8.
 */
#include "command_line.h"

// windows.h first: the other Win32 headers build on it.
#include <windows.h>

#include <shellapi.h>

#include <cwchar>
#include <memory>

namespace {

struct LocalDeleter {
    void operator()(wchar_t** memory) const { LocalFree(memory); }
};

} // namespace

std::string ToUtf8(const wchar_t* text) {
    if (!text)
        return {};
    const int sizeWithNul =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    // The measuring call (length -1) counts the terminating NUL, so one is taken off; invalid
    // UTF-16 makes it 0, size becomes -1 and the result is empty.
    const int size = sizeWithNul - 1;
    if (size <= 0)
        return {};
    std::string utf8(static_cast<size_t>(size), '\0');
    const int length = static_cast<int>(wcslen(text));
    // Passing the explicit length instead of -1 keeps the NUL out of the buffer, which holds
    // exactly `size` bytes.
    const int converted = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length,
                                              utf8.data(), size, nullptr, nullptr);
    if (converted == 0)
        return {};
    return utf8;
}

std::vector<std::string> CollectArguments() {
    int count = 0;
    std::unique_ptr<wchar_t*, LocalDeleter> argv(CommandLineToArgvW(GetCommandLineW(), &count));
    std::vector<std::string> arguments;
    if (!argv)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(ToUtf8(argv.get()[i]));
    return arguments;
}
