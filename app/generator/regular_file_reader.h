#pragma once

#include <cstdint>
#include <span>
#include <string>

// A regular file open for reading, never through a link that took its place since the walk. One
// implementation per platform (regular_file_reader_posix.cpp, regular_file_reader_win.cpp).
// Failures throw GeneratorError naming the file and the system's reason.
class RegularFileReader {
public:
    explicit RegularFileReader(const std::string& path);
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    // The size the file system gives when the file was opened.
    std::int64_t size() const { return m_size; }
    // Reads up to `buffer.size()` bytes; 0 at the end of the file.
    std::size_t read(std::span<char> buffer);

    // Throws the error for the file at `path`.
    [[noreturn]] static void fail(const std::string& path, const std::string& reason);

private:
    std::string m_path;
    std::intptr_t m_handle = -1;
    std::int64_t m_size = 0;
};
