#include "file_replace.h"

namespace {

// Pauses between tries to replace a file in use: 3 s in all.
constexpr int retryPausesMs[] = {100, 200, 300, 400, 500, 700, 800};
// How many aside names are tried while earlier ones are still taken.
constexpr int asideNameTries = 10;

DWORD moveOver(const std::wstring& from, const std::wstring& to) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
        return ERROR_SUCCESS;
    return GetLastError();
}

// Errors with which Windows refuses to replace a file that another process has open: without
// delete sharing (sharing or lock violation; Wine says access denied) or as the image of a running
// program (access denied).
bool isInUse(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_ACCESS_DENIED;
}

// Renames `target` to the first free aside name. Returns that name, or an empty one.
std::wstring moveAside(const std::wstring& target) {
    for (int i = 1; i <= asideNameTries; ++i) {
        const std::wstring aside = target + L".old" + (i == 1 ? L"" : std::to_wstring(i));
        // A file left aside by an earlier update goes once its program has ended.
        DeleteFileW(aside.c_str());
        if (MoveFileExW(target.c_str(), aside.c_str(), 0))
            return aside;
    }
    return {};
}

void report(const FileReplaceHooks& hooks, FileReplaceStep step, const std::wstring& aside,
            int waitedMs) {
    if (hooks.step)
        hooks.step(step, aside, waitedMs);
}

} // namespace

DWORD replaceFileWaiting(const std::wstring& from, const std::wstring& to,
                         const FileReplaceHooks& hooks) {
    DWORD error = moveOver(from, to);
    if (error == ERROR_SUCCESS || !isInUse(error))
        return error;

    // Holds by virus scanners, indexers or a closing program usually end within moments.
    report(hooks, FileReplaceStep::Waiting, {}, 0);
    int waitedMs = 0;
    for (int pauseMs : retryPausesMs) {
        if (hooks.pause)
            hooks.pause(pauseMs);
        waitedMs += pauseMs;
        error = moveOver(from, to);
        if (error == ERROR_SUCCESS) {
            report(hooks, FileReplaceStep::ReplacedAfterWait, {}, waitedMs);
            return error;
        }
        if (!isInUse(error))
            return error;
    }

    // Still in use, as a running program's file stays until the program ends.
    const std::wstring aside = moveAside(to);
    if (aside.empty())
        return error;
    report(hooks, FileReplaceStep::MovedAside, aside, waitedMs);
    error = moveOver(from, to);
    if (error != ERROR_SUCCESS) {
        // Put the old file back rather than leave no file at all.
        MoveFileExW(aside.c_str(), to.c_str(), 0);
        return error;
    }
    report(hooks, FileReplaceStep::ReplacedAfterMove, aside, waitedMs);
    return ERROR_SUCCESS;
}
