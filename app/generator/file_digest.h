#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

struct FileDigest {
    std::int64_t size = 0;
    // Lowercase hex SHA-256 of the file's bytes.
    std::string sha256;
};

// The file's size from the file system. Throws GeneratorError naming the file.
std::int64_t querySize(const std::filesystem::path& path);

// Size and SHA-256 of the file, reading it once through `buffer`, so that memory does not grow
// with the file. Throws GeneratorError when the file cannot be read, or when the bytes read do not
// match the size (the file changed meanwhile): size and hash must describe the same content.
FileDigest digestFile(const std::filesystem::path& path, std::span<char> buffer);
