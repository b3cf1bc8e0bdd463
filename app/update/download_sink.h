#pragma once

#include "app_exception.h"
#include "sha256_stream.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The body's length differs from the manifest's size. Reported as such, not as a failed transfer.
class SizeMismatch : public AppException {
public:
    SizeMismatch(const std::string& name, qint64 expected, qint64 received);
};

// Where a download's body goes: an open part file, the running SHA-256 of what was written when
// there is a digest to compare with, and the file progress. It holds the body to the size the
// manifest gives: a response that announces another length, or a body that goes one byte past
// it, is refused at once with the size-mismatch failure, so a lying server cannot fill the disk.
class DownloadSink {
public:
    using Progress = std::function<void(double)>;

    DownloadSink(std::unique_ptr<QFile> part, std::string name, qint64 expectedSize, bool hash,
                 Progress progress);

    // The response's Content-Length, when it has one. Throws SizeMismatch when it differs.
    void begin(std::optional<qint64> contentLength);
    // Appends `size` bytes. Throws SizeMismatch past the expected size, PlatformException when
    // the file cannot take them.
    void write(const char* data, qint64 size);
    // Writes out and closes the part file; returns the length written.
    qint64 finish();

    qint64 received() const { return m_received; }
    // Lowercase hex SHA-256 of the bytes written (empty when not hashing).
    QByteArray hexDigest() { return m_hash ? m_hash->hexDigest() : QByteArray(); }

private:
    std::unique_ptr<QFile> m_part;
    std::string m_name;
    qint64 m_expectedSize;
    std::optional<qint64> m_contentLength;
    std::optional<Sha256Stream> m_hash;
    Progress m_progress;
    qint64 m_received = 0;
};
