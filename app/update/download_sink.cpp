#include "download_sink.h"

SizeMismatch::SizeMismatch(const std::string& name, qint64 expected, qint64 received)
    : AppException(name + " boyut uyuşmazlığı. Beklenen: " + std::to_string(expected) +
                   ", Alınan: " + std::to_string(received)) {}

DownloadSink::DownloadSink(std::unique_ptr<QFile> part, std::string name, qint64 expectedSize,
                           bool hash, Progress progress, qint64 kept, QByteArray validator)
    : m_part(std::move(part))
    , m_name(std::move(name))
    , m_expectedSize(expectedSize)
    , m_hashing(hash)
    , m_progress(std::move(progress))
    , m_validator(std::move(validator)) {
    if (m_hashing)
        m_hash = std::make_unique<BackgroundSha256>();
    if (kept <= 0 || kept >= m_expectedSize || m_validator.isEmpty()) {
        restart();
        return;
    }
    // The kept bytes enter the hash first; the part is then written on from their end.
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    while (m_received < kept) {
        const qint64 count =
            m_part->read(buffer.data(), qMin<qint64>(buffer.size(), kept - m_received));
        if (count <= 0) {
            restart();
            return;
        }
        if (m_hash)
            m_hash->add(buffer.constData(), count);
        m_received += count;
    }
    if (!m_part->seek(m_received) || !m_part->resize(m_received))
        failWrite();
}

void DownloadSink::restart() {
    m_validator.clear();
    if (m_hashing && m_received > 0)
        m_hash = std::make_unique<BackgroundSha256>();
    // Only a part that holds bytes is cut: truncating a file that then closes makes some file
    // systems write it out at once, for each of many small files.
    if (m_part->size() > 0 && (!m_part->resize(0) || !m_part->seek(0)))
        failWrite();
    m_received = 0;
}

void DownloadSink::begin(std::optional<qint64> contentLength, const QByteArray& validator) {
    if (contentLength && *contentLength != m_expectedSize)
        throw SizeMismatch(m_name, m_expectedSize, *contentLength);
    if (m_received > 0 || !m_validator.isEmpty())
        restart();
    m_validator = validator;
    if (m_saveValidator)
        m_saveValidator(m_validator);
}

void DownloadSink::beginAt(qint64 offset, qint64 length) {
    if (offset != m_received || m_received + length != m_expectedSize)
        throw SizeMismatch(m_name, m_expectedSize, offset + length);
}

void DownloadSink::write(const char* data, qint64 size) {
    if (m_received + size > m_expectedSize)
        throw SizeMismatch(m_name, m_expectedSize, m_received + size);
    // A write that stops short (a full disk takes what still fits) is retried, so that the
    // failing call reports the system's reason.
    for (qint64 written = 0; written < size;) {
        const qint64 count = m_part->write(data + written, size - written);
        if (count <= 0)
            failWrite();
        written += count;
    }
    if (m_hash)
        m_hash->add(data, size);
    m_received += size;
    m_progress(double(m_received) / double(m_expectedSize > 0 ? m_expectedSize : 1));
}

void DownloadSink::failWrite() {
    throw PlatformException((m_part->error() != QFileDevice::NoError
                                 ? m_part->errorString()
                                 : QStringLiteral("Dosyaya yazılamadı"))
                                .toStdString() +
                            ": " + m_part->fileName().toStdString());
}

qint64 DownloadSink::finish() {
    if (!m_part->flush())
        throw PlatformException(m_part->errorString().toStdString());
    m_part->close();
    return m_received;
}
