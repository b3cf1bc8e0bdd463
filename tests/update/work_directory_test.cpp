// The work directory as a local user could arrange it: links and FIFOs in place of folders, part
// files, the log and the executable; a second updater; the session log and the file index.
#include "app_exception.h"
#include "file_index.h"
#include "installed_files.h"
#include "session_log.h"
#include "sha256_stream.h"
#include "work_directory.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Splits on '\n', so text that ends in a newline yields one trailing empty element, which takeLast
// drops and checks. For example, "a\nb\n" gives ["a","b",""] and returns ["a","b"]. A missing
// final newline makes the expectation fail.
QStringList fileLines(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.takeLast(), QString()); // every line ends with "\n"
    return lines;
}

// Creates the parent folders first, so tests can write nested paths. The ASSERT only leaves this
// helper, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A missing or unreadable file reads as "<missing>" rather than as empty, so a comparison
    // against expected contents, even empty ones, fails visibly.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The hex digest of the bytes, comparable with the digest the index stores and with a FileEntry's
// expected digest.
QByteArray sha256(const QByteArray& bytes) {
    Sha256Stream hash;
    hash.add(bytes.constData(), bytes.size());
    return hash.hexDigest();
}

} // namespace

// The root path passes through a link, "profile" pointing at "real". The expectation shows that
// after open and lock the link is followed and the missing folders below it, down to
// .updater/parts, are made.
TEST(WorkDirectory, RootIsCreatedAndLinksAboveItAreFollowed) {
    QTemporaryDir tmp;
    QDir().mkpath(tmp.path() + "/real");
    ASSERT_EQ(::symlink("real", QFile::encodeName(tmp.path() + "/profile").constData()), 0);
    WorkDirectory dir(tmp.path() + "/profile/Firma/Ürün");
    dir.open();
    dir.lock();
    EXPECT_TRUE(QFileInfo(tmp.path() + "/real/Firma/Ürün/.updater/parts").isDir());
}

// Each case below must throw or report a kind rather than follow a link, and the last check shows
// that nothing was created or changed outside the root.
TEST(WorkDirectory, LinksAndOddFilesBelowTheRootAreRefusedNotFollowed) {
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/work";
    const QString outside = tmp.path() + "/outside";
    QDir().mkpath(outside);
    WorkDirectory dir(root);
    dir.open();
    dir.lock();
    // Places a link at a path relative to the root. The ASSERT only ends the lambda, so a failed
    // link leaves the test running and makes later expectations fail.
    const auto link = [&](const QString& target, const QString& at) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                            QFile::encodeName(root + "/" + at).constData()),
                  0);
    };

    // A folder on an entry's path that is a link, or a file.
    link(outside, "plug");
    // "plug" is a link to an outside folder, so making a folder under it is refused, and so is
    // asking the status of a file inside it.
    EXPECT_THROW(dir.ensureFolder("plug/alt"), AppException);
    EXPECT_THROW(dir.status("plug/x.dll"), AppException);
    writeFile(root + "/dosya", "x");
    // A regular file where a folder is needed is refused as well.
    EXPECT_THROW(dir.ensureFolder("dosya/alt"), AppException);

    // A target that is a link is seen as a link, not as the file it points at.
    writeFile(outside + "/hedef", "outside");
    link(outside + "/hedef", "a.txt");
    // status reports the link itself, not the regular file it points to.
    EXPECT_EQ(dir.status("a.txt")->kind, FileStatus::Kind::Link);
    EXPECT_THROW(dir.openRegular("a.txt"), AppException);
    EXPECT_THROW(dir.setExecutable("a.txt"), AppException);
    // setExecutable was refused before it touched the link's target, so the outside file gained no
    // owner execute bit.
    EXPECT_EQ(QFileInfo(outside + "/hedef").permissions() & QFileDevice::ExeOwner, 0);

    // A FIFO neither blocks nor is read or written.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/fifo").constData(), 0644), 0);
    // Asking the status of a FIFO returns without blocking and reports the kind Other. Opening it
    // as a regular file is refused.
    EXPECT_EQ(dir.status("fifo")->kind, FileStatus::Kind::Other);
    EXPECT_THROW(dir.openRegular("fifo"), AppException);

    // A part file: a link left in its place is removed, not written through.
    link(outside + "/part-target", ".updater/parts/p.part");
    // A link already sits at the part path. createPart removes it and makes a new file, so the
    // write lands inside the parts folder.
    auto part = dir.createPart("p.part");
    part->write("bytes");
    part->close();
    EXPECT_FALSE(QFileInfo::exists(outside + "/part-target"));
    // Commit moves the part to its target and creates the missing "yeni" folder.
    dir.commitPart("p.part", "yeni/dosya.bin");
    EXPECT_EQ(readFile(root + "/yeni/dosya.bin"), "bytes");
    // ... and the committed file cannot land in a linked folder.
    part = dir.createPart("q.part");
    part->close();
    // Even an empty part is refused when the target's folder is a link.
    EXPECT_THROW(dir.commitPart("q.part", "plug/x.dll"), AppException);

    // Only the file the test itself put outside remains: no part-target, alt folder or x.dll
    // appeared through any link.
    EXPECT_TRUE(QDir(outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries) ==
                QStringList{"hedef"});
}

// openPart opens an existing part again at position 0 without truncating it. The note is a
// separate small file in the parts folder, read and removed by name.
TEST(WorkDirectory, APartFileIsOpenedAgainAsItWasLeftWithItsNoteBesideIt) {
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/root";
    WorkDirectory dir(root);
    dir.open();
    dir.lock();
    const QString parts = root + "/.updater/parts/";

    auto part = dir.openPart("p.part");
    part->write("first half");
    part->close();
    dir.writePartNote("p.validator", "\"etag\"");
    part = dir.openPart("p.part");
    EXPECT_EQ(part->pos(), 0);
    EXPECT_EQ(part->readAll(), "first half");
    // After readAll the position is at the end, so this write appends: "first half" followed by ",
    // second half".
    part->write(", second half");
    part->close();
    EXPECT_EQ(readFile(parts + "p.part"), "first half, second half");
    EXPECT_EQ(dir.readPartNote("p.validator"), "\"etag\"");
    dir.removePart("p.validator");
    // A removed note reads back as empty, the same as one that was never written.
    EXPECT_EQ(dir.readPartNote("p.validator"), QByteArray());

    // A link in a part file's place is neither opened nor read through.
    QFile::remove(parts + "p.part");
    writeFile(tmp.path() + "/outside", "mine");
    ASSERT_EQ(::symlink(QFile::encodeName(tmp.path() + "/outside").constData(),
                        QFile::encodeName(parts + "p.part").constData()),
              0);
    // A link in the part's place makes openPart throw PlatformException.
    EXPECT_THROW(dir.openPart("p.part"), PlatformException);
    ASSERT_EQ(::symlink(QFile::encodeName(tmp.path() + "/outside").constData(),
                        QFile::encodeName(parts + "n.validator").constData()),
              0);
    // A note that is a link reads as empty. Writing the note replaces the link instead of writing
    // into its target, as the next two checks show.
    EXPECT_EQ(dir.readPartNote("n.validator"), QByteArray());
    dir.writePartNote("n.validator", "new");
    EXPECT_EQ(readFile(tmp.path() + "/outside"), "mine");
    EXPECT_EQ(dir.readPartNote("n.validator"), "new");
}

// The log must be a regular file: a link, a FIFO or a folder at its path each make openLog return
// null. Each row uses its own root so the placements do not clash.
TEST(WorkDirectory, TheLogIsOnlyARegularFile) {
    QTemporaryDir tmp;
    QDir().mkpath(tmp.path() + "/outside");
    struct Row {
        const char* what;
        std::function<void(const QString&)> place;
    };
    const std::vector<Row> rows{
        {"link",
         [&](const QString& at) {
             ASSERT_EQ(::symlink(QFile::encodeName(tmp.path() + "/outside/log").constData(),
                                 QFile::encodeName(at).constData()),
                       0);
         }},
        {"fifo",
         [](const QString& at) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(at), 0644), 0);
         }},
        {"folder",
         [](const QString& at) {
             ASSERT_TRUE(QDir().mkpath(at));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString root = tmp.path() + "/" + row.what;
        WorkDirectory dir(root);
        dir.open();
        // The file is placed after open, so open itself neither needs nor creates the log file.
        row.place(root + "/updater.log");
        // Returns at once (a FIFO without a reader would block a plain open) and gives nothing.
        EXPECT_EQ(dir.openLog("updater.log"), nullptr);
    }
    // The link's target was never created, so openLog did not create a file through the link.
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/outside/log"));
}

// The first directory keeps its lock while the second tries. The refusal's message names the work
// folder.
TEST(WorkDirectory, ASecondUpdaterIsKeptOut) {
    QTemporaryDir tmp;
    WorkDirectory first(tmp.path());
    first.open();
    first.lock();
    WorkDirectory second(tmp.path());
    second.open();
    try {
        second.lock();
        FAIL() << "the second lock was granted";
    } catch (const AppException& refused) {
        EXPECT_EQ(std::string(refused.what()),
                  "Bu çalışma klasöründe başka bir güncelleyici çalışıyor: " +
                      tmp.path().toStdString());
    }
}

// lock refuses an engine folder that is a link, and nothing is written into the folder it points
// at.
TEST(WorkDirectory, EngineFolderThatIsALinkIsRefused) {
    QTemporaryDir tmp;
    QDir().mkpath(tmp.path() + "/outside");
    QDir().mkpath(tmp.path() + "/work");
    ASSERT_EQ(::symlink(QFile::encodeName(tmp.path() + "/outside").constData(),
                        QFile::encodeName(tmp.path() + "/work/.updater").constData()),
              0);
    WorkDirectory dir(tmp.path() + "/work");
    dir.open();
    EXPECT_THROW(dir.lock(), AppException);
    EXPECT_TRUE(QDir(tmp.path() + "/outside").isEmpty());
}

// Lines written while the log is closed are dropped. Each open appends a five-line header (blank
// line, rule, session line, WorkDir line, rule) before that session's lines.
TEST(SessionLog, AppendsSessionsLineByLineAndDropsLinesWhileClosed) {
    QTemporaryDir tmp;
    WorkDirectory dir(tmp.path());
    dir.open();
    const QString path = tmp.path() + "/updater.log";
    SessionLog log;
    // Dropped: the file does not exist yet, and this line never appears later.
    log.writeLine(QStringLiteral("before open"));
    log.open(dir.openLog("updater.log"), tmp.path(), QStringLiteral("linux"));
    log.writeLine(QStringLiteral("bir satır"));
    // In the file at once, without a flush: a run that hangs or is killed keeps its story.
    EXPECT_EQ(fileLines(path).size(), 6);
    log.close();
    log.writeLine(QStringLiteral("after close"));
    log.open(dir.openLog("updater.log"), tmp.path(), QStringLiteral("linux"));
    log.writeLine(QStringLiteral("ikinci"));

    const QStringList lines = fileLines(path);
    ASSERT_EQ(lines.size(), 12);
    // The rule is 50 copies of U+2550.
    const QString rule(50, QChar(0x2550));
    const QRegularExpression session(QRegularExpression::anchoredPattern(
        "Session: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?  \\|  OS: linux"));
    const QRegularExpression line(QRegularExpression::anchoredPattern(
        "\\[\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?\\] (.*)"));
    for (int first : {0, 6}) {
        EXPECT_EQ(lines[first], QString());
        EXPECT_EQ(lines[first + 1], rule);
        EXPECT_TRUE(session.match(lines[first + 2]).hasMatch()) << lines[first + 2].toStdString();
        EXPECT_EQ(lines[first + 3], "WorkDir: " + tmp.path());
        EXPECT_EQ(lines[first + 4], rule);
    }
    // captured(2) is used because group 1 is the optional extra digits of the fraction.
    EXPECT_EQ(line.match(lines[5]).captured(2), QStringLiteral("bir satır"));
    EXPECT_EQ(line.match(lines[11]).captured(2), QStringLiteral("ikinci"));
}

// With a null handle the log stays closed, and writeLine, flush and close afterwards must not fail
// or crash.
TEST(SessionLog, AFailedOpenIsHarmless) {
    SessionLog log;
    log.open(nullptr, "/nowhere", QStringLiteral("linux"));
    EXPECT_FALSE(log.isOpen());
    log.writeLine(QStringLiteral("lost"));
    log.flush();
    log.close();
}

// Three fields are checked after a round trip through serialize and parse. Appended lines with too
// few fields are skipped, and parsing alone does not mark the index as changed.
TEST(FileIndex, StoredFormReadsBackAndDamagedLinesAreLeftOut) {
    FileIndex index;
    index.put("lib/çekirdek.dll", {42, 1700000000123456789, {8, 99, 7}, "ab12", true});
    index.put("a.txt", {0, -5, {1, 2, 3}, "", false});
    FileIndex back = FileIndex::parse(index.serialize() + "kırık satır\n1\t2\n");
    ASSERT_NE(back.find("lib/çekirdek.dll"), nullptr);
    EXPECT_EQ(back.find("lib/çekirdek.dll")->modifiedNs, 1700000000123456789);
    EXPECT_TRUE(back.find("lib/çekirdek.dll")->expanded);
    EXPECT_EQ(back.find("a.txt")->identity, (FileIdentity{1, 2, 3}));
    EXPECT_EQ(back.find("b.txt"), nullptr);
    EXPECT_FALSE(back.changed());
    // Text that is not in the form serialize writes gives no entries, even for a line whose fields
    // look like a record.
    EXPECT_EQ(FileIndex::parse("another format\n1\t2\t3:4:5\t4\t0\tx\n").find("x"), nullptr);
}

// Each content written is 8 bytes, equal to the entry's size, so only the digest tells them apart:
// only "RELEASED" matches.
TEST(InstalledFiles, AFileOfTheRightSizeIsCheckedByItsDigestAndRememberedAcrossRuns) {
    QTemporaryDir tmp;
    WorkDirectory dir(tmp.path());
    dir.open();
    dir.lock();
    FileEntry entry{"core.dll", 8, "", "https://example.com/core.dll",
                    sha256("RELEASED").toStdString()};

    writeFile(tmp.path() + "/core.dll", "REBUILT!"); // same size, other bytes
    {
        InstalledFiles installed(dir);
        // Right size, wrong digest: a download is needed.
        EXPECT_TRUE(installed.check(entry, "core.dll", false).needsDownload);
        installed.save();
    }
    writeFile(tmp.path() + "/core.dll", "RELEASED");
    {
        InstalledFiles installed(dir);
        const FileVerdict verdict = installed.check(entry, "core.dll", false);
        EXPECT_FALSE(verdict.needsDownload);
        installed.save();
    }
    // The next run trusts the index as long as the file is the same one...
    const QByteArray stored = readFile(tmp.path() + "/.updater/index");
    EXPECT_TRUE(stored.contains(sha256("RELEASED"))) << stored.toStdString();
    {
        InstalledFiles installed(dir);
        // A new InstalledFiles reads the saved index and accepts the unchanged file.
        EXPECT_FALSE(installed.check(entry, "core.dll", false).needsDownload);
    }
    // ... and looks again once it was replaced, even with the same size.
    writeFile(tmp.path() + "/core.dll", "FORGED!!");
    {
        InstalledFiles installed(dir);
        EXPECT_TRUE(installed.check(entry, "core.dll", false).needsDownload);
    }
}

// "PK-zip!" is 7 bytes, matching the entry, and the entry has no digest, so only expansion is in
// question.
TEST(InstalledFiles, AnArchiveCountsAsExpandedOnlyOnceRecorded) {
    QTemporaryDir tmp;
    WorkDirectory dir(tmp.path());
    dir.open();
    dir.lock();
    writeFile(tmp.path() + "/paket.zip", "PK-zip!");
    FileEntry entry{"paket.zip", 7, "", "https://example.com/paket.zip", std::nullopt};
    {
        InstalledFiles installed(dir);
        EXPECT_TRUE(installed.check(entry, "paket.zip", true).needsExpansion);
        installed.save(); // an expansion that never finished records nothing
    }
    {
        InstalledFiles installed(dir);
        EXPECT_TRUE(installed.check(entry, "paket.zip", true).needsExpansion);
        // Only recordExpanded followed by save makes the next run treat the archive as expanded.
        installed.recordExpanded("paket.zip");
        installed.save();
    }
    InstalledFiles installed(dir);
    const FileVerdict verdict = installed.check(entry, "paket.zip", true);
    EXPECT_FALSE(verdict.needsDownload);
    EXPECT_FALSE(verdict.needsExpansion);
}

// A folder at one target path and a link at another each give a blocker, which check reports
// before any download starts.
TEST(InstalledFiles, ATargetThatCannotBeReplacedIsNamedBeforeAnyDownload) {
    QTemporaryDir tmp;
    WorkDirectory dir(tmp.path());
    dir.open();
    dir.lock();
    QDir().mkpath(tmp.path() + "/veri.bin");
    // A link to a file outside the work folder.
    ASSERT_EQ(::symlink("/bin/true", QFile::encodeName(tmp.path() + "/pelvoro2").constData()), 0);
    InstalledFiles installed(dir);
    const FileVerdict folder =
        installed.check({"veri.bin", 3, "", "https://e/v", std::nullopt}, "veri.bin", false);
    EXPECT_TRUE(folder.needsDownload);
    EXPECT_EQ(folder.blocker.value_or(""), "Hedef bir klasör, dosyayla değiştirilemez: " +
                                               tmp.path().toStdString() + "/veri.bin");
    const FileVerdict link =
        installed.check({"pelvoro2", 3, "", "https://e/p", std::nullopt}, "pelvoro2", false);
    EXPECT_TRUE(link.needsDownload);
    EXPECT_TRUE(link.blocker.has_value());
}
