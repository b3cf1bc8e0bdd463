/*
 * Builds ZIP archives byte by byte for tests, so any header field can hold values a real tool
 * would not write. bytes() writes each member's local header and data while collecting its central
 * directory entry, then appends the central directory, an optional ZIP64 end record and locator,
 * and the end-of-central-directory record. le() encodes little-endian fields and extraField()
 * wraps extra data; tests also call both directly.
 */
#include "zip_builder.h"

#include <zlib.h>

#include <stdexcept>

namespace {

std::string rawDeflate(const std::string& data) {
    z_stream stream{};
    // Negative window bits give raw deflate with no zlib header or checksum, which is how ZIP
    // method 8 stores data.
    if (deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound sizes the buffer for the worst case, so a single Z_FINISH call must finish; any
    // other result throws.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("deflate");
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::uint32_t crcOf(const std::string& data) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

} // namespace

// Writes the low size bytes of value, lowest first: le(0x1234, 2) gives 0x34 then 0x12, and bytes
// above size are dropped.
std::string le(std::uint64_t value, int size) {
    std::string out;
    for (int i = 0; i < size; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

std::string extraField(std::uint16_t id, const std::string& data) {
    return le(id, 2) + le(data.size(), 2) + data;
}

std::vector<std::uint8_t> BuiltArchive::bytes() const {
    std::string out, central;
    for (const BuiltMember& m : members) {
        // Only method 8 is compressed; any other method keeps the data as given.
        const std::string stored = m.method == 8 ? rawDeflate(m.data) : m.data;
        // Declared size and CRC default to the real data, and tests override them to make a member
        // lie; the compressed size always comes from the stored bytes.
        const std::uint64_t size = m.declaredSize.value_or(m.data.size());
        const std::uint32_t crc = m.declaredCrc.value_or(crcOf(m.data));
        const std::uint64_t offset = out.size();
        const std::uint32_t small = 0xFFFFFFFF;
        // ZIP64 members put 0xFFFFFFFF in both 32-bit size fields and the real 8-byte sizes in
        // extra field 1, uncompressed size first.
        const std::string localExtra =
            m.zip64 ? extraField(1, le(size, 8) + le(stored.size(), 8)) : std::string();
        // The four zero bytes are the modification time and date.
        out += le(0x04034b50, 4) + le(m.zip64 ? 45 : 20, 2) + le(m.flags, 2) + le(m.method, 2) +
               le(0, 4) + le(crc, 4) + le(m.zip64 ? small : stored.size(), 4) +
               le(m.zip64 ? small : size, 4) + le(m.name.size(), 2) + le(localExtra.size(), 2) +
               m.name + localExtra + stored;
        // The central ZIP64 extra also carries the local header offset, whose 32-bit field is
        // 0xFFFFFFFF as well; centralExtra follows it.
        const std::string extra =
            (m.zip64 ? extraField(1, le(size, 8) + le(stored.size(), 8) + le(offset, 8))
                     : std::string()) +
            m.centralExtra;
        central += le(0x02014b50, 4) + le(m.versionMadeBy, 2) + le(m.zip64 ? 45 : 20, 2) +
                   le(m.flags, 2) + le(m.method, 2) + le(0, 4) + le(crc, 4) +
                   le(m.zip64 ? small : stored.size(), 4) + le(m.zip64 ? small : size, 4) +
                   le(m.name.size(), 2) + le(extra.size(), 2) + le(0, 2) + le(0, 2) + le(0, 2) +
                   le(m.externalAttributes, 4) + le(m.zip64 ? small : offset, 4) + m.name + extra;
    }
    const std::uint64_t centralAt = out.size();
    out += central;
    // declaredCount lets a test claim a member count other than the real one.
    const std::uint64_t count = declaredCount.value_or(members.size());
    // The ZIP64 end record (44 bytes after its size field) and its locator come before the classic
    // record, whose fields then hold 0xFFFF and 0xFFFFFFFF to send readers to them.
    if (zip64End) {
        const std::uint64_t recordAt = out.size();
        out += le(0x06064b50, 4) + le(44, 8) + le(45, 2) + le(45, 2) + le(0, 4) + le(0, 4) +
               le(count, 8) + le(count, 8) + le(central.size(), 8) + le(centralAt, 8);
        out += le(0x07064b50, 4) + le(0, 4) + le(recordAt, 8) + le(1, 4);
    }
    out += le(0x06054b50, 4) + le(0, 2) + le(0, 2) + le(zip64End ? 0xFFFF : count, 2) +
           le(zip64End ? 0xFFFF : count, 2) + le(zip64End ? 0xFFFFFFFF : central.size(), 4) +
           le(zip64End ? 0xFFFFFFFF : centralAt, 4) + le(comment.size(), 2) + comment;
    return {out.begin(), out.end()};
}
