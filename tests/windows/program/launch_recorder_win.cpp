// Stands in for the launched application (pelvoro2.exe) in the Windows end-to-end runs. Appends
// to "launched.txt" in its working directory: that it started, its working directory (as given
// and in its long form), its arguments and what its standard handles are, in UTF-8. With
// PELVORO_TEST_APP_STAY_MS set it then keeps running that long, as an application that is still
// open when the next update comes.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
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

// What a standard handle is: none, the NUL device (a character device that is no console), a
// console, a pipe or a file. The updater's own streams are files or pipes in the tests.
const char* handleState(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return "none";
    DWORD mode = 0;
    switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR:
        return GetConsoleMode(handle, &mode) ? "console" : "nul";
    case FILE_TYPE_PIPE:
        return "pipe";
    case FILE_TYPE_DISK:
        return "file";
    default:
        return "unknown";
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    wchar_t cwd[4096] = {};
    GetCurrentDirectoryW(4096, cwd);
    // The working folder as given, and in its long form (a deep one comes in its short form).
    wchar_t longCwd[4096] = {};
    if (GetLongPathNameW(cwd, longCwd, 4096) == 0)
        wcscpy(longCwd, L"?");
    std::string record = "started\ncwd=" + utf8(cwd) + "\nlongcwd=" + utf8(longCwd) + "\n";
    for (int i = 1; i < argc; ++i)
        record += "arg=" + utf8(argv[i]) + "\n";
    record += std::string("stdin=") + handleState(STD_INPUT_HANDLE) +
              " stdout=" + handleState(STD_OUTPUT_HANDLE) +
              " stderr=" + handleState(STD_ERROR_HANDLE) + "\n";
    // One write of the whole record, so that a reader never sees half of it.
    const HANDLE file = CreateFileW(L"launched.txt", FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    DWORD written = 0;
    WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(file);
    if (const wchar_t* stay = _wgetenv(L"PELVORO_TEST_APP_STAY_MS"))
        Sleep(static_cast<DWORD>(_wtoi(stay)));
    return 0;
}
