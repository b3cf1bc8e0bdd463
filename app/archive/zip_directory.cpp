/*
 * Parses a zip archive's central directory into ZipMember records, checking every count, offset
 * and length against the bytes actually present. locateDirectory finds the end record by scanning
 * back from the end of the file, lets a zip64 locator and end record replace its values, and
 * requires the directory to end exactly where that record starts. ZipDirectory::read then walks
 * the directory through DirectoryCursor, one readMember per declared member, under the limits
 * given. It requires the cursor to be exhausted afterwards. Damaged structure, multi-disk layouts
 * and breached limits all throw ZipFormatError.
 */
#include "zip_directory.h"

#include "little_endian.h"
#include "zip_format_error.h"
#include "zip_name_text.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

namespace {

constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint32_t zip64EndSignature = 0x06064b50;
constexpr std::uint32_t zip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t centralSignature = 0x02014b50;
constexpr std::size_t endSize = 22;
constexpr std::size_t zip64EndSize = 56;
constexpr std::size_t zip64LocatorSize = 20;
constexpr std::size_t centralSize = 46;
constexpr std::size_t maxCommentSize = 0xFFFF;
constexpr std::uint16_t zip64ExtraId = 0x0001;
constexpr std::uint16_t unicodePathExtraId = 0x7075;

[[noreturn]] void damaged(const std::string& what) {
    throw ZipFormatError("zip arşivi bozuk: " + what);
}

// A range that cannot be read whole is reported as a truncated or unreadable archive rather than
// as damaged structure.
void readExactly(const ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> out) {
    if (!source.readAt(offset, out))
        throw ZipFormatError("zip arşivi eksik ya da okunamadı");
}

// Where the central directory lies and how many members it holds, from the end records.
struct DirectoryPlace {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t members = 0;
    // The directory ends exactly where the (zip64) end record begins.
    std::uint64_t end = 0;
};

// The last end-record signature within the comment's reach of the end of the file, as unzip and
// Windows both choose it, so all three readers see the same directory.
std::uint64_t findEndRecord(const ByteSource& source) {
    const std::uint64_t size = source.size();
    if (size < endSize)
        throw ZipFormatError("zip arşivi değil ya da bozuk: merkezi dizinin sonu bulunamadı");
    // The end record is 22 bytes followed by a comment of at most 0xFFFF bytes, so its signature
    // lies within this tail. A 100-byte file reads the whole file.
    const std::uint64_t tailSize = std::min<std::uint64_t>(size, endSize + maxCommentSize);
    std::vector<std::uint8_t> tail(tailSize);
    readExactly(source, size - tailSize, tail);
    // Scans backwards from the last position where a whole end record fits, so the first hit is
    // the one nearest the end.
    for (std::size_t i = tailSize - endSize + 1; i-- > 0;) {
        if (le32(&tail[i]) != endSignature)
            continue;
        // The comment length sits at offset 20. A hit whose comment would run past the end of the
        // file is treated as damage, not skipped for an earlier hit.
        if (i + endSize + le16(&tail[i + 20]) > tailSize)
            damaged("arşiv açıklaması dosyanın sonunu aşıyor");
        return size - tailSize + i;
    }
    throw ZipFormatError("zip arşivi değil ya da bozuk: merkezi dizinin sonu bulunamadı");
}

void readZip64End(const ByteSource& source, std::uint64_t locatorAt, DirectoryPlace& place) {
    std::array<std::uint8_t, zip64LocatorSize> locator{};
    readExactly(source, locatorAt, locator);
    // The locator's fields: disk holding the zip64 end record at 4, that record's offset at 8,
    // total disk count at 16.
    const std::uint64_t recordAt = le64(&locator[8]);
    if (le32(&locator[4]) != 0 || le32(&locator[16]) > 1)
        throw ZipFormatError("birden çok parçaya bölünmüş zip arşivleri desteklenmiyor");
    // The 56-byte record must lie wholly before the locator. A locator at 1000 accepts records
    // starting at 944 or earlier.
    if (recordAt > locatorAt || locatorAt - recordAt < zip64EndSize)
        damaged("zip64 sonu kaydının yeri geçersiz");
    std::array<std::uint8_t, zip64EndSize> record{};
    readExactly(source, recordAt, record);
    if (le32(&record[0]) != zip64EndSignature)
        damaged("zip64 sonu kaydı bulunamadı");
    // This disk at 16, the directory's disk at 20, entries on this disk at 24, total entries at
    // 32. Any difference means the archive spans disks.
    if (le32(&record[16]) != 0 || le32(&record[20]) != 0 || le64(&record[24]) != le64(&record[32]))
        throw ZipFormatError("birden çok parçaya bölünmüş zip arşivleri desteklenmiyor");
    place.members = le64(&record[32]);
    place.size = le64(&record[40]);
    place.offset = le64(&record[48]);
    // The directory must end where the zip64 end record begins, not at the classic end record.
    place.end = recordAt;
}

DirectoryPlace locateDirectory(const ByteSource& source) {
    const std::uint64_t endAt = findEndRecord(source);
    std::array<std::uint8_t, endSize> record{};
    readExactly(source, endAt, record);
    // End record fields: directory offset 16, size 12, total entries 10. The disk number at 4,
    // directory disk at 6 and entries on this disk at 8 are checked just below.
    DirectoryPlace place{le32(&record[16]), le32(&record[12]), le16(&record[10]), endAt};
    if (le16(&record[4]) != 0 || le16(&record[6]) != 0 || le16(&record[8]) != le16(&record[10]))
        throw ZipFormatError("birden çok parçaya bölünmüş zip arşivleri desteklenmiyor");
    // A zip64 locator, when present, occupies the 20 bytes right before the end record. Its values
    // then replace the 32- and 16-bit ones whether or not those were saturated.
    if (endAt >= zip64LocatorSize) {
        std::array<std::uint8_t, 4> signature{};
        readExactly(source, endAt - zip64LocatorSize, signature);
        if (le32(signature.data()) == zip64LocatorSignature)
            readZip64End(source, endAt - zip64LocatorSize, place);
    }
    // Extra bytes before the archive would shift every offset it holds; such archives are not
    // ours to guess at.
    if (place.offset > place.end || place.end - place.offset != place.size)
        damaged("merkezi dizin beklenen yerde değil");
    return place;
}

// Reads the central directory front to back through a buffer of fixed size.
class DirectoryCursor {
public:
    DirectoryCursor(const ByteSource& source, std::uint64_t begin, std::uint64_t end)
        : m_source(source)
        , m_position(begin)
        , m_end(end) {}

    void read(std::span<std::uint8_t> out) {
        // Bytes still available are those not yet fetched from the source plus those left in the
        // buffer. A record needing more than that is cut short before anything is copied.
        if (m_end - m_position + (m_buffer.size() - m_bufferAt) < out.size())
            damaged("merkezi dizin bir kaydın ortasında bitiyor");
        std::size_t done = 0;
        while (done < out.size()) {
            // The buffer starts empty with m_bufferAt equal to its size, so the first read always
            // refills. The check above guarantees a refill then has bytes to fetch.
            if (m_bufferAt == m_buffer.size())
                refill();
            const std::size_t take = std::min(out.size() - done, m_buffer.size() - m_bufferAt);
            std::copy_n(m_buffer.begin() + m_bufferAt, take, out.begin() + done);
            m_bufferAt += take;
            done += take;
        }
    }
    std::string readText(std::size_t size) {
        std::string text(size, '\0');
        read({reinterpret_cast<std::uint8_t*>(text.data()), size});
        return text;
    }
    // True only when every directory byte has been fetched and consumed.
    bool atEnd() const { return m_position == m_end && m_bufferAt == m_buffer.size(); }

private:
    void refill() {
        const std::size_t size = std::min<std::uint64_t>(64 * 1024, m_end - m_position);
        m_buffer.resize(size);
        readExactly(m_source, m_position, m_buffer);
        m_position += size;
        m_bufferAt = 0;
    }

    const ByteSource& m_source;
    std::uint64_t m_position;
    std::uint64_t m_end;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_bufferAt = 0;
};

// Fields of the fixed part that the zip64 extra field replaces when they hold all ones.
struct Saturated {
    // Each flag records whether the fixed header field held all ones: 0xFFFFFFFF for sizes and
    // offset, 0xFFFF for the disk number.
    bool uncompressed, compressed, offset, disk;
};

// The zip64 extra field holds only the saturated values, in the fixed order uncompressed,
// compressed, offset, disk. If only compressed and offset are saturated, they sit at bytes 0 and
// 8.
void readZip64Extra(ZipMember& member, std::string_view data, Saturated saturated) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.data());
    std::size_t at = 0;
    // Checks the length before advancing, then returns a pointer to the start of the bytes just
    // taken.
    const auto take = [&](std::size_t size) {
        if (data.size() - at < size)
            damaged("\"" + printableName(member.name) + "\" öğesinin zip64 alanı eksik");
        at += size;
        return p + at - size;
    };
    if (saturated.uncompressed)
        member.uncompressedSize = le64(take(8));
    if (saturated.compressed)
        member.compressedSize = le64(take(8));
    if (saturated.offset)
        member.localHeaderOffset = le64(take(8));
    if (saturated.disk && le32(take(4)) != 0)
        throw ZipFormatError("birden çok parçaya bölünmüş zip arşivleri desteklenmiyor");
}

void readUnicodePath(ZipMember& member, std::string_view data) {
    // Layout: version byte (1 expected), CRC-32 of the stored name at 1, UTF-8 name from 5 on.
    if (data.size() < 5 || data[0] != 1)
        return; // a version we do not know: unzip ignores it as well
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.data());
    const auto* stored = reinterpret_cast<const Bytef*>(member.storedName.data());
    // The checksum ties the field to the name bytes as stored, so decodeName must run on
    // storedName before this.
    if (le32(p + 1) != crc32(0, stored, static_cast<uInt>(member.storedName.size())))
        return; // written for another name: unzip ignores it
    const std::string_view name = data.substr(5);
    if (!isWellFormedUtf8(name))
        throw ZipFormatError("öğe adı geçerli UTF-8 değil: " + printableName(name));
    member.unicodePathName = std::string(name);
}

void readExtraFields(ZipMember& member, std::string_view extra, Saturated saturated) {
    bool zip64Seen = false;
    while (!extra.empty()) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(extra.data());
        // Each field is a 2-byte id and 2-byte length, and that length must fit in what remains.
        if (extra.size() < 4 || extra.size() - 4 < le16(p + 2))
            damaged("\"" + printableName(member.name) + "\" öğesinin ek alanları bozuk");
        const std::string_view data = extra.substr(4, le16(p + 2));
        // Only the first zip64 field is applied. A later Unicode Path field with a matching
        // checksum overwrites an earlier one.
        if (le16(p) == zip64ExtraId && !zip64Seen) {
            readZip64Extra(member, data, saturated);
            zip64Seen = true;
        } else if (le16(p) == unicodePathExtraId) {
            readUnicodePath(member, data);
        }
        extra.remove_prefix(4 + data.size());
    }
    // A saturated size or offset with no zip64 field leaves a value of all ones that means
    // nothing, so the member is rejected.
    if (!zip64Seen && (saturated.uncompressed || saturated.compressed || saturated.offset))
        damaged("\"" + printableName(member.name) + "\" öğesinin zip64 alanı eksik");
}

void decodeName(ZipMember& member) {
    // Bit 11 of the flags marks a UTF-8 name. Without it, every byte sequence decodes as code page
    // 437, so only the flagged case can fail.
    if (!member.hasUtf8Name()) {
        member.name = cp437ToUtf8(member.storedName);
    } else if (isWellFormedUtf8(member.storedName)) {
        member.name = member.storedName;
    } else {
        throw ZipFormatError("öğe adı geçerli UTF-8 değil: " + printableName(member.storedName));
    }
}

ZipMember readMember(DirectoryCursor& cursor, const ZipDirectory::Limits& limits) {
    std::array<std::uint8_t, centralSize> h{};
    cursor.read(h);
    if (le32(&h[0]) != centralSignature)
        damaged("merkezi dizin kaydı beklenen yerde değil");
    ZipMember member;
    member.versionMadeBy = le16(&h[4]);
    member.versionNeeded = le16(&h[6]);
    member.flags = le16(&h[8]);
    member.method = le16(&h[10]);
    member.crc32 = le32(&h[16]);
    member.compressedSize = le32(&h[20]);
    member.uncompressedSize = le32(&h[24]);
    member.externalAttributes = le32(&h[38]);
    member.localHeaderOffset = le32(&h[42]);
    // The length is checked before any name bytes are read, so a declared 65535-byte name never
    // costs memory beyond the limit.
    const std::uint16_t nameSize = le16(&h[28]);
    if (nameSize > limits.maxNameBytes) {
        throw ZipFormatError("öğe adı çok uzun (" + std::to_string(nameSize) + " bayt, en çok " +
                             std::to_string(limits.maxNameBytes) + ")");
    }
    member.storedName = cursor.readText(nameSize);
    // Decoded before the extra fields so their error messages can quote the member's name.
    decodeName(member);
    // Fixed fields: disk number start at 34, name length 28, extra length 30, comment length 32.
    const Saturated saturated{le32(&h[24]) == 0xFFFFFFFF, le32(&h[20]) == 0xFFFFFFFF,
                              le32(&h[42]) == 0xFFFFFFFF, le16(&h[34]) == 0xFFFF};
    readExtraFields(member, cursor.readText(le16(&h[30])), saturated);
    if (!saturated.disk && le16(&h[34]) != 0)
        throw ZipFormatError("birden çok parçaya bölünmüş zip arşivleri desteklenmiyor");
    // The comment is read only to advance the cursor to the next record.
    cursor.readText(le16(&h[32])); // the member's comment
    return member;
}

} // namespace

ZipDirectory ZipDirectory::read(const ByteSource& source, const Limits& limits) {
    const DirectoryPlace place = locateDirectory(source);
    // Checked before reserve so the allocation is bounded by the limit, not by the archive's
    // claim.
    if (place.members > limits.maxMembers) {
        throw ZipFormatError("arşivde çok fazla öğe var (" + std::to_string(place.members) +
                             ", en çok " + std::to_string(limits.maxMembers) + ")");
    }
    // Every member takes at least a fixed header: a count the directory cannot hold is a lie.
    if (place.members > place.size / centralSize)
        damaged("merkezi dizindeki öğe sayısı tutarsız");
    ZipDirectory directory;
    directory.m_directoryOffset = place.offset;
    directory.m_members.reserve(place.members);
    DirectoryCursor cursor(source, place.offset, place.end);
    // Counts stored name bytes across members, checked after each one, so total name memory stays
    // under maxTotalNameBytes.
    std::uint64_t nameBytes = 0;
    for (std::uint64_t i = 0; i < place.members; ++i) {
        directory.m_members.push_back(readMember(cursor, limits));
        nameBytes += directory.m_members.back().storedName.size();
        if (nameBytes > limits.maxTotalNameBytes)
            throw ZipFormatError("arşivdeki öğe adları toplamda çok uzun");
    }
    // unzip reads on to the end record: nothing may hide between the last member and it.
    if (!cursor.atEnd())
        damaged("merkezi dizinde sayılmamış kayıtlar var");
    return directory;
}

std::uint64_t ZipDirectory::totalUncompressedSize() const {
    std::uint64_t total = 0;
    for (const ZipMember& member : m_members) {
        // Compared before adding so the sum never wraps. A total of max − 5 plus a member of 10
        // returns max.
        if (member.uncompressedSize > std::numeric_limits<std::uint64_t>::max() - total)
            return std::numeric_limits<std::uint64_t>::max();
        total += member.uncompressedSize;
    }
    return total;
}
