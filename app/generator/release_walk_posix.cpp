// The release walk on POSIX systems: file-system bytes, opened relative to the root folder.
#include "release_walk.h"

#include "generator_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns an errno value into the standard library's text for it, so that messages read the same on
// every POSIX system.
std::string systemError(int code) {
    return std::error_code(code, std::generic_category()).message();
}

// Never returns; the folder goes through displayPath, so bytes that are not UTF-8, and control
// characters, are escaped in the message.
[[noreturn]] void failFolder(const std::string& folder, int code) {
    throw GeneratorError("cannot read folder \"" + displayPath(folder) +
                         "\": " + systemError(code));
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Closes the descriptor when the scope ends; copying is deleted so that two guards never close the
// same one.
struct FdGuard {
    int fd;
    explicit FdGuard(int descriptor)
        : fd(descriptor) {}
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    ~FdGuard() { ::close(fd); }
};

std::string joined(const std::string& prefix, const char* name) {
    return prefix.empty() ? std::string(name) : prefix + '/' + name;
}

} // namespace

std::string currentReleaseRoot() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::current_path(error);
    if (error)
        throw GeneratorError("cannot determine the current folder: " + error.message());
    return path.native();
}

std::vector<ReleaseFile> listReleaseFiles(const std::string& root) {
    // The root is opened once, and every folder below it is opened through openat relative to this
    // descriptor.
    const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        failFolder(root, errno);
    const FdGuard rootGuard{rootFd};
    const auto full = [&](const std::string& diskPath) {
        return root + '/' + diskPath;
    };

    std::vector<ReleaseFile> files;
    // Folders still to read: their path on disk and their relative path, both "" for the root.
    std::vector<std::pair<std::string, std::string>> pending{{std::string(), std::string()}};
    // Folders are taken from the back, depth first; the order does not matter, since the list is
    // sorted at the end.
    while (!pending.empty()) {
        const auto [diskFolder, folder] = std::move(pending.back());
        pending.pop_back();
        const std::string shownFolder = diskFolder.empty() ? root : full(diskFolder);
        // Relative to the root, and never through a link that replaced the folder meanwhile.
        const int fd = diskFolder.empty()
                           ? ::openat(rootFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                           : ::openat(rootFd, diskFolder.c_str(),
                                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            failFolder(shownFolder, errno);
        // On success the DIR owns fd and closedir closes it; on failure fd is closed by hand, with
        // errno saved first because close may change it.
        const DirHandle dir(::fdopendir(fd));
        if (!dir) {
            const int code = errno;
            ::close(fd);
            failFolder(shownFolder, code);
        }
        for (;;) {
            // readdir returns nullptr both at the end and on an error; only a reset errno tells
            // the two apart.
            errno = 0;
            const dirent* entry = ::readdir(dir.get());
            if (entry == nullptr) {
                if (errno != 0)
                    failFolder(shownFolder, errno);
                break;
            }
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            // Links and special files are passed over on the listing's type alone; only
            // regular files (for their size) and unknown types cost a status query, made
            // relative to the open folder.
            unsigned char type = entry->d_type;
            if (type == DT_LNK || (type != DT_UNKNOWN && type != DT_REG && type != DT_DIR))
                continue;
            struct stat status {};
            if (type != DT_DIR) {
                // AT_SYMLINK_NOFOLLOW makes a link of unknown listing type show up as a link,
                // which is neither a folder nor a regular file and is passed over below.
                if (::fstatat(::dirfd(dir.get()), name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                    const int code = errno;
                    throw GeneratorError("cannot query \"" +
                                         displayPath(full(joined(diskFolder, name))) +
                                         "\": " + systemError(code));
                }
                if (S_ISDIR(status.st_mode))
                    type = DT_DIR;
                else if (S_ISREG(status.st_mode))
                    type = DT_REG;
                else
                    continue;
            }
            std::string relative = joined(folder, name);
            // Only the new component is checked and rewritten, because the folder's part was
            // handled when it was listed: folder "docs" and name "a\b" give "docs/a\b", with the
            // component starting at 5.
            const std::size_t componentStart = folder.empty() ? 0 : folder.size() + 1;
            if (!isValidUtf8(std::string_view(relative).substr(componentStart)))
                throw GeneratorError("file name is not valid UTF-8: \"" +
                                     displayPath(full(joined(diskFolder, name))) + "\"");
            std::string diskPath;
            // A "\" counts as a separator, as it does in the folder paths of Windows.
            if (std::strchr(name, '\\') != nullptr || diskFolder != folder) {
                // diskPath keeps the spelling on disk while relative gets "/" for "\"; below a
                // differing folder, every entry needs its own diskPath. Name "a\b" at the root
                // gives disk "a\b" and relative "a/b".
                diskPath = joined(diskFolder, name);
                std::replace(relative.begin() + static_cast<std::ptrdiff_t>(componentStart),
                             relative.end(), '\\', '/');
            }
            if (type == DT_DIR) {
                // A folder always carries a disk path for its later openat; a file leaves it empty
                // when it equals relative, and diskPath() then falls back.
                if (diskPath.empty())
                    diskPath = relative;
                pending.emplace_back(std::move(diskPath), std::move(relative));
            } else {
                files.push_back({std::move(relative), std::move(diskPath),
                                 static_cast<std::int64_t>(status.st_size)});
            }
        }
    }
    // Needed because the order found depends on readdir and on the stack.
    sortByRelativePath(files);
    return files;
}
