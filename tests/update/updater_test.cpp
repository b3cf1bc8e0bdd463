// Successful update runs against the loopback HTTPS server.
#include "updater_fixture.h"

#include "product_config.h"
#include "work_directory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

void expectStatuses(const RecordingScreen& screen, const QList<QPair<QString, double>>& expected) {
    // Texts are compared first with ASSERT, so the loop below never indexes past the recorded
    // statuses. Progress values are compared within 1e-9 because they are computed fractions.
    ASSERT_EQ(screen.statusTexts(), [&] {
        QStringList texts;
        for (const auto& status : expected)
            texts.append(status.first);
        return texts;
    }());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(screen.statuses[i].second, expected[i].second, 1e-9) << i;
}

} // namespace

TEST_F(UpdaterFixture, RunWithOneArchiveLogsEveryStepInOrder) {
    // The archive has a nested entry and a top-level one, to show extraction into the work
    // directory with its subfolders.
    const QByteArray zip = makeZip({{"inner/readme.txt", "içerik"}, {"top.txt", "top"}});
    const QByteArray launcher = [] {
        QFile f(QStringLiteral(LAUNCH_RECORDER));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // There are four entries. a.txt and lib/c.txt are already present with the listed size, and
    // pack.zip is absent, so it is downloaded and expanded. The executable is served with the same
    // bytes that placeApplication writes.
    std::vector<FileEntry> files{served("", "a.txt", "alpha"), served("", "pack.zip", zip),
                                 served("lib", "c.txt", "charlie"),
                                 served("", "pelvoro2", launcher)};
    // Right size, other content: left alone.
    writeFile(m_workDir + "/a.txt", "ALPHA");
    // This file has the same size and content, so it also counts as current.
    writeFile(m_workDir + "/lib/c.txt", "charlie");
    placeApplication();

    run(options(serveManifest(files)));

    const QString wd = m_workDir;
    EXPECT_EQ(logTexts(), QStringList({
                              "WorkDir: " + wd,
                              "OS: linux",
                              "Yapılandırma alınıyor...",
                              "Yapılandırma yüklendi.",
                              "✓ a.txt güncel.",
                              "İndiriliyor: pack.zip",
                              "Açılıyor: pack.zip",
                              "Extracting: " + wd + "/pack.zip → " + wd,
                              "Extraction tamamlandı: " + wd + "/pack.zip",
                              "↓ pack.zip indirildi.",
                              "✓ c.txt güncel.",
                              "✓ pelvoro2 güncel.",
                              "Tüm dosyalar doğrulandı.",
                              "Uygulama başlatılıyor...",
                              "Başlatılıyor: " + wd + "/pelvoro2",
                              "Argümanlar: ",
                              "Uygulama başlatıldı.",
                              "Güncelleme tamamlandı! Başlatılıyor...",
                          }));
    const QStringList lines = logLines();
    ASSERT_GE(lines.size(), 5);
    // The session header is a blank line, a rule of 50 double-line characters, the session line
    // ending in the OS, and then the work directory.
    EXPECT_EQ(lines[0], QString());
    EXPECT_EQ(lines[1], QString(50, QChar(0x2550)));
    EXPECT_TRUE(lines[2].startsWith("Session: ") && lines[2].endsWith("  |  OS: linux"));
    EXPECT_EQ(lines[3], "WorkDir: " + wd);

    // Progress is 0.1 after the manifest, then the remaining 0.8 is split over the four files, 0.2
    // each. a.txt ends at 0.3, pack.zip runs from 0.3 to 0.5, c.txt ends at 0.7 and the executable
    // at 0.9. Lines shown while a file is in progress keep the previous value.
    expectStatuses(m_screen, {{"İşletim sistemi algılanıyor...", 0},
                              {"İşletim sistemi: linux", 0.02},
                              {"Yapılandırma alınıyor...", 0.05},
                              {"Yapılandırma yüklendi.", 0.1},
                              {"✓ a.txt güncel.", 0.3},
                              {"İndiriliyor: pack.zip", 0.3},
                              {"Açılıyor: pack.zip", 0.3},
                              {"↓ pack.zip indirildi.", 0.5},
                              {"✓ c.txt güncel.", 0.7},
                              {"✓ pelvoro2 güncel.", 0.9},
                              {"Tüm dosyalar doğrulandı.", 0.92},
                              {"Uygulama başlatılıyor...", 0.95},
                              {"Güncelleme tamamlandı! Başlatılıyor...", 1.0}});
    EXPECT_EQ(m_screen.logPath, wd + "/updater.log");
    // A single end code 0 marks success, and no dialog may appear.
    EXPECT_EQ(m_screen.endCodes, QList<int>{0});
    EXPECT_TRUE(m_screen.dialogs.isEmpty());
    // One reset per file, and the archive's progress reached the whole.
    EXPECT_EQ(m_screen.fileProgress.count(0.0), 4);
    EXPECT_DOUBLE_EQ(m_screen.fileProgress[m_screen.fileProgress.indexOf(0.0) + 1], 1.0);

    EXPECT_EQ(readFile(wd + "/a.txt"), "ALPHA");
    EXPECT_EQ(readFile(wd + "/pack.zip"), zip);
    EXPECT_EQ(readFile(wd + "/inner/readme.txt"), "içerik");
    // top.txt came out of the archive into the work directory itself. a.txt kept its old content,
    // and no leftover files sit beside the others.
    EXPECT_EQ(QDir(wd).entryList(QDir::Files, QDir::Name),
              QStringList({"a.txt", "pack.zip", "pelvoro2", "top.txt", "updater.log"}));

    // Started detached in the work directory, with no standard stream connected to us.
    EXPECT_EQ(launchRecord(),
              QStringList({"cwd=" + wd, "fd0=/dev/null", "fd1=/dev/null", "fd2=/dev/null"}));
}

TEST_F(UpdaterFixture, SecondRunAppendsASessionAndLeavesAnUpToDateArchiveAlone) {
    const QByteArray zip = makeZip({{"x.txt", "x"}});
    placeApplication();
    const QString manifest = serveManifest({served("", "p.zip", zip)});
    // The first run must succeed. After it, the archive's extracted file is deleted.
    run(options(manifest));
    ASSERT_EQ(m_screen.endCodes, QList<int>{0});
    QFile::remove(m_workDir + "/x.txt");

    run(options(manifest));
    // Text four of the second session says the archive is current, so it is neither downloaded nor
    // expanded again and x.txt stays gone.
    EXPECT_EQ(logTexts().mid(4, 1), QStringList{"✓ p.zip güncel."});
    EXPECT_FALSE(logTexts().join('\n').contains("Extracting"));
    EXPECT_FALSE(QFileInfo::exists(m_workDir + "/x.txt"));
    // The log file is appended to, so both sessions' headers and both loaded-manifest lines
    // remain.
    EXPECT_EQ(logLines().filter(QRegularExpression("^Session: ")).size(), 2);
    EXPECT_EQ(logLines().filter(QRegularExpression("^\\[.*\\] Yapılandırma yüklendi\\.$")).size(),
              2);
}

TEST_F(UpdaterFixture, FiveRedirectsAreFollowedAndTheManifestIsNotCached) {
    placeApplication();
    FileEntry file = served("", "r.bin", QByteArray(3000, 'r'));
    // The file itself is also reached through five redirects, and the copy served as r.bin holds
    // the same 3000 bytes.
    file.url = url("/redirect/5" + serve("r.bin", QByteArray(3000, 'r'))).toStdString();
    const QString manifest = serveManifest({file});
    // url("").size() is the length of the server's base, so mid() keeps the manifest's path and
    // query to put after /redirect/5.
    const QString redirected = url("/redirect/5" + manifest.mid(url("").size()));
    run(options(redirected));
    EXPECT_EQ(m_screen.endCodes, QList<int>{0});
    EXPECT_EQ(readFile(m_workDir + "/r.bin"), QByteArray(3000, 'r'));

    // The request log under the serve root is shared by the suite. Filtering on this test's prefix
    // keeps only its manifest requests, and each of them must end in a tab and "no-cache".
    const QStringList requests = QString::fromUtf8(readFile(s_serveRoot->path() + "/requests.log"))
                                     .split('\n')
                                     .filter(m_servePrefix + "/files.json");
    ASSERT_FALSE(requests.isEmpty());
    for (const QString& request : requests)
        EXPECT_TRUE(request.endsWith("\tno-cache")) << request.toStdString();
}

TEST_F(UpdaterFixture, ManifestInLatin1IsDecodedByItsCharset) {
    placeApplication();
    const std::string text = writeManifest("linux", {served("", "Ürün.txt", "ü")}, {});
    // The manifest is stored as Latin-1 bytes, and the content type names ISO-8859-1, with %20 as
    // the space. "Ürün.txt" comes through only if the body is decoded by that charset.
    const QString path = serve("latin1.json", QString::fromStdString(text).toLatin1());
    run(options(url(path + "?ctype=application/json;%20charset=ISO-8859-1")));
    EXPECT_EQ(m_screen.endCodes, QList<int>{0});
    EXPECT_EQ(readFile(m_workDir + "/Ürün.txt"), "ü");
}

TEST_F(UpdaterFixture, BodyWithoutLengthOrArrivingSlowlyStillCompletes) {
    placeApplication();
    const QByteArray big(300'000, 'b');
    run([&] {
        // One 300 000-byte body has no declared length. The other body is delayed 1.5 s while the
        // head limit is 700 ms, so the head limit must not cover the body.
        UpdaterOptions o =
            options(serveManifest({served("", "nolength.bin", big, "nolength=1"),
                                   served("", "slow.bin", "slow body", "bodydelay=1.5")}));
        o.limits.responseHead = std::chrono::milliseconds(700);
        return o;
    }());
    EXPECT_EQ(m_screen.endCodes, QList<int>{0});
    EXPECT_EQ(readFile(m_workDir + "/nolength.bin"), big);
    // Without Content-Length the manifest's size is the divisor: progress still rises to 1.
    const QList<double> progress = m_screen.fileProgress.mid(0, m_screen.fileProgress.indexOf(0.0));
    ASSERT_GT(progress.size(), 1);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
}

TEST_F(UpdaterFixture, UpperCaseZipIsDownloadedButNotExpanded) {
    placeApplication();
    // The archive check is case-sensitive here: P.ZIP is kept as a plain file and y.txt never
    // appears.
    run(options(serveManifest({served("", "P.ZIP", makeZip({{"y.txt", "y"}}))})));
    EXPECT_EQ(m_screen.endCodes, QList<int>{0});
    EXPECT_TRUE(QFileInfo::exists(m_workDir + "/P.ZIP"));
    EXPECT_FALSE(QFileInfo::exists(m_workDir + "/y.txt"));
    EXPECT_FALSE(m_screen.statusTexts().join('\n').contains("Açılıyor"));
}

TEST_F(UpdaterFixture, UnmountedScreenIsLeftAloneButTheLogIsWritten) {
    placeApplication();
    // No status, progress, log path or end code reaches an unmounted screen. Even so, the run
    // completes and the log ends with the success line.
    m_screen.mounted = false;
    run(options(serveManifest({served("", "u.bin", "u")})));
    EXPECT_TRUE(m_screen.statuses.isEmpty());
    EXPECT_TRUE(m_screen.fileProgress.isEmpty());
    EXPECT_TRUE(m_screen.logPath.isEmpty());
    EXPECT_TRUE(m_screen.endCodes.isEmpty());
    EXPECT_EQ(logTexts().last(), "Güncelleme tamamlandı! Başlatılıyor...");
    EXPECT_EQ(readFile(m_workDir + "/u.bin"), "u");
}

TEST_F(UpdaterFixture, LaunchPassesArgumentsUnchanged) {
    placeApplication();
    // This calls launchFromConfig directly, after opening the work directory and the log by hand.
    // The empty manifest URL is never used.
    Updater updater(m_screen, options({}));
    WorkDirectory workDir(m_workDir);
    workDir.open();
    updater.openLog(workDir);
    // An argument with a space and one with a non-ASCII letter must arrive as two separate,
    // unchanged arguments. The log joins them with spaces.
    QCoro::waitFor(updater.launchFromConfig({"pelvoro2", {"--mode=a b", "ç"}}, workDir));
    updater.closeLog();
    EXPECT_EQ(logTexts(), QStringList({"Başlatılıyor: " + m_workDir + "/pelvoro2",
                                       "Argümanlar: --mode=a b ç", "Uygulama başlatıldı."}));
    EXPECT_EQ(launchRecord().mid(0, 3),
              QStringList({"cwd=" + m_workDir, "arg=--mode=a b", "arg=ç"}));
}

TEST_F(UpdaterFixture, WorkDirectoryFollowsXdgDataHome) {
    // With default options, constructing the Updater is enough to create the work directory under
    // XDG_DATA_HOME.
    Updater updater(m_screen);
    EXPECT_EQ(updater.getWorkDir(), m_workDir);
    EXPECT_TRUE(QFileInfo(m_workDir).isDir());
    EXPECT_EQ(updater.getOperatingSystem(), "linux");
    // The default manifest URL comes from the environment variable when it is set, and otherwise
    // from the compiled-in default.
    EXPECT_EQ(UpdaterOptions().manifestUrl,
              qEnvironmentVariable("PELVORO_MANIFEST_URL", PELVORO_MANIFEST_URL_DEFAULT));
}

TEST_F(UpdaterFixture, UnwritableLogDoesNotStopTheRun) {
    placeApplication();
    // A directory at the log's path means the log cannot be opened as a file. The run must still
    // succeed, and the screen is still given the path.
    QDir().mkpath(m_workDir + "/updater.log");
    run(options(serveManifest({served("", "w.bin", "w")})));
    EXPECT_EQ(m_screen.endCodes, QList<int>{0});
    EXPECT_EQ(m_screen.logPath, m_workDir + "/updater.log");
}
