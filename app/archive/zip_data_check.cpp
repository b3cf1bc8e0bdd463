/*
 * Checks one archive member's stored data the way extraction would read it, writing nothing.
 * verify reads the member's local header, requires it to agree with the central directory entry,
 * and requires the data to end before the central directory. It then dispatches on the method.
 * Stored data is only checksummed, while deflated data is inflated through one fixed output buffer
 * as readData feeds it fixed-size input chunks. Every failure throws ZipFormatError with the
 * member's printable name in front of the message.
 */
#include "zip_data_check.h"

#include "little_endian.h"
#include "zip_format_error.h"
#include "zip_name_text.h"

#include <zlib.h>

#include <array>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t localSignature = 0x04034b50;
constexpr std::size_t localSize = 30;
constexpr std::uint16_t flagEncrypted = 0x0001;
constexpr std::uint16_t flagDataDescriptor = 0x0008;
constexpr std::uint16_t methodStored = 0;
constexpr std::uint16_t methodDeflate = 8;
// Size of both the input chunk and the inflate output buffer, so a check holds two 64 KiB buffers
// whatever the member's size.
constexpr std::size_t chunkSize = 64 * 1024;

// Quotes the member's name, with control characters escaped, in front of the message, so every
// error names its member on one line.
[[noreturn]] void fail(const ZipMember& member, const std::string& what) {
    throw ZipFormatError("\"" + printableName(member.name) + "\" " + what);
}

// Local header fields the checks compare, with zip64 sizes already substituted. dataOffset is
// where the member's stored bytes begin, just past the name and extra field.
struct LocalHeader {
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint64_t dataOffset = 0;
};

// Walks the extra field's records (2-byte id, 2-byte length, data) and takes the first zip64
// record long enough for the saturated sizes. Uncompressed comes first, then compressed, each only
// if saturated. With only the compressed size saturated, it is read from the record's first 8
// bytes. A record whose length runs past the end stops the walk and leaves the 32-bit values in
// place.
void readLocalZip64(const std::vector<std::uint8_t>& extra, LocalHeader& header, bool usize,
                    bool csize) {
    std::size_t at = 0;
    while (extra.size() - at >= 4) {
        const std::size_t size = le16(&extra[at + 2]);
        if (extra.size() - at - 4 < size)
            break;
        if (le16(&extra[at]) == 0x0001 && size >= 8u * (usize + csize)) {
            const std::uint8_t* p = &extra[at + 4];
            if (usize)
                header.uncompressedSize = le64(p);
            if (csize)
                header.compressedSize = le64(usize ? p + 8 : p);
            return;
        }
        at += 4 + size;
    }
}

LocalHeader readLocalHeader(const ByteSource& source, const ZipMember& member) {
    std::array<std::uint8_t, localSize> h{};
    if (!source.readAt(member.localHeaderOffset, h) || le32(&h[0]) != localSignature)
        fail(member, "öğesinin yerel başlığı bulunamadı");
    // Offsets follow the fixed local header layout: flags 6, method 8, CRC 14, compressed size 18,
    // uncompressed size 22. dataOffset is filled in below.
    LocalHeader header{le16(&h[6]), le16(&h[8]), le32(&h[14]), le32(&h[18]), le32(&h[22]), 0};
    const std::uint64_t nameSize = le16(&h[26]);
    std::vector<std::uint8_t> extra(le16(&h[28]));
    // The name itself is never read, only its length. A header at 1000 with a 12-byte name puts
    // the extra field at 1000 + 30 + 12 = 1042.
    const std::uint64_t extraAt = member.localHeaderOffset + localSize + nameSize;
    if (!source.readAt(extraAt, extra))
        fail(member, "öğesinin yerel başlığı eksik");
    // A 32-bit size of all ones means the real value is in the zip64 extra field.
    const bool usize = le32(&h[22]) == 0xFFFFFFFF, csize = le32(&h[18]) == 0xFFFFFFFF;
    if (usize || csize)
        readLocalZip64(extra, header, usize, csize);
    header.dataOffset = extraAt + extra.size();
    return header;
}

// Extracting tools take some fields from the local header and others from the central
// directory; when the two disagree, what they write is not what was checked.
void checkAgreement(const ZipMember& member, const LocalHeader& local) {
    // With the data-descriptor flag set, the local CRC and sizes may be zero because the real
    // values follow the data, so only the method and the encryption bit are compared then.
    bool agrees = local.method == member.method &&
                  (local.flags & flagEncrypted) == (member.flags & flagEncrypted);
    if ((local.flags & flagDataDescriptor) == 0) {
        agrees = agrees && local.crc32 == member.crc32 &&
                 local.compressedSize == member.compressedSize &&
                 local.uncompressedSize == member.uncompressedSize;
    }
    if (!agrees)
        fail(member, "öğesinin yerel başlığı merkezi dizinle uyuşmuyor");
}

// Feeds the member's stored bytes, chunk by chunk, to `consume`; stops early when it says so.
template <typename Consume>
void readData(const ByteSource& source, const ZipMember& member, std::uint64_t offset,
              Consume&& consume) {
    std::vector<std::uint8_t> chunk;
    // A compressed size of 150000 is read as 65536, 65536 and 18928 bytes, with the last flag set
    // only on the third. A zero size reads nothing and never calls consume.
    for (std::uint64_t done = 0; done < member.compressedSize;) {
        chunk.resize(std::min<std::uint64_t>(chunkSize, member.compressedSize - done));
        if (!source.readAt(offset + done, chunk))
            fail(member, "öğesinin verisi okunamadı");
        done += chunk.size();
        // consume returning false ends reading early, leaving the remaining stored bytes unread.
        if (!consume(chunk, done == member.compressedSize))
            return;
    }
}

void checkStored(const ByteSource& source, const ZipMember& member, std::uint64_t offset) {
    // Stored data is copied as is, so the two declared sizes must match before the bytes are
    // checksummed.
    if (member.compressedSize != member.uncompressedSize)
        fail(member, "öğesinin saklanan boyutu bildirilen boyutla uyuşmuyor");
    // crc32 with a null buffer returns the initial checksum value.
    uLong crc = crc32(0, nullptr, 0);
    readData(source, member, offset, [&](const std::vector<std::uint8_t>& chunk, bool) {
        crc = crc32(crc, chunk.data(), static_cast<uInt>(chunk.size()));
        return true;
    });
    if (crc != member.crc32)
        fail(member, "öğesinin CRC-32 değeri tutmuyor");
}

// Owns one zlib inflate stream and ends it on destruction, so a throw from fail mid-inflation
// frees zlib's memory. Copying is deleted because the stream's internal state belongs to exactly
// one object.
class Inflater {
public:
    Inflater() {
        // Negative window bits select raw deflate with no zlib header or trailer, which is how zip
        // stores deflated data.
        if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK)
            throw ZipFormatError("açma belleği ayrılamadı");
    }
    ~Inflater() { inflateEnd(&m_stream); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    z_stream* operator->() { return &m_stream; }
    z_stream* get() { return &m_stream; }

private:
    z_stream m_stream{};
};

void checkDeflated(const ByteSource& source, const ZipMember& member, std::uint64_t offset) {
    Inflater inflater;
    std::vector<std::uint8_t> out(chunkSize);
    std::uint64_t produced = 0;
    uLong crc = crc32(0, nullptr, 0);
    bool ended = false;
    readData(source, member, offset, [&](std::vector<std::uint8_t>& chunk, bool last) {
        inflater->next_in = chunk.data();
        inflater->avail_in = static_cast<uInt>(chunk.size());
        // On the last chunk inflate is called even with no input left, so output still pending in
        // zlib's window is drained.
        while (!ended && (inflater->avail_in > 0 || last)) {
            inflater->next_out = out.data();
            inflater->avail_out = static_cast<uInt>(out.size());
            const int status = inflate(inflater.get(), Z_NO_FLUSH);
            const std::size_t size = out.size() - inflater->avail_out;
            // Z_BUF_ERROR only says that no progress was possible: more input is needed.
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                fail(member, "öğesinin sıkıştırılmış verisi bozuk");
            produced += size;
            // Checked after every inflate call, so expansion past the declared size stops within
            // one output buffer. With 1000 bytes declared, a first call yielding 4096 fails at
            // once.
            if (produced > member.uncompressedSize)
                fail(member, "öğesi bildirilen boyutundan (" +
                                 std::to_string(member.uncompressedSize) + " bayt) büyük açılıyor");
            crc = crc32(crc, out.data(), static_cast<uInt>(size));
            ended = status == Z_STREAM_END;
            // No output and no stream end means zlib needs more input. Stopping here avoids
            // spinning on the last chunk, and leaves ended false so the data is reported as
            // incomplete.
            if (size == 0 && !ended)
                break;
        }
        // Once the stream has ended, further chunks are not read.
        return !ended;
    });
    if (!ended)
        fail(member, "öğesinin sıkıştırılmış verisi eksik");
    if (produced != member.uncompressedSize)
        fail(member, "öğesi bildirilen boyutundan küçük açılıyor");
    if (crc != member.crc32)
        fail(member, "öğesinin CRC-32 değeri tutmuyor");
}

} // namespace

void ZipDataCheck::verify(const ByteSource& source, const ZipMember& member,
                          std::uint64_t directoryOffset) {
    // The data offset comes from the local header because that is where an extracting tool starts
    // reading.
    const LocalHeader local = readLocalHeader(source, member);
    checkAgreement(member, local);
    // Written as a subtraction so a huge compressedSize cannot overflow. Data at 100 with 50 bytes
    // against a directory at 140 fails because 50 > 40.
    if (local.dataOffset > directoryOffset ||
        member.compressedSize > directoryOffset - local.dataOffset)
        fail(member, "öğesinin verisi merkezi dizinle çakışıyor");
    if (member.method == methodStored)
        checkStored(source, member, local.dataOffset);
    else if (member.method == methodDeflate)
        checkDeflated(source, member, local.dataOffset);
    else
        fail(member, "desteklenmeyen bir sıkıştırma yöntemiyle saklanmış (" +
                         std::to_string(member.method) + ")");
}
