#pragma once

#include "downloader.h"
#include "launch_config.h"
#include "manifest.h"
#include "manifest_trust.h"
#include "minisign_public_key.h"
#include "session_log.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

class DownloadQueue;
class HttpClientFactory;
class InstalledFiles;
struct FileVerdict;
class UpdateScreen;
class WorkDirectory;

struct UpdaterOptions {
    // $PELVORO_MANIFEST_URL when set, else the address compiled in.
    static QString defaultManifestUrl();

    QString manifestUrl = defaultManifestUrl();
    // Where the run's HTTP clients come from; the process-wide factory when not set.
    HttpClientFactory* httpClients = nullptr;
    DownloadLimits limits;
    // Pause between the final status and the end of the process.
    std::chrono::milliseconds exitPause{2'000};
    // Replaces the per-user work directory when not empty.
    QString workDir;
    // Signature keys and the start of the installed version when the server is away.
    ManifestTrust trust;
};

// The update run: brings the application's files in the work directory in line with the
// manifest, expands downloaded archives, starts the application and ends the process. It reports
// every step to `screen` and to the session log. The steps it is made of live in classes of their
// own: WorkDirectory (every file operation), InstalledFiles (the check), Downloader and
// DownloadSink (the transfer), the archive expansion and the launch.
class Updater {
public:
    explicit Updater(UpdateScreen& screen, UpdaterOptions options = {});
    ~Updater();

    // The whole run; completes when it has ended (after the error dialog was closed on failure).
    QCoro::Task<> startUpdateProcess();

    // Logs `text`, then, while the screen is mounted, shows it with the overall progress.
    void setStatus(const QString& text, double progress);

    QString getOperatingSystem() const;
    // Resolves the work directory. Throws when it cannot be resolved.
    QString getWorkDir() const;

    // Opens the session log in `workDir` and writes the session header. Never fails.
    void openLog(WorkDirectory& workDir);
    void writeLog(const QString& text);
    void flushLog();
    void closeLog();
    QString logPath() const { return m_logPath; }

    // Expands `archive` into `destination` (the folder `folder` below `workDir`) with the
    // platform's archive tool; returns the files it wrote, relative to the work directory.
    QCoro::Task<QStringList> extractZip(const QString& archive, const QString& destination,
                                        const QString& workDir, const QString& folder);
    // Starts the configured executable, detached, in `workDir`.
    QCoro::Task<> launchFromConfig(const LaunchConfig& config, WorkDirectory& workDir);

private:
    QCoro::Task<> run();
    // The manifest's bytes as received and, when the build trusts keys, its signed time.
    struct FetchedManifest {
        QByteArray bytes;
        QByteArray contentType;
        std::optional<std::int64_t> signedAt;
    };
    // Fetches the manifest and, when the build trusts keys, checks its signature and that it is
    // not older than the last one installed. Throws before anything is read from it otherwise.
    QCoro::Task<FetchedManifest> fetchManifest(const WorkDirectory& workDir);
    // The signature file of the manifest (at its address + ".minisig"), checked against the
    // trusted keys; returns the signed time.
    QCoro::Task<std::int64_t> checkSignature(Downloader& fetcher, const QByteArray& manifest);
    // Reads the manifest and keeps only the file list for `os`.
    std::vector<FileEntry> readFileList(FetchedManifest manifest, const QString& os);
    // The server was not reached: starts the installed version when the build allows it and the
    // last run left a whole release in place; otherwise throws `unreachable` again.
    QCoro::Task<> startInstalledVersion(const QString& os, WorkDirectory& workDir,
                                        std::exception_ptr unreachable);
    // The keys of the build's trust; throws AppException when the setting holds something else.
    std::vector<MinisignPublicKey> trustedKeys() const;
    void rememberCompletedRun(WorkDirectory& workDir, const std::vector<FileEntry>& files,
                              std::optional<std::int64_t> signedAt);
    struct EntryOutcome {
        bool downloaded = false;
        // Files an expansion wrote, relative to the work directory.
        QStringList expanded;
    };
    // Checks one entry (unless `known` holds a check that still stands) and downloads and
    // expands it when needed; a download started ahead of its turn is taken over.
    QCoro::Task<EntryOutcome> updateEntry(const FileEntry& entry, std::size_t index,
                                          std::size_t count, WorkDirectory& workDir,
                                          InstalledFiles& installed, DownloadQueue& queue,
                                          const FileVerdict* known);
    QCoro::Task<> updateFiles(const std::vector<FileEntry>& files, WorkDirectory& workDir);
    QCoro::Task<> downloadEntry(const FileEntry& entry, std::size_t index, const QString& relative,
                                WorkDirectory& workDir, InstalledFiles& installed,
                                DownloadQueue& queue);
    HttpClient newHttpClient() const;
    void setFileProgress(double value);

    UpdateScreen& m_screen;
    UpdaterOptions m_options;
    SessionLog m_log;
    QString m_logPath;
};
