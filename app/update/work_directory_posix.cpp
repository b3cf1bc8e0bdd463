// The work directory on POSIX systems: every operation goes through folder descriptors opened
// with O_NOFOLLOW, so that a link put anywhere below the root is refused, not followed.
#include "work_directory.h"

#include "app_exception.h"
#include "engine_names.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr const char* partsFolderName = "parts";

// A file descriptor that closes itself.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd)
        : m_fd(fd) {}
    Fd(Fd&& other) noexcept
        : m_fd(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

QByteArray encoded(const QString& name) {
    return QFile::encodeName(name);
}

std::string systemError(int error, const QString& path) {
    return std::string(std::strerror(error)) + ": " + path.toStdString();
}

[[noreturn]] void throwUnsafe(const QString& path) {
    throw AppException("Çalışma klasöründe bağlantı ya da klasör olmayan bir öğe kullanılmaz: " +
                       path.toStdString());
}

FileStatus toStatus(const struct stat& info) {
    FileStatus status;
    if (S_ISREG(info.st_mode))
        status.kind = FileStatus::Kind::Regular;
    else if (S_ISDIR(info.st_mode))
        status.kind = FileStatus::Kind::Folder;
    else if (S_ISLNK(info.st_mode))
        status.kind = FileStatus::Kind::Link;
    status.size = info.st_size;
    status.modifiedNs = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    status.identity = {quint64(info.st_dev), quint64(info.st_ino),
                       qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
    return status;
}

// Opens the folder `name` inside `parent` without following a link; creates it first when
// `create` is set. An invalid Fd with errno ENOENT means it does not exist.
Fd openFolder(int parent, const QByteArray& name, bool create, const QString& shown) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        Fd fd(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (fd.valid())
            return fd;
        if (errno == ELOOP || errno == ENOTDIR)
            throwUnsafe(shown);
        if (errno != ENOENT)
            throw PlatformException(systemError(errno, shown));
        if (!create)
            return fd;
        if (::mkdirat(parent, name.constData(), 0755) != 0 && errno != EEXIST)
            throw PlatformException(systemError(errno, shown));
    }
    throwUnsafe(shown);
}

// A regular file opened with `flags` without following a link and without blocking on a FIFO,
// then switched back to blocking. Invalid with errno set when it cannot be had.
Fd openRegularAt(int parent, const QByteArray& name, int flags, mode_t mode = 0644) {
    Fd fd(::openat(parent, name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode));
    if (!fd.valid())
        return fd;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return Fd();
    }
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The content of the regular file `name` in `parent`, at most `limit` bytes (-1: all of it); empty
// when it cannot be read.
QByteArray readRegularAt(int parent, const QByteArray& name, qint64 limit) {
    Fd fd = openRegularAt(parent, name, O_RDONLY);
    if (!fd.valid())
        return {};
    QFile file;
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return {};
    fd.release();
    return limit < 0 ? file.readAll() : file.read(limit);
}

std::unique_ptr<QFile> toQFile(Fd fd, QIODevice::OpenMode mode, const QString& shownName) {
    auto file = std::make_unique<QFile>();
    file->setFileName(shownName);
    if (!file->open(fd.get(), mode, QFileDevice::AutoCloseHandle))
        throw PlatformException(file->errorString().toStdString() + ": " + shownName.toStdString());
    fd.release();
    // QFile::open(fd) leaves the name empty; the name is for messages only.
    return file;
}

} // namespace

struct WorkDirectory::Handles {
    Fd root;
    Fd engine;
    Fd parts;
    Fd lock;
    bool readOnly = false;
    // The folders used last: entries of one folder follow each other in a manifest, and walking
    // the path again for each would cost several system calls an entry. Two, because the run
    // checks entries ahead of the one it installs, which may lie in the next folder.
    struct CachedFolder {
        QString relative;
        Fd fd;
    };
    CachedFolder recent[2];

    // The descriptor of `relativeFolder` (owned here, valid until the next call), reached
    // without links; -1 when a folder on the way does not exist and `create` is not set.
    int folder(const WorkDirectory& dir, const QString& relativeFolder, bool create) {
        if (relativeFolder.isEmpty())
            return root.get();
        for (const CachedFolder& cached : recent) {
            if (cached.fd.valid() && relativeFolder == cached.relative)
                return cached.fd.get();
        }
        Fd current;
        QString walked;
        for (const QString& component : relativeFolder.split(QLatin1Char('/'))) {
            walked += (walked.isEmpty() ? QString() : QStringLiteral("/")) + component;
            current = openFolder(current.valid() ? current.get() : root.get(), encoded(component),
                                 create, dir.absolute(walked));
            if (!current.valid())
                return -1;
        }
        recent[1] = std::move(recent[0]);
        recent[0] = {relativeFolder, std::move(current)};
        return recent[0].fd.get();
    }

    // The folder that holds `relative` and the file's own name.
    int parentOf(const WorkDirectory& dir, const QString& relative, QByteArray& leaf, bool create) {
        const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
        leaf = encoded(relative.mid(slash + 1));
        return folder(dir, slash < 0 ? QString() : relative.left(slash), create);
    }
};

WorkDirectory::WorkDirectory(QString root)
    : m_root(std::move(root))
    , m_handles(std::make_unique<Handles>()) {}

WorkDirectory::~WorkDirectory() = default;

QString WorkDirectory::absolute(const QString& relative) const {
    return relative.isEmpty() ? m_root : m_root + QLatin1Char('/') + relative;
}

void WorkDirectory::open() {
    // The root and the folders above it may be links of the user's own (a profile moved to
    // another disk): those are followed.
    for (int attempt = 0; attempt < 2 && !m_handles->root.valid(); ++attempt) {
        m_handles->root =
            Fd(::open(encoded(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!m_handles->root.valid() && errno == ENOENT) {
            std::error_code error;
            std::filesystem::create_directories(std::filesystem::path(m_root.toStdU16String()),
                                                error);
            if (error)
                throw PlatformException(error.message() + ": " + m_root.toStdString());
        }
    }
    if (!m_handles->root.valid())
        throw PlatformException(systemError(errno, m_root));
}

void WorkDirectory::lock() {
    // On a read-only file system nothing can be written, so no second updater can do harm: an
    // installation that is up to date still starts, and a download fails when it creates its
    // part file.
    struct statvfs volume {};
    if (::fstatvfs(m_handles->root.get(), &volume) == 0 && (volume.f_flag & ST_RDONLY)) {
        m_handles->readOnly = true;
        return;
    }
    const QString engine = QString::fromUtf8(engineFolderName);
    m_handles->engine = openFolder(m_handles->root.get(), encoded(engine), true, absolute(engine));
    const QString parts = engine + QLatin1Char('/') + QLatin1String(partsFolderName);
    m_handles->parts = openFolder(m_handles->engine.get(), partsFolderName, true, absolute(parts));

    const QString shown = absolute(QString::fromUtf8(engineFolderName) + QStringLiteral("/lock"));
    Fd fd = openRegularAt(m_handles->engine.get(), "lock", O_RDWR | O_CREAT);
    if (!fd.valid())
        throw PlatformException(systemError(errno, shown));
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            throw AppException("Bu çalışma klasöründe başka bir güncelleyici çalışıyor: " +
                               m_root.toStdString());
        throw PlatformException(systemError(errno, shown));
    }
    m_handles->lock = std::move(fd);
}

bool WorkDirectory::readOnly() const {
    return m_handles->readOnly;
}

void WorkDirectory::ensureFolder(const QString& relativeFolder) {
    if (relativeFolder.isEmpty())
        return;
    m_handles->folder(*this, relativeFolder, true);
}

std::optional<FileStatus> WorkDirectory::status(const QString& relative) const {
    QByteArray leaf;
    const int parent = m_handles->parentOf(*this, relative, leaf, false);
    if (parent < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstatat(parent, leaf.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw PlatformException(systemError(errno, absolute(relative)));
    }
    return toStatus(info);
}

std::unique_ptr<QFile> WorkDirectory::openRegular(const QString& relative) const {
    QByteArray leaf;
    const int parent = m_handles->parentOf(*this, relative, leaf, false);
    if (parent < 0)
        throw PlatformException(systemError(ENOENT, absolute(relative)));
    Fd fd = openRegularAt(parent, leaf, O_RDONLY);
    if (!fd.valid()) {
        if (errno == ELOOP || errno == EINVAL)
            throw AppException("Normal bir dosya değil: " + absolute(relative).toStdString());
        throw PlatformException(systemError(errno, absolute(relative)));
    }
    return toQFile(std::move(fd), QIODevice::ReadOnly, absolute(relative));
}

std::unique_ptr<QFile> WorkDirectory::openLog(const QString& name) {
    Fd fd = openRegularAt(m_handles->root.get(), encoded(name), O_WRONLY | O_APPEND | O_CREAT);
    if (!fd.valid())
        return nullptr;
    return toQFile(std::move(fd), QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                   absolute(name));
}

std::unique_ptr<QFile> WorkDirectory::createPart(const QString& partName) {
    const QByteArray name = encoded(partName);
    const QString shown = absolute(QString::fromUtf8(engineFolderName) + QStringLiteral("/") +
                                   QLatin1String(partsFolderName) + QLatin1Char('/') + partName);
    // A part file left by a run that was killed is of no use to this one.
    if (!m_handles->parts.valid())
        throw PlatformException(systemError(EROFS, shown));
    if (::unlinkat(m_handles->parts.get(), name.constData(), 0) != 0 && errno != ENOENT)
        throw PlatformException(systemError(errno, shown));
    Fd fd(::openat(m_handles->parts.get(), name.constData(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd.valid())
        throw PlatformException(systemError(errno, shown));
    return toQFile(std::move(fd), QIODevice::WriteOnly | QIODevice::Unbuffered, shown);
}

std::unique_ptr<QFile> WorkDirectory::openPart(const QString& partName) {
    const QString shown = absolute(QString::fromUtf8(engineFolderName) + QStringLiteral("/") +
                                   QLatin1String(partsFolderName) + QLatin1Char('/') + partName);
    if (!m_handles->parts.valid())
        throw PlatformException(systemError(EROFS, shown));
    Fd fd = openRegularAt(m_handles->parts.get(), encoded(partName), O_RDWR | O_CREAT);
    if (!fd.valid())
        throw PlatformException(systemError(errno, shown));
    return toQFile(std::move(fd), QIODevice::ReadWrite | QIODevice::Unbuffered, shown);
}

void WorkDirectory::commitPart(const QString& partName, const QString& relativeTarget) {
    QByteArray leaf;
    const int parent = m_handles->parentOf(*this, relativeTarget, leaf, true);
    // rename() replaces the target in one step: readers see the old file or the new one.
    if (::renameat(m_handles->parts.get(), encoded(partName).constData(), parent,
                   leaf.constData()) != 0)
        throw PlatformException(systemError(errno, absolute(relativeTarget)));
}

void WorkDirectory::removePart(const QString& partName) {
    ::unlinkat(m_handles->parts.get(), encoded(partName).constData(), 0);
}

std::optional<FileStatus> WorkDirectory::partStatus(const QString& partName) const {
    struct stat info {};
    if (::fstatat(m_handles->parts.get(), encoded(partName).constData(), &info,
                  AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return toStatus(info);
}

QByteArray WorkDirectory::readPartNote(const QString& name) const {
    if (!m_handles->parts.valid())
        return {};
    return readRegularAt(m_handles->parts.get(), encoded(name), 4096);
}

void WorkDirectory::writePartNote(const QString& name, const QByteArray& bytes) {
    if (!m_handles->parts.valid())
        return;
    const QByteArray leaf = encoded(name);
    ::unlinkat(m_handles->parts.get(), leaf.constData(), 0);
    Fd fd(::openat(m_handles->parts.get(), leaf.constData(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.valid() && ::write(fd.get(), bytes.constData(), size_t(bytes.size())) != bytes.size())
        ::unlinkat(m_handles->parts.get(), leaf.constData(), 0);
}

QByteArray WorkDirectory::readEngineFile(const QString& name) const {
    return readRegularAt(m_handles->engine.get(), encoded(name), -1);
}

void WorkDirectory::writeEngineFile(const QString& name, const QByteArray& bytes) {
    const QByteArray temporary = encoded(name + QStringLiteral(".new"));
    const QString shown = absolute(QString::fromUtf8(engineFolderName) + QLatin1Char('/') + name);
    ::unlinkat(m_handles->engine.get(), temporary.constData(), 0);
    Fd fd(::openat(m_handles->engine.get(), temporary.constData(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd.valid())
        throw PlatformException(systemError(errno, shown));
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t count =
            ::write(fd.get(), bytes.constData() + written, size_t(bytes.size() - written));
        if (count <= 0)
            throw PlatformException(systemError(count < 0 ? errno : ENOSPC, shown));
        written += count;
    }
    if (::fsync(fd.get()) != 0 ||
        ::renameat(m_handles->engine.get(), temporary.constData(), m_handles->engine.get(),
                   encoded(name).constData()) != 0)
        throw PlatformException(systemError(errno, shown));
}

void WorkDirectory::setExecutable(const QString& relative) {
    QByteArray leaf;
    const int parent = m_handles->parentOf(*this, relative, leaf, false);
    Fd fd = parent >= 0 ? openRegularAt(parent, leaf, O_RDONLY) : Fd();
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 ||
        ::fchmod(fd.get(), (info.st_mode & 07777) | S_IXUSR) != 0)
        throw AppException("Çalıştırılabilir dosya normal bir dosya değil: " +
                           absolute(relative).toStdString());
}

std::optional<qint64> WorkDirectory::freeSpace() const {
    struct statvfs info {};
    if (::fstatvfs(m_handles->root.get(), &info) != 0)
        return std::nullopt;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}
