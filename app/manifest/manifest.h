#pragma once

#include "name_rules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// The update manifest: per operating system, the application's files with name, size, folder and
// download address. All texts are UTF-8. Records are built once and never changed.

struct FileEntry {
    std::string name;
    std::int64_t fileSize = 0;
    std::string path;
    std::string url;
    // Lowercase hex SHA-256 of the file's bytes, when the manifest carries one.
    std::optional<std::string> sha256;

    // Throws AppException naming `where` (for example "osFileList[0].fileList[3]").
    static FileEntry fromJson(const nlohmann::json& object,
                              const std::string& where = "fileList[]");
};

struct OsFiles {
    std::string os;
    std::vector<FileEntry> fileList;

    static OsFiles fromJson(const nlohmann::json& object,
                            const std::string& where = "osFileList[]");
};

struct RootContext {
    std::vector<OsFiles> osFileList;

    static RootContext fromJson(const nlohmann::json& object);
};

// Reads a manifest text (UTF-8) completely, or throws AppException with a Turkish message that
// says what is wrong and where. A "name", "path" or "url" holding a control character fails.
RootContext readManifest(std::string_view text);

// The update run's reader: the file entries of the first OS entry whose "os" equals `os`, or
// nothing when there is none. Memory follows that entry, not the document, but every entry of the
// document is checked and fails the read as readManifest would (with the same texts); a member
// that is written twice in one object fails too. The entries kept must also name different files
// as the platform compares names (`rules`): two that name the same file fail the read.
std::optional<std::vector<FileEntry>> readManifestFor(std::string_view utf8Text,
                                                      std::string_view os, NameRules rules);

// The manifest document as the generator writes it: one OS entry, two-space indentation, UTF-8
// without byte-order mark, "/" and non-ASCII unescaped, no line break at the end. Throws
// AppException when a text is not valid UTF-8.
std::string writeManifest(const std::string& os, const std::vector<FileEntry>& fileList,
                          const std::vector<std::string>& runCommands);
