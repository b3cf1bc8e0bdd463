#pragma once

#include <functional>
#include <string>

#include <windows.h>

// What replaceFileWaiting did on the way, for the caller's log.
enum class FileReplaceStep {
    Waiting,           // the target is in use; waiting for it to be released
    ReplacedAfterWait, // the target was released during the wait and is replaced
    MovedAside,        // the target stayed in use and was renamed to the aside name
    ReplacedAfterMove, // the new file is in the target's place after the move
};

struct FileReplaceHooks {
    // Waits `ms` milliseconds between two tries.
    std::function<void(int ms)> pause;
    // Hears each step; `aside` is the name the old file moved to (MovedAside only), `waitedMs`
    // the time waited so far.
    std::function<void(FileReplaceStep step, const std::wstring& aside, int waitedMs)> step;
};

// Moves `from` over `to`. When another process holds `to` open (without delete sharing, or as the
// image of a running program), tries again for about 3 s; if `to` is still in use then, renames it
// to "<to>.old" (".old2" and on while older ones are still taken; Windows lets a running
// program's file be renamed) and puts `from` in its place. Returns ERROR_SUCCESS or the Win32
// error of the last try; on failure `to` is as it was and `from` stays.
DWORD replaceFileWaiting(const std::wstring& from, const std::wstring& to,
                         const FileReplaceHooks& hooks);
