#include "opened_archive.h"

#include "app_exception.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

struct OpenedArchive::Handles {
    int archive = -1;
    int destination = -1;
    std::uint64_t size = 0;

    ~Handles() {
        if (archive >= 0)
            ::close(archive);
        if (destination >= 0)
            ::close(destination);
    }
};

namespace {

[[noreturn]] void cannotOpen(const char* what, const QString& path) {
    const int error = errno;
    // O_NOFOLLOW fails with ELOOP on a link, and O_DIRECTORY with ENOTDIR before it.
    struct stat status {};
    const bool link =
        error == ELOOP ||
        (::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode));
    const std::string reason = link ? "bir bağlantı" : std::strerror(error);
    throw AppException("Zip açma başarısız: " + std::string(what) + " açılamadı (" + reason +
                       "): " + path.toStdString());
}

// Runs in the child between fork and exec, so it makes only async-signal-safe calls.
void enterToolProcess(int archive, int destination, rlim_t largestFile) {
    // A session of its own has no controlling terminal: nothing can prompt the user (unzip asks
    // for passwords on /dev/tty).
    ::setsid();
    rlimit limit{0, 0};
    ::setrlimit(RLIMIT_CORE, &limit);
    // A file that grows past the largest declared member stops the tool (SIGXFSZ), should the
    // archive change between the checks and the expansion.
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && largestFile < limit.rlim_max) {
        limit.rlim_cur = largestFile;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (::fcntl(archive, F_SETFD, 0) != 0 || ::fchdir(destination) != 0) {
        static const char message[] = "unzip: arşiv ya da hedef klasör devredilemedi\n";
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, message, sizeof message - 1);
        ::_exit(127);
    }
}

} // namespace

OpenedArchive::OpenedArchive(const QString& archive, const QString& destination)
    : m_handles(std::make_unique<Handles>()) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; fstat then refuses it.
    m_handles->archive = ::open(QFile::encodeName(archive).constData(),
                                O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (m_handles->archive < 0)
        cannotOpen("arşiv", archive);
    struct stat status {};
    if (::fstat(m_handles->archive, &status) != 0 || !S_ISREG(status.st_mode)) {
        throw AppException("Zip açma başarısız: arşiv sıradan bir dosya değil: " +
                           archive.toStdString());
    }
    m_handles->size = std::uint64_t(status.st_size);
    m_handles->destination = ::open(QFile::encodeName(destination).constData(),
                                    O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (m_handles->destination < 0)
        cannotOpen("hedef klasör", destination);
}

OpenedArchive::~OpenedArchive() = default;

std::uint64_t OpenedArchive::size() const {
    return m_handles->size;
}

bool OpenedArchive::readAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
    std::size_t done = 0;
    while (done < out.size()) {
        if (offset + done > std::uint64_t(std::numeric_limits<off_t>::max()))
            return false;
        const ssize_t got =
            ::pread(m_handles->archive, out.data() + done, out.size() - done, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += std::size_t(got);
    }
    return true;
}

void OpenedArchive::prepareTool(QProcess& process, std::uint64_t largestMember) const {
    // Info-ZIP's unzip reads the archive name as a wildcard pattern ("[a].zip", "*.zip"): it gets
    // the open file through /dev/fd instead, and the destination as its working folder, entered
    // through the descriptor opened above. -q: only warnings and errors are printed.
    process.setProgram(QStringLiteral("unzip"));
    process.setArguments({QStringLiteral("-q"), QStringLiteral("-o"),
                          QStringLiteral("/dev/fd/%1").arg(m_handles->archive)});
    // Options from the user's environment would change what gets written.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("UNZIP"));
    environment.remove(QStringLiteral("UNZIPOPT"));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    const int archive = m_handles->archive;
    const int destination = m_handles->destination;
    const rlim_t largestFile =
        largestMember < RLIM_INFINITY ? rlim_t(largestMember) : RLIM_INFINITY;
    process.setChildProcessModifier([archive, destination, largestFile] {
        enterToolProcess(archive, destination, largestFile);
    });
}

bool OpenedArchive::isWarningExit(int exitCode) {
    return exitCode == 1;
}
