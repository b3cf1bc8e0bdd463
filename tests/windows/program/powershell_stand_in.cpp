// Stands in for Windows PowerShell (Wine has none) in the Windows end-to-end runs: put first on
// the path as powershell.exe, it appends to the file named by PELVORO_TEST_POWERSHELL_RECORD its
// exact command line ("line=") and the arguments that the standard splitting rules make of it
// ("arg=", as PowerShell itself reads them), in UTF-8, then a line "end", writes
// PELVORO_TEST_POWERSHELL_STDERR to its standard error and exits with
// PELVORO_TEST_POWERSHELL_EXIT (0 when unset).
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
    return code ? _wtoi(code) : 0;
}
