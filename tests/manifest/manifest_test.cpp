/*
 * Tests the whole-document reader readManifest and the writer writeManifest. A table of malformed
 * documents runs through both readManifest and the streaming readManifestFor, and the two must
 * give the same message. The writer is checked byte for byte against a fixture and against
 * nlohmann ordered_json's two-space dump, and its output is read back.
 */
#include "app_exception.h"
#include "manifest.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/manifest/" + name, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Gives the AppException text from readManifest, or "<accepted>" when it throws none.
std::string readError(const std::string& text) {
    try {
        readManifest(text);
    } catch (const AppException& e) {
        return e.what();
    }
    return "<accepted>";
}

// The run's streaming reader must fail every malformed document with the same text.
std::string readForError(const std::string& text) {
    try {
        readManifestFor(text, "windows", NameRules::Posix);
    } catch (const AppException& e) {
        return e.what();
    }
    return "<accepted>";
}

// A valid entry with no sha256 member.
const std::string kEntry =
    R"({"name":"a.dll","fileSize":10,"path":"bin","url":"https://h/app/bin/a.dll"})";

// Puts one entry at osFileList[0].fileList[0], the spot that kWhere names. runCommands is an empty
// array.
std::string withEntry(const std::string& entry) {
    return R"({"osFileList":[{"os":"windows","fileList":[)" + entry + R"(],"runCommands":[]}]})";
}

} // namespace

// Unlike readManifestFor, this reader keeps both "windows" entries, in document order.
// 9223372036854775807 is the largest int64, so the largest size accepted; one more fails in
// size_too_big.
TEST(ManifestRead, ReadsEveryEntryInDocumentOrder) {
    const RootContext root = readManifest(readFixture("two_os.json"));
    ASSERT_EQ(root.osFileList.size(), 3u);
    EXPECT_EQ(root.osFileList[0].os, "windows");
    EXPECT_EQ(root.osFileList[1].os, "linux");
    EXPECT_EQ(root.osFileList[2].os, "windows");
    ASSERT_EQ(root.osFileList[0].fileList.size(), 2u);
    const FileEntry& e = root.osFileList[0].fileList[1];
    EXPECT_EQ(e.name, "Şirket Raporu.xlsx");
    EXPECT_EQ(e.fileSize, 9223372036854775807LL);
    EXPECT_EQ(e.path, "raporlar/2025");
    EXPECT_EQ(e.url, "https://h/app/raporlar/2025/Şirket Raporu.xlsx");
    EXPECT_FALSE(e.sha256.has_value());
    EXPECT_TRUE(root.osFileList[1].fileList.empty());
}

// The same entry with extra members at every level gives the same name and size. "runCommands":5
// passes, so this reader does not check that member's type.
TEST(ManifestRead, UnknownMembersAreIgnoredAtEveryLevel) {
    const std::string plain = withEntry(kEntry);
    const std::string extra =
        R"({"x":1,"osFileList":[{"os":"windows","y":[1],"fileList":[{"name":"a.dll","z":null,)"
        R"("fileSize":10,"path":"bin","url":"https://h/app/bin/a.dll"}],"runCommands":5}]})";
    const RootContext a = readManifest(plain);
    const RootContext b = readManifest(extra);
    ASSERT_EQ(b.osFileList.size(), 1u);
    ASSERT_EQ(b.osFileList[0].fileList.size(), 1u);
    EXPECT_EQ(a.osFileList[0].fileList[0].name, b.osFileList[0].fileList[0].name);
    EXPECT_EQ(a.osFileList[0].fileList[0].fileSize, b.osFileList[0].fileList[0].fileSize);
}

// An empty name and path, a negative size and a url that is not an address all pass. The 64
// upper-case hex digits come back lower-cased. Empty osFileList and fileList arrays are read as
// empty.
TEST(ManifestRead, EdgeValuesPassTheRead) {
    const RootContext root =
        readManifest(withEntry(R"({"name":"","fileSize":-5,"path":"","url":"x","sha256":")" +
                               std::string(64, 'A') + "\"}"));
    const FileEntry& e = root.osFileList[0].fileList[0];
    EXPECT_EQ(e.fileSize, -5);
    EXPECT_EQ(e.path, "");
    EXPECT_EQ(e.sha256.value(), std::string(64, 'a'));
    EXPECT_EQ(readManifest(R"({"osFileList":[]})").osFileList.size(), 0u);
    EXPECT_EQ(readManifest(R"({"osFileList":[{"os":"windows","fileList":[]}]})")
                  .osFileList[0]
                  .fileList.size(),
              0u);
}

// label becomes the generated test name; message is the whole expected text, prefix included.
struct BadDocument {
    const char* label;
    std::string text;
    std::string message;
};

class ManifestReadFails : public testing::TestWithParam<BadDocument> {};

// Both readers must reject the document with exactly the same text.
TEST_P(ManifestReadFails, WithMessageNamingTheMember) {
    EXPECT_EQ(readError(GetParam().text), GetParam().message);
    EXPECT_EQ(readForError(GetParam().text), GetParam().message);
}

const std::string kBad = "Geçersiz yapılandırma: ";
// Member path of the one entry that withEntry builds.
const std::string kWhere = "osFileList[0].fileList[0].";

// Syntax errors give the 1-based position of the bad byte: "{\"osFileList\": [" has 16 bytes, so
// byte 17 is the end of input, and in the last row the stray "}" is byte 19. Sizes written as
// 1024.0 or 1e3 are refused although their values are whole numbers. Each entry's checks run name
// first, whatever the members' order; "os" is checked before the entry's files; and the first OS
// entry is finished before the second. U+0085 is given as the UTF-8 bytes C2 85.
INSTANTIATE_TEST_SUITE_P(
    Table, ManifestReadFails,
    testing::Values(
        BadDocument{"syntax", "{\"osFileList\": [", kBad + "JSON sözdizimi hatası (bayt 17)."},
        BadDocument{"empty", "", kBad + "JSON sözdizimi hatası (bayt 1)."},
        BadDocument{"number_overflow",
                    withEntry(R"({"name":"a","fileSize":-1e5808,"path":"","url":"u"})"),
                    kBad + "JSON sayısı sınırların dışında."},
        BadDocument{"top_array", "[" + withEntry(kEntry) + "]",
                    kBad + "belgenin en üst düzeyi bir nesne olmalı."},
        BadDocument{"top_string", "\"x\"", kBad + "belgenin en üst düzeyi bir nesne olmalı."},
        BadDocument{"no_list", "{}", kBad + "belge.osFileList alanı eksik."},
        BadDocument{"list_object", R"({"osFileList":{}})",
                    kBad + "belge.osFileList alanı dizi olmalı."},
        BadDocument{"os_not_object", R"({"osFileList":[1]})",
                    kBad + "osFileList[0] bir nesne olmalı."},
        BadDocument{"os_null", R"({"osFileList":[{"os":null,"fileList":[]}]})",
                    kBad + "osFileList[0].os alanı boş (null)."},
        BadDocument{"os_number_first", R"({"osFileList":[{"os":1}]})",
                    kBad + "osFileList[0].os alanı metin olmalı."},
        BadDocument{"filelist_missing", R"({"osFileList":[{"os":"windows"}]})",
                    kBad + "osFileList[0].fileList alanı eksik."},
        BadDocument{"size_float",
                    withEntry(R"({"name":"a","fileSize":1024.0,"path":"","url":"u"})"),
                    kBad + kWhere + "fileSize alanı tam sayı olmalı."},
        BadDocument{"size_exponent",
                    withEntry(R"({"name":"a","fileSize":1e3,"path":"","url":"u"})"),
                    kBad + kWhere + "fileSize alanı tam sayı olmalı."},
        BadDocument{"size_string",
                    withEntry(R"({"name":"a","fileSize":"1024","path":"","url":"u"})"),
                    kBad + kWhere + "fileSize alanı tam sayı olmalı."},
        BadDocument{"size_too_big",
                    withEntry(R"({"name":"a","fileSize":9223372036854775808,"path":"","url":"u"})"),
                    kBad + kWhere + "fileSize alanı 64 bitlik tam sayı aralığının dışında."},
        BadDocument{"path_missing", withEntry(R"({"name":"a","fileSize":1,"url":"u"})"),
                    kBad + kWhere + "path alanı eksik."},
        BadDocument{"path_null", withEntry(R"({"name":"a","fileSize":1,"path":null,"url":"u"})"),
                    kBad + kWhere + "path alanı boş (null)."},
        // The first bad member in reading order is the one reported.
        BadDocument{"first_in_order", withEntry(R"({"url":1,"path":2,"fileSize":"x"})"),
                    kBad + kWhere + "name alanı eksik."},
        BadDocument{"bad_digest",
                    withEntry(R"({"name":"a","fileSize":1,"path":"","url":"u","sha256":"zz"})"),
                    kBad + kWhere + "sha256 alanı 64 onaltılık rakam olmalı."},
        // A malformed entry for another OS fails the whole read.
        BadDocument{
            "other_os_entry",
            R"({"osFileList":[{"os":"windows","fileList":[]},{"os":"linux","fileList":[{"name":"a"}]}]})",
            kBad + "osFileList[1].fileList[0].fileSize alanı eksik."},
        // Control characters in names, folders and addresses would reach the log as they are.
        BadDocument{"name_newline",
                    withEntry(R"({"name":"a\nINFO x","fileSize":1,"path":"","url":"u"})"),
                    kBad + kWhere + "name alanı bir denetim karakteri (U+000A) içeriyor."},
        BadDocument{"path_delete",
                    withEntry(R"({"name":"a","fileSize":1,"path":"b\u007f","url":"u"})"),
                    kBad + kWhere + "path alanı bir denetim karakteri (U+007F) içeriyor."},
        BadDocument{"url_c1",
                    withEntry("{\"name\":\"a\",\"fileSize\":1,\"path\":\"\","
                              "\"url\":\"https://h/\xC2\x85x\"}"),
                    kBad + kWhere + "url alanı bir denetim karakteri (U+0085) içeriyor."},
        BadDocument{"name_last_c1",
                    withEntry(R"({"name":"a\u009f","fileSize":1,"path":"","url":"u"})"),
                    kBad + kWhere + "name alanı bir denetim karakteri (U+009F) içeriyor."},
        BadDocument{"name_before_size",
                    withEntry(R"({"fileSize":"x","name":"\t","path":"","url":"u"})"),
                    kBad + kWhere + "name alanı bir denetim karakteri (U+0009) içeriyor."},
        // The order of the checks, not the order in the document, decides what is reported.
        BadDocument{"os_checked_before_files", R"({"osFileList":[{"fileList":[{"name":1}]}]})",
                    kBad + "osFileList[0].os alanı eksik."},
        BadDocument{"first_os_entry_first",
                    R"({"osFileList":[{"os":"linux","fileList":[7]},{"os":1,"fileList":[]}]})",
                    kBad + "osFileList[0].fileList[0] bir nesne olmalı."},
        BadDocument{"os_type_after_files", R"({"osFileList":[{"fileList":[{}],"os":[1]}]})",
                    kBad + "osFileList[0].os alanı metin olmalı."},
        // A syntax error anywhere outranks every other problem.
        BadDocument{"syntax_after_problem", R"({"osFileList":[1],})",
                    kBad + "JSON sözdizimi hatası (bayt 19)."}),
    [](const testing::TestParamInfo<BadDocument>& info) { return std::string(info.param.label); });

// The names carry a quote, a tab and a backslash, and only the second entry has a digest, so the
// fixture shows how each is escaped and that an absent digest is left out.
TEST(ManifestWrite, MatchesTheFixtureByteForByte) {
    const std::vector<FileEntry> files{
        {"pelvoro2.exe", 1536, "", "https://h/app/pelvoro2.exe", std::nullopt},
        {"Şablon \"A\".docx", 0, "belgeler/ş/ğ", "https://h/app/belgeler/ş/ğ/Şablon \"A\".docx",
         std::string(64, 'f')},
        {"tab\there.txt", 7, "a\\b", "https://h/app/a\\b/tab\there.txt", std::nullopt},
    };
    EXPECT_EQ(writeManifest("windows", files, {"setup.exe /quiet", "echo | x"}),
              readFixture("written.json"));
}

// Empty arrays stay as "[]" on one line, the indent is two spaces and no newline follows the last
// brace.
TEST(ManifestWrite, EmptyListsAreWrittenAsBrackets) {
    EXPECT_EQ(writeManifest("linux", {}, {}),
              "{\n  \"osFileList\": [\n    {\n      \"os\": \"linux\",\n"
              "      \"fileList\": [],\n      \"runCommands\": []\n    }\n  ]\n}");
}

// What the writer makes, readManifest reads back with the same url and size.
TEST(ManifestWrite, RoundTripsThroughTheReader) {
    const std::vector<FileEntry> files{
        {"a.zip", 42, "x/y", "https://h/app/x/y/a.zip", std::nullopt}};
    const RootContext root = readManifest(writeManifest("windows", files, {}));
    ASSERT_EQ(root.osFileList.size(), 1u);
    ASSERT_EQ(root.osFileList[0].fileList.size(), 1u);
    EXPECT_EQ(root.osFileList[0].fileList[0].url, files[0].url);
    EXPECT_EQ(root.osFileList[0].fileList[0].fileSize, 42);
}

// The byte 0xFF cannot begin a UTF-8 sequence, so the name is not valid UTF-8 and the writer
// throws instead of writing it.
TEST(ManifestWrite, RejectsInvalidUtf8) {
    const std::vector<FileEntry> files{{"bad\xff", 1, "", "u", std::nullopt}};
    EXPECT_THROW(writeManifest("windows", files, {}), AppException);
}

// awkward holds JSON escapes, raw control bytes, DEL and two-, three- and four-byte UTF-8. It is
// used as label, name, folder, url and run command, so the writer must match dump(2) in escaping,
// member order and layout.
TEST(ManifestWrite, EqualsTheIndentedDumpOfTheSameDocument) {
    const std::string awkward = std::string("q\"b\\s/\x01\x1f\x7f\b\f\n\r\t") + "çİ€😀";
    const std::vector<FileEntry> files{
        {awkward, -1, awkward, awkward, std::nullopt},
        {"b", 9223372036854775807LL, "", "u", std::string(64, '0')},
    };
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const FileEntry& e : files) {
        nlohmann::ordered_json entry;
        entry["name"] = e.name;
        entry["fileSize"] = e.fileSize;
        entry["path"] = e.path;
        entry["url"] = e.url;
        // sha256 is added only when present, so the first entry's object has no such member, as in
        // the writer's output.
        if (e.sha256)
            entry["sha256"] = *e.sha256;
        entries.push_back(entry);
    }
    nlohmann::ordered_json os;
    os["os"] = awkward;
    os["fileList"] = entries;
    // The empty second run command must still be written as "".
    os["runCommands"] = std::vector<std::string>{awkward, ""};
    nlohmann::ordered_json document;
    document["osFileList"] = nlohmann::ordered_json::array({os});
    EXPECT_EQ(writeManifest(awkward, files, {awkward, ""}), document.dump(2));
}
