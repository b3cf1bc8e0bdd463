#pragma once

#include "manifest.h"
#include "recording_screen.h"
#include "test_server.h"
#include "updater.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Drives the Updater against the loopback HTTPS server, with a fresh XDG_DATA_HOME per test and
// the program's real HTTP client factory and TLS trust (the test CA comes in through
// SSL_CERT_FILE, as it would for a user behind an inspecting proxy).
class UpdaterFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Puts `bytes` on the server under this test's folder; returns the URL path "/files/...".
    QString serve(const QString& relativePath, const QByteArray& bytes);
    // A manifest entry for `bytes` served under `path`/`name`; `query` is added to its URL.
    FileEntry served(const std::string& path, const std::string& name, const QByteArray& bytes,
                     const QString& query = {});
    // Serves a manifest with one "linux" entry holding `files`; returns its URL.
    QString serveManifest(const std::vector<FileEntry>& files,
                          const QString& query = QStringLiteral("ctype=application/json"));
    UpdaterOptions options(const QString& manifestUrl) const;

    void run(UpdaterOptions options);
    // The last session's lines without timestamps (the header's five lines left out).
    QStringList logTexts() const;
    QStringList logLines() const;
    // Places the launch recorder as the application's executable, without execute permission.
    void placeApplication();
    // The launch recorder's record, waited for (bounded).
    QStringList launchRecord() const;
    // A real zip archive (made with Python's zipfile) holding `entries` (name, content).
    QByteArray makeZip(const QList<QPair<QString, QByteArray>>& entries) const;
    void writeFile(const QString& path, const QByteArray& bytes) const;
    QByteArray readFile(const QString& path) const;
    QString url(const QString& urlPath) const { return s_server->url(urlPath); }

    static inline QTemporaryDir* s_serveRoot = nullptr;
    static inline TestServer* s_server = nullptr;

    QTemporaryDir m_data;
    QString m_workDir;
    QString m_servePrefix;
    RecordingScreen m_screen;
};
