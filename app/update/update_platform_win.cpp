#include "update_platform.h"

#include "file_replace.h"
#include "folder_name.h"
#include "win_paths.h"

#include <QCoreApplication>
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

// The form without the 260-character limit: the work directory may lie deeper than that.
std::wstring fullPath(const QString& path) {
    return extendedLengthPath(path.toStdWString());
}

// Waits without holding up the screen: its animations go on, the user's input waits.
void pauseKeepingEventsFlowing(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// The session-log line for each step of replacing a file in use.
QString replaceStepLine(FileReplaceStep step, const QString& target, const QString& aside,
                        int waitedMs) {
    switch (step) {
    case FileReplaceStep::Waiting:
        return QStringLiteral("Dosya kullanımda, bekleniyor: ") + target;
    case FileReplaceStep::ReplacedAfterWait:
        return QStringLiteral("Dosya serbest kaldı, yerine konuldu: ") + target;
    case FileReplaceStep::MovedAside:
        return QStringLiteral("Dosya ") + QString::number(waitedMs / 1000.0, 'f', 1) +
               QStringLiteral(" sn sonra hâlâ kullanımda; eskisi kenara alındı: ") + target +
               QStringLiteral(" → ") + aside;
    case FileReplaceStep::ReplacedAfterMove:
        return QStringLiteral("Yeni dosya yerine konuldu: ") + target;
    }
    return {};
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

QString launchExecutablePath(const QString& workDir, const QString& executablePath) {
    return workDir + QLatin1Char('\\') + backslashed(executablePath);
}

QString processStartPath(const QString& path) {
    return QString::fromStdWString(processStartPath(path.toStdWString()));
}

NameRules platformNameRules() {
    return NameRules::Windows;
}

QString replaceFile(const QString& from, const QString& to, const ReplaceFileNote& note) {
    FileReplaceHooks hooks;
    hooks.pause = pauseKeepingEventsFlowing;
    if (note) {
        // The old file's new name as the log writes paths: the target's spelling plus the suffix.
        const std::wstring target = fullPath(to);
        // The target by value: this block ends before the hook runs.
        hooks.step = [target, &note, &to](FileReplaceStep step, const std::wstring& aside,
                                          int waitedMs) {
            // Only the move aside names the old file's new name.
            const QString suffix = aside.size() > target.size()
                                       ? QString::fromStdWString(aside.substr(target.size()))
                                       : QString();
            note(replaceStepLine(step, to, to + suffix, waitedMs));
        };
    }
    const DWORD error = replaceFileWaiting(fullPath(from), fullPath(to), hooks);
    if (error == ERROR_SUCCESS)
        return {};
    return qt_error_string(static_cast<int>(error)) + QStringLiteral(": ") + to;
}

void releaseFreedMemory() {
    // Left to the process heap, which decommits free ranges on its own terms.
}
