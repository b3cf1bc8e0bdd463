// The two steps of the run that start other programs: archive expansion and the launch.
#include "updater.h"

#include "app_exception.h"
#include "archive_expansion.h"
#include "update_platform.h"
#include "work_directory.h"

#include <QFileInfo>
#include <QProcess>

QCoro::Task<QStringList> Updater::extractZip(const QString& archive, const QString& destination,
                                             const QString& workDir, const QString& folder) {
    writeLog(QStringLiteral("Extracting: ") + archive + QStringLiteral(" → ") + destination);
    const ArchiveExpansionResult result =
        co_await expandArchive(archive, workDir, folder, platformNameRules());
    if (!result.warning.isEmpty())
        writeLog(QStringLiteral("Zip uyarısı: ") + result.warning);
    writeLog(QStringLiteral("Extraction tamamlandı: ") + archive);
    co_return result.writtenFiles;
}

QCoro::Task<> Updater::launchFromConfig(const LaunchConfig& config, WorkDirectory& workDir) {
    const QString executable = launchExecutablePath(workDir.root(), config.executablePath);
    // Only a regular file inside the work directory is started, never what a link points at.
    if (!workDir.status(config.executablePath))
        throw AppException("Çalıştırılabilir dosya bulunamadı: " + executable.toStdString());
    writeLog(QStringLiteral("Başlatılıyor: ") + executable);
    writeLog(QStringLiteral("Argümanlar: ") + config.arguments.join(QLatin1Char(' ')));
    workDir.setExecutable(config.executablePath);

    // A process object, not the static call: only so do the child's standard streams stay
    // unconnected to ours.
    QProcess process;
    // Absolute, since the child resolves a relative program path inside its new working folder;
    // in a form that a new process can be started with however deep the work directory lies.
    process.setProgram(processStartPath(QFileInfo(executable).absoluteFilePath()));
    process.setArguments(config.arguments);
    process.setWorkingDirectory(processStartPath(workDir.root()));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        throw PlatformException(process.errorString().toStdString());
    writeLog(QStringLiteral("Uygulama başlatıldı."));
    co_return;
}
