#include "update_platform.h"

#include "folder_name.h"
#include "powershell_command.h"
#include "win_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <optional>
#include <string>

#include <windows.h>

namespace {

QString versionFolderName(const wchar_t* key) {
    const std::optional<std::u16string> value = executableVersionString(key);
    if (!value)
        return {};
    return QString::fromStdU16String(cleanFolderName(*value));
}

QString backslashed(QString path) {
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Pauses between tries to replace a file in use: about 3 s in all.
constexpr int inUseRetryPausesMs[] = {100, 200, 300, 400, 500, 700, 800};
// How many "<name>.old<n>" names moveAside tries when earlier ones are still taken.
constexpr int asideNameTries = 10;

std::wstring nativePath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

DWORD moveOver(const std::wstring& from, const std::wstring& to) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
        return ERROR_SUCCESS;
    return GetLastError();
}

// Errors with which Windows refuses to replace a file that another process has open: without
// delete sharing (sharing or lock violation) or as a running program's image (access denied).
bool isInUse(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_ACCESS_DENIED;
}

QString failureText(DWORD error, const QString& path) {
    return qt_error_string(static_cast<int>(error)) + QStringLiteral(": ") + path;
}

// Waits without holding up the screen: its animations go on, the user's input waits.
void pauseKeepingEventsFlowing(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Renames `target` to "<target>.old" (or ".old2" and on while those names are taken by older
// files that are still in use). Returns the new name, or nothing when no rename worked.
std::optional<QString> moveAside(const std::wstring& target, const QString& shownTarget) {
    for (int i = 1; i <= asideNameTries; ++i) {
        const QString suffix = i == 1 ? QStringLiteral(".old") : QStringLiteral(".old%1").arg(i);
        const std::wstring aside = target + suffix.toStdWString();
        // A file left aside by an earlier update goes once its program has ended.
        DeleteFileW(aside.c_str());
        if (MoveFileExW(target.c_str(), aside.c_str(), 0))
            return shownTarget + suffix;
    }
    return std::nullopt;
}

} // namespace

QString operatingSystemLabel() {
    return QStringLiteral("windows");
}

QString resolveWorkDir() {
    QString dir = QString::fromStdU16String(roamingAppDataPath());
    const QString company = versionFolderName(L"CompanyName");
    QString product = versionFolderName(L"ProductName");
    if (product.isEmpty())
        product = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (!company.isEmpty())
        dir += QLatin1Char('\\') + company;
    return dir + QLatin1Char('\\') + product;
}

ProgramCall archiveExpansionCall(const QString& archive, const QString& destination) {
    const std::u16string command = expandArchiveCommand(backslashed(archive).toStdU16String(),
                                                        backslashed(destination).toStdU16String());
    return {QStringLiteral("powershell"),
            {QStringLiteral("-Command"), QString::fromStdU16String(command)}};
}

QString launchExecutablePath(const QString& workDir, const QString& executablePath) {
    return workDir + QLatin1Char('\\') + backslashed(executablePath);
}

void prepareExecutable(const QString&) {}

NameRules platformNameRules() {
    return NameRules::Windows;
}

QString replaceFile(const QString& from, const QString& to, const ReplaceFileNote& note) {
    const std::wstring source = nativePath(from);
    const std::wstring target = nativePath(to);
    DWORD error = moveOver(source, target);
    if (error == ERROR_SUCCESS)
        return {};
    if (!isInUse(error))
        return failureText(error, to);

    // Another program has the file open (a virus scanner, an indexer, the application itself):
    // such holds usually end within moments.
    if (note)
        note(QStringLiteral("Dosya kullanımda, bekleniyor: ") + to);
    int waitedMs = 0;
    for (int pauseMs : inUseRetryPausesMs) {
        pauseKeepingEventsFlowing(pauseMs);
        waitedMs += pauseMs;
        error = moveOver(source, target);
        if (error == ERROR_SUCCESS) {
            if (note)
                note(QStringLiteral("Dosya serbest kaldı, yerine konuldu: ") + to);
            return {};
        }
        if (!isInUse(error))
            return failureText(error, to);
    }

    // Still in use after the wait, as the file of a running program stays: Windows lets such a
    // file be renamed, so the old one moves aside and the new one takes its name.
    const std::optional<QString> aside = moveAside(target, to);
    if (!aside)
        return failureText(error, to);
    if (note) {
        note(QStringLiteral("Dosya ") + QString::number(waitedMs / 1000.0, 'f', 1) +
             QStringLiteral(" sn sonra hâlâ kullanımda; eskisi kenara alındı: ") + to +
             QStringLiteral(" → ") + *aside);
    }
    error = moveOver(source, target);
    if (error != ERROR_SUCCESS)
        return failureText(error, to);
    if (note)
        note(QStringLiteral("Yeni dosya yerine konuldu: ") + to);
    return {};
}

void releaseFreedMemory() {
    // Left to the process heap, which decommits free ranges on its own terms.
}
