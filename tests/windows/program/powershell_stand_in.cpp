// Stands in for Windows PowerShell (Wine has none) in the Windows end-to-end runs: put first on
// the path as powershell.exe, it appends to the file named by PELVORO_TEST_POWERSHELL_RECORD its
// exact command line ("line=") and the arguments that the standard splitting rules make of it
// ("arg=", as PowerShell itself reads them), in UTF-8, then a line "end", writes
// PELVORO_TEST_POWERSHELL_STDERR to its standard error and exits with
// PELVORO_TEST_POWERSHELL_EXIT (0 when unset). With PELVORO_TEST_POWERSHELL_EXPAND_FROM (a folder
// with what the archive holds) and a zero exit it does what Expand-Archive would: it copies that
// folder's content into the folder that the command's -DestinationPath names, read as PowerShell
// reads it (a single-quoted literal whose wildcard characters are escaped with a backquote).
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string result(static_cast<size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    return result;
}

bool isSingleQuote(wchar_t c) {
    return c == L'\'' || c == L'\u2018' || c == L'\u2019' || c == L'\u201A' || c == L'\u201B';
}

// The folder that -DestinationPath names in `command`; empty when there is none.
std::wstring destinationOf(const std::wstring& command) {
    const std::wstring option = L"-DestinationPath ";
    std::size_t at = command.find(option);
    if (at == std::wstring::npos || at + option.size() >= command.size())
        return {};
    at += option.size();
    if (!isSingleQuote(command[at]))
        return {};
    std::wstring literal;
    for (++at; at < command.size(); ++at) {
        if (isSingleQuote(command[at])) {
            if (at + 1 < command.size() && isSingleQuote(command[at + 1])) {
                literal += command[++at];
                continue;
            }
            break;
        }
        literal += command[at];
    }
    std::wstring path;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] == L'`' && i + 1 < literal.size())
            ++i;
        path += literal[i];
    }
    return path;
}

// Copies the content of `from` into `to` (both in the extended-length form), folders included.
bool copyTree(const std::wstring& from, const std::wstring& to) {
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = copyTree(from + L"\\" + name, to + L"\\" + name) && ok;
        else
            ok = CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE) && ok;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return ok;
}

void writeAll(HANDLE handle, const std::string& bytes) {
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

} // namespace

int wmain() {
    if (const wchar_t* recordPath = _wgetenv(L"PELVORO_TEST_POWERSHELL_RECORD")) {
        const HANDLE file = CreateFileW(recordPath, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return 90;
        std::string record = "line=" + utf8(GetCommandLineW()) + "\n";
        int count = 0;
        if (wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count)) {
            for (int i = 1; i < count; ++i)
                record += "arg=" + utf8(arguments[i]) + "\n";
            LocalFree(arguments);
        }
        writeAll(file, record + "end\n");
        CloseHandle(file);
    }
    if (const wchar_t* text = _wgetenv(L"PELVORO_TEST_POWERSHELL_STDERR"))
        writeAll(GetStdHandle(STD_ERROR_HANDLE), utf8(text));
    const wchar_t* code = _wgetenv(L"PELVORO_TEST_POWERSHELL_EXIT");
    const int exitCode = code ? _wtoi(code) : 0;
    const wchar_t* content = _wgetenv(L"PELVORO_TEST_POWERSHELL_EXPAND_FROM");
    if (content && exitCode == 0) {
        int count = 0;
        wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
        const std::wstring destination =
            arguments && count > 1 ? destinationOf(arguments[count - 1]) : std::wstring();
        if (arguments)
            LocalFree(arguments);
        if (destination.empty() ||
            !copyTree(std::wstring(L"\\\\?\\") + content, L"\\\\?\\" + destination))
            return 91;
    }
    return exitCode;
}
