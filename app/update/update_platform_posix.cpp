#include "update_platform.h"

#include "folder_name.h"
#include "product_config.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <malloc.h>

QString operatingSystemLabel() {
    return QStringLiteral("linux");
}

QString resolveWorkDir() {
    // XDG base directories: a relative or empty $XDG_DATA_HOME is to be ignored.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);

    const auto clean = [](const char* utf8) {
        const QString name = QString::fromUtf8(utf8);
        return QString::fromStdU16String(cleanFolderName(name.toStdU16String()));
    };
    QString dir = base;
    const QString company = clean(PELVORO_COMPANY_NAME);
    if (!company.isEmpty())
        dir += QLatin1Char('/') + company;
    QString product = clean(PELVORO_PRODUCT_NAME);
    if (product.isEmpty())
        product = QStringLiteral("velmorant_updater");
    return dir + QLatin1Char('/') + product;
}

QString launchExecutablePath(const QString& workDir, const QString& executablePath) {
    return workDir + QLatin1Char('/') + executablePath;
}

QString processStartPath(const QString& path) {
    // exec and chdir take paths of any length.
    return path;
}

NameRules platformNameRules() {
    return NameRules::Posix;
}

QString replaceFile(const QString& from, const QString& to, const ReplaceFileNote&) {
    // rename() replaces the target in one step: readers see the old file or the new one.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + to;
    return {};
}

void releaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
