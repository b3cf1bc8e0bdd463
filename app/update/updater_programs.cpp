// The two steps of the run that start other programs: archive expansion and the launch.
#include "updater.h"

#include "app_exception.h"
#include "update_platform.h"
#include "work_directory.h"

#include <QFileInfo>
#include <QProcess>

#include <QCoro/QCoroProcess>

QCoro::Task<> Updater::extractZip(const QString& archive, const QString& destination) {
    writeLog(QStringLiteral("Extracting: ") + archive + QStringLiteral(" → ") + destination);
    const ProgramCall call = archiveExpansionCall(archive, destination);

    QProcess process;
    // Nothing may wait for input; what the tool prints is of no interest, only its errors.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    const bool started = co_await qCoro(process).start(call.program, call.arguments);
    if (!started)
        throw PlatformException(process.errorString().toStdString());
    co_await qCoro(process).waitForFinished(std::chrono::milliseconds(-1));

    const QString errorText = QString::fromLocal8Bit(process.readAllStandardError());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw AppException("Zip açma başarısız: " + errorText.toStdString());
    writeLog(QStringLiteral("Extraction tamamlandı: ") + archive);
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
    // Absolute, since the child resolves a relative program path inside its new working folder.
    process.setProgram(QFileInfo(executable).absoluteFilePath());
    process.setArguments(config.arguments);
    process.setWorkingDirectory(workDir.root());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        throw PlatformException(process.errorString().toStdString());
    writeLog(QStringLiteral("Uygulama başlatıldı."));
    co_return;
}
