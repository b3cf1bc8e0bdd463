// Runs the real program in generator mode, without any display, in temporary release trees.

#include "release_tree.h"

#include "product_config.h"

#include <string>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <linux/capability.h>
#include <sys/prctl.h>

#include <gtest/gtest.h>

namespace {

// Outcome of one child run: exitCode stays -1 when the child did not finish and is set to -2 when
// it crashed, so neither can pass for a real exit status.
struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Root ignores folder and file permissions; a child without these two capabilities does not.
void dropPermissionOverride() {
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
}

RunResult runProgram(const QString& program, const QStringList& arguments, const QString& folder,
                     bool withoutPermissionOverride = false) {
    QProcess process;
    // Starts from the test's own environment and removes only the display variables, so everything
    // else the program reads still comes through.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No display of any kind: the generator must not need one.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(environment);
    // Relative paths the program uses, such as the default output file, resolve inside this
    // folder.
    process.setWorkingDirectory(folder);
    // The modifier runs in the child between fork and exec, so only the child loses the two
    // capabilities before the program starts.
    if (withoutPermissionOverride)
        process.setChildProcessModifier(dropPermissionOverride);
    process.start(program, arguments);
    RunResult result;
    // Thirty seconds, then a kill and up to five more seconds to reap the child; the result keeps
    // exitCode -1 and a marker in err.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        result.err = "<did not finish>";
        return result;
    }
    // A crash reports -2 instead of an exit code that means nothing after an abnormal exit; the
    // output is read only once the child has ended, so both streams are complete.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = process.readAllStandardOutput().toStdString();
    result.err += process.readAllStandardError().toStdString();
    return result;
}

RunResult runGenerator(const QStringList& arguments, const ReleaseTree& tree,
                       bool withoutPermissionOverride = false) {
    // Runs the updater binary that the build names, with the tree's root as working directory.
    return runProgram(UPDATER_BINARY, arguments, tree.root(), withoutPermissionOverride);
}

std::string canonical(const ReleaseTree& tree) {
    // The program prints the resolved root, so a temporary root reached through a symbolic link
    // would otherwise not match.
    return QDir(tree.root()).canonicalPath().toStdString();
}

// The banner printed at the top of every generator run, blank lines included.
const std::string kHeader = "\n"
                            "╔══════════════════════════════════════════════╗\n"
                            "║   Pelvoro Updater — JSON Generator           ║\n"
                            "╚══════════════════════════════════════════════╝\n"
                            "\n";

std::string fileEntry(const std::string& name, int size, const std::string& path,
                      const std::string& url, const char* sha256) {
    // One file object at the manifest's eight-space indent, with fields in the order name,
    // fileSize, path, url, sha256; nothing is escaped, so the arguments must need no JSON
    // escaping.
    return "        {\n"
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
           url +
           "\",\n"
           "          \"sha256\": \"" +
           sha256 +
           "\"\n"
           "        }";
}

// Whether a child without the permission override is really refused to read `path` (a folder for
// ls, a file for cat); some containers do not let a test drop capabilities.
bool permissionsHold(const QString& reader, const QString& path) {
    // Runs an ordinary reader such as ls or cat on the path, with the override dropped, from the
    // root folder; any nonzero exit counts as refused.
    return runProgram(reader, {path}, "/", true).exitCode != 0;
}

} // namespace

TEST(GeneratorProgram, ReleaseTreeGivesExactConsoleAndManifest) {
    // A second tree outside the first, used only as the target of a symbolic link to a folder.
    const ReleaseTree outside;
    outside.addFile("outside.txt", "abc");

    // Hidden files, a name with a space and Turkish letters, an ignored log, an empty folder, an
    // earlier manifest and four symbolic links: to a file, to a folder outside, to the tree itself
    // and to nothing.
    const ReleaseTree tree;
    tree.addFile(".env", "");
    tree.addFile(".hidden/.secret", "abc");
    tree.addFile("bin/app.dll", kFox);
    tree.addFile("bin/sub dir/Şirket Raporu ğüşıöç İ.txt", "abc");
    tree.addFile("logs/run.log", "noise");
    tree.addFolder("data/empty");
    tree.addFile("files.json", "earlier manifest");
    tree.addSymlink("link-to-file", "bin/app.dll");
    tree.addSymlink("bin/link-to-folder", outside.root());
    tree.addSymlink("loop", ".");
    tree.addSymlink("dangling", "nowhere");

    const QStringList arguments = {"--generate", "--ignore", "*.log", "--base-url",
                                   "https://cdn.example/app/"};
    const RunResult first = runGenerator(arguments, tree);
    // err is checked before the exit code so that a failing run shows its message.
    EXPECT_EQ(first.err, "");
    ASSERT_EQ(first.exitCode, 0);
    const std::string turkish = "Şirket Raporu ğüşıöç İ.txt";
    // None of the four links and not the empty folder appears, so the link to app.dll and the one
    // to the outside folder are not followed, and the self loop does not hang the scan; the label
    // defaults to windows and files come sorted by path.
    EXPECT_EQ(first.out, kHeader + "  Root dir : " + canonical(tree) +
                             "\n"
                             "  OS label : windows\n"
                             "  Base URL : https://cdn.example/app\n"
                             "  Output   : files.json\n"
                             "  Ignoring : *.log\n"
                             "\n"
                             "  ADD   .env  (0 B)\n"
                             "  ADD   .hidden/.secret  (3 B)\n"
                             "  ADD   bin/app.dll  (43 B)\n"
                             "  ADD   bin/sub dir/" +
                             turkish +
                             "  (3 B)\n"
                             "  SKIP  logs/run.log\n"
                             "\n"
                             "  Scanned : 4 file(s)\n"
                             "  Ignored : 2 file(s)\n"
                             "\n"
                             "  ✓ Written → files.json\n"
                             "\n");
    // Each entry splits the relative path into name and folder, with "" for the root; a URL joins
    // base and path with one slash and keeps spaces and Turkish letters unencoded, runCommands is
    // empty without --run, and no newline follows the last brace.
    const std::string manifest =
        "{\n"
        "  \"osFileList\": [\n"
        "    {\n"
        "      \"os\": \"windows\",\n"
        "      \"fileList\": [\n" +
        fileEntry(".env", 0, "", "https://cdn.example/app/.env", kSha256Empty) + ",\n" +
        fileEntry(".secret", 3, ".hidden", "https://cdn.example/app/.hidden/.secret", kSha256Abc) +
        ",\n" + fileEntry("app.dll", 43, "bin", "https://cdn.example/app/bin/app.dll", kSha256Fox) +
        ",\n" +
        fileEntry(turkish, 3, "bin/sub dir", "https://cdn.example/app/bin/sub dir/" + turkish,
                  kSha256Abc) +
        "\n"
        "      ],\n"
        "      \"runCommands\": []\n"
        "    }\n"
        "  ]\n"
        "}";
    EXPECT_EQ(tree.read("files.json").toStdString(), manifest);

    // The same folder gives the same bytes again; the manifest just written is skipped.
    const RunResult second = runGenerator(arguments, tree);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.out, first.out);
    // Byte for byte the same file, not just the same console output.
    EXPECT_EQ(tree.read("files.json").toStdString(), manifest);
}

TEST(GeneratorProgram, OutputIntoMissingFolderAndOtherLabel) {
    const ReleaseTree tree;
    tree.addFile("a.txt", "abc");
    // The options come before -g, and the output names two folders that do not exist yet, which
    // the program must create.
    const RunResult result =
        runGenerator({"--output", "out/2025/files.json", "-g", "--os", "linux"}, tree);
    EXPECT_EQ(result.err, "");
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("  Output   : out/2025/files.json\n"), std::string::npos);
    EXPECT_NE(result.out.find("\n  ✓ Written → out/2025/files.json\n\n"), std::string::npos);
    const std::string manifest = tree.read("out/2025/files.json").toStdString();
    EXPECT_NE(manifest.find("\"os\": \"linux\""), std::string::npos) << manifest;
    // Without --base-url the URL is the build's default base joined to the file name by one slash.
    EXPECT_NE(manifest.find("\"url\": \"" PELVORO_DOWNLOAD_BASE_URL "/a.txt\""), std::string::npos)
        << manifest;
}

TEST(GeneratorProgram, HelpPrintsUsageAndExitsZero) {
    const ReleaseTree tree;
    const RunResult result = runGenerator({"-g", "-h"}, tree);
    EXPECT_EQ(result.exitCode, 0);
    // rfind from position 0 can only match at the start, so this checks that stdout begins with
    // the usage line.
    EXPECT_EQ(result.out.rfind("Usage: velmorant_updater --generate [options]\n", 0), 0u)
        << result.out;
    EXPECT_NE(result.out.find("--base-url <url>"), std::string::npos);
    EXPECT_EQ(result.err, "");
    // Help ends the run before any scan, so no manifest is written.
    EXPECT_FALSE(tree.exists("files.json"));
}

TEST(GeneratorProgram, NameThatIsNotUtf8FailsWithOneLine) {
    const ReleaseTree tree;
    tree.addFile("files.json", "earlier manifest");
    tree.addFile("a.txt", "abc");
    // The name is given as raw bytes, Latin-1 ones that are not valid UTF-8.
    tree.addRawFile("r\xE9sum\xE9.txt", "latin-1 name");
    const RunResult result = runGenerator({"-g"}, tree);
    EXPECT_NE(result.exitCode, 0);
    // The single stderr line names the full path, with each byte that is not UTF-8 shown as a \x
    // escape.
    EXPECT_EQ(result.err, "Error: file name is not valid UTF-8: \"" + canonical(tree) +
                              "/r\\xE9sum\\xE9.txt\"\n");
    EXPECT_EQ(result.out.find("Scanned"), std::string::npos);
    // The run stops before writing, so the earlier manifest keeps its bytes.
    EXPECT_EQ(tree.read("files.json"), "earlier manifest");
}

TEST(GeneratorProgram, UnreadableFolderFailsAndKeepsEarlierManifest) {
    const ReleaseTree tree;
    tree.addFile("files.json", "earlier manifest");
    tree.addFile("a.txt", "abc");
    tree.addFile("locked/inside.txt", "abc");
    const QString locked = tree.root() + "/locked";
    // With no permissions at all, the folder can be neither listed nor entered.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    // When even a plain ls can read it, the child still has the override here, so the test
    // restores the permissions and skips.
    if (!permissionsHold("/bin/ls", locked)) {
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        GTEST_SKIP() << "cannot run a child that is refused an unreadable folder here";
    }
    const RunResult result = runGenerator({"-g"}, tree, true);
    // Restored right after the run, whatever the checks below find.
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(result.err,
              "Error: cannot read folder \"" + canonical(tree) + "/locked\": Permission denied\n");
    EXPECT_EQ(result.out.find("Scanned"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Written"), std::string::npos);
    EXPECT_EQ(tree.read("files.json"), "earlier manifest");
    // Hidden is included so that a leftover temporary manifest in the root would show up, even one
    // whose name starts with a dot.
    EXPECT_EQ(QDir(tree.root()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"a.txt", "files.json"}));
}

TEST(GeneratorProgram, UnreadableFileFailsWhenHashing) {
    const ReleaseTree tree;
    tree.addFile("files.json", "earlier manifest");
    tree.addFile("a.txt", "abc");
    tree.addFile("secret.bin", "abc");
    const QString secret = tree.root() + "/secret.bin";
    ASSERT_TRUE(QFile::setPermissions(secret, QFileDevice::Permissions()));
    if (!permissionsHold("/bin/cat", secret))
        GTEST_SKIP() << "cannot run a child that is refused an unreadable file here";

    // Hashing must open each file, so the unreadable one fails the run before the summary, and the
    // earlier manifest stays.
    const RunResult hashing = runGenerator({"-g"}, tree, true);
    EXPECT_NE(hashing.exitCode, 0);
    EXPECT_EQ(hashing.err, "Error: cannot read file \"" + canonical(tree) +
                               "/secret.bin\": Permission denied\n");
    EXPECT_EQ(hashing.out.find("Scanned"), std::string::npos);
    EXPECT_EQ(tree.read("files.json"), "earlier manifest");

    // Without hashing only the size is needed, which the file system gives without reading.
    const RunResult sizing = runGenerator({"-g", "--no-hash"}, tree, true);
    EXPECT_EQ(sizing.exitCode, 0) << sizing.err;
    // The unreadable file still shows its size of 3 B.
    EXPECT_NE(sizing.out.find("  ADD   secret.bin  (3 B)\n"), std::string::npos);
}
