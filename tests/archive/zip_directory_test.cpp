// The central-directory reader and the dry run over member data, on archives written field by
// field (zip_builder), including the ones that lie.
#include "memory_byte_source.h"
#include "zip_builder.h"
#include "zip_data_check.h"
#include "zip_directory.h"
#include "zip_format_error.h"
#include "zip_name_text.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Reads only the central directory, through a MemoryByteSource over the vector; a refused archive
// surfaces as a thrown ZipFormatError, which the helpers below catch.
ZipDirectory readBytes(const std::vector<std::uint8_t>& bytes,
                       const ZipDirectory::Limits& limits = {}) {
    return ZipDirectory::read(MemoryByteSource(bytes), limits);
}

// The reason the reader gives, or "" when it accepts the bytes.
std::string refusal(const std::vector<std::uint8_t>& bytes,
                    const ZipDirectory::Limits& limits = {}) {
    // Only ZipFormatError is caught, so any other exception or a crash still fails the calling
    // test instead of becoming a reason; the directory that was read is thrown away.
    try {
        readBytes(bytes, limits);
    } catch (const ZipFormatError& error) {
        return error.what();
    }
    return {};
}

// Goes one step further than refusal: after the directory is read, each member's local header and
// data are checked against the same source, and the first failure's message is returned.
std::string checkRefusal(const std::vector<std::uint8_t>& bytes) {
    const MemoryByteSource source(bytes);
    try {
        const ZipDirectory directory = ZipDirectory::read(source);
        // Members are checked in directory order and the loop stops at the first throw; the
        // directory offset is passed so the check can refuse data that would run into the central
        // directory, as the local-name case below expects.
        for (const ZipMember& member : directory.members())
            ZipDataCheck::verify(source, member, directory.directoryOffset());
    } catch (const ZipFormatError& error) {
        return error.what();
    }
    return {};
}

// Builds an extra field of id 0x7075 whose data is one byte 1, the CRC-32 of the stored name as
// four little-endian bytes, then the UTF-8 name; the reader uses that CRC to tell whether the
// field belongs to this name.
std::string unicodePath(const std::string& stored, const std::string& utf8) {
    // zlib's crc32 with a starting value of 0 gives the plain CRC-32 of the bytes.
    const auto crc =
        crc32(0, reinterpret_cast<const Bytef*>(stored.data()), static_cast<uInt>(stored.size()));
    return extraField(0x7075, std::string(1, '\1') + le(crc, 4) + utf8);
}

// A versionMadeBy whose upper byte, the host, is 0 while the lower byte stays 20, unlike the
// builder's default of (3 << 8) | 20.
constexpr std::uint16_t msDos = 0 << 8 | 20;

} // namespace

TEST(ZipDirectory, ReadsMembersOfEveryKind) {
    struct Row {
        const char* what;
        BuiltMember member;
        ZipMember::Kind kind;
        bool encrypted;
    };
    const Row rows[] = {
        {"file", {.name = "lib/a.dll", .data = "abc"}, ZipMember::Kind::RegularFile, false},
        {"folder",
         {.name = "lib/", .externalAttributes = 040755u << 16},
         ZipMember::Kind::Directory,
         false},
        {"Windows folder",
         {.name = "lib\\", .versionMadeBy = msDos, .externalAttributes = 0x10},
         ZipMember::Kind::Directory,
         false},
        // A folder's attributes without the trailing separator: the tools write a file.
        {"folder mode, file name",
         {.name = "x", .externalAttributes = 040755u << 16},
         ZipMember::Kind::RegularFile,
         false},
        {"Unix link",
         {.name = "plug", .data = "/outside", .externalAttributes = 0120777u << 16},
         ZipMember::Kind::SymbolicLink,
         false},
        {"link mode from an MS-DOS host",
         {.name = "p",
          .data = "/bin",
          .versionMadeBy = msDos,
          .externalAttributes = 0120777u << 16},
         ZipMember::Kind::SymbolicLink,
         false},
        {"Windows reparse point",
         {.name = "j", .versionMadeBy = (10 << 8) | 20, .externalAttributes = 0x400 | 0x20},
         ZipMember::Kind::SymbolicLink,
         false},
        {"FIFO",
         {.name = "f", .externalAttributes = 010644u << 16},
         ZipMember::Kind::Special,
         false},
        {"encrypted",
         {.name = "s.txt", .data = "x", .flags = 1},
         ZipMember::Kind::RegularFile,
         true},
        {"AES", {.name = "s.txt", .data = "x", .method = 99}, ZipMember::Kind::RegularFile, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row becomes an archive of one member; the upper 16 bits of the attributes carry a
        // Unix mode, so 040755 marks a folder, 0120777 a link and 010644 a FIFO, while the MS-DOS
        // and host-10 rows set only the low attribute bits.
        const ZipDirectory directory = readBytes(BuiltArchive{{row.member}}.bytes());
        ASSERT_EQ(directory.members().size(), 1u);
        const ZipMember& m = directory.members()[0];
        EXPECT_EQ(m.name, row.member.name);
        EXPECT_EQ(m.kind(), row.kind);
        EXPECT_EQ(m.isEncrypted(), row.encrypted);
        // No row sets declaredSize, so the reported size must equal the bytes written, which is 0
        // for the folders, the FIFO and the reparse point.
        EXPECT_EQ(m.uncompressedSize, row.member.data.size());
        // The host is the upper byte of versionMadeBy: the default (3 << 8) | 20 = 788 gives 3,
        // msDos gives 0 and (10 << 8) | 20 gives 10.
        EXPECT_EQ(m.host(), row.member.versionMadeBy >> 8);
    }
}

TEST(ZipDirectory, ReadsSizesOffsetsAndTotals) {
    // Aggregate order is members, zip64End, comment, so this archive has a plain end record
    // followed by a nine-byte comment, which must not stop the reader from locating the directory.
    const BuiltArchive archive{{{.name = "a.txt", .data = std::string(1000, 'a'), .method = 8},
                                {.name = "b/c.txt", .data = "hello"}},
                               false,
                               "a comment"};
    const ZipDirectory directory = readBytes(archive.bytes());
    ASSERT_EQ(directory.members().size(), 2u);
    const ZipMember& a = directory.members()[0];
    EXPECT_EQ(a.method, 8);
    EXPECT_EQ(a.uncompressedSize, 1000u);
    // A thousand repeated bytes deflate to very little, so this bound shows compressedSize is read
    // from its own field and not copied from the uncompressed size.
    EXPECT_LT(a.compressedSize, 100u);
    // No bytes precede the first local header, so its offset is 0; the second member's header
    // comes after the first one's header, name and data.
    EXPECT_EQ(a.localHeaderOffset, 0u);
    EXPECT_GT(directory.members()[1].localHeaderOffset, 0u);
    // The total adds the uncompressed sizes: 1000 + 5 = 1005.
    EXPECT_EQ(directory.totalUncompressedSize(), 1005u);
}

TEST(ZipDirectory, ReadsZip64) {
    // Both members put their sizes and offsets in the zip64 extra field, and the archive ends with
    // the zip64 records; the real values still fit 32 bits, so this part tests only that the field
    // is read.
    BuiltArchive archive{{{.name = "big.bin", .data = "data", .zip64 = true},
                          {.name = "after.txt", .data = "x", .zip64 = true}},
                         true};
    const ZipDirectory directory = readBytes(archive.bytes());
    ASSERT_EQ(directory.members().size(), 2u);
    EXPECT_EQ(directory.members()[0].uncompressedSize, 4u);
    EXPECT_EQ(directory.members()[1].compressedSize, 1u);
    EXPECT_GT(directory.members()[1].localHeaderOffset, 0u);
    // The member-data check must accept the same zip64 archive without a refusal.
    EXPECT_EQ(checkRefusal(archive.bytes()), "");

    // Sizes above 4 GiB come only from the extra field.
    archive.members[0].declaredSize = 5ull << 30;
    // 5 << 30 = 5,368,709,120 is above 0xFFFFFFFF = 4,294,967,295, so the value can only have come
    // through the zip64 extra field.
    EXPECT_EQ(readBytes(archive.bytes()).members()[0].uncompressedSize, 5ull << 30);

    // A saturated field with no zip64 extra field to replace it.
    BuiltArchive missing{{{.name = "a", .data = "x", .declaredSize = 0xFFFFFFFF}}};
    // 0xFFFFFFFF in a 32-bit size says the real value lives in a zip64 extra field; with zip64
    // false none is written, and the reader must refuse instead of taking 0xFFFFFFFF as the size.
    EXPECT_NE(refusal(missing.bytes()).find("zip64 alanı eksik"), std::string::npos);
}

TEST(ZipDirectory, DecodesNames) {
    struct Row {
        std::string stored;
        std::uint16_t flags;
        std::string name;
    };
    // Without flag bit 0x800 a name is read as code page 437, so the two UTF-8 bytes of ü become
    // two characters; storedName always keeps the raw bytes, and backslashes are not turned into
    // slashes.
    const Row rows[] = {
        {"plain.txt", 0, "plain.txt"},
        {"\x81\x9F\xE1.txt", 0, "üƒß.txt"},        // code page 437
        {"\xC3\xBC.txt", 0x800, "ü.txt"},          // UTF-8 flag
        {"\xC3\xBC.txt", 0, "├╝.txt"},             // the same bytes without it
        {"dir\\sub\\f.txt", 0, "dir\\sub\\f.txt"}, // made on Windows: kept as stored
    };
    for (const Row& row : rows) {
        const auto bytes = BuiltArchive{{{.name = row.stored, .flags = row.flags}}}.bytes();
        const ZipMember m = readBytes(bytes).members().at(0);
        EXPECT_EQ(m.name, row.name);
        EXPECT_EQ(m.storedName, row.stored);
    }
    // Each of these four byte strings is malformed UTF-8 in a different way; with the UTF-8 flag
    // set the reader must refuse the name instead of falling back to code page 437.
    for (const std::string bad : {"\xC3", "\xC0\xAE", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
        const auto bytes = BuiltArchive{{{.name = bad, .flags = 0x800}}}.bytes();
        EXPECT_NE(refusal(bytes).find("geçerli UTF-8 değil"), std::string::npos);
    }
}

TEST(ZipDirectory, TakesAUnicodePathOnlyForTheNameItWasWrittenFor) {
    const std::string stored = "\x81.txt";
    // The stored name is one code-page-437 byte plus .txt, and the extra field's CRC is computed
    // over exactly those bytes.
    BuiltMember member{.name = stored, .centralExtra = unicodePath(stored, "../ü.txt")};
    // The Unicode path is exposed unchanged, leading ../ included; this test checks only that the
    // field is taken, not how the name is used later.
    EXPECT_EQ(readBytes(BuiltArchive{{member}}.bytes()).members()[0].unicodePathName, "../ü.txt");
    // Now the CRC covers "other", which differs from the stored name, so the field is ignored and
    // unicodePathName stays empty.
    member.centralExtra = unicodePath("other", "../ü.txt");
    EXPECT_EQ(readBytes(BuiltArchive{{member}}.bytes()).members()[0].unicodePathName, std::nullopt);
}

TEST(ZipDirectory, RefusesDamagedAndInconsistentArchives) {
    const BuiltArchive good{{{.name = "a.txt", .data = "alpha"}, {.name = "b.txt", .data = "b"}}};
    const std::vector<std::uint8_t> bytes = good.bytes();
    // Without a comment the end record is its fixed 22 bytes, so it starts 22 bytes before the end
    // of the file.
    const std::size_t endAt = bytes.size() - 22;
    // Each central record is 46 fixed bytes plus a five-byte name and no extras, so the two
    // records take 2 × 51 = 102 bytes before the end record.
    const std::size_t centralAt = endAt - 2 * (46 + 5);
    // Returns a copy of the good bytes with value written over them from offset at; the original
    // stays untouched for the other rows.
    const auto patched = [&](std::size_t at, std::string value) {
        std::vector<std::uint8_t> copy = bytes;
        std::copy(value.begin(), value.end(), copy.begin() + static_cast<std::ptrdiff_t>(at));
        return copy;
    };
    std::vector<std::uint8_t> prefixed(bytes);
    // Two bytes in front shift every real position by 2 while the offsets stored in the archive
    // stay the same, so the directory is no longer where the end record says.
    prefixed.insert(prefixed.begin(), {'M', 'Z'});
    struct Row {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string reason;
    };
    // Offsets into the end record: +4 is the disk number, +16 the directory offset and +20 the
    // comment length, where 5 claims bytes past the end of the file. centralAt + 51 is the start
    // of the second central record's signature. extraField(9, "abc") is a 4-byte header plus 3
    // bytes, so cutting it to 6 leaves the stated length one byte longer than what follows.
    const Row rows[] = {
        {"not a zip", {'h', 'e', 'l', 'l', 'o'}, "merkezi dizinin sonu bulunamadı"},
        {"bytes before the archive", prefixed, "merkezi dizin beklenen yerde değil"},
        {"a count above what is there", BuiltArchive{good.members, false, "", 3}.bytes(),
         "merkezi dizin"},
        {"a count below what is there", BuiltArchive{good.members, false, "", 1}.bytes(),
         "sayılmamış kayıtlar"},
        {"second disk", patched(endAt + 4, le(1, 2)), "birden çok parçaya"},
        {"comment past the end", patched(endAt + 20, le(5, 2)), "açıklaması"},
        {"directory offset off by one", patched(endAt + 16, le(centralAt + 1, 4)),
         "merkezi dizin beklenen yerde değil"},
        {"broken central signature", patched(centralAt + 51, "PK\1\x09"), "merkezi dizin kaydı"},
        {"extra field overruns",
         BuiltArchive{{{.name = "a", .centralExtra = extraField(9, "abc").substr(0, 6)}}}.bytes(),
         "ek alanları bozuk"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each reason only has to be a substring of the reader's message, and the failure output
        // shows the whole message.
        EXPECT_NE(refusal(row.bytes).find(row.reason), std::string::npos) << refusal(row.bytes);
    }
}

TEST(ZipDirectory, RefusesEveryTruncation) {
    const auto bytes = BuiltArchive{{{.name = "a/b.txt", .data = "alpha", .method = 8},
                                     {.name = "c", .data = "x", .zip64 = true}},
                                    true}
                           .bytes();
    // Every prefix, from empty to one byte short, is tried, so the cut falls in turn through local
    // headers, data, central records and the zip64 and plain end records; none may be accepted.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + size);
        EXPECT_NE(refusal(cut), "") << size;
    }
}

TEST(ZipDirectory, EnforcesItsLimitsBeforeAllocating) {
    // Five members with one-byte names: the member limit is tried at 4 and at 5 to show the bound
    // is inclusive, and the 5 name bytes in total exceed a total limit of 4.
    std::vector<BuiltMember> members(5, BuiltMember{.name = "n"});
    EXPECT_NE(refusal(BuiltArchive{members}.bytes(), {.maxMembers = 4}).find("çok fazla öğe"),
              std::string::npos);
    EXPECT_EQ(refusal(BuiltArchive{members}.bytes(), {.maxMembers = 5}), "");
    // A 40-byte name against a limit of 39.
    EXPECT_NE(refusal(BuiltArchive{{{.name = std::string(40, 'x')}}}.bytes(), {.maxNameBytes = 39})
                  .find("öğe adı çok uzun"),
              std::string::npos);
    EXPECT_NE(refusal(BuiltArchive{members}.bytes(), {.maxTotalNameBytes = 4}).find("toplamda"),
              std::string::npos);
    // A zip64 count of 2^60 members in a directory of 92 bytes.
    auto bytes = BuiltArchive{{{.name = "a"}, {.name = "b"}}, true}.bytes();
    // Counting back from the end: the 22-byte end record, the 20-byte zip64 locator and the
    // 56-byte zip64 end record, whose 8-byte fields at 24 and 32 hold the member count on this
    // disk and the total.
    const std::size_t recordAt = bytes.size() - 22 - 20 - 56;
    for (const std::size_t field : {24u, 32u})
        std::copy_n(le(1ull << 60, 8).begin(), 8, bytes.begin() + recordAt + field);
    // With maxMembers at its largest, the member limit cannot catch 2^60; the reader must see that
    // such a count cannot fit the directory's stated size before it reserves room for it.
    EXPECT_NE(refusal(bytes, {.maxMembers = ~0ull}).find("öğe sayısı tutarsız"), std::string::npos);
}

// Any single corrupted byte ends in a reading or a ZipFormatError, never in anything else (run
// under the sanitizers, this also shows that no read leaves its buffer).
TEST(ZipDirectory, SurvivesEveryCorruptedByte) {
    // Both kinds of member, a zip64 end, a comment and a Unicode path field, so a corrupted byte
    // can land in each part that the reader and the data check parse.
    const auto bytes =
        BuiltArchive{
            {{.name = "a/b.txt", .data = "alpha beta", .method = 8},
             {.name = "c", .data = "x", .zip64 = true, .centralExtra = unicodePath("c", "ç")}},
            true,
            "hi"}
            .bytes();
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        // Each byte position gets four values, 0x00, 0x01, 0x7F and 0xFF, so an archive of n bytes
        // gives 4n runs.
        for (const std::uint8_t value : {0x00, 0x01, 0x7F, 0xFF}) {
            std::vector<std::uint8_t> copy = bytes;
            copy[at] = value;
            // checkRefusal catches only ZipFormatError, so any other exception escapes it and
            // fails EXPECT_NO_THROW; whether the copy is accepted or refused does not matter here.
            EXPECT_NO_THROW(checkRefusal(copy)) << at;
        }
    }
}

TEST(ZipDataCheck, HoldsEachMemberToItsDeclaration) {
    // 100,000 equal bytes, so the deflated stream is far smaller than what it expands to.
    const std::string text(100'000, 'z');
    struct Row {
        const char* what;
        BuiltMember member;
        std::string reason; // "" when accepted
    };
    // declaredSize is written into both headers, so each lie shows only while the data is read:
    // 100,000 bytes expand past the declared 10, "abc" stops short of the declared 4, and stored
    // "abc" disagrees with a stored size of 2.
    const Row rows[] = {
        {"stored", {.name = "a", .data = "alpha"}, ""},
        {"deflated", {.name = "a", .data = text, .method = 8}, ""},
        {"empty deflated", {.name = "a", .data = "", .method = 8}, ""},
        {"expands beyond its size",
         {.name = "a", .data = text, .method = 8, .declaredSize = 10},
         "\"a\" öğesi bildirilen boyutundan (10 bayt) büyük açılıyor"},
        {"expands below its size",
         {.name = "a", .data = "abc", .method = 8, .declaredSize = 4},
         "küçük açılıyor"},
        {"wrong CRC", {.name = "a", .data = text, .method = 8, .declaredCrc = 1}, "CRC-32"},
        {"stored with a wrong CRC", {.name = "a", .data = "abc", .declaredCrc = 7}, "CRC-32"},
        {"stored size mismatch",
         {.name = "a", .data = "abc", .declaredSize = 2},
         "saklanan boyutu"},
        {"bzip2", {.name = "a", .data = "abc", .method = 12}, "sıkıştırma yöntemi"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string reason = checkRefusal(BuiltArchive{{row.member}}.bytes());
        // An empty reason means the member must pass; otherwise the message only has to contain
        // the reason.
        if (row.reason.empty())
            EXPECT_EQ(reason, "");
        else
            EXPECT_NE(reason.find(row.reason), std::string::npos) << reason;
    }
}

TEST(ZipDataCheck, RefusesLocalHeadersThatDisagree) {
    // One stored member: a 30-byte local header, the five-byte name and five data bytes, with the
    // central directory starting at offset 40.
    const auto bytes = BuiltArchive{{{.name = "a.txt", .data = "alpha"}}}.bytes();
    const auto refusalAfter = [&](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> copy = bytes;
        copy[at] = value;
        return checkRefusal(copy);
    };
    // Byte 0 is the first byte of the local signature, so no local header is found at the offset
    // the directory gives.
    EXPECT_NE(refusalAfter(0, 'X').find("yerel başlığı bulunamadı"), std::string::npos);
    // Offset 8 is the local method and offset 22 the low byte of the uncompressed size, so 8 and 9
    // differ from the central record's 0 and 5. Offset 26 holds the name length: 60 puts the data
    // at 30 + 60 = 90, past the directory's start at 40.
    EXPECT_NE(refusalAfter(8, 8).find("merkezi dizinle uyuşmuyor"), std::string::npos);  // method
    EXPECT_NE(refusalAfter(22, 9).find("merkezi dizinle uyuşmuyor"), std::string::npos); // size
    // A local name longer than it is pushes the data into the central directory.
    EXPECT_NE(refusalAfter(26, 60).find("merkezi dizinle çakışıyor"), std::string::npos);
}

TEST(ZipNameText, PrintableNameEscapesControlCharacters) {
    // Bytes 0x0A, 0x7F and 0x09 become \x followed by two uppercase hex digits, while the two-byte
    // UTF-8 ü passes through.
    EXPECT_EQ(printableName("a\nb\x7F\tü"), "a\\x0Ab\\x7F\\x09ü");
}
