/*
 * Converts between the UTF-8 strings the generator carries and the UTF-16 ones of the Win32 calls,
 * and shortens Win32 error texts to one line.
 */
#include "windows_text.h"

#include <system_error>

#include <windows.h>

std::wstring toWide(const std::string& utf8) {
    if (utf8.empty())
        return {};
    // A first call sizes the result; a failed conversion returns 0 and so gives an empty string.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
    return wide;
}

bool toUtf8(const std::wstring& text, std::string& out) {
    out.clear();
    if (text.empty())
        return true;
    const auto convert = [&](DWORD flags) {
        const int length = WideCharToMultiByte(CP_UTF8, flags, text.data(), int(text.size()),
                                               nullptr, 0, nullptr, nullptr);
        if (length <= 0)
            return false;
        out.assign(std::size_t(length), '\0');
        WideCharToMultiByte(CP_UTF8, flags, text.data(), int(text.size()), out.data(), length,
                            nullptr, nullptr);
        return true;
    };
    // WC_ERR_INVALID_CHARS makes the strict attempt fail on an unpaired surrogate.
    if (convert(WC_ERR_INVALID_CHARS))
        return true;
    convert(0); // unpaired surrogates become U+FFFD
    return false;
}

std::string windowsErrorText(unsigned long code) {
    std::string text = std::system_category().message(int(code));
    // Strips the trailing line break, blanks and period so that the text can end a message.
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}
