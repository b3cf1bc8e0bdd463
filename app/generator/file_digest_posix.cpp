/*
 * The POSIX form of digestFile opens the path without following a final link. It then uses fstat
 * on that same descriptor to check that the file is regular and to take its size. The file is
 * streamed through the caller's buffer into a SHA-256 hash, and the byte total must equal that
 * size, or a GeneratorError names the path. FileGuard closes the descriptor on every exit, whether
 * the function returns or throws.
 */
#include "file_digest.h"

#include "generator_error.h"
#include "release_walk.h"
#include "sha256_stream.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void failFile(const std::string& path, const std::string& reason)
{
    throw GeneratorError("cannot read file \"" + displayPath(path) + "\": " + reason);
}

std::string systemError(int code)
{
    return std::error_code(code, std::generic_category()).message();
}

// Closes the descriptor when the scope ends, including when failFile throws; copying is deleted so
// it is closed only once.
struct FileGuard {
    int fd;
    explicit FileGuard(int descriptor) : fd(descriptor) {}
    FileGuard(const FileGuard&) = delete;
    FileGuard& operator=(const FileGuard&) = delete;
    ~FileGuard() { ::close(fd); }
};

} // namespace

FileDigest digestFile(const std::string& path, std::span<char> buffer)
{
    // O_NOFOLLOW: a link that replaced the file since the walk is not read through.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        failFile(path, systemError(errno));
    const FileGuard guard{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        failFile(path, systemError(errno));
    if (!S_ISREG(status.st_mode))
        failFile(path, "not a regular file");

    FileDigest digest;
    digest.size = static_cast<std::int64_t>(status.st_size);
    Sha256Stream hash;
    std::int64_t total = 0;
    for (;;) {
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count < 0) {
            // EINTR only means a signal interrupted the call, so the read is repeated; any other
            // error stops the run.
            if (errno == EINTR)
                continue;
            failFile(path, systemError(errno));
        }
        if (count == 0)
            break;
        hash.add(buffer.data(), static_cast<qsizetype>(count));
        total += count;
    }
    if (total != digest.size)
        failFile(path, "it changed while it was read (" + std::to_string(total) + " bytes read, " +
                           std::to_string(digest.size) + " expected)");
    digest.sha256 = hash.hexDigest().toStdString();
    return digest;
}
