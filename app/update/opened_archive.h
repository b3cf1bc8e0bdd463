#pragma once

#include "byte_source.h"

#include <QString>

#include <cstdint>
#include <memory>

class QProcess;

// An archive opened once for one expansion: its bytes for the checks, and the very same file
// handed to the expanding tool, so the tool expands what was checked and reads the name of
// nothing (POSIX: the open descriptor through /dev/fd, the destination entered through its own
// descriptor). Each platform has its own implementation file.
class OpenedArchive : public ByteSource {
public:
    // Opens `archive` for reading and `destination` as the folder to expand into; neither may be
    // a link, and the archive must be a regular file (never a FIFO that would block). Throws
    // AppException.
    OpenedArchive(const QString& archive, const QString& destination);
    ~OpenedArchive() override;
    OpenedArchive(const OpenedArchive&) = delete;
    OpenedArchive& operator=(const OpenedArchive&) = delete;

    std::uint64_t size() const override;
    // Safe to call from another thread while no other call runs.
    bool readAt(std::uint64_t offset, std::span<std::uint8_t> out) const override;

    // Sets up `process` to expand the archive into the destination: the program, its arguments
    // and how its process starts (no terminal, no input). No file it writes may grow beyond
    // `largestMember` bytes where the platform can enforce that.
    void prepareTool(QProcess& process, std::uint64_t largestMember) const;
    // Whether the tool's exit code means success with a warning (unzip's 1).
    static bool isWarningExit(int exitCode);

private:
    struct Handles;
    std::unique_ptr<Handles> m_handles;
};
