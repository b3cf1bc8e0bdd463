// Update runs that end in the failure path: what the log, the status line and the dialog say, and
// what stays on disk.
#include "updater_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace {

// The failure path's own lines: "HATA: " + text in the log, "Error: " + text as the last status,
// and the text alone in the dialog.
void expectFailure(const RecordingScreen& screen, const QStringList& log, const QString& text) {
    // The first assertion stops before the indexing below when the log holds fewer than two texts.
    ASSERT_GE(log.size(), 2);
    // The failure path must end the log with the "HATA: " text followed by the "Error: " text. The
    // last status must show progress 0.0, and no end code may be reported.
    EXPECT_EQ(log[log.size() - 2], "HATA: " + text);
    EXPECT_EQ(log.last(), "Error: " + text);
    ASSERT_FALSE(screen.statuses.isEmpty());
    EXPECT_EQ(screen.statuses.last().first, "Error: " + text);
    EXPECT_EQ(screen.statuses.last().second, 0.0);
    // There must be exactly one dialog, holding the bare text.
    EXPECT_EQ(screen.dialogs, QStringList{text});
    EXPECT_TRUE(screen.endCodes.isEmpty());
}

} // namespace

// The status query makes the server answer the manifest request with 404 or 500, and each case
// must fail straight after the fetch.
TEST_F(UpdaterFixture, ManifestAnswersThatAreNot200) {
    for (int status : {404, 500}) {
        SCOPED_TRACE(status);
        // The recording screen keeps what earlier runs recorded, so it is reset for each case. The
        // log needs no reset because logTexts reads only the newest session.
        m_screen = {};
        const QString manifest = serveManifest({}, QStringLiteral("status=%1").arg(status));
        run(options(manifest));
        const QString text =
            QStringLiteral("Exception: Sunucu yapılandırma için %1 yanıtı döndürdü.").arg(status);
        const QStringList log = logTexts();
        EXPECT_EQ(log.mid(0, 3),
                  QStringList({"WorkDir: " + m_workDir, "OS: linux", "Yapılandırma alınıyor..."}));
        // Five texts are the three opening ones plus the two failure lines, so nothing is logged
        // between the fetch and the failure.
        EXPECT_EQ(log.size(), 5);
        expectFailure(m_screen, log, text);
    }
}

TEST_F(UpdaterFixture, ManifestProblems) {
    // This manifest holds only a windows section, which leaves nothing for linux.
    const std::string windowsOnly = R"({"osFileList":[{"os":"windows","fileList":[]}]})";
    struct Row {
        QString url;
        QString textStart;
    };
    // The rows are: no linux section, and JSON cut off mid-array, where only the prefix is pinned
    // since the parser supplies the rest. The last two ask for one byte past 64 MiB, with and
    // without a declared length, so the limit must hold either way.
    const Row rows[] = {
        {url(serve("w.json", QByteArray::fromStdString(windowsOnly))),
         "Exception: linux için yapılandırma bulunamadı."},
        {url(serve("bad.json", "{\"osFileList\": [")), "Exception: "},
        {url(QStringLiteral("/zeros/%1").arg(64 * 1024 * 1024 + 1)),
         "Exception: Yapılandırma dosyası 64 MiB sınırını aşıyor"},
        {url(QStringLiteral("/zeros/%1?nolength=1").arg(64 * 1024 * 1024 + 1)),
         "Exception: Yapılandırma dosyası 64 MiB sınırını aşıyor"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.url.toStdString());
        m_screen = {};
        run(options(r.url));
        ASSERT_EQ(m_screen.dialogs.size(), 1);
        // The dialog text is the reference, so expectFailure checks that the log and the status
        // repeat exactly what the dialog shows.
        const QString text = m_screen.dialogs[0];
        EXPECT_TRUE(text.startsWith(r.textStart)) << text.toStdString();
        EXPECT_FALSE(text.isEmpty());
        expectFailure(m_screen, logTexts(), text);
    }
}

TEST_F(UpdaterFixture, TooManyRedirectsIsThePlatformsFailure) {
    // Six redirects are one more than FiveRedirectsAreFollowedAndTheManifestIsNotCached accepts.
    // url("").size() is the length of the server's base, so mid() keeps the manifest's path and
    // query to put after the redirect prefix.
    run(options(url("/redirect/6" + serveManifest({}).mid(url("").size()))));
    ASSERT_EQ(m_screen.dialogs.size(), 1);
    // This error comes from the network layer, not the Updater's own checks, so only the missing
    // "Exception: " prefix and the word redirect are pinned.
    EXPECT_FALSE(m_screen.dialogs[0].startsWith("Exception: "));
    EXPECT_TRUE(m_screen.dialogs[0].contains("redirect", Qt::CaseInsensitive))
        << m_screen.dialogs[0].toStdString();
}

TEST_F(UpdaterFixture, FailedDownloadsKeepThePreviousFile) {
    const QByteArray body(1000, 'n');
    const QByteArray other(1000, 'o');
    struct Row {
        const char* what;
        FileEntry entry;
        QString text;
        bool reportedAsDownloadFailure;
    };
    // Each row differs in one way from a good entry for the same 1000 bytes: a cut-short body, a
    // delayed head, an error page in place of the file, or a wrong listed hash.
    FileEntry truncated = served("", "f.bin", body, "truncate=100");
    FileEntry lateHead = served("", "f.bin", body, "headdelay=3");
    FileEntry errorPage = served("", "f.bin", body);
    // The entry still lists 1000 bytes, so the page's 49 bytes surface as a size mismatch rather
    // than as a status code failure.
    errorPage.url = url("/html404").toStdString();
    FileEntry wrongHash = served("", "f.bin", body);
    // The listed hash is that of 1000 'o' bytes while 1000 'n' bytes arrive, so the sizes agree
    // and only the hash check can fail. actualHash is what the message must report as received.
    wrongHash.sha256 =
        QCryptographicHash::hash(other, QCryptographicHash::Sha256).toHex().toStdString();
    const QString actualHash = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    // The last field marks the rows that go through retries and the download-failure lines. An
    // empty text means the platform's wording is not pinned.
    const Row rows[] = {
        {"truncated", truncated, "", true},
        {"late head", lateHead, "Exception: Bağlantı zaman aşımına uğradı: f.bin", true},
        {"404 page", errorPage, "Exception: f.bin boyut uyuşmazlığı. Beklenen: 1000, Alınan: 49",
         false},
        {"hash", wrongHash,
         "Exception: f.bin SHA-256 uyuşmazlığı. Beklenen: " +
             QString::fromStdString(*wrongHash.sha256) + ", Alınan: " + actualHash,
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        m_screen = {};
        // Each case starts from a known older copy of f.bin, which must survive the failure
        // untouched.
        writeFile(m_workDir + "/f.bin", "previous");
        UpdaterOptions o = options(serveManifest({r.entry}));
        // A 500 ms head limit makes the delayed head time out quickly, and three 10 ms pauses go
        // with the three retries expected below.
        o.limits.responseHead = std::chrono::milliseconds(500);
        o.limits.retryPauses.assign(3, std::chrono::milliseconds(10));
        run(o);

        ASSERT_EQ(m_screen.dialogs.size(), 1);
        const QString text = m_screen.dialogs[0];
        if (!r.text.isEmpty())
            EXPECT_EQ(text, r.text);
        else
            EXPECT_FALSE(text.startsWith("Exception: ")) << text.toStdString();
        QStringList expectedTail{"İndiriliyor: f.bin"};
        // A broken-off body and a late head are tried again (three times), an answer is not.
        const QString reason = text.startsWith("Exception: ") ? text.mid(11) : text;
        for (int retry = 1; r.reportedAsDownloadFailure && retry <= 3; ++retry)
            expectedTail << QStringLiteral("Yeniden deneniyor (%1/3): f.bin — ").arg(retry) +
                                reason;
        if (r.reportedAsDownloadFailure)
            expectedTail << "Download hatası: " + text << "İndirme başarısız: f.bin";
        expectedTail << "HATA: " + text << "Error: " + text;
        // mid(4) skips the four texts up to the loaded manifest. For the late-head row the tail is
        // the download line, three retry lines, two download-failure lines and the two failure
        // lines, eight in all.
        EXPECT_EQ(logTexts().mid(4), expectedTail);
        expectFailure(m_screen, logTexts(), text);
        EXPECT_EQ(readFile(m_workDir + "/f.bin"), "previous");
        // Only f.bin and the log remain, so no partial or temporary download is left behind.
        EXPECT_EQ(QDir(m_workDir).entryList(QDir::Files), QStringList({"f.bin", "updater.log"}));
    }
}

TEST_F(UpdaterFixture, ABodyLongerThanTheListedSizeIsCutOffAtItsFirstExtraByte) {
    run(options(serveManifest({[&] {
        FileEntry e = served("", "z.bin", "12345", "nolength=1");
        // The listed size 0 faces a 5-byte body with no declared length, so the body is too long
        // from its first byte.
        e.fileSize = 0;
        return e;
    }()})));
    // Nothing was accepted, so no progress was shown and nothing was installed.
    EXPECT_TRUE(m_screen.fileProgress.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_workDir + "/z.bin"));
    // The message still counts 5 bytes received against 0 expected.
    EXPECT_EQ(m_screen.dialogs,
              QStringList{"Exception: z.bin boyut uyuşmazlığı. Beklenen: 0, Alınan: 5"});
}

TEST_F(UpdaterFixture, EntriesThatWouldWriteOutsideOrFetchNonWebAddressesFailFirst) {
    FileEntry outside = served("", "evil.txt", "evil");
    // This relative path climbs out of the work directory into its parent.
    outside.path = "../escaped";
    FileEntry local = served("", "passwd", "x");
    // This URL is a file: address, not a web one.
    local.url = "file:///etc/passwd";
    for (const FileEntry& entry : {outside, local}) {
        SCOPED_TRACE(entry.url);
        m_screen = {};
        run(options(serveManifest({entry})));
        ASSERT_EQ(m_screen.dialogs.size(), 1);
        EXPECT_TRUE(m_screen.dialogs[0].startsWith("Exception: "))
            << m_screen.dialogs[0].toStdString();
        // The dialog must name the offending entry.
        EXPECT_TRUE(m_screen.dialogs[0].contains(QString::fromStdString(entry.name)));
        // Text four is the loaded-manifest line, so the entry is rejected only after parsing and
        // before any download.
        EXPECT_EQ(logTexts().mid(3, 1), QStringList{"Yapılandırma yüklendi."});
        EXPECT_EQ(logTexts().size(), 6); // straight from the manifest to the failure path
        // This is where "../escaped" would land: the work directory's parent inside the data
        // directory.
        EXPECT_FALSE(QFileInfo::exists(m_data.path() + "/Velmorant/escaped"));
        EXPECT_FALSE(QFileInfo::exists(m_workDir + "/passwd"));
    }
}

TEST_F(UpdaterFixture, ArchiveEntriesCannotLeaveTheirFolder) {
    placeApplication();
    // One entry climbs out with "../" and the other is harmless. The archive is served under the
    // "pkg" folder.
    const QByteArray zip = makeZip({{"../escape.txt", "out"}, {"ok.txt", "in"}});
    run(options(serveManifest({served("pkg", "evil.zip", zip)})));
    // The archive is refused before anything of it is written.
    EXPECT_EQ(m_screen.dialogs.value(0).left(31), "Exception: Zip açma başarısız: ");
    // Extracted into pkg, "../escape.txt" would land in the work directory itself.
    EXPECT_FALSE(QFileInfo::exists(m_workDir + "/escape.txt"));
    EXPECT_FALSE(QFileInfo::exists(m_data.path() + "/escape.txt"));
    EXPECT_FALSE(QFileInfo::exists(m_workDir + "/pkg/ok.txt"));
}

TEST_F(UpdaterFixture, CorruptArchiveFailsWithTheToolsErrorText) {
    run(options(serveManifest({served("", "bad.zip", "this is not a zip archive")})));
    ASSERT_EQ(m_screen.dialogs.size(), 1);
    const QString text = m_screen.dialogs[0];
    EXPECT_TRUE(text.startsWith("Exception: Zip açma başarısız: ")) << text.toStdString();
    // The text must be longer than the prefix, so the extraction tool's own error text has to
    // follow it.
    EXPECT_GT(text.size(), QString("Exception: Zip açma başarısız: ").size());
    const QStringList log = logTexts();
    // The extraction line names the downloaded archive and the work directory as its target.
    EXPECT_EQ(log.mid(4, 3), QStringList({"İndiriliyor: bad.zip", "Açılıyor: bad.zip",
                                          "Extracting: " + m_workDir + "/bad.zip → " + m_workDir}));
    expectFailure(m_screen, log, text);
    // The downloaded archive stays on disk after extraction fails.
    EXPECT_TRUE(QFileInfo::exists(m_workDir + "/bad.zip"));
}

TEST_F(UpdaterFixture, MissingExecutableFailsTheLaunch) {
    // An empty file list with no executable placed means every check passes and only the launch
    // can fail.
    run(options(serveManifest({})));
    const QString text = "Exception: Çalıştırılabilir dosya bulunamadı: " + m_workDir + "/pelvoro2";
    EXPECT_EQ(logTexts().mid(3),
              QStringList({"Yapılandırma yüklendi.", "Tüm dosyalar doğrulandı.",
                           "Uygulama başlatılıyor...", "HATA: " + text, "Error: " + text}));
    expectFailure(m_screen, logTexts(), text);
}

TEST_F(UpdaterFixture, UnmountedScreenGetsNoDialog) {
    m_screen.mounted = false;
    run(options(serveManifest({}, "status=500")));
    EXPECT_TRUE(m_screen.dialogs.isEmpty());
    EXPECT_TRUE(m_screen.statuses.isEmpty());
    // With the screen unmounted the log ends at the "HATA: " line, so the "Error: " line is
    // written only together with the status.
    EXPECT_EQ(logTexts().last(), "HATA: Exception: Sunucu yapılandırma için 500 yanıtı döndürdü.");
}

TEST_F(UpdaterFixture, ExecutableThatCannotStartIsThePlatformsFailure) {
    // The executable exists but its content cannot be run, so the failure text comes from the
    // platform's process start.
    writeFile(m_workDir + "/pelvoro2", "neither a program nor a script");
    run(options(serveManifest({})));
    ASSERT_EQ(m_screen.dialogs.size(), 1);
    const QString text = m_screen.dialogs[0];
    EXPECT_FALSE(text.startsWith("Exception: ")) << text.toStdString();
    // mid(5) starts after the all-verified line. The start and arguments lines show the launch was
    // attempted before it failed.
    EXPECT_EQ(logTexts().mid(5),
              QStringList({"Uygulama başlatılıyor...", "Başlatılıyor: " + m_workDir + "/pelvoro2",
                           "Argümanlar: ", "HATA: " + text, "Error: " + text}));
}

TEST_F(UpdaterFixture, NegativeSizeNeverMatchesAndFailsAfterTheDownload) {
    FileEntry e = served("", "neg.bin", "abc");
    // A size of -1 equals no byte count, so the whole body is downloaded before the comparison
    // fails, and the file is not kept.
    e.fileSize = -1;
    run(options(serveManifest({e})));
    EXPECT_EQ(m_screen.dialogs,
              QStringList{"Exception: neg.bin boyut uyuşmazlığı. Beklenen: -1, Alınan: 3"});
    EXPECT_FALSE(QFileInfo::exists(m_workDir + "/neg.bin"));
}
