/*
 * Windows form of the archive opening: it opens the archive once with a handle that allows others
 * only to read, and checks that it is a plain disk file and that the destination is a folder that
 * is not a reparse point. readAt serves the checks from that handle. The expansion is handed to
 * PowerShell through expandArchiveCommand, built from the paths in native form.
 */
#include "opened_archive.h"

#include "app_exception.h"
#include "powershell_command.h"
#include "win_paths.h"

#include <QDir>
#include <QProcess>

#include <windows.h>

// The paths are kept with native separators for the tool's command; only the archive has an open
// handle, closed on destruction.
struct OpenedArchive::Handles {
    HANDLE archive = INVALID_HANDLE_VALUE;
    std::uint64_t size = 0;
    QString archivePath;
    QString destination;

    ~Handles() {
        if (archive != INVALID_HANDLE_VALUE)
            CloseHandle(archive);
    }
};

namespace {

// The form without the 260-character limit: the work directory may lie deeper than that.
std::wstring fullPath(const QString& path) {
    return extendedLengthPath(path.toStdWString());
}

[[noreturn]] void refuse(const std::string& reason, const QString& path) {
    throw AppException("Zip açma başarısız: " + reason + ": " + path.toStdString());
}

} // namespace

OpenedArchive::OpenedArchive(const QString& archive, const QString& destination)
    : m_handles(std::make_unique<Handles>()) {
    m_handles->archivePath = QDir::toNativeSeparators(archive);
    m_handles->destination = QDir::toNativeSeparators(destination);
    // The handle stays open through the expansion and shares reading only: nothing can change
    // the archive between the checks and the tool. A link is opened as itself, then refused.
    m_handles->archive =
        CreateFileW(fullPath(m_handles->archivePath).c_str(), GENERIC_READ, FILE_SHARE_READ,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (m_handles->archive == INVALID_HANDLE_VALUE)
        refuse("arşiv açılamadı (" + qt_error_string(int(GetLastError())).toStdString() + ")",
               archive);
    BY_HANDLE_FILE_INFORMATION info{};
    // GetFileType refuses pipes and character devices. The attribute test refuses a link or a
    // folder, which FILE_FLAG_OPEN_REPARSE_POINT opened as itself.
    if (GetFileType(m_handles->archive) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(m_handles->archive, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        refuse("arşiv sıradan bir dosya değil", archive);
    // The two halves are joined into one size: high 1 and low 5 give 4294967301.
    m_handles->size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // The destination is checked by its attributes only, and no handle to it is kept.
    const DWORD folder = GetFileAttributesW(fullPath(m_handles->destination).c_str());
    if (folder == INVALID_FILE_ATTRIBUTES || (folder & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (folder & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        refuse("hedef bir klasör değil ya da bir bağlantı", destination);
}

OpenedArchive::~OpenedArchive() = default;

std::uint64_t OpenedArchive::size() const {
    return m_handles->size;
}

bool OpenedArchive::readAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
    std::size_t done = 0;
    while (done < out.size()) {
        // Each read gives its own offset in an OVERLAPPED structure instead of seeking first.
        OVERLAPPED at{};
        const std::uint64_t position = offset + done;
        at.Offset = DWORD(position & 0xFFFFFFFF);
        at.OffsetHigh = DWORD(position >> 32);
        // A chunk is at most 1 GiB so that its length fits a DWORD; a 3 GiB request takes three
        // reads.
        const DWORD chunk = DWORD(std::min<std::size_t>(out.size() - done, 1u << 30));
        DWORD got = 0;
        // A read that returns no bytes means the range runs past the end of the file, and it is
        // reported as failure.
        if (!ReadFile(m_handles->archive, out.data() + done, chunk, &got, &at) || got == 0)
            return false;
        done += got;
    }
    return true;
}

void OpenedArchive::prepareTool(QProcess& process, std::uint64_t) const {
    const std::u16string command = expandArchiveCommand(m_handles->archivePath.toStdU16String(),
                                                        m_handles->destination.toStdU16String());
    process.setProgram(QStringLiteral("powershell"));
    process.setArguments({QStringLiteral("-Command"), QString::fromStdU16String(command)});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    // No console window, and so nothing that could wait for the user.
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= CREATE_NO_WINDOW; });
}

bool OpenedArchive::isWarningExit(int) {
    // PowerShell ends with 1 on any failure: there is no warning code.
    return false;
}
