/*
 * In the POSIX RegularFileReader, the constructor opens the file without following a final link
 * and reads its type and size through fstat on that descriptor. read() repeats interrupted calls,
 * and the destructor closes the descriptor.
 */
#include "regular_file_reader.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string systemError(int code) {
    return std::error_code(code, std::generic_category()).message();
}

} // namespace

RegularFileReader::RegularFileReader(const std::string& path)
    : m_path(path) {
    // O_NOFOLLOW: a link that replaced the file since the walk is not read through.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        fail(path, systemError(errno));
    m_handle = fd;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        // errno is saved before close can change it; the descriptor is closed here because a
        // constructor that throws never reaches the destructor.
        const int code = errno;
        ::close(fd);
        fail(path, systemError(code));
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        fail(path, "not a regular file");
    }
    m_size = static_cast<std::int64_t>(status.st_size);
}

RegularFileReader::~RegularFileReader() {
    ::close(static_cast<int>(m_handle));
}

std::size_t RegularFileReader::read(std::span<char> buffer) {
    for (;;) {
        const ssize_t count = ::read(static_cast<int>(m_handle), buffer.data(), buffer.size());
        // A count of 0 is the end of the file; EINTR repeats the read, and any other error throws.
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR)
            fail(m_path, systemError(errno));
    }
}
