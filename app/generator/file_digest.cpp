#include "file_digest.h"

#include "generator_error.h"
#include "release_walk.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include <QByteArrayView>
#include <QCryptographicHash>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void failFile(const fs::path& path, const std::string& reason)
{
    throw GeneratorError("cannot read file \"" + displayPath(path) + "\": " + reason);
}

std::string lastSystemError()
{
    return std::error_code(errno, std::generic_category()).message();
}

} // namespace

std::int64_t querySize(const fs::path& path)
{
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error)
        failFile(path, error.message());
    return static_cast<std::int64_t>(size);
}

FileDigest digestFile(const fs::path& path, std::span<char> buffer)
{
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        failFile(path, errno != 0 ? lastSystemError() : "cannot open");
    FileDigest digest;
    digest.size = querySize(path);

    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::int64_t total = 0;
    while (in) {
        errno = 0;
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize count = in.gcount();
        if (in.bad())
            failFile(path, errno != 0 ? lastSystemError() : "read error");
        hash.addData(QByteArrayView(buffer.data(), static_cast<qsizetype>(count)));
        total += count;
    }
    if (total != digest.size)
        failFile(path, "it changed while it was read (" + std::to_string(total) + " bytes read, " +
                           std::to_string(digest.size) + " expected)");
    digest.sha256 = hash.result().toHex().toStdString();
    return digest;
}
