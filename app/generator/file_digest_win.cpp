/*
 * The Windows form of digestFile opens the reparse point itself rather than its target. It rejects
 * folders, reparse points and devices by their attributes, then streams the file through the
 * caller's buffer into a SHA-256 hash. The size from the handle's information must equal the bytes
 * read; otherwise, as on any API failure, a GeneratorError carries the path and the system text.
 * FileHandle closes the handle on every way out.
 */
#include "file_digest.h"

#include "generator_error.h"
#include "release_walk.h"
#include "sha256_stream.h"
#include "windows_text.h"

#include <algorithm>
#include <memory>
#include <type_traits>

#include <windows.h>

namespace {

[[noreturn]] void failFile(const std::string& path, const std::string& reason)
{
    throw GeneratorError("cannot read file \"" + displayPath(path) + "\": " + reason);
}

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

} // namespace

FileDigest digestFile(const std::string& path, std::span<char> buffer)
{
    // FILE_FLAG_OPEN_REPARSE_POINT: a link that replaced the file since the walk is not read
    // through.
    const HANDLE opened = CreateFileW(toWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN,
                                      nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        failFile(path, windowsErrorText(GetLastError()));
    const FileHandle file(opened);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file.get(), &information))
        failFile(path, windowsErrorText(GetLastError()));
    if (information.dwFileAttributes &
        (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
        failFile(path, "not a regular file");

    FileDigest digest;
    // The size comes in two 32-bit halves: high 1 and low 16 give 4294967312 bytes.
    digest.size = (std::int64_t(information.nFileSizeHigh) << 32) |
                  std::int64_t(information.nFileSizeLow);
    Sha256Stream hash;
    std::int64_t total = 0;
    // ReadFile takes a DWORD count, so each request is capped at 1 GiB; a 256 KiB buffer asks for
    // all of itself.
    const DWORD chunk = DWORD(std::min<std::size_t>(buffer.size(), 1u << 30));
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(file.get(), buffer.data(), chunk, &count, nullptr))
            failFile(path, windowsErrorText(GetLastError()));
        // A successful read of zero bytes marks the end of the file.
        if (count == 0)
            break;
        hash.add(buffer.data(), qsizetype(count));
        total += count;
    }
    if (total != digest.size)
        failFile(path, "it changed while it was read (" + std::to_string(total) + " bytes read, " +
                           std::to_string(digest.size) + " expected)");
    digest.sha256 = hash.hexDigest().toStdString();
    return digest;
}
