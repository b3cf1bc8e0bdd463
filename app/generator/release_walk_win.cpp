// The release walk on Windows: the wide-character listing of each folder, names turned into
// UTF-8. Reparse points (symbolic links, junctions) are neither followed nor listed, as links are
// on POSIX.
#include "release_walk.h"

#include "generator_error.h"
#include "windows_text.h"

#include <memory>
#include <type_traits>

#include <windows.h>

namespace {

// Never returns; the folder is escaped through displayPath, and the Win32 code is given as text.
[[noreturn]] void failFolder(const std::string& folder, DWORD code) {
    throw GeneratorError("cannot read folder \"" + displayPath(folder) +
                         "\": " + windowsErrorText(code));
}

struct FindCloser {
    void operator()(HANDLE handle) const { FindClose(handle); }
};
using FindHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, FindCloser>;

std::string joined(const std::string& prefix, const std::string& name) {
    return prefix.empty() ? name : prefix + '/' + name;
}

} // namespace

std::string currentReleaseRoot() {
    // The first call gives the size needed including the terminating null, the second the
    // characters written without it; a result not below length means that the folder changed
    // between the calls or that a call failed.
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(length, L'\0');
    const DWORD written = GetCurrentDirectoryW(length, folder.data());
    if (length == 0 || written == 0 || written >= length)
        throw GeneratorError("cannot determine the current folder: " +
                             windowsErrorText(GetLastError()));
    folder.resize(written);
    std::string root;
    // On failure root holds the lossy form with U+FFFD, which is enough for the message.
    if (!toUtf8(folder, root))
        throw GeneratorError("the current folder's name is not valid Unicode: \"" + root + "\"");
    return root;
}

std::vector<ReleaseFile> listReleaseFiles(const std::string& root) {
    std::vector<ReleaseFile> files;
    // Folders still to read, relative to the root ("" for the root itself).
    std::vector<std::string> pending{std::string()};
    while (!pending.empty()) {
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        const std::string shownFolder = folder.empty() ? root : root + '/' + folder;
        WIN32_FIND_DATAW found{};
        // FindExInfoBasic leaves out the short 8.3 names, and FIND_FIRST_EX_LARGE_FETCH asks for a
        // larger listing buffer.
        const HANDLE first =
            FindFirstFileExW((toWide(shownFolder) + L"\\*").c_str(), FindExInfoBasic, &found,
                             FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (first == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            if (code == ERROR_FILE_NOT_FOUND)
                continue; // the root of an empty drive lists nothing at all
            failFolder(shownFolder, code);
        }
        // Owned from here, so FindClose also runs on a throw.
        const FindHandle listing(first);
        do {
            const std::wstring name = found.cFileName;
            // A continue inside the do-while jumps to the FindNextFileW condition, so the listing
            // still advances.
            if (name == L"." || name == L"..")
                continue;
            const DWORD attributes = found.dwFileAttributes;
            // A reparse point is skipped whether it is a file or a folder, so a junction is never
            // descended into.
            if (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
                continue;
            std::string utf8Name;
            if (!toUtf8(name, utf8Name))
                throw GeneratorError("file name is not valid Unicode: \"" +
                                     displayPath(shownFolder + '/' + utf8Name) + "\"");
            std::string relative = joined(folder, utf8Name);
            if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                pending.push_back(std::move(relative));
            } else {
                // The two 32-bit halves of the size, with the high one shifted up: high 1 and low
                // 0 give 4294967296.
                const auto size =
                    (std::int64_t(found.nFileSizeHigh) << 32) | std::int64_t(found.nFileSizeLow);
                files.push_back({std::move(relative), std::string(), size});
            }
        } while (FindNextFileW(listing.get(), &found));
        // The loop ends when FindNextFileW fails; only ERROR_NO_MORE_FILES means that the listing
        // is complete.
        const DWORD code = GetLastError();
        if (code != ERROR_NO_MORE_FILES)
            failFolder(shownFolder, code);
    }
    // The stack and the listing decide the order found, so the result is sorted.
    sortByRelativePath(files);
    return files;
}
