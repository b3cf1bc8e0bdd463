// Downloads with several requests in flight, retries and continued part files, against the
// loopback HTTPS server (see test_https_server.py for the query parameters that stage each case).
#include "updater_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpServer>

namespace {

QByteArray randomBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

std::string sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

} // namespace

class DownloadFixture : public UpdaterFixture {
protected:
    // The lines of requests.log (URL, Cache-Control, then Range and If-Range when sent) of this
    // test's requests whose path (without the query) contains `fragment`.
    QList<QStringList> requestsFor(const QString& fragment) const {
        QList<QStringList> found;
        const QStringList lines =
            QString::fromUtf8(readFile(s_serveRoot->path() + "/requests.log")).split('\n');
        for (const QString& line : lines) {
            const QStringList fields = line.split('\t');
            if (fields[0].contains(m_servePrefix + "/") &&
                fields[0].section('?', 0, 0).contains(fragment))
                found.append(fields);
        }
        return found;
    }
    // Options with short retry pauses.
    UpdaterOptions quick(const QString& manifest) const {
        UpdaterOptions o = options(manifest);
        o.limits.retryPauses = {std::chrono::milliseconds(50), std::chrono::milliseconds(100),
                                std::chrono::milliseconds(200)};
        return o;
    }
    QStringList retryLines() const { return logTexts().filter("Yeniden deneniyor"); }
};

// The first file's answer waits until the last one was asked for: the later files were already
// on their way, yet the screen and the log report the files one by one in manifest order.
TEST_F(DownloadFixture, LaterFilesAnsweredFirstAreStillReportedInOrder) {
    placeApplication();
    std::vector<FileEntry> files{served("", "a.bin", randomBytes(3000), "waitfor=e.bin"),
                                 served("d", "b.bin", randomBytes(70'000)),
                                 served("", "c.bin", "c"), served("", "pelvoro2.txt", "up to date"),
                                 served("", "e.bin", randomBytes(500))};
    files[1].sha256 = sha256(readFile(s_serveRoot->path() + "/" + m_servePrefix + "/d/b.bin"));
    writeFile(m_workDir + "/pelvoro2.txt", "up to date");
    run(options(serveManifest(files)));

    ASSERT_EQ(m_screen.endCodes, QList<int>{0}) << m_screen.dialogs.join('\n').toStdString();
    EXPECT_EQ(logTexts().mid(3, 11),
              QStringList({"Yapılandırma yüklendi.", "İndiriliyor: a.bin", "↓ a.bin indirildi.",
                           "İndiriliyor: b.bin", "↓ b.bin indirildi.", "İndiriliyor: c.bin",
                           "↓ c.bin indirildi.", "✓ pelvoro2.txt güncel.", "İndiriliyor: e.bin",
                           "↓ e.bin indirildi.", "Tüm dosyalar doğrulandı."}));
    const QList<double> steps = {0.1, 0.1, 0.26, 0.26, 0.42, 0.42, 0.58, 0.74, 0.74, 0.9};
    for (qsizetype i = 0; i < steps.size(); ++i)
        EXPECT_NEAR(m_screen.statuses[3 + i].second, steps[i], 1e-9) << i;
    // Each file's progress ends at the whole before the reset of the next.
    for (qsizetype i = 0, start = 0; i < 5; ++i) {
        const qsizetype reset = m_screen.fileProgress.indexOf(0.0, start);
        ASSERT_GE(reset, 0);
        if (i != 3) {
            ASSERT_GT(reset, start) << i;
            EXPECT_DOUBLE_EQ(m_screen.fileProgress[reset - 1], 1.0) << i;
        }
        start = reset + 1;
    }
    for (const FileEntry& e : files) {
        const QString relative =
            QString::fromStdString(e.path.empty() ? e.name : e.path + "/" + e.name);
        EXPECT_EQ(readFile(m_workDir + "/" + relative),
                  readFile(s_serveRoot->path() + "/" + m_servePrefix + "/" + relative));
    }
    EXPECT_TRUE(QDir(m_workDir + "/.updater/parts").isEmpty());
}

// A definite failure in the middle ends the run there: the files after it were downloaded
// already (the failing answer waited for the last of them), but none replaces its target.
TEST_F(DownloadFixture, AFailureInTheMiddleLeavesTheLaterFilesAlone) {
    FileEntry broken = served("", "b.bin", randomBytes(1000));
    broken.url = url("/html404?waitfor=" + m_servePrefix + "/d.bin").toStdString();
    std::vector<FileEntry> files{served("", "a.bin", "alpha"), broken,
                                 served("", "c.bin", randomBytes(2000)),
                                 served("", "d.bin", randomBytes(3000))};
    writeFile(m_workDir + "/c.bin", "previous c");
    writeFile(m_workDir + "/d.bin", "previous d");
    run(quick(serveManifest(files)));

    const QString failure = "Exception: b.bin boyut uyuşmazlığı. Beklenen: 1000, Alınan: 49";
    EXPECT_EQ(m_screen.dialogs, QStringList{failure});
    EXPECT_EQ(logTexts().mid(4),
              QStringList({"İndiriliyor: a.bin", "↓ a.bin indirildi.", "İndiriliyor: b.bin",
                           "HATA: " + failure, "Error: " + failure}));
    EXPECT_EQ(readFile(m_workDir + "/a.bin"), "alpha");
    EXPECT_EQ(readFile(m_workDir + "/c.bin"), "previous c");
    EXPECT_EQ(readFile(m_workDir + "/d.bin"), "previous d");
    EXPECT_EQ(requestsFor("d.bin").size(), 1);
    // A 404 is an answer: asked once, never again.
    EXPECT_EQ(requestsFor("html404").size(), 1);
}

// Failures on the way are tried again, and the download continues where it broke off when the
// server allows ranges; each retry and each continuation is logged.
TEST_F(DownloadFixture, TransientFailuresAreRetried) {
    struct Row {
        const char* what;
        QString query;
        int requests;
        QString reason;
        bool continued;
    };
    const Row rows[] = {
        {"reset", "failfirst=1&failhow=reset", 2, "", false},
        {"reset, ranges", "failfirst=1&failhow=reset&etag=v1&ranges=1", 2, "", true},
        {"closed early twice", "truncate=40000&failfirst=0", 0, "", false},
        {"503", "failfirst=2&failhow=503", 3, "Sunucu f.bin için 503 yanıtı döndürdü.", false},
        {"429 with Retry-After", "failfirst=1&failhow=429", 2,
         "Sunucu f.bin için 429 yanıtı döndürdü.", false},
    };
    // Placed once: the program a row starts may still be running when the next row begins.
    placeApplication();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        m_screen = {};
        m_servePrefix += "x";
        QFile::remove(m_workDir + "/f.bin");
        const QByteArray body = randomBytes(100'000);
        FileEntry e = served("", "f.bin", body, r.query);
        e.sha256 = sha256(body);
        run(quick(serveManifest({e})));
        const QStringList retries = retryLines();
        if (r.requests == 0) {
            // Never whole: three retries, then the failure of the last try.
            EXPECT_EQ(requestsFor("f.bin").size(), 4);
            EXPECT_EQ(retries.size(), 3);
            EXPECT_EQ(m_screen.dialogs.size(), 1);
            EXPECT_FALSE(QFileInfo::exists(m_workDir + "/f.bin"));
            continue;
        }
        EXPECT_EQ(m_screen.endCodes, QList<int>{0}) << m_screen.dialogs.join('\n').toStdString();
        EXPECT_EQ(readFile(m_workDir + "/f.bin"), body);
        const QList<QStringList> requests = requestsFor("f.bin");
        EXPECT_EQ(requests.size(), r.requests);
        ASSERT_EQ(retries.size(), r.requests - 1);
        EXPECT_TRUE(retries[0].startsWith("Yeniden deneniyor (1/3): f.bin — "))
            << retries[0].toStdString();
        if (!r.reason.isEmpty()) {
            EXPECT_EQ(retries[0], "Yeniden deneniyor (1/3): f.bin — " + r.reason);
        }
        const QStringList continued = logTexts().filter("Kaldığı yerden");
        if (r.continued) {
            ASSERT_EQ(requests.last().size(), 4);
            EXPECT_EQ(requests.last()[2], "bytes=50000-");
            EXPECT_EQ(requests.last()[3], "\"v1\"");
            EXPECT_EQ(continued,
                      QStringList{"Kaldığı yerden devam ediliyor: f.bin (50000 bayt alınmıştı)"});
        } else {
            EXPECT_TRUE(continued.isEmpty());
        }
        // The lines come between the file's first status and its last.
        const QStringList log = logTexts();
        EXPECT_LT(log.indexOf("İndiriliyor: f.bin"), log.indexOf(retries[0]));
        EXPECT_LT(log.indexOf(retries.last()), log.indexOf("↓ f.bin indirildi."));
    }
}

// A server that is down: the retries run their pauses (about 1, 2 and 4 s) and the run ends in
// the dialog soon after.
TEST_F(DownloadFixture, AServerThatIsDownEndsTheRunWithinSeconds) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    FileEntry e = served("", "f.bin", "f");
    e.url = QStringLiteral("https://127.0.0.1:%1/files/f.bin").arg(port).toStdString();
    QElapsedTimer clock;
    clock.start();
    run(options(serveManifest({e})));
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(m_screen.dialogs, QStringList{"Connection refused"});
    EXPECT_EQ(retryLines(), QStringList({"Yeniden deneniyor (1/3): f.bin — Connection refused",
                                         "Yeniden deneniyor (2/3): f.bin — Connection refused",
                                         "Yeniden deneniyor (3/3): f.bin — Connection refused"}));
    // 7 s of pauses, each up to a quarter longer.
    EXPECT_GE(elapsed, 5'000);
    EXPECT_LT(elapsed, 12'000);
}

// A part file left by a run that broke off is continued by the next run: with a range request
// when the server takes them and still has the same file, from the start otherwise. The hash
// over the whole file decides either way.
TEST_F(DownloadFixture, ThePartFileOfAnEarlierRunIsContinuedWhenTheServerAllows) {
    struct Row {
        const char* what;
        QString second;
        bool continued;
    };
    const Row rows[] = {
        {"ranges", "etag=v1&ranges=1", true},
        {"no ranges", "etag=v1", false},
        {"changed on the server", "etag=v2&ranges=1", false},
    };
    placeApplication();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        m_screen = {};
        m_servePrefix += "x";
        QFile::remove(m_workDir + "/f.bin");
        // Large enough for its validator to be kept for the next run.
        const QByteArray body = randomBytes(300'000);
        FileEntry first = served("", "f.bin", body, "etag=v1&stall=60000");
        first.sha256 = sha256(body);
        UpdaterOptions o = quick(serveManifest({first}));
        o.limits.stall = std::chrono::milliseconds(300);
        o.limits.retryPauses.clear();
        run(o);
        ASSERT_EQ(m_screen.dialogs, QStringList{"Exception: Bağlantı zaman aşımına uğradı: f.bin"});
        ASSERT_EQ(QDir(m_workDir + "/.updater/parts").entryList(QDir::Files).size(), 2);

        m_screen = {};
        FileEntry second = first;
        second.url = url(serve("f.bin", body) + "?" + r.second).toStdString();
        run(quick(serveManifest({second})));
        ASSERT_EQ(m_screen.endCodes, QList<int>{0}) << m_screen.dialogs.join('\n').toStdString();
        EXPECT_EQ(readFile(m_workDir + "/f.bin"), body);
        QList<QStringList> requests = requestsFor("f.bin");
        requests.removeIf([&](const QStringList& fields) { return !fields[0].endsWith(r.second); });
        ASSERT_EQ(requests.size(), 1);
        ASSERT_EQ(requests[0].size(), 4) << requests[0].join(' ').toStdString();
        EXPECT_EQ(requests[0][2], "bytes=60000-");
        EXPECT_EQ(requests[0][3], "\"v1\"");
        EXPECT_EQ(logTexts().filter("Kaldığı yerden"),
                  r.continued ? QStringList{"Kaldığı yerden devam ediliyor: f.bin (60000 bayt "
                                            "alınmıştı)"}
                              : QStringList());
        EXPECT_TRUE(QDir(m_workDir + "/.updater/parts").isEmpty());
    }
}

// The kept start of a part file enters the hash: a part file whose start is not the file's
// fails the hash and goes, and the run after it downloads the whole file.
TEST_F(DownloadFixture, AContinuedFileWithAWrongStartFailsItsHash) {
    placeApplication();
    const QByteArray body = randomBytes(300'000);
    FileEntry e = served("", "f.bin", body, "etag=v1&ranges=1");
    e.sha256 = sha256(body);
    const QString parts = m_workDir + "/.updater/parts/";
    const QString part = QString::fromLatin1(
        QCryptographicHash::hash("f.bin", QCryptographicHash::Sha256).toHex().left(32));
    writeFile(parts + part + ".part", QByteArray(1000, 'x'));
    writeFile(parts + part + ".validator", "\"v1\"");
    run(quick(serveManifest({e})));
    ASSERT_EQ(m_screen.dialogs.size(), 1);
    EXPECT_TRUE(m_screen.dialogs[0].startsWith("Exception: f.bin SHA-256 uyuşmazlığı."));
    EXPECT_TRUE(QDir(parts).isEmpty());
    m_screen = {};
    run(quick(serveManifest({e})));
    EXPECT_EQ(m_screen.endCodes, QList<int>{0});
    EXPECT_EQ(readFile(m_workDir + "/f.bin"), body);
}
