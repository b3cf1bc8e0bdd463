#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One regular file below the release root.
struct ReleaseFile {
    // Components joined by "/", UTF-8, no leading "/".
    std::string relativePath;
    std::filesystem::path fullPath;
};

// Every regular file below `root`, in ascending byte order of the relative path (the order of
// `LC_ALL=C sort`), so that the same folder gives the same manifest on any machine. Symbolic links
// are neither followed nor listed; hidden entries are walked; FIFOs, sockets and devices are not
// files of a release and are passed over. Throws GeneratorError for a folder that cannot be read
// or a name that is not valid UTF-8.
std::vector<ReleaseFile> listReleaseFiles(const std::filesystem::path& root);

// The path as UTF-8 for messages, with bytes that are not valid UTF-8 shown as \xNN.
std::string displayPath(const std::filesystem::path& path);

bool isValidUtf8(const std::string& text);
