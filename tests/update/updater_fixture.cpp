/*
 * Sets up the shared scaffolding for the update tests. Once per suite, it points TLS at the test
 * CA, installs the program's HTTP overrides and trust, and starts one loopback server over a
 * temporary root. For each test, it gives a fresh temporary data directory as XDG_DATA_HOME and a
 * folder prefix built from the test's names. Tests put bytes on the server with serve and served,
 * publish a manifest with serveManifest, drive one run with run, then read the result back through
 * logTexts, the RecordingScreen and the files on disk. Because every test shares the one server,
 * each test's files live under its own prefix.
 */
#include "updater_fixture.h"

#include "my_http_overrides.h"
#include "test_certificates.h"
#include "tls_trust.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

void UpdaterFixture::SetUpTestSuite() {
    // The environment is set before the overrides and trust are installed. SSL_CERT_DIR is removed
    // so that no certificate directory from the environment is added.
    qputenv("SSL_CERT_FILE", (testCertificateDir() + "/ca.pem").toUtf8());
    qunsetenv("SSL_CERT_DIR");
    MyHttpOverrides::install();
    installTrustedCertificates(readTrustedCertificateAssets());
    // Both are created once and kept for the whole suite. TearDownTestSuite deletes the server
    // before the folder it serves.
    s_serveRoot = new QTemporaryDir;
    s_server = new TestServer(s_serveRoot->path());
}

void UpdaterFixture::TearDownTestSuite() {
    delete s_server;
    delete s_serveRoot;
}

void UpdaterFixture::SetUp() {
    ASSERT_TRUE(m_data.isValid());
    // The Updater derives its work directory from XDG_DATA_HOME. m_workDir below repeats that path
    // so tests can look inside it, as WorkDirectoryFollowsXdgDataHome checks.
    qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
    qputenv("LAUNCH_RECORD_FILE", (m_data.path() + "/launch_record.txt").toUtf8());
    m_workDir = m_data.path() + "/Velmorant/Pelvoro - Dervo ERP";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // For example, suite UpdaterFixture and test ManifestProblems give
    // UpdaterFixture_ManifestProblems. Any '/' from a parameterized name is replaced so the prefix
    // stays one folder.
    m_servePrefix = QString::fromLatin1(info->test_suite_name()) + QLatin1Char('_') +
                    QString::fromLatin1(info->name()).replace(QLatin1Char('/'), QLatin1Char('_'));
}

void UpdaterFixture::TearDown() {
    qunsetenv("XDG_DATA_HOME");
}

QString UpdaterFixture::serve(const QString& relativePath, const QByteArray& bytes) {
    // For example, serve("bad.json", ...) writes <root>/<prefix>/bad.json and returns
    // "/files/<prefix>/bad.json". Serving the same path again overwrites the earlier bytes.
    const QString local = s_serveRoot->path() + "/" + m_servePrefix + "/" + relativePath;
    writeFile(local, bytes);
    return "/files/" + m_servePrefix + "/" + relativePath;
}

FileEntry UpdaterFixture::served(const std::string& path, const std::string& name,
                                 const QByteArray& bytes, const QString& query) {
    // A non-empty path becomes a subfolder, so "lib" and "c.txt" give lib/c.txt. fileSize is the
    // real byte count, and tests change it afterwards to force a mismatch.
    const QString relative = QString::fromStdString(path.empty() ? name : path + "/" + name);
    FileEntry entry;
    entry.name = name;
    entry.fileSize = bytes.size();
    entry.path = path;
    entry.url =
        url(serve(relative, bytes) + (query.isEmpty() ? QString() : "?" + query)).toStdString();
    return entry;
}

QString UpdaterFixture::serveManifest(const std::vector<FileEntry>& files, const QString& query) {
    // The name is always files.json, so a second call in one test replaces the first manifest. The
    // query is appended even when it is empty.
    const std::string text = writeManifest("linux", files, {});
    return url(serve("files.json", QByteArray::fromStdString(text)) + "?" + query);
}

UpdaterOptions UpdaterFixture::options(const QString& manifestUrl) const {
    UpdaterOptions options;
    options.manifestUrl = manifestUrl;
    // This gives a short exit pause and a 5 s head limit; tests that need a faster timeout shorten
    // it on the returned options.
    options.exitPause = std::chrono::milliseconds(20);
    options.limits.responseHead = std::chrono::milliseconds(5'000);
    return options;
}

void UpdaterFixture::run(UpdaterOptions options) {
    // Each call makes a fresh Updater, but m_screen is shared and keeps accumulating, so tests
    // that run several times reset it. closeLog makes the log complete before it is read.
    Updater updater(m_screen, std::move(options));
    QCoro::waitFor(updater.startUpdateProcess());
    updater.closeLog();
}

QStringList UpdaterFixture::logLines() const {
    QStringList lines =
        QString::fromUtf8(readFile(m_workDir + "/updater.log")).split(QLatin1Char('\n'));
    // This drops the empty piece after a final newline. An empty or missing file gives an empty
    // list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList UpdaterFixture::logTexts() const {
    const QStringList lines = logLines();
    // The session header ends with the second of its two rules.
    const qsizetype start = lines.lastIndexOf(QString(50, QChar(0x2550))) + 1;
    static const QRegularExpression stamp(QRegularExpression::anchoredPattern(
        "\\[\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?\\] (.*)"));
    QStringList texts;
    for (qsizetype i = start; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = stamp.match(lines[i]);
        if (match.hasMatch())
            texts.append(match.captured(2));
        else if (!texts.isEmpty())
            texts.last() += "\n" + lines[i]; // a text of several lines
        else
            texts.append("UNSTAMPED: " + lines[i]);
    }
    return texts;
}

void UpdaterFixture::placeApplication() {
    QFile launcher(QStringLiteral(LAUNCH_RECORDER));
    ASSERT_TRUE(launcher.open(QIODevice::ReadOnly));
    const QString target = m_workDir + "/pelvoro2";
    writeFile(target, launcher.readAll());
    // The file gets owner read and write only, with no execute bit.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QStringList UpdaterFixture::launchRecord() const {
    const QString path = m_data.path() + "/launch_record.txt";
    // The recorder runs detached, so its record is polled for at most 100 × 50 ms = 5 s. If it
    // never appears, the result is an empty list.
    for (int i = 0; i < 100 && !QFileInfo::exists(path); ++i)
        QThread::msleep(50);
    return QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void UpdaterFixture::writeFile(const QString& path, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // An ASSERT in a void helper ends only this helper, not the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray UpdaterFixture::readFile(const QString& path) const {
    QFile file(path);
    // A missing or unreadable file reads as empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray UpdaterFixture::makeZip(const QList<QPair<QString, QByteArray>>& entries) const {
    const QString zipPath = m_data.path() + "/made.zip";
    QStringList arguments{QStringLiteral("-c"),
                          QStringLiteral("import sys, zipfile\n"
                                         "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                         "    for i in range(2, len(sys.argv), 2):\n"
                                         "        z.writestr(sys.argv[i], sys.argv[i + 1])\n"),
                          zipPath};
    // Names and contents follow the archive path as argument pairs, which the script reads from
    // argv[2] onward in steps of two.
    for (const auto& [name, content] : entries)
        arguments << name << QString::fromUtf8(content);
    QProcess python;
    python.start(QStringLiteral(TEST_PYTHON), arguments);
    EXPECT_TRUE(python.waitForFinished(30'000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QByteArray bytes = readFile(zipPath);
    // The archive file is removed once read, so each call starts from nothing.
    QFile::remove(zipPath);
    return bytes;
}
