/*
 * Computes a file's size and SHA-256 in one pass through the caller's buffer using
 * RegularFileReader, then checks the byte count against the size taken when the file was opened.
 */
#include "file_digest.h"

#include "regular_file_reader.h"
#include "sha256_stream.h"

FileDigest digestFile(const std::string& path, std::span<char> buffer) {
    RegularFileReader file(path);
    FileDigest digest;
    digest.size = file.size();
    Sha256Stream hash;
    std::int64_t total = 0;
    while (const std::size_t count = file.read(buffer)) {
        hash.add(buffer.data(), static_cast<qsizetype>(count));
        total += static_cast<std::int64_t>(count);
    }
    // A file that shrank meanwhile gives, say, 1000 bytes read against 1024 expected, and the run
    // stops.
    if (total != digest.size)
        RegularFileReader::fail(path, "it changed while it was read (" + std::to_string(total) +
                                          " bytes read, " + std::to_string(digest.size) +
                                          " expected)");
    digest.sha256 = hash.hexDigest().toStdString();
    return digest;
}
