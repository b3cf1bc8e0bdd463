#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One member of a zip archive as its central directory describes it.
struct ZipMember {
    enum class Kind { RegularFile, Directory, SymbolicLink, Special };

    // Hosts named by the high byte of "version made by".
    static constexpr std::uint8_t hostMsDos = 0;
    static constexpr std::uint8_t hostUnix = 3;

    // The name's bytes as stored.
    std::string storedName;
    // The name in UTF-8: the stored bytes when the UTF-8 flag is set, else read as code page 437.
    std::string name;
    // The UTF-8 name of an "Info-ZIP Unicode Path" extra field whose checksum matches the stored
    // name. Info-ZIP's unzip writes the member under this name when there is one.
    std::optional<std::string> unicodePathName;
    std::uint16_t versionMadeBy = 0;
    std::uint16_t versionNeeded = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint64_t localHeaderOffset = 0;
    std::uint32_t externalAttributes = 0;

    std::uint8_t host() const { return static_cast<std::uint8_t>(versionMadeBy >> 8); }
    bool hasUtf8Name() const { return (flags & 0x0800) != 0; }
    // Traditional or strong encryption of the data, or an encrypted central directory.
    bool isEncrypted() const;
    // What the member becomes when expanded. A link is a Unix mode of S_IFLNK in the high half of
    // the external attributes (read whatever the host: unzip also honours a Unix mode there in
    // archives marked as made on MS-DOS) or the Windows reparse-point attribute.
    Kind kind() const;
};
