#pragma once

#include "launch_config.h"
#include "manifest.h"
#include "session_log.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <vector>

class QNetworkAccessManager;
class QFile;
class UpdateScreen;

struct UpdaterOptions {
    // $PELVORO_MANIFEST_URL when set, else the address compiled in.
    static QString defaultManifestUrl();

    QString manifestUrl = defaultManifestUrl();
    // How long a download may wait for the response's status line and headers.
    std::chrono::milliseconds responseHeadLimit{30'000};
    // Pause between the final status and the end of the process.
    std::chrono::milliseconds exitPause{2'000};
    // Replaces the per-user work directory when not empty.
    QString workDir;
};

// The update run and the operations it is made of: brings the application's files in the work
// directory in line with the manifest, expands downloaded archives, starts the application and
// ends the process. It reports every step to `screen` and to the session log.
class Updater {
public:
    explicit Updater(UpdateScreen& screen, UpdaterOptions options = {});

    // The whole run; completes when it has ended (after the error dialog was closed on failure).
    QCoro::Task<> startUpdateProcess();

    // Logs `text`, then, while the screen is mounted, shows it with the overall progress.
    void setStatus(const QString& text, double progress);

    QString getOperatingSystem() const;
    // Resolves the work directory and creates it when missing. Throws when it cannot be resolved.
    QString getWorkDir() const;

    // Opens the session log in `workDir` and writes the session header. Never fails.
    void openLog(const QString& workDir);
    void writeLog(const QString& text);
    void flushLog();
    void closeLog();
    QString logPath() const { return m_logPath; }

    // Expands `archive` into `destination` with the platform's archive tool.
    QCoro::Task<> extractZip(const QString& archive, const QString& destination);
    // Starts the configured executable, detached, in `workDir`.
    QCoro::Task<> launchFromConfig(const LaunchConfig& config, const QString& workDir);

private:
    struct ManifestResponse {
        int statusCode = 0;
        QByteArray contentType;
        QByteArray body;
    };

    QCoro::Task<ManifestResponse> fetchManifest();
    // Fetches and reads the manifest and keeps only the file list for `os`: the body, its text
    // and the other platforms' lists are gone before the first file is looked at.
    QCoro::Task<std::vector<FileEntry>> fetchFileList(const QString& os);
    // Streams `entry`'s body into `file`; returns the SHA-256 (hex) of what was received when
    // the entry carries one to compare with, else an empty array.
    QCoro::Task<QByteArray> receiveInto(QNetworkAccessManager& client, const FileEntry& entry,
                                        QFile& file);
    void setFileProgress(double value);

    UpdateScreen& m_screen;
    UpdaterOptions m_options;
    SessionLog m_log;
    QString m_logPath;
};
