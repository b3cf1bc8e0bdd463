#include "update_platform.h"

#include "folder_name.h"
#include "win_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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

NameRules platformNameRules() {
    return NameRules::Windows;
}

QString replaceFile(const QString& from, const QString& to) {
    const QString source = QDir::toNativeSeparators(from);
    const QString target = QDir::toNativeSeparators(to);
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(source.utf16()),
                    reinterpret_cast<const wchar_t*>(target.utf16()), MOVEFILE_REPLACE_EXISTING))
        return {};
    return qt_error_string(static_cast<int>(GetLastError())) + QStringLiteral(": ") + to;
}

void releaseFreedMemory() {
    // Left to the process heap, which decommits free ranges on its own terms.
}
