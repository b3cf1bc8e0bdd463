// The host window's origin and size scale with the monitor's DPI. Wine takes the DPI from the
// LogPixels value when a process starts, so each DPI is checked in a child process. This changes
// the prefix's DPI while it runs: it is registered to run alone.
#include "child_process.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

std::optional<DWORD> ReadLogPixels() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels", RRF_RT_REG_DWORD, nullptr,
                     &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void WriteLogPixels(std::optional<DWORD> value) {
    if (value)
        RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels", REG_DWORD, &*value,
                        sizeof(DWORD));
    else
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels");
}

class RestoreLogPixels {
public:
    RestoreLogPixels()
        : m_saved(ReadLogPixels()) {}
    ~RestoreLogPixels() { WriteLogPixels(m_saved); }

private:
    std::optional<DWORD> m_saved;
};

} // namespace

TEST(DpiScaling, OriginAndSizeScaleWithTruncation) {
    RestoreLogPixels restore;
    struct Case {
        DWORD dpi;
        const char* shown;
    };
    const Case cases[] = {
        {96, "shown 10 10 1280 720"},
        {120, "shown 12 12 1600 900"}, // 12.5 truncated
        {144, "shown 15 15 1920 1080"},
        {168, "shown 17 17 2240 1260"}, // 17.5 truncated
    };
    for (const Case& c : cases) {
        WriteLogPixels(c.dpi);
        const ChildResult result = RunChild(L"host-close", L"");
        ASSERT_FALSE(result.timedOut) << c.dpi;
        std::string out = result.out;
        std::erase(out, '\r');
        EXPECT_EQ(result.exitCode, 0u) << c.dpi;
        EXPECT_NE(out.find(std::string(c.shown) + "\n"), std::string::npos)
            << "at " << c.dpi << " DPI:\n"
            << out;
    }
}
