// The title bar follows "AppsUseLightTheme": the DWM call is observed through this executable's
// import of it, and HKEY_CURRENT_USER is redirected to a private key of the test.
#include "import_patch.h"
#include "win32_window.h"

#include <dwmapi.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kPersonalize[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// One recorded call of the patched DwmSetWindowAttribute.
struct DwmCall {
    DWORD attribute;
    DWORD size;
    BOOL value;
};
std::vector<DwmCall> g_calls;

// Takes the place of DwmSetWindowAttribute through the import patch: it records the call and
// reports success without touching the window. The value is -1 when the data is not BOOL-sized.
HRESULT WINAPI RecordDwmCall(HWND, DWORD attribute, LPCVOID data, DWORD size) {
    const BOOL value = size == sizeof(BOOL) ? *static_cast<const BOOL*>(data) : -1;
    g_calls.push_back({attribute, size, value});
    return S_OK;
}

// Monitor DPI callback for Win32Window that always reports 96.
UINT FixedDpi(HMONITOR) {
    return 96;
}

// HKEY_CURRENT_USER of this process is a fresh private key while the object lives.
class PrivateCurrentUser {
public:
    // The key sits under the real HKEY_CURRENT_USER and is named by the process id. Ready() holds
    // only if creating the key and the override both succeed.
    PrivateCurrentUser() {
        m_path = L"Software\\VelmorantWindowsTests\\" + std::to_wstring(GetCurrentProcessId());
        RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &m_key, nullptr);
        m_overridden = RegOverridePredefKey(HKEY_CURRENT_USER, m_key) == ERROR_SUCCESS;
    }
    // The override is removed first, so the delete then addresses the real HKEY_CURRENT_USER,
    // where the key was made.
    ~PrivateCurrentUser() {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
    }
    bool Ready() const { return m_key && m_overridden; }
    // Deletes the Software subtree of the private key, which holds the Personalize path, so a case
    // starts with no value.
    void Clear() { RegDeleteTreeW(m_key, L"Software"); }
    void SetDword(DWORD value) {
        RegSetKeyValueW(m_key, kPersonalize, L"AppsUseLightTheme", REG_DWORD, &value,
                        sizeof(value));
    }
    void SetString(const wchar_t* value) {
        // The size counts the terminating null.
        RegSetKeyValueW(m_key, kPersonalize, L"AppsUseLightTheme", REG_SZ, value,
                        static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
    }

private:
    std::wstring m_path;
    HKEY m_key = nullptr;
    bool m_overridden = false;
};

} // namespace

TEST(TitleBarTheme, FollowsAppsUseLightTheme) {
    ImportPatch patch("dwmapi.dll", "DwmSetWindowAttribute",
                      reinterpret_cast<void*>(&RecordDwmCall));
    ASSERT_TRUE(patch.Applied());
    PrivateCurrentUser user;
    ASSERT_TRUE(user.Ready());

    struct Case {
        const char* name;
        std::optional<DWORD> dword;
        const wchar_t* string;
        std::optional<BOOL> dark; // nullopt: the attribute is not touched
    };
    // A REG_SZ value of "0" leads to no call, so only a DWORD value is read. A missing value also
    // leaves the attribute alone.
    const Case cases[] = {
        {"0 is dark", DWORD{0}, nullptr, TRUE},
        {"1 is light", DWORD{1}, nullptr, FALSE},
        {"other values are light", DWORD{2}, nullptr, FALSE},
        {"missing value", std::nullopt, nullptr, std::nullopt},
        {"stored as a string", std::nullopt, L"0", std::nullopt},
    };
    for (const Case& c : cases) {
        user.Clear();
        if (c.dword)
            user.SetDword(*c.dword);
        if (c.string)
            user.SetString(c.string);
        // Cleared after the value is written and before the window opens, so only the window's own
        // calls count.
        g_calls.clear();
        Win32Window window(FixedDpi);
        ASSERT_TRUE(window.Open(L"t", 10, 10, 300, 200)) << c.name;
        if (!c.dark) {
            EXPECT_TRUE(g_calls.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(g_calls.size(), 1u) << c.name;
        EXPECT_EQ(g_calls[0].attribute, 20u) << c.name;
        EXPECT_EQ(g_calls[0].size, 4u) << c.name;
        EXPECT_EQ(g_calls[0].value, *c.dark) << c.name;
    }
}

TEST(TitleBarTheme, ReadAgainOnlyOnColorizationChange) {
    ImportPatch patch("dwmapi.dll", "DwmSetWindowAttribute",
                      reinterpret_cast<void*>(&RecordDwmCall));
    ASSERT_TRUE(patch.Applied());
    PrivateCurrentUser user;
    ASSERT_TRUE(user.Ready());
    user.SetDword(1);
    g_calls.clear();
    Win32Window window(FixedDpi);
    ASSERT_TRUE(window.Open(L"t", 10, 10, 300, 200));
    ASSERT_EQ(g_calls.size(), 1u);

    // The registry now says dark, but these two messages must not make the window read it again.
    user.SetDword(0);
    SendMessageW(window.WindowHandle(), WM_SETTINGCHANGE, 0, 0);
    SendMessageW(window.WindowHandle(), WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(g_calls.size(), 1u);

    // Only this message reads the setting again. It is answered with 0, and the new call passes
    // TRUE for the stored value 0.
    EXPECT_EQ(SendMessageW(window.WindowHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0), 0);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].value, TRUE);
}
