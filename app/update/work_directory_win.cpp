// The work directory on Windows: each folder on a path is checked to be a real folder (no
// reparse point: no symbolic link, no junction) before it is used, files are opened with
// FILE_FLAG_OPEN_REPARSE_POINT and only when they are disk files, and every path is given in its
// long form, so that a work directory deeper than 260 characters works.
#include "work_directory.h"

#include "app_exception.h"
#include "engine_names.h"
#include "update_platform.h"
#include "win_paths.h"

#include <QFile>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

constexpr const wchar_t* partsFolderName = L"parts";

// Every W call in this file takes UTF-16, which is the width of wchar_t on Windows.
std::wstring wide(const QString& text) {
    return text.toStdWString();
}

// "\\?\C:\..." or "\\?\UNC\server\share\...": no length limit, no name rewriting.
std::wstring longPath(const QString& path) {
    return extendedLengthPath(wide(path));
}

// The message is the system's text for the Win32 code, followed by the path as shown to the user.
std::string systemError(DWORD error, const QString& path) {
    return qt_error_string(static_cast<int>(error)).toStdString() + ": " + path.toStdString();
}

// Thrown wherever a folder on a path turns out to be a link, a file or anything other than a real
// folder.
[[noreturn]] void throwUnsafe(const QString& path) {
    throw AppException("Çalışma klasöründe bağlantı ya da klasör olmayan bir öğe kullanılmaz: " +
                       path.toStdString());
}

// Owns one Win32 handle and closes it on destruction. Declaring the move constructor removes the
// implicit copy. Callers hand ownership on by setting value to INVALID_HANDLE_VALUE themselves.
struct Handle {
    HANDLE value = INVALID_HANDLE_VALUE;
    explicit Handle(HANDLE h)
        : value(h) {}
    Handle(Handle&& other) noexcept
        : value(other.value) {
        other.value = INVALID_HANDLE_VALUE;
    }
    ~Handle() {
        if (value != INVALID_HANDLE_VALUE)
            CloseHandle(value);
    }
    bool valid() const { return value != INVALID_HANDLE_VALUE; }
};

// OPEN_REPARSE_POINT opens a link itself rather than its target, so its attributes show the
// reparse point. BACKUP_SEMANTICS lets the same call open folders, which the folder walks need. On
// failure the Handle is invalid and GetLastError is left for the caller to read.
Handle openHandle(const std::wstring& path, DWORD access, DWORD disposition, DWORD share) {
    return Handle(CreateFileW(path.c_str(), access, share, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT |
                                  FILE_FLAG_BACKUP_SEMANTICS,
                              nullptr));
}

// The information is read only for a disk-type handle. Folders, reparse points and devices are
// then rejected, so a link opened by openHandle fails here.
bool isDiskFile(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
    return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
           !(info.dwFileAttributes &
             (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

// The reparse bit is tested first, so a junction, which also carries the directory bit, counts as
// Link. A device leaves kind at its default.
FileStatus toStatus(const BY_HANDLE_FILE_INFORMATION& info) {
    FileStatus status;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        status.kind = FileStatus::Kind::Link;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        status.kind = FileStatus::Kind::Folder;
    else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE))
        status.kind = FileStatus::Kind::Regular;
    // For example, a high part of 1 and a low part of 5 give 4294967301 bytes.
    status.size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // FILETIME counts 100 ns ticks, so one tick gives 100 here.
    status.modifiedNs =
        ((qint64(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime) *
        100;
    // Windows gives no change time through this call; the write time stands in for it.
    status.identity = {quint64(info.dwVolumeSerialNumber),
                       (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                       status.modifiedNs};
    return status;
}

// Asks only for attributes and shares everything, so it works on files others hold open and does
// not block them. Any failure, a missing file included, gives nullopt.
std::optional<FileStatus> statusOf(const std::wstring& path) {
    const Handle handle = openHandle(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle.valid() || !GetFileInformationByHandle(handle.value, &info))
        return std::nullopt;
    return toStatus(info);
}

// If _open_osfhandle fails, the Handle still owns the OS handle and closes it on return.
std::unique_ptr<QFile> toQFile(Handle handle, int flags, QIODevice::OpenMode mode,
                               const QString& shown) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle.value), flags);
    if (fd < 0)
        throw PlatformException("_open_osfhandle: " + shown.toStdString());
    // The CRT descriptor now owns the OS handle; clearing value keeps the destructor from closing
    // it a second time.
    handle.value = INVALID_HANDLE_VALUE;
    auto file = std::make_unique<QFile>();
    file->setFileName(shown);
    // AutoCloseHandle makes the QFile close fd. If open fails, fd is closed here, which also
    // closes the OS handle.
    if (!file->open(fd, mode, QFileDevice::AutoCloseHandle)) {
        _close(fd);
        throw PlatformException(file->errorString().toStdString() + ": " + shown.toStdString());
    }
    return file;
}

} // namespace

// The raw lock handle is kept here and closed when WorkDirectory is destroyed.
struct WorkDirectory::Handles {
    // Held open without sharing for the life of the process: the lock.
    HANDLE lock = INVALID_HANDLE_VALUE;
    ~Handles() {
        if (lock != INVALID_HANDLE_VALUE)
            CloseHandle(lock);
    }
};

WorkDirectory::WorkDirectory(QString root)
    : m_root(std::move(root))
    , m_handles(std::make_unique<Handles>()) {}

WorkDirectory::~WorkDirectory() = default;

// An empty relative path gives the root itself; "a/b" gives "<root>/a/b".
QString WorkDirectory::absolute(const QString& relative) const {
    return relative.isEmpty() ? m_root : m_root + QLatin1Char('/') + relative;
}

// createFolders starts below the drive or share and reports in failed the folder that could not be
// made.
void WorkDirectory::open() {
    // Folder by folder: std::filesystem cannot walk a path in the extended-length form.
    std::wstring failed;
    const DWORD error = createFolders(wide(m_root), &failed);
    if (error != ERROR_SUCCESS)
        throw PlatformException(systemError(error, QString::fromStdWString(failed)));
}

// Ensuring the parts folder also creates the engine folder and checks both are real folders. The
// lock file is created if missing and opened with no sharing. A second process therefore gets
// ERROR_SHARING_VIOLATION, which is reported as another updater at work.
void WorkDirectory::lock() {
    ensureFolder(QString::fromUtf8(engineFolderName) + QStringLiteral("/parts"));
    const QString shown = absolute(QString::fromUtf8(engineFolderName) + QStringLiteral("/lock"));
    Handle handle = openHandle(longPath(shown), GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, 0);
    if (!handle.valid()) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION)
            throw AppException("Bu çalışma klasöründe başka bir güncelleyici çalışıyor: " +
                               m_root.toStdString());
        throw PlatformException(systemError(error, shown));
    }
    // Ownership moves to m_handles, so the lock stays held after this Handle goes out of scope.
    m_handles->lock = handle.value;
    handle.value = INVALID_HANDLE_VALUE;
}

bool WorkDirectory::readOnly() const {
    // lock() creates the engine's folder and its lock, or fails.
    return false;
}

// For "x/y" this creates and checks "<root>/x", then "<root>/x/y".
void WorkDirectory::ensureFolder(const QString& relativeFolder) {
    if (relativeFolder.isEmpty())
        return;
    QString walked;
    for (const QString& component : relativeFolder.split(QLatin1Char('/'))) {
        walked += (walked.isEmpty() ? QString() : QStringLiteral("/")) + component;
        const QString shown = absolute(walked);
        const std::wstring path = longPath(shown);
        // An existing item is accepted here and checked below, since it may be a file or a
        // junction.
        if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            throw PlatformException(systemError(GetLastError(), shown));
        // Read through OPEN_REPARSE_POINT, a junction reports Link and is refused like a file.
        const std::optional<FileStatus> status = statusOf(path);
        if (!status || status->kind != FileStatus::Kind::Folder)
            throwUnsafe(shown);
    }
}

// A slash at index 0, or no slash, skips the walk. For "a/b/c.txt", "a" and then "a/b" are checked
// before the file.
std::optional<FileStatus> WorkDirectory::status(const QString& relative) const {
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        // Every folder on the way must be a real one, or the file counts as missing.
        QString walked;
        for (const QString& component : relative.left(slash).split(QLatin1Char('/'))) {
            walked += (walked.isEmpty() ? QString() : QStringLiteral("/")) + component;
            const std::optional<FileStatus> folder = statusOf(longPath(absolute(walked)));
            // A missing folder means a missing file, not an error.
            if (!folder)
                return std::nullopt;
            if (folder->kind != FileStatus::Kind::Folder)
                throwUnsafe(absolute(walked));
        }
    }
    // The last item may come back as Link; callers check kind.
    return statusOf(longPath(absolute(relative)));
}

std::unique_ptr<QFile> WorkDirectory::openRegular(const QString& relative) const {
    // The result is discarded. This call can still throw when a folder on the way is not a real
    // folder. A missing folder lets the open below fail with the system error.
    status(relative);
    const QString shown = absolute(relative);
    Handle handle = openHandle(longPath(shown), GENERIC_READ, OPEN_EXISTING,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (!handle.valid())
        throw PlatformException(systemError(GetLastError(), shown));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!isDiskFile(handle.value, info))
        throw AppException("Normal bir dosya değil: " + shown.toStdString());
    return toQFile(std::move(handle), _O_RDONLY | _O_BINARY, QIODevice::ReadOnly, shown);
}

// The handle can only append. The file is created if missing. Any failure gives nullptr instead of
// an exception.
std::unique_ptr<QFile> WorkDirectory::openLog(const QString& name) {
    const QString shown = absolute(name);
    Handle handle = openHandle(longPath(shown), FILE_APPEND_DATA, OPEN_ALWAYS,
                               FILE_SHARE_READ | FILE_SHARE_WRITE);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle.valid() || !isDiskFile(handle.value, info))
        return nullptr;
    return toQFile(std::move(handle), _O_WRONLY | _O_APPEND | _O_BINARY,
                   QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, shown);
}

// The old part is deleted first; CREATE_NEW then fails if anything is back in its place. Others
// may only read while it is written.
std::unique_ptr<QFile> WorkDirectory::createPart(const QString& partName) {
    const QString shown =
        absolute(QString::fromUtf8(engineFolderName) + QStringLiteral("/parts/") + partName);
    const std::wstring path = longPath(shown);
    DeleteFileW(path.c_str());
    Handle handle = openHandle(path, GENERIC_WRITE, CREATE_NEW, FILE_SHARE_READ);
    if (!handle.valid())
        throw PlatformException(systemError(GetLastError(), shown));
    return toQFile(std::move(handle), _O_WRONLY | _O_BINARY,
                   QIODevice::WriteOnly | QIODevice::Unbuffered, shown);
}

std::unique_ptr<QFile> WorkDirectory::openPart(const QString& partName) {
    const QString shown =
        absolute(QString::fromUtf8(engineFolderName) + QStringLiteral("/parts/") + partName);
    // An existing part keeps its bytes, and a missing one is created empty. Others may only read.
    Handle handle =
        openHandle(longPath(shown), GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, FILE_SHARE_READ);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle.valid())
        throw PlatformException(systemError(GetLastError(), shown));
    if (!isDiskFile(handle.value, info))
        throw AppException("Normal bir dosya değil: " + shown.toStdString());
    return toQFile(std::move(handle), _O_RDWR | _O_BINARY,
                   QIODevice::ReadWrite | QIODevice::Unbuffered, shown);
}

void WorkDirectory::commitPart(const QString& partName, const QString& relativeTarget) {
    const qsizetype slash = relativeTarget.lastIndexOf(QLatin1Char('/'));
    // The target's folders are made and checked before the part is moved.
    if (slash > 0)
        ensureFolder(relativeTarget.left(slash));
    const QString part =
        absolute(QString::fromUtf8(engineFolderName) + QStringLiteral("/parts/") + partName);
    // An empty string is taken as success.
    const QString error = replaceFile(part, absolute(relativeTarget), m_notes);
    if (!error.isEmpty())
        throw PlatformException(error.toStdString());
}

// The result is ignored, so a missing part is not an error.
void WorkDirectory::removePart(const QString& partName) {
    DeleteFileW(longPath(absolute(QString::fromUtf8(engineFolderName) + QStringLiteral("/parts/") +
                                  partName))
                    .c_str());
}

// The folder path is not walked; the part is looked up directly.
std::optional<FileStatus> WorkDirectory::partStatus(const QString& partName) const {
    return statusOf(longPath(
        absolute(QString::fromUtf8(engineFolderName) + QStringLiteral("/parts/") + partName)));
}

// Reads at most 4096 bytes. Any failure gives an empty array, the same as an empty note.
QByteArray WorkDirectory::readPartNote(const QString& name) const {
    try {
        return openRegular(QString::fromUtf8(engineFolderName) + QStringLiteral("/parts/") + name)
            ->read(4096);
    } catch (const std::exception&) {
        return {};
    }
}

void WorkDirectory::writePartNote(const QString& name, const QByteArray& bytes) {
    const QString shown =
        absolute(QString::fromUtf8(engineFolderName) + QStringLiteral("/parts/") + name);
    // CREATE_ALWAYS truncates an existing note. With no sharing, the handle must be closed before
    // DeleteFileW can remove a short write. A failed open leaves nothing written and reports
    // nothing.
    Handle handle = openHandle(longPath(shown), GENERIC_WRITE, CREATE_ALWAYS, 0);
    DWORD written = 0;
    if (handle.valid() &&
        (!WriteFile(handle.value, bytes.constData(), DWORD(bytes.size()), &written, nullptr) ||
         written != DWORD(bytes.size()))) {
        CloseHandle(handle.value);
        handle.value = INVALID_HANDLE_VALUE;
        DeleteFileW(longPath(shown).c_str());
    }
}

// Any failure gives an empty array, the same as an empty file.
QByteArray WorkDirectory::readEngineFile(const QString& name) const {
    try {
        return openRegular(QString::fromUtf8(engineFolderName) + QLatin1Char('/') + name)
            ->readAll();
    } catch (const std::exception&) {
        return {};
    }
}

void WorkDirectory::writeEngineFile(const QString& name, const QByteArray& bytes) {
    const QString shown = absolute(QString::fromUtf8(engineFolderName) + QLatin1Char('/') + name);
    const QString temporary = shown + QStringLiteral(".new");
    {
        // The handle closes at the end of this block, before replaceFile moves the file. Opened
        // without sharing, it would block the move.
        Handle handle = openHandle(longPath(temporary), GENERIC_WRITE, CREATE_ALWAYS, 0);
        DWORD written = 0;
        if (!handle.valid() ||
            !WriteFile(handle.value, bytes.constData(), DWORD(bytes.size()), &written, nullptr) ||
            written != DWORD(bytes.size()) || !FlushFileBuffers(handle.value))
            throw PlatformException(systemError(GetLastError(), shown));
    }
    const QString error = replaceFile(temporary, shown);
    if (!error.isEmpty())
        throw PlatformException(error.toStdString());
}

// Nothing is changed on disk; the call only checks that the file exists and is regular.
void WorkDirectory::setExecutable(const QString& relative) {
    // Windows runs any file by its extension; it only has to be a regular file.
    const std::optional<FileStatus> found = status(relative);
    if (!found || found->kind != FileStatus::Kind::Regular)
        throw AppException("Çalıştırılabilir dosya normal bir dosya değil: " +
                           absolute(relative).toStdString());
}

std::optional<qint64> WorkDirectory::freeSpace() const {
    ULARGE_INTEGER available{};
    // available receives the bytes free to the calling user, which a quota can make smaller than
    // the free space of the volume. Failure gives nullopt.
    if (!GetDiskFreeSpaceExW(longPath(m_root).c_str(), &available, nullptr, nullptr))
        return std::nullopt;
    return qint64(available.QuadPart);
}
