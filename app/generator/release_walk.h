#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One regular file below the release root.
struct ReleaseFile {
    // Components joined by "/", UTF-8, no leading "/"; a "\" in a name counts as a separator.
    std::string relativePath;
    // The path as the file system spells it, relative to the root, when it differs (a name
    // holding a "\\"); kept empty otherwise, which saves a copy for nearly every file.
    std::string differentDiskPath;
    // From the walk's own status query.
    std::int64_t size = 0;

    const std::string& diskPath() const {
        return differentDiskPath.empty() ? relativePath : differentDiskPath;
    }
};

// Every regular file below the folder `root` (file-system bytes), with its size, in ascending
// byte order of the relative path (the order of `LC_ALL=C sort`), so that the same folder gives
// the same manifest on any machine. Symbolic links are neither followed nor listed; hidden entries
// are walked; FIFOs, sockets and devices are not files of a release and are passed over. Throws
// GeneratorError for a folder or file that cannot be queried or a name that is not valid UTF-8.
std::vector<ReleaseFile> listReleaseFiles(const std::string& root);

// The folder the generator runs in, as the walk takes it (POSIX: file-system bytes; Windows:
// UTF-8). Throws GeneratorError when it cannot be determined.
std::string currentReleaseRoot();

// Sorts by relative path in ascending byte order.
void sortByRelativePath(std::vector<ReleaseFile>& files);

// The path for messages, with bytes that are not valid UTF-8 and those of control characters
// (C0, DEL, C1) shown as \xNN.
std::string displayPath(const std::string& path);

bool isValidUtf8(std::string_view text);
