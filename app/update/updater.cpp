/*
 * Drives one update run from detecting the OS to launching the installed program, reporting every
 * step through setStatus, which always writes to the session log and updates the screen only while
 * it is mounted. run opens and locks the work directory and starts the log, then fetches the
 * manifest over https. When trusted keys are configured, the manifest's signature is checked and
 * its signing time must not be below the rollback floor. If the server cannot be reached and
 * offline start is allowed, startInstalledVersion launches the last completed install instead.
 * Otherwise each listed file goes through updateEntry and downloadEntry, whose downloads run
 * through a two-client DownloadQueue. A successful pass is recorded as a completed run before
 * launch, and startUpdateProcess turns any failure into a log line and an error dialog.
 */
#include "updater.h"

#include "ahead_checks.h"
#include "app_exception.h"
#include "completed_run.h"
#include "download_queue.h"
#include "download_sink.h"
#include "engine_names.h"
#include "entry_checks.h"
#include "http_client_factory.h"
#include "installed_files.h"
#include "listed_files.h"
#include "manifest_body.h"
#include "minisign_public_key.h"
#include "network_failure.h"
#include "product_config.h"
#include "rollback_floor.h"
#include "signature_check.h"
#include "signature_failure.h"
#include "update_platform.h"
#include "update_screen.h"
#include "work_directory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QUrl>

#include <QCoro/QCoroTimer>

#include <optional>

namespace {

// The manifest download stops beyond 64 MiB, which is the limit named in the error text.
constexpr qint64 manifestSizeLimit = 64 * 1024 * 1024;
constexpr qint64 signatureSizeLimit = 64 * 1024;

QString qs(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Spreads the per-file steps over 0.1 to 0.9 of the overall bar, between "manifest loaded" (0.1)
// and "all verified" (0.92). For example, index 3 of 8 gives 0.1 + 0.8 * 3 / 8 = 0.4, and index 8
// of 8 gives 0.9. Callers pass a non-zero count, because they run only inside the loop over the
// files.
double fileStepProgress(std::size_t index, std::size_t count) {
    return 0.1 + 0.8 * static_cast<double>(index) / static_cast<double>(count);
}

// The entry's place below the work directory, "/"-separated.
QString relativePath(const FileEntry& entry) {
    // For example, path "bin" and name "a.dll" give "bin/a.dll", while an empty path gives just
    // "a.dll".
    return entry.path.empty() ? qs(entry.name) : qs(entry.path) + QLatin1Char('/') + qs(entry.name);
}

} // namespace

// A non-empty PELVORO_MANIFEST_URL environment variable overrides the built-in default URL.
QString UpdaterOptions::defaultManifestUrl() {
    const QString fromEnvironment = qEnvironmentVariable("PELVORO_MANIFEST_URL");
    return fromEnvironment.isEmpty() ? QStringLiteral(PELVORO_MANIFEST_URL_DEFAULT)
                                     : fromEnvironment;
}

Updater::Updater(UpdateScreen& screen, UpdaterOptions options)
    : m_screen(screen)
    , m_options(std::move(options)) {}

Updater::~Updater() = default;

// On success it waits exitPause and then ends the process with code 0. On failure the process is
// not ended; the run finishes once the error dialog closes.
QCoro::Task<> Updater::startUpdateProcess() {
    std::optional<QString> failure;
    try {
        co_await run();
    } catch (const std::exception& error) {
        failure = qs(failureText(error));
    } catch (...) {
        // Exceptions not derived from std::exception carry no text, so a fixed message stands in
        // for them.
        failure = QStringLiteral("Exception: Beklenmeyen bir hata oluştu.");
    }

    if (!failure) {
        co_await QCoro::sleepFor(m_options.exitPause);
        if (m_screen.isMounted())
            m_screen.endProcess(0);
        co_return;
    }

    // The log is flushed before anything touches the screen, so the error is on disk even if the
    // dialog stays open.
    writeLog(QStringLiteral("HATA: ") + *failure);
    flushLog();
    if (m_screen.isMounted()) {
        setStatus(QStringLiteral("Error: ") + *failure, 0);
        // setStatus wrote one more log line, so the log is flushed again.
        flushLog();
        co_await m_screen.showErrorDialog(*failure);
    }
}

QCoro::Task<> Updater::run() {
    setStatus(QStringLiteral("İşletim sistemi algılanıyor..."), 0);
    const QString os = getOperatingSystem();
    setStatus(QStringLiteral("İşletim sistemi: ") + os, 0.02);

    // The work directory must be open before the log, because the log file lives inside it.
    WorkDirectory workDir(getWorkDir());
    workDir.open();
    openLog(workDir);
    // Notes are routed to the log only once the log is open. The lock is taken afterwards, so a
    // failure to lock still reaches the log through startUpdateProcess.
    workDir.setNotes([this](const QString& text) { writeLog(text); });
    writeLog(QStringLiteral("WorkDir: ") + workDir.root());
    writeLog(QStringLiteral("OS: ") + os);
    workDir.lock();

    setStatus(QStringLiteral("Yapılandırma alınıyor..."), 0.05);
    FetchedManifest manifest;
    // The failure is kept as an exception_ptr and handled after the catch block, because co_await
    // is not allowed inside a handler.
    std::exception_ptr unreachable;
    try {
        manifest = co_await fetchManifest(workDir);
    } catch (const std::exception& failure) {
        // The fetch error is rethrown unless offline start is enabled and the failure means the
        // server is unreachable.
        if (!m_options.trust.startWhenOffline || !isServerUnreachable(failure))
            throw;
        unreachable = std::current_exception();
    }
    if (unreachable) {
        co_await startInstalledVersion(os, workDir, unreachable);
        co_return;
    }
    const std::vector<FileEntry> files = readFileList(std::move(manifest), os);
    setStatus(QStringLiteral("Yapılandırma yüklendi."), 0.1);

    // Files change from here on: until this run completes, there is no whole release to start
    // without the server. (Nothing changes on a read-only file system.)
    if (!workDir.readOnly())
        CompletedRun::forget(workDir);
    co_await updateFiles(files, workDir);
    // This is reached only when every file was updated without throwing, so a failed pass leaves
    // no completed-run record.
    if (!workDir.readOnly())
        rememberCompletedRun(workDir, files, manifest.signedAt);

    setStatus(QStringLiteral("Tüm dosyalar doğrulandı."), 0.92);
    setStatus(QStringLiteral("Uygulama başlatılıyor..."), 0.95);
    // A missing launch entry for this OS fails the run only after all the files are in place.
    const std::optional<LaunchConfig> launch = launchConfigFor(os);
    if (!launch)
        throw AppException(os.toStdString() + " için başlatma yapılandırması tanımlı değil.");
    co_await launchFromConfig(*launch, workDir);
    setStatus(QStringLiteral("Güncelleme tamamlandı! Başlatılıyor..."), 1.0);
    flushLog();
}

// The unreachable error is rethrown only to recover its message. The installed version starts only
// when there is a completed-run record, no recorded file has changed since, and a launch entry
// exists. In every other case the original network error is rethrown, so the user sees why the
// update failed.
QCoro::Task<> Updater::startInstalledVersion(const QString& os, WorkDirectory& workDir,
                                             std::exception_ptr unreachable) {
    QString reason;
    try {
        std::rethrow_exception(unreachable);
    } catch (const std::exception& failure) {
        reason = qs(failureText(failure));
    }
    writeLog(QStringLiteral("Sunucuya ulaşılamadı: ") + reason);
    const std::optional<CompletedRun> completed = CompletedRun::read(workDir);
    std::optional<QString> changed;
    if (completed) {
        InstalledFiles installed(workDir);
        changed = completed->firstChanged(installed);
        // Saving keeps the hashes computed while comparing the files, so they need not be computed
        // again next time.
        installed.save();
    }
    const std::optional<LaunchConfig> launch = launchConfigFor(os);
    if (!completed || changed || !launch) {
        writeLog(!completed ? QStringLiteral("Kurulu sürüm başlatılmadı: son güncelleme "
                                             "tamamlanmamış.")
                 : changed  ? QStringLiteral("Kurulu sürüm başlatılmadı: ") + *changed +
                                 QStringLiteral(" son güncellemeden sonra değişmiş.")
                           : QStringLiteral("Kurulu sürüm başlatılmadı: başlatma yapılandırması "
                                            "yok."));
        std::rethrow_exception(unreachable);
    }
    setStatus(QStringLiteral("Sunucuya ulaşılamadı; kurulu sürüm başlatılıyor..."), 0.95);
    co_await launchFromConfig(*launch, workDir);
    setStatus(QStringLiteral("Kurulu sürüm başlatıldı (sunucuya ulaşılamadı)."), 1.0);
    flushLog();
}

// The floor rises only for a signed manifest; without trusted keys signedAt is empty and the floor
// stays as it is.
void Updater::rememberCompletedRun(WorkDirectory& workDir, const std::vector<FileEntry>& files,
                                   std::optional<std::int64_t> signedAt) {
    CompletedRun::remember(workDir, files);
    if (signedAt)
        RollbackFloor::raise(workDir, *signedAt);
}

// Entries are handled strictly in order, while AheadChecks may hand over a verdict worked out
// earlier for later entries, and the queue may already be downloading them.
QCoro::Task<> Updater::updateFiles(const std::vector<FileEntry>& files, WorkDirectory& workDir) {
    InstalledFiles installed(workDir);
    // Two clients for every download; they go, with their connections, when the loop ends.
    Downloader first(newHttpClient(), m_options.limits);
    Downloader second(newHttpClient(), m_options.limits);
    DownloadQueue queue(workDir, {&first, &second});
    ListedFiles listed(files, platformNameRules());

    AheadChecks ahead(files, workDir, installed, queue);
    // The callback refers to `ahead`, which is destroyed before `queue` because it is declared
    // later, so it is cleared below before either goes.
    queue.setOnFinished([&ahead] { ahead.resume(); });

    std::exception_ptr failure;
    try {
        for (std::size_t i = 0; i < files.size(); ++i) {
            ahead.startFrom(i);
            const EntryOutcome outcome = co_await updateEntry(
                files[i], i, files.size(), workDir, installed, queue, ahead.verdictFor(i));
            // An entry counts as changed when it was downloaded or something was expanded from it.
            ahead.done(i, outcome.downloaded || !outcome.expanded.isEmpty());
            listed.checkOverwritten(i, outcome.expanded, installed);
            // Resets the per-file bar between entries.
            setFileProgress(0);
            const QString name = qs(files[i].name);
            setStatus(outcome.downloaded
                          ? QStringLiteral("↓ ") + name + QStringLiteral(" indirildi.")
                          : QStringLiteral("✓ ") + name + QStringLiteral(" güncel."),
                      fileStepProgress(i + 1, files.size()));
        }
    } catch (...) {
        // stopAll is awaited outside the handler, because co_await cannot appear inside one.
        failure = std::current_exception();
    }
    // Downloads started ahead of a failure end here; their part files stay for the next run.
    co_await queue.stopAll();
    queue.setOnFinished({});
    // What was learnt of the files so far saves hashing them again next time.
    installed.save();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<Updater::EntryOutcome> Updater::updateEntry(const FileEntry& entry, std::size_t index,
                                                        std::size_t count, WorkDirectory& workDir,
                                                        InstalledFiles& installed,
                                                        DownloadQueue& queue,
                                                        const FileVerdict* known) {
    // An entry checked ahead of its turn passed these checks then.
    if (!known) {
        // Path and URL checks throw before any folder is created or any download starts.
        checkEntryPath(entry, platformNameRules());
        checkEntryUrl(entry);
    }
    const QString name = qs(entry.name);
    const QString relative = relativePath(entry);
    workDir.ensureFolder(qs(entry.path));

    // The ".zip" test is case-sensitive, so "A.ZIP" is treated as a plain file.
    const bool archive = name.endsWith(QLatin1String(".zip"));
    const FileVerdict verdict = known ? *known : installed.check(entry, relative, archive);
    EntryOutcome outcome;
    outcome.downloaded = verdict.needsDownload;
    // A download the queue started ahead for a file that turned out current is dropped.
    if (!verdict.needsDownload && queue.has(index))
        co_await queue.drop(index);
    if (verdict.needsDownload) {
        setStatus(QStringLiteral("İndiriliyor: ") + name, fileStepProgress(index, count));
        if (verdict.blocker) {
            if (queue.has(index))
                co_await queue.drop(index);
            const AppException blocked(*verdict.blocker);
            writeLog(QStringLiteral("Download hatası: ") + qs(failureText(blocked)));
            setStatus(QStringLiteral("İndirme başarısız: ") + name, 0);
            throw blocked;
        }
        co_await downloadEntry(entry, index, relative, workDir, installed, queue);
    }
    // The archive is expanded again when it is freshly downloaded or when its earlier expansion
    // was never recorded.
    if (archive && (verdict.needsDownload || verdict.needsExpansion)) {
        setStatus(QStringLiteral("Açılıyor: ") + name, fileStepProgress(index, count));
        outcome.expanded =
            co_await extractZip(workDir.absolute(relative), workDir.absolute(qs(entry.path)),
                                workDir.root(), qs(entry.path));
        // Recorded only now: an expansion that failed or was cut short is made again next time.
        installed.recordExpanded(relative);
    }
    co_return outcome;
}

// Failures are collected into `failure` first and sorted afterwards, so that every kind of error
// passes through one place. A size mismatch discards the part file and is rethrown without a log
// line here; startUpdateProcess logs it. Any other failure is logged but not discarded, so its
// part file stays for the next run. Without a free-space figure the space check is skipped.
QCoro::Task<> Updater::downloadEntry(const FileEntry& entry, std::size_t index,
                                     const QString& relative, WorkDirectory& workDir,
                                     InstalledFiles& installed, DownloadQueue& queue) {
    DownloadQueue::Result result;
    std::exception_ptr failure;
    try {
        if (!queue.has(index)) {
            const std::optional<qint64> free = workDir.freeSpace();
            if (free && *free < entry.fileSize) {
                throw AppException("Diskte yeterli boş alan yok: " + entry.name + " için " +
                                   std::to_string(entry.fileSize) + " bayt gerekli, " +
                                   std::to_string(*free) + " bayt boş.");
            }
            queue.start(index, entry, relative);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        try {
            result = co_await queue.take(index, {[this](double value) { setFileProgress(value); },
                                                 [this](const QString& text) {
                                                     writeLog(text);
                                                 }});
            if (result.received != entry.fileSize)
                throw SizeMismatch(entry.name, entry.fileSize, result.received);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const SizeMismatch&) {
            queue.discard(index);
            throw;
        } catch (const std::exception& error) {
            writeLog(QStringLiteral("Download hatası: ") + qs(failureText(error)));
            setStatus(QStringLiteral("İndirme başarısız: ") + qs(entry.name), 0);
            throw;
        }
    }
    // Without a hash in the manifest, only the size check guards the file. The manifest's hash is
    // lowercased before being compared with the queue's digest.
    if (entry.sha256 && QByteArray::fromStdString(*entry.sha256).toLower() != result.digest) {
        queue.discard(index);
        throw AppException(entry.name + " SHA-256 uyuşmazlığı. Beklenen: " + *entry.sha256 +
                           ", Alınan: " + result.digest.toStdString());
    }
    // The digest is recorded only after the commit succeeds.
    queue.commit(index, relative);
    installed.recordInstalled(relative, result.digest);
}

// The https check on the scheme ignores case. Without trusted keys the manifest is returned
// unsigned with signedAt left empty. An equal signing time passes the floor check: with a floor of
// 1000, a manifest signed at 999 is refused and one signed at 1000 is accepted.
QCoro::Task<Updater::FetchedManifest> Updater::fetchManifest(const WorkDirectory& workDir) {
    if (QUrl(m_options.manifestUrl).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) !=
        0) {
        throw AppException("Yapılandırma yalnızca https adresinden alınır: " +
                           m_options.manifestUrl.toStdString());
    }
    FetchedManifest manifest;
    Downloader fetcher(newHttpClient(), m_options.limits);
    WholeResponse response = co_await fetcher.fetch(
        m_options.manifestUrl, QUrl(m_options.manifestUrl).fileName(), manifestSizeLimit,
        "Yapılandırma dosyası 64 MiB sınırını aşıyor; indirme durduruldu.");
    if (response.statusCode != 200) {
        throw AppException("Sunucu yapılandırma için " + std::to_string(response.statusCode) +
                           " yanıtı döndürdü.");
    }
    manifest.bytes = std::move(response.body);
    manifest.contentType = response.contentType;
    if (trustedKeys().empty())
        co_return manifest;

    const std::int64_t signedAt = co_await checkSignature(fetcher, manifest.bytes);
    const std::optional<std::int64_t> floor = RollbackFloor::read(workDir);
    if (floor && signedAt < *floor) {
        throw AppException("Yapılandırma, bu bilgisayara en son kurulandan daha eski (imza "
                           "zamanı " +
                           std::to_string(signedAt) + ", en son kurulan " + std::to_string(*floor) +
                           "); eski bir sürüme dönülmez.");
    }
    manifest.signedAt = signedAt;
    co_return manifest;
}

// The signature file is fetched with the same downloader as the manifest. For example, path
// "/m.json" with query "?v=2" becomes "/m.json.minisig?v=2". SignatureFailure is rewrapped as
// AppException so that the failure text shown to the user is built the same way as for other
// errors.
QCoro::Task<std::int64_t> Updater::checkSignature(Downloader& fetcher, const QByteArray& manifest) {
    // Beside the manifest: its path + ".minisig" (a query, if any, stays a query).
    QUrl signatureUrl(m_options.manifestUrl);
    signatureUrl.setPath(signatureUrl.path(QUrl::FullyEncoded) + QStringLiteral(".minisig"),
                         QUrl::StrictMode);
    const QString url = signatureUrl.toString(QUrl::FullyEncoded);
    WholeResponse response =
        co_await fetcher.fetch(url, QUrl(url).fileName(), signatureSizeLimit,
                               "Yapılandırmanın imza dosyası 64 KiB sınırını aşıyor.");
    if (response.statusCode != 200) {
        throw AppException("Yapılandırmanın imzası alınamadı: sunucu " + url.toStdString() +
                           " için " + std::to_string(response.statusCode) + " yanıtı döndürdü.");
    }
    try {
        const VerifiedSignature verified =
            verifySignature(trustedKeys(), {manifest.constData(), std::size_t(manifest.size())},
                            {response.body.constData(), std::size_t(response.body.size())});
        writeLog(QStringLiteral("Yapılandırmanın imzası doğrulandı: anahtar ") +
                 qs(verified.keyId) + QStringLiteral(", imza zamanı ") +
                 QString::number(verified.timestamp));
        co_return verified.timestamp;
    } catch (const SignatureFailure& failure) {
        throw AppException(failure.what());
    }
}

std::vector<FileEntry> Updater::readFileList(FetchedManifest manifest, const QString& os) {
    // The body's bytes were signed; only now is it read as text.
    QByteArray manifestText =
        decodeManifestBodyUtf8(std::move(manifest.bytes), manifest.contentType);
    std::optional<std::vector<FileEntry>> files =
        readManifestFor({manifestText.constData(), std::size_t(manifestText.size())},
                        os.toStdString(), platformNameRules());
    // Emptying the text before releaseFreedMemory lets its buffer be freed along with the parser's
    // leftovers.
    manifestText = QByteArray();
    releaseFreedMemory();
    if (!files)
        throw AppException(os.toStdString() + " için yapılandırma bulunamadı.");
    return std::move(*files);
}

// The keys are parsed again on every call; a malformed key fails the run as an AppException.
std::vector<MinisignPublicKey> Updater::trustedKeys() const {
    try {
        return parsePublicKeys(m_options.trust.publicKeys);
    } catch (const SignatureFailure& failure) {
        throw AppException(failure.what());
    }
}

// A factory given in the options takes precedence over the current process-wide one.
HttpClient Updater::newHttpClient() const {
    HttpClientFactory& factory =
        m_options.httpClients ? *m_options.httpClients : HttpClientFactory::current();
    return HttpClient(factory.createHttpClient());
}

// The line is logged even when no screen is mounted.
void Updater::setStatus(const QString& text, double progress) {
    writeLog(text);
    if (m_screen.isMounted())
        m_screen.showStatus(text, progress);
}

void Updater::setFileProgress(double value) {
    if (m_screen.isMounted())
        m_screen.setFileProgress(value);
}

QString Updater::getOperatingSystem() const {
    return operatingSystemLabel();
}

QString Updater::getWorkDir() const {
    const QString dir = m_options.workDir.isEmpty() ? resolveWorkDir() : m_options.workDir;
    // Longer paths are left to the run, which creates them in their long form.
    if (dir.size() <= 260 && !QFileInfo::exists(dir))
        QDir().mkpath(dir);
    return dir;
}

// The log path is recorded and shown even when the file could not be opened, in which case
// SessionLog drops every line.
void Updater::openLog(WorkDirectory& workDir) {
    m_logPath = workDir.absolute(QString::fromUtf8(sessionLogName));
    m_log.open(workDir.openLog(QString::fromUtf8(sessionLogName)), workDir.root(),
               getOperatingSystem());
    if (m_screen.isMounted())
        m_screen.setLogPath(m_logPath);
}

void Updater::writeLog(const QString& text) {
    m_log.writeLine(text);
}

void Updater::flushLog() {
    m_log.flush();
}

void Updater::closeLog() {
    m_log.close();
}
