#include "file_digest.h"

#include "generator_error.h"
#include "release_walk.h"

#include <cerrno>
#include <system_error>

#include <openssl/evp.h>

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

// OpenSSL's SHA-256 uses the processor's SHA extensions where present: about four times the speed
// of QCryptographicHash in Qt 6.4, which dominates the generator's run time on a large release.
struct DigestContext {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    DigestContext() = default;
    DigestContext(const DigestContext&) = delete;
    DigestContext& operator=(const DigestContext&) = delete;
    ~DigestContext() { EVP_MD_CTX_free(context); }
};

std::string toHex(const unsigned char* bytes, unsigned int length)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 0x0f];
    }
    return hex;
}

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
    const DigestContext hash;
    if (!hash.context || EVP_DigestInit_ex(hash.context, EVP_sha256(), nullptr) != 1)
        failFile(path, "SHA-256 is not available");
    std::int64_t total = 0;
    for (;;) {
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            failFile(path, systemError(errno));
        }
        if (count == 0)
            break;
        EVP_DigestUpdate(hash.context, buffer.data(), static_cast<std::size_t>(count));
        total += count;
    }
    if (total != digest.size)
        failFile(path, "it changed while it was read (" + std::to_string(total) + " bytes read, " +
                           std::to_string(digest.size) + " expected)");
    unsigned char result[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(hash.context, result, &length);
    digest.sha256 = toHex(result, length);
    return digest;
}
