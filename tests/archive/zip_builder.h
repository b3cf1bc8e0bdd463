#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Writes zip archives byte by byte, so that a test can state every field, including the ones a
// real tool would never get wrong. Stored or deflated (zlib) members; zip64 on request.
struct BuiltMember {
    std::string name;
    std::string data;
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::uint16_t versionMadeBy = (3 << 8) | 20;
    std::uint32_t externalAttributes = 0100644u << 16;
    // Sizes and offset through the zip64 extra field.
    bool zip64 = false;
    // Declared in both headers instead of the data's real size (a lying archive).
    std::optional<std::uint64_t> declaredSize;
    std::optional<std::uint32_t> declaredCrc;
    // Extra fields for the central header, as raw bytes.
    std::string centralExtra;
};

struct BuiltArchive {
    std::vector<BuiltMember> members;
    bool zip64End = false;
    std::string comment;
    // Overrides the member count of the end record.
    std::optional<std::uint16_t> declaredCount;

    std::vector<std::uint8_t> bytes() const;
};

// An extra field of `id` holding `data`.
std::string extraField(std::uint16_t id, const std::string& data);
// Little-endian integers as raw bytes.
std::string le(std::uint64_t value, int size);
