/*
 * In the Windows RegularFileReader, the handle is kept as an integer in m_handle and turned back
 * by handleOf. The constructor opens the reparse point itself, rejects folders, reparse points and
 * devices, and records the size from the handle's information.
 */
#include "regular_file_reader.h"

#include "windows_text.h"

#include <algorithm>

#include <windows.h>

namespace {

HANDLE handleOf(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

} // namespace

RegularFileReader::RegularFileReader(const std::string& path)
    : m_path(path) {
    // FILE_FLAG_OPEN_REPARSE_POINT: a link that replaced the file since the walk is not read
    // through.
    const HANDLE file =
        CreateFileW(toWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        fail(path, windowsErrorText(GetLastError()));
    m_handle = reinterpret_cast<std::intptr_t>(file);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information)) {
        // The error code is read before CloseHandle can replace it, and the handle is closed here
        // because the destructor never runs for a constructor that throws.
        const DWORD code = GetLastError();
        CloseHandle(file);
        fail(path, windowsErrorText(code));
    }
    if (information.dwFileAttributes &
        (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) {
        CloseHandle(file);
        fail(path, "not a regular file");
    }
    m_size =
        (std::int64_t(information.nFileSizeHigh) << 32) | std::int64_t(information.nFileSizeLow);
}

RegularFileReader::~RegularFileReader() {
    CloseHandle(handleOf(m_handle));
}

std::size_t RegularFileReader::read(std::span<char> buffer) {
    // At most 1 GiB per call, since ReadFile takes a DWORD; a successful read of 0 bytes is the
    // end of the file.
    const DWORD chunk = DWORD(std::min<std::size_t>(buffer.size(), 1u << 30));
    DWORD count = 0;
    if (!ReadFile(handleOf(m_handle), buffer.data(), chunk, &count, nullptr))
        fail(m_path, windowsErrorText(GetLastError()));
    return count;
}
