#pragma once

#include "byte_source.h"
#include "zip_member.h"

#include <cstdint>
#include <vector>

// The central directory of a zip archive (zip64 included): every member with its name, sizes,
// flags and attributes, read without trusting any number in the archive. A directory that is
// damaged, cut short, spread over several disks or inconsistent with its end record throws
// ZipFormatError; memory stays within the limits below whatever the archive claims.
class ZipDirectory {
public:
    struct Limits {
        std::uint64_t maxMembers = 200'000;
        // No file system takes a longer path; longer names only cost memory.
        std::uint64_t maxNameBytes = 4096;
        std::uint64_t maxTotalNameBytes = 64ull << 20;
    };

    static ZipDirectory read(const ByteSource& source, const Limits& limits);
    static ZipDirectory read(const ByteSource& source) { return read(source, Limits()); }

    const std::vector<ZipMember>& members() const { return m_members; }
    // Where the central directory starts: every member's data lies before it.
    std::uint64_t directoryOffset() const { return m_directoryOffset; }
    // The sum of the members' uncompressed sizes, saturated at the largest value.
    std::uint64_t totalUncompressedSize() const;

private:
    std::vector<ZipMember> m_members;
    std::uint64_t m_directoryOffset = 0;
};
