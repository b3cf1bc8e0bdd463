/*
 * Runs the generator inside a fresh temporary release folder and compares its console output and
 * the manifest it writes, byte for byte or by searching for key fragments. The GeneratorRun
 * fixture makes the ReleaseTree root the current directory for the whole test and restores the
 * earlier one afterwards, so relative output paths and the "Root dir" line resolve inside the
 * tree. `run` expects a zero return, while `failure` catches GeneratorError and also hands back
 * whatever was printed before the throw. `entry` rebuilds one manifest file-list element with the
 * generator's exact indentation, so expected manifests can be assembled piece by piece.
 */
#include "generator_error.h"
#include "generator_run.h"
#include "release_tree.h"

#include "product_config.h"

#include <sstream>
#include <string>

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Banner printed before anything else on every successful run, with one blank line before and
// after it; each full expected console text starts with it.
const std::string kBox = "\n"
                         "╔══════════════════════════════════════════════╗\n"
                         "║   Pelvoro Updater — JSON Generator           ║\n"
                         "╚══════════════════════════════════════════════╝\n"
                         "\n";

// Runs the generator in its own release folder (the current directory during the run).
class GeneratorRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before switching so TearDown can put it back; ASSERT stops the test if the switch
        // fails, instead of letting the generator scan the wrong folder.
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_tree.root()));
    }
    // Restores the directory that was current before SetUp, so the next test starts from the same
    // place.
    void TearDown() override { QDir::setCurrent(m_previous); }

    // EXPECT rather than ASSERT, so the captured output is still returned and compared even when
    // the exit code is wrong.
    std::string run(const QStringList& arguments) {
        std::ostringstream out;
        EXPECT_EQ(runGenerator(arguments, out), 0);
        return out.str();
    }

    // The failure text, with the console output so far in `out`.
    std::string failure(const QStringList& arguments, std::string& out) {
        // The output is captured on both paths; when nothing throws, the sentinel "<no failure>"
        // makes any later message check fail visibly.
        std::ostringstream stream;
        try {
            runGenerator(arguments, stream);
        } catch (const GeneratorError& e) {
            out = stream.str();
            return e.what();
        }
        out = stream.str();
        return "<no failure>";
    }

    // The "Root dir" line is expected to show the current directory as Qt reports it, which is the
    // tree root after SetUp.
    std::string root() const { return QDir::current().path().toStdString(); }

    // A new temporary tree per test; it is removed when the fixture is destroyed.
    ReleaseTree m_tree;
    QString m_previous;
};

// Indentation is eight spaces for the braces and ten for the keys, matching a fileList element.
// For example, entry("x.bin", 0, "a", ...) gives name "x.bin" and path "a".
std::string entry(const std::string& name, long long size, const std::string& path,
                  const std::string& url, const char* sha256, bool last) {
    std::string text = "        {\n"
                       "          \"name\": \"" +
                       name +
                       "\",\n"
                       "          \"fileSize\": " +
                       std::to_string(size) +
                       ",\n"
                       "          \"path\": \"" +
                       path +
                       "\",\n"
                       "          \"url\": \"" +
                       url + "\"";
    // A null digest leaves the "sha256" key out, as --no-hash does.
    if (sha256 != nullptr)
        text += std::string(",\n          \"sha256\": \"") + sha256 + "\"";
    // Only the last element of a list has no trailing comma.
    return text + "\n        }" + (last ? "\n" : ",\n");
}

} // namespace

// Width is counted in code points, so each box-drawing character counts as one even though it
// takes several UTF-8 bytes; blank lines are skipped and exactly three box lines must remain.
TEST(GeneratorBox, LinesAreFortyEightCharacters) {
    std::istringstream lines(kBox);
    std::string line;
    int boxLines = 0;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        ++boxLines;
        EXPECT_EQ(QString::fromStdString(line).toUcs4().size(), 48) << line;
    }
    EXPECT_EQ(boxLines, 3);
}

// Files are added out of order. "files.json" is the default output, so the earlier manifest is
// counted as ignored without a SKIP line: Ignored 2 is a/debug.log plus files.json, and Scanned 5
// counts only the added files.
TEST_F(GeneratorRun, ConsoleAndManifestAreByteExactAndSorted) {
    m_tree.addFile("b.txt", "abc");
    m_tree.addFile("a/x.bin", "");
    m_tree.addFile("a.txt", kFox);
    m_tree.addFile("a b.txt", "abc");
    m_tree.addFile("Z.txt", "");
    m_tree.addFile("a/debug.log", "noise");
    m_tree.addFile("files.json", "old");

    // Both --ignore values are split on commas, trimmed, and empty items dropped. Repeated --run
    // values keep their order, and a comma inside one is not split. The trailing "/" of the base
    // URL is removed.
    const std::string out =
        run({"--ignore", " *.log ,", "--generate", "--base-url", "https://h/app/", "--os", "linux",
             "--run", "setup.exe /S", "--run", "b, c", "--ignore", "nothing, x\\y"});
    EXPECT_EQ(out, kBox + "  Root dir : " + root() +
                       "\n"
                       "  OS label : linux\n"
                       "  Base URL : https://h/app\n"
                       "  Output   : files.json\n"
                       // As given, before each "\" becomes "/".
                       "  Ignoring : *.log, nothing, x\\y\n"
                       "  Commands : setup.exe /S | b, c\n"
                       "\n"
                       // C order: upper case first, " " and "." before "/".
                       "  ADD   Z.txt  (0 B)\n"
                       "  ADD   a b.txt  (3 B)\n"
                       "  ADD   a.txt  (43 B)\n"
                       "  SKIP  a/debug.log\n"
                       "  ADD   a/x.bin  (0 B)\n"
                       "  ADD   b.txt  (3 B)\n"
                       "\n"
                       "  Scanned : 5 file(s)\n"
                       "  Ignored : 2 file(s)\n"
                       "\n"
                       "  ✓ Written → files.json\n"
                       "\n");
    // Entries follow the console order. "path" is the folder part and "name" the base name, and
    // the URL is base URL plus relative path with the space left unescaped.
    const std::string manifest =
        "{\n"
        "  \"osFileList\": [\n"
        "    {\n"
        "      \"os\": \"linux\",\n"
        "      \"fileList\": [\n" +
        entry("Z.txt", 0, "", "https://h/app/Z.txt", kSha256Empty, false) +
        entry("a b.txt", 3, "", "https://h/app/a b.txt", kSha256Abc, false) +
        entry("a.txt", 43, "", "https://h/app/a.txt", kSha256Fox, false) +
        entry("x.bin", 0, "a", "https://h/app/a/x.bin", kSha256Empty, false) +
        entry("b.txt", 3, "", "https://h/app/b.txt", kSha256Abc, true) +
        "      ],\n"
        "      \"runCommands\": [\n"
        "        \"setup.exe /S\",\n"
        "        \"b, c\"\n"
        "      ]\n"
        "    }\n"
        "  ]\n"
        "}";
    // The manifest ends at the closing brace, with no final line feed.
    EXPECT_EQ(m_tree.read("files.json").toStdString(), manifest);
}

// With no options besides -g, the OS label is "windows", the base URL comes from the
// PELVORO_DOWNLOAD_BASE_URL macro and the output is files.json. The Ignoring and Commands lines
// are left out, and an empty list leaves two blank lines in a row.
TEST_F(GeneratorRun, EmptyFolderGivesEmptyListAndDefaults) {
    const std::string out = run({"-g"});
    EXPECT_EQ(out, kBox + "  Root dir : " + root() +
                       "\n"
                       "  OS label : windows\n"
                       "  Base URL : " PELVORO_DOWNLOAD_BASE_URL "\n"
                       "  Output   : files.json\n"
                       "\n"
                       "\n"
                       "  Scanned : 0 file(s)\n"
                       "  Ignored : 0 file(s)\n"
                       "\n"
                       "  ✓ Written → files.json\n"
                       "\n");
    // Empty arrays are written inline as "[]".
    EXPECT_EQ(m_tree.read("files.json").toStdString(), "{\n"
                                                       "  \"osFileList\": [\n"
                                                       "    {\n"
                                                       "      \"os\": \"windows\",\n"
                                                       "      \"fileList\": [],\n"
                                                       "      \"runCommands\": []\n"
                                                       "    }\n"
                                                       "  ]\n"
                                                       "}");
}

TEST_F(GeneratorRun, EarlierManifestIsSkippedOnlyWhenOutputNamesIt) {
    m_tree.addFile("out/list.json", "old");
    // "out\list.json" names the same file as out/list.json once "\" becomes "/", so the earlier
    // manifest there is skipped and counted as ignored.
    std::string out = run({"-g", "--output", "out\\list.json", "--no-hash"});
    EXPECT_EQ(out.find("list.json  ("), std::string::npos) << out;
    EXPECT_NE(out.find("  Scanned : 0 file(s)\n  Ignored : 1 file(s)\n"), std::string::npos);

    // "./x" is not the relative path of the earlier manifest, so it is listed like any file.
    m_tree.addFile("files.json", "old");
    // "./files.json" is compared as given, so the old files.json is scanned and its three bytes
    // are listed.
    out = run({"-g", "--output", "./files.json", "--no-hash"});
    EXPECT_NE(out.find("  ADD   files.json  (3 B)\n"), std::string::npos) << out;
    EXPECT_NE(m_tree.read("files.json")
                  .toStdString()
                  .find("\"name\": \"files.json\",\n"
                        "          \"fileSize\": 3,"),
              std::string::npos);
}

// On this platform "\" is an ordinary byte in a file name, but the generator still treats it as a
// separator in the shown path, the manifest path and the URL, while hashing the real file's
// contents.
TEST_F(GeneratorRun, BackslashInANameIsASeparatorButTheFileIsStillRead) {
    m_tree.addFile("a\\b/c.txt", "abc");
    m_tree.addFile("d\\e.txt", "");
    const std::string out = run({"-g", "--base-url", "u"});
    EXPECT_NE(out.find("  ADD   a/b/c.txt  (3 B)\n  ADD   d/e.txt  (0 B)\n"), std::string::npos)
        << out;
    const std::string manifest = m_tree.read("files.json").toStdString();
    EXPECT_NE(manifest.find(entry("c.txt", 3, "a/b", "u/a/b/c.txt", kSha256Abc, false)),
              std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find(entry("e.txt", 0, "d", "u/d/e.txt", kSha256Empty, true)),
              std::string::npos)
        << manifest;
}

TEST_F(GeneratorRun, NoHashLeavesOutTheDigest) {
    m_tree.addFile("a.txt", "abc");
    run({"-g", "--no-hash"});
    const std::string manifest = m_tree.read("files.json").toStdString();
    // The size is still written, now followed by a comma and the next key.
    EXPECT_NE(manifest.find("\"fileSize\": 3,"), std::string::npos);
    EXPECT_EQ(manifest.find("sha256"), std::string::npos) << manifest;
}

TEST_F(GeneratorRun, LargeFileIsHashedAcrossManyReads) {
    m_tree.addFile("big.bin", QByteArray(1000000, 'a'));
    const std::string out = run({"-g"});
    // 1000000 / 1024 = 976.5625, shown with one decimal as 976.6 KB. The digest must equal the
    // standard vector for the whole content.
    EXPECT_NE(out.find("  ADD   big.bin  (976.6 KB)\n"), std::string::npos) << out;
    const std::string manifest = m_tree.read("files.json").toStdString();
    EXPECT_NE(manifest.find(std::string("\"sha256\": \"") + kSha256MillionA + "\""),
              std::string::npos);
}

TEST_F(GeneratorRun, OutputIntoMissingFoldersReplacesContent) {
    m_tree.addFile("a.txt", "abc");
    // Both missing folders, out and out/deep, must be created before the manifest is written.
    run({"-g", "--output", "out/deep/files.json"});
    ASSERT_TRUE(m_tree.exists("out/deep/files.json"));
    const QByteArray first = m_tree.read("out/deep/files.json");
    EXPECT_NE(first.indexOf("\"url\": \"" PELVORO_DOWNLOAD_BASE_URL "/a.txt\""), -1);

    // Second run: the earlier manifest is skipped, and the result is the same bytes.
    run({"-g", "--output", "out/deep/files.json"});
    // The earlier manifest at the output path is skipped, so the second run lists exactly the same
    // files.
    EXPECT_EQ(m_tree.read("out/deep/files.json"), first);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(m_tree.root() + "/out/deep").entryList(QDir::Files | QDir::Hidden),
              QStringList({"files.json"}));
}

TEST_F(GeneratorRun, SpecialFilesAreNotListedAndDoNotBlock) {
    m_tree.addFile("a.txt", "abc");
    // Reading a FIFO would wait for a writer forever.
    ASSERT_EQ(mkfifo((m_tree.root() + "/pipe").toLocal8Bit().constData(), 0600), 0);
    const std::string out = run({"-g"});
    EXPECT_EQ(out.find("pipe"), std::string::npos) << out;
    EXPECT_NE(out.find("  Scanned : 1 file(s)\n  Ignored : 0 file(s)\n"), std::string::npos);
}

// Each case must throw a message on a single line, before the summary and the "Written" line are
// printed, and must leave the earlier files.json unchanged.
TEST_F(GeneratorRun, FailuresNameThePathAndLeaveTheManifestUntouched) {
    m_tree.addFile("files.json", "earlier manifest");
    m_tree.addFile("a.txt", "abc");
    m_tree.addFolder("folder");
    const struct {
        const char* name;
        QStringList arguments;
        std::string badName;
        const char* expected;
    } cases[] = {
        {"name not UTF-8", {"-g"}, "bad\xFFname.txt", "not valid UTF-8: \""},
        {"output below a file",
         {"-g", "--output", "a.txt/files.json"},
         "",
         "cannot create folder \""},
        {"output is a folder", {"-g", "--output", "folder"}, "", "cannot write \"folder\": "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The non-UTF-8 file is created only for the case that needs it and unlinked afterwards,
        // so later cases scan a valid tree.
        if (!c.badName.empty())
            m_tree.addRawFile(c.badName, "x");
        std::string out;
        const std::string message = failure(c.arguments, out);
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos);
        EXPECT_EQ(out.find("Scanned"), std::string::npos);
        EXPECT_EQ(out.find("Written"), std::string::npos);
        EXPECT_EQ(m_tree.read("files.json"), "earlier manifest");
        if (!c.badName.empty()) {
            // The full path is given, with the bad byte shown escaped as "\xFF".
            EXPECT_NE(message.find(root() + "/bad\\xFFname.txt"), std::string::npos) << message;
            ASSERT_EQ(::unlink((m_tree.root().toStdString() + "/" + c.badName).c_str()), 0);
        }
    }
    // After all cases no stray file is left in the root. The folder is not listed, because only
    // files are asked for.
    EXPECT_EQ(QDir(m_tree.root()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"a.txt", "files.json"}));
}

TEST_F(GeneratorRun, HelpPrintsUsageAndWritesNothing) {
    // --help wins over --generate: only the usage text is printed and no manifest is written.
    const std::string out = run({"--generate", "--help"});
    EXPECT_EQ(out, generatorUsage());
    EXPECT_NE(out.find("--no-hash"), std::string::npos);
    // The usage text names the updater's reserved log file and folder.
    EXPECT_NE(out.find("\"updater.log\""), std::string::npos);
    EXPECT_NE(out.find("\".updater\""), std::string::npos);
    EXPECT_FALSE(m_tree.exists("files.json"));
}

// Under the default windows label, updater.log at the root and anything under .updater are skipped
// whatever their case. logs/updater.log and updater.log.1 are ordinary files. Scanned 2 and
// Ignored 4 follow from that.
TEST_F(GeneratorRun, TheUpdaterOwnNamesAreLeftOut) {
    for (const char* file : {"updater.log", ".updater/pelvoro2.part", ".updater/lock",
                             "Updater.LOG", "logs/updater.log", "updater.log.1"})
        m_tree.addFile(file, "x");
    std::string out = run({"-g", "--no-hash"});
    EXPECT_NE(out.find("  SKIP  .updater/lock\n"
                       "  SKIP  .updater/pelvoro2.part\n"
                       "  SKIP  Updater.LOG\n"
                       "  ADD   logs/updater.log  (1 B)\n"
                       "  SKIP  updater.log\n"
                       "  ADD   updater.log.1  (1 B)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  Scanned : 2 file(s)\n  Ignored : 4 file(s)\n"), std::string::npos);
    // No entry may have ".updater" as its path.
    EXPECT_EQ(m_tree.read("files.json").indexOf("\"path\": \".updater\""), -1);

    // Linux compares names exactly: there "Updater.LOG" is an ordinary file.
    out = run({"-g", "--no-hash", "--os", "linux"});
    EXPECT_NE(out.find("  ADD   Updater.LOG  (1 B)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  SKIP  updater.log\n"), std::string::npos) << out;
}

// A line feed and U+0085 in a nested name stop the whole run even though a.txt is valid. The
// message escapes each byte as \xNN so it stays on one line.
TEST_F(GeneratorRun, AControlCharacterInAPathStopsTheRun) {
    m_tree.addFile("files.json", "earlier manifest");
    m_tree.addFile("a.txt", "abc");
    m_tree.addFolder("sub");
    m_tree.addRawFile("sub/x\nINFO y\xc2\x85.txt", "x");
    std::string out;
    const std::string message = failure({"-g"}, out);
    // The message has exactly this form: a fixed prefix and the quoted absolute path with each
    // byte escaped.
    EXPECT_EQ(message, "file name holds a control character: \"" + root() +
                           "/sub/x\\x0AINFO y\\xC2\\x85.txt\"");
    EXPECT_EQ(out.find("Written"), std::string::npos);
    EXPECT_EQ(m_tree.read("files.json"), "earlier manifest");

    // Left out by a pattern, it is not listed and shown escaped.
    out = run({"-g", "--ignore", "*INFO*"});
    EXPECT_NE(out.find("  SKIP  sub/x\\x0AINFO y\\xC2\\x85.txt\n"), std::string::npos) << out;
}
