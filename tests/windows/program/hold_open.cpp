// Holds a file open without delete sharing for a while, as another program reading it would:
//   hold_open.exe FILE MILLISECONDS [RELEASE_FILE]
// Prints "held" once the file is open, so the test knows when to start the update run. With
// RELEASE_FILE it lets go as soon as that file exists, at the latest after MILLISECONDS.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 && argc != 4)
        return 2;
    const HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("cannot open: %lu\n", GetLastError());
        return 3;
    }
    std::printf("held\n");
    std::fflush(stdout);
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(_wtoi(argv[2]));
    while (GetTickCount64() < until) {
        if (argc == 4 && GetFileAttributesW(argv[3]) != INVALID_FILE_ATTRIBUTES)
            break;
        Sleep(argc == 4 ? 20 : static_cast<DWORD>(until - GetTickCount64()));
    }
    CloseHandle(file);
    std::printf("released\n");
    std::fflush(stdout);
    return 0;
}
