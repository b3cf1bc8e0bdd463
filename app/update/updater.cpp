#include "updater.h"

#include "app_exception.h"
#include "entry_checks.h"
#include "http_client_factory.h"
#include "manifest_body.h"
#include "partial_download.h"
#include "product_config.h"
#include "update_platform.h"
#include "update_screen.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>

#include <QCoro/QCoroTimer>

#include <filesystem>
#include <memory>
#include <optional>

namespace {

// Qt objects that may still be inside one of their own signals when the run lets go of them.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

QString qs(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

void makeDirectory(const QString& path) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path.toStdU16String()), error);
    if (error)
        throw PlatformException(error.message() + ": " + path.toStdString());
}

// The length of the regular file at `path`, if there is one: a single stat, since the check runs
// for every entry of the manifest.
std::optional<qint64> lengthOnDisk(const QString& path) {
    std::error_code error;
    const auto size =
        std::filesystem::file_size(std::filesystem::path(path.toStdU16String()), error);
    if (error)
        return std::nullopt;
    return static_cast<qint64>(size);
}

double fileStepProgress(std::size_t index, std::size_t count) {
    return 0.1 + 0.8 * static_cast<double>(index) / static_cast<double>(count);
}

} // namespace

QString UpdaterOptions::defaultManifestUrl() {
    const QString fromEnvironment = qEnvironmentVariable("PELVORO_MANIFEST_URL");
    return fromEnvironment.isEmpty() ? QStringLiteral(PELVORO_MANIFEST_URL_DEFAULT)
                                     : fromEnvironment;
}

Updater::Updater(UpdateScreen& screen, UpdaterOptions options)
    : m_screen(screen)
    , m_options(std::move(options)) {}

QCoro::Task<> Updater::startUpdateProcess() {
    std::optional<QString> failure;
    try {
        setStatus(QStringLiteral("İşletim sistemi algılanıyor..."), 0);
        const QString os = getOperatingSystem();
        setStatus(QStringLiteral("İşletim sistemi: ") + os, 0.02);

        const QString workDir = getWorkDir();
        makeDirectory(workDir);
        openLog(workDir);
        writeLog(QStringLiteral("WorkDir: ") + workDir);
        writeLog(QStringLiteral("OS: ") + os);

        setStatus(QStringLiteral("Yapılandırma alınıyor..."), 0.05);
        const std::vector<FileEntry> files = co_await fetchFileList(os);
        setStatus(QStringLiteral("Yapılandırma yüklendi."), 0.1);

        {
            // One client for every download; it goes, with its connections, when the loop ends.
            const std::unique_ptr<QNetworkAccessManager, DeleteLater> client(
                HttpClientFactory::current().createHttpClient());
            const std::size_t n = files.size();
            QString createdDir;
            for (std::size_t i = 0; i < n; ++i) {
                const FileEntry& e = files[i];
                const QString name = qs(e.name);
                checkEntryPath(e, platformNameRules());
                checkEntryUrl(e);
                const QString targetDir =
                    e.path.empty() ? workDir : workDir + QLatin1Char('/') + qs(e.path);
                const QString target = targetDir + QLatin1Char('/') + name;
                // Entries of one folder usually follow each other: create each folder once.
                if (targetDir != createdDir) {
                    makeDirectory(targetDir);
                    createdDir = targetDir;
                }

                const std::optional<qint64> length = lengthOnDisk(target);
                const bool needsDownload = !length || *length != e.fileSize;
                if (needsDownload) {
                    setStatus(QStringLiteral("İndiriliyor: ") + name, fileStepProgress(i, n));
                    // The bytes go to a part file beside the target, which replaces the target
                    // only once it has passed the checks; the old file stays otherwise.
                    PartialDownload download(target);
                    QByteArray digest;
                    qint64 received = 0;
                    try {
                        download.open();
                        digest = co_await receiveInto(*client, e, download.file());
                        received = download.finish();
                    } catch (const std::exception& downloadFailure) {
                        writeLog(QStringLiteral("Download hatası: ") +
                                 qs(failureText(downloadFailure)));
                        setStatus(QStringLiteral("İndirme başarısız: ") + name, 0);
                        throw;
                    }
                    if (received != e.fileSize) {
                        throw AppException(
                            e.name + " boyut uyuşmazlığı. Beklenen: " + std::to_string(e.fileSize) +
                            ", Alınan: " + std::to_string(received));
                    }
                    if (e.sha256 && QByteArray::fromStdString(*e.sha256).toLower() != digest) {
                        throw AppException(e.name + " SHA-256 uyuşmazlığı. Beklenen: " + *e.sha256 +
                                           ", Alınan: " + digest.toStdString());
                    }
                    download.commit([this](const QString& line) { writeLog(line); });

                    if (name.endsWith(QLatin1String(".zip"))) {
                        setStatus(QStringLiteral("Açılıyor: ") + name, fileStepProgress(i, n));
                        co_await extractZip(target, targetDir);
                    }
                }
                setFileProgress(0);
                setStatus(needsDownload
                              ? QStringLiteral("↓ ") + name + QStringLiteral(" indirildi.")
                              : QStringLiteral("✓ ") + name + QStringLiteral(" güncel."),
                          fileStepProgress(i + 1, n));
            }
        }

        setStatus(QStringLiteral("Tüm dosyalar doğrulandı."), 0.92);
        setStatus(QStringLiteral("Uygulama başlatılıyor..."), 0.95);
        const std::optional<LaunchConfig> launch = launchConfigFor(os);
        if (!launch)
            throw AppException(os.toStdString() + " için başlatma yapılandırması tanımlı değil.");
        co_await launchFromConfig(*launch, workDir);
        setStatus(QStringLiteral("Güncelleme tamamlandı! Başlatılıyor..."), 1.0);
        flushLog();
    } catch (const std::exception& error) {
        failure = qs(failureText(error));
    } catch (...) {
        failure = QStringLiteral("Exception: Beklenmeyen bir hata oluştu.");
    }

    if (!failure) {
        co_await QCoro::sleepFor(m_options.exitPause);
        if (m_screen.isMounted())
            m_screen.endProcess(0);
        co_return;
    }

    writeLog(QStringLiteral("HATA: ") + *failure);
    flushLog();
    if (m_screen.isMounted()) {
        setStatus(QStringLiteral("Error: ") + *failure, 0);
        // The dialog's button ends the process; the status line must be in the file by then.
        flushLog();
        co_await m_screen.showErrorDialog(*failure);
    }
}

QCoro::Task<std::vector<FileEntry>> Updater::fetchFileList(const QString& os) {
    std::string manifestText;
    {
        const ManifestResponse response = co_await fetchManifest();
        if (response.statusCode != 200) {
            throw AppException("Sunucu yapılandırma için " + std::to_string(response.statusCode) +
                               " yanıtı döndürdü.");
        }
        manifestText = decodeManifestBody(response.body, response.contentType).toStdString();
    }
    RootContext root = readManifest(manifestText);
    std::string().swap(manifestText);
    releaseFreedMemory();
    for (OsFiles& entry : root.osFileList) {
        if (qs(entry.os) == os)
            co_return std::move(entry.fileList);
    }
    throw AppException(os.toStdString() + " için yapılandırma bulunamadı.");
}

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
    // Longer paths are left to the caller, which reports the platform's own failure.
    if (dir.size() <= 260 && !QFileInfo::exists(dir))
        QDir().mkpath(dir);
    return dir;
}

void Updater::openLog(const QString& workDir) {
    m_logPath = m_log.open(workDir, getOperatingSystem());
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
