// ToUtf8 on its own, for the strings a command line cannot carry as easily.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>

TEST(ToUtf8, ConvertsValidTextAndEmptiesInvalidText) {
    // This is a high surrogate with no low one after it; below is a low one with no high one
    // before it. Either case empties the whole result, not just the bad unit.
    const std::wstring loneHigh = std::wstring(L"a") + static_cast<wchar_t>(0xD83D);
    const std::wstring loneLow = std::wstring(1, static_cast<wchar_t>(0xDE00)) + L"b";
    // A valid pair becomes one four-byte UTF-8 sequence.
    const std::wstring pair = {static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
    const struct {
        const wchar_t* text;
        std::string expected;
    } cases[] = {
        {nullptr, ""},
        {L"", ""},
        {L"plain", "plain"},
        {L"\u0130\u015f \u011f\u00fc\u00f6\u00e7\u0131",
         "\xc4\xb0\xc5\x9f \xc4\x9f\xc3\xbc\xc3\xb6\xc3\xa7\xc4\xb1"},
        {pair.c_str(), "\xf0\x9f\x98\x80"},
        {loneHigh.c_str(), ""},
        {loneLow.c_str(), ""},
    };
    // A null pointer converts like an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(ToUtf8(c.text), c.expected) << (c.text ? c.text : L"(none)");
}
