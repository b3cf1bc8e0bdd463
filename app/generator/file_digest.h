#pragma once

#include <cstdint>
#include <span>
#include <string>

struct FileDigest {
    std::int64_t size = 0;
    // Lowercase hex SHA-256 of the file's bytes.
    std::string sha256;
};

// Size and SHA-256 of the regular file at `path`, reading it once through `buffer`, so that memory
// does not grow with the file. Throws GeneratorError when the file cannot be read, or when the
// bytes read do not match its size (it changed meanwhile): size and hash must describe the same
// content.
FileDigest digestFile(const std::string& path, std::span<char> buffer);
