// Folder-name cleaning and the PowerShell command text, on Windows: hostile company and product
// names become folders that Windows keeps exactly, and go into the expansion command as literals
// that PowerShell reads back unchanged.
#include "folder_name.h"
#include "powershell_command.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

bool IsPowerShellQuote(char16_t c) {
    return c == u'\'' || c == u'\u2018' || c == u'\u2019' || c == u'\u201A' || c == u'\u201B';
}

// Reads a single-quoted PowerShell string literal at `pos` the way PowerShell does: any of its
// quote characters ends it unless doubled. Moves `pos` past it.
std::optional<std::u16string> ReadLiteral(const std::u16string& text, size_t& pos) {
    if (pos >= text.size() || !IsPowerShellQuote(text[pos]))
        return std::nullopt;
    std::u16string value;
    for (size_t i = pos + 1; i < text.size(); ++i) {
        if (!IsPowerShellQuote(text[i])) {
            value += text[i];
            continue;
        }
        if (i + 1 < text.size() && IsPowerShellQuote(text[i + 1])) {
            value += text[i];
            ++i;
            continue;
        }
        pos = i + 1;
        return value;
    }
    return std::nullopt;
}

bool Expect(const std::u16string& text, size_t& pos, const std::u16string& wanted) {
    if (text.compare(pos, wanted.size(), wanted) != 0)
        return false;
    pos += wanted.size();
    return true;
}

std::wstring Wide(const std::u16string& text) {
    return std::wstring(text.begin(), text.end());
}

std::wstring TempFolder() {
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    std::wstring folder =
        std::wstring(base) + L"velmorant-names-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

} // namespace

TEST(HostileFolderNames, CleanedNamesAreKeptByWindowsAndQuotedForPowerShell) {
    const struct {
        const char16_t* name;
        const char16_t* cleaned;
    } cases[] = {
        {u"Acme: \"Tools\" <Beta>", u"Acme_ _Tools_ _Beta_"},
        {u"a/b\\c|d?e*f", u"a_b_c_d_e_f"},
        {u"Ürün Şirketi A.Ş...", u"Ürün Şirketi A.Ş"},
        {u"Pelvoro v2...", u"Pelvoro v2"},
        {u"Pelvoro \t ", u"Pelvoro"},
        {u"it's $HOME; [1] `whoami` & (x)", u"it's $HOME; [1] `whoami` & (x)"},
        {u"‘curly’ ‚low‛ quotes''", u"‘curly’ ‚low‛ quotes''"},
        {u"$(Remove-Item -Recurse C:\\)", u"$(Remove-Item -Recurse C__)"},
        {u"wild*card?[a-z]", u"wild_card_[a-z]"},
    };
    const std::wstring root = TempFolder();
    for (const auto& c : cases) {
        const std::u16string cleaned = cleanFolderName(c.name);
        EXPECT_TRUE(cleaned == c.cleaned) << Wide(c.name).size();

        // Windows creates the folder under exactly that name (nothing trimmed or rejected).
        const std::wstring folder = root + L"\\" + Wide(cleaned);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW(folder.c_str(), &found);
        ASSERT_NE(search, INVALID_HANDLE_VALUE);
        FindClose(search);
        EXPECT_EQ(std::wstring(found.cFileName), Wide(cleaned));

        // The command carries both paths as literals that read back unchanged, and nothing else.
        const std::u16string destination(folder.begin(), folder.end());
        const std::u16string archive = destination + u"\\pelvoro2 [x]'$.zip";
        const std::u16string command = expandArchiveCommand(archive, destination);
        size_t pos = 0;
        ASSERT_TRUE(Expect(command, pos,
                           u"$ErrorActionPreference = 'Stop'; "
                           u"$null = [System.IO.Directory]::CreateDirectory("));
        EXPECT_TRUE(ReadLiteral(command, pos) == destination);
        ASSERT_TRUE(Expect(command, pos, u"); Expand-Archive -LiteralPath "));
        EXPECT_TRUE(ReadLiteral(command, pos) == archive);
        ASSERT_TRUE(Expect(command, pos, u" -DestinationPath "));
        // A wildcard pattern there: the folder is named with its pattern characters escaped.
        EXPECT_TRUE(ReadLiteral(command, pos) == wildcardEscaped(destination));
        EXPECT_TRUE(command.substr(pos) == u" -Force");
        RemoveDirectoryW(folder.c_str());
    }
    RemoveDirectoryW(root.c_str());
}
