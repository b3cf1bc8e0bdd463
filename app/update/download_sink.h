#pragma once

#include "app_exception.h"
#include "background_sha256.h"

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
// there is a digest to compare with (computed beside the transfer), and the file progress. It
// holds the body to the size the manifest gives: a response that announces another length, or a
// body that goes one byte past it, is refused at once with the size-mismatch failure, so a lying
// server cannot fill the disk.
//
// A part file may already hold the start of the body (an attempt that broke off, in this run or
// an earlier one): with the validator the server gave for it, the rest can be asked for alone.
class DownloadSink {
public:
    using Progress = std::function<void(double)>;
    using SaveValidator = std::function<void(const QByteArray&)>;

    // `kept`: bytes at the start of `part` that an earlier attempt wrote, with the `validator`
    // (ETag or Last-Modified) of the response they came from. Throws PlatformException when
    // they cannot be read back for the hash.
    DownloadSink(std::unique_ptr<QFile> part, std::string name, qint64 expectedSize, bool hash,
                 Progress progress, qint64 kept = 0, QByteArray validator = {});

    // Called with the validator of each response that starts the body afresh (empty: none).
    void setSaveValidator(SaveValidator save) { m_saveValidator = std::move(save); }

    // The bytes held can be continued with a range request.
    bool canResume() const { return m_received > 0 && !m_validator.isEmpty(); }
    const QByteArray& validator() const { return m_validator; }

    // A response with the whole body: its Content-Length, when it has one, and its validator.
    // What an earlier attempt wrote is dropped. Throws SizeMismatch when the length differs.
    void begin(std::optional<qint64> contentLength, const QByteArray& validator = {});
    // A response that continues at received() with `length` more bytes. Throws SizeMismatch
    // when they would not end at the expected size.
    void beginAt(qint64 offset, qint64 length);
    // Appends `size` bytes. Throws SizeMismatch past the expected size, PlatformException when
    // the file cannot take them.
    void write(const char* data, qint64 size);
    // Writes out and closes the part file; returns the length written.
    qint64 finish();

    qint64 received() const { return m_received; }
    // Lowercase hex SHA-256 of the bytes written (empty when not hashing).
    QByteArray hexDigest() { return m_hash ? m_hash->hexDigest() : QByteArray(); }

private:
    void restart();
    [[noreturn]] void failWrite();

    std::unique_ptr<QFile> m_part;
    std::string m_name;
    qint64 m_expectedSize;
    bool m_hashing;
    std::unique_ptr<BackgroundSha256> m_hash;
    Progress m_progress;
    SaveValidator m_saveValidator;
    QByteArray m_validator;
    qint64 m_received = 0;
};
