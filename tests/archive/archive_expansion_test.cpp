// The expansion step against real archives (Python's zipfile, the zip tool, and archives written
// field by field where a real tool would not lie), the real unzip and a real file system.
#include "app_exception.h"
#include "archive_expansion.h"
#include "archive_inspection.h"
#include "memory_byte_source.h"
#include "opened_archive.h"
#include "zip_builder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// One member for pythonZip. By default it is a Unix-made (system 3) regular file with mode 0644,
// kept in the upper 16 bits of the external attributes, where ZIP keeps Unix modes.
struct Member {
    QString name;
    QByteArray data;
    int system = 3;
    quint32 attributes = 0100644u << 16;
};

class ArchiveExpansionTest : public ::testing::Test {
protected:
    // Expansions resolve paths against m_work, and most tests expand into its pkg folder, so both
    // exist before each test; the temporary root goes away with the fixture.
    void SetUp() override {
        m_work = m_root.path() + "/work";
        ASSERT_TRUE(QDir().mkpath(m_work + "/pkg"));
    }

    // A real archive written by Python's zipfile (deflated), at `path`.
    void pythonZip(const QString& path, const QList<Member>& members) const {
        // Each member becomes a JSON object. The data goes as Base64 so that any bytes survive
        // JSON, and the attributes go as a double, which holds every 32-bit value exactly, for the
        // script to turn back with int().
        QJsonArray spec;
        for (const Member& m : members) {
            spec.append(QJsonObject{{"name", m.name},
                                    {"data", QString::fromLatin1(m.data.toBase64())},
                                    {"system", m.system},
                                    {"attr", double(m.attributes)}});
        }
        // The members go through a file: one argument may not exceed 128 KiB.
        const QString specFile = m_root.path() + "/spec.json";
        writeFile(specFile, QJsonDocument(spec).toJson(QJsonDocument::Compact));
        // The script gives every member an explicit ZipInfo, so the creating system and external
        // attributes come out exactly as the Member says; this lets tests fake symbolic links,
        // FIFOs and Windows entries.
        run(TEST_PYTHON, {"-c",
                          "import base64, json, sys, zipfile\n"
                          "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                          "    for m in json.load(open(sys.argv[2])):\n"
                          "        info = zipfile.ZipInfo(m['name'])\n"
                          "        info.create_system = m['system']\n"
                          "        info.external_attr = int(m['attr'])\n"
                          "        info.compress_type = zipfile.ZIP_DEFLATED\n"
                          "        z.writestr(info, base64.b64decode(m['data']))\n",
                          path, specFile});
    }

    // Writes a hand-made archive byte for byte, for cases such as wrong declared sizes or extra
    // fields that Python would not produce.
    void builtZip(const QString& path, const BuiltArchive& archive) const {
        const std::vector<std::uint8_t> bytes = archive.bytes();
        writeFile(path,
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    }

    // Fails the test unless the program ends with exit code 0 within 60 seconds, and shows its
    // standard error if it does not. A failed ASSERT here ends only this helper, so the calling
    // test goes on.
    static void run(const QString& program, const QStringList& arguments,
                    const QString& folder = {}) {
        QProcess process;
        process.setWorkingDirectory(folder);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForFinished(60'000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }

    static QByteArray readFile(const QString& path) {
        QFile file(path);
        // A file that cannot be opened reads as "<missing>", which no expected content equals, so
        // a missing file fails the comparison visibly.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Every file and folder below `folder`, relative and sorted.
    static QStringList tree(const QString& folder) {
        QStringList found;
        // Hidden and system entries are included so that nothing written escapes the comparison.
        // Without FollowSymlinks a symbolic link is listed, but its target's content is not.
        QDirIterator it(folder,
                        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(folder).relativeFilePath(it.next());
        // Sorting makes two snapshots comparable whatever order the directory yields.
        found.sort();
        return found;
    }

    // Result of one expansion; when it failed, result stays default-constructed.
    struct Outcome {
        ArchiveExpansionResult result;
        QString failure; // empty on success
    };

    // QCoro's waitFor does not return when the awaited task throws: the failure is caught inside.
    static QCoro::Task<Outcome> settle(QCoro::Task<ArchiveExpansionResult> task) {
        Outcome outcome;
        try {
            // An exception from the task rises at this co_await, so for any std::exception the
            // coroutine still reaches co_return and waitFor gets an Outcome.
            outcome.result = co_await std::move(task);
        } catch (const std::exception& error) {
            outcome.failure = QString::fromStdString(failureText(error));
        }
        co_return outcome;
    }

    // Runs the coroutine to completion on this thread under POSIX name rules. folder is relative
    // to m_work: "pkg" for the pkg folder, or "" for m_work itself.
    Outcome attempt(const QString& archive, const QString& folder, const ArchiveLimits& limits) {
        return QCoro::waitFor(
            settle(expandArchive(archive, m_work, folder, NameRules::Posix, limits)));
    }

    ArchiveExpansionResult expand(const QString& archive, const QString& folder,
                                  const ArchiveLimits& limits = {}) {
        // A failure is recorded, but the default result is still returned so that the caller's own
        // checks run too.
        const Outcome outcome = attempt(archive, folder, limits);
        EXPECT_EQ(outcome.failure, "");
        return outcome.result;
    }

    // The failure text of an expansion that must fail.
    QString failure(const QString& archive, const QString& folder,
                    const ArchiveLimits& limits = {}) {
        const QString text = attempt(archive, folder, limits).failure;
        // "<no failure>" stands in for an empty text, so an unexpected success shows plainly in
        // equality and startsWith checks.
        return text.isEmpty() ? QStringLiteral("<no failure>") : text;
    }

    QTemporaryDir m_root;
    QString m_work;
};

// Start of every failure text as failureText renders it; AppException::what() lacks the leading
// "Exception: ", as the checkExpanded test shows.
const QString prefix = QStringLiteral("Exception: Zip açma başarısız: ");

} // namespace

TEST_F(ArchiveExpansionTest, ExpandsAPythonArchiveOverWhatIsThere) {
    // The archive sits inside its own destination and holds a folder entry, a UTF-8 text, a
    // 200000-byte member and a non-ASCII name.
    const QString archive = m_work + "/pkg/pack.zip";
    pythonZip(archive, {{"inner/", ""},
                        {"inner/readme.txt", "içerik"},
                        {"top.txt", "top"},
                        {"Ürün ş.txt", QByteArray(200'000, 'x')}});
    // A longer existing file must be replaced, not written over in place: a leftover tail would
    // make readFile return more than "top".
    writeFile(m_work + "/pkg/top.txt", "old content, longer than the new one");

    const ArchiveExpansionResult result = expand(archive, "pkg");
    // Folder entries such as "inner/" are not listed, and each path starts with the destination
    // folder.
    EXPECT_EQ(result.writtenFiles,
              QStringList({"pkg/inner/readme.txt", "pkg/top.txt", "pkg/Ürün ş.txt"}));
    EXPECT_EQ(result.warning, "");
    // Only file contents count: 200000 + 3 + 7, because "içerik" is 7 bytes in UTF-8 (ç takes
    // two), giving 200010.
    EXPECT_EQ(result.expandedBytes, 200'000u + 3 + QByteArray("içerik").size());
    EXPECT_EQ(readFile(m_work + "/pkg/inner/readme.txt"), "içerik");
    EXPECT_EQ(readFile(m_work + "/pkg/top.txt"), "top");
    EXPECT_EQ(readFile(m_work + "/pkg/Ürün ş.txt").size(), 200'000);
    EXPECT_EQ(readFile(archive).left(2), "PK"); // the archive stays
}

TEST_F(ArchiveExpansionTest, ExpandsAnArchiveOfTheZipTool) {
    // The release tree is built outside m_work, so only the archive lands there.
    const QString source = m_root.path() + "/release";
    ASSERT_TRUE(QDir().mkpath(source + "/lib/plugins"));
    writeFile(source + "/lib/plugins/p.dll", QByteArray(50'000, 'p'));
    writeFile(source + "/app.exe", "MZ");
    run("zip", {"-q", "-r", m_work + "/release.zip", "."}, source);

    // With "" the files land straight in m_work; zip -r also stores folder entries, which are not
    // among the two written files.
    const ArchiveExpansionResult result = expand(m_work + "/release.zip", "");
    EXPECT_EQ(result.writtenFiles.size(), 2);
    EXPECT_TRUE(result.writtenFiles.contains("lib/plugins/p.dll"));
    EXPECT_EQ(readFile(m_work + "/lib/plugins/p.dll"), QByteArray(50'000, 'p'));
    EXPECT_EQ(readFile(m_work + "/app.exe"), "MZ");
}

// unzip ends with its warning code 1 after expanding such an archive completely.
TEST_F(ArchiveExpansionTest, BackslashSeparatorsFromWindowsAreAWarning) {
    const QString archive = m_work + "/pkg/win.zip";
    // System 0 marks MS-DOS and 0x20 is its archive attribute, so unzip reads the backslashes as
    // separators.
    pythonZip(archive, {{"dir\\sub\\f.txt", "f", 0, 0x20}, {"top.txt", "t", 0, 0x20}});

    const ArchiveExpansionResult result = expand(archive, "pkg");
    // unzip's warning exit becomes result.warning; it does not fail the expansion.
    EXPECT_TRUE(result.warning.contains("backslashes")) << result.warning.toStdString();
    EXPECT_EQ(result.writtenFiles, QStringList({"pkg/dir/sub/f.txt", "pkg/top.txt"}));
    EXPECT_EQ(readFile(m_work + "/pkg/dir/sub/f.txt"), "f");
}

// Neither the archive's name nor the destination's is read as a pattern.
TEST_F(ArchiveExpansionTest, NamesAreTakenLiterally) {
    // Brackets and * are glob characters for unzip, and the folder name carries them too.
    const QString folder = "plugins[x64]";
    ASSERT_TRUE(QDir().mkpath(m_work + "/" + folder));
    // Each archive holds one file named after it, so the output shows which archive was actually
    // read.
    for (const QString name : {"a.zip", "[a].zip", "*.zip"})
        pythonZip(m_work + "/" + folder + "/" + name, {{"from " + name + ".txt", name.toUtf8()}});

    EXPECT_EQ(expand(m_work + "/" + folder + "/[a].zip", folder).writtenFiles,
              QStringList{folder + "/from [a].zip.txt"});
    EXPECT_EQ(expand(m_work + "/" + folder + "/*.zip", folder).writtenFiles,
              QStringList{folder + "/from *.zip.txt"});
    // As patterns, "[a].zip" would match a.zip and "*.zip" all three archives; the tree holds only
    // the two intended files and no "from a.zip.txt".
    EXPECT_EQ(tree(m_work + "/" + folder),
              QStringList({"*.zip", "[a].zip", "a.zip", "from *.zip.txt", "from [a].zip.txt"}));
}

// Each of these is refused before anything is written.
TEST_F(ArchiveExpansionTest, RefusesArchivesThatWouldWriteWhereTheyShouldNot) {
    // The symbolic-link member points here, so the folder must stay empty.
    const QString outside = m_root.path() + "/outside";
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString encrypted = m_root.path() + "/enc";
    ASSERT_TRUE(QDir().mkpath(encrypted));
    writeFile(encrypted + "/secret.txt", "s");
    // zip -P writes an encrypted member, which must be refused by name.
    run("zip", {"-q", "-P", "password", m_work + "/pkg/encrypted.zip", "secret.txt"}, encrypted);
    const std::string stored = "a.txt";
    // The stored name is harmless, but the central directory adds a Unicode path extra field (id
    // 0x7075, version 1, the CRC of the 5-byte stored name, then the path) naming "../escape.txt";
    // the refusal shows that this path is checked too.
    builtZip(
        m_work + "/pkg/unicode.zip",
        BuiltArchive{
            {{.name = stored,
              .data = "u",
              .centralExtra = extraField(
                  0x7075, std::string(1, '\1') +
                              le(crc32(0, reinterpret_cast<const Bytef*>(stored.data()), 5), 4) +
                              "../escape.txt")}}});
    // 1 MiB of zeros, deflated, but declared as 10 bytes, so the header understates what the
    // member expands to.
    builtZip(m_work + "/pkg/lying.zip", BuiltArchive{{{.name = "bomb.bin",
                                                       .data = std::string(1 << 20, '\0'),
                                                       .method = 8,
                                                       .declaredSize = 10}}});
    struct Row {
        QString archive;
        QList<Member> members;
        QString reason;
    };
    // Rows with members are written by pythonZip in the loop, and the others use the archives
    // prepared above. 0120777 and 0120755 are Unix link modes, 010644 is a FIFO, and system 10
    // with 0x400 is a Windows entry with the reparse-point attribute. The newline row expects the
    // control character shown as \x0A, so a name cannot start a forged line in the failure text.
    const Row rows[] = {
        {"link.zip",
         {{"plug", outside.toUtf8(), 3, 0120777u << 16}, {"plug/x.txt", "x"}},
         "\"plug\" bir sembolik bağlantı; bağlantı içeren arşivler açılmaz."},
        {"app.zip", {{"pelvoro2", "/bin/true", 3, 0120755u << 16}}, "sembolik bağlantı"},
        {"reparse.zip", {{"j", "", 10, 0x400}}, "sembolik bağlantı"},
        {"fifo.zip", {{"f", "", 3, 010644u << 16}}, "özel bir dosya"},
        {"encrypted.zip", {}, "\"secret.txt\" şifreli; şifreli arşivler açılmaz."},
        {"up.zip", {{"ok.txt", "ok"}, {"../escape.txt", "out"}}, "'..' bileşeni"},
        {"abs.zip", {{"/tmp/escape.txt", "out"}}, "mutlak yol"},
        {"newline.zip", {{"a\nHATA: forged", "x"}}, "\"a\\x0AHATA: forged\" öğesinin adında"},
        {"unicode.zip", {}, "'..' bileşeni"},
        {"lying.zip", {}, "\"bomb.bin\" öğesi bildirilen boyutundan (10 bayt) büyük açılıyor"},
        {"not.zip", {}, "zip arşivi değil ya da bozuk"},
    };
    // Plain text with no ZIP structure, for the last row.
    writeFile(m_work + "/pkg/not.zip", "this is not a zip archive");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.archive.toStdString());
        const QString path = m_work + "/pkg/" + row.archive;
        if (!row.members.isEmpty())
            pythonZip(path, row.members);
        // The snapshot is taken after the row's archive exists, so any difference can only be
        // something the expansion wrote.
        const QStringList before = tree(m_work);
        const QString text = failure(path, "pkg");
        EXPECT_TRUE(text.startsWith(prefix)) << text.toStdString();
        EXPECT_TRUE(text.contains(row.reason)) << text.toStdString();
        EXPECT_EQ(tree(m_work), before);
    }
    // Had the link in link.zip been followed, x.txt would be here.
    EXPECT_EQ(tree(outside), QStringList());
}

TEST_F(ArchiveExpansionTest, BoundsTheExpandedTotal) {
    const QString archive = m_work + "/big.zip";
    // 600000 + 500000 gives 1100000 expanded bytes, which the 1000000 limit refuses.
    pythonZip(archive, {{"a.bin", QByteArray(600'000, 'a')}, {"b.bin", QByteArray(500'000, 'b')}});
    ArchiveLimits limits;
    limits.maxExpandedBytes = 1'000'000;
    EXPECT_EQ(failure(archive, "", limits),
              prefix + "arşivin açılmış boyutu (1100000 bayt) izin verilen en büyük boyutu "
                       "(1000000 bayt) aşıyor.");
    limits.maxExpandedBytes = 2'000'000;
    // The size limit now passes, so the refusal comes from the free-space check. Only the start of
    // the text is compared because the free amount depends on the disk.
    limits.freeSpaceReserve = 1ull << 60; // more than any disk has free
    const QString text = failure(archive, "", limits);
    EXPECT_TRUE(text.startsWith(prefix + "arşivin açılmış boyutu 1100000 bayt, hedef klasörün "
                                         "diskinde ise yalnızca "))
        << text.toStdString();
    // Neither refusal wrote the first member.
    EXPECT_FALSE(QFile::exists(m_work + "/a.bin"));
}

TEST_F(ArchiveExpansionTest, RefusesToWriteThroughALinkAlreadyThere) {
    const QString outside = m_root.path() + "/outside";
    ASSERT_TRUE(QDir().mkpath(outside));
    // A link already in the destination, pointing outside, exactly where the archive's plug/x.txt
    // would go.
    ASSERT_TRUE(QFile::link(outside, m_work + "/pkg/plug"));
    pythonZip(m_work + "/pkg/p.zip", {{"plug/x.txt", "x"}});
    EXPECT_EQ(failure(m_work + "/pkg/p.zip", "pkg"),
              prefix + "\"plug\" hedefte bir bağlantının üzerinden yazılırdı.");
    EXPECT_EQ(tree(outside), QStringList());
}

TEST_F(ArchiveExpansionTest, OpensOnlyARegularArchiveAndARealFolder) {
    pythonZip(m_root.path() + "/real.zip", {{"x.txt", "x"}});
    // A link to a valid archive, a FIFO named like an archive, and a link to a folder; each must
    // be refused for what it is, although the link targets are real.
    ASSERT_TRUE(QFile::link(m_root.path() + "/real.zip", m_work + "/pkg/link.zip"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_work + "/pkg/fifo.zip").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(m_root.path(), m_work + "/linked"));
    // A regular copy of the archive, so the third case can fail only on the linked destination.
    QFile::copy(m_root.path() + "/real.zip", m_work + "/real.zip");

    EXPECT_EQ(failure(m_work + "/pkg/link.zip", "pkg"),
              prefix + "arşiv açılamadı (bir bağlantı): " + m_work + "/pkg/link.zip");
    EXPECT_EQ(failure(m_work + "/pkg/fifo.zip", "pkg"),
              prefix + "arşiv sıradan bir dosya değil: " + m_work + "/pkg/fifo.zip");
    EXPECT_EQ(
        failure(m_work + "/real.zip", "linked").toStdString(),
        (prefix + "hedef klasör açılamadı (bir bağlantı): " + m_work + "/linked").toStdString());
}

TEST_F(ArchiveExpansionTest, StopsTheToolAfterTheTimeLimit) {
    const QString archive = m_work + "/slow.zip";
    // 16 MiB of zeros deflate to little but take longer than 1 ms to write, so the time limit is
    // reached.
    builtZip(
        archive,
        BuiltArchive{{{.name = "zeros.bin", .data = std::string(16 << 20, '\0'), .method = 8}}});
    ArchiveLimits limits;
    limits.timeLimit = std::chrono::milliseconds(1);
    // The limit appears in seconds, so 1 ms reads as 0.001.
    EXPECT_EQ(failure(archive, "", limits),
              prefix + "arşiv 0.001 saniye içinde açılamadı; açma işlemi durduruldu.");
}

TEST_F(ArchiveExpansionTest, OtherToolFailuresCarryItsErrorText) {
    // A file where the archive needs a folder: unzip fails with its own text.
    writeFile(m_work + "/pkg/lib", "a file");
    pythonZip(m_work + "/pkg/p.zip", {{"lib/a.dll", "a"}});
    const QString text = failure(m_work + "/pkg/p.zip", "pkg");
    // unzip's own text follows the prefix unchanged.
    EXPECT_TRUE(text.startsWith(prefix + "checkdir error:")) << text.toStdString();
    EXPECT_TRUE(text.contains("lib exists but is not directory")) << text.toStdString();
}

// The tool's process: its own session (no terminal), no input, the destination as its folder,
// the archive's descriptor open, and no file larger than the largest member.
TEST_F(ArchiveExpansionTest, ToolStartsDetachedFromTheTerminal) {
    // The brackets would be a pattern to unzip; the tool gets an open descriptor instead of the
    // name.
    const QString archive = m_work + "/pkg/[a].zip";
    pythonZip(archive, {{"x.txt", "x"}});
    const OpenedArchive opened(archive, m_work + "/pkg");
    QProcess process;
    // A 5120-byte limit reads back from ulimit -f as 10 blocks of 512 bytes.
    opened.prepareTool(process, 5120);
    const QString fd = process.arguments().last();
    EXPECT_TRUE(fd.startsWith("/dev/fd/")) << fd.toStdString();
    EXPECT_EQ(process.program(), "unzip");
    const QString out = m_root.path() + "/out.txt";
    // Replacing only the program and arguments keeps the rest of what prepareTool set on the
    // QProcess, so the shell reports the conditions unzip would start under.
    process.setProgram("/bin/sh");
    // Lines written, in order: the shell's pid, its session id (field 6 of /proc/$$/stat), the
    // resolved working folder, the file-size limit, tty's verdict, the first two bytes read
    // through the descriptor, and the status of read.
    process.setArguments({"-c", "{ echo $$; cut -d' ' -f6 /proc/$$/stat; pwd -P; ulimit -f; tty; "
                                "head -c 2 " +
                                    fd + "; echo; read line; echo read=$?; } > " + out});
    process.start();
    ASSERT_TRUE(process.waitForFinished(10'000));
    const QStringList lines = QString::fromUtf8(readFile(out)).split('\n');
    ASSERT_GE(lines.size(), 7) << readFile(out).toStdString();
    EXPECT_EQ(lines[1], lines[0]); // session id == its own pid: a new session
    EXPECT_EQ(lines[2], QDir(m_work + "/pkg").canonicalPath());
    EXPECT_EQ(lines[3], "10"); // 512-byte blocks
    EXPECT_EQ(lines[4], "not a tty");
    // "PK" starts the archive's first local header, so the descriptor is open on the archive
    // itself.
    EXPECT_EQ(lines[5], "PK");
    EXPECT_EQ(lines[6], "read=1"); // end of input at once
}

// Plain unzip writes a lying member whole (20 MiB for a declared 10 bytes); the file-size limit
// of the tool's process stops it at the declared size.
TEST_F(ArchiveExpansionTest, ToolCannotWriteBeyondTheLargestDeclaredMember) {
    const QString archive = m_work + "/lying.zip";
    builtZip(archive, BuiltArchive{{{.name = "bomb.bin",
                                     .data = std::string(20 << 20, '\0'),
                                     .method = 8,
                                     .declaredSize = 10}}});
    const OpenedArchive opened(archive, m_work);
    QProcess process;
    // The limit equals the declared 10 bytes. Writing past it either kills the process with
    // SIGXFSZ or makes the write fail, so both outcomes are accepted.
    opened.prepareTool(process, 10);
    process.start();
    ASSERT_TRUE(process.waitForFinished(30'000));
    EXPECT_TRUE(process.exitStatus() == QProcess::CrashExit || process.exitCode() != 0);
    EXPECT_LE(QFileInfo(m_work + "/bomb.bin").size(), 10);

    // The same archive, unpacked in the root without the limit: unzip writes all 20 MiB and still
    // reports success.
    QProcess plain;
    plain.setWorkingDirectory(m_root.path());
    plain.start("unzip", {"-q", "-o", archive});
    ASSERT_TRUE(plain.waitForFinished(30'000));
    EXPECT_EQ(plain.exitCode(), 0);
    EXPECT_EQ(QFileInfo(m_root.path() + "/bomb.bin").size(), 20 << 20);
}

TEST_F(ArchiveExpansionTest, AfterwardsEveryFileMustBeThereWithItsSize) {
    // Two members share c.txt, and the later one is 7 bytes long.
    const auto bytes = BuiltArchive{{{.name = "a/b.txt", .data = "abc"},
                                     {.name = "c.txt", .data = "first"},
                                     {.name = "c.txt", .data = "second!"}}}
                           .bytes();
    // Inspection reads only bytes in memory; checkExpanded then compares the disk with what it
    // recorded.
    const ArchiveInspection inspection =
        ArchiveInspection::inspect(MemoryByteSource(bytes), "", NameRules::Posix, {});
    ASSERT_TRUE(QDir().mkpath(m_work + "/a"));
    writeFile(m_work + "/a/b.txt", "abc");
    writeFile(m_work + "/c.txt", "second!"); // the last member of a name is what stays
    EXPECT_NO_THROW(inspection.checkExpanded(m_work, NameRules::Posix));
    // A 2-byte a/b.txt against the 3 bytes the archive declares must throw; if checkExpanded
    // returns, ADD_FAILURE records it.
    writeFile(m_work + "/a/b.txt", "ab");
    try {
        inspection.checkExpanded(m_work, NameRules::Posix);
        ADD_FAILURE() << "a short file passed";
    } catch (const AppException& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Zip açma başarısız: \"a/b.txt\" arşivden beklendiği gibi açılmadı (3 baytlık "
                  "bir dosya olmalıydı).");
    }
}

namespace {

// Inspects a built archive without touching the disk; folder stays empty unless a test needs a
// destination prefix.
ArchiveInspection inspected(const BuiltArchive& archive, NameRules rules,
                            const QString& folder = {}) {
    const std::vector<std::uint8_t> bytes = archive.bytes();
    return ArchiveInspection::inspect(MemoryByteSource(bytes), folder, rules, {});
}

// Returns an empty string when inspection accepts the archive, otherwise the AppException text;
// other exceptions pass through.
std::string refusalUnder(const BuiltArchive& archive, NameRules rules) {
    try {
        inspected(archive, rules);
    } catch (const AppException& error) {
        return error.what();
    }
    return {};
}

} // namespace

// Where each platform's tool puts a member: unzip splits at backslashes only in archives made on
// MS-DOS or Windows and prefers a Unicode path; Windows splits at both and reads the stored name.
TEST(ArchiveInspection, PathsAsEachPlatformWritesThem) {
    const std::string cp437 = "\x81.txt"; // "ü.txt" in code page 437
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(cp437.data()), 5);
    // d and e both hold backslashes, but only e is marked as made on MS-DOS (versionMadeBy 20,
    // host byte 0). The third has a Unicode path extra field whose CRC matches its stored name,
    // and the fourth has only a code-page name.
    const BuiltArchive archive{
        {{.name = "d\\x.txt", .data = "x"},
         {.name = "e\\y.txt", .data = "y", .versionMadeBy = 20},
         {.name = cp437,
          .data = "u",
          .centralExtra = extraField(0x7075, std::string(1, '\1') + le(crc, 4) + "ünï.txt")},
         {.name = "\x82.txt", .data = "e"}}};
    const auto paths = [](const ArchiveInspection& inspection) {
        QStringList found;
        for (const ArchiveInspection::File& file : inspection.files)
            found << file.path + (file.nameKnown ? "" : " (?)");
        return found;
    };
    // Under POSIX rules, d keeps its backslash as part of the name, e splits, the Unicode path
    // wins, and the code-page name is decoded but flagged as not known.
    EXPECT_EQ(paths(inspected(archive, NameRules::Posix)),
              QStringList({"d\\x.txt", "e/y.txt", "ünï.txt", "é.txt (?)"}));
    // Under Windows rules both separators split and the Unicode field is ignored, so the stored
    // code-page name is used and flagged.
    EXPECT_EQ(paths(inspected(archive, NameRules::Windows)),
              QStringList({"d/x.txt", "e/y.txt", "ü.txt (?)", "é.txt (?)"}));
    // paths also lists the implied folder "e" and carries no flags.
    EXPECT_EQ(inspected(archive, NameRules::Posix, "pkg").paths,
              QStringList({"d\\x.txt", "e", "e/y.txt", "ünï.txt", "é.txt"}));
}

TEST(ArchiveInspection, WindowsRulesRefuseDevicesAndStreams) {
    // A device name with an extension, a device name as the last component, and a name with a
    // stream colon.
    for (const std::string name : {"nul.txt", "lib/COM1", "a.txt:hidden"}) {
        const BuiltArchive archive{{{.name = name, .data = "x"}}};
        EXPECT_EQ(refusalUnder(archive, NameRules::Posix), "") << name;
        // rfind at position 0 checks only that the text starts with the prefix.
        EXPECT_EQ(refusalUnder(archive, NameRules::Windows).rfind("Zip açma başarısız: ", 0), 0u)
            << name;
    }
}
