// The update run's streaming reader: which entries it keeps, and what it refuses beyond the
// checks it shares with the reader of the whole document (those are in manifest_test.cpp).
#include "app_exception.h"
#include "manifest.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

// Reads the fixture in binary mode, so the readers get its bytes exactly as stored, including any
// CR LF line ends.
std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/manifest/" + name, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::string entryJson(std::string path, const std::string& name, int size = 1) {
    // Doubles each backslash so the folder stays a valid JSON string. The search restarts two
    // places on, past both the inserted and the original backslash: "bin\x" finds 3, becomes
    // "bin\\x", and searches again from 5. The name is not escaped, so callers pass only names
    // that need no escaping.
    for (std::size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 2))
        path.insert(at, 1, '\\');
    return R"({"name":")" + name + R"(","fileSize":)" + std::to_string(size) + R"(,"path":")" +
           path + R"(","url":"https://h/)" + name + "\"}";
}

// Always reads with the label "windows". The result is thrown away, so an absent label and an
// empty list both count as "<accepted>". Only AppException is turned into its text.
std::string failure(const std::string& text, NameRules rules = NameRules::Posix) {
    try {
        readManifestFor(text, "windows", rules);
    } catch (const AppException& e) {
        return e.what();
    }
    return "<accepted>";
}

// ASSERT_EQ on the sizes returns before the loop when they differ, so the indexing never overruns.
// SCOPED_TRACE tags each failure with its index.
void expectSameEntries(const std::vector<FileEntry>& a, const std::vector<FileEntry>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].name, b[i].name);
        EXPECT_EQ(a[i].fileSize, b[i].fileSize);
        EXPECT_EQ(a[i].path, b[i].path);
        EXPECT_EQ(a[i].url, b[i].url);
        EXPECT_EQ(a[i].sha256, b[i].sha256);
    }
}

// Prefix that every expected failure text in this file starts with.
const std::string kBad = "Geçersiz yapılandırma: ";

} // namespace

// The fixture has "windows" at positions 0 and 2. The comparison is against position 0, which
// shows that the later entry with the same label is skipped.
TEST(ManifestReadFor, KeepsTheFirstEntryWithTheLabelOnly) {
    const std::string text = readFixture("two_os.json");
    const RootContext all = readManifest(text);
    const auto windows = readManifestFor(text, "windows", NameRules::Windows);
    ASSERT_TRUE(windows.has_value());
    expectSameEntries(*windows, all.osFileList[0].fileList);
    // A label that is present with an empty list gives an engaged but empty result, unlike an
    // absent label, which gives no value.
    const auto linux = readManifestFor(text, "linux", NameRules::Posix);
    ASSERT_TRUE(linux.has_value());
    EXPECT_TRUE(linux->empty());
    // Compared exactly: no other label, no other letter case.
    EXPECT_FALSE(readManifestFor(text, "macos", NameRules::Posix).has_value());
    EXPECT_FALSE(readManifestFor(text, "Windows", NameRules::Posix).has_value());
}

// In the second OS entry "os" comes after "fileList", so entries must be kept until the label is
// known. Members come in any order, and the unknown "z" holds nested arrays that must be skipped.
TEST(ManifestReadFor, TakesEveryMemberAndAnOsWrittenAfterItsFiles) {
    const std::string digest(64, 'C');
    const std::string text =
        R"({"osFileList":[{"fileList":[)" + entryJson("a", "1.txt") + R"(],"os":"linux"},)" +
        R"({"fileList":[{"z":[{"name":5}],"url":"https://h/x y","sha256":")" + digest +
        R"(","path":"ş/ğ","fileSize":-3,"name":"Ürün.dll"}],"os":"windows"}]})";
    const auto windows = readManifestFor(text, "windows", NameRules::Windows);
    ASSERT_TRUE(windows.has_value());
    ASSERT_EQ(windows->size(), 1u);
    const FileEntry& e = (*windows)[0];
    EXPECT_EQ(e.name, "Ürün.dll");
    EXPECT_EQ(e.fileSize, -3);
    EXPECT_EQ(e.path, "ş/ğ");
    EXPECT_EQ(e.url, "https://h/x y");
    // The upper-case digest comes back lower-cased.
    EXPECT_EQ(e.sha256, std::string(64, 'c'));
    const auto linux = readManifestFor(text, "linux", NameRules::Posix);
    ASSERT_TRUE(linux.has_value());
    ASSERT_EQ(linux->size(), 1u);
    EXPECT_EQ((*linux)[0].path, "a");
    // An entry with no sha256 member gives an empty optional.
    EXPECT_FALSE((*linux)[0].sha256.has_value());
}

// Look-alikes sit in "x" at the top, in "y" inside the OS entry and inside "runCommands". Only the
// direct "os" and "fileList" members of each osFileList element count.
TEST(ManifestReadFor, LooksNowhereElse) {
    // Look-alike structures inside members the reader does not take are ignored, at every level.
    const std::string text =
        R"({"x":{"osFileList":[1]},"osFileList":[{"os":"windows","y":{"fileList":[1],"os":2},)"
        R"("fileList":[)" +
        entryJson("", "a") + R"(],"runCommands":[{"os":"windows","fileList":[]}]}],"z":[[{}]]})";
    const auto files = readManifestFor(text, "windows", NameRules::Posix);
    ASSERT_TRUE(files.has_value());
    ASSERT_EQ(files->size(), 1u);
    EXPECT_EQ((*files)[0].name, "a");
}

// Folders repeat with i % 7 but every name is distinct, so no two entries name one file even under
// Windows rules. The writer also gets one run command, "x".
TEST(ManifestReadFor, AgreesWithTheWriter) {
    std::vector<FileEntry> written;
    for (int i = 0; i < 300; ++i)
        written.push_back({"f" + std::to_string(i) + ".bin", i, "d" + std::to_string(i % 7),
                           "https://h/app/f" + std::to_string(i), std::string(64, 'a')});
    const auto read =
        readManifestFor(writeManifest("windows", written, {"x"}), "windows", NameRules::Windows);
    ASSERT_TRUE(read.has_value());
    expectSameEntries(*read, written);
}

// The expected message is the member path; members of the top-level object are named under
// "belge.".
TEST(ManifestReadFor, RefusesAMemberWrittenTwice) {
    const std::string e = entryJson("", "a");
    const struct {
        std::string text, message;
    } rows[] = {
        {R"({"osFileList":[],"osFileList":[]})", "belge.osFileList"},
        {R"({"osFileList":[{"os":"linux","fileList":[],"os":"windows"}]})", "osFileList[0].os"},
        {R"({"osFileList":[{"os":"windows","fileList":[)" + e + R"(],"fileList":[]}]})",
         "osFileList[0].fileList"},
        {R"({"osFileList":[{"os":"w","fileList":[)" + e + "," + e.substr(0, e.size() - 1) +
             R"(,"url":"https://h/b"}]}]})",
         "osFileList[0].fileList[1].url"},
        // It outranks any other problem (the reader of the whole document would keep the last).
        {R"({"osFileList":[{"os":1,"fileList":[{"sha256":"x","sha256":"y"}]}]})",
         "osFileList[0].fileList[0].sha256"},
    };
    // The fourth row drops the closing brace of e and appends another url, so entry 1 has url
    // twice. Its label "w" matches nothing, yet the repeat is still refused.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(failure(row.text), kBad + row.message + " alanı birden fazla kez yazılmış.");
    }
    // Members the reader does not take may repeat.
    EXPECT_EQ(failure(R"({"a":1,"a":2,"osFileList":[{"b":1,"b":1,"os":"x","fileList":[]}]})"),
              "<accepted>");
}

// Each row names two entries and says whether the rules make them one file. `same` chooses between
// the expected message and "<accepted>".
TEST(ManifestReadFor, RefusesTwoEntriesForOneFile) {
    struct Row {
        std::string pathA, nameA, pathB, nameB;
        NameRules rules;
        bool same;
    };
    constexpr NameRules P = NameRules::Posix;
    constexpr NameRules W = NameRules::Windows;
    // Under Windows rules "I" matches "i" but "İ" does not, and a backslash equals a slash. A
    // slash inside the name joins it to the folder, so "" with "bin/a.dll" equals "bin" with
    // "a.dll" even under Posix rules.
    const Row rows[] = {
        {"bin", "a.dll", "bin", "a.dll", P, true},
        {"", "a.dll", "", "a.dll", W, true},
        {"bin", "a.dll", "BIN", "A.DLL", P, false},
        {"bin", "a.dll", "BIN", "A.DLL", W, true},
        {"raporlar", "şirket.xlsx", "RAPORLAR", "ŞİRKET.xlsx", W, false},
        {"raporlar", "şirket.xlsx", "RAPORLAR", "ŞIRKET.XLSX", W, true},
        {"bin\\x", "a.dll", "bin/x", "a.dll", P, false},
        {"bin\\x", "a.dll", "bin/x", "a.dll", W, true},
        {"", "bin/a.dll", "bin", "a.dll", P, true},
        // Win32 drops trailing dots and blanks of a component.
        {"bin. ", "a.dll.", "bin", "a.dll", W, true},
        {"bin. ", "a.dll.", "bin", "a.dll", P, false},
        {"ş. ", "ü", "Ş", "Ü", W, true},
        // NTFS compares one UTF-16 unit at a time: "ß" is not "SS".
        {"", "straße", "", "STRASSE", W, false},
        {"", "a.dll", "", "b.dll", W, false},
    };
    // The "other" entry between the two keeps the reported indices at 0 and 2.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pathA + "|" + r.nameA + " vs " + r.pathB + "|" + r.nameB);
        // The checked entry is the second OS entry; a duplicate in the first one, for another
        // platform, does not matter here.
        const std::string text = R"({"osFileList":[{"os":"linux","fileList":[)" +
                                 entryJson("", "x") + "," + entryJson("", "x") +
                                 R"(]},{"os":"windows","fileList":[)" +
                                 entryJson(r.pathA, r.nameA) + "," + entryJson("", "other") + "," +
                                 entryJson(r.pathB, r.nameB) + "]}]}";
        // Mirrors how the message shows an entry: "folder/name", or the name alone when the folder
        // is empty. Text appears as written, so "bin. " with "a.dll." shows as "bin. /a.dll.".
        const auto shown = [](const std::string& path, const std::string& name) {
            return path.empty() ? name : path + "/" + name;
        };
        EXPECT_EQ(failure(text, r.rules),
                  r.same ? kBad + "osFileList[1].fileList[0] (" + shown(r.pathA, r.nameA) +
                               ") ve osFileList[1].fileList[2] (" + shown(r.pathB, r.nameB) +
                               ") aynı dosyayı gösteriyor."
                         : "<accepted>");
    }
}

// The entries sit at indices 0 to 5 as a, b, c, B, A, b. Under Posix rules only b at 1 and b at 5
// match. Under Windows rules B at 3 repeats b at 1 and is read before A at 4, so the earliest
// second occurrence is the one named.
TEST(ManifestReadFor, NamesTheFirstRepeatInDocumentOrder) {
    std::string list;
    for (const char* name : {"a", "b", "c", "B", "A", "b"})
        list += (list.empty() ? "" : ",") + entryJson("", name);
    const std::string text = R"({"osFileList":[{"os":"windows","fileList":[)" + list + "]}]}";
    EXPECT_EQ(failure(text, NameRules::Posix),
              kBad + "osFileList[0].fileList[1] (b) ve osFileList[0].fileList[5] (b) aynı "
                     "dosyayı gösteriyor.");
    EXPECT_EQ(failure(text, NameRules::Windows),
              kBad + "osFileList[0].fileList[1] (b) ve osFileList[0].fileList[3] (B) aynı "
                     "dosyayı gösteriyor.");
}
